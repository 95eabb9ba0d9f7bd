// The two ANSI code pages the POSIX stand-in speaks: Windows-1252 (Western)
// and Windows-1251 (Cyrillic), exactly as Windows maps them.

#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace veziv::posix {

// The ANSI code page Wine would choose for the Unix locale in force:
// $VEZIV_CODEPAGE when set (1251 or 1252), else the first of LC_ALL,
// LC_CTYPE and LANG that is set.
std::uint32_t ChooseAnsiCodePage();

// Bytes 0x80..0xFF of each code page map through a table; bytes below are
// ASCII. Windows maps the bytes a code page leaves undefined to the C1
// control with the same number, and so does this.
std::u16string DecodeAnsi(std::uint32_t codePage, std::string_view bytes);
// Characters the code page lacks become '?'.
std::string EncodeAnsi(std::uint32_t codePage, std::u16string_view text);

}  // namespace veziv::posix
