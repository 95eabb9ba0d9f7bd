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

// build --stub STUB --from DIR -o OUT [--keep PATTERN]... [--no-times]
// [--codepage N]: packs DIR behind STUB; 0 on success, 1 on a refusal (one
// line on standard error, no OUT written), 2 on a wrong call.
int Build(const Args& args);
// list INSTALLER: one line per record as the installer reads it.
int List(const Args& args);
// verify INSTALLER: 0 when the payload reads, unpacks and walks to its end.
int Verify(const Args& args);
// extract INSTALLER DIR: writes the files as the installer does; 0 when at
// least one was written.
int Extract(const Args& args);

}  // namespace veziv::pack
