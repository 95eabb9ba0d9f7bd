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

// A register's width of bits: 64-bit arithmetic on a 32-bit processor would
// turn every shift and every position check into several instructions.
using BitWord = std::uintptr_t;
inline constexpr unsigned kWordBits = 8 * sizeof(BitWord);
// A fill leaves at least this many bits: enough for any code (15) and any
// field (14) the careful paths ask for at once.
inline constexpr unsigned kFillTo = kWordBits - 8;

inline BitWord LoadWordLE(const std::uint8_t* p) {
  if constexpr (sizeof(BitWord) == 8) {
    return Load64LE(p);
  } else {
    return Load32LE(p);
  }
}

// Positions are counted in bits in a size_t: Inflater::Run takes no input
// so large that eight times its size would not fit.
struct BitReader {
  const std::uint8_t* in;
  std::size_t size;
  std::size_t pos = 0;  // next byte to load; passes size while zeros are loaded
  BitWord buf = 0;
  unsigned count = 0;     // valid bits in buf; bits above them are the next bytes or 0
  std::size_t reach = 0;  // furthest bit the lazy reader would have asked for

  std::size_t Consumed() const { return 8 * pos - count; }
  bool Overrun() const { return Consumed() > 8 * size; }
  void Ask(unsigned n) { reach = std::max(reach, Consumed() + n); }
  void Fill() {
    if (count < kFillTo && pos + sizeof(BitWord) <= size) {
      // The same bytes as the loop below would load, in one read; bytes read
      // beyond them sit above `count` and are loaded again, unchanged.
      buf |= LoadWordLE(in + pos) << count;
      pos += (kWordBits - 1 - count) >> 3;
      count |= kFillTo;
      return;
    }
    while (count < kFillTo) {
      const BitWord b = pos < size ? in[pos] : 0;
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
    const auto v = static_cast<std::uint32_t>(buf & ((BitWord{1} << n) - 1));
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
