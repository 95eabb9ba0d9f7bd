// Starting a program, for the registry editor and for the installed program
// at the end of an installation.

#pragma once

#include <cstdint>
#include <string>

namespace veziv {

// Window styles of StartFile.
inline constexpr std::int32_t kStartHidden = 0;
inline constexpr std::int32_t kStartNormal = 1;

// Starts the program file `program`, a full path, with `arguments`, without
// waiting for it. The system is handed the path as the program to run and
// the quoted path as the head of the command line, so no other file is
// searched for or guessed from a path with blanks. Returns the new process's
// identifier; 0, after a box saying "Error Zodaz File:" and `cmdLine`, the
// command line as the installation names it ("regedit.exe /s ..."), when it
// could not be started. A path that is not full is not started.
std::uint32_t StartFile(const std::u16string& program, const std::u16string& arguments,
                        std::int32_t WindowStyle, const std::u16string& cmdLine);

}  // namespace veziv
