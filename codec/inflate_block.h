// The symbols of one compressed block, up to its end code: where the inflate
// decoder spends its time, and so built for speed even where everything else
// is built for size (codec/CMakeLists.txt).

#pragma once

#include <cstddef>
#include <cstdint>

#include "codec/bit_reader.h"
#include "codec/huffman_table.h"

namespace veziv::codec {

// A stored block's header, LEN and NLEN. The decoding ends at a stored
// block whose header the lazy reader would have reached within the input's
// last this many bytes (inflate.cpp); the fast loops keep out of them.
inline constexpr std::size_t kStoredHeaderBytes = 4;

// Decodes from br with the block's tables into out[0..outSize), from index
// op on. litAsk and distAsk are the look-ahead of the lazy reader
// (inflate.cpp). On return op is the number of bytes produced; the bytes
// after it may have been written with scratch values. False on a fault.
bool DecodeCompressedBlock(BitReader& br, const BlockTables& t, int litAsk, int distAsk,
                           std::uint8_t* out, std::size_t outSize, std::size_t& op);

}  // namespace veziv::codec
