// Starting a program by its full path.
//
// CreateProcess given no program name takes it from the command line: a bare
// name is looked for in the installer's own folder first, and an unquoted
// path with blanks is tried piece by piece ("C:\My Apps\Veziv_AR\x.exe"
// starts a C:\My.exe if there is one). Naming the program file apart from
// the command line leaves the system nothing to search or guess.

#pragma once

#include <cstdint>
#include <string>

namespace veziv::win32 {

// Starts the program file `program` (a full path) with the command line
// `commandLine`, in window style `windowStyle`, without waiting; the new
// process identifier, 0 when it could not be started. A null `program` has
// the system take the program from the command line, searching for it.
std::uint32_t StartProgramFile(const char16_t* program, const std::u16string& commandLine,
                               int windowStyle);

}  // namespace veziv::win32
