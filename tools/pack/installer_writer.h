// The installer file: the stub, zero padding up to where the installer
// starts searching, the marker, the stored member and the trailer.

#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tools/pack/source_tree.h"

namespace veziv::pack {

// Writes the installer to `path` and returns its size. CommandError, naming
// `shown`, when it would pass the installer's size limit (pointing at the
// largest `files`) or cannot be written.
std::uint64_t WriteInstaller(const std::filesystem::path& path, const std::string& shown,
                             const Bytes& stub, const Bytes& stored,
                             const std::vector<SourceFile>& files);

}  // namespace veziv::pack
