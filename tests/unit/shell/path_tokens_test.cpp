// Path tokens over an injected environment and special-folder table, and
// the four folders the installer names against the real back end.

#include "shell/path_tokens.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/forwarding_platform.h"
#include "shell/text.h"

namespace veziv {
namespace {

// Fake back end: serves environment entries from a 1-based table and special folders from a map,
// and counts or logs each request so tests can check what the expander asked for.
class TokenPlatform : public ForwardingPlatform {
 public:
  std::vector<std::u16string> environment;
  std::map<int, std::u16string> folders;
  int environmentReads = 0;
  std::vector<int> folderRequests;

  // Index 1 is the first entry; any index outside the table returns an empty string, which the
  // expander takes as the end of the environment.
  std::u16string EnvironmentEntry(int index) override {
    ++environmentReads;
    if (index < 1 || index > static_cast<int>(environment.size())) return u"";
    return environment[static_cast<std::size_t>(index - 1)];
  }
  // Every request is logged, even for a number with no folder, which then gets an empty path.
  std::u16string SpecialFolder(int csidl) override {
    folderRequests.push_back(csidl);
    const auto it = folders.find(csidl);
    return it == folders.end() ? u"" : it->second;
  }
};

class ExpandPathTokensTest : public ::testing::Test {
 protected:
  // platform_ is declared before use_, so it is built first and outlives the ScopedPlatform that
  // routes calls to it; the tables can be filled afterwards because the fake reads them only when
  // called.
  ExpandPathTokensTest() : use_(platform_) {
    // Entries are read in this order, so LOOP (entry 6) is replaced before DATA (entry 7) can
    // replace the %DATA% it inserts; the odd entries cover an empty name, a value without ":\" and
    // a line without "=".
    platform_.environment = {
        u"USERNAME=anna",
        u"TEMP=C:\\Users\\anna\\Temp",
        u"Path=C:\\Windows;C:\\Tools",
        u"=C:=C:\\Work",
        u"NOEQUALS C:\\x",
        u"LOOP=C:\\L\\%DATA%\\%26h%",
        u"DATA=D:\\Data",
    };
    // 0x3D has a folder here, so the "%3Dh%" case shows that the expander refuses that number
    // rather than finding no folder.
    platform_.folders = {{0x00, u"C:\\Users\\anna\\Desktop"},
                         {0x0A, u"C:\\Ten"},
                         {0x26, u"C:\\Program Files"},
                         {0x3C, u"C:\\Sixty"},
                         {0x3D, u"C:\\SixtyOne"}};
  }
  TokenPlatform platform_;
  ScopedPlatform use_;
};

TEST_F(ExpandPathTokensTest, Table) {
  struct Case {
    std::u16string input;
    std::u16string expected;
  };
  // A folder token is "%", two hex digits in either case, "h" or "H", then "%": "%0Ah%" asks for
  // folder 10 and yields "C:\Ten". Environment names match without regard to case.
  const std::vector<Case> cases = {
      {u"", u""},
      {u"C:\\plain\\path", u"C:\\plain\\path"},
      {u"%26h%\\Veziv_AR", u"C:\\Program Files\\Veziv_AR"},
      {u"%26H%\\x", u"C:\\Program Files\\x"},
      {u"%0ah%|%0Ah%|%0AH%", u"C:\\Ten|C:\\Ten|C:\\Ten"},
      {u"%00h%", u"C:\\Users\\anna\\Desktop"},
      {u"%3Ch%", u"C:\\Sixty"},
      {u"%3Dh%", u"%3Dh%"},                        // beyond the 61 numbers
      {u"%25h%\\winmm.dll", u"%25h%\\winmm.dll"},  // no folder for it here
      {u"%TEMP%\\a", u"C:\\Users\\anna\\Temp\\a"},
      {u"%temp%\\a|%TeMp%", u"C:\\Users\\anna\\Temp\\a|C:\\Users\\anna\\Temp"},
      {u"%USERNAME%", u"%USERNAME%"},  // its entry holds no ":\"
      {u"%PATH%", u"%PATH%"},          // the search path never expands
      {u"%Path%", u"%Path%"},
      {u"%%", u"%%"},
      {u"100% sure", u"100% sure"},
      {u"%NOEQUALS C:\\x%", u"%NOEQUALS C:\\x%"},
      // An inserted value is itself expanded by later steps.
      {u"%LOOP%", u"C:\\L\\D:\\Data\\C:\\Program Files"},
      {u"%DATA%\\%26h%", u"D:\\Data\\C:\\Program Files"},
      {u"%26h", u"%26h"},
  };
  // The input goes into the failure message so a failing row can be found.
  for (const Case& c : cases) {
    EXPECT_EQ(ToUtf8(ExpandPathTokens(c.input)), ToUtf8(c.expected)) << ToUtf8(c.input);
  }
}

TEST_F(ExpandPathTokensTest, TextWithoutPercentReadsNothing) {
  EXPECT_EQ(ExpandPathTokens(u"C:\\dir"), u"C:\\dir");
  // With no "%" in the text, neither table is consulted.
  EXPECT_EQ(platform_.environmentReads, 0);
  EXPECT_TRUE(platform_.folderRequests.empty());
}

TEST_F(ExpandPathTokensTest, StopsReadingOnceNoPercentIsLeft) {
  EXPECT_EQ(ExpandPathTokens(u"%TEMP%"), u"C:\\Users\\anna\\Temp");
  // USERNAME's value has no ":\", so its "%" stays and the scan goes on; once TEMP is replaced no
  // "%" is left and entry 3 is never read.
  EXPECT_EQ(platform_.environmentReads, 2);  // USERNAME, then TEMP
  EXPECT_TRUE(platform_.folderRequests.empty());
}

TEST_F(ExpandPathTokensTest, AsksOnlyForFoldersWhoseTokenIsPresent) {
  EXPECT_EQ(ExpandPathTokens(u"%26h%%26h%"), u"C:\\Program FilesC:\\Program Files");
  // The same token twice costs one folder request, and numbers whose token is absent are never
  // asked for.
  EXPECT_EQ(platform_.folderRequests, std::vector<int>{0x26});
}

TEST_F(ExpandPathTokensTest, StopsAtTheFirstMissingEntry) {
  // An empty second entry ends the environment scan before TEMP is reached, so the token is left
  // as written.
  platform_.environment.insert(platform_.environment.begin() + 1, u"");
  EXPECT_EQ(ExpandPathTokens(u"%TEMP%"), u"%TEMP%");
}

TEST(ZeroPad, Table) {
  EXPECT_EQ(ZeroPad(u"A", 2), u"0A");
  EXPECT_EQ(ZeroPad(u"3C", 2), u"3C");
  EXPECT_EQ(ZeroPad(u"123", 2), u"12");
  EXPECT_EQ(ZeroPad(u"", 3), u"000");
  EXPECT_EQ(ZeroPad(u"abc", 0), u"");
  EXPECT_EQ(ZeroPad(u"abc", -1), u"");
  EXPECT_EQ(ZeroPad(u"7", 32767).size(), 32767u);
}

TEST(SpecialFolderPath, TheInstallersFoldersExistOnThisSystem) {
  for (int number : {0x00, 0x02, 0x25, 0x26}) {
    const std::u16string path = SpecialFolderPath(number);
    ASSERT_GE(path.size(), 3u) << number;
    EXPECT_EQ(path[1], u':') << number;
    EXPECT_NE(path.back(), u'\\') << number;
    EXPECT_EQ(path.find(u'\0'), std::u16string::npos);
  }
  EXPECT_TRUE(EndsWithNoCase(SpecialFolderPath(0x25), u"\\system32"));
  EXPECT_EQ(ExpandPathTokens(u"%26h%\\Veziv_AR"), SpecialFolderPath(0x26) + u"\\Veziv_AR");
}

TEST(SpecialFolderPath, VirtualFoldersHaveNoPath) {
  // Control Panel, Printers, Recycle Bin, My Computer: no file-system folder.
  for (int number : {0x03, 0x04, 0x0A, 0x11}) {
    EXPECT_EQ(SpecialFolderPath(number), u"") << number;
  }
  EXPECT_EQ(ExpandPathTokens(u"%03h%\\x"), u"%03h%\\x");
}

}  // namespace
}  // namespace veziv
