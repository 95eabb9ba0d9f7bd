#include "app/command_line.h"

#include <gtest/gtest.h>

#include "app_platform.h"
#include "shell/text.h"

namespace veziv {
namespace {

using testing::AppPlatform;

struct Case {
  const char16_t* arguments;
  bool silent;
  const char16_t* installDir;
};

class CommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    system_.environment = {u"USERNAME=tester", u"TOOLS=D:\\Tools", u"PATH=C:\\Windows"};
  }
  AppPlatform system_;
  ScopedPlatform use_{system_};
};

TEST_F(CommandLineTest, Grammar) {
  const Case cases[] = {
      {u"", false, u""},
      {u"    ", false, u""},
      {u"/s", true, u""},
      {u"  /s  ", true, u""},
      {u"s", true, u""},
      {u"S", true, u""},
      {u"-s", true, u""},
      {u"/silent", true, u""},
      {u"xs", true, u""},
      {u"/x s", false, u""},
      {u"xxs", false, u""},
      // A bare path that happens to begin with s asks for silent mode too.
      {u"setup-dir\\x", true, u""},
      {u"/s d=\"D:\\Apps\\Tool\"", true, u"D:\\Apps\\Tool"},
      {u"-S D=\"%26h%\\Tool\"", true, u"C:\\Program Files\\Tool"},
      {u"/s d= D:\\Apps", true, u"D:\\Apps"},
      // Unquoted: the drive letter is the skipped character.
      {u"/s d=D:\\Apps", true, u""},
      {u"/s d=\"\"", true, u""},
      {u"d=\"\\\\server\\share\"", false, u""},
      {u"d=", false, u""},
      {u"/s d=", true, u""},
      {u"d=\"C:\"", false, u"C:"},
      {u"d=\"C\"", false, u""},
      {u"/x d=\"  e:\\data  \"", false, u"e:\\data"},
      {u"d=\"C:\\no percent here\"", false, u"C:\\no percent here"},
      // Quotes anywhere in the value go, not only around it.
      {u"d=\"C:\\a\"b\"", false, u"C:\\ab"},
      // Environment tokens: only entries holding a drive-rooted path expand.
      {u"d=\"%tools%\\x\"", false, u"D:\\Tools\\x"},
      {u"d=\"%USERNAME%\\x\"", false, u""},
      {u"d=\"x%26h%\"", false, u""},
      // The first colon must be the second character.
      {u"d=\"CD:\\x\"", false, u""},
      {u"d=\"\\C:\\x\"", false, u""},
      // Only the first "d=" counts; the value runs to the end of the line.
      {u"d=\"C:\\a d=\\b\"", false, u"C:\\a d=\\b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.arguments));
    const CommandLineRequest r = ParseCommandLine(c.arguments);
    EXPECT_EQ(r.Silent, c.silent);
    EXPECT_EQ(ToUtf8(r.InstallDir), ToUtf8(c.installDir));
  }
}

TEST_F(CommandLineTest, LongestCommandLine) {
  const std::u16string head = u"/s d=\"C:\\";
  const std::u16string tail = u"\"";
  const std::u16string name(32767 - head.size() - tail.size(), u'a');
  const std::u16string line = head + name + tail;
  ASSERT_EQ(line.size(), 32767u);
  const CommandLineRequest r = ParseCommandLine(line);
  EXPECT_TRUE(r.Silent);
  EXPECT_EQ(r.InstallDir, u"C:\\" + name);

  const CommandLineRequest plain = ParseCommandLine(std::u16string(32767, u'x'));
  EXPECT_FALSE(plain.Silent);
  EXPECT_TRUE(plain.InstallDir.empty());
}

}  // namespace
}  // namespace veziv
