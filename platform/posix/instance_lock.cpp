// One installer at a time: an exclusive lock on a file of this user's, held
// until the process ends.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/posix/posix_platform.h"

namespace veziv::posix {

bool PosixPlatform::ClaimSingleInstance() {
  if (instanceLock_ >= 0) return true;
  std::string path;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  struct stat st;
  if (runtime != nullptr && runtime[0] != '\0' && ::stat(runtime, &st) == 0 &&
      S_ISDIR(st.st_mode)) {
    path = std::string(runtime) + "/veziv-ar-setup.lock";
  } else {
    path = "/tmp/veziv-ar-setup-" + std::to_string(::getuid()) + ".lock";
  }
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  // Without a lock file there is no telling; let this instance run.
  if (fd < 0) return true;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return false;
  }
  instanceLock_ = fd;  // held until the process ends
  return true;
}

}  // namespace veziv::posix
