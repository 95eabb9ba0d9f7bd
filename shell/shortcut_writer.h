// One shortcut file (.lnk) that starts a program.

#pragma once

#include <cstdint>
#include <string>

namespace veziv {

// Stores a shortcut at LinkFile through the platform's shell link object.
// False, with nothing created, when LinkFile or Target is empty or any step
// of the store fails.
bool WriteShortcut(const std::u16string& LinkFile, const std::u16string& Target,
                   const std::u16string& WorkingFolder, const std::u16string& Arguments,
                   const std::u16string& IconFile, const std::u16string& Description,
                   std::int32_t IconIndex, std::int32_t ShowCommand);

}  // namespace veziv
