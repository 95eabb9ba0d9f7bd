// What only the Windows back end can show here: a program started through
// CreateProcess runs, the program's own file is held against changes, and
// the resources of the running module are read by
// type name and number.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/platform.h"
#include "shell/file_utils.h"
#include "support/test_folder.h"

namespace veziv {
namespace {

TEST(Win32Platform, StartProcessRunsACommandLineWithoutWaiting) {
  testing::TestFolder scratch;
  const std::u16string marker = scratch.Path(u"started.txt");
  const std::uint32_t pid =
      Platform::System().StartProcess(u"cmd.exe /c echo started> \"" + marker + u"\"", 0);
  ASSERT_NE(pid, 0u);
  EXPECT_NE(pid, Platform::System().CurrentProcessId());
  bool seen = false;
  for (int i = 0; i < 200 && !seen; ++i) {
    seen = FileSize(marker) > 0;
    if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(seen);
  // Give cmd.exe time to close the file before the folder goes.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
}

// Held since the back end started, the program's own file is shared with
// readers only: Windows refuses to write, rename or delete it.
TEST(Win32Platform, OwnFileCannotBeWrittenRenamedOrDeleted) {
  Platform& system = Platform::System();
  ASSERT_TRUE(system.ReadOwnFile(u"", kAnySize));
  const std::filesystem::path own(AddBackslash(system.ExecutableFolder()) +
                                  system.ExecutableBaseName() + u".exe");
  ASSERT_TRUE(std::filesystem::is_regular_file(own));
  EXPECT_FALSE(std::ofstream(own, std::ios::binary | std::ios::app).is_open());
  std::error_code error;
  const std::filesystem::path moved = own.parent_path() / "moved-away.exe";
  std::filesystem::rename(own, moved, error);
  EXPECT_TRUE(error);
  EXPECT_FALSE(std::filesystem::remove(own, error));
  EXPECT_TRUE(std::filesystem::is_regular_file(own));
  EXPECT_FALSE(std::filesystem::exists(moved));
}

TEST(Win32Platform, ResourceTypeNamesIgnoreCase) {
  Platform& system = Platform::System();
  const std::optional<Bytes> upper = system.Resource(u"CUSTOM", 101);
  ASSERT_TRUE(upper) << "the test program carries the installer's resources";
  EXPECT_EQ(system.Resource(u"custom", 101), upper);
  EXPECT_FALSE(system.Resource(u"CUSTOM", 9999));
}

}  // namespace
}  // namespace veziv
