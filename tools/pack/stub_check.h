// Whether a file can serve as the stub of an installer: a program of ours
// that reads the payload the packer puts behind it.

#pragma once

#include <string>

#include "platform/platform.h"

namespace veziv::pack {

// Why `stub` is not an installer program of ours; empty when it is. It must
// be a 32-bit Windows executable (PE32, i386, an image and not a DLL) or a
// native build of the installer (an ELF executable), and it must hold the
// payload marker as the 16-bit text the installer searches with: a program
// without it never reads what is packed behind it. A signed stub is refused
// rather than stripped: its signature cannot survive packing, and a
// stripped one would hide that the wrong file was taken.
std::string StubProblem(const Bytes& stub);

}  // namespace veziv::pack
