// The files below a build's source folder, as the installer will write them:
// links followed (to files and to folders alike, a loop refused), every name
// one Windows can hold and none clashing with another in letter case, each
// file's size, attributes and time taken once.

#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace veziv::pack {

inline constexpr std::uint32_t kAttrArchiveBit = 0x20;

struct SourceFile {
  std::filesystem::path host;
  std::string shown;    // the path as the user would write it (below --from)
  std::u16string name;  // relative, backslashes
  std::string ansi;     // name in the chosen code page
  std::uint64_t size = 0;
  std::uint8_t overwrite = 1;
  std::uint32_t attributes = kAttrArchiveBit;
  std::uint64_t time = 0;
};

struct SourceOptions {
  std::filesystem::path from;
  std::string fromShown;  // --from as given
  std::vector<std::u16string> keep;
  bool noTimes = false;
  bool skipEmpty = false;
  std::uint32_t codePage = 1252;
};

// The files, sorted by their stored names. Refusals come as CommandError;
// `warnings` receives one line per empty folder and per skipped empty file.
std::vector<SourceFile> CollectSources(const SourceOptions& options,
                                       std::vector<std::string>& warnings);

}  // namespace veziv::pack
