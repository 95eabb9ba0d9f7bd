#include "app/mod_lang.h"

#include "platform/platform.h"
#include "shell/file_utils.h"
#include "shell/path_tokens.h"
#include "shell/text.h"

namespace veziv {
namespace {

// The name must begin with the pattern: a pattern found later in the name
// ("Belarussian") does not count.
bool BeginsWith(const std::u16string& name, std::u16string_view pattern) {
  return FindNoCase(name, pattern) == 0;
}

}  // namespace

std::u16string LanguageName(std::uint32_t langId) {
  // The system fills a fixed buffer; whatever follows its first NUL is not
  // part of the name.
  return TrimAtNul(Platform::Current().LanguageName(langId));
}

std::int32_t DetectLanguage() {
  const std::u16string name = LanguageName(Platform::Current().SystemDefaultLangId());
  if (BeginsWith(name, u"русс") || BeginsWith(name, u"russ")) return 1;
  if (BeginsWith(name, u"deut") || BeginsWith(name, u"germ")) return 3;
  return 2;
}

void PlayResourceSound(std::int32_t number) {
  const std::u16string library = ExpandPathTokens(u"%25h%\\winmm.dll");
  if (!PathExists(library, false)) return;
  Platform::Current().PlayResourceSound(number);
}

}  // namespace veziv
