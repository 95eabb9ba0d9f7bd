// What only the POSIX stand-in does: Windows paths laid over a Wine-style
// prefix, attributes in permissions and user.DOSATTRIB, the locale's code
// page and language, and processes from /proc.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/code_pages.h"
#include "platform/embedded_resources.h"
#include "platform/platform.h"
#include "platform/posix/code_pages.h"
#include "platform/posix/host_paths.h"
#include "shell/text.h"
#include "support/test_folder.h"

// The current environment handed to posix_spawn so that children see the variables set by
// ScopedEnvironment.
extern char** environ;

namespace veziv {
namespace {

namespace fs = std::filesystem;
using testing::TestFolder;

// Sets (or, with nullopt, unsets) environment variables for one test.
class ScopedEnvironment {
 public:
  // For each name, it first saves the current value, or its absence, in saved_, then applies the
  // new one. The map is taken by value.
  ScopedEnvironment(std::map<std::string, std::optional<std::string>> values) {
    for (const auto& [name, value] : values) {
      const char* old = std::getenv(name.c_str());
      saved_[name] = old != nullptr ? std::optional<std::string>(old) : std::nullopt;
      Apply(name, value);
    }
  }
  // Puts every saved name back, unsetting those that were absent before, so one test's environment
  // does not carry into the next.
  ~ScopedEnvironment() {
    for (const auto& [name, value] : saved_) Apply(name, value);
  }

 private:
  // setenv overwrites any value. An empty string is set as empty, not unset, which the
  // empty-LC_ALL case of CodePageFollowsTheLocale needs.
  static void Apply(const std::string& name, const std::optional<std::string>& value) {
    if (value) {
      ::setenv(name.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(name.c_str());
    }
  }
  std::map<std::string, std::optional<std::string>> saved_;
};

std::string ReadHost(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Reads the raw user.DOSATTRIB extended attribute of up to 64 bytes. It gives nullopt whenever
// getxattr fails, as when the file has no such attribute.
std::optional<std::string> DosAttrib(const fs::path& path) {
  char buffer[64];
  const ssize_t n = ::getxattr(path.c_str(), "user.DOSATTRIB", buffer, sizeof buffer);
  if (n < 0) return std::nullopt;
  return std::string(buffer, static_cast<std::size_t>(n));
}

// A prefix of our own: drive_c, D: linked to a second folder, no Z: link.
class PrefixTest : public ::testing::Test {
 protected:
  // Members are built in declaration order, so prefix_ exists before environment_ points
  // WINEPREFIX at it. The body then lays out drive_c, with a Cyrillic folder, and dosdevices.
  PrefixTest() : environment_({{"WINEPREFIX", prefix_.host().string()}}) {
    fs::create_directories(prefix_.host() / "drive_c" / "Program Files" / "Veziv");
    fs::create_directories(prefix_.host() / "drive_c" / "Папка");
    fs::create_directories(prefix_.host() / "dosdevices");
    // Only d: is linked; there is no c: or z: entry. C: therefore falls back to drive_c and Z: to
    // the host root, as DrivesMapLikeWine expects.
    fs::create_directory_symlink(driveD_.host(), prefix_.host() / "dosdevices" / "d:");
  }
  Platform& system_ = Platform::System();
  TestFolder prefix_;
  TestFolder driveD_;
  ScopedEnvironment environment_;
};

TEST_F(PrefixTest, DrivesMapLikeWine) {
  const fs::path driveC = prefix_.host() / "drive_c";
  EXPECT_EQ(posix::ToHostPath(u"C:\\a\\b.txt"), (driveC / "a/b.txt").string());
  // D: resolves through the link's own path in dosdevices, not through the folder it points at.
  EXPECT_EQ(posix::ToHostPath(u"d:\\x"), (prefix_.host() / "dosdevices/d:/x").string());
  // Z: maps to the host root, and so does a path that starts with a backslash and has no drive.
  EXPECT_EQ(posix::ToHostPath(u"Z:\\tmp"), "/tmp");
  EXPECT_EQ(posix::ToHostPath(u"Z:\\"), "/");
  EXPECT_EQ(posix::ToHostPath(u"\\tmp"), "/tmp");
  // "." is dropped and ".." removes the previous component. ".." at the drive root stays at the
  // root.
  EXPECT_EQ(posix::ToHostPath(u"C:\\a\\.\\b\\..\\c"), (driveC / "a/c").string());
  EXPECT_EQ(posix::ToHostPath(u"C:\\..\\..\\x"), (driveC / "x").string());  // not above the root
  // Forward slashes and doubled separators are taken like single backslashes.
  EXPECT_EQ(posix::ToHostPath(u"C:/a//b"), (driveC / "a/b").string());
  // E: has no link in this prefix. UNC paths in either slash form, a digit in place of the drive
  // letter, and the empty path all fail.
  EXPECT_FALSE(posix::ToHostPath(u"E:\\x"));  // no such drive in this prefix
  EXPECT_FALSE(posix::ToHostPath(u"\\\\server\\share\\x"));
  EXPECT_FALSE(posix::ToHostPath(u"//server/share/x"));
  EXPECT_FALSE(posix::ToHostPath(u"1:\\x"));
  EXPECT_FALSE(posix::ToHostPath(u""));
  // "C:\" plus 256 characters makes 259, which still maps; one more character, at 260, fails.
  const std::u16string longest = u"C:\\" + std::u16string(256, u'n');  // 259 characters
  EXPECT_EQ(posix::ToHostPath(longest), (driveC / std::string(256, 'n')).string());
  EXPECT_FALSE(posix::ToHostPath(longest + u"n"));                           // MAX_PATH
  // Trailing dots and blanks of each component are trimmed: "a. ." becomes "a" and "b " becomes
  // "b".
  EXPECT_EQ(posix::ToHostPath(u"C:\\a. .\\b "), (driveC / "a/b").string());  // as Windows trims
  // A component holding any of these characters, a tab included, makes the whole path fail.
  for (const char16_t* bad :
       {u"C:\\a<b", u"C:\\a:b", u"C:\\a\"b", u"C:\\a|b", u"C:\\a*", u"C:\\a?", u"C:\\a\tb"}) {
    EXPECT_FALSE(posix::ToHostPath(bad)) << ToUtf8(bad);
  }

  // The mapping is checked end to end: files written through the platform land under drive_c and
  // in driveD_'s folder.
  ASSERT_TRUE(system_.WriteFile(u"C:\\hello.txt", Bytes{'h', 'i'}));
  EXPECT_EQ(ReadHost(driveC / "hello.txt"), "hi");
  ASSERT_TRUE(system_.WriteFile(u"D:\\on-d.txt", Bytes{'d'}));
  EXPECT_EQ(ReadHost(driveD_.host() / "on-d.txt"), "d");
  // The reverse mapping: a host path under drive_c gives C:, and any other host path goes under
  // Z:.
  EXPECT_EQ(posix::ToWindowsPath((driveC / "x").string()), u"C:\\x");
  EXPECT_EQ(posix::ToWindowsPath("/usr/bin"), u"Z:\\usr\\bin");
  EXPECT_EQ(posix::ToWindowsPath("/"), u"Z:\\");
}

TEST_F(PrefixTest, ComponentsMatchWithoutRegardToCase) {
  const fs::path veziv = prefix_.host() / "drive_c" / "Program Files" / "Veziv";
  // Every component differs in case from the folders the fixture made. The write lands in the
  // existing "Program Files\Veziv" as A.txt.
  ASSERT_TRUE(system_.WriteFile(u"c:\\PROGRAM FILES\\veziv\\A.txt", Bytes{'a'}));
  EXPECT_EQ(ReadHost(veziv / "A.txt"), "a");
  // The look-up in yet another case gives the name as stored.
  const std::optional<FindEntry> entry = system_.FindFirst(u"C:/program files/VEZIV/a.TXT");
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->name, u"A.txt");
  // Case folding covers Cyrillic, so ПАПКА finds Папка. The new folder keeps the case it was
  // given.
  EXPECT_TRUE(system_.CreateFolder(u"C:\\ПАПКА\\Вложенная"));
  EXPECT_TRUE(fs::is_directory(prefix_.host() / "drive_c" / "Папка" / "Вложенная"));
  // An exact match wins over one that differs in case.
  ASSERT_TRUE(system_.WriteFile(u"C:\\Program Files\\Veziv\\a.txt", Bytes{'b'}));
  // The write reached A.txt.
  EXPECT_EQ(ReadHost(veziv / "A.txt"), "b");
}

// Folder listings are kept between look-ups; whatever changes a folder
// afterwards, by this process or another route, the next look-up sees it.
TEST_F(PrefixTest, LookUpsFollowChangesMadeAfterThem) {
  using Change = std::function<void(const fs::path&)>;
  // Writes "x" into a host file.
  const auto file = [](const fs::path& path) { std::ofstream(path) << "x"; };
  struct Case {
    const char* what;
    Change before;         // the folder as it is first looked at
    std::u16string first;  // looked up, so the folder is listed
    Change change;         // made after that look-up
    std::u16string then;   // looked up again
    std::string expected;  // the host path, below the case's folder
  };
  // Each case lists its folder by looking up `first`, changes the folder behind the platform, then
  // looks up `then`. A name that is missing keeps the letters typed, so deleting Gone.txt makes
  // "gone.txt" map to gone.txt.
  const std::vector<Case> cases = {
      {"created by another route", [&](const fs::path& d) { file(d / "other.txt"); }, u"new.txt",
       [&](const fs::path& d) { file(d / "NEW.TXT"); }, u"new.txt", "NEW.TXT"},
      {"renamed to another case", [&](const fs::path& d) { file(d / "Readme.txt"); }, u"readme.txt",
       [](const fs::path& d) { fs::rename(d / "Readme.txt", d / "README.TXT"); }, u"readme.txt",
       "README.TXT"},
      {"deleted", [&](const fs::path& d) { file(d / "Gone.txt"); }, u"gone.txt",
       [](const fs::path& d) { fs::remove(d / "Gone.txt"); }, u"gone.txt", "gone.txt"},
      {"moved in from another folder",
       [&](const fs::path& d) {
         fs::create_directory(d / "elsewhere");
         file(d / "elsewhere" / "Moved.txt");
       },
       u"moved.txt",
       [](const fs::path& d) { fs::rename(d / "elsewhere/Moved.txt", d / "Moved.txt"); },
       u"MOVED.TXT", "Moved.txt"},
      {"moved out", [&](const fs::path& d) { file(d / "Away.txt"); }, u"away.txt",
       [](const fs::path& d) { fs::rename(d / "Away.txt", d / "../Away-moved.txt"); }, u"away.txt",
       "away.txt"},
      {"folder replaced by a file",
       [&](const fs::path& d) {
         fs::create_directory(d / "Sub");
         file(d / "Sub" / "Inner.txt");
       },
       u"sub\\inner.txt",
       [&](const fs::path& d) {
         fs::remove_all(d / "Sub");
         // A file now has the old folder's name in another case. The look-up goes through SUB and
         // keeps "inner.txt" as typed.
         file(d / "SUB");
       },
       u"sub\\inner.txt", "SUB/inner.txt"},
      {"folder replaced by another folder",
       [&](const fs::path& d) {
         fs::create_directory(d / "Dir");
         file(d / "Dir" / "A.txt");
       },
       u"dir\\a.txt",
       [&](const fs::path& d) {
         fs::remove_all(d / "Dir");
         fs::create_directory(d / "dir");
         file(d / "dir" / "A.TXT");
       },
       u"DIR\\a.txt", "dir/A.TXT"},
      {"created here, then by another route", [](const fs::path&) {}, u"mine.txt",
       [&](const fs::path& d) {
         // Mine.txt is written through the platform first. THEIRS.TXT, added by the host
         // afterwards, must still be seen by the next look-up.
         ASSERT_TRUE(Platform::System().WriteFile(
             FromUtf8("C:\\" + d.filename().string() + "\\Mine.txt"), Bytes{1}));
         file(d / "THEIRS.TXT");
       },
       u"theirs.txt", "THEIRS.TXT"},
      {"created while many other folders were looked at", [](const fs::path&) {}, u"late.txt",
       [&](const fs::path& d) {
         // Twenty other folders are made and each looked up before LATE.TXT appears.
         for (int i = 0; i < 20; ++i) {
           const std::string name = "busy" + std::to_string(i);
           fs::create_directory(d / name);
           posix::ToHostPath(FromUtf8("C:\\" + d.filename().string() + "\\" + name + "\\x"));
         }
         file(d / "LATE.TXT");
       },
       u"late.txt", "LATE.TXT"},
      {"created while a forked child looked", [](const fs::path&) {}, u"forked.txt",
       [&](const fs::path& d) {
         file(d / "FORKED.TXT");
         const std::u16string again = FromUtf8("C:\\" + d.filename().string() + "\\forked.txt");
         // A forked child resolves the name. Its exit code is 0 only if that look-up succeeded,
         // and the parent must then still see FORKED.TXT.
         const pid_t child = ::fork();
         if (child == 0) ::_exit(posix::ToHostPath(again) ? 0 : 1);
         int status = -1;
         ::waitpid(child, &status, 0);
         // A raw status of 0 means the child exited normally with code 0.
         EXPECT_EQ(status, 0);
       },
       u"forked.txt", "FORKED.TXT"},
  };
  const fs::path driveC = prefix_.host() / "drive_c";
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    // Each case gets a folder of its own, case0 and onward, under drive_c, so listings kept for
    // one case do not touch another.
    const std::string name = "case" + std::to_string(i);
    const fs::path folder = driveC / name;
    fs::create_directory(folder);
    c.before(folder);
    const std::u16string windowsFolder = u"C:\\" + FromUtf8(name) + u"\\";
    // ToHostPath gives a path even when the last component is missing, as for new.txt in the first
    // case.
    ASSERT_TRUE(posix::ToHostPath(windowsFolder + c.first)) << c.what;
    c.change(folder);
    EXPECT_EQ(posix::ToHostPath(windowsFolder + c.then), (folder / c.expected).string()) << c.what;
  }
}

// Drive links come and go with the prefix; a drive resolves by the links
// there at the time of each look-up.
TEST_F(PrefixTest, DrivesFollowLinksMadeOrRemovedLater) {
  const fs::path dosdevices = prefix_.host() / "dosdevices";
  TestFolder elsewhere;
  std::ofstream(elsewhere.host() / "x") << "x";
  std::ofstream(driveD_.host() / "x") << "x";
  std::ofstream(prefix_.host() / "drive_c" / "x") << "x";

  EXPECT_FALSE(posix::ToHostPath(u"E:\\x"));
  // Making an e: link makes E: resolve, through that link's path.
  fs::create_directory_symlink(elsewhere.host(), dosdevices / "e:");
  EXPECT_EQ(posix::ToHostPath(u"E:\\x"), (dosdevices / "e:" / "x").string());

  EXPECT_EQ(posix::ToHostPath(u"D:\\x"), (dosdevices / "d:" / "x").string());
  // Removing the d: link makes D: fail at the next look-up.
  fs::remove(dosdevices / "d:");
  EXPECT_FALSE(posix::ToHostPath(u"D:\\x"));

  EXPECT_EQ(posix::ToHostPath(u"C:\\x"), (prefix_.host() / "drive_c" / "x").string());
  // A c: link takes the place of drive_c, including for names that do not exist yet. Removing it
  // returns C: to drive_c.
  fs::create_directory_symlink(elsewhere.host(), dosdevices / "c:");
  EXPECT_EQ(posix::ToHostPath(u"C:\\x"), (dosdevices / "c:" / "x").string());
  EXPECT_EQ(posix::ToHostPath(u"C:\\new"), (dosdevices / "c:" / "new").string());
  fs::remove(dosdevices / "c:");
  EXPECT_EQ(posix::ToHostPath(u"C:\\new"), (prefix_.host() / "drive_c" / "new").string());
}

TEST_F(PrefixTest, UnknownDrivesAndNetworkPathsFailCleanly) {
  // Every file service gives failure, not a guessed path, for a drive with no link and for a UNC
  // path.
  for (const char16_t* path : {u"E:\\x", u"\\\\server\\share\\x"}) {
    EXPECT_FALSE(system_.FindFirst(path));
    EXPECT_FALSE(system_.FindAll(std::u16string(path) + u"\\*.*"));
    EXPECT_FALSE(system_.CreateFolder(path));
    EXPECT_FALSE(system_.WriteFile(path, Bytes{1}));
    EXPECT_FALSE(system_.ReadFile(path));
    EXPECT_FALSE(system_.SetAttributes(path, 0));
    EXPECT_FALSE(system_.RemoveFile(path));
    EXPECT_FALSE(system_.SetLastWriteTime(path, 0));
  }
}

TEST_F(PrefixTest, DriveRootsListWithoutDots) {
  // Listing a drive root gives no "." or ".." entries.
  const std::optional<std::vector<FindEntry>> root = system_.FindAll(u"C:\\*.*");
  ASSERT_TRUE(root);
  for (const FindEntry& entry : *root) {
    EXPECT_NE(entry.name, u".");
    EXPECT_NE(entry.name, u"..");
  }
  EXPECT_EQ(root->size(), 2u);  // Program Files, Папка
  // The drive root itself, and dot paths that resolve to it, cannot be looked up.
  EXPECT_FALSE(system_.FindFirst(u"C:\\"));
  EXPECT_FALSE(system_.FindFirst(u"C:"));
  EXPECT_FALSE(system_.FindFirst(u"C:\\Program Files\\.."));
  EXPECT_FALSE(system_.FindFirst(u"C:\\."));
  // "Veziv\.." resolves to Program Files and comes back with its stored name.
  const std::optional<FindEntry> up = system_.FindFirst(u"C:\\Program Files\\Veziv\\..");
  ASSERT_TRUE(up);
  EXPECT_EQ(up->name, u"Program Files");
}

TEST(PosixWildcards, WindowsSemantics) {
  struct Case {
    std::u16string pattern;
    std::u16string name;
    bool expected;
  };
  // Names are matched without regard to case, Cyrillic included. "*.*" matches names with no dot,
  // while "*." matches only those. "?" is exactly one character, and "**" may match nothing, so
  // "a**b" matches "ab".
  const std::vector<Case> cases = {
      {u"*.*", u"noext", true},
      {u"*.*", u".", true},
      {u"*", u"a.b.c", true},
      {u"*.txt", u"A.TXT", true},
      {u"*.txt", u"a.txt.bak", false},
      {u"?.dat", u"ab.dat", false},
      {u"a?c", u"abc", true},
      {u"a?c", u"ac", false},
      {u"a*.*", u"abc", true},
      {u"*.", u"noext", true},
      {u"*.", u"a.b", false},
      {u"*ж*", u"ЖУК", true},
      {u"a**b", u"ab", true},
      {u"*.t?t", u"x.txt", true},
      {u"x", u"X", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(posix::MatchesWildcard(c.pattern, c.name), c.expected)
        << ToUtf8(c.pattern) << " " << ToUtf8(c.name);
  }
}

class PosixFiles : public ::testing::Test {
 protected:
  Platform& system_ = Platform::System();
  TestFolder scratch_;
};

TEST_F(PosixFiles, AttributesLiveInPermissionsAndDosAttrib) {
  const fs::path host = scratch_.host() / "f.txt";
  const std::u16string file = scratch_.Path(u"f.txt");
  ASSERT_TRUE(system_.WriteFile(file, Bytes{1}));
  EXPECT_EQ(system_.FindFirst(file)->attributes, kAttrArchive);  // nothing stored yet

  // Hidden plus system is stored as the hex text "0x6".
  ASSERT_TRUE(system_.SetAttributes(file, kAttrHidden | kAttrSystem));
  EXPECT_EQ(DosAttrib(host), "0x6");
  // FindFirst reports this set without kAttrNormal. Read-only also removes every write bit from
  // the mode.
  ASSERT_TRUE(system_.SetAttributes(file, kAttrReadOnly | kAttrArchive | kAttrNormal));
  EXPECT_EQ(DosAttrib(host), "0x21");
  EXPECT_EQ(fs::status(host).permissions() & fs::perms::all &
                (fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write),
            fs::perms::none);
  EXPECT_EQ(system_.FindFirst(file)->attributes, kAttrReadOnly | kAttrArchive);
  EXPECT_FALSE(system_.WriteFile(file, Bytes{2}));  // CreateFileA refuses read-only files

  // Setting 0 restores owner write, and the file then reads as kAttrNormal, not as the archive an
  // untouched file reports.
  ASSERT_TRUE(system_.SetAttributes(file, 0));
  EXPECT_NE(fs::status(host).permissions() & fs::perms::owner_write, fs::perms::none);
  EXPECT_EQ(system_.FindFirst(file)->attributes, kAttrNormal);
  EXPECT_TRUE(system_.WriteFile(file, Bytes{2}));

  // As Wine writes them: hidden in the attribute, read-only in the mode.
  ASSERT_EQ(::setxattr(host.c_str(), "user.DOSATTRIB", "0x2", 3, 0), 0);
  fs::permissions(host, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  EXPECT_EQ(system_.FindFirst(file)->attributes, kAttrHidden | kAttrReadOnly);
  // Samba's binary forms are not ours to read: the file counts as plain.
  ASSERT_EQ(::setxattr(host.c_str(), "user.DOSATTRIB", "\x06\x00", 2, 0), 0);
  EXPECT_EQ(system_.FindFirst(file)->attributes, kAttrArchive | kAttrReadOnly);
}

// A file that holds more than its measured size (a /proc file measures 0)
// stands for one that grows while it is read: past the bound, the read ends
// with nothing rather than taking more memory.
TEST(PosixRead, BoundHoldsForAFileGrowingWhileItIsRead) {
  Platform& system = Platform::System();
  // Z:\proc\self\maps reaches /proc/self/maps through the Z: mapping.
  const std::optional<Bytes> whole = system.ReadFile(u"Z:\\proc\\self\\maps");
  ASSERT_TRUE(whole.has_value());
  ASSERT_GT(whole->size(), 100u);
  // Given the 100-byte bound, the read gives nullopt although the whole file is over 100 bytes.
  EXPECT_FALSE(system.ReadFile(u"Z:\\proc\\self\\maps", 100));
}

TEST_F(PosixFiles, ReadOnlyFolderKeepsItsPermissions) {
  const fs::path host = scratch_.host() / "d";
  ASSERT_TRUE(system_.CreateFolder(scratch_.Path(u"d")));
  const fs::perms before = fs::status(host).permissions();
  ASSERT_TRUE(system_.SetAttributes(scratch_.Path(u"d"), kAttrReadOnly | kAttrHidden));
  // Read-only on a folder leaves its mode untouched and is kept only in the attribute text, "0x3"
  // together with hidden.
  EXPECT_EQ(fs::status(host).permissions(), before);
  EXPECT_EQ(DosAttrib(host), "0x3");
  EXPECT_EQ(system_.FindFirst(scratch_.Path(u"d"))->attributes,
            kAttrDirectory | kAttrReadOnly | kAttrHidden);
}

TEST_F(PosixFiles, LastWriteTimeToTheHundredNanoseconds) {
  const std::u16string file = scratch_.Path(u"t");
  ASSERT_TRUE(system_.WriteFile(file, Bytes{}));
  struct Case {
    std::uint64_t fileTime;
    std::int64_t seconds;
    long nanoseconds;
  };
  // Ticks of 100 ns become nanoseconds: 1234567 gives 123456700. The third case is one day before
  // 1970 plus 5 ticks, so -86400 seconds and 500 nanoseconds.
  const std::vector<Case> cases = {
      {116444736000000000ULL, 0, 0},
      {(1614834367ULL + 11644473600ULL) * 10000000ULL + 1234567ULL, 1614834367, 123456700},
      {116444736000000000ULL - 10000000ULL * 86400 + 5, -86400, 500},  // 1969-12-31
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(system_.SetLastWriteTime(file, c.fileTime));
    struct stat st;
    ASSERT_EQ(::stat((scratch_.host() / "t").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, c.seconds);
    EXPECT_EQ(st.st_mtim.tv_nsec, c.nanoseconds);
  }
}

TEST(PosixText, CodePageFollowsTheLocale) {
  struct Case {
    std::optional<std::string> lcAll, lcCtype, lang, forced;
    std::uint32_t expected;
  };
  // LC_ALL is read first, then LC_CTYPE, then LANG, and an empty value counts as unset. Russian,
  // Ukrainian and Belarusian locales give 1251, any other gives 1252. VEZIV_CODEPAGE wins when it
  // names 1251 or 1252 and is ignored otherwise.
  const std::vector<Case> cases = {
      {std::nullopt, std::nullopt, std::nullopt, std::nullopt, 1252},
      {std::nullopt, std::nullopt, "ru_RU.UTF-8", std::nullopt, 1251},
      {std::nullopt, std::nullopt, "uk_UA.UTF-8", std::nullopt, 1251},
      {std::nullopt, std::nullopt, "be_BY", std::nullopt, 1251},
      {std::nullopt, std::nullopt, "de_DE.UTF-8", std::nullopt, 1252},
      {std::nullopt, std::nullopt, "C.UTF-8", std::nullopt, 1252},
      {std::nullopt, std::nullopt, "rue_UA", std::nullopt, 1252},
      {"de_DE.UTF-8", std::nullopt, "ru_RU.UTF-8", std::nullopt, 1252},  // LC_ALL first
      {std::nullopt, "ru_RU.UTF-8", "en_US.UTF-8", std::nullopt, 1251},
      {"", std::nullopt, "ru_RU.UTF-8", std::nullopt, 1251},  // empty means unset
      {std::nullopt, std::nullopt, "en_US.UTF-8", "1251", 1251},
      {std::nullopt, std::nullopt, "ru_RU.UTF-8", "1252", 1252},
      {std::nullopt, std::nullopt, "ru_RU.UTF-8", "437", 1251},  // not one we speak
  };
  for (const Case& c : cases) {
    // All four variables are set, or unset for nullopt, for this iteration alone and restored when
    // it ends.
    ScopedEnvironment environment({{"LC_ALL", c.lcAll},
                                   {"LC_CTYPE", c.lcCtype},
                                   {"LANG", c.lang},
                                   {"VEZIV_CODEPAGE", c.forced}});
    EXPECT_EQ(posix::ChooseAnsiCodePage(), c.expected)
        << c.lcAll.value_or("-") << " " << c.lcCtype.value_or("-") << " " << c.lang.value_or("-");
  }
}

TEST(PosixText, CodePageTables) {
  // The literal is split so that the 5 is not read as part of the hex escape before it. A
  // character a page lacks becomes "?".
  EXPECT_EQ(EncodeAnsi(1251, u"Привет, Ёж №5"),
            "\xCF\xF0\xE8\xE2\xE5\xF2, \xA8\xE6 \xB9"
            "5");
  EXPECT_EQ(DecodeAnsi(1251, "\x80\x98\xFF"), u"\u0402\u0098\u044F");
  EXPECT_EQ(EncodeAnsi(1251, u"é"), "?");
  EXPECT_EQ(EncodeAnsi(1252, u"Grüße €"), "Gr\xFC\xDF\x65 \x80");
  // These bytes decode to the code units of the same value.
  EXPECT_EQ(DecodeAnsi(1252, "\x81\x8D\x8F\x90\x9D"), u"\u0081\u008D\u008F\u0090\u009D");
  // Ж is one UTF-16 unit and the emoji two, which gives three "?".
  EXPECT_EQ(EncodeAnsi(1252, u"Ж\U0001F600"), "???");  // one '?' per UTF-16 unit
}

TEST(PosixSystem, LanguageFollowsTheLocale) {
  struct Case {
    std::string lang;
    std::optional<std::string> forced;
    std::uint16_t expected;
  };
  // The region picks the variant, so de_AT differs from de_DE. C and unknown locales give 0x0409.
  // VEZIV_LANGID may be hex or decimal: 1049 is 0x0419. A value that is neither is ignored.
  const std::vector<Case> cases = {
      {"ru_RU.UTF-8", std::nullopt, 0x0419},
      {"de_DE.UTF-8", std::nullopt, 0x0407},
      {"de_AT.UTF-8", std::nullopt, 0x0C07},
      {"de_CH", std::nullopt, 0x0807},
      {"en_GB.UTF-8", std::nullopt, 0x0809},
      {"C", std::nullopt, 0x0409},
      {"xx_YY", std::nullopt, 0x0409},
      {"ru_RU.UTF-8", "0x0407", 0x0407},
      {"C", "1049", 0x0419},
      {"de_DE", "junk", 0x0407},
  };
  for (const Case& c : cases) {
    ScopedEnvironment environment({{"LC_ALL", std::nullopt},
                                   {"LC_CTYPE", std::nullopt},
                                   {"LANG", c.lang},
                                   {"VEZIV_LANGID", c.forced}});
    EXPECT_EQ(Platform::System().SystemDefaultLangId(), c.expected) << c.lang;
  }
  EXPECT_EQ(Platform::System().LanguageName(0x0409), u"English (United States)");
  EXPECT_EQ(Platform::System().LanguageName(0x0419), u"Russian");
  EXPECT_EQ(Platform::System().LanguageName(0x0407), u"German");
  // An unknown language id gives an empty name.
  EXPECT_EQ(Platform::System().LanguageName(0x1234), u"");
}

TEST(PosixSystem, SpecialFoldersOfThePrefix) {
  Platform& system = Platform::System();
  const std::u16string profile = system.SpecialFolder(0x28);
  ASSERT_TRUE(StartsWithNoCase(profile, u"C:\\users\\"));
  EXPECT_EQ(system.SpecialFolder(0x00), profile + u"\\Desktop");
  EXPECT_EQ(system.SpecialFolder(0x02),
            profile + u"\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs");
  EXPECT_EQ(system.SpecialFolder(0x25), u"C:\\windows\\system32");
  EXPECT_EQ(system.SpecialFolder(0x26), u"C:\\Program Files");
  for (int none : {0x01, 0x03, 0x0C, 0x0F, 0x3C, 0x3D, -1, 1000}) {
    EXPECT_EQ(system.SpecialFolder(none), u"") << none;
  }
}

TEST(PosixSystem, ExecutableIsReachedThroughZ) {
  // /proc/self/exe leads to this test binary. Its folder, in Windows form under Z:, must be
  // ExecutableFolder, and its stem, without extension, the base name.
  const fs::path exe = fs::read_symlink("/proc/self/exe");
  EXPECT_EQ(Platform::System().ExecutableFolder(), testing::WindowsPathOfHost(exe.parent_path()));
  EXPECT_EQ(ToUtf8(Platform::System().ExecutableBaseName()), exe.stem().string());
}

// The test runs this test binary once more with arguments of its choosing;
// that run only writes down its command line, into the file named here.
constexpr char kCommandLineReport[] = "VEZIV_TEST_COMMAND_LINE_REPORT";

TEST(PosixSystem, CommandLineIsTheArgumentsJoinedByBlanks) {
  // When the report variable is set this run is the child: it writes its CommandLineArguments as
  // UTF-8 and ends.
  if (const char* report = std::getenv(kCommandLineReport)) {
    std::ofstream(report, std::ios::binary) << ToUtf8(Platform::System().CommandLineArguments());
    return;
  }
  TestFolder scratch;
  const fs::path report = scratch.host() / "command-line.txt";
  // The variable reaches the child through environ, which posix_spawn passes on.
  const ScopedEnvironment environment({{kCommandLineReport, report.string()}});
  // argv[0] re-runs this same binary and the filter runs only this test. The rest carries quotes,
  // backslashes, a double blank, an empty argument and a non-ASCII one.
  std::vector<std::string> argv = {
      "/proc/self/exe",
      "--gtest_filter=PosixSystem.CommandLineIsTheArgumentsJoinedByBlanks",
      "/s",
      "d=\"D:\\Apps\\Tool\"",
      "two  blanks",
      "",
      "Menü"};
  std::vector<char*> pointers;
  // Points into the argv strings, ending with the null entry that posix_spawn expects.
  for (std::string& arg : argv) pointers.push_back(arg.data());
  pointers.push_back(nullptr);
  // The second run's own test report would only confuse this one's.
  posix_spawn_file_actions_t quiet;
  ::posix_spawn_file_actions_init(&quiet);
  ::posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  // The file action reopens descriptor 1 as /dev/null in the child only.
  const int spawned = ::posix_spawn(&child, pointers[0], &quiet, nullptr, pointers.data(), environ);
  ::posix_spawn_file_actions_destroy(&quiet);
  ASSERT_EQ(spawned, 0);
  int status = -1;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // A raw status of 0 means the child exited normally with code 0. argv[0] is left out of the
  // command line expected below.
  ASSERT_EQ(status, 0);
  // Quotes and backslashes as they were, blanks within an argument kept, an
  // empty argument still between two blanks.
  EXPECT_EQ(ReadHost(report),
            "--gtest_filter=PosixSystem.CommandLineIsTheArgumentsJoinedByBlanks "
            "/s d=\"D:\\Apps\\Tool\" two  blanks  Menü");
}

TEST(PosixSystem, MessageBoxIsOneLineOnStandardError) {
  ::testing::internal::CaptureStderr();
  // kMbIconError gives the "[error]" tag. The CRLF in the text becomes one blank and the box
  // answers kIdOk.
  const int pressed = Platform::System().ShowMessage(u"Error Save File:\r\nZ:\\tmp\\x.txt",
                                                     u"Veziv_AR", kMbIconError);
  const std::string line = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(pressed, kIdOk);
  EXPECT_EQ(line, "[error] Veziv_AR: Error Save File: Z:\\tmp\\x.txt\n");
}

std::u16string FromHost(const fs::path& host) {
  return testing::WindowsPathOfHost(host);
}

// Waits for the process and gives its exit code. It gives -1 when waiting fails or the process did
// not exit normally.
int WaitFor(std::uint32_t pid) {
  int status = 0;
  if (::waitpid(static_cast<pid_t>(pid), &status, 0) < 0) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(PosixFiles, StartProcessRunsHostProgramsWithWindowsQuoting) {
  const fs::path out = scratch_.host() / "out.txt";
  // The line is split Windows-style. The quoted part is one argument to sh -c, in which \" stands
  // for a literal quote. "first arg" becomes $0 and second becomes $1, and printf writes each
  // followed by '|'.
  const std::uint32_t pid =
      system_.StartProcess(u"/bin/sh -c \"printf '%s|' \\\"$0\\\" \\\"$1\\\" > " +
                               FromUtf8(out.string()) + u"\" \"first arg\" second",
                           1);
  ASSERT_NE(pid, 0u);
  EXPECT_EQ(WaitFor(pid), 0);
  EXPECT_EQ(ReadHost(out), "first arg|second|");

  // An unquoted program path with blanks, given as a Windows path.
  fs::create_directory(scratch_.host() / "with space");
  const fs::path script = scratch_.host() / "with space" / "run.sh";
  std::ofstream(script) << "#!/bin/sh\nprintf '%s' \"$1\" > \"$(dirname \"$0\")/ran.txt\"\n";
  fs::permissions(script, fs::perms::owner_exec, fs::perm_options::add);
  // The script's path holds a blank and is not quoted, yet StartProcess finds the script and
  // passes "arg" as its one argument.
  const std::uint32_t second = system_.StartProcess(FromHost(script) + u" arg", 0);
  ASSERT_NE(second, 0u);
  EXPECT_EQ(WaitFor(second), 0);
  EXPECT_EQ(ReadHost(scratch_.host() / "with space" / "ran.txt"), "arg");

  // Neither a bare name found nowhere nor a missing file starts anything.
  EXPECT_EQ(system_.StartProcess(u"no-such-program-anywhere", 1), 0u);
  EXPECT_EQ(system_.StartProcess(FromHost(scratch_.host() / "missing.exe"), 1), 0u);
}

TEST(PosixSystem, SnapshotNamesWineProgramsByTheirExe) {
  // Wine runs a Windows program with its Windows path as argv[0].
  std::string argv0 = "C:\\Program Files\\Veziv_AR\\Veziv_AR.exe";
  std::string seconds = "30";
  char* argv[] = {argv0.data(), seconds.data(), nullptr};
  pid_t pid = 0;
  // sleep runs 30 seconds with argv[0] set to a Windows path.
  ASSERT_EQ(::posix_spawn(&pid, "/bin/sleep", nullptr, nullptr, argv, environ), 0);
  // Let the new program finish starting: /proc shows the old image until then.
  const fs::path cmdline = "/proc/" + std::to_string(pid) + "/cmdline";
  // Polls up to 200 times at 10 ms, about 2 seconds, until the child's cmdline starts with argv0.
  for (int i = 0; i < 200 && ReadHost(cmdline).rfind(argv0, 0) != 0; ++i) ::usleep(10000);
  // The snapshot is taken first; the child is then killed and reaped, whatever the snapshot held.
  const std::optional<std::vector<ProcessEntry>> processes = Platform::System().ProcessSnapshot();
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  ASSERT_TRUE(processes);
  std::map<std::uint32_t, std::u16string> byPid;
  for (const ProcessEntry& p : *processes) byPid[p.pid] = p.exeName;
  // The name is the last component of the Windows argv[0]. The process with pid 1 must have some
  // name too.
  EXPECT_EQ(byPid[static_cast<std::uint32_t>(pid)], u"Veziv_AR.exe");
  EXPECT_EQ(byPid[1].empty(), false);
}

// Each claim runs in a child process of its own, as instances would.
TEST_F(PosixFiles, OnlyOneInstanceClaimsTheToken) {
  // XDG_RUNTIME_DIR is pointed at the scratch folder, so the lock file is looked for there as
  // veziv-ar-setup.lock.
  ScopedEnvironment environment({{"XDG_RUNTIME_DIR", scratch_.host().string()}});
  const std::string lock = (scratch_.host() / "veziv-ar-setup.lock").string();

  const pid_t claimer = ::fork();
  ASSERT_GE(claimer, 0);
  if (claimer == 0) {
    if (!Platform::System().ClaimSingleInstance()) ::_exit(10);
    // A flock is held per open file, so a fresh open by the same process still finds the lock
    // taken and exits 0.
    if (!Platform::System().ClaimSingleInstance()) ::_exit(11);  // its own again: fine
    // Another process asking now finds the token taken.
    const int fd = ::open(lock.c_str(), O_RDWR);
    ::_exit(fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0 ? 0 : 12);
  }
  EXPECT_EQ(WaitFor(static_cast<std::uint32_t>(claimer)), 0);

  const pid_t holder = ::fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    // A running instance holds the lock; a second one must not start.
    const int fd = ::open(lock.c_str(), O_RDWR);
    // The holder takes the lock by hand. Its own child must then fail to claim, and the holder
    // passes that child's exit code on.
    if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) ::_exit(20);
    const pid_t second = ::fork();
    if (second == 0) ::_exit(Platform::System().ClaimSingleInstance() ? 21 : 0);
    ::_exit(WaitFor(static_cast<std::uint32_t>(second)));
  }
  EXPECT_EQ(WaitFor(static_cast<std::uint32_t>(holder)), 0);

  // Once that instance has ended, a new one may run.
  const pid_t later = ::fork();
  ASSERT_GE(later, 0);
  // Both earlier processes have ended, so their locks are gone and a new claim succeeds.
  if (later == 0) ::_exit(Platform::System().ClaimSingleInstance() ? 0 : 30);
  EXPECT_EQ(WaitFor(static_cast<std::uint32_t>(later)), 0);
}

TEST(PosixSystem, ResourcesAreFoundByTypeWithoutRegardToCase) {
  for (const EmbeddedResource& resource : EmbeddedResources()) {
    // The type "CUSTOM" is asked for in lower case and must still be found. Every resource must
    // give exactly its embedded bytes.
    const std::u16string lower = ToUtf8(resource.type) == "CUSTOM" ? u"custom" : resource.type;
    const std::optional<Bytes> bytes = Platform::System().Resource(lower, resource.number);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, Bytes(resource.data, resource.data + resource.size));
  }
  // Number -1 finds nothing.
  EXPECT_FALSE(Platform::System().Resource(u"CUSTOM", -1));
}

}  // namespace
}  // namespace veziv
