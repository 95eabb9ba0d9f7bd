/*
 * Walks a source folder into the list of files an installer will carry, refusing anything Windows
 * could not hold. Walker recurses through folders in sorted order, following links and keeping the
 * resolved chain of ancestors to catch loops. AddFile checks each file's name, code-page encoding,
 * length and size, and takes its keep flag, attributes and time. CollectSources then checks files
 * and empty folders together for letter-case clashes, sorts by encoded name and refuses an empty
 * result.
 */
#include "tools/pack/source_tree.h"

#include <algorithm>
#include <optional>

#include "install/file_set.h"
#include "platform/code_pages.h"
#include "platform/platform.h"
#include "shell/text.h"
#include "tools/pack/support.h"
#include "tools/pack/windows_names.h"

namespace veziv::pack {
namespace {

namespace fs = std::filesystem;

// Attribute bits SetFileAttributes accepts.
constexpr std::uint32_t kSettableAttributes = 0x21A7;
// A record holds DataUpperBound + 1 bytes.
constexpr std::uint64_t kMaxFileSize = static_cast<std::uint64_t>(kMaxDataUpperBound) + 1;
// The longest path the platform layer takes, as Windows' ANSI calls do.
constexpr std::size_t kMaxWindowsPath = 259;

std::string Quote(const std::u16string& name) {
  return Concat({"'", ToUtf8(name), "'"});
}

// The attribute word through the platform layer. A host path too long for
// it is reached from its own folder, by its bare name: the packer must read
// every file whose stored name fits, wherever the source folder lies.
std::optional<std::uint32_t> AttributesOf(const fs::path& host) {
  Platform& platform = Platform::Current();
  const std::u16string full = WindowsPathOf(host);
  if (full.size() <= kMaxWindowsPath) {
    const auto entry = platform.FindFirst(full);
    if (!entry) return std::nullopt;
    return entry->attributes;
  }
  // For longer paths the process's working folder moves to the file's parent for one FindFirst on
  // the bare name and then moves back; while it is moved, every relative path in the process
  // resolves from there.
  std::error_code ec;
  const fs::path before = fs::current_path(ec);
  if (ec) return std::nullopt;
  fs::current_path(host.parent_path(), ec);
  if (ec) return std::nullopt;
  const auto entry = platform.FindFirst(FromUtf8(Utf8Of(host.filename())));
  // The old folder is restored before entry is tested, so a missing file does not leave the
  // process elsewhere; a failed restore also yields nullopt.
  fs::current_path(before, ec);
  if (!entry || ec) return std::nullopt;
  return entry->attributes;
}

class Walker {
 public:
  Walker(const SourceOptions& o, std::vector<std::string>& warnings) : o_(o), warnings_(warnings) {}

  // prefix is dir's stored name: empty for --from, otherwise ending in a backslash.
  void Walk(const fs::path& dir, const std::u16string& prefix, const std::string& shown) {
    std::error_code ec;
    const fs::path real = fs::canonical(dir, ec);
    if (ec) throw CommandError(shown + ": cannot read the folder: " + ReasonOf(ec));
    // chain_ holds only the folders above this one, so a loop is refused, but one folder reached
    // twice through sibling links is walked twice.
    for (const fs::path& above : chain_) {
      if (above == real)
        throw CommandError(shown + ": a link loop: the folder leads back to " + Utf8Of(real));
    }
    std::vector<fs::path> entries;
    fs::directory_iterator it(dir, ec);
    if (ec) throw CommandError(shown + ": cannot list the folder: " + ReasonOf(ec));
    for (; it != fs::directory_iterator(); it.increment(ec)) {
      entries.push_back(it->path());
    }
    // A failing increment ends the loop at the end iterator with ec set, which is caught here.
    if (ec) throw CommandError(shown + ": cannot list the folder: " + ReasonOf(ec));
    // directory_iterator order is unspecified; sorting fixes the order of the warnings and of the
    // first refusal.
    std::sort(entries.begin(), entries.end());
    if (entries.empty() && !prefix.empty()) {
      folders_.push_back(prefix.substr(0, prefix.size() - 1));
      warnings_.push_back("warning: " + shown +
                          ": empty folder left out (an installer carries files only)");
      return;
    }
    chain_.push_back(real);
    for (const fs::path& path : entries) {
      const std::string part = Utf8Of(path.filename());
      const std::string partShown = shown + "/" + part;
      const std::u16string piece = FromUtf8(part);
      const std::u16string name = prefix + piece;
      if (piece.find(u'\\') != std::u16string::npos)
        throw CommandError(partShown + ": the name holds a backslash, which Windows reads as a " +
                           "folder separator");
      // status follows links; on failure, symlink_status tells a dangling link apart from any
      // other read error.
      const fs::file_status status = fs::status(path, ec);
      if (ec) {
        const bool link = fs::is_symlink(fs::symlink_status(path));
        throw CommandError(partShown +
                           (link ? ": a link that leads nowhere: " : ": cannot read: ") +
                           ReasonOf(ec));
      }
      if (fs::is_directory(status)) {
        Walk(path, name + u'\\', partShown);
      } else if (fs::is_regular_file(status)) {
        AddFile(path, name, partShown);
      } else {
        throw CommandError(partShown + ": not a regular file");
      }
    }
    chain_.pop_back();
  }

  std::vector<SourceFile>& files() { return files_; }
  const std::vector<std::u16string>& folders() const { return folders_; }

 private:
  void AddFile(const fs::path& path, const std::u16string& name, const std::string& shown) {
    SourceFile f;
    f.host = path;
    f.shown = shown;
    f.name = name;
    if (const std::string problem = WindowsNameProblem(name); !problem.empty())
      throw CommandError(shown + ": the name " + Quote(name) + " " + problem);
    // nullopt when some character has no exact form in the code page.
    const auto ansi = EncodeAnsiExactly(o_.codePage, name);
    if (!ansi)
      throw CommandError(shown + ": the name " + Quote(name) +
                         " is not representable in code page " + std::to_string(o_.codePage) +
                         (o_.codePage == 1252 ? " (try --codepage 1251)" : ""));
    f.ansi = *ansi;
    // The limit applies to the encoded bytes, not to UTF-16 units.
    if (f.ansi.size() > static_cast<std::size_t>(kMaxNameLength))
      throw CommandError(shown + ": the name " + Quote(name) + " is " +
                         std::to_string(f.ansi.size()) + " bytes; the limit is " +
                         std::to_string(kMaxNameLength));
    std::error_code ec;
    f.size = fs::file_size(path, ec);
    if (ec) throw CommandError(shown + ": cannot read: " + ReasonOf(ec));
    // Tested before the size limit; a skipped empty file is only warned about and never reaches
    // files_.
    if (f.size == 0) {
      if (!o_.skipEmpty)
        throw CommandError(shown + ": an empty file; an installer holds files of 1 byte or " +
                           "more (--skip-empty leaves such files out)");
      warnings_.push_back("warning: " + shown + ": empty file left out (--skip-empty)");
      return;
    }
    if (f.size > kMaxFileSize)
      throw CommandError(shown + ": is " + std::to_string(f.size) +
                         " bytes; the limit for one file is " + std::to_string(kMaxFileSize));
    // Every pattern is tried against the full backslash name; any match clears overwrite, and no
    // later pattern sets it back.
    for (const std::u16string& pattern : o_.keep) {
      if (WildcardMatch(pattern, f.name)) f.overwrite = 0;
    }
    const std::optional<std::uint32_t> attributes = AttributesOf(path);
    if (!attributes) throw CommandError(shown + ": cannot read its attributes");
    f.attributes = *attributes & kSettableAttributes;
    if (!o_.noTimes) {
      // The value is discarded: the call only surfaces an error before FileTimeOf supplies the
      // stored time.
      static_cast<void>(fs::last_write_time(path, ec));
      if (ec) throw CommandError(shown + ": cannot read its time: " + ReasonOf(ec));
      f.time = FileTimeOf(path);
    }
    files_.push_back(std::move(f));
  }

  const SourceOptions& o_;
  std::vector<std::string>& warnings_;
  std::vector<fs::path> chain_;  // the folders from --from down to here, resolved
  std::vector<SourceFile> files_;
  std::vector<std::u16string> folders_;  // empty ones, for the case check
};

}  // namespace

std::vector<SourceFile> CollectSources(const SourceOptions& o, std::vector<std::string>& warnings) {
  std::error_code ec;
  const fs::file_status status = fs::status(o.from, ec);
  if (ec) throw CommandError(o.fromShown + ": cannot read the folder: " + ReasonOf(ec));
  if (!fs::is_directory(status)) throw CommandError(o.fromShown + ": not a folder");
  Walker walker(o, warnings);
  walker.Walk(o.from, u"", o.fromShown);
  std::vector<SourceFile>& files = walker.files();

  std::vector<std::u16string> names;
  for (const SourceFile& f : files) names.push_back(f.name);
  // Empty folders take part in the check alongside file names; an empty first name means nothing
  // clashes.
  const CaseClash clash = FindCaseClash(names, walker.folders());
  if (!clash.first.empty())
    throw CommandError(o.fromShown + ": " + Quote(clash.first) + " and " + Quote(clash.second) +
                       " differ only in letter case; Windows would keep one of them");

  // std::string compares bytes as unsigned values, so this is the order of the encoded names, not
  // of the UTF-16 names.
  std::sort(files.begin(), files.end(),
            [](const SourceFile& a, const SourceFile& b) { return a.ansi < b.ansi; });
  if (files.empty()) throw CommandError(o.fromShown + ": no file to pack below the folder");
  // files is a reference into walker, so std::move is needed to move the vector out rather than
  // copy it.
  return std::move(files);
}

}  // namespace veziv::pack
