// What only the Windows back end can show here: a program started through
// CreateProcessA runs, and the resources of the running module are read by
// type name and number.

#include <gtest/gtest.h>

#include <chrono>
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

TEST(Win32Platform, ResourceTypeNamesIgnoreCase) {
  Platform& system = Platform::System();
  const std::optional<Bytes> upper = system.Resource(u"CUSTOM", 101);
  ASSERT_TRUE(upper) << "the test program carries the installer's resources";
  EXPECT_EQ(system.Resource(u"custom", 101), upper);
  EXPECT_FALSE(system.Resource(u"CUSTOM", 9999));
}

}  // namespace
}  // namespace veziv
