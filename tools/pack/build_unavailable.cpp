// veziv-pack build for toolchains without zlib: the command exists and says
// why it cannot run; list, verify and extract work as everywhere.

#include <cstdio>

#include "tools/pack/commands.h"

namespace veziv::pack {

int Build(const Args&) {
  std::fprintf(stderr,
               "veziv-pack build: not available in this build of veziv-pack (made without "
               "zlib); use a build with zlib\n");
  return 1;
}

}  // namespace veziv::pack
