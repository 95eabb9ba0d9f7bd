// The system's language and ANSI code page, taken from the locale as Wine
// takes them.

#include <cstdlib>
#include <cstring>

#include "platform/code_pages.h"
#include "platform/posix/code_pages.h"
#include "platform/posix/posix_platform.h"

namespace veziv::posix {
namespace {

// The locale the system's defaults follow, as Wine takes it.
std::string LocaleName() {
  // Checked in POSIX precedence order; an empty variable counts as unset, and with none set the C
  // locale applies.
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && value[0] != '\0') return value;
  }
  return "C";
}

struct Language {
  const char* locale;  // "ll_CC" or "ll"
  std::uint16_t id;
  const char16_t* name;  // as Wine's VerLanguageNameA words it
};

// Searched in order and the first match wins, so each region entry must precede its bare language
// code, as en_GB precedes en.
constexpr Language kLanguages[] = {
    {"en_US", 0x0409, u"English (United States)"},
    {"en_GB", 0x0809, u"English"},
    {"en_AU", 0x0C09, u"English"},
    {"en_CA", 0x1009, u"English"},
    {"en", 0x0409, u"English (United States)"},
    {"ru", 0x0419, u"Russian"},
    {"de_CH", 0x0807, u"German"},
    {"de_AT", 0x0C07, u"German"},
    {"de_LU", 0x1007, u"German"},
    {"de_LI", 0x1407, u"German"},
    {"de", 0x0407, u"German"},
    {"uk", 0x0422, u"Ukrainian"},
    {"be", 0x0423, u"Belarusian"},
    {"fr", 0x040C, u"French"},
    {"es", 0x0C0A, u"Spanish"},
    {"it", 0x0410, u"Italian"},
    {"pl", 0x0415, u"Polish"},
};

}  // namespace

std::uint32_t PosixPlatform::AnsiCodePage() {
  // Zero means not chosen yet, so the code page is computed on first use and cached.
  if (codePage_ == 0) codePage_ = ChooseAnsiCodePage();
  return codePage_;
}

std::string PosixPlatform::ToAnsi(std::u16string_view text) {
  return EncodeAnsi(AnsiCodePage(), text);
}

std::u16string PosixPlatform::FromAnsi(std::string_view bytes) {
  return DecodeAnsi(AnsiCodePage(), bytes);
}

std::uint16_t PosixPlatform::SystemDefaultLangId() {
  // VEZIV_LANGID overrides the locale; base 0 takes decimal, 0x hex or leading-0 octal, and a
  // value above 0xFFFF or without digits is ignored.
  if (const char* forced = std::getenv("VEZIV_LANGID")) {
    char* end = nullptr;
    const unsigned long id = std::strtoul(forced, &end, 0);
    if (end != forced && id <= 0xFFFF) return static_cast<std::uint16_t>(id);
  }
  const std::string locale = LocaleName();
  for (const Language& language : kLanguages) {
    const std::size_t n = std::strlen(language.locale);
    // The match must end at a boundary: "de_CH.UTF-8" matches de_CH, "en_NZ" falls through to en,
    // and "rue" does not match ru.
    if (locale.compare(0, n, language.locale) == 0 &&
        (locale.size() == n || locale[n] == '_' || locale[n] == '.' || locale[n] == '@')) {
      return language.id;
    }
  }
  // Unmatched locales, C and POSIX among them, fall back to US English.
  return 0x0409;
}

// Returns the first entry's name for the id, or an empty string when the table lacks it.
std::u16string PosixPlatform::LanguageName(std::uint32_t langId) {
  for (const Language& language : kLanguages) {
    if (language.id == langId) return language.name;
  }
  return std::u16string();
}

}  // namespace veziv::posix
