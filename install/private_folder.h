// A fresh folder only administrators can change, for a file the installer
// hands to another program when the installation folder is one that others
// may write to: a file there could be swapped between being written and
// being read.

#pragma once

#include <string>

namespace veziv {

// Makes a new folder with the protected access rules in the Windows
// folder's Temp, under a name nobody has used (a name already taken, even
// by a link, is passed over). Its path, or empty when none can be made.
std::u16string CreatePrivateFolder();

}  // namespace veziv
