// The shortcut file writer: one .lnk file that starts a program, composed
// and stored by the system's shell link object (or, where there is none,
// by the platform layer's own writer of the same file format).

#pragma once

#include <cstdint>
#include <string>

namespace veziv {

// Stores LinkFile as a shortcut to Target. True when the file was stored;
// false when LinkFile or Target is empty (nothing is then created at all)
// or when the shell link object refuses a property or the store. A failed
// call leaves no file behind.
bool WriteShortcut(const std::u16string& LinkFile, const std::u16string& Target,
                   const std::u16string& WorkingFolder, const std::u16string& Arguments,
                   const std::u16string& IconFile, const std::u16string& Description,
                   std::int32_t IconIndex, std::int32_t ShowCommand);

}  // namespace veziv
