// The POSIX stand-in for the shell link object: looks the target up, composes
// the shortcut file (shell_link_format.h) and stores it whole or not at all.

#pragma once

#include "platform/platform.h"

namespace veziv::posix {

// Texts cross into the file through `system`'s ANSI code page, as they would
// through IShellLinkA; each ends at its first NUL, as a C string would.
// False, with nothing left behind, when the target is not a path on a drive
// or is MAX_PATH long or longer, when the link file's folder does not exist,
// when the link file is a folder or read-only, or when writing fails.
bool StoreShellLink(Platform& system, const ShellLinkProperties& link);

}  // namespace veziv::posix
