// Shared by the install tests: a scratch folder reached both as a host path
// (for checks through the standard library) and as the Windows path the
// installer code uses, plus a platform that records message boxes.

#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/forwarding_platform.h"
#include "platform/platform.h"
#include "shell/text.h"

namespace veziv::install_testing {

// A host path as the platform layer reaches it: Windows paths stay as they
// are; a POSIX path lies below Z:, which the POSIX back end maps to "/".
inline std::u16string WindowsPathOf(const std::filesystem::path& host) {
  const std::u8string u8 = std::filesystem::absolute(host).u8string();
  std::u16string text = FromUtf8(std::string(u8.begin(), u8.end()));
  if (!text.empty() && text.front() == u'/') text = u"Z:" + text;
  for (char16_t& c : text) {
    if (c == u'/') c = u'\\';
  }
  return text;
}

// Last-write time of a host file as a Windows FILETIME.
inline std::uint64_t FileTimeOf(const std::filesystem::path& host) {
  using namespace std::chrono;
  const auto sys = file_clock::to_sys(std::filesystem::last_write_time(host));
  const auto ticks = duration_cast<nanoseconds>(sys.time_since_epoch()).count() / 100;
  return static_cast<std::uint64_t>(ticks + 116444736000000000LL);
}

inline std::uint64_t FileTimeNow() {
  using namespace std::chrono;
  const auto ticks =
      duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count() / 100;
  return static_cast<std::uint64_t>(ticks + 116444736000000000LL);
}

class ScratchFolder {
 public:
  ScratchFolder() {
    std::random_device rd;
    host_ = std::filesystem::temp_directory_path() /
            ("veziv-install-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(host_);
    win_ = WindowsPathOf(host_);
  }
  ~ScratchFolder() {
    // Read-only files would refuse deletion on Windows.
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(host_, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      Platform::System().SetAttributes(WindowsPathOf(it->path()), 0);
    }
    std::filesystem::remove_all(host_, ec);
  }
  const std::filesystem::path& host() const { return host_; }
  // Windows path of the folder, without a trailing backslash.
  const std::u16string& win() const { return win_; }
  std::u16string Win(const std::string& relative) const {
    return win_ + u"\\" + FromUtf8(relative);
  }
  std::filesystem::path Host(const std::string& relative) const {
    std::string r = relative;
    for (char& c : r) {
      if (c == '\\') c = '/';
    }
    return host_ / std::filesystem::path(r);
  }

 private:
  std::filesystem::path host_;
  std::u16string win_;
};

struct MessageRecord {
  std::u16string text, title;
  std::uint32_t flags;
};

// Records message boxes instead of showing them, and answers OK.
class MessageRecorder : public ForwardingPlatform {
 public:
  int ShowMessage(const std::u16string& text, const std::u16string& title,
                  std::uint32_t flags) override {
    messages.push_back({text, title, flags});
    return kIdOk;
  }
  std::vector<MessageRecord> messages;
};

inline Bytes BytesOf(const std::string& text) {
  return Bytes(text.begin(), text.end());
}

}  // namespace veziv::install_testing
