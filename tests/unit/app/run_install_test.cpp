// The installation run on the real file system of the back end in force,
// with the process list, program starts, the date, shortcuts and message
// boxes replaced by the test.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/ip1.h"
#include "install/application_title.h"
#include "installer_image.h"
#include "platform/forwarding_platform.h"
#include "shell/file_utils.h"
#include "shell/text.h"
#include "support/test_folder.h"

namespace veziv {
namespace {

using testing::SetFile;
using testing::TestFolder;

// The process id the fake platform reports for the installer; it appears in the name of the
// private temporary folder. kEditorPid is returned for each start of the registry editor and
// expected in the wait that follows.
constexpr std::uint32_t kSelf = 4242;
constexpr std::uint32_t kEditorPid = 777;
// The same text SetUp puts in Form.Caption; the window's own message boxes use it as their title.
const std::u16string kCaption = u"Installation of program: Veziv_AR";

struct Box {
  std::u16string text;
  std::u16string title;
  std::uint32_t flags;
  // The defaulted comparison checks text, title and flags together, so one EXPECT_EQ covers a
  // whole box.
  friend bool operator==(const Box&, const Box&) = default;
};

std::string Utf8(const std::u16string& text) {
  return ToUtf8(text);
}

// Plain file work passes to target_, the real back end, and everything else is replaced. Program
// starts, waits, links, nonzero attribute sets, boxes and message pumping are each logged to
// events in call order, so tests can compare the whole run as one list.
class InstallPlatform : public ForwardingPlatform {
 public:
  explicit InstallPlatform(const TestFolder& scratch) : scratch_(scratch) {}

  std::vector<ProcessEntry> processes;
  std::vector<Box> boxes;
  // Everything the run did beyond plain file writes, in order.
  std::vector<std::string> events;
  std::vector<ShellLinkProperties> links;
  std::string templateSeenByEditor;
  // What the installation folder's access rules say: only administrators
  // may change it (as a folder the installer makes), or others may too.
  bool onlyAdministratorsWrite = true;

  // Returns the list the test filled, so a snapshot never fails here.
  std::optional<std::vector<ProcessEntry>> ProcessSnapshot() override { return processes; }
  std::uint32_t CurrentProcessId() override { return kSelf; }
  // A fixed day, so the InstallDate written into the template can be matched exactly.
  LocalDate Today() override { return {2025, 3, 7}; }
  // Three folder numbers are mapped into the scratch folder; any other number goes to the real
  // back end.
  std::u16string SpecialFolder(int csidl) override {
    if (csidl == 0x00) return scratch_.Path(u"Desktop");
    if (csidl == 0x02) return scratch_.Path(u"Start Menu\\Programs");
    if (csidl == 0x24) return scratch_.Path(u"Windows");
    return target_.SpecialFolder(csidl);
  }
  // Logs the window style and command line. A start of the registry editor with /s reads the
  // template file at once and answers kEditorPid. Any other start answers 0, a failed start.
  std::uint32_t StartProcess(const std::u16string& commandLine, int windowStyle) override {
    events.push_back("start " + std::to_string(windowStyle) + " " + Utf8(commandLine));
    // Programs are started by their full path, quoted at the head of the
    // command line.
    const std::u16string editor = u"\"" + scratch_.Path(u"Windows\\regedit.exe") + u"\" /s ";
    if (commandLine.rfind(editor, 0) == 0) {
      // The template is read during the start because the run deletes it afterwards, as the checks
      // on C3.reg show.
      std::optional<Bytes> bytes = target_.ReadFile(StripQuotes(commandLine.substr(editor.size())));
      if (bytes) templateSeenByEditor.assign(bytes->begin(), bytes->end());
      return kEditorPid;
    }
    return 0;  // the program start fails: its box is part of the record
  }
  // Logs the pid and the timeout in milliseconds and always reports that the process ended.
  bool WaitForProcessEnd(std::uint32_t pid, std::uint32_t timeoutMs) override {
    events.push_back("wait " + std::to_string(pid) + " " + std::to_string(timeoutMs));
    return true;
  }
  bool WriteShellLink(const ShellLinkProperties& link) override {
    events.push_back("link " + Utf8(link.LinkFile));
    links.push_back(link);
    return true;
  }
  bool SetAttributes(const std::u16string& path, std::uint32_t attributes) override {
    // Calls that clear attributes (0) are not logged, which keeps the list independent of how many
    // files extraction replaces. The call is still passed on.
    if (attributes != 0)
      events.push_back("attributes " + std::to_string(attributes) + " " + Utf8(path));
    return target_.SetAttributes(path, attributes);
  }
  int ShowMessage(const std::u16string& text, const std::u16string& title,
                  std::uint32_t flags) override {
    events.push_back("box " + Utf8(text));
    boxes.push_back({text, title, flags});
    return kIdOk;
  }
  void ProcessPendingMessages() override { events.push_back("pump"); }
  // One answer for every path, set by the test.
  bool OnlyAdministratorsWrite(const std::u16string&) override { return onlyAdministratorsWrite; }

 private:
  // Held by reference: the fixture declares scratch_ before system_ so that it outlives it.
  const TestFolder& scratch_;
};

std::string ReadHost(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // Reads the whole file as bytes; a file that can't be opened gives an empty string.
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The sample's set: a program, data, a sub-folder, the template and the
// link commands for every language.
std::vector<SetFile> SampleFiles() {
  // C3.reg carries the %InstallDir% and %installdate% placeholders, and C3.iqv holds link commands
  // for languages 1, 2 and 3. For language 2 only the Zodaz line has all four fields, and it
  // yields two shortcuts, on the desktop and in the program group.
  return {
      {"Veziv_AR.exe", "MZ" + std::string(300, 'p')},
      {"data.txt", "some data"},
      {"sub\\more.txt", "more"},
      {"desktop.ini", "[.ShellClassInfo]"},
      {"C3.reg",
       "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Veziv]\r\n"
       "\"InstallDir\"=\"%InstallDir%\"\r\n\"InstallDate\"=\"%installdate%\"\r\n"},
      {"C3.iqv",
       "createlink|1|Veziv_AR.exe|Russian\r\ncreatelink|2|Veziv_AR.exe|Zodaz\r\n"
       "createlink|2|sub\\more.txt\r\ncreatelink|3|Veziv_AR.exe|German\r\n"},
  };
}

class RunInstallTest : public ::testing::Test {
 protected:
  // Sets up the window as if English had been chosen. Only entry 14, the success message, is
  // filled among the 21 texts.
  void SetUp() override {
    window_.State.InstallDir = scratch_.Path(u"Target Dir\\Veziv");
    window_.State.SelfPath = scratch_.Path(u"setup.exe");
    window_.State.ProgramName = u"Veziv_AR";
    window_.State.LangIndex = 2;
    window_.State.UiTexts.assign(21, u"");
    window_.State.UiTexts[14] = u"Installation is successfully completed!";
    window_.Controls.Form.Caption = kCaption;
    window_.Controls.Form.Visible = true;
    window_.Controls.Text1.Caption = u"Licence text\r\nsecond line";
    window_.LayOutOptionRows();
    WriteInstaller(SampleFiles());
  }

  void WriteInstaller(const std::vector<SetFile>& files) {
    // Builds the file set, stores it in a gzip member and wraps it as an installer image, written
    // as setup.exe at SelfPath.
    WriteInstallerBytes(testing::InstallerOf(testing::StoredMember(testing::FileSetOf(files))));
  }
  void WriteInstallerBytes(const Bytes& bytes) {
    // trunc lets a later write replace a longer earlier image completely.
    std::ofstream out(scratch_.host() / "setup.exe", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }
  std::filesystem::path Target(const std::string& relative = "") const {
    return scratch_.host() / "Target Dir" / "Veziv" / relative;
  }
  // The path with backslashes, as the run itself builds it, for comparing against logged events.
  std::string TargetPath(const std::u16string& relative) const {
    return Utf8(AddBackslash(window_.State.InstallDir) + relative);
  }

  // Declaration order gives scratch_ first, then system_ that refers to it, then use_, then
  // window_, which runs under the installed platform.
  TestFolder scratch_;
  InstallPlatform system_{scratch_};
  ScopedPlatform use_{system_};
  IP1 window_;
};

TEST_F(RunInstallTest, InstallsEverythingInOrderAndEnds) {
  EXPECT_EQ(window_.RunInstall(), Next::EndProcess);
  EXPECT_EQ(window_.Exit, ExitStatus::kInstalled);

  for (const char* file : {"Veziv_AR.exe", "data.txt", "sub/more.txt", "desktop.ini"}) {
    EXPECT_TRUE(std::filesystem::is_regular_file(Target(file))) << file;
  }
  EXPECT_EQ(ReadHost(Target("EULA.txt")), "Licence text\r\nsecond line");
  // Lang.ini holds LangIndex as a decimal digit.
  EXPECT_EQ(ReadHost(Target("Lang.ini")), "2");
  // The template and the command file are deleted once used.
  EXPECT_FALSE(std::filesystem::exists(Target("C3.reg")));
  EXPECT_FALSE(std::filesystem::exists(Target("C3.iqv")));

  // The editor read the filled-in template and was waited for before it went.
  std::string dir = Utf8(window_.State.InstallDir);
  std::string doubled;
  // The template must hold InstallDir with every backslash doubled, so C:\a appears as C:\\a.
  for (char c : dir) doubled += c == '\\' ? std::string("\\\\") : std::string(1, c);
  EXPECT_NE(system_.templateSeenByEditor.find("\"InstallDir\"=\"" + doubled + "\""),
            std::string::npos)
      << system_.templateSeenByEditor;
  // The fixed day appears as eight digits.
  EXPECT_NE(system_.templateSeenByEditor.find("\"InstallDate\"=\"20250307\""), std::string::npos);

  const std::string desktop = Utf8(scratch_.Path(u"Desktop\\Veziv_AR.lnk"));
  const std::string group = Utf8(scratch_.Path(u"Start Menu\\Programs\\Veziv_AR\\Veziv_AR.lnk"));
  // The editor is started with style 0 and waited for with a 60000 ms limit, and the two links
  // follow. Attributes are set on desktop.ini and then on the folder. The success box and one pump
  // come next, then the program is started with style 1. That start fails in the fake, so its
  // error box closes the list.
  const std::vector<std::string> expected = {
      "start 0 \"" + Utf8(scratch_.Path(u"Windows\\regedit.exe")) + "\" /s \"" +
          TargetPath(u"C3.reg") + "\"",
      "wait 777 60000",
      "link " + desktop,
      "link " + group,
      "attributes 38 " + TargetPath(u"desktop.ini"),
      "attributes 17 " + dir,
      "box Installation is successfully completed!",
      "pump",
      "start 1 \"" + TargetPath(u"Veziv_AR.exe") + "\"",
      "box Error Zodaz File: \r\n" + TargetPath(u"Veziv_AR.exe"),
  };
  // Extraction clears attributes of files it replaces: only the calls that
  // set some are listed, and the file set's own (0x20) are left out.
  std::vector<std::string> events;
  for (const std::string& e : system_.events) {
    if (e.rfind("attributes 32 ", 0) != 0) events.push_back(e);
  }
  EXPECT_EQ(events, expected);
  // The window is hidden by the end of the run.
  EXPECT_FALSE(window_.Controls.Form.Visible);

  ASSERT_EQ(system_.links.size(), 2u);
  for (const ShellLinkProperties& link : system_.links) {
    EXPECT_EQ(Utf8(link.Target), TargetPath(u"Veziv_AR.exe"));
    EXPECT_EQ(link.WorkingFolder, window_.State.InstallDir);
    EXPECT_EQ(link.IconFile, link.Target);
    // Compared up to the first NUL, since the description is read from the command line's last
    // field.
    EXPECT_EQ(TrimAtNul(link.Description), u"Zodaz");
  }
  ASSERT_EQ(system_.boxes.size(), 2u);
  // The success box uses the window caption with the information icon; the failed-start box uses
  // kApplicationTitle with the error icon.
  EXPECT_EQ(system_.boxes[0], (Box{u"Installation is successfully completed!", kCaption,
                                   kMbOk | kMbIconInformation}));
  EXPECT_EQ(system_.boxes[1].title, kApplicationTitle);
  EXPECT_EQ(system_.boxes[1].flags, kMbOk | kMbIconError);
}

TEST_F(RunInstallTest, OptionsOffMakeNoShortcutsAndStartNothing) {
  // Turns off options 0, 4 and 5. Language 3 has a link command in the sample, yet no shortcut, no
  // Start Menu folder and no program start follows. The run ends with the pump after the single
  // success box.
  for (int option : {0, 4, 5}) window_.L1_Click(option);
  window_.State.LangIndex = 3;
  EXPECT_EQ(window_.RunInstall(), Next::EndProcess);
  EXPECT_EQ(ReadHost(Target("Lang.ini")), "3");
  EXPECT_TRUE(system_.links.empty());
  EXPECT_FALSE(std::filesystem::exists(scratch_.host() / "Start Menu"));
  ASSERT_EQ(system_.boxes.size(), 1u);
  EXPECT_EQ(system_.events.back(), "pump");
}

// Each of these stops the run before anything is unpacked. The window keeps running, the exit
// status names the cause, exactly one box is shown and InstallDir is left unchanged.
TEST_F(RunInstallTest, EarlyReturnsShowOneMessageAndLeaveTheStateAsItWas) {
  struct Case {
    const char* what;
    std::u16string installDir;
    bool renameInstaller;
    bool programRuns;
    Box box;
    ExitStatus exit;
  };
  const std::u16string dir = scratch_.Path(u"Target Dir\\Veziv");
  const Case cases[] = {
      {"a drive that does not exist",
       u"Q:\\Veziv",
       false,
       false,
       {u"Error create dir:\r\nQ:\\Veziv", kCaption, kMbOk | kMbIconError},
       ExitStatus::kDirNotCreated},
      {"an empty directory box",
       u"",
       false,
       false,
       {u"Error create dir:\r\n", kCaption, kMbOk | kMbIconError},
       ExitStatus::kDirNotCreated},
      {"a program of the folder runs",
       dir,
       false,
       true,
       {u"Please finish the program: Old.Exe", std::u16string(kApplicationTitle),
        kMbOk | kMbIconWarning},
       ExitStatus::kProgramRunning},
      {"the installer was renamed after start",
       dir,
       true,
       false,
       {u"File not found:\r\n" + scratch_.Path(u"setup.exe"), kCaption, kMbOk | kMbIconError},
       ExitStatus::kInstallerGone},
  };
  // Old.Exe sits in a subfolder of the target. The running process reported below has another
  // folder and other letter case, yet the box names the folder's file, so the match goes by file
  // name alone.
  std::filesystem::create_directories(Target("bin"));
  std::ofstream(Target("bin/Old.Exe")) << "x";
  for (const Case& c : cases) {
    system_.boxes.clear();
    window_.State.InstallDir = c.installDir;
    system_.processes.clear();
    if (c.programRuns) system_.processes.push_back({99, u"C:\\Elsewhere\\old.exe"});
    if (c.renameInstaller) {
      // Moving setup.exe away makes SelfPath point at nothing; it is moved back at the end of the
      // pass for the next case.
      std::filesystem::rename(scratch_.host() / "setup.exe", scratch_.host() / "moved.exe");
    }
    const InstallState before = window_.State;
    EXPECT_EQ(window_.RunInstall(), Next::KeepRunning) << c.what;
    EXPECT_EQ(window_.Exit, c.exit) << c.what;
    ASSERT_EQ(system_.boxes.size(), 1u) << c.what;
    EXPECT_EQ(system_.boxes[0], c.box) << c.what;
    EXPECT_EQ(window_.State.InstallDir, before.InstallDir);
    // Nothing unpacked: the folder holds what was there before.
    EXPECT_FALSE(std::filesystem::exists(Target("data.txt"))) << c.what;
    if (c.renameInstaller) {
      std::filesystem::rename(scratch_.host() / "moved.exe", scratch_.host() / "setup.exe");
    }
  }
}

TEST_F(RunInstallTest, PayloadFailuresEndWithOneMessage) {
  struct Case {
    const char* what;
    Bytes installer;
  };
  Bytes damaged = testing::InstallerOf(testing::StoredMember(testing::FileSetOf(SampleFiles())));
  // 300 bytes from the end falls inside the stored data, since the CRC-32, the length and the
  // trailer take only the last 12.
  damaged[damaged.size() - 300] ^= 0x01;  // a data byte: the CRC-32 no longer matches
  Bytes noTrailer = damaged;
  // Dropping the last 4 bytes removes the 0x1E trailer.
  noTrailer.resize(noTrailer.size() - 4);
  const Case cases[] = {
      {"damaged member", damaged},
      {"no trailer", noTrailer},
      {"no marker", Bytes(20000, 'I')},
      {"a set whose first record is broken",
       testing::InstallerOf(testing::StoredMember(Bytes(400, 'A')))},
  };
  for (const Case& c : cases) {
    WriteInstallerBytes(c.installer);
    system_.boxes.clear();
    EXPECT_EQ(window_.RunInstall(), Next::EndProcess) << c.what;
    EXPECT_EQ(window_.Exit, ExitStatus::kArchiveDamaged) << c.what;
    ASSERT_EQ(system_.boxes.size(), 1u) << c.what;
    EXPECT_EQ(system_.boxes[0],
              (Box{u"Archive incorrect or damaged!", kCaption, kMbOk | kMbIconError}));
    // The licence is not written, so each failure is caught before the licence step.
    EXPECT_FALSE(std::filesystem::exists(Target("EULA.txt"))) << c.what;
  }
}

TEST_F(RunInstallTest, ReinstallWithNothingToOverwriteIsADamagedArchive) {
  // Overwrite flag 0. The first run installs the file; the second finds it already there, can't
  // replace it, and reports a damaged archive.
  std::vector<SetFile> files = {{"Veziv_AR.exe", std::string(300, 'p'), 0}};
  WriteInstaller(files);
  EXPECT_EQ(window_.RunInstall(), Next::EndProcess);
  EXPECT_EQ(window_.Exit, ExitStatus::kInstalled);
  system_.boxes.clear();
  EXPECT_EQ(window_.RunInstall(), Next::EndProcess);
  EXPECT_EQ(window_.Exit, ExitStatus::kArchiveDamaged);
  ASSERT_EQ(system_.boxes.size(), 1u);
  EXPECT_EQ(system_.boxes[0].text, u"Archive incorrect or damaged!");
}

TEST_F(RunInstallTest, LicenceAndLanguageAreReplacedEvenWhenReadOnly) {
  std::filesystem::create_directories(Target());
  Platform& system = Platform::System();
  for (const char16_t* name : {u"EULA.txt", u"Lang.ini"}) {
    const std::u16string path = AddBackslash(window_.State.InstallDir) + name;
    ASSERT_TRUE(system.WriteFile(path, Bytes{'o', 'l', 'd'}));
    ASSERT_TRUE(system.SetAttributes(path, kAttrReadOnly));
  }
  window_.State.LangIndex = 1;
  EXPECT_EQ(window_.RunInstall(), Next::EndProcess);
  EXPECT_EQ(ReadHost(Target("EULA.txt")), "Licence text\r\nsecond line");
  EXPECT_EQ(ReadHost(Target("Lang.ini")), "1");
}

// 31457280 is 30 times 1048576. One byte over the limit starts nothing; exactly at the limit the
// editor is started and waited for, which gives two events.
TEST_F(RunInstallTest, OversizedTemplateIsNotImported) {
  std::filesystem::create_directories(Target());
  Bytes reg = {'R', 'E', 'G', 'E', 'D', 'I', 'T', '4'};
  reg.resize(31457281);
  window_.ApplyRegistryTemplate(reg);
  EXPECT_TRUE(system_.events.empty());
  reg.resize(31457280);
  window_.ApplyRegistryTemplate(reg);
  ASSERT_EQ(system_.events.size(), 2u);
  EXPECT_EQ(system_.events[1], "wait 777 60000");
}

TEST_F(RunInstallTest, LinkCommandFilesOfAnyShape) {
  struct Case {
    const char* what;
    std::string bytes;
    std::size_t links;
  };
  // Each accepted command gives two shortcuts, desktop and group, while LangIndex is 2. So 4 means
  // both lines were taken, 2 means one, and 0 means none. Leading digits decide the language, so
  // 02 and 2x count as 2, while 12 and an empty field do not.
  const Case cases[] = {
      {"line feeds only", "createlink|2|a.exe|A\ncreatelink|2|b.exe|B\n", 4},
      {"carriage returns only", "createlink|2|a.exe|A\rcreatelink|1|b.exe|B", 2},
      {"no line break, binary", std::string("createlink|2|ab.exe|\xff\0\xfe", 22), 2},
      {"fields missing", "createlink|2|a.exe\r\ncreatelink\r\n|||\r\n", 0},
      {"language 02 and 2x", "createlink|02|a.exe|A\r\ncreatelink|2x|b.exe|B\r\n", 4},
      {"language 12 and empty", "createlink|12|a.exe|A\r\ncreatelink||b.exe|B\r\n", 0},
  };
  std::filesystem::create_directories(Target());
  for (const Case& c : cases) {
    system_.links.clear();
    window_.RunLinkCommands(Bytes(c.bytes.begin(), c.bytes.end()));
    EXPECT_EQ(system_.links.size(), c.links) << c.what;
  }
}

// The link command file is anyone's to write: its targets stay inside the
// installation folder, and a shortcut's name is a plain file name.
TEST_F(RunInstallTest, LinkTargetsOutsideTheFolderMakeNoShortcut) {
  const char* outside[] = {
      "a/../../../../../../windows/system32/notepad.exe",
      "..\\..\\windows\\system32\\notepad.exe",
      "C:\\windows\\system32\\notepad.exe",
      "C:notepad.exe",
      "\\\\server\\share\\notepad.exe",
      "\\windows\\notepad.exe",
      "docs/readme.txt",
      "docs\\CON.exe",
      "x*.exe",
      "a\tb.exe",  // a control character: NUL would cut the name at "a"
  };
  for (const char* target : outside) {
    const std::string line = std::string("createlink|2|") + target + "|x\r\n";
    system_.links.clear();
    window_.RunLinkCommands(Bytes(line.begin(), line.end()));
    EXPECT_TRUE(system_.links.empty()) << target;
  }
  // A backslash path into a subfolder is accepted, while docs/readme.txt above is not. The
  // shortcut is named after the target's file name with .lnk.
  const std::string inside = "createlink|2|docs\\readme.txt|x\r\n";
  window_.RunLinkCommands(Bytes(inside.begin(), inside.end()));
  ASSERT_EQ(system_.links.size(), 2u);
  EXPECT_EQ(FileNameOf(system_.links[0].LinkFile), u"readme.lnk");
}

// Only what the payload brought is obeyed: a template or command file
// planted in the folder beforehand is neither imported nor followed.
TEST_F(RunInstallTest, ScriptsPlantedInTheFolderAreNotObeyed) {
  std::filesystem::create_directories(Target());
  std::ofstream(Target("C3.reg")) << "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Evil]\r\n";
  std::ofstream(Target("C3.iqv")) << "createlink|2|Veziv_AR.exe|Evil\r\n";
  // The payload holds only the program, so neither C3 file comes from it.
  WriteInstaller({{"Veziv_AR.exe", "MZ" + std::string(300, 'p')}});
  EXPECT_EQ(window_.RunInstall(), Next::EndProcess);
  EXPECT_EQ(window_.Exit, ExitStatus::kInstalled);
  EXPECT_TRUE(system_.links.empty());
  // No logged event may mention regedit, so the planted template was never imported.
  for (const std::string& e : system_.events) EXPECT_EQ(e.find("regedit"), std::string::npos) << e;
  // They are deleted all the same, as the payload's own would be.
  EXPECT_FALSE(std::filesystem::exists(Target("C3.reg")));
  EXPECT_FALSE(std::filesystem::exists(Target("C3.iqv")));
}

// In a folder others may write to, the editor reads the filled template from
// a fresh folder of its own, which goes again once the editor is done; the
// copy in the installation folder is never read back.
TEST_F(RunInstallTest, TemplateForAFolderOthersWriteGoesToAPrivateFolder) {
  // Other users may write to the folder, so the template goes elsewhere. The stem is the product
  // name, Setup and kSelf; with suffix 0 already taken, the run uses suffix 1.
  system_.onlyAdministratorsWrite = false;
  std::filesystem::create_directories(scratch_.host() / "Windows" / "Temp");
  // A name taken in advance (by anyone) is passed over.
  const std::string stem = "Veziv_AR_Setup." + std::to_string(kSelf) + ".";
  std::filesystem::create_directories(scratch_.host() / "Windows" / "Temp" / (stem + "0"));
  EXPECT_EQ(window_.RunInstall(), Next::EndProcess);

  const std::string privateTemplate = Utf8(scratch_.Path(u"Windows\\Temp\\")) + stem + "1\\C3.reg";
  const auto editor =
      std::find_if(system_.events.begin(), system_.events.end(),
                   [](const std::string& e) { return e.rfind("start 0 ", 0) == 0; });
  ASSERT_NE(editor, system_.events.end());
  EXPECT_EQ(*editor, "start 0 \"" + Utf8(scratch_.Path(u"Windows\\regedit.exe")) + "\" /s \"" +
                         privateTemplate + "\"");
  EXPECT_NE(system_.templateSeenByEditor.find("\"InstallDate\"=\"20250307\""), std::string::npos);
  // The private folder with suffix 1 is removed after the editor finishes, while the one taken in
  // advance is left alone.
  EXPECT_FALSE(std::filesystem::exists(scratch_.host() / "Windows" / "Temp" / (stem + "1")));
  EXPECT_TRUE(std::filesystem::exists(scratch_.host() / "Windows" / "Temp" / (stem + "0")));
  EXPECT_FALSE(std::filesystem::exists(Target("C3.reg")));
  EXPECT_EQ(system_.links.size(), 2u);
}

}  // namespace
}  // namespace veziv
