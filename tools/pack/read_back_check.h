// The written installer read back with the installer's own reader and
// decoder and compared, record by record, with the source files.

#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tools/pack/source_tree.h"

namespace veziv::pack {

// False when the installer's decoder refuses the payload's stream (the
// build then packs once more with zlib); every other difference is a
// CommandError naming `shown` or the file that differs.
bool CheckReadBack(const std::filesystem::path& installer, const std::string& shown,
                   const std::vector<SourceFile>& files);

}  // namespace veziv::pack
