// Files, folders and their attributes.
//
// Attributes follow Wine's conventions so that the native build and the
// Windows build under Wine read each other's files the same way: read-only
// is the absence of write permission on files, and the whole attribute word
// is kept as text "0x..." in the extended attribute user.DOSATTRIB (Wine
// itself reads only hidden and system from it). Folders keep read-only in
// the extended attribute alone: on Windows the bit does not stop anyone
// writing into a folder, and here it must not either.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "base/text.h"
#include "platform/posix/host_paths.h"
#include "platform/posix/log_file.h"
#include "platform/posix/no_follow.h"
#include "platform/posix/own_file.h"
#include "platform/posix/posix_platform.h"
#include "platform/posix/write_all.h"

namespace veziv::posix {
namespace {

constexpr char kDosAttribName[] = "user.DOSATTRIB";
// Attribute bits that are derived from the file itself, never stored.
constexpr std::uint32_t kDerivedBits = kAttrDirectory | kAttrNormal;
// Seconds between 1601-01-01 (FILETIME) and 1970-01-01 (Unix time).
constexpr std::int64_t kFileTimeEpochSeconds = 11644473600LL;
constexpr std::int64_t kTicksPerSecond = 10000000;  // FILETIME counts 100 ns

bool HasWildcard(std::u16string_view text) {
  return text.find_first_of(u"*?") != std::u16string_view::npos;
}

bool IsSeparator(char16_t c) {
  return c == u'\\' || c == u'/';
}

bool IsReadOnlyMode(mode_t mode) {
  return (mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

mode_t CurrentUmask() {
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return mask;
}

std::optional<std::uint32_t> ReadDosAttrib(const std::string& host) {
  char buffer[64];
  const ssize_t length = ::getxattr(host.c_str(), kDosAttribName, buffer, sizeof buffer - 1);
  if (length <= 2) return std::nullopt;
  buffer[length] = '\0';
  // Samba's newer binary layouts also live here; only the text form is ours.
  if (buffer[0] != '0' || (buffer[1] != 'x' && buffer[1] != 'X')) return std::nullopt;
  char* end = nullptr;
  const unsigned long value = std::strtoul(buffer + 2, &end, 16);
  if (end == buffer + 2) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

std::uint32_t AttributesOf(const std::string& host, const struct stat& st) {
  const bool folder = S_ISDIR(st.st_mode);
  const std::optional<std::uint32_t> stored = ReadDosAttrib(host);
  std::uint32_t attributes;
  if (stored) {
    attributes = *stored & ~kDerivedBits;
  } else {
    // Windows marks new files for archiving, and Wine always reports it.
    attributes = folder ? 0 : kAttrArchive;
  }
  if (folder) {
    attributes |= kAttrDirectory;
  } else {
    attributes &= ~kAttrReadOnly;
    if (IsReadOnlyMode(st.st_mode)) attributes |= kAttrReadOnly;
  }
  return attributes == 0 ? kAttrNormal : attributes;
}

std::optional<FindEntry> EntryOf(const std::string& host, std::u16string name) {
  struct stat st;
  if (::stat(host.c_str(), &st) != 0) return std::nullopt;
  FindEntry entry;
  entry.name = std::move(name);
  entry.attributes = AttributesOf(host, st);
  entry.size = S_ISDIR(st.st_mode) ? 0 : static_cast<std::uint64_t>(st.st_size);
  return entry;
}

// Access time left alone, modification time from a FILETIME.
struct Times {
  struct timespec value[2];
};
Times TimesOf(std::uint64_t fileTime) {
  const std::int64_t ticks = static_cast<std::int64_t>(fileTime / kTicksPerSecond);
  Times times;
  times.value[0].tv_sec = 0;
  times.value[0].tv_nsec = UTIME_OMIT;
  times.value[1].tv_sec = static_cast<time_t>(ticks - kFileTimeEpochSeconds);
  times.value[1].tv_nsec = static_cast<long>(fileTime % kTicksPerSecond) * 100;
  return times;
}

}  // namespace

std::optional<FindEntry> PosixPlatform::FindFirst(const std::u16string& pattern) {
  std::optional<std::vector<FindEntry>> all = FindAll(pattern);
  if (!all || all->empty()) return std::nullopt;
  return std::move(all->front());
}

std::optional<std::vector<FindEntry>> PosixPlatform::FindAll(const std::u16string& pattern) {
  // FindFirstFileA fails on an empty pattern and on one that ends in a
  // separator.
  if (pattern.empty() || IsSeparator(pattern.back()) || pattern.size() >= 260) {
    return std::nullopt;
  }
  std::size_t split = pattern.find_last_of(u"\\/");
  std::u16string folder;
  std::u16string name;
  if (split != std::u16string::npos) {
    folder = pattern.substr(0, split + 1);
    name = pattern.substr(split + 1);
  } else if (pattern.size() >= 2 && pattern[1] == u':') {
    folder = pattern.substr(0, 2);
    name = pattern.substr(2);
  } else {
    name = pattern;
  }
  if (name.empty()) return std::nullopt;

  if (!HasWildcard(name)) {
    bool root = false;
    const std::optional<std::string> host = ToHostPath(pattern, &root);
    // A drive's root has no entry of its own.
    if (!host || root) return std::nullopt;
    std::optional<FindEntry> entry = EntryOf(*host, FromUtf8(HostBaseName(*host)));
    if (!entry) return std::nullopt;
    return std::vector<FindEntry>{std::move(*entry)};
  }

  bool root = false;
  const std::optional<std::string> hostFolder =
      folder.empty() ? std::optional<std::string>(".") : ToHostPath(folder, &root);
  if (!hostFolder) return std::nullopt;
  DIR* dir = ::opendir(hostFolder->c_str());
  if (dir == nullptr) return std::nullopt;
  std::vector<std::pair<std::u16string, std::string>> names;
  while (const dirent* item = ::readdir(dir)) {
    const std::string hostName = item->d_name;
    if (hostName == "." || hostName == "..") continue;
    std::u16string windowsName = FromUtf8(hostName);
    if (MatchesWildcard(name, windowsName)) names.emplace_back(std::move(windowsName), hostName);
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) {
    const std::u16string& x = a.first;
    const std::u16string& y = b.first;
    const std::size_t n = std::min(x.size(), y.size());
    for (std::size_t i = 0; i < n; ++i) {
      const char16_t fx = FoldCase(x[i]);
      const char16_t fy = FoldCase(y[i]);
      if (fx != fy) return fx < fy;
    }
    return x.size() != y.size() ? x.size() < y.size() : x < y;
  });

  std::vector<FindEntry> entries;
  // Windows lists a folder's "." and ".." first, except in a drive's root.
  if (!root) {
    for (const char16_t* dots : {u".", u".."}) {
      if (!MatchesWildcard(name, dots)) continue;
      const std::string host = *hostFolder + (dots[1] == u'.' ? "/.." : "/.");
      if (std::optional<FindEntry> entry = EntryOf(host, dots))
        entries.push_back(std::move(*entry));
    }
  }
  for (auto& [windowsName, hostName] : names) {
    const std::string host = *hostFolder + "/" + hostName;
    if (std::optional<FindEntry> entry = EntryOf(host, std::move(windowsName))) {
      entries.push_back(std::move(*entry));
    }
  }
  if (entries.empty()) return std::nullopt;
  return entries;
}

bool PosixPlatform::CreateFolder(const std::u16string& path) {
  const std::optional<std::string> host = ToHostPath(path);
  if (!host || confinement_.Refuses(*host)) return false;
  if (confinement_.Closes(*host)) return MakeClosedFolder(*host);
  return ::mkdir(host->c_str(), 0777) == 0;
}

bool PosixPlatform::SetAttributes(const std::u16string& path, std::uint32_t attributes) {
  const std::optional<std::string> host = ToHostPath(path);
  struct stat st;
  if (!host || HasWildcard(path) || confinement_.Refuses(*host) || ::stat(host->c_str(), &st) != 0)
    return false;
  if (!S_ISDIR(st.st_mode)) {
    mode_t mode = st.st_mode & 07777;
    if ((attributes & kAttrReadOnly) != 0) {
      mode &= ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
    } else if (IsReadOnlyMode(mode)) {
      mode |= S_IWUSR | (0222 & ~CurrentUmask());
    }
    if (mode != (st.st_mode & 07777) && ::chmod(host->c_str(), mode) != 0) return false;
  }
  char text[16];
  std::snprintf(text, sizeof text, "0x%x", attributes & ~kDerivedBits);
  if (::setxattr(host->c_str(), kDosAttribName, text, std::strlen(text), 0) != 0) {
    // A file system without user extended attributes keeps read-only (the
    // permission bits) but cannot keep hidden or system.
    if (errno != ENOTSUP && errno != EPERM) return false;
  }
  return true;
}

bool PosixPlatform::RemoveFile(const std::u16string& path) {
  const std::optional<std::string> host = ToHostPath(path);
  struct stat st;
  if (!host || HasWildcard(path) || confinement_.Refuses(*host) || ::lstat(host->c_str(), &st) != 0)
    return false;
  if (S_ISDIR(st.st_mode)) return false;
  // DeleteFileA refuses read-only files.
  if (S_ISREG(st.st_mode) && IsReadOnlyMode(st.st_mode)) return false;
  return ::unlink(host->c_str()) == 0;
}

std::optional<Bytes> PosixPlatform::ReadFile(const std::u16string& path, std::size_t maxSize) {
  const std::optional<std::string> host = ToHostPath(path);
  if (!host || HasWildcard(path)) return std::nullopt;
  const int fd = ::open(host->c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st;
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  if (static_cast<std::uint64_t>(st.st_size) > maxSize) {
    ::close(fd);
    return std::nullopt;
  }
  Bytes data;
  data.reserve(static_cast<std::size_t>(st.st_size));
  std::uint8_t buffer[65536];
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0) {
    // Grown since it was measured: past the bound, nothing more is taken.
    if (static_cast<std::size_t>(n) > maxSize - data.size()) {
      ::close(fd);
      return std::nullopt;
    }
    data.insert(data.end(), buffer, buffer + n);
  }
  ::close(fd);
  if (n < 0) return std::nullopt;
  return data;
}

bool PosixPlatform::WriteFile(const std::u16string& path, ByteView data,
                              std::uint64_t lastWriteTime) {
  const std::optional<std::string> host = ToHostPath(path);
  if (!host || HasWildcard(path) || confinement_.Refuses(*host)) return false;
  struct stat st;
  if (::stat(host->c_str(), &st) == 0) {
    // CreateFileA cannot open a folder or a read-only file for writing.
    if (S_ISDIR(st.st_mode) || IsReadOnlyMode(st.st_mode)) return false;
  }
  // A link put in the file's place after the look above is not followed.
  const int noFollow = confinement_.Covers(*host) ? O_NOFOLLOW : 0;
  const int fd = ::open(host->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | noFollow, 0666);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, data.data(), data.size());
  if (ok && lastWriteTime != 0) {
    const Times times = TimesOf(lastWriteTime);
    ::futimens(fd, times.value);
  }
  return ::close(fd) == 0 && ok;
}

bool PosixPlatform::SetLastWriteTime(const std::u16string& path, std::uint64_t fileTime) {
  const std::optional<std::string> host = ToHostPath(path);
  if (!host || HasWildcard(path) || confinement_.Refuses(*host)) return false;
  const Times times = TimesOf(fileTime);
  const int noFollow = confinement_.Covers(*host) ? AT_SYMLINK_NOFOLLOW : 0;
  return ::utimensat(AT_FDCWD, host->c_str(), times.value, noFollow) == 0;
}

// Through the descriptor opened when the back end started.
std::optional<Bytes> PosixPlatform::ReadOwnFile(const std::u16string& /*path*/,
                                                std::size_t maxSize) {
  if (ownFile_ < 0) return std::nullopt;
  return ReadWholeFile(ownFile_, maxSize);
}

std::unique_ptr<LogFile> PosixPlatform::CreateLog(const std::u16string& path) {
  const std::optional<std::string> host = ToHostPath(path);
  return host ? CreateLogFile(*host) : nullptr;
}

void PosixPlatform::ConfineChanges(const std::u16string& folder) {
  confinement_.Set(folder);
}

bool PosixPlatform::IsLink(const std::u16string& path) {
  const std::optional<std::string> host = ToHostPath(path);
  return host && IsSymbolicLink(*host);
}

bool PosixPlatform::OnlyAdministratorsWrite(const std::u16string& folder) {
  const std::optional<std::string> host = ToHostPath(folder);
  return host && OnlyOwnerWrites(*host);
}

bool PosixPlatform::CreateProtectedFolder(const std::u16string& path) {
  const std::optional<std::string> host = ToHostPath(path);
  return host && MakeClosedFolder(*host);
}

bool PosixPlatform::RemoveFolder(const std::u16string& path) {
  const std::optional<std::string> host = ToHostPath(path);
  return host && !HasWildcard(path) && ::rmdir(host->c_str()) == 0;
}

}  // namespace veziv::posix
