// Message boxes and diagnostics: with no window to show them in, each is one
// line on standard error.

#include <cstdio>

#include "base/text.h"
#include "platform/posix/posix_platform.h"

namespace veziv::posix {

int PosixPlatform::ShowMessage(const std::u16string& text, const std::u16string& title,
                               std::uint32_t flags) {
  const char* icon = "";
  switch (flags & 0xF0) {
    case kMbIconError:
      icon = "[error] ";
      break;
    case kMbIconWarning:
      icon = "[warning] ";
      break;
    case kMbIconInformation:
      icon = "[information] ";
      break;
    case 0x20:
      icon = "[question] ";
      break;
    default:
      break;
  }
  // One line per box: line breaks of the text become blanks.
  std::u16string flat;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') continue;
    flat.push_back(text[i] == u'\r' || text[i] == u'\n' ? u' ' : text[i]);
  }
  std::fprintf(stderr, "%s%s: %s\n", icon, ToUtf8(title).c_str(), ToUtf8(flat).c_str());
  std::fflush(stderr);
  return kIdOk;
}

void PosixPlatform::WriteDiagnostic(std::u16string_view line) {
  std::fprintf(stderr, "%s\n", ToUtf8(line).c_str());
}

}  // namespace veziv::posix
