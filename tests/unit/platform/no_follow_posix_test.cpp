// The POSIX stand-in confined to an installation folder: no change below it
// passes through a symbolic link, the changed entry included, while plain
// files and folders are changed as ever.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/platform.h"
#include "shell/text.h"
#include "support/test_folder.h"

namespace veziv {
namespace {

namespace fs = std::filesystem;
using testing::TestFolder;

// Reads a host file whole in binary mode. A file that cannot be opened reads as an empty string.
std::string ReadHost(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Builds target holding a real folder with a file, plus two links that lead into victim: docs, a
// linked folder, and link.txt, a linked file. Changes are then confined to target.
class NoFollowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(scratch_.host() / "target" / "real");
    fs::create_directories(scratch_.host() / "victim");
    std::ofstream(scratch_.host() / "victim" / "file.txt") << "victim";
    std::ofstream(scratch_.host() / "target" / "real" / "file.txt") << "mine";
    // A folder and a file of the target that lead outside it.
    fs::create_directory_symlink(scratch_.host() / "victim", scratch_.host() / "target" / "docs");
    fs::create_symlink(scratch_.host() / "victim" / "file.txt",
                       scratch_.host() / "target" / "link.txt");
    // Confinement is set only after the links exist. The links themselves lie inside the confined
    // folder, so every path through them starts below it.
    system_.ConfineChanges(scratch_.Path(u"target"));
  }
  // An empty path lifts the confinement. Without this, the shared Platform::System() would keep
  // refusing links in later tests.
  void TearDown() override { system_.ConfineChanges(u""); }

  // Joins a relative Windows path below target with a backslash. For example,
  // Target(u"docs\\file.txt") names victim's file through the docs link.
  std::u16string Target(std::u16string_view relative) const {
    return scratch_.Path(u"target\\" + std::u16string(relative));
  }

  TestFolder scratch_;
  // Platform::System() gives one shared object, so the state set by ConfineChanges outlives a
  // single test unless TearDown clears it.
  Platform& system_ = Platform::System();
};

TEST_F(NoFollowTest, NoChangeGoesThroughALink) {
  const Bytes data = {'b', 'a', 'd'};
  struct Case {
    const char* what;
    std::function<bool()> change;
  };
  // Every change is tried twice: once with the link in the middle of the path (docs) and once as
  // the changed entry itself (link.txt).
  for (const std::u16string through : {u"docs\\file.txt", u"link.txt"}) {
    const Case cases[] = {
        {"write", [&] { return system_.WriteFile(Target(through), data); }},
        {"write new",
         [&] {
           return system_.WriteNewFile(Target(through), data) == Platform::NewFile::kWritten;
         }},
        {"attributes", [&] { return system_.SetAttributes(Target(through), kAttrReadOnly); }},
        {"time", [&] { return system_.SetLastWriteTime(Target(through), 116444736000000000); }},
        {"delete", [&] { return system_.RemoveFile(Target(through)); }},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(ToUtf8(through) + ": " + c.what);
      // The write time is taken before each change, so a change that leaves the content alone but
      // touches the time, as SetLastWriteTime would, is still caught.
      const fs::file_time_type before =
          fs::last_write_time(scratch_.host() / "victim" / "file.txt");
      EXPECT_FALSE(c.change());
      EXPECT_EQ(ReadHost(scratch_.host() / "victim" / "file.txt"), "victim");
      EXPECT_EQ(fs::last_write_time(scratch_.host() / "victim" / "file.txt"), before);
      // If the owner write bit is still set, SetAttributes with read-only did not reach the victim
      // through the link.
      EXPECT_EQ(fs::status(scratch_.host() / "victim" / "file.txt").permissions() &
                    fs::perms::owner_write,
                fs::perms::owner_write);
    }
  }
  // New names behind the linked folder are not made either.
  EXPECT_FALSE(system_.WriteFile(Target(u"docs\\new.txt"), data));
  EXPECT_FALSE(system_.CreateFolder(Target(u"docs\\sub")));
  EXPECT_FALSE(system_.CreateFolder(Target(u"docs\\sub\\deeper")));
  // Checks that the first entry listed in victim is still file.txt after the refused writes and
  // folder creations.
  EXPECT_EQ(fs::directory_iterator(scratch_.host() / "victim")->path().filename(), "file.txt");
  // The link entry itself must survive, including the "delete" case tried on link.txt.
  EXPECT_TRUE(fs::is_symlink(scratch_.host() / "target" / "link.txt"));
}

TEST_F(NoFollowTest, PlainEntriesAreChangedAsEver) {
  const Bytes data = {'n', 'e', 'w'};
  // The third argument also sets the last write time. 116444736000000000 is the file time that
  // PosixFiles.LastWriteTimeToTheHundredNanoseconds maps to second 0 of 1970.
  EXPECT_TRUE(system_.WriteFile(Target(u"real\\file.txt"), data, 116444736000000000));
  EXPECT_EQ(ReadHost(scratch_.host() / "target" / "real" / "file.txt"), "new");
  EXPECT_TRUE(system_.SetLastWriteTime(Target(u"real\\file.txt"), 116444736000000000));
  EXPECT_TRUE(system_.SetAttributes(Target(u"real\\file.txt"), kAttrHidden));
  EXPECT_TRUE(system_.CreateFolder(Target(u"real\\sub")));
  // A file can be created new inside a folder that was just made under confinement.
  EXPECT_EQ(system_.WriteNewFile(Target(u"real\\sub\\x.txt"), data), Platform::NewFile::kWritten);
  EXPECT_TRUE(system_.RemoveFile(Target(u"real\\file.txt")));
  // Outside the folder a link is followed as ever.
  fs::create_symlink(scratch_.host() / "victim" / "file.txt", scratch_.host() / "outside.txt");
  EXPECT_TRUE(system_.WriteFile(scratch_.Path(u"outside.txt"), data));
  EXPECT_EQ(ReadHost(scratch_.host() / "victim" / "file.txt"), "new");
}

TEST_F(NoFollowTest, FoldersOfTheInstallationAreClosedToOthers) {
  // The installation folder, the folders on the way to it and those below
  // it get the closed mode; others keep the usual one.
  system_.ConfineChanges(scratch_.Path(u"made\\app"));
  ASSERT_TRUE(system_.CreateFolder(scratch_.Path(u"made")));
  ASSERT_TRUE(system_.CreateFolder(scratch_.Path(u"made\\app")));
  ASSERT_TRUE(system_.CreateFolder(scratch_.Path(u"made\\app\\sub")));
  for (const char* folder : {"made", "made/app", "made/app/sub"}) {
    const fs::perms perms = fs::status(scratch_.host() / folder).permissions();
    // Neither the group nor others may write to any of the three folders.
    EXPECT_EQ(perms & (fs::perms::group_write | fs::perms::others_write), fs::perms::none)
        << folder;
  }
  EXPECT_TRUE(system_.OnlyAdministratorsWrite(scratch_.Path(u"made\\app")));
  // Once others may write to made/app, OnlyAdministratorsWrite must answer false for it.
  fs::permissions(scratch_.host() / "made" / "app", fs::perms::others_write, fs::perm_options::add);
  EXPECT_FALSE(system_.OnlyAdministratorsWrite(scratch_.Path(u"made\\app")));
  // target\docs is a link into victim, and the check answers false for it too.
  EXPECT_FALSE(system_.OnlyAdministratorsWrite(scratch_.Path(u"target\\docs")));

  // A protected folder is made only where nothing is, a link included.
  EXPECT_TRUE(system_.CreateProtectedFolder(scratch_.Path(u"private")));
  EXPECT_FALSE(system_.CreateProtectedFolder(scratch_.Path(u"private")));
  // Fails on the docs link even though the link leads to an existing folder.
  EXPECT_FALSE(system_.CreateProtectedFolder(scratch_.Path(u"target\\docs")));
  EXPECT_TRUE(system_.RemoveFolder(scratch_.Path(u"private")));
  EXPECT_FALSE(fs::exists(scratch_.host() / "private"));

  EXPECT_TRUE(system_.IsLink(scratch_.Path(u"target\\docs")));
  EXPECT_TRUE(system_.IsLink(scratch_.Path(u"target\\link.txt")));
  EXPECT_FALSE(system_.IsLink(scratch_.Path(u"target\\real")));
  // target itself is a real folder, not a link.
  EXPECT_FALSE(system_.IsLink(scratch_.Path(u"target")));
}

}  // namespace
}  // namespace veziv
