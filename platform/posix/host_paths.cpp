#include "platform/posix/host_paths.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <vector>

#include "shell/text.h"

namespace veziv::posix {
namespace {

constexpr std::size_t kMaxPath = 260;

bool IsSeparator(char16_t c) {
  return c == u'\\' || c == u'/';
}

bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

std::string Join(const std::string& folder, const std::string& name) {
  if (!folder.empty() && folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

// The host folder a drive letter stands for, or nullopt for a drive the
// prefix does not have.
std::optional<std::string> DriveRoot(char16_t letter) {
  const char lower = static_cast<char>(FoldCase(letter));
  const std::string prefix = WinePrefix();
  const std::string link = prefix + "/dosdevices/" + lower + ":";
  if (Exists(link)) return link;
  if (lower == 'c') return prefix + "/drive_c";
  if (lower == 'z') return std::string("/");
  return std::nullopt;
}

// `name` inside `folder` as it exists on disk: exactly when it does, else
// the first entry equal to it without regard to case, else `name` itself.
std::string MatchComponent(const std::string& folder, const std::string& name) {
  if (Exists(Join(folder, name))) return name;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return name;
  const std::u16string wanted = FromUtf8(name);
  std::string found = name;
  while (const dirent* entry = ::readdir(dir)) {
    const std::u16string candidate = FromUtf8(entry->d_name);
    if (candidate.size() == wanted.size() && StartsWithNoCase(candidate, wanted)) {
      found = entry->d_name;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

// Matches `name` from position `n` against `pattern` from position `p`.
bool MatchFrom(std::u16string_view pattern, std::size_t p, std::u16string_view name,
               std::size_t n) {
  while (p < pattern.size()) {
    const char16_t c = pattern[p];
    if (c == u'*') {
      // Collapse runs of stars, then try every split point.
      while (p < pattern.size() && pattern[p] == u'*') ++p;
      if (p == pattern.size()) return true;
      for (std::size_t k = n; k <= name.size(); ++k) {
        if (MatchFrom(pattern, p, name, k)) return true;
      }
      return false;
    }
    // ".*" at the very end also matches a name that has no extension.
    if (c == u'.' && p + 2 == pattern.size() && pattern[p + 1] == u'*' && n == name.size()) {
      return true;
    }
    if (n == name.size()) return false;
    if (c != u'?' && FoldCase(c) != FoldCase(name[n])) return false;
    ++p;
    ++n;
  }
  return n == name.size();
}

}  // namespace

std::string WinePrefix() {
  const char* prefix = std::getenv("WINEPREFIX");
  if (prefix != nullptr && prefix[0] != '\0') return prefix;
  const char* home = std::getenv("HOME");
  return std::string(home != nullptr ? home : "") + "/.wine";
}

std::optional<std::string> ToHostPath(std::u16string_view windowsPath, bool* isRoot) {
  // The ANSI entry points take no path of MAX_PATH (260) characters or more;
  // Wine and Windows both fail them with ERROR_FILENAME_EXCED_RANGE.
  if (windowsPath.empty() || windowsPath.size() >= kMaxPath) return std::nullopt;
  if (windowsPath.size() >= 2 && IsSeparator(windowsPath[0]) && IsSeparator(windowsPath[1])) {
    return std::nullopt;  // UNC and device paths
  }
  std::string base;
  bool rooted = true;
  std::u16string_view rest = windowsPath;
  if (windowsPath.size() >= 2 && windowsPath[1] == u':') {
    const char16_t letter = windowsPath[0];
    if (!((letter >= u'A' && letter <= u'Z') || (letter >= u'a' && letter <= u'z'))) {
      return std::nullopt;
    }
    std::optional<std::string> root = DriveRoot(letter);
    if (!root) return std::nullopt;
    base = *root;
    rest = windowsPath.substr(2);  // "C:x" counts from the drive's root
  } else if (IsSeparator(windowsPath[0])) {
    base = "/";  // the current drive of a Unix process is Z:
  } else {
    char cwd[PATH_MAX];
    if (::getcwd(cwd, sizeof cwd) == nullptr) return std::nullopt;
    base = cwd;
    rooted = false;
  }

  std::vector<std::string> components;
  std::size_t pos = 0;
  while (pos <= rest.size()) {
    std::size_t end = pos;
    while (end < rest.size() && !IsSeparator(rest[end])) ++end;
    std::u16string_view part = rest.substr(pos, end - pos);
    pos = end + 1;
    if (part == u"..") {
      if (!components.empty()) components.pop_back();
      continue;
    }
    // Windows drops trailing dots and blanks of a name ("dir." is "dir").
    while (!part.empty() && part != u"." && (part.back() == u'.' || part.back() == u' ')) {
      part.remove_suffix(1);
    }
    if (part.empty() || part == u".") continue;
    for (char16_t c : part) {
      if (c < 0x20 || std::u16string_view(u"<>:\"|?*").find(c) != std::u16string_view::npos) {
        return std::nullopt;  // no Windows file name holds these
      }
    }
    components.push_back(ToUtf8(part));
  }

  if (isRoot != nullptr) *isRoot = rooted && components.empty();
  std::string host = base;
  bool present = true;
  for (const std::string& component : components) {
    // Below a missing folder nothing exists to be matched.
    host = Join(host, present ? MatchComponent(host, component) : component);
    present = present && Exists(host);
  }
  return host;
}

std::u16string ToWindowsPath(const std::string& hostPath) {
  std::string drive = "Z:";
  std::string rest = hostPath;
  char resolved[PATH_MAX];
  const std::string driveC = DriveRoot(u'c').value_or("");
  if (!driveC.empty() && ::realpath(driveC.c_str(), resolved) != nullptr) {
    const std::string root = resolved;
    if (hostPath == root || hostPath.compare(0, root.size() + 1, root + "/") == 0) {
      drive = "C:";
      rest = hostPath.substr(root.size());
    }
  }
  if (rest.empty()) rest = "/";
  for (char& c : rest) {
    if (c == '/') c = '\\';
  }
  return FromUtf8(drive + rest);
}

bool MatchesWildcard(std::u16string_view pattern, std::u16string_view name) {
  if (pattern == u"*.*") return true;
  if (pattern.size() >= 2 && pattern.back() == u'.' && pattern[pattern.size() - 2] != u'.') {
    // "*." names the files without an extension.
    if (name.find(u'.') != std::u16string_view::npos) return false;
    return MatchFrom(pattern.substr(0, pattern.size() - 1), 0, name, 0);
  }
  return MatchFrom(pattern, 0, name, 0);
}

}  // namespace veziv::posix
