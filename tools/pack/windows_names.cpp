/*
 * Checks relative names, stored with backslashes, before packing: each one on its own for what
 * Windows cannot store or the installer would change, and the whole list for names that only
 * letter case tells apart. WindowsNameProblem walks the components in order and reports the first
 * problem it meets. FindCaseClash folds every folder, whether listed or implied by a path, and
 * every file into one map, and reports the first folded collision.
 */
#include "tools/pack/windows_names.h"

#include <algorithm>
#include <map>
#include <string_view>

#include "install/contained_path.h"
#include "shell/text.h"
#include "tools/pack/support.h"

namespace veziv::pack {
namespace {

std::u16string Folded(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& c : out) c = FoldCase(c);
  return out;
}

std::string Shown(char16_t c) {
  if (c < 0x20) return "a control character";
  return Concat({"'", ToUtf8(std::u16string(1, c)), "'"});
}

}  // namespace

std::string WindowsNameProblem(const std::u16string& name) {
  if (name.empty()) return "is empty";
  std::size_t begin = 0;
  // Using <= rather than < gives a trailing backslash one more, empty component: "a\" yields "a"
  // and then "", which is refused.
  while (begin <= name.size()) {
    std::size_t end = name.find(u'\\', begin);
    if (end == std::u16string::npos) end = name.size();
    const std::u16string_view part(name.data() + begin, end - begin);
    const std::string shown = Concat({"'", ToUtf8(part), "'"});
    if (part.empty()) return "has an empty component";
    for (const char16_t c : part) {
      if (c < 0x20 || std::u16string_view(u"<>:\"|/?*").find(c) != std::u16string_view::npos)
        return Concat({"holds ", Shown(c), ", which Windows file names cannot hold"});
    }
    // "." and ".." pass this check; IsContainedName decides later whether they escape the
    // installation folder.
    if (part != u"." && part != u".." && (part.back() == u'.' || part.back() == u' '))
      return "has the component " + shown + " ending in " +
             (part.back() == u'.' ? "a dot" : "a blank") + ", which Windows drops";
    if (IsDeviceName(part))
      return "has the component " + shown + ", a device name Windows reserves";
    begin = end + 1;
  }
  // Checked only after every component has passed the character and device-name checks.
  if (name.front() == u' ') return "begins with a blank, which the installer trims";
  if (!IsContainedName(name)) return "would reach outside the installation folder";
  return {};
}

CaseClash FindCaseClash(const std::vector<std::u16string>& files,
                        const std::vector<std::u16string>& folders) {
  // Every file and every folder, folded; a folder is also implied by every
  // name below it.
  std::map<std::u16string, std::u16string> seen;
  auto add = [&](const std::u16string& name) -> CaseClash {
    // The map keeps the first spelling seen; adding the same spelling again is no clash.
    auto [at, added] = seen.emplace(Folded(name), name);
    if (!added && at->second != name) return {at->second, name};
    return {};
  };
  std::vector<std::u16string> all = folders;
  for (const std::u16string& f : files) {
    // Each prefix that ends before a backslash is a folder: "a\b\c" adds "a" and "a\b".
    for (std::size_t p = f.find(u'\\'); p != std::u16string::npos; p = f.find(u'\\', p + 1))
      all.push_back(f.substr(0, p));
  }
  // Sorting and dropping duplicates makes the reported pair independent of input order. Folder "a"
  // and file "A\x" give {"A", "a"}, because 'A' sorts before 'a'.
  std::sort(all.begin(), all.end());
  all.erase(std::unique(all.begin(), all.end()), all.end());
  for (const std::u16string& folder : all) {
    if (CaseClash c = add(folder); !c.first.empty()) return c;
  }
  // Files come after every folder, so when a file and a folder collide, the folder is named first.
  for (const std::u16string& file : files) {
    // A file whose name a folder already holds, in any case, clashes too.
    if (CaseClash c = add(file); !c.first.empty()) return c;
  }
  return {};
}

}  // namespace veziv::pack
