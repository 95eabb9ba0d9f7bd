/*
 * Opens the running program's file through /proc/self/exe and reads a whole file from a descriptor
 * with pread, which never moves the descriptor's shared offset.
 */
#include "platform/posix/own_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace veziv::posix {

int OpenOwnFile() {
  return ::open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
}

std::optional<Bytes> ReadWholeFile(int fd, std::size_t maxSize) {
  struct stat st;
  // The size is checked before the buffer is allocated.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      static_cast<std::uint64_t>(st.st_size) > maxSize) {
    return std::nullopt;
  }
  Bytes data(static_cast<std::size_t>(st.st_size));
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::pread(fd, data.data() + done, data.size() - done, static_cast<off_t>(done));
    // A read interrupted by a signal is retried; a zero-byte read before the end, as when the file
    // shrank, fails.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::nullopt;
    done += static_cast<std::size_t>(n);
  }
  return data;
}

}  // namespace veziv::posix
