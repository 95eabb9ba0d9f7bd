// Raw deflate through libdeflate, where this build of veziv-pack has it:
// smaller and faster than zlib, but its streams are taken only after the
// installer's own decoder has accepted them (libdeflate may write a
// distance code of one code or none, which that decoder refuses).

#pragma once

#include <optional>

#include "platform/platform.h"

namespace veziv::pack {

// The strongest level a build offers: 12 with libdeflate, 9 with zlib alone.
int StrongestLevel();

// `data` compressed at `level` (1 to 12); nullopt without libdeflate.
std::optional<Bytes> LibdeflateCompress(const Bytes& data, int level);

}  // namespace veziv::pack
