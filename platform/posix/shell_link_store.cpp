#include "platform/posix/shell_link_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

#include "platform/posix/host_paths.h"
#include "platform/posix/shell_link_format.h"
#include "platform/posix/write_all.h"

namespace veziv::posix {
namespace {

// The ANSI entry points take no path of MAX_PATH characters or more.
constexpr std::size_t kMaxPath = 260;
constexpr std::int64_t kFileTimeEpochSeconds = 11644473600LL;  // 1601 to 1970
constexpr std::uint64_t kTicksPerSecond = 10000000;            // FILETIME counts 100 ns

std::u16string UpToNul(const std::u16string& text) {
  return text.substr(0, text.find(u'\0'));
}

std::uint64_t FileTimeOf(const struct timespec& t) {
  if (t.tv_sec < -kFileTimeEpochSeconds) return 0;
  return static_cast<std::uint64_t>(t.tv_sec + kFileTimeEpochSeconds) * kTicksPerSecond +
         static_cast<std::uint64_t>(t.tv_nsec) / 100;
}

// FAT keeps local time from 1980 on, in two-second steps.
DosDateTime DosOf(const struct timespec& t) {
  std::tm local = {};
  const std::time_t seconds = t.tv_sec;
  if (::localtime_r(&seconds, &local) == nullptr || local.tm_year < 80 || local.tm_year > 207) {
    return DosDateTime{};
  }
  DosDateTime dos;
  dos.date = static_cast<std::uint16_t>(((local.tm_year - 80) << 9) | ((local.tm_mon + 1) << 5) |
                                        local.tm_mday);
  dos.time =
      static_cast<std::uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
  return dos;
}

std::optional<LinkItemFacts> FactsOf(std::u16string_view windowsPath) {
  const std::optional<std::string> host = ToHostPath(windowsPath);
  struct stat st;
  if (!host || ::stat(host->c_str(), &st) != 0) return std::nullopt;
  LinkItemFacts facts;
  facts.folder = S_ISDIR(st.st_mode);
  if (facts.folder) {
    facts.attributes = kAttrDirectory;
  } else {
    // Windows marks files for archiving; read-only is the lack of write bits.
    facts.attributes = kAttrArchive;
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) facts.attributes |= kAttrReadOnly;
    facts.size = static_cast<std::uint64_t>(st.st_size);
  }
  // A Unix file system keeps no creation time; the status change is the
  // nearest, as Wine reports it too.
  facts.creationTime = FileTimeOf(st.st_ctim);
  facts.accessTime = FileTimeOf(st.st_atim);
  facts.writeTime = FileTimeOf(st.st_mtim);
  facts.creation = DosOf(st.st_ctim);
  facts.access = DosOf(st.st_atim);
  facts.write = DosOf(st.st_mtim);
  return facts;
}

std::optional<ShellLinkContent> ContentOf(Platform& system, const ShellLinkProperties& link) {
  const std::string target = system.ToAnsi(UpToNul(link.Target));
  const std::optional<LinkTargetPath> path = ParseLinkTarget(system.FromAnsi(target));
  if (!path) return std::nullopt;

  ShellLinkContent content;
  content.drive = path->drive;
  content.localPath = system.ToAnsi(path->path);
  if (content.localPath.size() >= kMaxPath) return std::nullopt;
  std::u16string walked{path->drive, u':'};
  for (const std::u16string& name : path->names) {
    walked += u'\\';
    walked += name;
    content.items.push_back(LinkItem{name, system.ToAnsi(name), FactsOf(walked)});
  }
  content.workingFolder = system.ToAnsi(UpToNul(link.WorkingFolder));
  content.arguments = system.ToAnsi(UpToNul(link.Arguments));
  content.description = system.ToAnsi(UpToNul(link.Description));
  content.iconFile = system.ToAnsi(UpToNul(link.IconFile));
  content.iconIndex = link.IconIndex;
  content.showCommand = link.ShowCommand;
  return content;
}

// A new, empty file beside `host` that nobody else has opened.
int CreateTemporary(const std::string& folder, std::string& name) {
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[48];
    std::snprintf(suffix, sizeof suffix, "/.lnk-%ld-%u.tmp", static_cast<long>(::getpid()),
                  counter++);
    name = folder + suffix;
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

bool StoreShellLink(Platform& system, const ShellLinkProperties& link) {
  const std::optional<ShellLinkContent> content = ContentOf(system, link);
  if (!content) return false;
  const std::optional<Bytes> bytes = ComposeShellLink(*content);
  if (!bytes) return false;

  const std::optional<std::string> host = ToHostPath(UpToNul(link.LinkFile));
  if (!host) return false;
  struct stat st;
  if (::stat(host->c_str(), &st) == 0) {
    // The shell opens the file for writing: a folder or a read-only file
    // refuses that.
    if (S_ISDIR(st.st_mode) || (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return false;
  }
  const std::size_t slash = host->rfind('/');
  const std::string folder = slash == 0 ? "/" : host->substr(0, slash);

  // Written beside the link and renamed over it, so that a reader never
  // sees half a file and a failure leaves the old one, or none, in place.
  std::string temporary;
  const int fd = CreateTemporary(folder, temporary);
  if (fd < 0) return false;
  const bool written = WriteAll(fd, bytes->data(), bytes->size());
  const bool closed = ::close(fd) == 0;
  if (!written || !closed || ::rename(temporary.c_str(), host->c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace veziv::posix
