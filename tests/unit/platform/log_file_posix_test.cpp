// The POSIX log never writes through a symbolic link, whether it leads to a
// file, to nothing or to a FIFO, and leaves the link as it was.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/platform.h"
#include "support/test_folder.h"

namespace veziv {
namespace {

using testing::TestFolder;

TEST(LogFilePosixTest, SymbolicLinksAreNeverFollowed) {
  enum class Points { kToFile, kToNothing, kToFifo };
  const Points cases[] = {Points::kToFile, Points::kToNothing, Points::kToFifo};
  for (const Points points : cases) {
    TestFolder scratch;
    const std::filesystem::path log = scratch.host() / "Veziv_AR_Setup.log";
    const std::filesystem::path target = scratch.host() / "target";
    if (points == Points::kToFile) std::ofstream(target) << "precious";
    if (points == Points::kToFifo) {
      ASSERT_EQ(::mkfifo(target.c_str(), 0600), 0);
    }
    std::filesystem::create_symlink(target, log);

    EXPECT_EQ(Platform::System().CreateLog(scratch.Path(u"Veziv_AR_Setup.log")), nullptr)
        << static_cast<int>(points);
    EXPECT_TRUE(std::filesystem::is_symlink(log));
    EXPECT_EQ(std::filesystem::read_symlink(log), target);
    if (points == Points::kToFile) {
      std::ifstream in(target);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "precious");
    }
    if (points == Points::kToNothing) {
      EXPECT_FALSE(std::filesystem::exists(target));
    }
  }
}

}  // namespace
}  // namespace veziv
