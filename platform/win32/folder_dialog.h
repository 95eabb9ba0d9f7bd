// The shell's folder dialog, through its ANSI entry points.

#pragma once

#include <windows.h>

#include <string>

namespace veziv {

// SHBrowseForFolderA over `owner` with `title`, preselecting `initialFolder`
// (ANSI, never empty): the 260-byte result buffer SHGetPathFromIDListA
// filled, NUL padding included, or empty after Cancel.
std::string BrowseForFolderA(HWND owner, const std::string& title,
                             const std::string& initialFolder);

}  // namespace veziv
