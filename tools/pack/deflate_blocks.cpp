/*
 * Finds where a raw deflate stream ends without producing its output, so that two separately
 * compressed streams can be joined. FindStreamEnd walks the blocks with a BitReader, building
 * HuffmanTable objects for fixed and dynamic blocks, and decodes symbols only to skip their extra
 * bits; nothing is expanded, so distances are never checked against the history. AppendStream then
 * uses the two bit positions it returns to clear the last block's final bit, insert an empty
 * stored block and lay the second stream behind it.
 */
#include "tools/pack/deflate_blocks.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace veziv::pack {
namespace {

// Least significant bit first, as deflate packs them; reads past the end
// give zero bits and set the overrun.
class BitReader {
 public:
  // Only a reference is held, so the bytes must outlive the reader.
  explicit BitReader(const Bytes& b) : b_(b) {}
  // n must stay below 64 for the mask; callers ask for at most 16 bits.
  std::uint32_t Peek(int n) {
    Fill();
    return static_cast<std::uint32_t>(buf_ & ((std::uint64_t{1} << n) - 1));
  }
  // pos_ counts consumed bits from the start, including zero bits read past the end, which is what
  // Overrun compares against the data length.
  void Skip(int n) {
    Fill();
    buf_ >>= n;
    count_ -= n;
    pos_ += static_cast<std::size_t>(n);
  }
  std::uint32_t Get(int n) {
    const std::uint32_t v = Peek(n);
    Skip(n);
    return v;
  }
  // Whole bytes from a byte boundary on.
  void SkipBytes(std::size_t n) {
    // The buffer is dropped and refilling restarts at pos_ / 8, so this is only right at a byte
    // boundary, after AlignToByte; skipping past the end leaves Overrun true.
    pos_ += n * 8;
    next_ = pos_ / 8;
    buf_ = 0;
    count_ = 0;
  }
  // At bit 13 it skips 3 bits, to 16; at a boundary it skips none.
  void AlignToByte() { Skip(static_cast<int>((8 - pos_ % 8) % 8)); }
  std::size_t pos() const { return pos_; }
  bool Overrun() const { return pos_ > b_.size() * 8; }

 private:
  void Fill() {
    // A byte is added while 56 or fewer bits are held, ending with 57 to 64; bytes past the data
    // enter as zeros and next_ keeps counting.
    while (count_ <= 56) {
      const std::uint64_t byte = next_ < b_.size() ? b_[next_] : 0;
      ++next_;
      buf_ |= byte << count_;
      count_ += 8;
    }
  }
  const Bytes& b_;
  std::uint64_t buf_ = 0;
  int count_ = 0;
  std::size_t next_ = 0;
  std::size_t pos_ = 0;
};

// A canonical Huffman code as one table over its longest length: each entry
// is symbol << 4 | length, 0 where no code begins (an incomplete code).
class HuffmanTable {
 public:
  // Codes are assigned canonically: each length's first code is the previous length's first code
  // plus its count, shifted left once. For the lengths {2,1,3,3}, symbol 1 gets 0, symbol 0 gets
  // 10, and symbols 2 and 3 get 110 and 111.
  bool Build(const std::uint8_t* lengths, int n) {
    // At least 1 bit, so an all-zero length set still gives a two-slot table of empty entries.
    bits_ = std::max(1, static_cast<int>(*std::max_element(lengths, lengths + n)));
    entries_.assign(std::size_t{1} << bits_, 0);
    int count[16] = {};
    for (int s = 0; s < n; ++s) ++count[lengths[s]];
    // Clears the count of unused symbols so that they take no place in the assignment.
    count[0] = 0;
    std::uint32_t next[16] = {};
    std::uint32_t code = 0;
    for (int len = 1; len < 16; ++len) {
      code = (code + static_cast<std::uint32_t>(count[len - 1])) << 1;
      next[len] = code;
    }
    for (int s = 0; s < n; ++s) {
      const int len = lengths[s];
      if (len == 0) continue;
      const std::uint32_t c = next[len]++;
      // An over-subscribed code is refused; an incomplete one is accepted, and its unfilled slots
      // stay 0 and decode as -1.
      if (c >= (1u << len)) return false;  // over-subscribed
      std::uint32_t reversed = 0;
      // Codes arrive most significant bit first while the reader takes the least significant
      // first, so the code is reversed and stored at every index whose low len bits match. Code
      // 110 in a 4-bit table reverses to 3 and fills slots 3 and 11.
      for (int i = 0; i < len; ++i) reversed |= ((c >> i) & 1u) << (len - 1 - i);
      for (std::uint32_t k = reversed; k < entries_.size(); k += 1u << len)
        entries_[k] = static_cast<std::uint16_t>(s << 4 | len);
    }
    return true;
  }
  int Decode(BitReader& br) const {
    // Peeks the full table width even near the end, where zeros fill in; only the code's own
    // length is consumed.
    const std::uint16_t e = entries_[br.Peek(bits_)];
    if (e == 0) return -1;
    br.Skip(e & 15);
    return e >> 4;
  }

 private:
  std::vector<std::uint16_t> entries_;
  int bits_ = 1;
};

// Deflate's extra-bit counts for length symbols 257 to 285 and for distance codes 0 to 29; symbol
// 285 has none.
constexpr std::uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                           2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::uint8_t kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                             6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr int kCodeLengthOrder[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                      11, 4,  12, 3, 13, 2, 14, 1, 15};

bool ReadDynamicTables(BitReader& br, HuffmanTable& lit, HuffmanTable& dist) {
  // The largest values, 288 and 32, sum to 320, the size of lengths below.
  const int hlit = static_cast<int>(br.Get(5)) + 257;
  const int hdist = static_cast<int>(br.Get(5)) + 1;
  const int hclen = static_cast<int>(br.Get(4)) + 4;
  std::uint8_t codeLengths[19] = {};
  for (int i = 0; i < hclen; ++i)
    codeLengths[kCodeLengthOrder[i]] = static_cast<std::uint8_t>(br.Get(3));
  HuffmanTable lengthsCode;
  if (!lengthsCode.Build(codeLengths, 19)) return false;
  std::uint8_t lengths[320] = {};
  int i = 0;
  while (i < hlit + hdist) {
    const int sym = lengthsCode.Decode(br);
    if (sym < 0 || br.Overrun()) return false;
    if (sym < 16) {
      lengths[i++] = static_cast<std::uint8_t>(sym);
      continue;
    }
    std::uint8_t value = 0;
    int repeat = 0;
    // 16 repeats the previous length 3 to 6 times, 17 writes 3 to 10 zeros and 18 writes 11 to 138
    // zeros. A 16 with nothing before it is refused, and a run may cross from the literal lengths
    // into the distance lengths.
    if (sym == 16) {
      if (i == 0) return false;
      value = lengths[i - 1];
      repeat = 3 + static_cast<int>(br.Get(2));
    } else if (sym == 17) {
      repeat = 3 + static_cast<int>(br.Get(3));
    } else {
      repeat = 11 + static_cast<int>(br.Get(7));
    }
    if (i + repeat > hlit + hdist) return false;
    std::fill(lengths + i, lengths + i + repeat, value);
    i += repeat;
  }
  // The first hlit lengths form the literal/length code and the rest the distance code.
  return lit.Build(lengths, hlit) && dist.Build(lengths + hlit, hdist);
}

}  // namespace

std::optional<StreamEnd> FindStreamEnd(const Bytes& stream) {
  BitReader br(stream);
  HuffmanTable fixedLit, fixedDist, lit, dist;
  {
    // The fixed code: literals 0 to 143 take 8 bits, 144 to 255 take 9, 256 to 279 take 7 and 280
    // to 287 take 8; all 30 distance codes take 5.
    std::uint8_t lengths[288];
    std::fill(lengths, lengths + 144, 8);
    std::fill(lengths + 144, lengths + 256, 9);
    std::fill(lengths + 256, lengths + 280, 7);
    std::fill(lengths + 280, lengths + 288, 8);
    std::uint8_t distances[30];
    std::fill(distances, distances + 30, 5);
    fixedLit.Build(lengths, 288);
    fixedDist.Build(distances, 30);
  }
  for (;;) {
    // Where this block's BFINAL bit lies, which is returned for the final block.
    const std::size_t blockBit = br.pos();
    const bool final = br.Get(1) != 0;
    const std::uint32_t type = br.Get(2);
    if (type == 0) {
      br.AlignToByte();
      const std::uint32_t len = br.Get(16);
      // NLEN must be LEN's one's complement; the stored data is then skipped whole.
      if ((br.Get(16) ^ 0xFFFFu) != len) return std::nullopt;
      br.SkipBytes(len);
    } else if (type == 1 || type == 2) {
      const HuffmanTable* l = &fixedLit;
      const HuffmanTable* d = &fixedDist;
      if (type == 2) {
        if (!ReadDynamicTables(br, lit, dist)) return std::nullopt;
        l = &lit;
        d = &dist;
      }
      for (;;) {
        const int sym = l->Decode(br);
        // A literal needs nothing more; a length symbol skips its extra bits, then a distance code
        // and its extra bits.
        if (sym < 0 || sym > 285 || br.Overrun()) return std::nullopt;
        if (sym < 256) continue;
        if (sym == 256) break;
        br.Skip(kLengthExtra[sym - 257]);
        const int distance = d->Decode(br);
        if (distance < 0 || distance > 29) return std::nullopt;
        br.Skip(kDistanceExtra[distance]);
      }
    } else {
      return std::nullopt;
    }
    if (br.Overrun()) return std::nullopt;
    // endBit is the first bit after the final block's end-of-block code or stored data.
    if (final) return StreamEnd{blockBit, br.pos()};
  }
}

std::size_t AppendStream(Bytes& stream, const StreamEnd& end, const Bytes& next) {
  // An empty stored block between them brings the next stream to a byte
  // boundary, where its own stored blocks expect to be aligned.
  stream.resize((end.endBit + 7) / 8);
  stream[end.lastBlockBit / 8] &= static_cast<std::uint8_t>(~(1u << (end.lastBlockBit % 8)));
  std::size_t bit = end.endBit;
  // With endBit 13, bits 0 to 4 of byte 1 are kept, and bits 13 to 15 become BFINAL 0 and BTYPE 00
  // with no growth; LEN and NLEN take bytes 2 to 5, so next starts at 6. With endBit 14, the
  // header reaches bit 16 and a third byte is added.
  if (bit % 8 != 0) stream.back() &= static_cast<std::uint8_t>((1u << (bit % 8)) - 1);
  bit += 3;  // BFINAL 0, BTYPE 00: zero bits, then padding to the byte
  stream.resize((bit + 7) / 8, 0);
  for (const std::uint8_t b : {0x00, 0x00, 0xFF, 0xFF}) stream.push_back(b);  // LEN 0, NLEN
  const std::size_t start = stream.size();
  stream.insert(stream.end(), next.begin(), next.end());
  return start;
}

}  // namespace veziv::pack
