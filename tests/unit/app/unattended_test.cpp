/*
 * Tests the unattended mode: HasUnattendedSwitch decides from the argument line whether the run is
 * quiet, and UnattendedPlatform wraps another platform so that ShowMessage shows no box and turns
 * each message into a tagged line. LogTarget is the wrapped platform; it records the diagnostics,
 * hands out a log that appends into `logged`, and counts boxes and log creations. The log is asked
 * for only when the first message arrives, and at most once per run.
 */
#include "app/unattended.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/forwarding_platform.h"

namespace veziv {
namespace {

// Only /q or -q, in either case and as a whole word before the d= directory counts; "/quiet",
// "/sq", "x/q", a /q inside the quoted directory and a /q after an empty D= all leave the run
// interactive.
TEST(UnattendedTest, SwitchIsAWordOfItsOwnBeforeTheDirectory) {
  struct Case {
    std::u16string arguments;
    bool unattended;
  };
  const Case cases[] = {
      {u"/s /q d=\"C:\\X\"", true},
      {u"/q", true},
      {u"-Q /s", true},
      {u"/s -q", true},
      {u"/s", false},
      {u"", false},
      {u"/s /quiet", false},
      {u"/sq", false},
      {u"x/q", false},
      {u"/s d=\"C:\\q /q\"", false},  // inside the directory: the folder's own text
      {u"/s D= /q", false},
  };
  for (const Case& c : cases) {
    // The arguments are narrowed unit by unit for the failure message, which is enough because
    // every case is ASCII.
    EXPECT_EQ(HasUnattendedSwitch(c.arguments), c.unattended)
        << std::string(c.arguments.begin(), c.arguments.end());
  }
}

class LogTarget : public ForwardingPlatform {
 public:
  // What the system's log received, and how often one was asked for.
  struct Log : LogFile {
    explicit Log(std::string& into) : into_(into) {}
    // Appending always succeeds, so these tests never reach a failed write.
    bool Append(ByteView bytes) override {
      into_.append(bytes.begin(), bytes.end());
      return true;
    }
    // Refers to the target's `logged`, so a Log must not outlive its LogTarget.
    std::string& into_;
  };
  std::vector<std::u16string> diagnostics;
  std::string logged;
  int logsMade = 0;
  // When false, CreateLog returns null, the case of a log that cannot be made.
  bool canMakeLog = true;
  int boxes = 0;
  void WriteDiagnostic(std::u16string_view line) override { diagnostics.emplace_back(line); }
  std::unique_ptr<LogFile> CreateLog(const std::u16string& path) override {
    EXPECT_EQ(path, u"C:\\Temp\\Veziv_AR_Setup.log");
    ++logsMade;
    return canMakeLog ? std::make_unique<Log>(logged) : nullptr;
  }
  // A write by path fails the test: each log line must go through the LogFile handle.
  bool WriteFile(const std::u16string&, ByteView, std::uint64_t) override {
    ADD_FAILURE() << "the log is written through its own handle, never by path";
    return false;
  }
  int ShowMessage(const std::u16string&, const std::u16string&, std::uint32_t) override {
    ++boxes;
    return kIdOk;
  }
  // Narrows each unit by truncation; the test messages are ASCII, so nothing is lost.
  std::string ToAnsi(std::u16string_view text) override {
    return std::string(text.begin(), text.end());
  }
};

// The icon flag picks the tag and the line reads "[tag] Title: text"; each line reaches both
// WriteDiagnostic and the log, where it ends with CR LF.
TEST(UnattendedTest, MessagesBecomeLogLinesAndNoBox) {
  LogTarget target;
  UnattendedPlatform quiet(target, u"C:\\Temp\\Veziv_AR_Setup.log");
  EXPECT_EQ(target.logsMade, 0);  // no message, no log: the last run's stays
  EXPECT_EQ(quiet.ShowMessage(u"Error create dir:\r\nQ:\\X", u"Title", kMbOk | kMbIconError),
            kIdOk);
  EXPECT_EQ(quiet.ShowMessage(u"Done", u"Title", kMbOk | kMbIconInformation), kIdOk);
  EXPECT_EQ(target.boxes, 0);
  EXPECT_EQ(target.diagnostics,
            (std::vector<std::u16string>{u"[error] Title: Error create dir: Q:\\X",
                                         u"[information] Title: Done"}));
  // One log for the run, every line through it.
  EXPECT_EQ(target.logsMade, 1);
  EXPECT_EQ(target.logged,
            "[error] Title: Error create dir: Q:\\X\r\n[information] Title: Done\r\n");
  // A CR LF pair becomes one space, and so does a lone CR or LF: "a\rb\nc" gives "a b c".
  EXPECT_EQ(MessageLine(u"a\rb\nc", u"T", kMbOk | kMbIconWarning), u"[warning] T: a b c");
}

// With CreateLog returning null, WriteDiagnostic is the only output, and every line still reaches
// it.
TEST(UnattendedTest, WithoutALogTheLinesGoToStandardErrorAlone) {
  LogTarget target;
  target.canMakeLog = false;
  UnattendedPlatform quiet(target, u"C:\\Temp\\Veziv_AR_Setup.log");
  quiet.ShowMessage(u"One", u"T", kMbOk | kMbIconError);
  quiet.ShowMessage(u"Two", u"T", kMbOk | kMbIconError);
  EXPECT_EQ(target.diagnostics,
            (std::vector<std::u16string>{u"[error] T: One", u"[error] T: Two"}));
  // Asked once: a link found there is not tried again for every line.
  EXPECT_EQ(target.logsMade, 1);
}

}  // namespace
}  // namespace veziv
