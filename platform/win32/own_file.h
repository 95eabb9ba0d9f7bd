// The installer's own file, held from start-up to the end of the process.
//
// The payload is read from the installer's file only when the user presses
// Begin, which may be long after the start. Held open with readers as the
// only others allowed in, the file cannot be written to, renamed or deleted
// meanwhile, so the payload installed is the one of the file the user
// started (and granted administrator rights to).

#pragma once

#include <windows.h>

#include <cstddef>
#include <optional>

#include "base/bytes.h"

namespace veziv::win32 {

// Opens the file the process was started from for reading, sharing it with
// readers only; INVALID_HANDLE_VALUE when it cannot be opened (someone else
// writes to it, for example).
HANDLE OpenOwnFile();

// The whole file behind `file`, read from its start; nullopt when it cannot
// be read or holds more than maxSize bytes.
std::optional<Bytes> ReadWholeFile(HANDLE file, std::size_t maxSize);

}  // namespace veziv::win32
