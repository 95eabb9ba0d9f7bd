// Path tokens: %NAME% for an environment variable whose entry holds a
// drive-rooted path, and %XXh% for special folder number 0xXX (0 to 0x3C).

#pragma once

#include <cstdint>
#include <string>

namespace veziv {

std::u16string ExpandPathTokens(const std::u16string& text);
// File-system path of special folder `number`, no trailing backslash; empty
// when the platform has none.
std::u16string SpecialFolderPath(std::int32_t number);
std::u16string ZeroPad(const std::u16string& text, std::int16_t width);

}  // namespace veziv
