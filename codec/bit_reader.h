// The inflate decoder's careful bit reader: every request tracked, every
// byte past the input read as zero (see inflate.cpp).

#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "codec/huffman_table.h"

namespace veziv::codec {

inline std::uint64_t Load64LE(const std::uint8_t* p) {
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

inline std::uint32_t Load32LE(const std::uint8_t* p) {
  if constexpr (std::endian::native == std::endian::little) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
  } else {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
  }
}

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
    if (e & kSlow) e = t.Slow(static_cast<std::uint32_t>(buf));
    Drop(CodeLength(e));
    return e;
  }
};

}  // namespace veziv::codec
