/*
 * Replaces the template's folder token first and its date token second, each in any letter case,
 * building the folder text by doubling backslashes and the date from zero-padded fields.
 */
#include "install/registry_template.h"

#include "shell/file_utils.h"
#include "shell/path_tokens.h"
#include "shell/text.h"

namespace veziv {

std::u16string DateText(const LocalDate& date) {
  return ZeroPad(DecimalText(date.Year), 4) + ZeroPad(DecimalText(date.Month), 2) +
         ZeroPad(DecimalText(date.Day), 2);
}

std::u16string FillRegistryTemplate(const std::u16string& text, const std::u16string& installDir,
                                    const LocalDate& today) {
  std::u16string dirText;
  for (char16_t c : StripTrailingBackslashes(installDir)) {
    dirText.push_back(c);
    if (c == u'\\') dirText.push_back(c);
  }
  const std::u16string withDir = ReplaceNoCase(text, u"%InstallDir%", dirText);
  return ReplaceNoCase(withDir, u"%InstallDate%", DateText(today));
}

}  // namespace veziv
