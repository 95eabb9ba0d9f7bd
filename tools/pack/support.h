// Helpers the subcommands of veziv-pack share: host paths as the platform
// layer reaches them, file times, ANSI code pages of our own (the packer
// chooses one per installer, whatever the host's), wildcard patterns, a
// progress line, and reading an installer back with the installer's own
// reader and decoder.

#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace veziv::pack {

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
  std::string reason;
  Bytes set;
};

// ReadPayload and UnPack, as the installer does them. The installer file's
// attributes stay as they are (the installer's own reader clears them).
InstallerContents ReadInstaller(const std::filesystem::path& installer);

}  // namespace veziv::pack
