/*
 * Creates a uniquely named scratch folder under the host temporary folder and keeps it both as a
 * host path and as the Windows path the platform layer uses. On destruction it makes everything
 * inside writable and removes the folder, swallowing any error.
 */
#include "support/test_folder.h"

#include <atomic>
#include <chrono>
#include <random>
#include <stdexcept>
#include <system_error>

namespace veziv::testing {
namespace fs = std::filesystem;

namespace {

bool HostIsWindows() {
  // Only Windows has a backslash as the preferred separator.
  return fs::path::preferred_separator == L'\\';
}

// Files left read-only by a test could not be removed on Windows.
void MakeWritable(const fs::path& root) {
  std::error_code error;
  // Any error ends the walk quietly; the removal afterwards still does what it can.
  for (fs::recursive_directory_iterator it(root, error), end; !error && it != end;
       it.increment(error)) {
    fs::permissions(it->path(), fs::perms::owner_write, fs::perm_options::add, error);
  }
}

}  // namespace

std::u16string WindowsPathOfHost(const fs::path& host) {
  std::u16string text = host.u16string();
  if (HostIsWindows()) return text;
  for (char16_t& c : text) {
    if (c == u'/') c = u'\\';
  }
  // For example "/tmp/veziv-test-1-0" becomes "Z:\tmp\veziv-test-1-0".
  return u"Z:" + text;
}

TestFolder::TestFolder() {
  static std::atomic<unsigned> counter{0};
  std::random_device random;
  const fs::path base = fs::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    // The process-wide counter keeps folders made in one process apart even if the random number
    // repeats.
    const std::string name =
        "veziv-test-" + std::to_string(random()) + "-" + std::to_string(counter.fetch_add(1));
    const fs::path candidate = base / name;
    std::error_code error;
    // create_directory reports false for a name that already exists, so a clash just tries another
    // name, up to 100 times before throwing.
    if (fs::create_directory(candidate, error)) {
      host_ = fs::canonical(candidate);
      path_ = WindowsPathOfHost(host_);
      while (path_.size() > 3 && path_.back() == u'\\') path_.pop_back();
      return;
    }
  }
  throw std::runtime_error("no scratch folder could be created in " + base.string());
}

TestFolder::~TestFolder() {
  MakeWritable(host_);
  std::error_code error;
  // The error_code overload keeps the destructor from throwing.
  fs::remove_all(host_, error);
}

std::u16string TestFolder::Path(std::u16string_view relative) const {
  return path_ + u"\\" + std::u16string(relative);
}

}  // namespace veziv::testing
