// Whole-buffer deflate decoder (RFC 1951) behind Cls_GZip.
//
// The decoder has no window: back-references copy from the output itself,
// which is allocated once by the caller. Its departures from the RFC are
// deliberate and part of the format this installer reads:
//   - distance symbols 30 and 31 decode (bases 32769 and 49153, 14 extra
//     bits), so distances reach 65536;
//   - length symbols 286 and 287 mean length 0: their distance is read and
//     nothing is copied;
//   - only complete Huffman codes are accepted; an incomplete or
//     over-subscribed code ends the decoding early, as does block type 3 or
//     a stored block that does not fit the input or the output;
//   - the stored-block complement NLEN is not checked.
// An early end keeps the bytes produced so far. A fault (bits needed past
// the input, a distance before the first byte, a byte past the output) keeps
// nothing.
//
// See inflate.cpp for how the fast paths stay exact.

#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/bytes.h"

namespace veziv::codec {

struct InflateTables;
struct BitReader;

enum class InflateResult {
  kEnded,  // normal or early end: the bytes produced so far count
  kFault,  // nothing counts
};

class Inflater {
 public:
  Inflater();
  ~Inflater();
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

  // Decodes the stream in in[0..inSize) (at most SIZE_MAX / 16 bytes: a
  // fault otherwise) into out, which is given the size outSize first (its
  // old content goes) and never grows past it. On kEnded, out holds the
  // bytes produced.
  InflateResult Run(const std::uint8_t* in, std::size_t inSize, Bytes& out, std::size_t outSize);

 private:
  enum class Step { kGo, kEnd, kFault };
  Step ReadDynamicTables(BitReader& br);
  void LoadFixedTables();

  std::unique_ptr<InflateTables> tables_;
  // These survive from one Run to the next on purpose (see the .cpp).
  bool fixedTablesReady_ = false;
  int litMaxLen_ = 0;
  int distMaxLen_ = 0;
};

}  // namespace veziv::codec
