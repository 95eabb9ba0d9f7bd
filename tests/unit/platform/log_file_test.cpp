// The log file of the system's back end, natively and under Wine: made new,
// or an old plain file taken over, never a file that has another name too.
// Links that point elsewhere are tried in log_file_posix_test.cpp and, under
// Wine, by wine.hijack.SwappedFiles.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/platform.h"
#include "support/test_folder.h"

namespace veziv {
namespace {

using testing::TestFolder;

// Reads the whole host file in binary mode, so the CRLF line ends are compared exactly as written.
// A file that cannot be opened reads as an empty string.
std::string ReadHost(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces the host file's contents in binary mode. The temporary stream is closed, and so
// flushed, at the end of the statement.
void WriteHost(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Adapts a std::string to the ByteView that LogFile::Append takes, viewing the string's own bytes
// for the length of the call.
bool Append(LogFile& log, const std::string& text) {
  return log.Append(ByteView(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

TEST(LogFileTest, NewOrOldPlainFileIsTheLogAndAnythingElseStaysAsItWas) {
  enum class Before { kNothing, kOldLog, kSecondNameOfAnother, kFolder };
  struct Case {
    const char* what;
    Before before;
    bool logged;
  };
  // The old log is 31 bytes, longer than the 10 bytes of "one\r\ntwo\r\n". Reading back exactly
  // those 10 bytes therefore shows that the old file was cut short rather than overwritten in
  // place.
  const Case cases[] = {
      {"nothing there", Before::kNothing, true},
      {"an old log, longer than the new one", Before::kOldLog, true},
      {"a second name of another file", Before::kSecondNameOfAnother, false},
      {"a folder", Before::kFolder, false},
  };
  for (const Case& c : cases) {
    TestFolder scratch;
    const std::filesystem::path log = scratch.host() / "Veziv_AR_Setup.log";
    const std::filesystem::path other = scratch.host() / "other.txt";
    WriteHost(other, "precious");
    switch (c.before) {
      case Before::kNothing:
        break;
      case Before::kOldLog:
        WriteHost(log, "an old line of an earlier run\r\n");
        break;
      case Before::kSecondNameOfAnother:
        // A hard link makes the log name a second name of other.txt, so any write through it would
        // change "precious". For that reason CreateLog must give nullptr here.
        std::filesystem::create_hard_link(other, log);
        break;
      case Before::kFolder:
        std::filesystem::create_directory(log);
        break;
    }
    {
      std::unique_ptr<LogFile> file =
          Platform::System().CreateLog(scratch.Path(u"Veziv_AR_Setup.log"));
      ASSERT_EQ(file != nullptr, c.logged) << c.what;
      if (file) {
        EXPECT_TRUE(Append(*file, "one\r\n")) << c.what;
        EXPECT_TRUE(Append(*file, "two\r\n")) << c.what;
      }
    }
    // Whatever the case, and whether or not a log was made, other.txt keeps its bytes.
    EXPECT_EQ(ReadHost(other), "precious") << c.what;
    if (c.logged) {
      EXPECT_EQ(ReadHost(log), "one\r\ntwo\r\n") << c.what;
    }
    if (c.before == Before::kFolder) {
      EXPECT_TRUE(std::filesystem::is_directory(log));
    }
  }
}

TEST(LogFileTest, NoLogInAFolderThatIsNotThere) {
  TestFolder scratch;
  // The backslash makes "missing" a folder component under the scratch folder. CreateLog must fail
  // and must not make that folder on the way.
  EXPECT_EQ(Platform::System().CreateLog(scratch.Path(u"missing\\Veziv_AR_Setup.log")), nullptr);
  EXPECT_FALSE(std::filesystem::exists(scratch.host() / "missing"));
}

}  // namespace
}  // namespace veziv
