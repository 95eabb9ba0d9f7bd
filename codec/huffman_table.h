// The Huffman tables of the inflate decoder: a packed entry per symbol,
// found with one table probe (how and why: inflate.cpp).

#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace veziv::codec {

inline constexpr std::uint32_t kTotalMask = 0x3F;  // bits 0-5 suffice: at most 15 + 14
inline constexpr std::uint32_t kSlow = 0x2000;
inline constexpr std::uint32_t kEndOfBlock = 0x4000;
inline constexpr std::uint32_t kLiteral = 0x8000;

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

}  // namespace veziv::codec
