// A slow, literal model of the gzip reader: the same fields, the same
// byte-at-a-time bit buffer, the same table search from the shortest length
// upward. It exists to be obviously right, so that the fast decoder can be
// compared with it on streams nobody wrote by hand (unit tests, fuzzer).
// Faults travel as exceptions here; the product decoder has none.

#pragma once

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "base/bytes.h"

namespace veziv::testing {

// Decodes a whole gzip member held in memory; one object can decode many streams, and it keeps the
// fixed tables after it first builds them.
class ReferenceGZip {
 public:
  // Only Fault is caught here, so the std::logic_error that DecodeSymbol throws reaches the
  // caller.
  bool UnPack(veziv::Bytes& b) {
    try {
      return UnPackOrThrow(b);
    } catch (const Fault&) {
      return false;
    }
  }

  // Longest code lengths left by the most recent table build; BuildCodeTable only raises them, so
  // they can still hold a length from an earlier block.
  int litMaxLen() const { return LitMaxLen; }
  int distMaxLen() const { return DistMaxLen; }

 private:
  struct Fault {};
  struct DecodeTable {
    std::vector<std::int32_t> CodeLen, Symbol;
  };

  // Little-endian read; the top byte is widened to uint32 first, so that shifting it by 24 does
  // not go through a signed int.
  static std::uint32_t At32(const veziv::Bytes& b, std::size_t i) {
    if (i + 4 > b.size()) throw Fault{};
    return b[i] | b[i + 1] << 8 | b[i + 2] << 16 | static_cast<std::uint32_t>(b[i + 3]) << 24;
  }
  static std::uint8_t At(const veziv::Bytes& b, std::int64_t i) {
    if (i < 0 || i >= static_cast<std::int64_t>(b.size())) throw Fault{};
    return b[static_cast<std::size_t>(i)];
  }

  // On success b is replaced by the decoded bytes; it is also replaced when the CRC or size check
  // fails, but left alone on every earlier return.
  bool UnPackOrThrow(veziv::Bytes& b) {
    if (b.empty()) return false;
    // Gzip ID bytes 1F 8B, then compression method 8, deflate.
    if ((At(b, 0) | At(b, 1) << 8) != 0x8B1F) return false;
    if (At(b, 2) != 8) return false;
    const std::uint8_t flg = At(b, 3);
    // Read only so that it throws when the fixed 10-byte header is incomplete.
    At(b, 9);
    std::int64_t pos = 10;
    const std::int64_t last = static_cast<std::int64_t>(b.size()) - 1;
    if (flg & 0x04) {
      const int xlen = At(b, pos) | At(b, pos + 1) << 8;
      pos += 2 + xlen;
      if (pos - 1 > last) throw Fault{};
    }
    // FNAME and FCOMMENT are NUL-terminated and skipped through the terminator; At throws when
    // none is found.
    for (const int bit : {0x08, 0x10}) {
      if (flg & bit) {
        while (At(b, pos) != 0) ++pos;
        ++pos;
      }
    }
    if (flg & 0x02) {
      pos += 2;
      if (pos - 1 > last) throw Fault{};
    }
    if (flg & 0x20) {
      pos += 12;
      if (pos - 1 > last) throw Fault{};
    }
    const std::int64_t d = pos;
    // n is counted back from the 8-byte trailer; the deflate slice passed on runs from d through d
    // + n.
    const std::int64_t n = last - d - 7;
    if (n < 1 || n >= 0x800000) return false;
    const auto crc = static_cast<std::int32_t>(At32(b, static_cast<std::size_t>(last - 7)));
    const auto isize = static_cast<std::int32_t>(At32(b, static_cast<std::size_t>(last - 3)));
    // isize sizes the output buffer, so it is bounded before use.
    if (isize < 1 || isize >= 0x1000000) return false;
    veziv::Bytes data(b.begin() + d, b.begin() + d + n + 1);
    // An upper index of isize - 1 caps the output at isize bytes; Put throws on any byte beyond.
    InflateBuffer(data, isize - 1);
    if (data.empty()) return false;
    b = data;
    bool result = true;
    // Bitwise reflected CRC-32 with all-ones initial and final values.
    std::uint32_t reg = 0xFFFFFFFFu;
    for (std::uint8_t v : b) {
      reg ^= v;
      for (int k = 0; k < 8; ++k) reg = (reg & 1) ? (reg >> 1) ^ 0xEDB88320u : reg >> 1;
    }
    if (static_cast<std::int32_t>(~reg) != crc) result = false;
    if (static_cast<std::int64_t>(b.size()) != isize) result = false;
    return result;
  }

  // --- decoder ---------------------------------------------------------
  veziv::Bytes OutBuf;
  std::int32_t OutPos = 0, OutUpper = 0;
  veziv::Bytes InBuf;
  std::int32_t InPos = 0;
  // BitBuf holds BitCount unread bits, the next one lowest.
  std::int32_t BitBuf = 0, BitCount = 0;
  bool FixedTablesReady = false;
  int LitMinLen = 0, LitMaxLen = 0, DistMinLen = 0, DistMaxLen = 0;
  DecodeTable LitTable, DistTable, FixedLitTable, FixedDistTable;

  // Index of the final input byte, -1 for empty input.
  std::int32_t Last() const { return static_cast<std::int32_t>(InBuf.size()) - 1; }

  // Stops quietly at the end of input, so a code near the end that is shorter than n can still be
  // decoded; DecodeSymbol checks afterwards that the bits it used were there.
  void NeedBits(int n) {
    while (BitCount < n && InPos <= Last()) {
      BitBuf += InBuf[InPos] << BitCount;
      BitCount += 8;
      InPos += 1;
    }
  }
  void DropBits(int n) {
    BitBuf >>= n;
    BitCount -= n;
  }
  // Throws Fault when input runs out; n of 0 returns 0 and consumes nothing.
  std::int32_t GetBits(int n) {
    while (BitCount < n) {
      if (InPos > Last()) throw Fault{};
      BitBuf += InBuf[InPos] << BitCount;
      BitCount += 8;
      InPos += 1;
    }
    const std::int32_t v = BitBuf & ((1 << n) - 1);
    DropBits(n);
    return v;
  }
  // Example: v = 0b110, n = 3 gives 0b011.
  static int ReverseBits(int v, int n) {
    int r = 0;
    for (int i = 0; i < n; ++i) r |= ((v >> i) & 1) << (n - 1 - i);
    return r;
  }

  // Entries sit at the bit-reversed code, since deflate stores codes most significant bit first in
  // an LSB-first stream. Returns the codes left unused at the longest length: 0 when complete,
  // negative when over-subscribed (no table built), positive when incomplete.
  static int BuildCodeTable(DecodeTable& t, const std::vector<int>& lengths, int last, int& maxLen,
                            int& minLen) {
    int count[17] = {}, next[17] = {};
    minLen = 16;
    for (int i = 0; i <= last; ++i) {
      const int l = lengths[i];
      count[l] += 1;
      if (l > maxLen) maxLen = l;
      if (l >= 1 && l < minLen) minLen = l;
    }
    // Fixed literal code, 24 of length 7, 152 of 8, 112 of 9: left doubles to 64 by length 6, then
    // 128-24=104, 208-152=56, 112-112=0.
    int left = 1;
    for (int b = 1; b <= maxLen; ++b) {
      left = 2 * left - count[b];
      if (left < 0) return left;
    }
    t.CodeLen.assign(std::size_t{1} << maxLen, 0);
    t.Symbol.assign(std::size_t{1} << maxLen, 0);
    int code = 0;
    // Zero-length symbols were counted in count[0]; clearing it keeps them from taking codes.
    count[0] = 0;
    for (int b = 1; b <= maxLen; ++b) {
      code = (code + count[b - 1]) * 2;
      next[b] = code;
    }
    for (int n = 0; n <= last; ++n) {
      const int l = lengths[n];
      if (l == 0) continue;
      const int r = ReverseBits(next[l], l);
      t.CodeLen[r] = l;
      t.Symbol[r] = n;
      next[l] += 1;
    }
    return left;
  }

  // Tries lengths from the shortest upward until an entry holds exactly that length; the prefix
  // property makes the first hit the only one, and the idx bound skips lengths beyond the table.
  int DecodeSymbol(const DecodeTable& t, int shortest, int longest) {
    NeedBits(longest);
    int l = shortest;
    for (;;) {
      if (l > 15) throw std::logic_error("search ran past 15 bits: incomplete table in use");
      const std::size_t idx = static_cast<std::size_t>(BitBuf & ((1 << l) - 1));
      if (idx < t.CodeLen.size() && t.CodeLen[idx] == l) break;
      ++l;
    }
    // Catches a code whose bits NeedBits could not supply.
    if (l > BitCount) throw Fault{};
    const std::int32_t s = t.Symbol[static_cast<std::size_t>(BitBuf & ((1 << l) - 1))];
    DropBits(l);
    return s;
  }

  // The first call builds the fixed tables; later ones only restore their lengths. Either way the
  // current tables become copies.
  void LoadFixedTables() {
    if (FixedTablesReady) {
      LitMinLen = 7;
      LitMaxLen = 9;
      DistMinLen = 5;
      DistMaxLen = 5;
    } else {
      std::vector<int> l(288);
      for (int i = 0; i < 288; ++i) l[i] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
      BuildCodeTable(FixedLitTable, l, 287, LitMaxLen, LitMinLen);
      std::vector<int> d(32, 5);
      BuildCodeTable(FixedDistTable, d, 31, DistMaxLen, DistMinLen);
      FixedTablesReady = true;
    }
    LitTable = FixedLitTable;
    DistTable = FixedDistTable;
  }

  static constexpr int kOrder[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                     11, 4,  12, 3, 13, 2, 14, 1, 15};

  // Returns false for an incomplete or over-subscribed table or a bad repeat; running out of input
  // throws.
  bool ReadDynamicTables() {
    const int hlit = GetBits(5) + 257;
    const int hdist = GetBits(5) + 1;
    const int hclen = GetBits(4) + 4;
    std::vector<int> cl(19, 0);
    for (int i = 0; i < hclen; ++i) cl[kOrder[i]] = GetBits(3);
    DecodeTable local;
    int localMax = 0, localMin = 0;
    if (BuildCodeTable(local, cl, 18, localMax, localMin) != 0) return false;
    // Both length lists are read as one run, so a repeat may cross from literals into distances.
    std::vector<int> lengths(hlit + hdist + 1, 0);
    int j = 0;
    while (j < hlit + hdist) {
      const int s = DecodeSymbol(local, localMin, localMax);
      if (s < 16) {
        lengths[j++] = s;
        continue;
      }
      int value = 0, count = 0;
      // 16 repeats the previous length 3-6 times and cannot come first; 17 writes 3-10 zeros, 18
      // writes 11-138.
      if (s == 16) {
        if (j == 0) return false;
        value = lengths[j - 1];
        count = GetBits(2) + 3;
      } else if (s == 17) {
        count = GetBits(3) + 3;
      } else {
        count = GetBits(7) + 11;
      }
      if (j + count > hlit + hdist) return false;
      for (int k = 0; k < count; ++k) lengths[j++] = value;
    }
    if (BuildCodeTable(LitTable, lengths, hlit - 1, LitMaxLen, LitMinLen) != 0) return false;
    std::vector<int> dist(lengths.begin() + hlit, lengths.begin() + hlit + hdist);
    return BuildCodeTable(DistTable, dist, hdist - 1, DistMaxLen, DistMinLen) == 0;
  }

  // Indexed by symbol - 257: symbol 266 is 13 plus 1 extra bit, length 13 or 14; 285 is 258 with
  // none.
  static constexpr int kLenBase[32] = {3,  4,   5,   6,   7,   8,   9,   10, 11, 13, 15,
                                       17, 19,  23,  27,  31,  35,  43,  51, 59, 67, 83,
                                       99, 115, 131, 163, 195, 227, 258, 0,  0,  0};
  static constexpr int kLenExtra[32] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2,
                                        3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0, 0, 0, 0};
  static constexpr int kDistBase[32] = {1,    2,    3,    4,     5,     7,     9,     13,
                                        17,   25,   33,   49,    65,    97,    129,   193,
                                        257,  385,  513,  769,   1025,  1537,  2049,  3073,
                                        4097, 6145, 8193, 12289, 16385, 24577, 32769, 49153};
  static constexpr int kDistExtra[32] = {0, 0, 0, 0, 1, 1, 2,  2,  3,  3,  4,  4,  5,  5,  6,  6,
                                         7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 14};

  void Put(std::uint8_t v) {
    if (OutPos > OutUpper) throw Fault{};
    OutBuf[OutPos++] = v;
  }

  // A stored block that does not fit, block type 3 or a failed dynamic header ends decoding with
  // the output so far; the caller's CRC and size checks decide.
  void InflateBuffer(veziv::Bytes& data, std::int32_t outUpper) {
    InBuf = data;
    OutUpper = outUpper;
    OutBuf.assign(static_cast<std::size_t>(outUpper) + 1, 0);
    OutPos = InPos = BitBuf = BitCount = 0;
    for (;;) {
      const int final = GetBits(1);
      const int type = GetBits(2);
      if (type == 0) {
        if (InPos + 4 > Last()) break;
        // Gives back whole bytes still buffered so InPos points just past the block header;
        // leftover partial bits are dropped below.
        while (BitCount >= 8) {
          InPos -= 1;
          BitCount -= 8;
        }
        // LEN comes from the first two bytes; all four are stepped past.
        const int len = InBuf[InPos] | InBuf[InPos + 1] << 8;
        InPos += 4;
        if (InPos + len - 1 > Last() || OutPos + len - 1 > OutUpper) break;
        for (int i = 0; i < len; ++i) OutBuf[OutPos + i] = InBuf[InPos + i];
        OutPos += len;
        InPos += len;
        BitBuf = 0;
        BitCount = 0;
      } else if (type == 3) {
        break;
      } else {
        if (type == 1) {
          LoadFixedTables();
        } else if (!ReadDynamicTables()) {
          break;
        }
        for (;;) {
          const int s = DecodeSymbol(LitTable, LitMinLen, LitMaxLen);
          if (s < 256) {
            Put(static_cast<std::uint8_t>(s));
          } else if (s == 256) {
            break;
          } else {
            const int k = s - 257;
            const int length = kLenBase[k] + GetBits(kLenExtra[k]);
            const int d = DecodeSymbol(DistTable, DistMinLen, DistMaxLen);
            const int distance = kDistBase[d] + GetBits(kDistExtra[d]);
            // One byte at a time, so a distance shorter than the length repeats bytes just
            // written; distance 1 repeats the last byte.
            for (int i = 0; i < length; ++i) {
              if (OutPos - distance < 0) throw Fault{};
              Put(OutBuf[OutPos - distance]);
            }
          }
        }
      }
      if (final) break;
    }
    // Only bytes actually written are kept.
    data.assign(OutBuf.begin(), OutBuf.begin() + OutPos);
  }
};

}  // namespace veziv::testing
