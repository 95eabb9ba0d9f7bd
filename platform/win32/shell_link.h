// Shortcut files through the system's shell link object.

#pragma once

#include "platform/platform.h"

namespace veziv::win32 {

// Sets the link's properties through IShellLinkA, texts in `system`'s ANSI
// code page, and stores it through IPersistFile under its UTF-16 file name.
// False as soon as the object cannot be made or any call fails; only the
// store itself writes, so nothing is left behind before it.
bool StoreShellLink(Platform& system, const ShellLinkProperties& link);

}  // namespace veziv::win32
