// Decoding one compressed block.
//
// Fast loops, one per register width, decode while the input and the output
// have room to spare; near either end a careful reader takes over, one
// symbol at a time with every request tracked and every bound checked.
// Where a processor offers more than the build assumes (BMI2 on 64-bit x86,
// SSE2 on 32-bit x86), the same loops are compiled once more for it and
// chosen at run time, in one place (ChooseDecodeBlock).
//
// The fast loops drop a symbol and its extra bits in one shift by the low
// byte, so the next probe waits on one shift instead of two; the extra bits
// are taken from the bits saved before it. They subtract a whole entry from
// their bit count, whose low byte is all they read.
//
// Back-references copy from the output itself in pieces of 4 to 32 bytes,
// whatever the distance, which may write up to 31 bytes past the match.
// The fast loops keep kOutMargin bytes of output in hand so those writes
// stay inside the buffer; they land on bytes not yet produced, which later
// output or the final trim replaces.
//
// The output array has its whole size from the start (growing it costs
// nothing: base/bytes.h), so the fast loops only ever compare with one
// fixed end.

#include "codec/inflate_block.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "codec/cpu_features.h"

namespace veziv::codec {
namespace {

// The limits of the format that the fast loops' margins follow from, with
// kStoredHeaderBytes (inflate_block.h).
constexpr std::size_t kMaxMatchLength = 258;
constexpr std::size_t kMaxCodeBits = 15;
static_assert(std::extent_v<decltype(CanonicalCode::count)> == kMaxCodeBits + 1);

// Output. A match is copied in whole pieces of up to kCopyPiece bytes (see
// CopyMatch), and a turn of a fast loop writes at most two literals and
// then one match (FastLoop64; FastLoop32 writes a literal or a match).
constexpr std::size_t kCopyPiece = 32;
constexpr std::size_t kMaxLiteralsBeforeMatch = 2;
constexpr std::size_t kMatchWrites = (kMaxMatchLength + kCopyPiece - 1) / kCopyPiece * kCopyPiece;
// A turn starts only with more than this many bytes of output left.
constexpr std::size_t kOutMargin = kMaxLiteralsBeforeMatch + kMatchWrites;

// Input. A turn refills its bit buffer at most kRefillsPerTurn times; each
// refill loads a word at the input position and moves the position on by
// at most a word less one byte.
constexpr std::size_t kRefillsPerTurn = 3;
// Every input byte a turn reads lies below this, from where it started.
constexpr std::size_t TurnReads(std::size_t word) {
  return (kRefillsPerTurn - 1) * (word - 1) + word;
}
// The lazy reader's requests in a turn (inflate.cpp) reach no further: the
// bits consumed, no more than those loaded, and a look-ahead of one code.
constexpr std::size_t TurnReach(std::size_t word) {
  return kRefillsPerTurn * (word - 1) + (kMaxCodeBits + 7) / 8;
}
// A turn starts only with more than this many bytes of input left: it then
// reads nothing past the input, and its requests stay out of the last bytes
// the stored-block test looks at, so that leaving them untracked cannot
// change that test.
constexpr std::size_t InMargin(std::size_t word) {
  return std::max(TurnReads(word), TurnReach(word) + kStoredHeaderBytes);
}
constexpr std::size_t kInMargin = InMargin(sizeof(std::uint64_t));
// One margin serves both loops.
static_assert(kInMargin >= InMargin(sizeof(std::uint32_t)));

[[gnu::always_inline]] inline void Copy8(std::uint8_t* dst, const std::uint8_t* src) {
  std::uint64_t v;
  std::memcpy(&v, src, 8);
  std::memcpy(dst, &v, 8);
}

[[gnu::always_inline, maybe_unused]] inline void Copy4(std::uint8_t* dst, const std::uint8_t* src) {
  std::uint32_t v;
  std::memcpy(&v, src, 4);
  std::memcpy(dst, &v, 4);
}

constexpr bool kWide = sizeof(void*) >= 8;

// Copies a match of `length` (3..258) bytes from `distance` back. Writes
// whole pieces of 4 to 32 bytes, so up to 31 bytes past the match get
// scratch values; the caller keeps room for them. kVector: 16-byte
// registers are there (always with 64-bit registers; SSE2 on 32-bit x86).
template <bool kVector>
[[gnu::always_inline]] inline void CopyMatch(std::uint8_t* dst, std::uint32_t distance,
                                             std::uint32_t length) {
  std::uint8_t* const end = dst + length;
  const std::uint8_t* src = dst - distance;
  if (kVector && distance >= 16) {
    // Each 16-byte piece read lies wholly before the piece being written.
    // The first 32 bytes are copied before the length is looked at: most
    // matches end within them, and a test after 16 bytes went either way
    // often enough to cost more than the extra piece (text: some 8% of the
    // decoding time).
    std::memcpy(dst, src, 16);
    std::memcpy(dst + 16, src + 16, 16);
    for (dst += 32, src += 32; dst < end; dst += 32, src += 32) {
      std::memcpy(dst, src, 16);
      std::memcpy(dst + 16, src + 16, 16);
    }
  } else if (!kWide && distance >= 4) {
    // With 4-byte registers every distance from 4 up (from 16 up, too,
    // without vectors) is one case: words copied in order, each read lying
    // wholly before the word written. One well-predicted test instead of
    // three (executables: some 2% faster), and most matches end within the
    // first 20 bytes.
    for (int i = 0; i < 20; i += 4) Copy4(dst + i, src + i);
    for (dst += 20, src += 20; dst < end; dst += 8, src += 8) {
      Copy4(dst, src);
      Copy4(dst + 4, src + 4);
    }
  } else if (distance >= 8) {
    // With 8-byte registers, the same with 8-byte words.
    for (int i = 0; i < 32; i += 8) Copy8(dst + i, src + i);
    for (dst += 32, src += 32; dst < end; dst += 8, src += 8) Copy8(dst, src);
  } else if (distance == 1) {
    const std::uint64_t v = dst[-1] * std::uint64_t{0x0101010101010101};
    for (; dst < end; dst += 8) std::memcpy(dst, &v, 8);
  } else {
    // Lay down the first eight bytes one by one; from there the pattern
    // repeats with a period of a multiple of `distance` that is at least 8,
    // and words can be copied. The period comes from a table: a division
    // here cost more than the whole copy.
    static constexpr std::uint8_t kPeriod[8] = {0, 8, 8, 9, 8, 10, 12, 14};
    for (int i = 0; i < 8; ++i) dst[i] = src[i];
    const std::uint32_t period = kPeriod[distance];
    for (dst += 8; dst < end; dst += 8) Copy8(dst, dst - period);
  }
}

// Where the decoding of a block stands after a step: one symbol of the
// careful reader, or a fast loop's run.
enum class Step {
  kGo,          // more symbols follow; after a fast loop, near an end, for the careful reader
  kEndOfBlock,  // the end code was read
  kFault,       // nothing counts
};

// The extra bits of an entry just dropped, from the bits saved before.
template <class Word>
inline std::uint32_t ExtraValue(Word saved, std::uint32_t e) {
  return static_cast<std::uint32_t>((saved & ((Word{1} << (e & kTotalMask)) - 1)) >> CodeLength(e));
}

// The loop for 64-bit registers. Each turn starts with at least 56 bits and
// the next literal/length entry looked up. Up to three literals take 45
// bits; a match (at most 15+5+15+14 bits) gets a fresh refill first unless it
// comes straight after one. The next turn's entry is looked up before the
// refill whenever 11 bits are left, so the probe does not wait on the load,
// and before a match is copied, so it overlaps the copy. A turn refills at
// most three times: input reads stay below ip + 22, inside the margin.
template <bool kVector>
[[gnu::always_inline, maybe_unused]] inline Step FastLoop64(BitReader& br, const BlockTables& t,
                                                            const std::uint8_t* out,
                                                            const std::uint8_t* dstEnd,
                                                            std::uint8_t*& dstInOut) {
  const std::uint8_t* ip = br.in + br.pos;
  const std::uint8_t* const ipEnd = br.in + (br.size > kInMargin ? br.size - kInMargin : 0);
  if (ip >= ipEnd) return Step::kGo;
  std::uint8_t* dst = dstInOut;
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
  auto leave = [&](Step how) {
    br.pos = static_cast<std::size_t>(ip - br.in);
    br.buf = buf;
    br.count = count & 0xFF;
    dstInOut = dst;
    return how;
  };
  refill();
  std::uint32_t e = t.lit.fast[buf & LitTable::kMask];
  for (;;) {
    if (dst >= dstEnd || ip >= ipEnd) break;
    if (e & kLiteral) {
      drop(e);
      *dst++ = static_cast<std::uint8_t>(e >> 16);
      e = t.lit.fast[buf & LitTable::kMask];
      if (e & kLiteral) {
        drop(e);
        *dst++ = static_cast<std::uint8_t>(e >> 16);
        e = t.lit.fast[buf & LitTable::kMask];
        if (e & kLiteral) {
          drop(e);
          *dst++ = static_cast<std::uint8_t>(e >> 16);
          e = t.lit.fast[buf & LitTable::kMask];
          refill();
          continue;
        }
      }
      refill();
    }
    if (e & kSlow) e = t.lit.Slow(static_cast<std::uint32_t>(buf));
    std::uint64_t saved = buf;
    drop(e);
    if (e & kLiteral) {
      *dst++ = static_cast<std::uint8_t>(e >> 16);
      e = t.lit.fast[buf & LitTable::kMask];
      refill();
      continue;
    }
    if (e & kEndOfBlock) return leave(Step::kEndOfBlock);
    const std::uint32_t length = (e >> 16) + ExtraValue(saved, e);
    e = t.dist.fast[buf & DistTable::kMask];
    if (e & kSlow) e = t.dist.Slow(static_cast<std::uint32_t>(buf));
    saved = buf;
    drop(e);
    const std::uint32_t distance = (e >> 16) + ExtraValue(saved, e);
    if ((count & 0xFF) < LitTable::kTableBits) refill();
    e = t.lit.fast[buf & LitTable::kMask];
    refill();
    if (length == 0) continue;
    if (distance > static_cast<std::size_t>(dst - out)) return Step::kFault;
    CopyMatch<kVector>(dst, distance, length);
    dst += length;
  }
  return leave(Step::kGo);
}

// The loop for 32-bit registers, where a 64-bit buffer would take two of the
// few there are and turn every shift into several instructions. kVector:
// long matches are copied 16 bytes at a time (on x86, where SSE2 is there);
// otherwise in words. A refill leaves at least 24 bits: enough for a literal/length code with its
// extra bits (15+5), then, after another refill, for a distance code found in the table with its
// extra bits (10+14), so that the common case tests nothing; a longer distance code, decoded
// canonically, gets one more refill for its extra bits when they do not fit. Every turn ends with a
// refill, and the next turn's entry is looked up before it whenever that is safe, so the probe does
// not wait on the load: a refill fills all 32 bits with input, so after a literal from the table
// (11 bits at most) 21 bits are still the stream's own. The distance entry is looked up before the
// refill that follows a length in the same way, and the next turn's entry before the refill that
// follows a distance of at most 21 bits. Between two checks of the bounds the loop refills at most
// kRefillsPerTurn times, a long distance code's extra bits included, and writes one literal or one
// match: inside both margins.
template <bool kVector>
[[gnu::always_inline, maybe_unused]] inline Step FastLoop32(BitReader& br, const BlockTables& t,
                                                            const std::uint8_t* out,
                                                            const std::uint8_t* dstEnd,
                                                            std::uint8_t*& dstInOut) {
  // The whole bytes the 64-bit reader holds go back to the input: they are
  // still there, and 32 bits could not carry them all.
  const std::uint8_t* ip = br.in + br.pos - (br.count >> 3);
  const std::uint8_t* const ipEnd = br.in + (br.size > kInMargin ? br.size - kInMargin : 0);
  if (ip >= ipEnd) return Step::kGo;
  std::uint32_t count = br.count & 7;
  std::uint32_t buf = static_cast<std::uint32_t>(br.buf) & ((1u << count) - 1);
  std::uint8_t* dst = dstInOut;
  auto refill = [&] {
    buf |= Load32LE(ip) << (count & 31);
    ip += (~count & 31) >> 3;
    count |= 24;
  };
  auto drop = [&](std::uint32_t e) {
    buf >>= e & kTotalMask;
    count -= e;
  };
  auto leave = [&](Step how) {
    br.pos = static_cast<std::size_t>(ip - br.in);
    br.buf = buf;
    br.count = count & 0xFF;
    dstInOut = dst;
    return how;
  };
  refill();
  std::uint32_t e = t.lit.fast[buf & LitTable::kMask];
  for (;;) {
    if (dst >= dstEnd || ip >= ipEnd) break;
    if (e & kLiteral) {
      drop(e);
      *dst++ = static_cast<std::uint8_t>(e >> 16);
      e = t.lit.fast[buf & LitTable::kMask];
      refill();
      continue;
    }
    // The rare cases share one test: a length from the table skips both.
    // Marked as rare, here and at the distance below, they leave the
    // compiler's few registers to the common path (executables: some 6%
    // faster).
    if (e & (kSlow | kEndOfBlock)) [[unlikely]] {
      if (e & kSlow) e = t.lit.Slow(buf);
      if (e & kLiteral) {
        drop(e);
        *dst++ = static_cast<std::uint8_t>(e >> 16);
        refill();
        e = t.lit.fast[buf & LitTable::kMask];
        continue;
      }
      if (e & kEndOfBlock) {
        drop(e);
        return leave(Step::kEndOfBlock);
      }
    }
    std::uint32_t saved = buf;
    drop(e);
    const std::uint32_t length = (e >> 16) + ExtraValue(saved, e);
    // A length takes 20 bits at most, which leaves 12 of the stream's own
    // for the distance probe; the refill keeps them as they are.
    e = t.dist.fast[buf & DistTable::kMask];
    refill();
    static_assert(DistTable::kTableBits + 14 <= 24);
    std::uint32_t distance;
    if (!(e & kSlow)) [[likely]] {
      saved = buf;
      drop(e);
      distance = (e >> 16) + ExtraValue(saved, e);
      // The refill just before the distance filled all 32 bits: unless the
      // distance took more than 21 of them, the next probe has its 11 and
      // need not wait for the refill (executables: some 3% faster).
      if ((e & kTotalMask) <= 32 - LitTable::kTableBits) {
        e = t.lit.fast[buf & LitTable::kMask];
        refill();
      } else {
        refill();
        e = t.lit.fast[buf & LitTable::kMask];
      }
    } else {
      e = t.dist.Slow(buf);
      if ((e & 0xFF) <= (count & 0xFF)) {
        saved = buf;
        drop(e);
        distance = (e >> 16) + ExtraValue(saved, e);
      } else {
        const std::uint32_t codeLength = CodeLength(e);
        const std::uint32_t extra = ExtraBits(e);
        buf >>= codeLength;
        count -= codeLength;
        refill();
        distance = (e >> 16) + (buf & ((1u << extra) - 1));
        buf >>= extra;
        count -= extra;
      }
      refill();
      e = t.lit.fast[buf & LitTable::kMask];
    }
    if (length == 0) continue;
    if (distance > static_cast<std::size_t>(dst - out)) return Step::kFault;
    CopyMatch<kVector>(dst, distance, length);
    dst += length;
  }
  return leave(Step::kGo);
}

// The careful reader's match: the distance of a match of `length` bytes,
// then the copy, every request tracked and every bound checked.
inline Step CarefulMatch(BitReader& br, const BlockTables& t, int distAsk, std::uint32_t length,
                         std::uint8_t* out, std::size_t outSize, std::size_t& op) {
  const std::uint32_t e = br.Decode(t.dist, distAsk);
  const std::uint32_t distance = (e >> 16) + br.Get(ExtraBits(e));
  if (br.Overrun()) return Step::kFault;
  if (length == 0) return Step::kGo;
  if (distance > op || length > outSize - op) return Step::kFault;
  for (std::uint32_t i = 0; i < length; ++i, ++op) out[op] = out[op - distance];
  return Step::kGo;
}

// One symbol with the careful reader: a literal, the end of the block, or
// a whole match.
inline Step CarefulSymbol(BitReader& br, const BlockTables& t, int litAsk, int distAsk,
                          std::uint8_t* out, std::size_t outSize, std::size_t& op) {
  const std::uint32_t e = br.Decode(t.lit, litAsk);
  if (br.Overrun()) return Step::kFault;
  if (e & kLiteral) {
    if (op >= outSize) return Step::kFault;
    out[op++] = static_cast<std::uint8_t>(e >> 16);
    return Step::kGo;
  }
  if (e & kEndOfBlock) return Step::kEndOfBlock;
  const std::uint32_t length = (e >> 16) + br.Get(ExtraBits(e));
  return CarefulMatch(br, t, distAsk, length, out, outSize, op);
}

// Decodes the symbols of one compressed block up to its end code. False on
// a fault. Compiled once more for each processor-specific variant (see
// below), hence always inlined.
template <bool kVector>
[[gnu::always_inline]] inline bool DecodeBlockBody(BitReader& br, const BlockTables& t, int litAsk,
                                                   int distAsk, std::uint8_t* out,
                                                   std::size_t outSize, std::size_t& opInOut) {
  std::uint8_t* dst = out + opInOut;
  const std::uint8_t* const dstEnd = out + (outSize > kOutMargin ? outSize - kOutMargin : 0);
  Step step;
  if constexpr (sizeof(void*) >= 8) {
    step = FastLoop64<kVector>(br, t, out, dstEnd, dst);
  } else {
    step = FastLoop32<kVector>(br, t, out, dstEnd, dst);
  }
  std::size_t op = static_cast<std::size_t>(dst - out);
  // Near either end: one symbol at a time, every request tracked and every
  // bound checked.
  while (step == Step::kGo) step = CarefulSymbol(br, t, litAsk, distAsk, out, outSize, op);
  if (step == Step::kFault) return false;
  opInOut = op;
  return true;
}

using DecodeBlockFn = bool (*)(BitReader&, const BlockTables&, int, int, std::uint8_t*, std::size_t,
                               std::size_t&);

// What every processor of the target has: 16-byte copies wherever registers
// are 64 bits wide, words on 32-bit x86 (SSE2 is not a given there).
bool DecodeBlockPlain(BitReader& br, const BlockTables& t, int litAsk, int distAsk,
                      std::uint8_t* out, std::size_t outSize, std::size_t& op) {
  return DecodeBlockBody<kWide>(br, t, litAsk, distAsk, out, outSize, op);
}

// The one place a loop is chosen. VEZIV_INFLATE_PLAIN_ONLY leaves the choice
// out, so that tests reach the plain loop on processors that would never
// take it.
#if defined(VEZIV_INFLATE_PLAIN_ONLY)
DecodeBlockFn ChooseDecodeBlock() {
  return DecodeBlockPlain;
}
#elif defined(VEZIV_HAVE_CPU_FEATURES) && defined(__x86_64__)
// With BMI2 the compiler's variable shifts and bit extraction shorten the
// chain from one table probe to the next.
[[gnu::target("bmi,bmi2")]] bool DecodeBlockBmi2(BitReader& br, const BlockTables& t, int litAsk,
                                                 int distAsk, std::uint8_t* out,
                                                 std::size_t outSize, std::size_t& op) {
  return DecodeBlockBody<true>(br, t, litAsk, distAsk, out, outSize, op);
}

DecodeBlockFn ChooseDecodeBlock() {
  static const DecodeBlockFn fn = Cpu().bmi2 ? DecodeBlockBmi2 : DecodeBlockPlain;
  return fn;
}
#elif defined(VEZIV_HAVE_CPU_FEATURES) && defined(__i386__)
// 32-bit x86 with SSE2, which nearly every processor that runs the
// installer has: long matches are copied 16 bytes at a time.
[[gnu::target("sse2")]] bool DecodeBlockSse2(BitReader& br, const BlockTables& t, int litAsk,
                                             int distAsk, std::uint8_t* out, std::size_t outSize,
                                             std::size_t& op) {
  return DecodeBlockBody<true>(br, t, litAsk, distAsk, out, outSize, op);
}

DecodeBlockFn ChooseDecodeBlock() {
  static const DecodeBlockFn fn = Cpu().sse2 ? DecodeBlockSse2 : DecodeBlockPlain;
  return fn;
}
#else
DecodeBlockFn ChooseDecodeBlock() {
  return DecodeBlockPlain;
}
#endif

}  // namespace

bool DecodeCompressedBlock(BitReader& br, const BlockTables& t, int litAsk, int distAsk,
                           std::uint8_t* out, std::size_t outSize, std::size_t& op) {
  return ChooseDecodeBlock()(br, t, litAsk, distAsk, out, outSize, op);
}

}  // namespace veziv::codec
