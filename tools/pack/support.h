// Helpers the subcommands of veziv-pack share: host paths as the platform
// layer reaches them, file times, ANSI code pages of our own (the packer
// chooses one per installer, whatever the host's), wildcard patterns, a
// progress line, and reading an installer back with the installer's own
// reader and decoder.

#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/platform.h"

namespace veziv::pack {

// A failure a command reports as one line after "veziv-pack COMMAND: ":
// the path the user gave, what went wrong, the system's reason where there
// is one. Commands catch it at their top; nothing else is thrown at the user.
struct CommandError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Texts joined by appending: GCC 12 at -O3 takes "text" + std::string for
// an overlapping copy (-Wrestrict), which fails the build.
std::string Concat(std::initializer_list<std::string_view> parts);

// The system's reason for an error code or for errno, as the C library words
// it ("Permission denied").
std::string ReasonOf(const std::error_code& ec);
std::string ErrnoReason();

// A host file read whole; CommandError naming `shown` (the path as the user
// gave it) when it is no regular file, is larger than `maxSize`, or cannot
// be read.
Bytes ReadHostFile(const std::filesystem::path& path, const std::string& shown,
                   std::uint64_t maxSize);

// A host path as the platform layer reaches it: a Windows path stays as it
// is; a POSIX path lies below Z:, which the POSIX back end maps to "/".
std::u16string WindowsPathOf(const std::filesystem::path& host);
std::string Utf8Of(const std::filesystem::path& path);
// A folder named on the command line: a path with a drive letter ("C:\x",
// "Z:/tmp/x") is taken as the Windows path it is, on any host; anything else
// is a host path.
std::u16string TargetPathOf(const std::string& argument);

// Last-write time of a host file as a Windows FILETIME.
std::uint64_t FileTimeOf(const std::filesystem::path& host);
// "YYYY-MM-DD hh:mm:ss" (UTC) of a FILETIME; "0" for 0.
std::string FormatFileTime(std::uint64_t fileTime);

// Wildcards * and ? over the whole text, without regard to case; "/" in the
// pattern stands for "\".
bool WildcardMatch(std::u16string_view pattern, std::u16string_view text);

// Prints a line to standard error only once a task has run for a second.
class Progress {
 public:
  explicit Progress(const char* task);
  ~Progress();
  void Update(std::size_t done, std::size_t total, const char* unit);
  // A step without a count ("compressing").
  void Step(const char* what);

 private:
  const char* task_;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point lastPrint_;
  bool printed_ = false;
};

// The unpacked file set of an installer, or the reason it cannot be read.
struct InstallerContents {
  bool ok = false;
  bool damaged = false;       // the file was read, its payload was not sound
  bool unpackFailed = false;  // the payload was found, UnPack refused it
  std::string reason;
  Bytes set;
};

// ReadPayload and UnPack, as the installer does them. The installer file's
// attributes stay as they are (the installer's own reader clears them).
InstallerContents ReadInstaller(const std::filesystem::path& installer);

}  // namespace veziv::pack
