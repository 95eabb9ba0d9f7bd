// The four kinds of member the benchmarks decode, the same bytes on every run
// of one machine: text, executables, incompressible data and repetitive data,
// each of the size an installer's payload typically has.

#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/bytes.h"

namespace veziv::bench {

using Bytes = veziv::Bytes;

struct Corpus {
  std::string name;
  std::string origin;  // where the bytes came from, for the report
  Bytes data;
  int level;  // zlib level the member is made with
};

// Text: C and C++ headers of the system (sorted by path), generated words
// where too few are found. Executables: whole programs of the system,
// generated machine-code-like bytes where none is found.
std::vector<Corpus> MakeCorpora();

// One gzip member of data, made by zlib at level.
Bytes Gzip(const Bytes& data, int level);

}  // namespace veziv::bench
