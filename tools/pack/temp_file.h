// A file written beside its destination and renamed over it only once it is
// complete: whatever ends the build early removes it, so a refusal or a
// failure never leaves a partial installer, nor the temporary file.

#pragma once

#include <filesystem>
#include <string>
#include <system_error>

#include "tools/pack/support.h"

namespace veziv::pack {

class TempFile {
 public:
  explicit TempFile(std::filesystem::path path) : path_(std::move(path)) {}
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }
  // `shown` names the destination in the one line of a failure.
  void RenameTo(const std::filesystem::path& to, const std::string& shown) {
    std::error_code ec;
    std::filesystem::rename(path_, to, ec);
    if (ec) throw CommandError(shown + ": cannot write: " + ReasonOf(ec));
    path_.clear();
  }

 private:
  std::filesystem::path path_;
};

// The hidden temporary name beside `out` for one step of the build
// ("partial", "signed").
inline std::filesystem::path TempBeside(const std::filesystem::path& out, const char* step) {
  return out.parent_path() / Concat({".", Utf8Of(out.filename()), ".", step});
}

}  // namespace veziv::pack
