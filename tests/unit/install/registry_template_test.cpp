/*
 * Tests FillRegistryTemplate, which replaces %InstallDir% and %InstallDate% in any letter case and
 * leaves all other text as it is. The folder loses a trailing backslash and has each backslash
 * doubled, while the date is the eight-digit DateText form.
 */
#include "install/registry_template.h"

#include <gtest/gtest.h>

namespace veziv {
namespace {

constexpr LocalDate kSeventhOfMarch{2025, 3, 7};

TEST(RegistryTemplateTest, DateIsEightDigits) {
  // Month and day are zero-padded: 3 and 7 give "0307".
  EXPECT_EQ(DateText(kSeventhOfMarch), u"20250307");
  EXPECT_EQ(DateText({1999, 12, 31}), u"19991231");
}

TEST(RegistryTemplateTest, TokensInAnyCase) {
  struct Case {
    std::u16string text;
    std::u16string dir;
    std::u16string expected;
  };
  // "%InstallDir " is not a token because a space follows it, so it stays. The real token then
  // becomes "C:", since dropping the trailing backslash leaves nothing to double. An unknown name
  // such as %Install% is kept.
  const Case cases[] = {
      {u"\"Path\"=\"%InstallDir%\"", u"D:\\Apps\\Tool", u"\"Path\"=\"D:\\\\Apps\\\\Tool\""},
      {u"%installdir%|%INSTALLDIR%", u"D:\\Apps\\Tool\\",  // trailing backslash dropped
       u"D:\\\\Apps\\\\Tool|D:\\\\Apps\\\\Tool"},
      {u"%installdate% %INSTALLDATE% %InstallDate%", u"C:\\X", u"20250307 20250307 20250307"},
      {u"REGEDIT4\r\n[HKEY_CURRENT_USER\\Software\\X]\r\n", u"C:\\X",
       u"REGEDIT4\r\n[HKEY_CURRENT_USER\\Software\\X]\r\n"},  // no tokens: unchanged
      {u"%InstallDir %InstallDir%", u"C:\\", u"%InstallDir C:"},
      {u"%Install%", u"C:\\X", u"%Install%"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FillRegistryTemplate(c.text, c.dir, kSeventhOfMarch), c.expected)
        << std::string(c.text.begin(), c.text.end());
  }
}

}  // namespace
}  // namespace veziv
