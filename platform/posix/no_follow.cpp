#include "platform/posix/no_follow.h"

#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/host_paths.h"

namespace veziv::posix {

std::string Confinement::HostFolder() const {
  if (folder_.empty()) return {};
  // Looked up at each change: the folder may not have existed, with its
  // letter case, when it was named.
  const std::optional<std::string> host = ToHostPath(folder_);
  if (!host) return {};
  std::string folder = *host;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

bool Confinement::Covers(const std::string& host) const {
  const std::string folder = HostFolder();
  if (folder.empty()) return false;
  const std::string prefix = folder == "/" ? folder : folder + "/";
  return host.size() > prefix.size() && host.compare(0, prefix.size(), prefix) == 0;
}

bool Confinement::Refuses(const std::string& host) const {
  if (!Covers(host)) return false;
  const std::string folder = HostFolder();
  std::size_t at = folder == "/" ? 1 : folder.size() + 1;
  while (at <= host.size()) {
    std::size_t end = host.find('/', at);
    if (end == std::string::npos) end = host.size();
    struct stat st;
    if (::lstat(host.substr(0, end).c_str(), &st) != 0) return false;
    if (S_ISLNK(st.st_mode)) return true;
    at = end + 1;
  }
  return false;
}

bool Confinement::Closes(const std::string& host) const {
  const std::string folder = HostFolder();
  if (folder.empty()) return false;
  if (host == folder || Covers(host)) return true;
  // On the way: a folder the one to be made lies below.
  return folder.size() > host.size() && folder.compare(0, host.size(), host) == 0 &&
         folder[host.size()] == '/';
}

bool IsSymbolicLink(const std::string& host) {
  struct stat st;
  return ::lstat(host.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool OnlyOwnerWrites(const std::string& host) {
  struct stat st;
  if (::lstat(host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) return false;
  return st.st_uid == ::geteuid() || st.st_uid == 0;
}

bool MakeClosedFolder(const std::string& host) {
  // Through the umask, which may close the mode further but never opens it.
  return ::mkdir(host.c_str(), kClosedFolderMode) == 0;
}

}  // namespace veziv::posix
