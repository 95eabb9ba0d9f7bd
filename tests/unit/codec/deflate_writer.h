// Hand-made deflate streams and gzip members for the decoder tests.

#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/little_endian.h"
#include "codec/crc32.h"

namespace veziv::testing {

using Bytes = veziv::Bytes;

inline Bytes ToBytes(const std::string& s) {
  return Bytes(s.begin(), s.end());
}

class BitWriter {
 public:
  // n bits of v, least significant first (header fields, extra bits).
  BitWriter& Bits(std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) Bit((v >> i) & 1u);
    return *this;
  }
  // A Huffman code: its bits go most significant first.
  BitWriter& Code(std::uint32_t code, int len) {
    for (int i = len - 1; i >= 0; --i) Bit((code >> i) & 1u);
    return *this;
  }
  BitWriter& Align() {
    while (bits_ % 8 != 0) Bit(0);
    return *this;
  }
  BitWriter& Byte(std::uint8_t b) { return Align().Bits(b, 8); }
  std::size_t BitPos() const { return bits_; }
  Bytes Finish() const { return out_; }

  // Fixed-code symbols.
  BitWriter& FixedLit(int sym) {
    if (sym < 144) return Code(0x30 + sym, 8);
    if (sym < 256) return Code(0x190 + sym - 144, 9);
    if (sym < 280) return Code(sym - 256, 7);
    return Code(0xC0 + sym - 280, 8);
  }
  BitWriter& FixedDist(int sym) { return Code(sym, 5); }

  // A stored block header and its data, starting at the next byte boundary.
  BitWriter& Stored(bool final, const Bytes& data, int nlen = -1) {
    Bits(final, 1).Bits(0, 2).Align();
    const auto len = static_cast<std::uint32_t>(data.size());
    Bits(len, 16).Bits(nlen < 0 ? (~len & 0xFFFF) : static_cast<std::uint32_t>(nlen), 16);
    for (std::uint8_t b : data) Bits(b, 8);
    return *this;
  }

 private:
  void Bit(std::uint32_t b) {
    if (bits_ % 8 == 0) out_.push_back(0);
    out_.back() |= static_cast<std::uint8_t>(b << (bits_ % 8));
    ++bits_;
  }
  Bytes out_;
  std::size_t bits_ = 0;
};

// Canonical codes (RFC 1951, 3.2.2) for a list of lengths: {code, length}.
inline std::vector<std::pair<std::uint32_t, int>> CanonicalCodes(const std::vector<int>& lengths) {
  int count[16] = {};
  for (int l : lengths) ++count[l];
  count[0] = 0;
  std::uint32_t next[16] = {};
  std::uint32_t code = 0;
  for (int b = 1; b < 16; ++b) {
    code = (code + count[b - 1]) << 1;
    next[b] = code;
  }
  std::vector<std::pair<std::uint32_t, int>> codes(lengths.size());
  for (std::size_t s = 0; s < lengths.size(); ++s) {
    if (lengths[s] != 0) codes[s] = {next[lengths[s]]++, lengths[s]};
  }
  return codes;
}

// A dynamic block: header written from explicit lengths, then symbols
// through Lit/Dist.
class DynamicBlock {
 public:
  static constexpr int kOrder[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                     11, 4,  12, 3, 13, 2, 14, 1, 15};

  // Code-length code that has every symbol: 0..12 four bits, 13..18 five.
  static std::vector<int> FullCodeLengthCode() {
    std::vector<int> cl(19, 4);
    for (int s = 13; s < 19; ++s) cl[s] = 5;
    return cl;
  }

  // Writes the block header: final bit, type 2, HLIT/HDIST/HCLEN, the
  // code-length code, then `sequence` as code-length symbols with their
  // extra bits ({symbol, extra value}). When sequence is empty, each length
  // of lit followed by dist is written as its own symbol.
  DynamicBlock(BitWriter& w, bool final, std::vector<int> lit, std::vector<int> dist,
               std::vector<int> cl = FullCodeLengthCode(),
               std::vector<std::pair<int, int>> sequence = {})
      : w_(w), lit_(CanonicalCodes(lit)), dist_(CanonicalCodes(dist)) {
    w.Bits(final, 1).Bits(2, 2);
    w.Bits(static_cast<std::uint32_t>(lit.size() - 257), 5);
    w.Bits(static_cast<std::uint32_t>(dist.size() - 1), 5);
    int hclen = 19;
    while (hclen > 4 && cl[kOrder[hclen - 1]] == 0) --hclen;
    w.Bits(static_cast<std::uint32_t>(hclen - 4), 4);
    for (int i = 0; i < hclen; ++i) w.Bits(static_cast<std::uint32_t>(cl[kOrder[i]]), 3);
    const auto clCodes = CanonicalCodes(cl);
    if (sequence.empty()) {
      for (int l : lit) sequence.push_back({l, 0});
      for (int l : dist) sequence.push_back({l, 0});
    }
    for (auto [sym, extra] : sequence) {
      w.Code(clCodes[sym].first, clCodes[sym].second);
      if (sym == 16) w.Bits(extra, 2);
      if (sym == 17) w.Bits(extra, 3);
      if (sym == 18) w.Bits(extra, 7);
    }
  }
  DynamicBlock& Lit(int sym) {
    w_.Code(lit_[sym].first, lit_[sym].second);
    return *this;
  }
  DynamicBlock& Bits(std::uint32_t v, int n) {
    w_.Bits(v, n);
    return *this;
  }
  DynamicBlock& Dist(int sym) {
    w_.Code(dist_[sym].first, dist_[sym].second);
    return *this;
  }

 private:
  BitWriter& w_;
  std::vector<std::pair<std::uint32_t, int>> lit_, dist_;
};

struct MemberOptions {
  std::uint8_t flags = 0;
  Bytes optional;  // raw optional-field bytes after the fixed header
};

// header + stream + CRC32 + ISIZE (both given)
inline Bytes Member(const Bytes& stream, std::uint32_t crc, std::uint32_t isize,
                    const MemberOptions& o = {}) {
  Bytes m = {0x1F, 0x8B, 8, o.flags, 0, 0, 0, 0, 0, 3};
  m.insert(m.end(), o.optional.begin(), o.optional.end());
  m.insert(m.end(), stream.begin(), stream.end());
  PutLe32(m, crc);
  PutLe32(m, isize);
  return m;
}

inline std::uint32_t Crc(const Bytes& data) {
  return Cls_CRC32::Compute(data.data(), data.size());
}

// A member whose trailer describes `expected`.
inline Bytes MemberFor(const Bytes& stream, const Bytes& expected, const MemberOptions& o = {}) {
  return Member(stream, Crc(expected), static_cast<std::uint32_t>(expected.size()), o);
}

}  // namespace veziv::testing
