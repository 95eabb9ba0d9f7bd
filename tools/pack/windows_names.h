// Which relative names an installer can carry so that Windows writes back the
// file that was packed: every component a name Windows can hold, and no two
// names that Windows, blind to letter case, would take for one.

#pragma once

#include <string>
#include <vector>

namespace veziv::pack {

// Why `name` (relative, components joined with backslashes) cannot be stored;
// empty when it can. Covers the characters Windows file names cannot hold,
// components ending in a dot or a blank (Windows drops those), reserved
// device names with or without an extension (CON, NUL.txt, COM1, ...), a
// blank at the very start (the installer trims it), and names that would
// reach outside the installation folder.
std::string WindowsNameProblem(const std::u16string& name);

// The first pair of names among `files` and `folders` (relative, with
// backslashes) that differ only in letter case, folded as the installer
// folds them (Latin and Cyrillic), or a file named like a folder; empty
// strings when there is none.
struct CaseClash {
  std::u16string first, second;
};
CaseClash FindCaseClash(const std::vector<std::u16string>& files,
                        const std::vector<std::u16string>& folders);

}  // namespace veziv::pack
