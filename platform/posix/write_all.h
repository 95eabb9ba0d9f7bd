// Writing a whole buffer to a descriptor, which write(2) may take in parts.

#pragma once

#include <cstddef>

namespace veziv::posix {

// Writes all `size` bytes at `data` to `fd`, going on after a signal broke
// a write off; false when a write fails or takes nothing.
bool WriteAll(int fd, const void* data, std::size_t size);

}  // namespace veziv::posix
