// Where the blocks of a raw deflate stream lie: enough to join two streams
// compressed apart into one (the first one's last block made not final, the
// second one laid on behind it).

#pragma once

#include <cstddef>
#include <optional>

#include "platform/platform.h"

namespace veziv::pack {

struct StreamEnd {
  std::size_t lastBlockBit = 0;  // the bit holding the last block's BFINAL
  std::size_t endBit = 0;        // the first bit after the stream
};

// Walks the stream's blocks, decoding symbols only to find where each block
// ends; nullopt when the stream is malformed or ends early.
std::optional<StreamEnd> FindStreamEnd(const Bytes& stream);

// Lays `next` on behind `stream`, which ends as `end` says: its last block
// made not final, an empty stored block, then `next`, so that the stream
// decodes to both inputs in order. `next` must not refer back into `stream`
// (it was compressed apart). Returns the byte at which `next` now starts.
std::size_t AppendStream(Bytes& stream, const StreamEnd& end, const Bytes& next);

}  // namespace veziv::pack
