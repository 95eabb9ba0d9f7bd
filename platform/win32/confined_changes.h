// The file-system changes of the Windows back end for entries below the
// installation folder: each made only after the folders down to the entry,
// and the entry itself, were found to be what their paths say (see
// no_follow.h). A refused change fails as any failing change does.

#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "platform/win32/no_follow.h"

namespace veziv::win32 {

// CreateDirectory with the protected rules; below the folder only once the
// folders above the new one were checked.
bool CreateConfinedFolder(Confinement& confinement, const std::u16string& path);
bool SetConfinedAttributes(Confinement& confinement, const std::u16string& path,
                           std::uint32_t attributes);
bool RemoveConfinedFile(Confinement& confinement, const std::u16string& path);
bool SetConfinedTime(Confinement& confinement, const std::u16string& path, const FILETIME& time);
// A handle for writing the whole file at `path`, empty: an existing file is
// opened as it is (never through a link) and cut to nothing, a missing one
// made (only where nothing is, with `newOnly` where a file there must make
// the call fail). INVALID_HANDLE_VALUE when refused or failed.
HANDLE OpenConfinedForWriting(Confinement& confinement, const std::u16string& path, bool newOnly);

}  // namespace veziv::win32
