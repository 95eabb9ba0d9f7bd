#include "install/contained_path.h"

#include "base/text.h"

namespace veziv {
namespace {

bool IsSeparator(char16_t c) {
  return c == u'\\' || c == u'/';
}

// Whether `accept` takes every component of `name`, split at either
// separator.
bool EveryComponent(std::u16string_view name, bool (*accept)(std::u16string_view)) {
  std::size_t begin = 0;
  while (begin <= name.size()) {
    std::size_t end = begin;
    while (end < name.size() && !IsSeparator(name[end])) ++end;
    if (!accept(name.substr(begin, end - begin))) return false;
    begin = end + 1;
  }
  return true;
}

// Windows drops trailing dots and spaces from a component, so ". ." and
// "..." climb as ".." does; a lone "." stays where it is.
bool DoesNotClimb(std::u16string_view part) {
  std::size_t dots = 0;
  for (const char16_t c : part) {
    if (c != u'.' && c != u' ') return true;
    dots += c == u'.';
  }
  return dots < 2;
}

bool IsNoDevice(std::u16string_view part) {
  return !IsDeviceName(part);
}

bool SameFolded(std::u16string_view text, std::u16string_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (FoldCase(text[i]) != lower[i]) return false;
  }
  return true;
}

}  // namespace

bool IsContainedName(std::u16string_view name) {
  if (name.empty() || IsSeparator(name.front())) return false;
  // A colon is a drive ("C:x") or an alternate data stream; neither belongs
  // in a file below the installation folder.
  return name.find(u':') == std::u16string_view::npos && EveryComponent(name, DoesNotClimb);
}

bool IsDeviceName(std::u16string_view component) {
  std::u16string_view stem = component.substr(0, component.find(u'.'));
  while (!stem.empty() && stem.back() == u' ') stem.remove_suffix(1);
  for (const std::u16string_view device : {u"con", u"prn", u"aux", u"nul", u"conin$", u"conout$"}) {
    if (SameFolded(stem, device)) return true;
  }
  if (stem.size() != 4 ||
      !(SameFolded(stem.substr(0, 3), u"com") || SameFolded(stem.substr(0, 3), u"lpt"))) {
    return false;
  }
  const char16_t digit = stem[3];
  return (digit >= u'0' && digit <= u'9') || digit == u'\u00B9' || digit == u'\u00B2' ||
         digit == u'\u00B3';
}

bool HasDeviceName(std::u16string_view name) {
  return !EveryComponent(name, IsNoDevice);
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
