// The POSIX back end's hold on the program's own file: a descriptor opened
// when the back end starts. Nothing here keeps others from renaming or
// replacing the file, but the descriptor goes on reading the file it opened,
// whatever its path names by then.

#pragma once

#include <cstddef>
#include <optional>

#include "base/bytes.h"

namespace veziv::posix {

// A read-only descriptor of the running program's file; -1 when there is
// none.
int OpenOwnFile();

// The whole file behind `fd`, read from its start; nullopt when it cannot be
// read or holds more than maxSize bytes.
std::optional<Bytes> ReadWholeFile(int fd, std::size_t maxSize);

}  // namespace veziv::posix
