// What 'veziv-pack build' was asked to do, from its command line.

#pragma once

#include <filesystem>
#include <string>
#include <variant>

#include "tools/pack/commands.h"
#include "tools/pack/signing.h"
#include "tools/pack/source_tree.h"

namespace veziv::pack {

struct BuildOptions {
  std::filesystem::path stub, out;
  std::string stubShown, outShown;  // as the user gave them
  SourceOptions sources;
  int level = 0;
  SigningOptions signing;
};

// The outcome of reading the arguments: options to build with, or the exit
// status to end with at once (0 after --help, 2 after a wrong call, which
// has been reported in one line).
using ParsedBuild = std::variant<BuildOptions, int>;

ParsedBuild ParseBuildArgs(const Args& args);

}  // namespace veziv::pack
