/*
 * Checks and converts host files, paths and times for the packer, and reads an installer back
 * through the installer's own payload reader and gzip decoder. ReadHostFile and ReadInstaller
 * measure a file before opening it, so an oversized or wrong kind of file is refused before
 * anything is allocated or read. Paths are passed to the platform layer as Windows paths built by
 * WindowsPathOf, and ReadInstaller swaps in a platform that leaves attributes alone for the one
 * ReadPayload call. Progress prints on standard error, throttled, and erases its line when it is
 * destroyed.
 */
#include "tools/pack/support.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "codec/gzip.h"
#include "install/payload.h"
#include "platform/forwarding_platform.h"
#include "shell/text.h"

namespace veziv::pack {
namespace {

// Windows FILETIME ticks (100 ns) from 1601-01-01 to 1970-01-01.
constexpr std::int64_t kUnixEpochTicks = 116444736000000000LL;

}  // namespace

std::string Concat(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (const std::string_view part : parts) text += part;
  return text;
}

std::string ReasonOf(const std::error_code& ec) {
  return ec.message();
}

std::string ErrnoReason() {
  return std::strerror(errno);
}

Bytes ReadHostFile(const std::filesystem::path& path, const std::string& shown,
                   std::uint64_t maxSize) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (ec) throw CommandError(shown + ": cannot read: " + ReasonOf(ec));
  if (fs::is_directory(status)) throw CommandError(shown + ": is a folder, not a file");
  if (!fs::is_regular_file(status)) throw CommandError(shown + ": is not a regular file");
  // Measuring before reading caps the allocation at maxSize, whatever the file holds.
  const std::uintmax_t size = fs::file_size(path, ec);
  if (ec) throw CommandError(shown + ": cannot read: " + ReasonOf(ec));
  if (size > maxSize)
    throw CommandError(shown + ": is " + std::to_string(size) + " bytes; at most " +
                       std::to_string(maxSize) + " can be used here");
  errno = 0;
  std::FILE* file = std::fopen(Utf8Of(path).c_str(), "rb");
  if (file == nullptr) throw CommandError(shown + ": cannot read: " + ErrnoReason());
  Bytes bytes(static_cast<std::size_t>(size));
  std::size_t got = bytes.empty() ? 0 : std::fread(bytes.data(), 1, bytes.size(), file);
  // One byte more than measured means the file grew since: read it as
  // changed, never beyond the bound.
  std::uint8_t extra;
  const bool grew = std::fread(&extra, 1, 1, file) == 1;
  const bool failed = std::ferror(file) != 0;
  const std::string reason = failed ? ErrnoReason() : std::string();
  std::fclose(file);
  if (failed) throw CommandError(shown + ": cannot read: " + reason);
  // A short read means the file shrank after it was measured; either way the bytes no longer match
  // the size that was checked.
  if (got != bytes.size() || grew) throw CommandError(shown + ": changed while it was read");
  return bytes;
}

std::string Utf8Of(const std::filesystem::path& path) {
  const std::u8string u8 = path.u8string();
  return std::string(u8.begin(), u8.end());
}

std::u16string WindowsPathOf(const std::filesystem::path& host) {
  std::u16string text = FromUtf8(Utf8Of(std::filesystem::absolute(host)));
  // A POSIX absolute path gains a drive: "/home/x" becomes "Z:\home\x".
  if (!text.empty() && text.front() == u'/') text = u"Z:" + text;
  for (char16_t& c : text) {
    if (c == u'/') c = u'\\';
  }
  return text;
}

std::u16string TargetPathOf(const std::string& argument) {
  // Only an ASCII letter followed by a colon counts as a drive. "C:/x" keeps its drive and becomes
  // "C:\x"; "x" or "/tmp" is resolved against the host's current folder by WindowsPathOf.
  const bool drive =
      argument.size() >= 2 && argument[1] == ':' &&
      ((argument[0] >= 'A' && argument[0] <= 'Z') || (argument[0] >= 'a' && argument[0] <= 'z'));
  if (!drive) return WindowsPathOf(argument);
  std::u16string text = FromUtf8(argument);
  for (char16_t& c : text) {
    if (c == u'/') c = u'\\';
  }
  return text;
}

std::uint64_t FileTimeOf(const std::filesystem::path& host) {
  using namespace std::chrono;
  const auto sys = file_clock::to_sys(std::filesystem::last_write_time(host));
  const std::int64_t ticks =
      duration_cast<nanoseconds>(sys.time_since_epoch()).count() / 100 + kUnixEpochTicks;
  return ticks > 0 ? static_cast<std::uint64_t>(ticks) : 1;  // 0 would mean "no time"
}

std::string FormatFileTime(std::uint64_t fileTime) {
  if (fileTime == 0) return "0";
  // Integer division truncates toward zero, so a time before 1970 leaves a negative remainder,
  // which the following lines move into the day before.
  const long long seconds = (static_cast<long long>(fileTime) - kUnixEpochTicks) / 10000000LL;
  // Civil date from days since 1970 (Howard Hinnant's algorithm).
  long long days = seconds / 86400, rest = seconds % 86400;
  // For example, seconds = -1 gives days = 0 and rest = -1, which becomes day -1 at 23:59:59.
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  days += 719468;
  const long long era = (days >= 0 ? days : days - 146096) / 146097;
  const long long doe = days - era * 146097;
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  const long long d = doy - (153 * mp + 2) / 5 + 1;
  const long long m = mp < 10 ? mp + 3 : mp - 9;
  const long long y = yoe + era * 400 + (m <= 2 ? 1 : 0);
  char text[40];
  std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld %02lld:%02lld:%02lld", y, m, d,
                rest / 3600, rest / 60 % 60, rest % 60);
  return text;
}

bool WildcardMatch(std::u16string_view pattern, std::u16string_view text) {
  // '?' matches any one character, and case is folded on both sides.
  auto same = [](char16_t p, char16_t t) {
    if (p == u'/') p = u'\\';
    return p == u'?' || FoldCase(p) == FoldCase(t);
  };
  // Greedy match with one backtrack point for the last '*'.
  std::size_t p = 0, t = 0, star = std::u16string_view::npos, mark = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == u'*') {
      star = p++;
      mark = t;
    } else if (p < pattern.size() && same(pattern[p], text[t])) {
      ++p;
      ++t;
    } else if (star != std::u16string_view::npos) {
      p = star + 1;
      t = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == u'*') ++p;
  return p == pattern.size();
}

Progress::Progress(const char* task)
    : task_(task), start_(std::chrono::steady_clock::now()), lastPrint_(start_) {}

// The progress line is erased, not ended: what follows on the terminal (a
// result, a refusal) stands on its own line.
Progress::~Progress() {
  if (printed_) std::fprintf(stderr, "\r%60s\r", "");
}

void Progress::Update(std::size_t done, std::size_t total, const char* unit) {
  const auto now = std::chrono::steady_clock::now();
  // Nothing is printed during the first second, so short tasks stay silent.
  if (now - start_ < std::chrono::seconds(1)) return;
  // Later lines come at most every 200 ms, except the final count, which is always shown.
  if (printed_ && now - lastPrint_ < std::chrono::milliseconds(200) && done != total) return;
  lastPrint_ = now;
  printed_ = true;
  std::fprintf(stderr, "\r%s: %zu/%zu %s", task_, done, total, unit);
  std::fflush(stderr);
}

void Progress::Step(const char* what) {
  if (std::chrono::steady_clock::now() - start_ < std::chrono::seconds(1)) return;
  printed_ = true;
  // The blanks after the step cover a few characters of a longer line printed before it.
  std::fprintf(stderr, "\r%s: %s   ", task_, what);
  std::fflush(stderr);
}

namespace {

// The installer's reader clears the attributes of the file it reads; the
// packer's own read-back leaves them alone.
class KeepAttributes : public ForwardingPlatform {
 public:
  using ForwardingPlatform::ForwardingPlatform;
  // Reports success without touching the file, so ReadPayload goes on as though the attributes had
  // been cleared.
  bool SetAttributes(const std::u16string&, std::uint32_t) override { return true; }
};

}  // namespace

InstallerContents ReadInstaller(const std::filesystem::path& installer) {
  namespace fs = std::filesystem;
  InstallerContents result;
  std::error_code ec;
  const fs::file_status status = fs::status(installer, ec);
  const std::uintmax_t size = ec ? 0 : fs::file_size(installer, ec);
  // file_size fails on a folder, so a folder is only recognised once the size lookup has failed.
  if (ec && fs::is_directory(status)) {
    result.reason = "is a folder, not an installer";
    return result;
  }
  if (ec || !fs::is_regular_file(status)) {
    result.reason = ec ? "cannot read: " + ReasonOf(ec) : "is not a regular file";
    return result;
  }
  if (size > static_cast<std::uintmax_t>(kMaxInstallerSize)) {
    result.reason = "is " + std::to_string(size) + " bytes; an installer is read only up to " +
                    std::to_string(kMaxInstallerSize);
    return result;
  }
  errno = 0;
  // Opening once here turns a permission or similar error into the system's reason; a failed
  // ReadPayload could only report a missing payload.
  if (std::FILE* probe = std::fopen(Utf8Of(installer).c_str(), "rb")) {
    std::fclose(probe);
  } else {
    result.reason = "cannot read: " + ErrnoReason();
    return result;
  }
  Bytes member;
  {
    KeepAttributes keep(Platform::Current());
    ScopedPlatform use(keep);
    if (!ReadPayload(WindowsPathOf(installer), member)) {
      result.damaged = true;
      result.reason =
          "no payload: no marker at or after offset 15000, or no trailer behind at least 256 "
          "bytes";
      return result;
    }
  }
  Cls_GZip gzip;
  // UnPack works on member in place; on success member holds the unpacked set that becomes
  // result.set.
  if (!gzip.UnPack(member)) {
    result.damaged = true;
    result.unpackFailed = true;
    result.reason = "the payload's gzip member does not unpack";
    return result;
  }
  result.ok = true;
  result.set = std::move(member);
  return result;
}

}  // namespace veziv::pack
