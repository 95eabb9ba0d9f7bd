// Subcommands of veziv-pack. Each takes the arguments after its own name and
// returns the process exit code.

#pragma once

#include <string>
#include <vector>

namespace veziv::pack {

using Args = std::vector<std::string>;

// unpack-member FILE: UnPack the file's bytes; the array after the call goes
// to standard output; exit 0 for True, 1 for False, 2 when FILE is unreadable.
int UnpackMember(const Args& args);

}  // namespace veziv::pack
