#include "install/contained_path.h"

#include <algorithm>

#include "base/text.h"

namespace veziv {
namespace {

bool IsSeparator(char16_t c) {
  return c == u'\\' || c == u'/';
}

// Calls `visit` with every component of `name`, split at either separator;
// stops at the first component it refuses.
template <typename Visit>
bool EveryComponent(std::u16string_view name, Visit visit) {
  std::size_t begin = 0;
  while (begin <= name.size()) {
    std::size_t end = begin;
    while (end < name.size() && !IsSeparator(name[end])) ++end;
    if (!visit(name.substr(begin, end - begin))) return false;
    begin = end + 1;
  }
  return true;
}

}  // namespace

bool IsContainedName(std::u16string_view name) {
  if (name.empty() || IsSeparator(name.front())) return false;
  // A colon is a drive ("C:x") or an alternate data stream; neither belongs
  // in a file below the installation folder.
  if (name.find(u':') != std::u16string_view::npos) return false;
  return EveryComponent(name, [](std::u16string_view part) {
    // Windows drops trailing dots and spaces from a component, so ". ." and
    // "..." climb as ".." does; a lone "." stays where it is.
    const bool dotsAndSpaces =
        !part.empty() &&
        std::all_of(part.begin(), part.end(), [](char16_t c) { return c == u'.' || c == u' '; });
    return !(dotsAndSpaces && std::count(part.begin(), part.end(), u'.') >= 2);
  });
}

bool IsDeviceName(std::u16string_view component) {
  std::u16string_view stem = component.substr(0, component.find(u'.'));
  while (!stem.empty() && stem.back() == u' ') stem.remove_suffix(1);
  std::u16string folded(stem);
  for (char16_t& c : folded) c = FoldCase(c);
  for (const std::u16string_view device : {u"con", u"prn", u"aux", u"nul", u"conin$", u"conout$"}) {
    if (folded == device) return true;
  }
  if (folded.size() != 4) return false;
  const std::u16string_view head(folded.data(), 3);
  if (head != u"com" && head != u"lpt") return false;
  const char16_t digit = folded[3];
  return (digit >= u'0' && digit <= u'9') || digit == u'\u00B9' || digit == u'\u00B2' ||
         digit == u'\u00B3';
}

bool HasDeviceName(std::u16string_view name) {
  return !EveryComponent(name, [](std::u16string_view part) { return !IsDeviceName(part); });
}

bool IsContainedLinkTarget(std::u16string_view name) {
  return IsContainedName(name) && name.find(u'/') == std::u16string_view::npos &&
         !HasDeviceName(name);
}

bool IsPlainFileName(std::u16string_view name) {
  if (name.empty() || name == u"." || name == u"..") return false;
  for (const char16_t c : name) {
    if (c < 0x20 || std::u16string_view(u"\\/:<>\"|?*").find(c) != std::u16string_view::npos)
      return false;
  }
  return !IsDeviceName(name);
}

}  // namespace veziv
