#include "platform/posix/log_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/write_all.h"

namespace veziv::posix {
namespace {

class DescriptorLog final : public LogFile {
 public:
  explicit DescriptorLog(int fd) : fd_(fd) {}
  ~DescriptorLog() override { ::close(fd_); }
  DescriptorLog(const DescriptorLog&) = delete;
  DescriptorLog& operator=(const DescriptorLog&) = delete;

  bool Append(ByteView bytes) override { return WriteAll(fd_, bytes.data(), bytes.size()); }

 private:
  int fd_;
};

// A regular file with one link, the one `hostPath` names at this moment.
bool IsPlainLogFile(int fd, const std::string& hostPath) {
  struct stat opened;
  struct stat named;
  return ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_nlink == 1 &&
         ::lstat(hostPath.c_str(), &named) == 0 && S_ISREG(named.st_mode) &&
         named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
}

}  // namespace

std::unique_ptr<LogFile> CreateLogFile(const std::string& hostPath) {
  constexpr int kWrite = O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY;
  int fd = ::open(hostPath.c_str(), kWrite | O_CREAT | O_EXCL, 0644);
  const bool made = fd >= 0;
  if (!made) {
    if (errno != EEXIST) return nullptr;
    // Not emptied on opening: only once the descriptor shows what it is.
    // O_NONBLOCK keeps a FIFO put there from holding the installer up.
    fd = ::open(hostPath.c_str(), kWrite | O_NONBLOCK);
    if (fd < 0) return nullptr;
  }
  if (!IsPlainLogFile(fd, hostPath) || (!made && ::ftruncate(fd, 0) != 0)) {
    ::close(fd);
    return nullptr;
  }
  if (!made) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return std::make_unique<DescriptorLog>(fd);
}

}  // namespace veziv::posix
