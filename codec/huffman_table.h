// The Huffman tables of the inflate decoder: a packed entry per symbol,
// found with one table probe (how and why: inflate.cpp).

#pragma once

#include <cstdint>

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

// The canonical side of a code, the same for every table size: how many
// codes each length has and the symbols in canonical order.
struct CanonicalCode {
  std::uint16_t count[16];
  std::uint16_t first[16];  // the first code of each length, as a number
  std::uint16_t index[16];  // where its symbol stands in sorted
  int tableBits;
  const std::uint16_t* sorted;
  const std::uint32_t* info;

  // Decodes a code longer than the table's index (its entries are marked
  // kSlow), first bit first, from the low 15 bits of `bits`. Out of line:
  // it is rare, and one copy serves all.
  [[gnu::noinline]] std::uint32_t Decode(std::uint32_t bits) const;

  // Raises maxLen to the longest length first, whatever the outcome; then,
  // when the code is complete, fills the fields above, sorted (room for n
  // symbols) and the 2^tableBitsIn entries of fast, and reports whether it
  // was.
  [[gnu::noinline]] bool Build(const std::uint8_t* lengths, int n, const std::uint32_t* symbolInfo,
                               int& maxLen, std::uint16_t* sortedRoom, std::uint32_t* fast,
                               int tableBitsIn);
};

template <int kBits, int kSymbols>
struct HuffmanTable {
  static constexpr int kTableBits = kBits;
  static constexpr std::uint32_t kMask = (1u << kBits) - 1;

  std::uint32_t fast[1u << kBits];
  CanonicalCode code;
  std::uint16_t sorted[kSymbols];

  std::uint32_t Slow(std::uint32_t bits) const { return code.Decode(bits); }

  bool Build(const std::uint8_t* lengths, int n, const std::uint32_t* symbolInfo, int& maxLen) {
    return code.Build(lengths, n, symbolInfo, maxLen, sorted, fast, kBits);
  }
};

using LitTable = HuffmanTable<11, 288>;
using DistTable = HuffmanTable<10, 32>;
using CodeLengthTable = HuffmanTable<7, 19>;

// The two tables a compressed block decodes with, side by side: the fast
// loops reach both from one base register.
struct BlockTables {
  LitTable lit;
  DistTable dist;
};

}  // namespace veziv::codec
