#include "platform/posix/host_paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "base/text.h"
#include "platform/posix/folder_listings.h"

namespace veziv::posix {
namespace {

constexpr std::size_t kMaxPath = 260;

bool IsSeparator(char16_t c) {
  return c == u'\\' || c == u'/';
}

// No Windows file name holds these.
bool IsForbiddenInName(char16_t c) {
  switch (c) {
    case u'<':
    case u'>':
    case u':':
    case u'"':
    case u'|':
    case u'?':
    case u'*':
      return true;
    default:
      return c < 0x20;
  }
}

bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

std::string Join(const std::string& folder, const std::string& name) {
  if (!folder.empty() && folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

std::string DriveLink(const std::string& prefix, char lower) {
  std::string link = prefix;
  link += "/dosdevices/";
  link += lower;
  link += ':';
  return link;
}

// The drive links found missing at the last look, for the prefix named: a
// hint of where to look first, never taken for the answer.
struct MissingLinks {
  std::string prefix;
  std::uint32_t letters = 0;  // bit 0 for a:
};
thread_local MissingLinks missingLinks;

bool LinkWasMissing(const std::string& prefix, char lower) {
  return missingLinks.prefix == prefix && (missingLinks.letters >> (lower - 'a') & 1) != 0;
}

// The host folder a drive letter stands for, or nullopt for a drive the
// prefix does not have.
std::optional<std::string> DriveRoot(char16_t letter) {
  const char lower = static_cast<char>(FoldCase(letter));
  const std::string prefix = WinePrefix();
  std::string link = DriveLink(prefix, lower);
  const bool present = Exists(link);
  if (missingLinks.prefix != prefix) missingLinks = MissingLinks{prefix, 0};
  const std::uint32_t bit = std::uint32_t{1} << (lower - 'a');
  missingLinks.letters = present ? missingLinks.letters & ~bit : missingLinks.letters | bit;
  if (present) return link;
  if (lower == 'c') return prefix + "/drive_c";
  if (lower == 'z') return std::string("/");
  return std::nullopt;
}

// `name` inside the host folder `folder`, spelled as the folder spells it
// when it holds the name only in another case; nullopt when it does not hold
// it at all, or is no folder.
std::optional<std::string> MatchNoCase(const std::string& folder, const std::string& name) {
  struct stat st;
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
  return FindEntryNoCase(folder, st, name);
}

// The host path of `components` below `base` when one or two look-ups
// settle it, as they do for most paths: those that exist as they are
// spelled, and those of which all but the last component does. nullopt
// when they do not.
std::optional<std::string> QuickLookUp(const std::string& base,
                                       const std::vector<std::string>& components) {
  std::string parent = base;
  for (std::size_t i = 0; i + 1 < components.size(); ++i) parent = Join(parent, components[i]);
  const std::string& last = components.back();
  std::string host = Join(parent, last);
  if (Exists(host)) return host;
  struct stat st;
  if (::stat(parent.c_str(), &st) != 0) return std::nullopt;
  if (!S_ISDIR(st.st_mode)) return host;
  std::optional<std::string> match = FindEntryNoCase(parent, st, last);
  return match ? Join(parent, *match) : host;
}

// The host path of `components` below `base`, component by component: a
// component that does not exist with its exact case is matched without
// regard to case.
std::string WalkComponents(const std::string& base, const std::vector<std::string>& components) {
  std::string host = base;
  bool present = true;
  for (const std::string& component : components) {
    std::string exact = Join(host, component);
    if (!present || Exists(exact)) {
      host = std::move(exact);
      continue;
    }
    const std::optional<std::string> match = MatchNoCase(host, component);
    host = match ? Join(host, *match) : std::move(exact);
    // Below a missing folder nothing exists to be matched.
    present = match && Exists(host);
  }
  return host;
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
  char16_t drive = 0;  // the letter when the path names one
  bool rooted = true;
  std::u16string_view rest = windowsPath;
  if (windowsPath.size() >= 2 && windowsPath[1] == u':') {
    const char16_t letter = windowsPath[0];
    if (!((letter >= u'A' && letter <= u'Z') || (letter >= u'a' && letter <= u'z'))) {
      return std::nullopt;
    }
    drive = letter;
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
      if (IsForbiddenInName(c)) return std::nullopt;
    }
    components.push_back(ToUtf8(part));
  }

  if (isRoot != nullptr) *isRoot = rooted && components.empty();
  if (components.empty()) {
    if (drive == 0) return base;
    return DriveRoot(drive);
  }
  if (drive != 0) {
    // A drive is taken to be its link in the prefix, unless that was missing
    // last time: a path found through the link proves the link is there.
    const char lower = static_cast<char>(FoldCase(drive));
    const std::string prefix = WinePrefix();
    const std::string link = DriveLink(prefix, lower);
    const bool triedLink = !LinkWasMissing(prefix, lower);
    if (triedLink) {
      if (std::optional<std::string> host = QuickLookUp(link, components)) return host;
    }
    std::optional<std::string> root = DriveRoot(drive);
    if (!root) return std::nullopt;
    base = std::move(*root);
    if (triedLink && base == link) return WalkComponents(base, components);
  }
  if (std::optional<std::string> host = QuickLookUp(base, components)) return host;
  return WalkComponents(base, components);
}

std::u16string ToWindowsPath(const std::string& hostPath) {
  std::string_view drive = "Z:";
  std::string_view rest = hostPath;
  char resolved[PATH_MAX];
  const std::string driveC = DriveRoot(u'c').value_or("");
  if (!driveC.empty() && ::realpath(driveC.c_str(), resolved) != nullptr) {
    const std::string_view root = resolved;
    if (rest.starts_with(root) && (rest.size() == root.size() || rest[root.size()] == '/')) {
      drive = "C:";
      rest.remove_prefix(root.size());
    }
  }
  // Built up piece by piece: GCC 12 at -O3 takes the concatenation of two
  // strings for an overlapping copy (-Wrestrict).
  std::string windows;
  windows.reserve(drive.size() + rest.size() + 1);
  windows.append(drive);
  if (rest.empty()) windows.push_back('\\');
  for (const char c : rest) windows.push_back(c == '/' ? '\\' : c);
  return FromUtf8(windows);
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
