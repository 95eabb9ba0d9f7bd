// The POSIX stand-in for the Windows services the installer uses.
//
// Paths go through host_paths (a Wine-style prefix), text through
// code_pages. Attributes follow Wine's conventions so that the native build
// and the Windows build under Wine read each other's files the same way:
// read-only is the absence of write permission on files, and the whole
// attribute word is kept as text "0x..." in the extended attribute
// user.DOSATTRIB (Wine itself reads only hidden and system from it).
// Folders keep read-only in the extended attribute alone: on Windows the bit
// does not stop anyone writing into a folder, and here it must not either.

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "base/text.h"
#include "platform/code_pages.h"
#include "platform/embedded_resources.h"
#include "platform/platform.h"
#include "platform/posix/code_pages.h"
#include "platform/posix/host_paths.h"
#include "platform/posix/log_file.h"
#include "platform/posix/no_follow.h"
#include "platform/posix/own_file.h"
#include "platform/posix/shell_link_store.h"

extern char** environ;

namespace veziv {
namespace {

using posix::ToHostPath;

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

std::string BaseName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::optional<std::string> ReadSmallFile(const char* path) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string data;
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
    data.append(buffer, static_cast<std::size_t>(n));
  ::close(fd);
  if (n < 0) return std::nullopt;
  return data;
}

std::optional<std::string> ReadLink(const std::string& path) {
  char buffer[4096];
  const ssize_t n = ::readlink(path.c_str(), buffer, sizeof buffer - 1);
  if (n <= 0) return std::nullopt;
  std::string target(buffer, static_cast<std::size_t>(n));
  constexpr std::string_view kDeleted = " (deleted)";
  if (target.size() > kDeleted.size() &&
      target.compare(target.size() - kDeleted.size(), kDeleted.size(), kDeleted) == 0) {
    target.resize(target.size() - kDeleted.size());
  }
  return target;
}

std::vector<std::string> SplitNul(const std::string& data) {
  std::vector<std::string> parts;
  std::size_t pos = 0;
  while (pos < data.size()) {
    std::size_t end = data.find('\0', pos);
    if (end == std::string::npos) end = data.size();
    parts.push_back(data.substr(pos, end - pos));
    pos = end + 1;
  }
  return parts;
}

// The locale the system's defaults follow, as Wine takes it.
std::string LocaleName() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && value[0] != '\0') return value;
  }
  return "C";
}

struct Language {
  const char* locale;  // "ll_CC" or "ll"
  std::uint16_t id;
  const char16_t* name;  // as Wine's VerLanguageNameA words it
};

constexpr Language kLanguages[] = {
    {"en_US", 0x0409, u"English (United States)"},
    {"en_GB", 0x0809, u"English"},
    {"en_AU", 0x0C09, u"English"},
    {"en_CA", 0x1009, u"English"},
    {"en", 0x0409, u"English (United States)"},
    {"ru", 0x0419, u"Russian"},
    {"de_CH", 0x0807, u"German"},
    {"de_AT", 0x0C07, u"German"},
    {"de_LU", 0x1007, u"German"},
    {"de_LI", 0x1407, u"German"},
    {"de", 0x0407, u"German"},
    {"uk", 0x0422, u"Ukrainian"},
    {"be", 0x0423, u"Belarusian"},
    {"fr", 0x040C, u"French"},
    {"es", 0x0C0A, u"Spanish"},
    {"it", 0x0410, u"Italian"},
    {"pl", 0x0415, u"Polish"},
};

// Splits a Windows command line into arguments the way the C runtime does:
// blanks separate outside quotes; 2n backslashes before a quote give n and
// the quote toggles, 2n+1 give n and a literal quote.
std::vector<std::u16string> SplitCommandLine(std::u16string_view line) {
  std::vector<std::u16string> args;
  std::size_t i = 0;
  while (true) {
    while (i < line.size() && (line[i] == u' ' || line[i] == u'\t')) ++i;
    if (i >= line.size()) break;
    std::u16string arg;
    bool quoted = false;
    while (i < line.size() && (quoted || (line[i] != u' ' && line[i] != u'\t'))) {
      if (line[i] == u'\\') {
        std::size_t run = 0;
        while (i < line.size() && line[i] == u'\\') ++run, ++i;
        if (i < line.size() && line[i] == u'"') {
          arg.append(run / 2, u'\\');
          if (run % 2 == 1) {
            arg.push_back(u'"');
            ++i;
          }
        } else {
          arg.append(run, u'\\');
        }
      } else if (line[i] == u'"') {
        if (quoted && i + 1 < line.size() && line[i + 1] == u'"') {
          arg.push_back(u'"');
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
      } else {
        arg.push_back(line[i++]);
      }
    }
    args.push_back(std::move(arg));
  }
  return args;
}

bool IsRegularFile(const std::string& host) {
  struct stat st;
  return ::stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool LooksLikeWindowsPath(std::u16string_view path) {
  return (path.size() >= 2 && path[1] == u':') || path.find(u'\\') != std::u16string_view::npos;
}

std::optional<std::string> FindOnPath(const char* program) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return std::nullopt;
  std::string list = path;
  std::size_t pos = 0;
  while (pos <= list.size()) {
    std::size_t end = list.find(':', pos);
    if (end == std::string::npos) end = list.size();
    const std::string folder = list.substr(pos, end - pos);
    if (!folder.empty()) {
      const std::string candidate = folder + "/" + program;
      if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    pos = end + 1;
  }
  return std::nullopt;
}

class PosixPlatform final : public Platform {
 public:
  std::optional<FindEntry> FindFirst(const std::u16string& pattern) override {
    std::optional<std::vector<FindEntry>> all = FindAll(pattern);
    if (!all || all->empty()) return std::nullopt;
    return std::move(all->front());
  }

  std::optional<std::vector<FindEntry>> FindAll(const std::u16string& pattern) override {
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
      std::optional<FindEntry> entry = EntryOf(*host, FromUtf8(BaseName(*host)));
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
      if (posix::MatchesWildcard(name, windowsName))
        names.emplace_back(std::move(windowsName), hostName);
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
        if (!posix::MatchesWildcard(name, dots)) continue;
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

  bool CreateFolder(const std::u16string& path) override {
    const std::optional<std::string> host = ToHostPath(path);
    if (!host || confinement_.Refuses(*host)) return false;
    if (confinement_.Closes(*host)) return posix::MakeClosedFolder(*host);
    return ::mkdir(host->c_str(), 0777) == 0;
  }

  bool SetAttributes(const std::u16string& path, std::uint32_t attributes) override {
    const std::optional<std::string> host = ToHostPath(path);
    struct stat st;
    if (!host || HasWildcard(path) || confinement_.Refuses(*host) ||
        ::stat(host->c_str(), &st) != 0)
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

  bool RemoveFile(const std::u16string& path) override {
    const std::optional<std::string> host = ToHostPath(path);
    struct stat st;
    if (!host || HasWildcard(path) || confinement_.Refuses(*host) ||
        ::lstat(host->c_str(), &st) != 0)
      return false;
    if (S_ISDIR(st.st_mode)) return false;
    // DeleteFileA refuses read-only files.
    if (S_ISREG(st.st_mode) && IsReadOnlyMode(st.st_mode)) return false;
    return ::unlink(host->c_str()) == 0;
  }

  std::optional<Bytes> ReadFile(const std::u16string& path,
                                std::size_t maxSize = kAnySize) override {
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

  bool WriteFile(const std::u16string& path, ByteView data,
                 std::uint64_t lastWriteTime = 0) override {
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
    std::size_t done = 0;
    bool ok = true;
    while (done < data.size()) {
      const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        ok = false;
        break;
      }
      done += static_cast<std::size_t>(n);
    }
    if (ok && lastWriteTime != 0) {
      const Times times = TimesOf(lastWriteTime);
      ::futimens(fd, times.value);
    }
    return ::close(fd) == 0 && ok;
  }

  // Through the descriptor opened when the back end started.
  std::optional<Bytes> ReadOwnFile(const std::u16string& /*path*/, std::size_t maxSize) override {
    if (ownFile_ < 0) return std::nullopt;
    return posix::ReadWholeFile(ownFile_, maxSize);
  }

  std::unique_ptr<LogFile> CreateLog(const std::u16string& path) override {
    const std::optional<std::string> host = ToHostPath(path);
    return host ? posix::CreateLogFile(*host) : nullptr;
  }

  bool SetLastWriteTime(const std::u16string& path, std::uint64_t fileTime) override {
    const std::optional<std::string> host = ToHostPath(path);
    if (!host || HasWildcard(path) || confinement_.Refuses(*host)) return false;
    const Times times = TimesOf(fileTime);
    const int noFollow = confinement_.Covers(*host) ? AT_SYMLINK_NOFOLLOW : 0;
    return ::utimensat(AT_FDCWD, host->c_str(), times.value, noFollow) == 0;
  }

  // Access time left alone, modification time from a FILETIME.
  struct Times {
    struct timespec value[2];
  };
  static Times TimesOf(std::uint64_t fileTime) {
    const std::int64_t ticks = static_cast<std::int64_t>(fileTime / kTicksPerSecond);
    Times times;
    times.value[0].tv_sec = 0;
    times.value[0].tv_nsec = UTIME_OMIT;
    times.value[1].tv_sec = static_cast<time_t>(ticks - kFileTimeEpochSeconds);
    times.value[1].tv_nsec = static_cast<long>(fileTime % kTicksPerSecond) * 100;
    return times;
  }

  void ConfineChanges(const std::u16string& folder) override { confinement_.Set(folder); }
  bool IsLink(const std::u16string& path) override {
    const std::optional<std::string> host = ToHostPath(path);
    return host && posix::IsSymbolicLink(*host);
  }
  bool OnlyAdministratorsWrite(const std::u16string& folder) override {
    const std::optional<std::string> host = ToHostPath(folder);
    return host && posix::OnlyOwnerWrites(*host);
  }
  bool CreateProtectedFolder(const std::u16string& path) override {
    const std::optional<std::string> host = ToHostPath(path);
    return host && posix::MakeClosedFolder(*host);
  }
  bool RemoveFolder(const std::u16string& path) override {
    const std::optional<std::string> host = ToHostPath(path);
    return host && !HasWildcard(path) && ::rmdir(host->c_str()) == 0;
  }

  std::uint32_t AnsiCodePage() override {
    if (codePage_ == 0) codePage_ = posix::ChooseAnsiCodePage();
    return codePage_;
  }
  std::string ToAnsi(std::u16string_view text) override { return EncodeAnsi(AnsiCodePage(), text); }
  std::u16string FromAnsi(std::string_view bytes) override {
    return DecodeAnsi(AnsiCodePage(), bytes);
  }

  // A Unix shell has already split the command line; the arguments are
  // joined again with single blanks and otherwise left as they are, so a
  // Windows command line is best passed as one quoted argument:
  //   ./setup '/s d="D:\Apps\Tool"'
  std::u16string CommandLineArguments() override {
    const std::optional<std::string> data = ReadSmallFile("/proc/self/cmdline");
    if (!data) return std::u16string();
    const std::vector<std::string> argv = SplitNul(*data);
    std::string joined;
    for (std::size_t i = 1; i < argv.size(); ++i) {
      if (i > 1) joined += ' ';
      joined += argv[i];
    }
    return FromUtf8(joined);
  }

  std::u16string EnvironmentEntry(int index) override {
    if (index < 1 || environ == nullptr) return std::u16string();
    for (int i = 1; environ[i - 1] != nullptr; ++i) {
      if (i == index) return FromUtf8(environ[i - 1]);
    }
    return std::u16string();
  }

  std::u16string SpecialFolder(int csidl) override;

  std::uint32_t PlatformId() override { return 2; }  // the NT family

  // Everything the installer writes lands inside the Wine prefix or in
  // folders the user named, all owned by this user: there is no
  // administrator to be.
  std::int32_t IsUserAdmin() override { return 1; }

  bool ClaimSingleInstance() override {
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

  std::u16string ExecutableFolder() override {
    const std::optional<std::string> exe = ReadLink("/proc/self/exe");
    if (!exe) return std::u16string();
    const std::size_t slash = exe->rfind('/');
    const std::string folder =
        slash == 0 || slash == std::string::npos ? "/" : exe->substr(0, slash);
    return posix::ToWindowsPath(folder);
  }

  std::u16string ExecutableBaseName() override {
    const std::optional<std::string> exe = ReadLink("/proc/self/exe");
    if (!exe) return std::u16string();
    std::string name = BaseName(*exe);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    return FromUtf8(name);
  }

  std::uint16_t SystemDefaultLangId() override {
    if (const char* forced = std::getenv("VEZIV_LANGID")) {
      char* end = nullptr;
      const unsigned long id = std::strtoul(forced, &end, 0);
      if (end != forced && id <= 0xFFFF) return static_cast<std::uint16_t>(id);
    }
    const std::string locale = LocaleName();
    for (const Language& language : kLanguages) {
      const std::size_t n = std::strlen(language.locale);
      if (locale.compare(0, n, language.locale) == 0 &&
          (locale.size() == n || locale[n] == '_' || locale[n] == '.' || locale[n] == '@')) {
        return language.id;
      }
    }
    return 0x0409;
  }

  std::u16string LanguageName(std::uint32_t langId) override {
    for (const Language& language : kLanguages) {
      if (language.id == langId) return language.name;
    }
    return std::u16string();
  }

  std::optional<std::vector<ProcessEntry>> ProcessSnapshot() override {
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr) return std::nullopt;
    std::vector<ProcessEntry> processes;
    while (const dirent* item = ::readdir(proc)) {
      char* end = nullptr;
      const unsigned long pid = std::strtoul(item->d_name, &end, 10);
      if (end == item->d_name || *end != '\0') continue;
      const std::string base = std::string("/proc/") + item->d_name;
      std::u16string name = ProcessName(base);
      if (name.empty()) continue;  // gone meanwhile
      processes.push_back(ProcessEntry{static_cast<std::uint32_t>(pid), std::move(name)});
    }
    ::closedir(proc);
    return processes;
  }

  std::uint32_t CurrentProcessId() override { return static_cast<std::uint32_t>(::getpid()); }

  std::uint32_t StartProcess(const std::u16string& commandLine, int /*windowStyle*/) override;

  bool WaitForProcessEnd(std::uint32_t pid, std::uint32_t timeoutMs) override {
    // Our own children are reaped here; anything else is watched until it
    // leaves the process table.
    const pid_t child = static_cast<pid_t>(pid);
    for (std::uint32_t waited = 0;; waited += 10) {
      int status = 0;
      const pid_t done = ::waitpid(child, &status, WNOHANG);
      if (done == child) return true;
      if (done < 0 && ::kill(child, 0) != 0 && errno == ESRCH) return true;
      if (waited >= timeoutMs) return false;
      ::usleep(10000);
    }
  }

  LocalDate Today() override {
    const std::time_t now = std::time(nullptr);
    std::tm local = {};
    ::localtime_r(&now, &local);
    return LocalDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
  }

  // No shell link object here: our own writer of its file format.
  bool WriteShellLink(const ShellLinkProperties& link) override {
    return posix::StoreShellLink(*this, link);
  }

  int ShowMessage(const std::u16string& text, const std::u16string& title,
                  std::uint32_t flags) override {
    const char* icon = "";
    switch (flags & 0xF0) {
      case kMbIconError:
        icon = "[error] ";
        break;
      case kMbIconWarning:
        icon = "[warning] ";
        break;
      case kMbIconInformation:
        icon = "[information] ";
        break;
      case 0x20:
        icon = "[question] ";
        break;
      default:
        break;
    }
    // One line per box: line breaks of the text become blanks.
    std::u16string flat;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') continue;
      flat.push_back(text[i] == u'\r' || text[i] == u'\n' ? u' ' : text[i]);
    }
    std::fprintf(stderr, "%s%s: %s\n", icon, ToUtf8(title).c_str(), ToUtf8(flat).c_str());
    std::fflush(stderr);
    return kIdOk;
  }

  std::optional<Bytes> Resource(std::u16string_view type, int number) override {
    for (const EmbeddedResource& resource : EmbeddedResources()) {
      if (resource.number != number || resource.type == nullptr) continue;
      const std::u16string_view resourceType(resource.type);
      if (resourceType.size() != type.size() || !StartsWithNoCase(resourceType, type)) continue;
      return Bytes(resource.data, resource.data + resource.size);
    }
    return std::nullopt;
  }

  // There is no winmm.dll in the prefix's system folder for the native
  // build, so the window never asks for the sound; nothing to play.
  void PlayResourceSound(int /*number*/) override {}
  void WriteDiagnostic(std::u16string_view line) override {
    std::fprintf(stderr, "%s\n", ToUtf8(line).c_str());
  }
  // The native build has no window.
  void ProcessPendingMessages() override {}
  bool RunWindow(WindowEvents& /*events*/) override { return false; }
  std::u16string BrowseForFolder(std::uintptr_t /*owner*/, const std::u16string& /*title*/,
                                 const std::u16string& /*initialFolder*/) override {
    return {};
  }

 private:
  static mode_t CurrentUmask() {
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
  }

  // The executable name as a Windows snapshot would show it: for a Windows
  // program run by Wine its .exe (Wine puts the Windows path of the program
  // in argv[0]), for anything else the base name of the executable.
  static std::u16string ProcessName(const std::string& procDir) {
    const std::optional<std::string> cmdline = ReadSmallFile((procDir + "/cmdline").c_str());
    if (cmdline && !cmdline->empty()) {
      const std::string argv0 = cmdline->substr(0, cmdline->find('\0'));
      const std::u16string program = FromUtf8(argv0);
      if (EndsWithNoCase(program, u".exe")) {
        const std::size_t slash = program.find_last_of(u"\\/");
        return slash == std::u16string::npos ? program : program.substr(slash + 1);
      }
    }
    if (const std::optional<std::string> exe = ReadLink(procDir + "/exe")) {
      return FromUtf8(BaseName(*exe));
    }
    // Other users' processes and kernel threads: the kernel's short name.
    std::optional<std::string> comm = ReadSmallFile((procDir + "/comm").c_str());
    if (!comm) return std::u16string();
    while (!comm->empty() && comm->back() == '\n') comm->pop_back();
    return FromUtf8(*comm);
  }

  std::uint32_t codePage_ = 0;
  int instanceLock_ = -1;
  int ownFile_ = posix::OpenOwnFile();  // held to the end of the process
  posix::Confinement confinement_;
};

// --- Special folders ----------------------------------------------------------

enum class Root { kDrive, kProfile, kPublic, kRoaming, kLocal, kProgramData };

struct FolderRule {
  int csidl;
  Root root;
  const char16_t* path;  // below the root
};

// Where Wine 8 puts each folder it knows (Windows 7 and later layout).
constexpr FolderRule kFolders[] = {
    {0x00, Root::kProfile, u"Desktop"},
    {0x02, Root::kRoaming, u"Microsoft\\Windows\\Start Menu\\Programs"},
    {0x05, Root::kProfile, u"Documents"},
    {0x06, Root::kProfile, u"Favorites"},
    {0x07, Root::kRoaming, u"Microsoft\\Windows\\Start Menu\\Programs\\StartUp"},
    {0x08, Root::kRoaming, u"Microsoft\\Windows\\Recent"},
    {0x09, Root::kRoaming, u"Microsoft\\Windows\\SendTo"},
    {0x0B, Root::kRoaming, u"Microsoft\\Windows\\Start Menu"},
    {0x0D, Root::kProfile, u"Music"},
    {0x0E, Root::kProfile, u"Videos"},
    {0x10, Root::kProfile, u"Desktop"},
    {0x13, Root::kRoaming, u"Microsoft\\Windows\\Network Shortcuts"},
    {0x14, Root::kDrive, u"windows\\Fonts"},
    {0x15, Root::kRoaming, u"Microsoft\\Windows\\Templates"},
    {0x16, Root::kProgramData, u"Microsoft\\Windows\\Start Menu"},
    {0x17, Root::kProgramData, u"Microsoft\\Windows\\Start Menu\\Programs"},
    {0x18, Root::kProgramData, u"Microsoft\\Windows\\Start Menu\\Programs\\StartUp"},
    {0x19, Root::kPublic, u"Desktop"},
    {0x1A, Root::kRoaming, u""},
    {0x1B, Root::kRoaming, u"Microsoft\\Windows\\Printer Shortcuts"},
    {0x1C, Root::kLocal, u""},
    {0x1F, Root::kProfile, u"Favorites"},
    {0x20, Root::kLocal, u"Microsoft\\Windows\\INetCache"},
    {0x21, Root::kLocal, u"Microsoft\\Windows\\INetCookies"},
    {0x22, Root::kLocal, u"Microsoft\\Windows\\History"},
    {0x23, Root::kProgramData, u""},
    {0x24, Root::kDrive, u"windows"},
    {0x25, Root::kDrive, u"windows\\system32"},
    {0x26, Root::kDrive, u"Program Files"},
    {0x27, Root::kProfile, u"Pictures"},
    {0x28, Root::kProfile, u""},
    {0x29, Root::kDrive, u"windows\\system32"},
    {0x2A, Root::kDrive, u"Program Files"},
    {0x2B, Root::kDrive, u"Program Files\\Common Files"},
    {0x2C, Root::kDrive, u"Program Files\\Common Files"},
    {0x2D, Root::kProgramData, u"Microsoft\\Windows\\Templates"},
    {0x2E, Root::kPublic, u"Documents"},
    {0x2F, Root::kProgramData, u"Microsoft\\Windows\\Start Menu\\Programs\\Administrative Tools"},
    {0x30, Root::kRoaming, u"Microsoft\\Windows\\Start Menu\\Programs\\Administrative Tools"},
    {0x35, Root::kPublic, u"Music"},
    {0x36, Root::kPublic, u"Pictures"},
    {0x37, Root::kPublic, u"Videos"},
    {0x38, Root::kDrive, u"windows\\resources"},
};

std::u16string UserName() {
  if (const struct passwd* user = ::getpwuid(::getuid())) {
    if (user->pw_name != nullptr && user->pw_name[0] != '\0') return FromUtf8(user->pw_name);
  }
  const char* name = std::getenv("USER");
  return FromUtf8(name != nullptr && name[0] != '\0' ? name : "user");
}

std::u16string PosixPlatform::SpecialFolder(int csidl) {
  for (const FolderRule& rule : kFolders) {
    if (rule.csidl != csidl) continue;
    std::u16string root;
    switch (rule.root) {
      case Root::kDrive:
        root = u"C:";
        break;
      case Root::kProfile:
        root = u"C:\\users\\" + UserName();
        break;
      case Root::kPublic:
        root = u"C:\\users\\Public";
        break;
      case Root::kRoaming:
        root = u"C:\\users\\" + UserName() + u"\\AppData\\Roaming";
        break;
      case Root::kLocal:
        root = u"C:\\users\\" + UserName() + u"\\AppData\\Local";
        break;
      case Root::kProgramData:
        root = u"C:\\ProgramData";
        break;
    }
    const std::u16string_view below(rule.path);
    return below.empty() ? root : root + u"\\" + std::u16string(below);
  }
  return std::u16string();
}

// --- Starting programs ------------------------------------------------------

std::uint32_t PosixPlatform::StartProcess(const std::u16string& commandLine, int) {
  std::u16string program;
  std::u16string rest;
  const std::u16string line = TrimSpaces(commandLine);
  if (line.empty()) return 0;
  if (line[0] != u'"') {
    // An unquoted program path may hold blanks: like CreateProcessA, take
    // the shortest leading part that names an existing file.
    for (std::size_t end = line.find(u' ');; end = line.find(u' ', end + 1)) {
      const std::u16string candidate = line.substr(0, end);
      for (const std::u16string& name : {candidate, candidate + u".exe"}) {
        if (!LooksLikeWindowsPath(name)) continue;
        const std::optional<std::string> host = ToHostPath(name);
        if (host && IsRegularFile(*host)) {
          program = candidate;
          rest = end == std::u16string::npos ? std::u16string() : line.substr(end + 1);
          break;
        }
      }
      if (!program.empty() || end == std::u16string::npos) break;
    }
  }
  std::vector<std::u16string> args;
  if (program.empty()) {
    args = SplitCommandLine(line);
    if (args.empty()) return 0;
    program = args.front();
    args.erase(args.begin());
  } else {
    args = SplitCommandLine(rest);
  }

  if (LooksLikeWindowsPath(program)) {
    // CreateProcessA fails at once on a program file that is not there;
    // so does this, rather than leaving Wine to fail in the background.
    const std::optional<std::string> host = ToHostPath(program);
    const std::optional<std::string> withExe = ToHostPath(program + u".exe");
    if (!(host && IsRegularFile(*host)) && !(withExe && IsRegularFile(*withExe))) return 0;
  }

  std::vector<std::string> argv;
  const std::optional<std::string> wine =
      EndsWithNoCase(program, u".exe") ? FindOnPath("wine") : std::nullopt;
  if (wine) {
    // Wine resolves the Windows path against its own prefix.
    argv.push_back(*wine);
    argv.push_back(ToUtf8(program));
  } else if (LooksLikeWindowsPath(program)) {
    const std::optional<std::string> host = ToHostPath(program);
    if (!host) return 0;
    argv.push_back(*host);
  } else {
    argv.push_back(ToUtf8(program));
  }
  for (const std::u16string& arg : args) argv.push_back(ToUtf8(arg));

  std::vector<char*> pointers;
  for (std::string& arg : argv) pointers.push_back(arg.data());
  pointers.push_back(nullptr);
  pid_t pid = 0;
  if (::posix_spawnp(&pid, pointers[0], nullptr, nullptr, pointers.data(), environ) != 0) return 0;
  return static_cast<std::uint32_t>(pid);
}

}  // namespace

Platform& Platform::System() {
  static PosixPlatform system;
  return system;
}

}  // namespace veziv
