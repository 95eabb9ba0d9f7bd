// Deflate decoding, exact to the last bit of this installer's reader, and
// fast.
//
// Design
// ------
// Huffman codes are decoded with one table probe: a table of 2^B entries
// (B = 11 for literal/length, 10 for distance, 7 for code lengths) holds,
// at every index whose low l bits are the bit-reversed code of length l, a
// packed entry for that code. For a complete code exactly one code is a
// prefix of the coming bits, so the probe finds the same symbol as trying
// the lengths from the shortest upward. Codes longer than B bits are rare;
// their prefixes are marked kSlow and decoded canonically, bit by bit.
//
// Entry layout (32 bits):
//   bits 0-7   code length plus extra bits (all the bits of the symbol)
//   bits 8-11  code length (1..15)
//   bit 13 kSlow (longer than B), bit 14 end of block, bit 15 literal
//   bits 16-31 literal byte, length base or distance base
//
// Bits come from a buffer with the stream's next bit in bit 0, as wide as a
// register, in the careful reader (bit_reader.h) and in the fast loops
// (inflate_block.cpp), which hand unused whole bytes back.
// Bits past the end of the input read as zero; consuming any of them is a
// fault, exactly where the byte-wise reader would have run out of bytes:
// a field or a code that ends past the last input bit. Checking that after
// the fact is enough, because no output or early end is decided between
// the consumption and the check.
//
// The reader this format was defined by loads bytes lazily, one at a time,
// only while it holds fewer bits than it is about to ask for: n = the
// longest literal/length code length seen so far on this instance before
// each literal/length symbol, the longest distance length before each
// distance symbol, the code-length code's longest length before each
// code-length symbol, and n for each fixed-width field. Its input position
// is therefore min(input size, max over those requests of ceil((C+n)/8)),
// C being the bits consumed at the request, and a stored block ends the
// decoding when that position, taken right after the block's three header
// bits, points at one of the last four input bytes or past them.
// BitReader::reach tracks that maximum in the careful paths. The fast loops
// do not: they start a turn only with more input left than its requests
// can reach plus those last four bytes (kInMargin, inflate_block.cpp), so
// their requests can never decide the test.
//
// The longest lengths (litMaxLen_, distMaxLen_) live on the instance and are
// only ever raised by building a table, even one that is then refused,
// except that a fixed block after the first sets them to exactly 9 and 5.
// That is why they survive from one Run to the next.

#include "codec/inflate.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>

#include "codec/bit_reader.h"
#include "codec/huffman_table.h"
#include "codec/inflate_block.h"

namespace veziv::codec {
namespace {

// Rows 29 to 31 (symbols 286 to 288) give length 0 without extra bits.
constexpr std::uint16_t kLenBase[32] = {3,  4,   5,   6,   7,   8,   9,   10, 11, 13, 15,
                                        17, 19,  23,  27,  31,  35,  43,  51, 59, 67, 83,
                                        99, 115, 131, 163, 195, 227, 258, 0,  0,  0};
constexpr std::uint8_t kLenExtra[32] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2,
                                        3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0, 0, 0, 0};
// Rows 30 and 31 extend the series: 32769 and 49153 with 14 extra bits.
constexpr std::uint32_t kDistBase[32] = {1,    2,    3,    4,     5,     7,     9,     13,
                                         17,   25,   33,   49,    65,    97,    129,   193,
                                         257,  385,  513,  769,   1025,  1537,  2049,  3073,
                                         4097, 6145, 8193, 12289, 16385, 24577, 32769, 49153};
constexpr std::uint8_t kDistExtra[32] = {0, 0, 0, 0, 1, 1, 2,  2,  3,  3,  4,  4,  5,  5,  6,  6,
                                         7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 14};
constexpr std::uint8_t kCodeLengthOrder[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                               11, 4,  12, 3, 13, 2, 14, 1, 15};

struct SymbolInfo {
  std::uint32_t lit[288];
  std::uint32_t dist[32];
  std::uint32_t codeLength[19];
};

// Written out at run time into the decoder's tables rather than kept as
// 1.3 KiB of constant data in the installer: the bases grow by 2^extra from
// row to row, and the extra bits by one every four rows (lengths) or every
// two (distances).
constexpr void FillSymbolInfo(SymbolInfo& s) {
  for (std::uint32_t i = 0; i < 256; ++i) s.lit[i] = Entry(i, 0, kLiteral);
  s.lit[256] = Entry(0, 0, kEndOfBlock);
  std::uint32_t base = 3;
  for (std::uint32_t i = 0; i < 28; ++i) {
    const std::uint32_t extra = i < 8 ? 0 : (i - 4) / 4;
    s.lit[257 + i] = Entry(base, extra, 0);
    base += 1u << extra;
  }
  s.lit[285] = Entry(258, 0, 0);
  s.lit[286] = s.lit[287] = Entry(0, 0, 0);
  base = 1;
  for (std::uint32_t i = 0; i < 32; ++i) {
    const std::uint32_t extra = i < 4 ? 0 : (i - 2) / 2;
    s.dist[i] = Entry(base, extra, 0);
    base += 1u << extra;
  }
  for (std::uint32_t i = 0; i < 19; ++i) s.codeLength[i] = Entry(i, 0, 0);
}

// The rows as the format lists them, held against what FillSymbolInfo
// writes; only the compiler ever sees them.
constexpr bool SymbolInfoMatchesTheRows() {
  SymbolInfo s{};
  FillSymbolInfo(s);
  for (std::uint32_t i = 0; i < 31; ++i) {
    if (s.lit[257 + i] != Entry(kLenBase[i], kLenExtra[i], 0)) return false;
  }
  for (std::uint32_t i = 0; i < 32; ++i) {
    if (s.dist[i] != Entry(kDistBase[i], kDistExtra[i], 0)) return false;
  }
  return true;
}
static_assert(SymbolInfoMatchesTheRows());

}  // namespace

std::uint32_t CanonicalCode::Decode(std::uint32_t bits) const {
  // The first tableBits bits as a number, first bit highest; then one bit
  // at a time: the code of length len is the one whose number falls among
  // that length's codes. No shorter prefix of it can, so the search starts
  // past the table's index.
  std::uint32_t code = bits & 0xFFFF;
  code = (code & 0x5555) << 1 | ((code >> 1) & 0x5555);
  code = (code & 0x3333) << 2 | ((code >> 2) & 0x3333);
  code = (code & 0x0F0F) << 4 | ((code >> 4) & 0x0F0F);
  code = (code & 0x00FF) << 8 | (code >> 8);
  code >>= 16 - tableBits;
  for (int len = tableBits + 1; len <= 15; ++len) {
    code = code << 1 | ((bits >> (len - 1)) & 1u);
    const std::uint32_t k = code - first[len];
    if (k < count[len])
      return WithLength(info[sorted[index[len] + k]], static_cast<std::uint32_t>(len));
  }
  // Not reached: only complete codes are ever installed.
  return WithLength(info[sorted[0]], 15);
}

bool CanonicalCode::Build(const std::uint8_t* lengths, int n, const std::uint32_t* symbolInfo,
                          int& maxLen, std::uint16_t* sortedRoom, std::uint32_t* fast,
                          int tableBitsIn) {
  // Two tallies, even and odd symbols: runs of equal lengths are the rule,
  // and one tally would make each count wait for the one before.
  std::uint16_t counts[16] = {}, oddCounts[16] = {};
  int i = 0;
  for (; i + 1 < n; i += 2) {
    ++counts[lengths[i]];
    ++oddCounts[lengths[i + 1]];
  }
  if (i < n) ++counts[lengths[i]];
  int longest = 0;
  for (int b = 0; b < 16; ++b) {
    counts[b] = static_cast<std::uint16_t>(counts[b] + oddCounts[b]);
    if (counts[b] != 0) longest = b;
  }
  maxLen = std::max(maxLen, longest);
  // A complete code leaves no bit pattern undecodable: "left" counts the
  // codes still free at each length and must end at exactly 0. One code of
  // length 1, or none, leaves some free and is refused.
  int left = 1;
  for (int b = 1; b <= 15; ++b) {
    left = 2 * left - counts[b];
    if (left < 0) return false;
  }
  if (left != 0) return false;

  // Symbols in canonical order: by length, then by symbol.
  counts[0] = 0;
  std::uint16_t offset[16];
  offset[0] = 0;
  for (int b = 1; b <= 15; ++b) {
    offset[b] = static_cast<std::uint16_t>(offset[b - 1] + counts[b - 1]);
  }
  for (int sym = 0; sym < n; ++sym) {
    const int len = lengths[sym];
    if (len != 0) sortedRoom[offset[len]++] = static_cast<std::uint16_t>(sym);
  }
  std::copy(std::begin(counts), std::end(counts), count);
  std::uint32_t code = 0;
  for (int b = 1; b <= 15; ++b) {
    code = (code + counts[b - 1]) << 1;
    first[b] = static_cast<std::uint16_t>(code);
    index[b] = static_cast<std::uint16_t>(offset[b] - counts[b]);
  }
  tableBits = tableBitsIn;
  sorted = sortedRoom;
  info = symbolInfo;

  // The table grows with the code length: with the codes up to length l
  // in place, the first 2^l entries are right for l-bit indices, and a
  // copy of them into the next 2^l entries makes the first 2^(l+1) right
  // for (l+1)-bit indices but for the codes of length l+1, which go in
  // next. Each code is written once, at its canonical value reversed;
  // that value is kept reversed and counted up in reverse. An index no
  // code fits by length tableBits starts a longer code and stays kSlow.
  const std::uint32_t mask = (std::uint32_t{1} << tableBitsIn) - 1;
  fast[0] = fast[1] = kSlow;
  std::uint32_t used = 2;  // 2^len entries are in use
  std::uint32_t reversed = 0;
  const std::uint16_t* sym = sortedRoom;
  for (int len = 1; len <= tableBitsIn; ++len) {
    if (len > 1) {
      std::memcpy(fast + used, fast, used * sizeof fast[0]);
      used <<= 1;
    }
    for (int k = counts[len]; k > 0; --k) {
      fast[reversed] = WithLength(symbolInfo[*sym++], static_cast<std::uint32_t>(len));
      if (reversed == used - 1) {
        // All ones: the last code of a complete code.
        for (; used <= mask; used <<= 1) std::memcpy(fast + used, fast, used * sizeof fast[0]);
        return true;
      }
      // Add one to the code: the highest zero bit of its reversal (its
      // lowest) becomes one and the bits above it (below it) zero.
      const std::uint32_t bit = std::uint32_t{1} << std::bit_width((reversed ^ (used - 1)) >> 1);
      reversed = (reversed & (bit - 1)) | bit;
    }
  }
  return true;
}

struct InflateTables {
  SymbolInfo info;
  BlockTables fixed, dynamic;
  CodeLengthTable codeLength;
  std::uint8_t lengths[288 + 32 + 1];
};

Inflater::Inflater() = default;
Inflater::~Inflater() = default;

void Inflater::LoadFixedTables() {
  if (fixedTablesReady_) {
    litMaxLen_ = 9;
    distMaxLen_ = 5;
    return;
  }
  std::uint8_t lengths[288];
  std::fill(lengths, lengths + 144, 8);
  std::fill(lengths + 144, lengths + 256, 9);
  std::fill(lengths + 256, lengths + 280, 7);
  std::fill(lengths + 280, lengths + 288, 8);
  InflateTables& t = *tables_;
  t.fixed.lit.Build(lengths, 288, t.info.lit, litMaxLen_);
  std::fill(lengths, lengths + 32, 5);
  t.fixed.dist.Build(lengths, 32, t.info.dist, distMaxLen_);
  fixedTablesReady_ = true;
}

Inflater::Step Inflater::ReadDynamicTables(BitReader& br) {
  InflateTables& t = *tables_;
  const unsigned hlit = br.Get(5) + 257;
  const unsigned hdist = br.Get(5) + 1;
  const unsigned hclen = br.Get(4) + 4;
  std::uint8_t codeLengths[19] = {};
  for (unsigned i = 0; i < hclen; ++i)
    codeLengths[kCodeLengthOrder[i]] = static_cast<std::uint8_t>(br.Get(3));
  if (br.Overrun()) return Step::kFault;
  int codeLengthMax = 0;
  if (!t.codeLength.Build(codeLengths, 19, t.info.codeLength, codeLengthMax)) return Step::kEnd;

  const unsigned total = hlit + hdist;
  std::uint8_t* const lengths = t.lengths;
  std::memset(lengths, 0, sizeof t.lengths);
  unsigned j = 0;
  while (j < total) {
    const std::uint32_t s = br.Decode(t.codeLength, codeLengthMax) >> 16;
    if (br.Overrun()) return Step::kFault;
    if (s < 16) {
      lengths[j++] = static_cast<std::uint8_t>(s);
      continue;
    }
    std::uint8_t value = 0;
    unsigned repeat;
    if (s == 16) {
      if (j == 0) return Step::kEnd;
      value = lengths[j - 1];
      repeat = br.Get(2) + 3;
    } else if (s == 17) {
      repeat = br.Get(3) + 3;
    } else {
      repeat = br.Get(7) + 11;
    }
    if (br.Overrun()) return Step::kFault;
    if (j + repeat > total) return Step::kEnd;
    std::memset(lengths + j, value, repeat);
    j += repeat;
  }
  if (!t.dynamic.lit.Build(lengths, static_cast<int>(hlit), t.info.lit, litMaxLen_)) {
    return Step::kEnd;
  }
  if (!t.dynamic.dist.Build(lengths + hlit, static_cast<int>(hdist), t.info.dist, distMaxLen_)) {
    return Step::kEnd;
  }
  return Step::kGo;
}

InflateResult Inflater::Run(const std::uint8_t* in, std::size_t inSize, Bytes& outVec,
                            std::size_t outSize) {
  if (!tables_) {
    tables_.reset(new InflateTables);
    FillSymbolInfo(tables_->info);
  }
  InflateTables& t = *tables_;
  // Bit positions must fit a size_t (bit_reader.h); no gzip member comes
  // near this.
  if (inSize > SIZE_MAX / 16) return InflateResult::kFault;
  // The blocks write through a pointer into the output: it gets its whole
  // size here, once, whatever the caller handed in, and is cut to what was
  // produced at the end. Growing it writes nothing (base/bytes.h).
  outVec.clear();
  outVec.resize(outSize);
  BitReader br{in, inSize};
  std::size_t op = 0;
  for (;;) {
    const std::uint32_t final = br.Get(1);
    const std::uint32_t type = br.Get(2);
    if (br.Overrun()) return InflateResult::kFault;
    if (type == 0) {
      // The lazy reader's position before it realigns decides; the header
      // then starts at the first byte boundary after the bits consumed.
      const std::uint64_t lazyPos = std::min<std::uint64_t>(inSize, (br.reach + 7) / 8);
      if (lazyPos + kStoredHeaderBytes >= inSize) break;
      std::size_t p = static_cast<std::size_t>((br.Consumed() + 7) / 8);
      const std::size_t len = in[p] | static_cast<std::size_t>(in[p + 1]) << 8;
      p += kStoredHeaderBytes;
      if (len > inSize - p || len > outSize - op) break;
      // memmove: at -Os GCC writes memcpy as an inline "rep movsb", several
      // times slower than the library for a stored block of 64 KiB.
      if (len != 0) std::memmove(outVec.data() + op, in + p, len);
      op += len;
      p += len;
      br.pos = p;
      br.buf = 0;
      br.count = 0;
    } else if (type == 3) {
      break;
    } else {
      const BlockTables* tables = &t.dynamic;
      if (type == 1) {
        LoadFixedTables();
        tables = &t.fixed;
      } else {
        const Step step = ReadDynamicTables(br);
        if (step == Step::kFault) return InflateResult::kFault;
        if (step == Step::kEnd) break;
      }
      if (!DecodeCompressedBlock(br, *tables, litMaxLen_, distMaxLen_, outVec.data(), outSize,
                                 op)) {
        return InflateResult::kFault;
      }
    }
    if (final) break;
  }
  outVec.resize(op);
  return InflateResult::kEnded;
}

}  // namespace veziv::codec
