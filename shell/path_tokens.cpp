#include "shell/path_tokens.h"

#include "platform/platform.h"
#include "shell/file_utils.h"
#include "shell/text.h"

namespace veziv {
namespace {

// The environment is scanned by index; an index this high ends the scan even
// on a system that would keep answering.
constexpr int kMaxEnvironmentEntries = 32000;
// Special-folder numbers the tokens can name: %00h% to %3Ch%.
constexpr int kLastFolderNumber = 60;

bool QualifiesForExpansion(const std::u16string& entry) {
  // Only variables holding a drive-rooted path are candidates; the search
  // path holds several and never is.
  if (entry.find(u":\\") == std::u16string::npos) return false;
  return ToUpper(std::u16string_view(entry).substr(0, 5)) != u"PATH=";
}

std::u16string HexNumber(int n) {
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  std::u16string digits;
  do {
    digits.insert(digits.begin(), kDigits[n % 16]);
    n /= 16;
  } while (n != 0);
  return digits;
}

}  // namespace

std::u16string ExpandPathTokens(const std::u16string& text) {
  if (text.empty()) return text;
  std::u16string result = text;
  Platform& platform = Platform::Current();

  for (int i = 1; i <= kMaxEnvironmentEntries; ++i) {
    if (result.find(u'%') == std::u16string::npos) break;
    const std::u16string entry = platform.EnvironmentEntry(i);
    if (entry.empty()) break;
    if (!QualifiesForExpansion(entry)) continue;
    const std::size_t eq = entry.find(u'=');
    if (eq == std::u16string::npos || eq == 0) continue;
    const std::u16string token = WrapPercent(entry.substr(0, eq));
    if (FindNoCase(result, token) == std::u16string::npos) continue;
    result = ReplaceNoCase(result, token, std::u16string_view(entry).substr(eq + 1));
  }

  for (int n = 0; n <= kLastFolderNumber; ++n) {
    if (result.find(u'%') == std::u16string::npos) break;
    const std::u16string token = WrapPercent(ZeroPad(HexNumber(n), 2) + u"h");
    if (FindNoCase(result, token) == std::u16string::npos) continue;
    const std::u16string path = SpecialFolderPath(n);
    if (!path.empty()) result = ReplaceNoCase(result, token, path);
  }
  return result;
}

std::u16string SpecialFolderPath(std::int32_t number) {
  return TrimAtNul(Platform::Current().SpecialFolder(number));
}

std::u16string ZeroPad(const std::u16string& text, std::int16_t width) {
  if (width <= 0) return std::u16string();
  const std::size_t w = static_cast<std::size_t>(width);
  if (text.size() < w) return std::u16string(w - text.size(), u'0') + text;
  return text.substr(0, w);
}

}  // namespace veziv
