#include "tools/pack/support.h"

#include <cstdio>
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

std::string Utf8Of(const std::filesystem::path& path) {
  const std::u8string u8 = path.u8string();
  return std::string(u8.begin(), u8.end());
}

std::u16string WindowsPathOf(const std::filesystem::path& host) {
  std::u16string text = FromUtf8(Utf8Of(std::filesystem::absolute(host)));
  if (!text.empty() && text.front() == u'/') text = u"Z:" + text;
  for (char16_t& c : text) {
    if (c == u'/') c = u'\\';
  }
  return text;
}

std::u16string TargetPathOf(const std::string& argument) {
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
  const long long seconds = (static_cast<long long>(fileTime) - kUnixEpochTicks) / 10000000LL;
  // Civil date from days since 1970 (Howard Hinnant's algorithm).
  long long days = seconds / 86400, rest = seconds % 86400;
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

Progress::~Progress() {
  if (printed_) std::fprintf(stderr, "\n");
}

void Progress::Update(std::size_t done, std::size_t total, const char* unit) {
  const auto now = std::chrono::steady_clock::now();
  if (now - start_ < std::chrono::seconds(1)) return;
  if (printed_ && now - lastPrint_ < std::chrono::milliseconds(200) && done != total) return;
  lastPrint_ = now;
  printed_ = true;
  std::fprintf(stderr, "\r%s: %zu/%zu %s", task_, done, total, unit);
  std::fflush(stderr);
}

void Progress::Step(const char* what) {
  if (std::chrono::steady_clock::now() - start_ < std::chrono::seconds(1)) return;
  printed_ = true;
  std::fprintf(stderr, "\r%s: %s   ", task_, what);
  std::fflush(stderr);
}

namespace {

// The installer's reader clears the attributes of the file it reads; the
// packer's own read-back leaves them alone.
class KeepAttributes : public ForwardingPlatform {
 public:
  using ForwardingPlatform::ForwardingPlatform;
  bool SetAttributes(const std::u16string&, std::uint32_t) override { return true; }
};

}  // namespace

InstallerContents ReadInstaller(const std::filesystem::path& installer) {
  InstallerContents result;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(installer, ec)) {
    result.reason = "cannot read " + Utf8Of(installer);
    return result;
  }
  Bytes member;
  {
    KeepAttributes keep(Platform::Current());
    ScopedPlatform use(keep);
    if (!ReadPayload(WindowsPathOf(installer), member)) {
      result.reason =
          "no payload: the file is over 30 MiB, has no marker at or after offset 15000, or no "
          "trailer behind at least 256 bytes";
      return result;
    }
  }
  Cls_GZip gzip;
  if (!gzip.UnPack(member)) {
    result.reason = "the payload's gzip member does not unpack";
    return result;
  }
  result.ok = true;
  result.set = std::move(member);
  return result;
}

}  // namespace veziv::pack
