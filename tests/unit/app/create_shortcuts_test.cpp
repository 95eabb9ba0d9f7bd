// Where the installer puts the shortcuts to an installed program, and what
// it hands to the shortcut writer for each.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/ip1.h"
#include "app_platform.h"
#include "shell/text.h"
#include "support/test_folder.h"

namespace veziv {
namespace {

using testing::AppPlatform;

constexpr char16_t kDesktop[] = u"C:\\users\\ann\\Desktop";
constexpr char16_t kPrograms[] = u"C:\\users\\ann\\Start Menu\\Programs";

// Records folder creation and shortcut stores in one sequence, so that the
// order of the two shows as well.
class ShortcutPlatform : public AppPlatform {
 public:
  ShortcutPlatform() {
    folders[0x00] = kDesktop;
    folders[0x02] = kPrograms;
    existing[kDesktop] = kAttrDirectory;
    existing[kPrograms] = kAttrDirectory;
  }

  bool CreateFolder(const std::u16string& path) override {
    events.push_back(u"mkdir " + path);
    if (refuseFolders) return false;
    existing[path] = kAttrDirectory;
    return true;
  }
  bool WriteShellLink(const ShellLinkProperties& link) override {
    events.push_back(u"link " + link.LinkFile);
    links.push_back(link);
    return true;
  }

  bool refuseFolders = false;
  std::vector<std::u16string> events;
  std::vector<ShellLinkProperties> links;
};

class CreateShortcutsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 1; i <= 5; ++i) window_.Controls.L1.Load(i);
    window_.State.ProgramName = u"Veziv_AR";
    window_.State.InstallDir = u"C:\\Program Files\\Veziv_AR";
  }
  void SetOption(int i, bool on) { window_.Controls.L1[i].Caption = on ? u"V" : u""; }

  ShortcutPlatform system_;
  ScopedPlatform use_{system_};
  IP1 window_;
};

TEST_F(CreateShortcutsTest, TargetWorkingFolderAndNameOfEachLink) {
  struct Case {
    const char16_t* installDir;
    const char16_t* programFile;
    const char16_t* target;
    const char16_t* workingFolder;
    const char16_t* linkName;
  };
  const Case cases[] = {
      {u"C:\\Apps\\Veziv_AR", u"Veziv_AR.exe", u"C:\\Apps\\Veziv_AR\\Veziv_AR.exe",
       u"C:\\Apps\\Veziv_AR", u"Veziv_AR.lnk"},
      // One backslash between folder and program; none at the working
      // folder's end.
      {u"C:\\Apps\\Veziv_AR\\", u"Veziv_AR.exe", u"C:\\Apps\\Veziv_AR\\Veziv_AR.exe",
       u"C:\\Apps\\Veziv_AR", u"Veziv_AR.lnk"},
      {u"C:\\Apps\\Veziv_AR\\\\", u"Veziv_AR.exe", u"C:\\Apps\\Veziv_AR\\\\Veziv_AR.exe",
       u"C:\\Apps\\Veziv_AR", u"Veziv_AR.lnk"},
      // A program in a subfolder still starts in the installation folder.
      {u"C:\\Apps\\V", u"tools\\x.exe", u"C:\\Apps\\V\\tools\\x.exe", u"C:\\Apps\\V", u"x.lnk"},
      {u"C:\\Apps\\V", u"my.tool.v2.exe", u"C:\\Apps\\V\\my.tool.v2.exe", u"C:\\Apps\\V",
       u"my.tool.v2.lnk"},
      {u"C:\\Apps\\V", u"Readme", u"C:\\Apps\\V\\Readme", u"C:\\Apps\\V", u"Readme.lnk"},
      // Only the file name's dots count, not the folder's.
      {u"C:\\My.Apps\\V1.2", u"run", u"C:\\My.Apps\\V1.2\\run", u"C:\\My.Apps\\V1.2", u"run.lnk"},
      {u"D:\\Игры\\Везив", u"Программа.exe", u"D:\\Игры\\Везив\\Программа.exe", u"D:\\Игры\\Везив",
       u"Программа.lnk"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.installDir) + " + " + ToUtf8(c.programFile));
    system_.links.clear();
    window_.State.InstallDir = c.installDir;
    window_.CreateShortcuts(c.programFile, u"Veziv AR");

    ASSERT_EQ(system_.links.size(), 2u);
    EXPECT_EQ(system_.links[0].LinkFile, std::u16string(kDesktop) + u"\\" + c.linkName);
    EXPECT_EQ(system_.links[1].LinkFile, std::u16string(kPrograms) + u"\\Veziv_AR\\" + c.linkName);
    for (const ShellLinkProperties& link : system_.links) {
      EXPECT_EQ(link.Target, c.target);
      EXPECT_EQ(link.WorkingFolder, c.workingFolder);
      EXPECT_EQ(link.Arguments, u"");
      // The program's own first icon, a normal window.
      EXPECT_EQ(link.IconFile, c.target);
      EXPECT_EQ(link.IconIndex, 0);
      EXPECT_EQ(link.ShowCommand, 1);
      EXPECT_EQ(link.Description, std::u16string(u"Veziv AR") + u'\0');
    }
  }
}

TEST_F(CreateShortcutsTest, OptionsChooseDesktopAndProgramGroup) {
  const std::u16string group = std::u16string(kPrograms) + u"\\Veziv_AR";
  struct Case {
    bool desktop;
    bool programGroup;
    std::vector<std::u16string> events;
  };
  const Case cases[] = {
      {true,
       true,
       {std::u16string(u"link ") + kDesktop + u"\\Veziv_AR.lnk", u"mkdir " + group,
        u"link " + group + u"\\Veziv_AR.lnk"}},
      {true, false, {std::u16string(u"link ") + kDesktop + u"\\Veziv_AR.lnk"}},
      // The group folder is made before the shortcut goes into it.
      {false, true, {u"mkdir " + group, u"link " + group + u"\\Veziv_AR.lnk"}},
      // Nothing at all, not even the group folder.
      {false, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "desktop " << c.desktop << ", group " << c.programGroup);
    ShortcutPlatform fresh;
    ScopedPlatform use(fresh);
    SetOption(0, c.desktop);
    SetOption(4, c.programGroup);
    // The other options have no say here.
    for (int i : {1, 2, 3, 5}) SetOption(i, !c.desktop);
    window_.CreateShortcuts(u"Veziv_AR.exe", u"Veziv AR");
    // The walk down to the group folder tries every parent as well (the
    // next case shows it); only the group folder itself matters here.
    std::vector<std::string> got;
    for (const std::u16string& event : fresh.events) {
      if (event.starts_with(u"link ") || event == u"mkdir " + group) got.push_back(ToUtf8(event));
    }
    if (!c.programGroup) {
      EXPECT_EQ(got.size(), fresh.events.size()) << "a folder was made";
    }
    std::vector<std::string> want;
    for (const std::u16string& event : c.events) want.push_back(ToUtf8(event));
    EXPECT_EQ(got, want);
  }
}

TEST_F(CreateShortcutsTest, GroupFolderWithMissingParentsIsCreatedFromTheTop) {
  system_.existing.erase(kPrograms);
  SetOption(0, false);
  window_.CreateShortcuts(u"Veziv_AR.exe", u"Veziv AR");
  const std::vector<std::u16string> want = {
      u"mkdir C:\\users",
      u"mkdir C:\\users\\ann",
      u"mkdir C:\\users\\ann\\Start Menu",
      u"mkdir C:\\users\\ann\\Start Menu\\Programs",
      u"mkdir C:\\users\\ann\\Start Menu\\Programs\\Veziv_AR",
      u"link C:\\users\\ann\\Start Menu\\Programs\\Veziv_AR\\Veziv_AR.lnk",
  };
  EXPECT_EQ(system_.events, want);
}

TEST_F(CreateShortcutsTest, NoGroupShortcutWhenItsFolderCannotBeMade) {
  system_.refuseFolders = true;
  window_.CreateShortcuts(u"Veziv_AR.exe", u"Veziv AR");
  ASSERT_EQ(system_.links.size(), 1u);
  EXPECT_EQ(system_.links[0].LinkFile, std::u16string(kDesktop) + u"\\Veziv_AR.lnk");
}

TEST_F(CreateShortcutsTest, ProgramNameEndingInBackslashGivesOneGroupFolder) {
  window_.State.ProgramName = u"Veziv_AR\\";
  SetOption(0, false);
  window_.CreateShortcuts(u"Veziv_AR.exe", u"");
  ASSERT_EQ(system_.links.size(), 1u);
  EXPECT_EQ(system_.links[0].LinkFile, std::u16string(kPrograms) + u"\\Veziv_AR\\Veziv_AR.lnk");
  EXPECT_EQ(system_.links[0].Description, std::u16string(1, u'\0'));
}

// The whole road down to the file system, on the back end in force: the
// desktop and the programs folder are scratch folders, the group folder does
// not exist yet.
class CreateShortcutsOnDisk : public ::testing::Test {
 protected:
  class Folders : public ForwardingPlatform {
   public:
    explicit Folders(const testing::TestFolder& scratch) : scratch_(scratch) {}
    std::u16string SpecialFolder(int csidl) override {
      if (csidl == 0x00) return scratch_.Path(u"Desktop");
      if (csidl == 0x02) return scratch_.Path(u"Start Menu\\Programs");
      return ForwardingPlatform::SpecialFolder(csidl);
    }

   private:
    const testing::TestFolder& scratch_;
  };

  testing::TestFolder scratch_;
  Folders system_{scratch_};
  ScopedPlatform use_{system_};
  IP1 window_;
};

TEST_F(CreateShortcutsOnDisk, BothShortcutsAreStored) {
  std::filesystem::create_directory(scratch_.host() / "Desktop");
  for (int i = 1; i <= 5; ++i) window_.Controls.L1.Load(i);
  window_.State.ProgramName = u"Veziv_AR";
  window_.State.InstallDir = scratch_.Path(u"Veziv_AR\\");
  window_.CreateShortcuts(u"Veziv_AR.exe", u"Veziv AR");
  EXPECT_TRUE(std::filesystem::is_regular_file(scratch_.host() / "Desktop" / "Veziv_AR.lnk"));
  EXPECT_TRUE(std::filesystem::is_regular_file(scratch_.host() / "Start Menu" / "Programs" /
                                               "Veziv_AR" / "Veziv_AR.lnk"));
}

}  // namespace
}  // namespace veziv
