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
// The fast loop drops a symbol and its extra bits in one shift by the low
// byte, so the next probe waits on one shift instead of two; the extra bits
// are taken from the bits saved before it. It subtracts a whole entry from
// its bit count, whose low byte is all it reads.
//
// Bits come from a 64-bit buffer with the stream's next bit in bit 0.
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
// BitReader::reach tracks that maximum in the careful paths. The fast loop
// does not: it runs only while 41 or more input bytes remain at the top of
// a turn, so its requests reach no nearer than 17 bytes to the end and can
// never decide the test.
//
// The longest lengths (litMaxLen_, distMaxLen_) live on the instance and are
// only ever raised by building a table, even one that is then refused,
// except that a fixed block after the first sets them to exactly 9 and 5.
// That is why they survive from one Run to the next.
//
// Back-references copy from the output itself in pieces of 8 to 32 bytes,
// whatever the distance, which may write up to 31 bytes past the match.
// The fast loop keeps 320 bytes of output in hand so those writes stay
// inside the buffer; they land on bytes not yet produced, which later
// output or the final trim replaces.
//
// Run reserves the output's whole size before the first block, so it is
// never reallocated. Stored blocks append to it; compressed blocks write by index
// and lay it out (zero-fill it) 16 KiB at a time just ahead of themselves,
// so the zeroing stays in the first-level cache where the writes follow.

#include "codec/inflate.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace veziv::codec {
namespace {

constexpr std::uint32_t kTotalMask = 0x3F;  // bits 0-5 suffice: at most 15 + 14
constexpr std::uint32_t kSlow = 0x2000;
constexpr std::uint32_t kEndOfBlock = 0x4000;
constexpr std::uint32_t kLiteral = 0x8000;

// Symbol information before a code length is added (see WithLength).
constexpr std::uint32_t Entry(std::uint32_t value, std::uint32_t extra, std::uint32_t flags) {
  return value << 16 | flags | extra;
}

// Adds a code length to an entry: to the code length field and to the
// total in the low byte.
constexpr std::uint32_t WithLength(std::uint32_t info, std::uint32_t len) {
  return info + len * 0x101;
}

// Bits 12 and 13 come along, but only kSlow lives there and no entry that
// is decoded carries it; six bits are what a variable shift reads anyway.
constexpr std::uint32_t CodeLength(std::uint32_t e) {
  return (e >> 8) & 0x3F;
}

constexpr std::uint32_t ExtraBits(std::uint32_t e) {
  return (e & 0xFF) - CodeLength(e);
}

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

constexpr SymbolInfo MakeSymbolInfo() {
  SymbolInfo s{};
  for (std::uint32_t i = 0; i < 256; ++i) s.lit[i] = Entry(i, 0, kLiteral);
  s.lit[256] = Entry(0, 0, kEndOfBlock);
  for (std::uint32_t i = 257; i < 288; ++i)
    s.lit[i] = Entry(kLenBase[i - 257], kLenExtra[i - 257], 0);
  for (std::uint32_t i = 0; i < 32; ++i) s.dist[i] = Entry(kDistBase[i], kDistExtra[i], 0);
  for (std::uint32_t i = 0; i < 19; ++i) s.codeLength[i] = Entry(i, 0, 0);
  return s;
}

constexpr SymbolInfo kInfo = MakeSymbolInfo();

std::uint64_t Load64LE(const std::uint8_t* p) {
  if constexpr (std::endian::native == std::endian::little) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
  } else {
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = v << 8 | p[i];
    return v;
  }
}

}  // namespace

template <int kBits, int kSymbols>
struct HuffmanTable {
  static constexpr int kTableBits = kBits;
  static constexpr std::uint32_t kMask = (1u << kBits) - 1;

  std::uint32_t fast[1u << kBits];
  std::uint16_t count[16];
  std::uint16_t sorted[kSymbols];
  const std::uint32_t* info;

  // Canonical decoding of a code of any length, first bit first; only used
  // for codes longer than kBits, whose table entries are marked kSlow.
  std::uint32_t Slow(std::uint64_t bits) const {
    int code = 0, first = 0, index = 0;
    for (int len = 1; len <= 15; ++len) {
      code |= static_cast<int>((bits >> (len - 1)) & 1u);
      const int n = count[len];
      if (code - first < n)
        return WithLength(info[sorted[index + code - first]], static_cast<std::uint32_t>(len));
      index += n;
      first = (first + n) << 1;
      code <<= 1;
    }
    // Not reached: only complete codes are ever installed.
    return WithLength(info[sorted[0]], 15);
  }

  // Raises maxLen to the longest length first, whatever the outcome; then
  // builds the table when the code is complete and reports whether it was.
  bool Build(const std::uint8_t* lengths, int n, const std::uint32_t* symbolInfo, int& maxLen) {
    std::uint16_t counts[16] = {};
    int longest = 0;
    for (int i = 0; i < n; ++i) {
      ++counts[lengths[i]];
      longest = std::max<int>(longest, lengths[i]);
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
      if (len != 0) sorted[offset[len]++] = static_cast<std::uint16_t>(sym);
    }
    std::copy(std::begin(counts), std::end(counts), count);
    info = symbolInfo;

    // The table grows with the code length: with the codes up to length l
    // in place, the first 2^l entries are right for l-bit indices, and a
    // copy of them into the next 2^l entries makes the first 2^(l+1) right
    // for (l+1)-bit indices but for the codes of length l+1, which go in
    // next. Each code is written once, at its canonical value reversed;
    // that value is kept reversed and counted up in reverse. An index no
    // code fits by length kBits starts a longer code and stays kSlow.
    fast[0] = fast[1] = kSlow;
    std::uint32_t used = 2;  // 2^len entries are in use
    std::uint32_t reversed = 0;
    const std::uint16_t* sym = sorted;
    for (int len = 1; len <= kBits; ++len) {
      if (len > 1) {
        std::memcpy(fast + used, fast, used * sizeof fast[0]);
        used <<= 1;
      }
      for (int k = counts[len]; k > 0; --k) {
        fast[reversed] = WithLength(symbolInfo[*sym++], static_cast<std::uint32_t>(len));
        if (reversed == used - 1) {
          // All ones: the last code of a complete code.
          for (; used <= kMask; used <<= 1) std::memcpy(fast + used, fast, used * sizeof fast[0]);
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
};

using LitTable = HuffmanTable<11, 288>;
using DistTable = HuffmanTable<10, 32>;
using CodeLengthTable = HuffmanTable<7, 19>;

struct InflateTables {
  LitTable fixedLit, lit;
  DistTable fixedDist, dist;
  CodeLengthTable codeLength;
  std::uint8_t lengths[288 + 32 + 1];
};

struct BitReader {
  const std::uint8_t* in;
  std::size_t size;
  std::size_t pos = 0;  // next byte to load; passes size while zeros are loaded
  std::uint64_t buf = 0;
  unsigned count = 0;       // valid bits in buf; bits above them are the next bytes or 0
  std::uint64_t reach = 0;  // furthest bit the lazy reader would have asked for

  std::uint64_t Consumed() const { return 8 * static_cast<std::uint64_t>(pos) - count; }
  bool Overrun() const { return Consumed() > 8 * static_cast<std::uint64_t>(size); }
  void Ask(unsigned n) { reach = std::max(reach, Consumed() + n); }
  void Fill() {
    if (count < 56 && pos + 8 <= size) {
      // The same bytes as the loop below would load, in one read; bytes read
      // beyond them sit above `count` and are loaded again, unchanged.
      buf |= Load64LE(in + pos) << count;
      pos += (63 - count) >> 3;
      count |= 56;
      return;
    }
    while (count < 56) {
      const std::uint64_t b = pos < size ? in[pos] : 0;
      buf |= b << count;
      ++pos;
      count += 8;
    }
  }
  void Drop(unsigned n) {
    buf >>= n;
    count -= n;
  }
  std::uint32_t Get(unsigned n) {
    if (n == 0) return 0;
    Ask(n);
    Fill();
    const auto v = static_cast<std::uint32_t>(buf & ((std::uint64_t{1} << n) - 1));
    Drop(n);
    return v;
  }
  template <class Table>
  std::uint32_t Decode(const Table& t, int lookAhead) {
    Ask(static_cast<unsigned>(lookAhead));
    Fill();
    std::uint32_t e = t.fast[buf & Table::kMask];
    if (e & kSlow) e = t.Slow(buf);
    Drop(CodeLength(e));
    return e;
  }
};

namespace {

constexpr std::size_t kInMargin = 41;
constexpr std::size_t kOutMargin = 320;
constexpr std::size_t kLayOutStep = 16u << 10;

inline void Copy8(std::uint8_t* dst, const std::uint8_t* src) {
  std::uint64_t v;
  std::memcpy(&v, src, 8);
  std::memcpy(dst, &v, 8);
}

// Copies a match of `length` (3..258) bytes from `distance` back. Writes
// whole 32-, 16- or 8-byte pieces, so up to 31 bytes past the match get
// scratch values; the caller keeps room for them.
inline void CopyMatch(std::uint8_t* dst, std::uint32_t distance, std::uint32_t length) {
  std::uint8_t* const end = dst + length;
  if (distance >= 16) {
    // Each 16-byte piece read lies wholly before the piece being written.
    const std::uint8_t* src = dst - distance;
    do {
      std::memcpy(dst, src, 16);
      std::memcpy(dst + 16, src + 16, 16);
      dst += 32;
      src += 32;
    } while (dst < end);
  } else if (distance >= 8) {
    // The same with 8-byte words.
    const std::uint8_t* src = dst - distance;
    Copy8(dst, src);
    Copy8(dst + 8, src + 8);
    for (dst += 16, src += 16; dst < end; dst += 8, src += 8) Copy8(dst, src);
  } else if (distance == 1) {
    const std::uint64_t v = dst[-1] * std::uint64_t{0x0101010101010101};
    for (; dst < end; dst += 8) std::memcpy(dst, &v, 8);
  } else {
    // Lay down the first eight bytes one by one; from there the pattern
    // repeats with a period of a multiple of `distance` that is at least 8,
    // and words can be copied.
    const std::uint8_t* src = dst - distance;
    for (int i = 0; i < 8; ++i) dst[i] = src[i];
    const std::uint32_t period = distance * ((8 + distance - 1) / distance);
    for (dst += 8; dst < end; dst += 8) Copy8(dst, dst - period);
  }
}

// Decodes the symbols of one compressed block up to its end code. False on
// a fault. Compiled twice on x86-64 (see below), hence always inlined.
[[gnu::always_inline]] inline bool DecodeBlockBody(BitReader& br, const LitTable& lit,
                                                   const DistTable& dist, int litAsk, int distAsk,
                                                   std::vector<std::uint8_t>& outVec,
                                                   std::size_t outSize, std::size_t& opInOut) {
  std::size_t op = opInOut;
  std::uint8_t* const out = outVec.data();
  {
    const std::uint8_t* ip = br.in + br.pos;
    const std::uint8_t* const ipEnd = br.in + (br.size > kInMargin ? br.size - kInMargin : 0);
    std::uint8_t* dst = out + op;
    // The output is laid out a stretch at a time just ahead of the writes,
    // so its zero-filling happens in cache rather than in one pass over
    // memory.
    auto layOut = [&] {
      const std::size_t want = std::min(outSize, static_cast<std::size_t>(dst - out) + kLayOutStep);
      if (outVec.size() < want) outVec.resize(want);
      return out + (outVec.size() > kOutMargin ? outVec.size() - kOutMargin : 0);
    };
    std::uint8_t* dstEnd = layOut();
    std::uint64_t buf = br.buf;
    std::uint32_t count = br.count;  // only the low byte counts
    auto refill = [&] {
      buf |= Load64LE(ip) << (count & 63);
      ip += (~count & 63) >> 3;
      count |= 56;
    };
    auto drop = [&](std::uint32_t e) {
      buf >>= e & kTotalMask;
      count -= e;
    };
    // The extra bits of an entry just dropped, from the bits saved before.
    auto extraValue = [](std::uint64_t saved, std::uint32_t e) {
      return static_cast<std::uint32_t>((saved & ((std::uint64_t{1} << (e & kTotalMask)) - 1)) >>
                                        CodeLength(e));
    };
    // Each turn starts with at least 56 bits and the next literal/length
    // entry looked up. Up to three literals take 45 bits; a match (at most
    // 15+5+15+14 bits) gets a fresh refill first unless it comes straight
    // after one. The next turn's entry is looked up before the refill
    // whenever 11 bits are left, so the probe does not wait on the load, and
    // before a match is copied, so it overlaps the copy. A turn refills at
    // most three times: input reads stay below ip + 22, inside the margin.
    if (ip < ipEnd) {
      refill();
      std::uint32_t e = lit.fast[buf & LitTable::kMask];
      for (;;) {
        if (dst >= dstEnd) {
          if (outVec.size() == outSize) break;
          dstEnd = layOut();
          if (dst >= dstEnd) break;
        }
        if (ip >= ipEnd) break;
        if (e & kLiteral) {
          drop(e);
          *dst++ = static_cast<std::uint8_t>(e >> 16);
          e = lit.fast[buf & LitTable::kMask];
          if (e & kLiteral) {
            drop(e);
            *dst++ = static_cast<std::uint8_t>(e >> 16);
            e = lit.fast[buf & LitTable::kMask];
            if (e & kLiteral) {
              drop(e);
              *dst++ = static_cast<std::uint8_t>(e >> 16);
              e = lit.fast[buf & LitTable::kMask];
              refill();
              continue;
            }
          }
          refill();
        }
        if (e & kSlow) e = lit.Slow(buf);
        std::uint64_t saved = buf;
        drop(e);
        if (e & kLiteral) {
          *dst++ = static_cast<std::uint8_t>(e >> 16);
          e = lit.fast[buf & LitTable::kMask];
          refill();
          continue;
        }
        if (e & kEndOfBlock) {
          br.pos = static_cast<std::size_t>(ip - br.in);
          br.buf = buf;
          br.count = count & 0xFF;
          opInOut = static_cast<std::size_t>(dst - out);
          return true;
        }
        const std::uint32_t length = (e >> 16) + extraValue(saved, e);
        e = dist.fast[buf & DistTable::kMask];
        if (e & kSlow) e = dist.Slow(buf);
        saved = buf;
        drop(e);
        const std::uint32_t distance = (e >> 16) + extraValue(saved, e);
        if ((count & 0xFF) < LitTable::kTableBits) refill();
        e = lit.fast[buf & LitTable::kMask];
        refill();
        if (length == 0) continue;
        if (distance > static_cast<std::size_t>(dst - out)) return false;
        CopyMatch(dst, distance, length);
        dst += length;
      }
    }
    br.pos = static_cast<std::size_t>(ip - br.in);
    br.buf = buf;
    br.count = count & 0xFF;
    op = static_cast<std::size_t>(dst - out);
  }
  if (outVec.size() != outSize) outVec.resize(outSize);

  // Near either end: one symbol at a time, every request tracked and every
  // bound checked.
  for (;;) {
    std::uint32_t e = br.Decode(lit, litAsk);
    if (br.Overrun()) return false;
    if (e & kLiteral) {
      if (op >= outSize) return false;
      out[op++] = static_cast<std::uint8_t>(e >> 16);
      continue;
    }
    if (e & kEndOfBlock) break;
    const std::uint32_t length = (e >> 16) + br.Get(ExtraBits(e));
    e = br.Decode(dist, distAsk);
    const std::uint32_t distance = (e >> 16) + br.Get(ExtraBits(e));
    if (br.Overrun()) return false;
    if (length == 0) continue;
    if (distance > op || length > outSize - op) return false;
    for (std::uint32_t i = 0; i < length; ++i, ++op) out[op] = out[op - distance];
  }
  opInOut = op;
  return true;
}

using DecodeBlockFn = bool (*)(BitReader&, const LitTable&, const DistTable&, int, int,
                               std::vector<std::uint8_t>&, std::size_t, std::size_t&);

bool DecodeBlockPlain(BitReader& br, const LitTable& lit, const DistTable& dist, int litAsk,
                      int distAsk, std::vector<std::uint8_t>& out, std::size_t outSize,
                      std::size_t& op) {
  return DecodeBlockBody(br, lit, dist, litAsk, distAsk, out, outSize, op);
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// The same loop with BMI's variable shifts and bit extraction, which
// shorten the chain from one table probe to the next; chosen at run time.
[[gnu::target("bmi,bmi2")]] bool DecodeBlockBmi2(BitReader& br, const LitTable& lit,
                                                 const DistTable& dist, int litAsk, int distAsk,
                                                 std::vector<std::uint8_t>& out,
                                                 std::size_t outSize, std::size_t& op) {
  return DecodeBlockBody(br, lit, dist, litAsk, distAsk, out, outSize, op);
}

DecodeBlockFn ChooseDecodeBlock() {
  static const DecodeBlockFn fn = __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2")
                                      ? DecodeBlockBmi2
                                      : DecodeBlockPlain;
  return fn;
}
#else
DecodeBlockFn ChooseDecodeBlock() {
  return DecodeBlockPlain;
}
#endif

}  // namespace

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
  tables_->fixedLit.Build(lengths, 288, kInfo.lit, litMaxLen_);
  std::fill(lengths, lengths + 32, 5);
  tables_->fixedDist.Build(lengths, 32, kInfo.dist, distMaxLen_);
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
  if (!t.codeLength.Build(codeLengths, 19, kInfo.codeLength, codeLengthMax)) return Step::kEnd;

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
  if (!t.lit.Build(lengths, static_cast<int>(hlit), kInfo.lit, litMaxLen_)) return Step::kEnd;
  if (!t.dist.Build(lengths + hlit, static_cast<int>(hdist), kInfo.dist, distMaxLen_)) {
    return Step::kEnd;
  }
  return Step::kGo;
}

InflateResult Inflater::Run(const std::uint8_t* in, std::size_t inSize,
                            std::vector<std::uint8_t>& outVec, std::size_t outSize) {
  if (!tables_) tables_.reset(new InflateTables);
  InflateTables& t = *tables_;
  // The blocks keep pointers into the output; only room taken here, once,
  // keeps them valid, whatever the caller handed in.
  outVec.clear();
  outVec.reserve(outSize);
  BitReader br{in, inSize};
  std::size_t op = 0;
  const DecodeBlockFn decodeBlock = ChooseDecodeBlock();
  for (;;) {
    const std::uint32_t final = br.Get(1);
    const std::uint32_t type = br.Get(2);
    if (br.Overrun()) return InflateResult::kFault;
    if (type == 0) {
      // The lazy reader's position before it realigns decides; the header
      // then starts at the first byte boundary after the bits consumed.
      const std::uint64_t lazyPos = std::min<std::uint64_t>(inSize, (br.reach + 7) / 8);
      if (lazyPos + 5 > inSize) break;
      std::size_t p = static_cast<std::size_t>((br.Consumed() + 7) / 8);
      const std::size_t len = in[p] | static_cast<std::size_t>(in[p + 1]) << 8;
      p += 4;
      if (len > inSize - p || len > outSize - op) break;
      // Appending spares zero-filling the space first.
      outVec.resize(op);  // drops scratch bytes a compressed block laid out
      outVec.insert(outVec.end(), in + p, in + p + len);
      op += len;
      p += len;
      br.pos = p;
      br.buf = 0;
      br.count = 0;
    } else if (type == 3) {
      break;
    } else {
      const LitTable* lit = &t.lit;
      const DistTable* dist = &t.dist;
      if (type == 1) {
        LoadFixedTables();
        lit = &t.fixedLit;
        dist = &t.fixedDist;
      } else {
        const Step step = ReadDynamicTables(br);
        if (step == Step::kFault) return InflateResult::kFault;
        if (step == Step::kEnd) break;
      }
      if (!decodeBlock(br, *lit, *dist, litMaxLen_, distMaxLen_, outVec, outSize, op)) {
        return InflateResult::kFault;
      }
    }
    if (final) break;
  }
  outVec.resize(op);
  return InflateResult::kEnded;
}

}  // namespace veziv::codec
