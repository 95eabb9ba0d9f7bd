// Cls_GZip: one gzip member in a byte array in, the bytes it encodes out, in
// the same array.
//
// UnPack accepts a member only when the decoded bytes match the CRC-32 and
// the length in its trailer; the decoder's own reasons for stopping are not
// consulted. It never fails loudly: every problem is a False answer.
//
// An instance may unpack several members one after another. The fixed
// Huffman tables it builds for the first fixed block, and the longest code
// lengths it has seen (which decide how far the decoder looks ahead), carry
// over from one call to the next.

#pragma once

#include <cstdint>

#include "base/bytes.h"
#include "codec/inflate.h"

namespace veziv {

class Cls_GZip {
 public:
  // b: on entry one gzip member whose trailer ends the array.
  // True: b holds exactly the decoded bytes (the trailer's length of them).
  // False: b is unchanged when the member was rejected before decoding or
  // the decoding faulted or produced nothing; it holds the decoded bytes
  // when only the CRC-32 or the length disagreed with the trailer.
  bool UnPack(Bytes& b);

 private:
  codec::Inflater inflater_;
};

}  // namespace veziv
