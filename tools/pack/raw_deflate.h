// Raw deflate through libdeflate, where this build of veziv-pack has it:
// smaller and faster than zlib, but its streams are kept only once the
// installer's own decoder has read them back (libdeflate may write a
// distance code of one code or none, which that decoder refuses).

#pragma once

#include <optional>
#include <vector>

#include "platform/platform.h"

namespace veziv::pack {

// The strongest level a build offers: 12 with libdeflate, 9 with zlib alone.
int StrongestLevel();

// `data` compressed at `level` (1 to 12); nullopt without libdeflate or
// when the stream would exceed `maxSize` bytes. At each of `cuts` (offsets
// into `data`, ascending) the data before and after are compressed apart
// and joined by an empty stored block: bytes on either side of a cut never
// meet in the stream, not even where libdeflate stores them raw.
std::optional<Bytes> LibdeflateCompress(const Bytes& data, int level, std::size_t maxSize,
                                        const std::vector<std::size_t>& cuts = {});

}  // namespace veziv::pack
