// The POSIX stand-in for the shell link object: every file it writes is read
// back by an independent reader, lnkinfo (Debian's liblnk-utils), and must
// say what was handed over. lnkinfo misreports the show command, so that one
// field is read from the file's header itself.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/code_pages.h"
#include "platform/forwarding_platform.h"
#include "platform/posix/shell_link_format.h"
#include "platform/posix/shell_link_store.h"
#include "shell/text.h"
#include "support/test_folder.h"

namespace veziv {
namespace {

namespace fs = std::filesystem;
using testing::TestFolder;

// The system with the ANSI code page pinned, whatever the locale says.
class CodePagePlatform : public ForwardingPlatform {
 public:
  // The three overrides all use the pinned code page, so what StoreShellLink encodes and what the
  // test decodes with EncodeAnsi and DecodeAnsi agree, whatever the locale.
  explicit CodePagePlatform(std::uint32_t codePage) : codePage_(codePage) {}
  std::uint32_t AnsiCodePage() override { return codePage_; }
  std::string ToAnsi(std::u16string_view text) override { return EncodeAnsi(codePage_, text); }
  std::u16string FromAnsi(std::string_view bytes) override { return DecodeAnsi(codePage_, bytes); }

 private:
  std::uint32_t codePage_;
};

// What lnkinfo reports: the fields of "Link information" by name, and the
// long names of the target's ID list in order.
struct LnkInfo {
  // True only when popen started the command and pclose reported an exit status of zero.
  bool ok = false;
  std::map<std::string, std::string> fields;
  // Stays -1 when no "Number of items" line appears in the output.
  int idListItems = -1;
  std::vector<std::string> longNames;

  // A name lnkinfo never printed yields "(absent)", the same marker readBack uses for an empty
  // string, so a missing line and an empty field compare alike.
  std::string Field(const std::string& name) const {
    auto it = fields.find(name);
    return it == fields.end() ? std::string("(absent)") : it->second;
  }
};

// Wraps the text in single quotes and turns each embedded quote into '\'' (close, escaped quote,
// reopen); for example it's becomes 'it'\''s'.
std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Runs lnkinfo through the shell with stderr merged into stdout, reads the whole output, then
// splits it into lines and collects keys and values.
LnkInfo RunLnkInfo(const fs::path& file, std::uint32_t codePage) {
  LnkInfo info;
  const std::string command =
      "lnkinfo -c windows-" + std::to_string(codePage) + " " + ShellQuote(file.string()) + " 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return info;
  std::string output;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  info.ok = ::pclose(pipe) == 0;

  // Fields are recorded only between the "Link information:" heading and the "Link target
  // identifier:" line, so keys with the same name in other sections stay out of fields.
  bool linkInformation = false;
  std::size_t start = 0;
  while (start < output.size()) {
    std::size_t end = output.find('\n', start);
    if (end == std::string::npos) end = output.size();
    const std::string line = output.substr(start, end - start);
    start = end + 1;
    if (line == "Link information:") linkInformation = true;
    if (line == "Link target identifier:") linkInformation = false;
    const std::size_t colon = line.find(": ");
    // A line ending in ':' with no ": " is a heading: its key is the text before the colon and its
    // value is empty. Lines with neither form are skipped.
    const std::size_t bare = line.size() >= 1 && line.back() == ':' ? line.size() - 1 : colon;
    const std::size_t split = colon != std::string::npos ? colon : bare;
    if (split == std::string::npos) continue;
    std::string key = line.substr(0, split);
    // Leading tabs and trailing tabs or spaces are stripped, so "\tLocal path\t\t: C:\\x" gives
    // the key "Local path".
    key.erase(0, key.find_first_not_of('\t'));
    key.erase(key.find_last_not_of("\t ") + 1);
    const std::string value = colon != std::string::npos ? line.substr(colon + 2) : "";
    // emplace keeps the first value when a key repeats within the section.
    if (linkInformation) info.fields.emplace(key, value);
    // ID-list counts and long names are taken from anywhere in the output, not only the link
    // information section; stoi throws if the value is not a number.
    if (key == "Number of items") info.idListItems = std::stoi(value);
    if (key == "Long name") info.longNames.push_back(value);
  }
  return info;
}

// Reads the file as raw bytes; a file that cannot be opened gives an empty string.
std::string ReadHost(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Assembles four bytes little-endian, from the highest address down; the bytes 07 00 00 00 give 7.
// There is no bounds check, so the caller must ensure at + 4 <= size.
std::uint32_t Le32(const std::string& bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<std::uint8_t>(bytes[at + i]);
  return v;
}

// Lists only the top level, in whatever order the directory gives; callers count or sort the
// names.
std::vector<std::string> FolderContents(const fs::path& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

class ShellLinkStore : public ::testing::Test {
 protected:
  // Baseline properties each test adjusts; the description carries a trailing NUL, as callers hand
  // it over.
  ShellLinkProperties Link(std::u16string_view name) const {
    ShellLinkProperties link;
    link.LinkFile = scratch_.Path(name);
    link.Target = u"C:\\Program Files\\Veziv_AR\\Veziv_AR.exe";
    link.WorkingFolder = u"C:\\Program Files\\Veziv_AR";
    link.IconFile = link.Target;
    link.Description = std::u16string(u"Veziv AR") + u'\0';
    return link;
  }

  // gtest builds the fixture anew for each test. Path names files for the store, and host() is the
  // same folder on disk.
  TestFolder scratch_;
};

TEST_F(ShellLinkStore, LnkInfoReadsBackWhatWasHandedOver) {
  struct Case {
    std::uint32_t codePage;
    const char16_t* target;
    const char16_t* workingFolder;
    const char16_t* arguments;
    const char16_t* description;  // handed over NUL-terminated
    const char16_t* iconFile;
    std::int32_t iconIndex;
    std::int32_t showCommand;
    // As read back: the target's normalised path, the names of its ID list,
    // then the strings in the code page.
    const char* localPath;
    std::vector<std::string> names;
    const char* description8;
  };
  const Case cases[] = {
      {1252,
       u"C:\\Program Files\\Veziv_AR\\Veziv_AR.exe",
       u"C:\\Program Files\\Veziv_AR",
       u"",
       u"Veziv AR",
       u"C:\\Program Files\\Veziv_AR\\Veziv_AR.exe",
       0,
       1,
       "C:\\Program Files\\Veziv_AR\\Veziv_AR.exe",
       {"Program Files", "Veziv_AR", "Veziv_AR.exe"},
       "Veziv AR"},
      {1251,
       u"D:\\Программы\\Везив\\Veziv_AR.exe",
       u"D:\\Программы\\Везив",
       u"/язык ru",
       u"Программа дополненной реальности",
       u"D:\\Программы\\Везив\\иконки.dll",
       5,
       3,
       "D:\\Программы\\Везив\\Veziv_AR.exe",
       {"Программы", "Везив", "Veziv_AR.exe"},
       "Программа дополненной реальности"},
      {1252,
       u"e:\\Spiele\\Grüße.exe",
       u"e:\\Spiele",
       u"-x \"ä\"",
       u"Menü — Übersicht",
       u"e:\\Spiele\\Grüße.exe",
       -2,
       7,
       "E:\\Spiele\\Grüße.exe",
       {"Spiele", "Grüße.exe"},
       "Menü — Übersicht"},
      // What the code page lacks arrives as '?', exactly as through IShellLinkA.
      {1251,
       u"C:\\A\\日本.exe",
       u"C:\\A",
       u"",
       u"日本 Menü €",
       u"C:\\A\\日本.exe",
       0,
       1,
       "C:\\A\\??.exe",
       {"A", "??.exe"},
       "?? Men? €"},
      // The full path, as the shell makes it, is what the link names.
      {1252,
       u"c:/A/./b/../x.exe",
       u"",
       u"",
       u"",
       u"",
       0,
       1,
       "C:\\A\\x.exe",
       {"A", "x.exe"},
       "(absent)"},
      {1252, u"C:\\", u"C:\\", u"", u"Drive", u"", 0, 1, "C:\\", {}, "Drive"},
  };
  // Names the links link0.lnk, link1.lnk and so on; the post-increment is why the host path below
  // uses index - 1.
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.target));
    CodePagePlatform system(c.codePage);
    ShellLinkProperties link;
    link.LinkFile = scratch_.Path(u"link" + DecimalText(index++) + u".lnk");
    link.Target = c.target;
    link.WorkingFolder = c.workingFolder;
    link.Arguments = c.arguments;
    link.Description = std::u16string(c.description) + u'\0';
    link.IconFile = c.iconFile;
    link.IconIndex = c.iconIndex;
    link.ShowCommand = c.showCommand;
    ASSERT_TRUE(posix::StoreShellLink(system, link));

    const fs::path file = scratch_.host() / ("link" + std::to_string(index - 1) + ".lnk");
    const LnkInfo info = RunLnkInfo(file, c.codePage);
    ASSERT_TRUE(info.ok);
    // The expected value is the text round-tripped through the case's code page, so characters the
    // page lacks come back as '?'. An empty encoding is expected as "(absent)".
    const auto readBack = [&](std::u16string_view text) {
      const std::string ansi = EncodeAnsi(c.codePage, text);
      return ansi.empty() ? std::string("(absent)") : ToUtf8(DecodeAnsi(c.codePage, ansi));
    };
    EXPECT_EQ(info.Field("Local path"), c.localPath);
    EXPECT_EQ(info.Field("Working directory"), readBack(c.workingFolder));
    EXPECT_EQ(info.Field("Command line arguments"), readBack(c.arguments));
    EXPECT_EQ(info.Field("Description"), c.description8);
    EXPECT_EQ(info.Field("Icon location"), readBack(c.iconFile));
    EXPECT_EQ(info.Field("Icon index"), std::to_string(c.iconIndex));
    // Every case expects a fixed drive, D: and e: included.
    EXPECT_EQ(info.Field("Drive type"), "Fixed (3)");
    // My Computer, the drive, then one item per name.
    EXPECT_EQ(info.idListItems, static_cast<int>(2 + c.names.size()));
    EXPECT_EQ(info.longNames, c.names);

    // The size check comes first so that Le32 cannot read past the end of a short file.
    const std::string bytes = ReadHost(file);
    ASSERT_GE(bytes.size(), posix::kShellLinkHeaderSize);
    EXPECT_EQ(static_cast<std::int32_t>(Le32(bytes, posix::kShellLinkShowCommandOffset)),
              c.showCommand);
  }
  // Nothing but the links: no temporary file stays behind.
  EXPECT_EQ(FolderContents(scratch_.host()).size(), std::size(cases));
}

TEST_F(ShellLinkStore, AnExistingTargetLendsItsSizeAndAttributes) {
  CodePagePlatform system(1252);
  ASSERT_TRUE(fs::create_directory(scratch_.host() / "app"));
  // The temporary stream closes at the end of the statement, so prog.exe holds its 1234 bytes
  // before the store runs.
  std::ofstream(scratch_.host() / "app" / "prog.exe") << std::string(1234, 'x');
  ShellLinkProperties link = Link(u"prog.lnk");
  link.Target = scratch_.Path(u"app\\prog.exe");
  ASSERT_TRUE(posix::StoreShellLink(system, link));

  const LnkInfo info = RunLnkInfo(scratch_.host() / "prog.lnk", 1252);
  ASSERT_TRUE(info.ok);
  EXPECT_EQ(info.Field("File size"), "1234 bytes");
  EXPECT_EQ(info.Field("File attribute flags"), "0x00000020");
  EXPECT_NE(info.Field("Modification time"), "Not set (0)");
  EXPECT_EQ(info.Field("Local path"), ToUtf8(link.Target));
}

// "shown\0hidden\0" must read back as "shown". The arguments have no trailing NUL and are still
// cut at their inner one, leaving "/a".
TEST_F(ShellLinkStore, TextsEndAtTheirFirstNul) {
  CodePagePlatform system(1252);
  ShellLinkProperties link = Link(u"nul.lnk");
  link.Description = std::u16string(u"shown") + u'\0' + u"hidden" + u'\0';
  link.Arguments = std::u16string(u"/a") + u'\0' + u"/b";
  ASSERT_TRUE(posix::StoreShellLink(system, link));
  const LnkInfo info = RunLnkInfo(scratch_.host() / "nul.lnk", 1252);
  EXPECT_EQ(info.Field("Description"), "shown");
  EXPECT_EQ(info.Field("Command line arguments"), "/a");
}

TEST_F(ShellLinkStore, NamesAndDescriptionsUpToAThousandCharacters) {
  CodePagePlatform system(1251);
  for (std::size_t length : {0u, 1u, 100u, 200u, 240u, 1000u}) {
    SCOPED_TRACE(length);
    const std::u16string name(length, u'ж');
    ShellLinkProperties link = Link(name + u".lnk");
    link.Description = name + u'\0';
    const bool stored = posix::StoreShellLink(system, link);
    // Like the ANSI entry points, no path of MAX_PATH characters or more;
    // and no host name of more than 255 bytes (each ж is two in UTF-8).
    const bool fits = link.LinkFile.size() < 260 && 2 * length + 4 <= 255;
    EXPECT_EQ(stored, fits);
    const fs::path file = scratch_.host() / (ToUtf8(name) + ".lnk");
    if (stored) {
      const LnkInfo info = RunLnkInfo(file, 1251);
      EXPECT_TRUE(info.ok);
      EXPECT_EQ(info.Field("Description"), length == 0 ? "(absent)" : ToUtf8(name));
      // Removing each stored link leaves the folder empty, so the check below also shows that a
      // refused store left no file behind.
      fs::remove(file);
    }
    EXPECT_TRUE(FolderContents(scratch_.host()).empty());
  }

  // The description alone may be long: stored whole.
  ShellLinkProperties link = Link(u"long.lnk");
  // Here the link name is short, so only the 1000-character description is long, and it must come
  // back whole.
  const std::u16string description(1000, u'д');
  link.Description = description + u'\0';
  ASSERT_TRUE(posix::StoreShellLink(system, link));
  EXPECT_EQ(RunLnkInfo(scratch_.host() / "long.lnk", 1251).Field("Description"),
            ToUtf8(description));
}

TEST_F(ShellLinkStore, FailuresLeaveNothingBehind) {
  CodePagePlatform system(1252);
  // A folder and a read-only file already stand where two of the links would go; both must survive
  // unchanged.
  ASSERT_TRUE(fs::create_directory(scratch_.host() / "folder.lnk"));
  std::ofstream(scratch_.host() / "locked.lnk") << "old";
  // Leaves no write permission at all, so the store cannot open the existing file for writing.
  fs::permissions(scratch_.host() / "locked.lnk", fs::perms::owner_read | fs::perms::group_read);

  struct Case {
    const char* why;
    ShellLinkProperties link;
  };
  std::vector<Case> cases;
  cases.push_back({"missing folder", Link(u"missing\\a.lnk")});
  cases.push_back({"link file is a folder", Link(u"folder.lnk")});
  cases.push_back({"link file is read-only", Link(u"locked.lnk")});
  cases.push_back({"relative target", Link(u"relative.lnk")});
  cases.back().link.Target = u"Veziv_AR\\Veziv_AR.exe";
  cases.push_back({"network target", Link(u"unc.lnk")});
  cases.back().link.Target = u"\\\\server\\share\\Veziv_AR.exe";
  cases.push_back({"target of MAX_PATH", Link(u"long.lnk")});
  // 3 + 253 + 4 = 260 characters, exactly MAX_PATH, which the store must refuse.
  cases.back().link.Target = u"C:\\" + std::u16string(253, u'a') + u".exe";
  cases.push_back({"link file on no drive", Link(u"")});
  // Names the Q: drive directly instead of going through scratch_.Path.
  cases.back().link.LinkFile = u"Q:\\nowhere\\a.lnk";

  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_FALSE(posix::StoreShellLink(system, c.link));
  }
  std::vector<std::string> left = FolderContents(scratch_.host());
  // Sorted because directory order is unspecified.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"folder.lnk", "locked.lnk"}));
  EXPECT_EQ(ReadHost(scratch_.host() / "locked.lnk"), "old");
  EXPECT_FALSE(fs::exists(scratch_.host() / "missing"));
}

TEST_F(ShellLinkStore, ReplacesAnEarlierLinkWhole) {
  CodePagePlatform system(1252);
  ShellLinkProperties link = Link(u"again.lnk");
  // The first description is far longer than the second, so any bytes of the old file left past
  // the new end would surface in what lnkinfo reads.
  link.Description = std::u16string(2000, u'x') + u'\0';
  ASSERT_TRUE(posix::StoreShellLink(system, link));
  link.Description = std::u16string(u"short") + u'\0';
  ASSERT_TRUE(posix::StoreShellLink(system, link));
  EXPECT_EQ(RunLnkInfo(scratch_.host() / "again.lnk", 1252).Field("Description"), "short");
  // Exactly one file shows that the rewrite left no second file beside the link.
  EXPECT_EQ(FolderContents(scratch_.host()).size(), 1u);
}

TEST_F(ShellLinkStore, TheSystemBackEndWritesThroughTheSameStore) {
  // The back end in force speaks the locale's code page; ASCII reads the
  // same in every one.
  ShellLinkProperties link = Link(u"system.lnk");
  // The back end's code page is not pinned here, so reading with 1252 works only because every
  // string in Link is ASCII.
  ASSERT_TRUE(Platform::System().WriteShellLink(link));
  const LnkInfo info = RunLnkInfo(scratch_.host() / "system.lnk", 1252);
  EXPECT_EQ(info.Field("Local path"), "C:\\Program Files\\Veziv_AR\\Veziv_AR.exe");
  EXPECT_EQ(info.Field("Description"), "Veziv AR");
}

}  // namespace
}  // namespace veziv
