// Starting a program from a command line, for the registry editor and for
// the installed program at the end of an installation.

#pragma once

#include <cstdint>
#include <string>

namespace veziv {

// Window styles of StartFile.
inline constexpr std::int32_t kStartHidden = 0;
inline constexpr std::int32_t kStartNormal = 1;

// Starts `cmdLine` as it stands (program first, found on the search path
// when it has no folder; nothing quoted for it) without waiting for it.
// Returns the new process's identifier; 0, after a box saying
// "Error Zodaz File:" and the command line, when it could not be started.
std::uint32_t StartFile(const std::u16string& cmdLine, std::int32_t WindowStyle);

}  // namespace veziv
