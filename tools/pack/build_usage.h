// The text of 'veziv-pack build --help'.

#pragma once

#include <string>

namespace veziv::pack {

// Composed from the format's named limits, so that it never states other
// figures than the ones the build enforces.
std::string BuildUsage();

}  // namespace veziv::pack
