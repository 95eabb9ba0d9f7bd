// The two ANSI code pages the installer's texts come in: Windows-1252
// (Western) and Windows-1251 (Cyrillic), exactly as Windows maps them. The
// POSIX back end speaks them for the system; the packer writes file names in
// the one it is told to use, whatever system it runs on.

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace veziv {

// 1251 and 1252; any other number is treated as 1252 below.
bool IsKnownCodePage(std::uint32_t codePage);

// Bytes 0x80..0xFF of each code page map through a table; bytes below are
// ASCII. Windows maps the bytes a code page leaves undefined to the C1
// control with the same number, and so does this.
std::u16string DecodeAnsi(std::uint32_t codePage, std::string_view bytes);
// Characters the code page lacks become '?', as WideCharToMultiByte does.
std::string EncodeAnsi(std::uint32_t codePage, std::u16string_view text);
// The same, but nullopt as soon as a character has no byte of its own.
std::optional<std::string> EncodeAnsiExactly(std::uint32_t codePage, std::u16string_view text);

}  // namespace veziv
