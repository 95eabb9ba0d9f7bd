// Reading a text file into lines, at whatever line break it uses.

#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace veziv {

// Files this large or larger are not read (30 MiB).
inline constexpr std::int32_t kMaxLinesFileSize = 31457280;

// Clears the file's attributes, then reads it as ANSI text and splits it at
// its line break (CR LF, else LF, else CR). A text ending in a line break
// gives an empty last line. Returns the last index of `lines`, -1 when
// nothing was read (missing, empty, unreadable or too large file).
std::int32_t ReadLines(const std::u16string& path, std::vector<std::u16string>& lines);

}  // namespace veziv
