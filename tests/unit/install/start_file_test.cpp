// StartFile hands the system a full program path apart from the command
// line, and reports a program that cannot be started by the command line the
// installation names.

#include "install/start_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "install/application_title.h"
#include "install/install_fixture.h"

namespace veziv {
namespace {

using install_testing::MessageRecorder;

// Extends MessageRecorder so that error boxes are captured as well. Each start is recorded as
// "program|arguments|style", with the style as a single digit that only reads right for 0 to 9.
class StartRecorder : public MessageRecorder {
 public:
  std::uint32_t StartProgram(const std::u16string& program, const std::u16string& arguments,
                             int windowStyle) override {
    starts.push_back(program + u"|" + arguments + u"|" + std::u16string(1, u'0' + windowStyle));
    // The pid is set per case: 0 means the system could not start the program.
    return pid;
  }
  std::uint32_t StartProcess(const std::u16string&, int) override {
    // The test fails if StartFile ever hands over a command line alone.
    ADD_FAILURE() << "a command line alone lets the system search for the program";
    return 0;
  }
  std::uint32_t pid = 0;
  std::vector<std::u16string> starts;
};

TEST(StartFileTest, FullPathsOnlyAndTheInstallationsCommandLineInTheBox) {
  struct Case {
    const char* what;
    std::u16string program;
    std::u16string arguments;
    std::u16string cmdLine;
    std::uint32_t pid;  // what the system answers
    bool asked;         // whether the system was asked at all
  };
  const Case cases[] = {
      {"the editor starts", u"C:\\Windows\\regedit.exe", u"/s \"C:\\A B\\C3.reg\"",
       u"regedit.exe /s \"C:\\A B\\C3.reg\"", 77, true},
      {"the program cannot be started", u"C:\\My Apps\\Veziv_AR.exe", u"",
       u"C:\\My Apps\\Veziv_AR.exe", 0, true},
      {"no Windows folder: a bare name is never started", u"regedit.exe", u"/s x",
       u"regedit.exe /s x", 77, false},
      {"a relative path is never started", u"bin\\tool.exe", u"", u"bin\\tool.exe", 77, false},
  };
  for (const Case& c : cases) {
    StartRecorder system;
    system.pid = c.pid;
    ScopedPlatform use(system);
    const std::uint32_t pid = StartFile(c.program, c.arguments, kStartHidden, c.cmdLine);
    // A start counts only if the system was asked and answered a nonzero pid. Otherwise StartFile
    // returns 0 and shows exactly one error box.
    const bool started = c.asked && c.pid != 0;
    EXPECT_EQ(pid, started ? c.pid : 0u) << c.what;
    if (c.asked) {
      // kStartHidden has to be recorded as the digit 0. The program and arguments must reach the
      // system unchanged and as separate values.
      EXPECT_EQ(system.starts, std::vector<std::u16string>{c.program + u"|" + c.arguments + u"|0"})
          << c.what;
    } else {
      EXPECT_TRUE(system.starts.empty()) << c.what;
    }
    if (started) {
      EXPECT_TRUE(system.messages.empty()) << c.what;
    } else {
      ASSERT_EQ(system.messages.size(), 1u) << c.what;
      // The box shows the cmdLine argument, not the program path, after a fixed first line.
      EXPECT_EQ(system.messages[0].text, u"Error Zodaz File: \r\n" + c.cmdLine) << c.what;
      EXPECT_EQ(system.messages[0].title, kApplicationTitle) << c.what;
      EXPECT_EQ(system.messages[0].flags, kMbOk | kMbIconError) << c.what;
    }
  }
}

}  // namespace
}  // namespace veziv
