// The payload's gzip member made from a file set so that every rule of the
// installer's reader holds: at least 256 bytes, no run of four 0x1E bytes
// where the reader would cut it, and at most 8,388,607 bytes of compressed
// data. Whether the decoder takes the stream is found by reading it back.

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
  std::string method;              // "libdeflate level 9", for the report
  bool libdeflate = false;
};

// The level a build compresses at unless told otherwise: on a mixed folder
// here, libdeflate's 9 in two halves side by side takes less time than
// tar -czf and writes 1.2 % less than zlib's 9; 12 writes 3.3 % less in
// about three times as long.
inline constexpr int kDefaultLevel = 9;

// Encodes `set` at `level` (1 to 12; zlib takes at most 9), with libdeflate
// first when `libdeflate` is true. Its closing separator byte may be
// changed: it is never read. Fails with an empty `stored` and `tooLarge` set
// when the best encoding exceeds the limit, with `compressedSize` its size.
// Whether the installer's decoder takes a libdeflate stream is for the
// caller to find out (it reads every installer back); zlib's it always does.
EncodedMember EncodeMember(Bytes& set, int level, bool libdeflate, Progress& progress,
                           bool& tooLarge);

}  // namespace veziv::pack
