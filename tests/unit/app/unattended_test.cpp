#include "app/unattended.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/forwarding_platform.h"

namespace veziv {
namespace {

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
    EXPECT_EQ(HasUnattendedSwitch(c.arguments), c.unattended)
        << std::string(c.arguments.begin(), c.arguments.end());
  }
}

class LogTarget : public ForwardingPlatform {
 public:
  std::vector<std::u16string> diagnostics;
  std::vector<std::string> writes;
  int boxes = 0;
  void WriteDiagnostic(std::u16string_view line) override { diagnostics.emplace_back(line); }
  bool WriteFile(const std::u16string& path, ByteView data, std::uint64_t) override {
    EXPECT_EQ(path, u"C:\\Temp\\Veziv_AR_Setup.log");
    writes.emplace_back(data.begin(), data.end());
    return true;
  }
  int ShowMessage(const std::u16string&, const std::u16string&, std::uint32_t) override {
    ++boxes;
    return kIdOk;
  }
  std::string ToAnsi(std::u16string_view text) override {
    return std::string(text.begin(), text.end());
  }
};

TEST(UnattendedTest, MessagesBecomeLogLinesAndNoBox) {
  LogTarget target;
  UnattendedPlatform quiet(target, u"C:\\Temp\\Veziv_AR_Setup.log");
  EXPECT_EQ(quiet.ShowMessage(u"Error create dir:\r\nQ:\\X", u"Title", kMbOk | kMbIconError),
            kIdOk);
  EXPECT_EQ(quiet.ShowMessage(u"Done", u"Title", kMbOk | kMbIconInformation), kIdOk);
  EXPECT_EQ(target.boxes, 0);
  EXPECT_EQ(target.diagnostics,
            (std::vector<std::u16string>{u"[error] Title: Error create dir: Q:\\X",
                                         u"[information] Title: Done"}));
  // The whole log is written each time: the file always holds every line.
  ASSERT_EQ(target.writes.size(), 2u);
  EXPECT_EQ(target.writes[1],
            "[error] Title: Error create dir: Q:\\X\r\n[information] Title: Done\r\n");
  EXPECT_EQ(MessageLine(u"a\rb\nc", u"T", kMbOk | kMbIconWarning), u"[warning] T: a b c");
}

}  // namespace
}  // namespace veziv
