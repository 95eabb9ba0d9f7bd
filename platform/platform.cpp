/*
 * Holds the back end that Platform::Current returns: each ScopedPlatform installs a replacement
 * and restores the one before it, so nested scopes must end in reverse order.
 */
#include "platform/platform.h"

namespace veziv {
namespace {

Platform* g_current = nullptr;

}  // namespace

Platform& Platform::Current() {
  return g_current != nullptr ? *g_current : System();
}

std::u16string ProgramCommandLine(const std::u16string& program, const std::u16string& arguments) {
  // For example, program C:\a.exe with arguments /S gives "C:\a.exe" /S, and with empty arguments
  // just the quoted path.
  std::u16string line(1, u'"');
  line += program;
  line += u'"';
  if (!arguments.empty()) {
    line += u' ';
    line += arguments;
  }
  return line;
}

ScopedPlatform::ScopedPlatform(Platform& replacement) : previous_(g_current) {
  g_current = &replacement;
}

ScopedPlatform::~ScopedPlatform() {
  g_current = previous_;
}

}  // namespace veziv
