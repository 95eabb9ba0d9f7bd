// Which ANSI code page the POSIX stand-in speaks (the tables themselves are
// in platform/code_pages.h).

#pragma once

#include <cstdint>

namespace veziv::posix {

// The ANSI code page Wine would choose for the Unix locale in force:
// $VEZIV_CODEPAGE when set (1251 or 1252), else the first of LC_ALL,
// LC_CTYPE and LANG that is set.
std::uint32_t ChooseAnsiCodePage();

}  // namespace veziv::posix
