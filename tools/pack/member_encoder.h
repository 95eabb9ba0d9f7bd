// The payload's gzip member made from a file set so that every rule of the
// installer's reader holds: at least 256 bytes, no run of four 0x1E bytes
// where the reader would cut it, a deflate stream the installer's decoder
// takes, and at most 8,388,607 bytes of compressed data.

#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"
#include "tools/pack/support.h"

namespace veziv::pack {

inline constexpr std::uint64_t kMaxCompressed = 8388607;  // n of UnPack

struct EncodedMember {
  Bytes stored;                    // the member as stored: bytes 0..255 scrambled
  std::size_t compressedSize = 0;  // the deflate stream alone
  std::string method;              // "zlib level 9", for the report
};

// The level a build compresses at unless told otherwise.
inline constexpr int kDefaultLevel = 9;

// Encodes `set` at `level` (1 to 12; zlib takes at most 9). Its closing
// separator byte may be changed: it is never read. Fails with an empty
// `stored` and `tooLarge` set when the best encoding exceeds the limit, with
// `compressedSize` its size.
EncodedMember EncodeMember(Bytes& set, int level, Progress& progress, bool& tooLarge);

}  // namespace veziv::pack
