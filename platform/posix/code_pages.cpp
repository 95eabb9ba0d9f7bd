/*
 * Picks code page 1251 or 1252 for the POSIX back end: a valid VEZIV_CODEPAGE wins, otherwise the
 * first non-empty locale variable decides, Cyrillic languages giving 1251 and anything else, or no
 * locale, 1252.
 */
#include "platform/posix/code_pages.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace veziv::posix {
namespace {

bool StartsWith(const char* text, const char* prefix) {
  return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

}  // namespace

std::uint32_t ChooseAnsiCodePage() {
  if (const char* forced = std::getenv("VEZIV_CODEPAGE")) {
    const long value = std::strtol(forced, nullptr, 10);
    // Any other value, or text that is not a number, is ignored and the locale decides.
    if (value == 1251 || value == 1252) return static_cast<std::uint32_t>(value);
  }
  const char* locale = nullptr;
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && value[0] != '\0') {
      locale = value;
      break;
    }
  }
  if (locale == nullptr) return 1252;
  // The languages Windows writes with the Cyrillic ANSI code page.
  for (const char* cyrillic : {"ru", "uk", "be", "bg", "mk"}) {
    // The two-letter code must end there, so "ru_RU.UTF-8", "uk" and "be@latin" match while "rum"
    // does not.
    if (StartsWith(locale, cyrillic) &&
        (locale[2] == '_' || locale[2] == '\0' || locale[2] == '.' || locale[2] == '@')) {
      return 1251;
    }
  }
  return 1252;
}

}  // namespace veziv::posix
