// The folder dialog of the browse button.

#pragma once

#include <cstdint>
#include <string>

namespace veziv {

// Shows the system's folder dialog over `OwnerWindow` (a native window
// handle) with `Title`, opening at `InitialFolder`: the chosen folder's path
// (a drive's root keeps its "\"), or the empty text when the user cancels or
// the choice has no file-system path.
std::u16string BrowseForFolder(std::uintptr_t OwnerWindow, const std::u16string& Title,
                               const std::u16string& InitialFolder);

}  // namespace veziv
