/*
 * Small helpers for text, paths and files: buffer trimming, quoting, line-break detection, 32-bit
 * array bounds and size arithmetic, backslash path handling, and thin wrappers over the Platform
 * singleton. The path routines build on one another: StripTrailingBackslashes normalises a path
 * before PathExists looks it up, and CreateFolderTree relies on both and judges its result only by
 * a final PathExists.
 */
#include "shell/file_utils.h"

#include <limits>

#include "shell/text.h"

namespace veziv {
namespace {

// 2^32 is the weight of a high 32-bit word and the offset that turns a negative int32 back into
// its unsigned value.
constexpr double kTwoTo32 = 4294967296.0;

std::int32_t ClampedUpperBound(std::size_t size) {
  // A bound that does not fit the 32-bit result is reported as the largest
  // one that does, never as a wrapped (negative, "empty") value.
  if (size == 0) return -1;
  if (size - 1 > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    return std::numeric_limits<std::int32_t>::max();
  }
  return static_cast<std::int32_t>(size - 1);
}

}  // namespace

// --- Text buffers and arrays ------------------------------------------------

std::u16string TrimAtNul(const std::u16string& text) {
  // Keeps only the text before the first NUL, as a filled fixed-size buffer returns it: "abc\0\0"
  // gives "abc", and text without a NUL comes back whole.
  const std::size_t nul = text.find(u'\0');
  return nul == std::u16string::npos ? text : text.substr(0, nul);
}

std::u16string NulString(std::int32_t count) {
  if (count <= 0) return std::u16string();
  return std::u16string(static_cast<std::size_t>(count), u'\0');
}

std::u16string NulTerminated(const std::u16string& text) {
  return text + u'\0';
}

std::u16string WrapPercent(const std::u16string& name) {
  return u"%" + name + u"%";
}

std::u16string StripQuotes(const std::u16string& text) {
  std::u16string out;
  out.reserve(text.size());
  // Every double quote is dropped, inner ones too, not only a surrounding pair.
  for (char16_t c : text) {
    if (c != u'"') out.push_back(c);
  }
  return out;
}

std::u16string AddQuotes(const std::u16string& text) {
  return u"\"" + text + u"\"";
}

std::u16string DetectLineBreak(const std::u16string& text) {
  if (text.find(u"\r\n") != std::u16string::npos) return u"\r\n";
  if (text.find(u'\n') != std::u16string::npos) return u"\n";
  if (text.find(u'\r') != std::u16string::npos) return u"\r";
  return u"\r\n";
}

std::int32_t ByteArrayUBound(const Bytes& bytes) {
  return ClampedUpperBound(bytes.size());
}

std::int32_t StringArrayUBound(const std::vector<std::u16string>& strings) {
  return ClampedUpperBound(strings.size());
}

double UnsignedToDouble(std::int32_t value) {
  // Reads the int32 bit pattern as unsigned: -1 becomes 4294967295, and non-negative values stay
  // as they are.
  return value < 0 ? static_cast<double>(value) + kTwoTo32 : static_cast<double>(value);
}

double CombineHighLow(std::int32_t high, std::int32_t low) {
  // high counts whole multiples of 2^32 and low is taken as unsigned: high 1 and low -1 give
  // 4294967296 + 4294967295 = 8589934591.
  return static_cast<double>(high) * kTwoTo32 + UnsignedToDouble(low);
}

// --- Paths ------------------------------------------------------------------

std::u16string StripTrailingBackslashes(const std::u16string& path) {
  std::u16string p = TrimSpaces(path);
  std::size_t end = p.size();
  while (end > 0 && p[end - 1] == u'\\') --end;
  p.resize(end);
  return p;
}

std::u16string AddBackslash(const std::u16string& path) {
  if (path.empty() || path.back() == u'\\') return path;
  return path + u'\\';
}

std::u16string FileNameOf(const std::u16string& path) {
  // The last backslash wins; a forward slash is looked for only when the path has no backslash at
  // all.
  std::size_t slash = path.rfind(u'\\');
  if (slash == std::u16string::npos) slash = path.rfind(u'/');
  return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

std::u16string FolderOf(const std::u16string& path) {
  // Unlike FileNameOf, only a backslash counts; the folder keeps its trailing backslash, and a
  // bare name gives an empty folder.
  const std::size_t slash = path.rfind(u'\\');
  return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash + 1);
}

bool IsDriveSpec(const std::u16string& text) {
  return text.size() == 2 && text[1] == u':';
}

std::u16string ResolveAppPath(const std::u16string& path) {
  // A bare name such as "setup.ini" is placed in the executable's folder, and so is a name that
  // has only forward slashes.
  if (path.find(u'\\') == std::u16string::npos) {
    return AddBackslash(Platform::Current().ExecutableFolder()) + path;
  }
  // ".\data\a.txt" loses its leading "." and "\" and is rooted at the executable's folder; any
  // other path with a backslash comes back unchanged.
  if (path.size() >= 2 && path[0] == u'.' && path[1] == u'\\') {
    return AddBackslash(Platform::Current().ExecutableFolder()) + path.substr(2);
  }
  return path;
}

// --- File system ------------------------------------------------------------

double FileSize(const std::u16string& path) {
  const std::optional<FindEntry> entry = Platform::Current().PathEntry(path);
  // A missing entry gives -1, distinct from an empty file's 0.
  if (!entry) return -1;
  // The find data carries the size as two 32-bit words; combine them as the
  // record holds them.
  return CombineHighLow(static_cast<std::int32_t>(static_cast<std::uint32_t>(entry->size >> 32)),
                        static_cast<std::int32_t>(static_cast<std::uint32_t>(entry->size)));
}

std::int32_t SetAttributes(const std::u16string& path, std::int32_t attributes) {
  return Platform::Current().SetAttributes(path, static_cast<std::uint32_t>(attributes)) ? 1 : 0;
}

std::int32_t ForceDeleteFile(const std::u16string& path) {
  Platform& platform = Platform::Current();
  // A read-only file cannot be deleted; clear it first, and try the deletion
  // even when that fails.
  platform.SetAttributes(path, 0);
  return platform.RemoveFile(path) ? 1 : 0;
}

bool PathExists(const std::u16string& path, bool AsFolder) {
  const std::u16string p = StripTrailingBackslashes(path);
  const std::optional<FindEntry> entry = Platform::Current().PathEntry(p);
  if (entry) {
    // A file asked for as a folder, or a folder asked for as a file, counts as absent.
    const bool isFolder = (entry->attributes & kAttrDirectory) != 0;
    return isFolder == AsFolder;
  }
  // A bare drive (C: or C:\) has no entry of its own but is a folder.
  return AsFolder && IsDriveSpec(p);
}

bool CreateFolderTree(const std::u16string& path) {
  const std::u16string p = StripTrailingBackslashes(path);
  // An existing folder, a bare drive included, needs no work.
  if (PathExists(p, true)) return true;
  if (p.empty()) return false;
  // Split always yields at least one piece, so components[0] exists; "C:\a\b" gives "C:", "a",
  // "b", and the loop creates "C:\a" before "C:\a\b".
  const std::vector<std::u16string> components = Split(p, u"\\");
  Platform& platform = Platform::Current();
  std::u16string current = components[0];
  for (std::size_t i = 1; i < components.size(); ++i) {
    current += u'\\';
    current += components[i];
    // Existing folders make this fail harmlessly; the walk goes on.
    platform.CreateFolder(current);
  }
  return PathExists(p, true);
}

}  // namespace veziv
