// The packed file set written from the source files: "ARQV", then one record
// per file in the layout install/file_set.h describes, which its reader
// walks.

#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"
#include "tools/pack/source_tree.h"

namespace veziv::pack {

// The name field of a file's record as stored: its ANSI name, padded with
// NUL bytes where the last record would otherwise fall short of what the
// reader takes for a record.
std::string NameField(const SourceFile& f, bool last);

// The whole set, each file read from the host once more. CommandError when
// the set would pass its limit (named by `fromShown`, --from as given) or a
// file changed size since it was collected.
Bytes MakeFileSet(const std::vector<SourceFile>& files, const std::string& fromShown);

// " (largest: 'a' 9000000 bytes, ...)": what a size refusal points at.
std::string LargestFiles(const std::vector<SourceFile>& files);

}  // namespace veziv::pack
