// Hand-made members for the reader's rules: each case states the answer and
// the array afterwards, and the slow reference model must agree.

#include "codec/gzip.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "codec/deflate_writer.h"
#include "codec/reference_gzip.h"

namespace veziv::testing {
namespace {

struct Case {
  std::string name;
  Bytes member;
  bool ok;
  std::optional<Bytes> after;  // empty: the array must be unchanged
};

Bytes Pattern(std::size_t n, int seed = 7) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>((i * seed + i / 251) % 251);
  return b;
}

Bytes Cat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A fixed block writing `text` as literals.
void FixedLiterals(BitWriter& w, bool final, const std::string& text) {
  w.Bits(final, 1).Bits(1, 2);
  for (unsigned char c : text) w.FixedLit(c);
  w.FixedLit(256);
}

void Check(const Case& c) {
  SCOPED_TRACE(c.name);
  const Bytes expected = c.after ? *c.after : c.member;
  Bytes fast = c.member;
  Cls_GZip gz;
  EXPECT_EQ(gz.UnPack(fast), c.ok);
  EXPECT_EQ(fast, expected);
  Bytes slow = c.member;
  ReferenceGZip ref;
  EXPECT_EQ(ref.UnPack(slow), c.ok);
  EXPECT_EQ(slow, expected);
}

std::vector<Case> StreamCases() {
  std::vector<Case> cases;
  const Bytes a259(259, 'a');
  {
    BitWriter w;
    FixedLiterals(w, true, "");
    cases.push_back({"end code only produces nothing", Member(w.Finish(), 0, 1), false, {}});
  }
  {
    BitWriter w;
    w.Bits(1, 1).Bits(1, 2).FixedLit('a').FixedLit(285).FixedDist(0).FixedLit(256);
    cases.push_back(
        {"distance 1 length 258 repeats a byte", MemberFor(w.Finish(), a259), true, a259});
    cases.push_back(
        {"output one byte short of a copy faults", Member(w.Finish(), Crc(a259), 258), false, {}});
  }
  {
    BitWriter w;
    w.Bits(1, 1).Bits(1, 2).FixedLit('a').FixedLit('b').FixedLit('c');
    w.FixedLit(257).FixedDist(2).FixedLit(256);
    const Bytes abcabc = ToBytes("abcabc");
    cases.push_back({"distance equal to the output copies from its start",
                     MemberFor(w.Finish(), abcabc), true, abcabc});
  }
  {
    BitWriter w;
    w.Bits(1, 1).Bits(1, 2).FixedLit('a').FixedLit('b').FixedLit('c');
    w.FixedLit(257).FixedDist(3).FixedLit(256);
    cases.push_back({"distance one past the output faults",
                     MemberFor(w.Finish(), ToBytes("abcabc")),
                     false,
                     {}});
  }
  {
    const Bytes data = Pattern(32869);
    BitWriter w;
    w.Stored(false, data);
    w.Bits(1, 1).Bits(1, 2).FixedLit(257).FixedDist(30).Bits(100, 14).FixedLit(256);
    const Bytes expected = Cat(data, Bytes(data.begin(), data.begin() + 3));
    cases.push_back({"distance symbol 30 with extra 100 is 32869", MemberFor(w.Finish(), expected),
                     true, expected});
  }
  {
    const Bytes first = Pattern(65535), second = Pattern(1, 3);
    BitWriter w;
    w.Stored(false, first).Stored(false, second);
    w.Bits(1, 1).Bits(1, 2).FixedLit(258).FixedDist(31).Bits(16383, 14).FixedLit(256);
    Bytes expected = Cat(first, second);
    expected.insert(expected.end(), {first[0], first[1], first[2], first[3]});
    cases.push_back(
        {"distance symbol 31 reaches 65536", MemberFor(w.Finish(), expected), true, expected});
  }
  {
    BitWriter w;
    w.Bits(1, 1).Bits(1, 2).FixedLit('x');
    w.FixedLit(286).FixedDist(31).Bits(5, 14);  // distance far past the output
    w.FixedLit(287).FixedDist(0);
    w.FixedLit('y').FixedLit(256);
    const Bytes xy = ToBytes("xy");
    cases.push_back(
        {"length symbols 286 and 287 copy nothing", MemberFor(w.Finish(), xy), true, xy});
  }
  {
    BitWriter w;
    FixedLiterals(w, true, "abc");
    cases.push_back(
        {"literal past the output faults", Member(w.Finish(), Crc(ToBytes("abc")), 2), false, {}});
  }
  {
    BitWriter w;
    FixedLiterals(w, true, "ab");
    const Bytes ab = ToBytes("ab");
    cases.push_back(
        {"fewer bytes than ISIZE keep them", Member(w.Finish(), Crc(ab), 3), false, ab});
    cases.push_back({"wrong CRC keeps the bytes", Member(w.Finish(), Crc(ab) ^ 1, 2), false, ab});
  }
  {
    BitWriter w;
    FixedLiterals(w, false, "ab");
    FixedLiterals(w, true, "cd");
    const Bytes abcd = ToBytes("abcd");
    cases.push_back({"two fixed blocks", MemberFor(w.Finish(), abcd), true, abcd});
  }
  {
    BitWriter w;
    w.Stored(false, ToBytes("hello")).Bits(1, 1).Bits(3, 2);
    const Bytes hello = ToBytes("hello");
    cases.push_back({"block type 3 ends early; CRC and length alone accept",
                     MemberFor(w.Finish(), hello), true, hello});
  }
  {
    BitWriter w;
    w.Stored(true, ToBytes("hi"), 0x1234);
    cases.push_back(
        {"stored NLEN is not checked", MemberFor(w.Finish(), ToBytes("hi")), true, ToBytes("hi")});
  }
  {
    BitWriter w;
    FixedLiterals(w, false, "a");
    w.Stored(false, {}).Stored(true, ToBytes("b"));
    cases.push_back({"stored LEN 0 after a fixed block realigns",
                     MemberFor(w.Finish(), ToBytes("ab")), true, ToBytes("ab")});
  }
  {
    // Long codes make the lazy reader load two whole bytes ahead of the end
    // code; they go back before LEN is read.
    std::vector<int> lit(257, 0);
    lit['q'] = 1;
    lit[256] = 2;
    for (int s = 0; s < 13; ++s) lit[s] = s + 3;
    lit[13] = 15;
    BitWriter w;
    DynamicBlock(w, false, lit, {1, 1}).Lit('q').Lit('q').Lit(256);
    w.Stored(true, ToBytes("rs"));
    cases.push_back({"stored after long codes reads LEN at the next boundary",
                     MemberFor(w.Finish(), ToBytes("qqrs")), true, ToBytes("qqrs")});
  }
  {
    BitWriter w;
    w.Stored(false, ToBytes("ab"));
    w.Bits(1, 1).Bits(0, 2).Align().Bits(10, 16).Bits(0xFFF5, 16).Bits(0x636465, 24);
    cases.push_back({"stored data past the input ends early",
                     Member(w.Finish(), Crc(ToBytes("ab")), 5), false, ToBytes("ab")});
  }
  {
    BitWriter w;
    w.Stored(false, ToBytes("ab")).Stored(true, ToBytes("cdef"));
    cases.push_back({"stored data past the output ends early, not a fault",
                     Member(w.Finish(), Crc(ToBytes("abcdef")), 4), false, ToBytes("ab")});
  }
  {
    BitWriter w;
    w.Stored(false, ToBytes("ab")).Stored(true, {});
    cases.push_back({"stored LEN 0 with the output full", MemberFor(w.Finish(), ToBytes("ab")),
                     true, ToBytes("ab")});
  }
  {
    BitWriter w;
    FixedLiterals(w, false, "a");
    w.Bits(1, 1).Bits(0, 2);
    cases.push_back({"stored header at the very end ends early",
                     MemberFor(w.Finish(), ToBytes("a")), true, ToBytes("a")});
  }
  {
    // HLIT 288, HDIST 32, all three codes complete.
    std::vector<int> lit(288, 8);
    for (int s = 224; s < 288; ++s) lit[s] = 9;
    BitWriter w;
    DynamicBlock(w, true, lit, std::vector<int>(32, 5))
        .Lit('z')
        .Lit(287)
        .Dist(31)
        .Bits(0x3FFF, 14)
        .Lit(257)
        .Dist(0)
        .Lit(256);
    const Bytes zzzz = ToBytes("zzzz");
    cases.push_back(
        {"dynamic header with 288 and 32 lengths", MemberFor(w.Finish(), zzzz), true, zzzz});
  }
  // Dynamic headers that end the decoding early; the stored "ok" before
  // them is kept and, matching the trailer, accepted.
  const Bytes ok = ToBytes("ok");
  auto early = [&](const std::string& name, const std::function<void(BitWriter&)>& header) {
    BitWriter w;
    w.Stored(false, ok);
    header(w);
    w.Bits(0, 16);
    cases.push_back({name, MemberFor(w.Finish(), ok), true, ok});
  };
  std::vector<int> lit2(257, 0);
  lit2['a'] = 1;
  lit2[256] = 1;
  early("incomplete code-length code", [&](BitWriter& w) {
    std::vector<int> cl(19, 0);
    cl[1] = 1;
    DynamicBlock(w, true, lit2, {1, 1}, cl, {{1, 0}});
  });
  early("over-subscribed code-length code", [&](BitWriter& w) {
    std::vector<int> cl(19, 0);
    cl[0] = cl[1] = cl[2] = 1;
    DynamicBlock(w, true, lit2, {1, 1}, cl, {{1, 0}});
  });
  early("incomplete literal/length code", [&](BitWriter& w) {
    std::vector<int> lit(257, 0);
    lit[256] = 1;
    DynamicBlock(w, true, lit, {1, 1});
  });
  early("over-subscribed literal/length code", [&](BitWriter& w) {
    std::vector<int> lit(257, 0);
    lit['a'] = lit['b'] = lit[256] = 1;
    DynamicBlock(w, true, lit, {1, 1});
  });
  early("a single distance code of length 1",
        [&](BitWriter& w) { DynamicBlock(w, true, lit2, {1}); });
  early("no distance code at all", [&](BitWriter& w) { DynamicBlock(w, true, lit2, {0, 0}); });
  early("repeat code 16 first", [&](BitWriter& w) {
    DynamicBlock(w, true, lit2, {1, 1}, DynamicBlock::FullCodeLengthCode(), {{16, 0}});
  });
  early("repeat past HLIT + HDIST", [&](BitWriter& w) {
    DynamicBlock(w, true, lit2, {1, 1}, DynamicBlock::FullCodeLengthCode(),
                 {{18, 127}, {18, 127}, {18, 127}});
  });
  {
    // A repeat of code 16 runs from the last literal/length length into the
    // distance lengths.
    std::vector<int> lit(258, 0);
    lit[256] = lit[257] = 1;
    BitWriter w;
    w.Stored(false, ToBytes("abc"));
    DynamicBlock(w, true, lit, {1, 1}, DynamicBlock::FullCodeLengthCode(),
                 {{18, 127}, {18, 107}, {1, 0}, {16, 0}})
        .Lit(257)
        .Dist(0)
        .Lit(256);
    const Bytes abcccc = ToBytes("abcccc");
    cases.push_back(
        {"repeat runs into the distance lengths", MemberFor(w.Finish(), abcccc), true, abcccc});
  }
  {
    BitWriter w;
    w.Stored(false, ok).Bits(1, 1).Bits(2, 2).Bits(3, 5);
    cases.push_back({"dynamic header past the input faults", MemberFor(w.Finish(), ok), false, {}});
  }
  {
    // After literal 255 only four 1 bits remain, then the code 111100000
    // would need five bits past the input.
    BitWriter w;
    w.Stored(false, ok).Bits(1, 1).Bits(1, 2).Bits(0x1F, 5);
    cases.push_back(
        {"a code past the input faults", Member(w.Finish(), 0xFFFFFFFFu, 10), false, {}});
  }
  // Distances beyond 32768, from codes of 15 bits with 14 extra bits, in a
  // stream long enough for the decoder's fast paths: 29 bits for one
  // distance, more than a 32-bit bit buffer holds after one refill; with
  // codes of 10 bits, 24, exactly what it holds.
  for (int longest : {15, 10}) {
    std::vector<int> lit(286, 0);
    for (int s = 0; s < 256; ++s) lit[s] = 9;
    lit[256] = 2;
    lit[257] = lit[285] = 3;
    std::vector<int> dist(32, 0);
    for (int s = 0; s < longest - 1; ++s) dist[s] = s + 1;
    dist[30] = dist[31] = longest;
    BitWriter w;
    DynamicBlock block(w, true, lit, dist);
    Bytes out;
    std::uint32_t seed = 1;
    auto literals = [&](int n) {
      for (int i = 0; i < n; ++i) {
        seed = seed * 1103515245u + 12345u;
        const auto b = static_cast<std::uint8_t>(seed >> 16);
        block.Lit(b);
        out.push_back(b);
      }
    };
    auto match = [&](int lengthSymbol, int distSymbol, std::uint32_t extra, std::uint32_t base) {
      block.Lit(lengthSymbol).Dist(distSymbol).Bits(extra, distSymbol >= 30 ? 14 : 0);
      const std::size_t length = lengthSymbol == 285 ? 258 : 3;
      for (std::size_t i = 0; i < length; ++i) out.push_back(out[out.size() - base - extra]);
    };
    literals(66000);
    for (std::uint32_t extra : {0u, 100u, 0x2AAAu, 0x3FFFu}) {
      match(285, 30, extra, 32769);
      literals(3);
      match(257, 31, extra, 49153);
      match(285, 3, 0, 4);
      literals(60);
    }
    block.Lit(256);
    cases.push_back({"distance codes of " + std::to_string(longest) +
                         " bits with 14 extra bits in a long stream",
                     MemberFor(w.Finish(), out), true, out});
  }
  return cases;
}

// Long dynamic blocks with every kind of symbol the fast loops meet, at
// random: literals and lengths whose codes are longer than the decoder's
// table index, the length-0 symbols (286, 287), distances 1, 2, 3, 4 to 15,
// short and far ones, and distance codes of up to 15 bits whose extra bits
// may or may not fit what a 32-bit bit buffer holds. With `faultAt`, a
// distance one byte past the start of the output comes once that much is
// out, and the stream goes on.
Case EveryKindOfSymbol(std::size_t faultAt) {
  // Both codes complete: half the space for codes of 9 and 10 bits (5 for
  // distances), half for a spine of 3, 3, 3, 4, ... 15, 15 bits.
  const int spine[16] = {3, 3, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 15};
  // Long codes for some literals and lengths, the end code and 286/287.
  const int litSpine[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 256, 285, 250, 251, 270, 286, 287};
  std::vector<int> lit(288, 0);
  for (int i = 0; i < 16; ++i) lit[litSpine[i]] = spine[i];
  int others = 0;
  for (int& l : lit) {
    if (l == 0) l = others++ < 240 ? 9 : 10;
  }
  std::vector<int> dist(32, 5);
  const int distSpine[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 20, 21, 26, 27, 30, 31};
  for (int i = 0; i < 16; ++i) dist[distSpine[i]] = spine[i];

  // The length and distance rows as RFC 1951 (3.2.5) lists them, for
  // symbols 257 to 285 and 0 to 29, and this format's distance symbols 30
  // and 31 after them.
  const std::uint32_t lenBase[29] = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                     15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                     67, 83, 99, 115, 131, 163, 195, 227, 258};
  const int lenExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                            2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
  const std::uint32_t distBase[32] = {1,    2,    3,    4,     5,     7,     9,     13,
                                      17,   25,   33,   49,    65,    97,    129,   193,
                                      257,  385,  513,  769,   1025,  1537,  2049,  3073,
                                      4097, 6145, 8193, 12289, 16385, 24577, 32769, 49153};
  const int distExtra[32] = {0, 0, 0, 0, 1, 1, 2,  2,  3,  3,  4,  4,  5,  5,  6,  6,
                             7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 14};

  // Two blocks, so that an end code comes in the middle of the stream.
  BitWriter w;
  Bytes out;
  std::uint32_t seed = 12345;
  auto next = [&](std::uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  bool faulted = false;
  for (const std::size_t blockEnd : {100000, 200000}) {
    DynamicBlock block(w, blockEnd == 200000, lit, dist);
    auto distance = [&](std::uint32_t d) {
      int sym = 31;
      while (distBase[sym] > d) --sym;
      block.Dist(sym).Bits(d - distBase[sym], distExtra[sym]);
    };
    while (out.size() < blockEnd) {
      const std::uint32_t kind = next(100);
      if (kind < 45) {
        const int b = kind < 5    ? static_cast<int>(next(10))
                      : kind < 10 ? 250 + static_cast<int>(next(2))
                                  : static_cast<int>(next(256));
        block.Lit(b);
        out.push_back(static_cast<std::uint8_t>(b));
        continue;
      }
      if (out.empty()) continue;
      const auto limit = static_cast<std::uint32_t>(std::min<std::size_t>(out.size(), 65536));
      if (kind < 48) {
        block.Lit(286 + static_cast<int>(next(2)));
        distance(1 + next(limit));
        continue;
      }
      const int sym = kind < 55 ? (next(2) ? 270 : 285) : 257 + static_cast<int>(next(29));
      const std::uint32_t extra = next(1u << lenExtra[sym - 257]);
      const std::uint32_t length = lenBase[sym - 257] + extra;
      block.Lit(sym).Bits(extra, lenExtra[sym - 257]);
      if (faultAt != 0 && !faulted && out.size() >= faultAt) {
        // Well before the end of the input, where the fast loops run.
        distance(static_cast<std::uint32_t>(std::min<std::size_t>(out.size() + 1, 65536)));
        faulted = true;
        continue;
      }
      std::uint32_t d;
      switch (next(8)) {
        case 0:
          d = 1;
          break;
        case 1:
          d = 2 + next(2);
          break;
        case 2:
          d = 4 + next(12);
          break;
        case 3:
          d = 16 + next(300);
          break;
        default:
          d = 1 + next(limit);
          break;
      }
      d = std::min(d, limit);
      distance(d);
      for (std::uint32_t i = 0; i < length; ++i) out.push_back(out[out.size() - d]);
    }
    block.Lit(256);
  }
  if (faulted) {
    return {"every kind of symbol, then a distance past the start at " + std::to_string(faultAt),
            MemberFor(w.Finish(), out),
            false,
            {}};
  }
  return {"every kind of symbol in a long stream", MemberFor(w.Finish(), out), true, out};
}

TEST(GZipStreamTest, CraftedStreams) {
  for (const Case& c : StreamCases()) Check(c);
}

TEST(GZipStreamTest, EveryKindOfSymbolInALongStream) {
  Check(EveryKindOfSymbol(0));
  Check(EveryKindOfSymbol(700));
}

std::vector<Case> HeaderCases() {
  BitWriter w;
  FixedLiterals(w, true, "hello");
  const Bytes stream = w.Finish();
  const Bytes hello = ToBytes("hello");
  std::vector<Case> cases;
  cases.push_back({"no elements", {}, false, {}});
  cases.push_back({"plain member", MemberFor(stream, hello), true, hello});
  Bytes badMagic = MemberFor(stream, hello);
  badMagic[1] = 0x8C;
  cases.push_back({"wrong magic", badMagic, false, {}});
  Bytes method9 = MemberFor(stream, hello);
  method9[2] = 9;
  cases.push_back({"method 9", method9, false, {}});
  cases.push_back({"file name skipped",
                   MemberFor(stream, hello, {0x08, Cat(ToBytes("setup.bin"), {0})}), true, hello});
  cases.push_back({"file name without its zero byte",
                   Bytes{0x1F, 0x8B, 8,   0x08, 0,   0,   0,   0,   0,   3,   'a',
                         'b',  'c',  'd', 'e',  'f', 'g', 'h', 'i', 'j', 'k', 'l'},
                   false,
                   {}});
  cases.push_back({"all optional fields, wrong header CRC",
                   MemberFor(stream, hello,
                             {0x3E, Cat(Cat(Bytes{3, 0, 'x', 'y', 'z'}, Cat(ToBytes("n"), {0})),
                                        Cat(Cat(ToBytes("comment"), {0}),
                                            Cat(Bytes{0xAB, 0xCD}, Bytes(12, 0xEE))))}),
                   true, hello});
  cases.push_back({"bit 5 skips exactly twelve bytes",
                   MemberFor(stream, hello, {0x20, Bytes(12, 0)}), true, hello});
  cases.push_back({"bit 5 with eleven bytes misreads the stream",
                   MemberFor(Cat(Bytes(1, 0), stream), hello, {0x20, Bytes(11, 0)}), true, hello});
  cases.push_back(
      {"extra field longer than the member",
       Bytes{0x1F, 0x8B, 8, 0x04, 0, 0, 0, 0, 0, 3, 0xFF, 0xFF, 1, 2, 3, 4, 5, 6, 7, 8, 9},
       false,
       {}});
  cases.push_back(
      {"still followed by the 0x1E run", Cat(MemberFor(stream, hello), Bytes(4, 0x1E)), false, {}});
  {
    BitWriter e;
    FixedLiterals(e, true, "");
    cases.push_back({"empty data, ISIZE 0", Member(e.Finish(), 0, 0), false, {}});
  }
  cases.push_back(
      {"ISIZE 16777215 passes the size check", Member(stream, Crc(hello), 0xFFFFFF), false, hello});
  cases.push_back({"ISIZE 16777216 does not", Member(stream, Crc(hello), 0x1000000), false, {}});
  cases.push_back({"negative ISIZE", Member(stream, Crc(hello), 0x80000005u), false, {}});
  {
    BitWriter o;
    FixedLiterals(o, true, "other");
    cases.push_back({"two members read the second trailer",
                     Cat(MemberFor(stream, hello), MemberFor(o.Finish(), ToBytes("other"))), false,
                     hello});
  }
  {
    // Whatever follows the final block inside the stream is never read.
    Bytes padded = stream;
    padded.resize(0x7FFFFF, 0xA5);
    cases.push_back({"8388607 stream bytes pass", MemberFor(padded, hello), true, hello});
    padded.push_back(0xA5);
    cases.push_back({"8388608 stream bytes do not", MemberFor(padded, hello), false, {}});
  }
  return cases;
}

TEST(GZipHeaderTest, MemberFraming) {
  for (const Case& c : HeaderCases()) Check(c);
}

// The two-member case above leaves the second member's trailer in charge:
// what stays in the array depends on what the first stream made.
TEST(GZipHeaderTest, OneInstanceUnpacksSeveralMembers) {
  Cls_GZip gz;
  for (const char* text : {"first", "second member", "third"}) {
    BitWriter w;
    FixedLiterals(w, true, text);
    Bytes m = MemberFor(w.Finish(), ToBytes(text));
    ASSERT_TRUE(gz.UnPack(m));
    EXPECT_EQ(m, ToBytes(text));
  }
}

// The stored-block test looks at how far the lazy reader has loaded, which
// depends on the longest literal/length code seen so far on the instance.
// Block: dynamic, end code 1 bit, then a stored block of `storedLen` bytes,
// final, arranged so the stored header ends on a byte boundary.
Bytes LookAheadMember(int longest, int storedLen, Bytes* expected) {
  std::vector<int> lit(257, 0);
  lit[256] = 1;
  // 'a' 2 bits, 'b' 3, ... up to `longest`, two codes of the longest length.
  for (int l = 2; l < longest; ++l) lit['a' + l - 2] = l;
  lit['a' + longest - 2] = lit['a' + longest - 1] = longest;
  BitWriter w;
  DynamicBlock block(w, false, lit, {1, 1});
  std::string literals;
  while ((w.BitPos() + 1 + 3) % 8 != 0) {
    block.Lit('a');
    literals += 'a';
  }
  block.Lit(256);
  const Bytes data = Pattern(static_cast<std::size_t>(storedLen));
  w.Stored(true, data);
  *expected = Cat(ToBytes(literals), data);
  return MemberFor(w.Finish(), *expected);
}

TEST(GZipStoredRuleTest, LookAheadOfLongCodesEndsAStoredBlockAtTheEnd) {
  Bytes full;
  // With 15-bit codes the reader has loaded two bytes past the stored
  // header; with one data byte the header then counts as too near the end.
  Bytes m1 = LookAheadMember(15, 1, &full);
  const Bytes literalsOnly(full.begin(), full.end() - 1);
  Check({"one data byte", m1, false, literalsOnly});
  Bytes m2 = LookAheadMember(15, 2, &full);
  Check({"two data bytes", m2, true, full});
  Bytes m3 = LookAheadMember(7, 1, &full);
  Check({"short codes, one data byte", m3, true, full});
}

TEST(GZipStoredRuleTest, LongestCodeLengthCarriesOverToTheNextMember) {
  // A member whose literal/length code has a 15-bit length but is
  // incomplete: the build is refused, yet the longest length is raised.
  std::vector<int> lit(257, 0);
  lit[0] = 15;
  lit[256] = 1;
  BitWriter w;
  DynamicBlock(w, true, lit, {1, 1});
  const Bytes first = Member(w.Finish(), 0, 1);
  Bytes full;
  const Bytes second = LookAheadMember(7, 1, &full);

  Cls_GZip gz;
  ReferenceGZip ref;
  for (int round = 0; round < 2; ++round) {
    Bytes a = first, r = first;
    EXPECT_FALSE(gz.UnPack(a));
    EXPECT_FALSE(ref.UnPack(r));
    EXPECT_EQ(a, first);
    EXPECT_EQ(r, first);
  }
  EXPECT_EQ(ref.litMaxLen(), 15);
  Bytes a = second, r = second;
  EXPECT_FALSE(gz.UnPack(a));
  EXPECT_FALSE(ref.UnPack(r));
  const Bytes literalsOnly(full.begin(), full.end() - 1);
  EXPECT_EQ(a, literalsOnly);
  EXPECT_EQ(r, literalsOnly);
}

TEST(GZipStoredRuleTest, FirstFixedBlockKeepsALongerLookAheadLaterOnesReset) {
  // Fixed block, then a stored block of LEN 0 whose header ends on bit 4 of
  // a byte and which ends the stream. With a 15-bit look-ahead the reader
  // has loaded the next byte, so the header counts as too near the end and
  // the decoding ends with the literals. With 9 bits it goes on: LEN 0, then
  // a block header from the trailer's first byte 0x83 (final, fixed) and a
  // code that needs bits past the input: a fault.
  BitWriter w;
  w.Bits(0, 1).Bits(1, 2).FixedLit('x');
  Bytes literals = ToBytes("x");
  while ((w.BitPos() + 7 + 3) % 8 != 4) {
    w.FixedLit(200);
    literals.push_back(200);
  }
  w.FixedLit(256).Stored(false, {});
  const Bytes member = Member(w.Finish(), 0x00000083u, static_cast<std::uint32_t>(literals.size()));

  std::vector<int> lit(257, 0);
  lit[0] = 15;
  lit[256] = 1;
  BitWriter r;
  DynamicBlock(r, true, lit, {1, 1});
  const Bytes raise = Member(r.Finish(), 0, 1);

  {
    SCOPED_TRACE("fresh instance: the first fixed build looks 9 bits ahead");
    Cls_GZip gz;
    ReferenceGZip ref;
    Bytes a = member, b = member;
    EXPECT_FALSE(gz.UnPack(a));
    EXPECT_FALSE(ref.UnPack(b));
    EXPECT_EQ(a, member);
    EXPECT_EQ(b, member);
  }
  Cls_GZip gz;
  ReferenceGZip ref;
  Bytes a = raise, b = raise;
  gz.UnPack(a);
  ref.UnPack(b);
  {
    SCOPED_TRACE("first fixed block after a 15-bit code keeps 15");
    a = member;
    b = member;
    EXPECT_FALSE(gz.UnPack(a));
    EXPECT_FALSE(ref.UnPack(b));
    EXPECT_EQ(a, literals);
    EXPECT_EQ(b, literals);
  }
  {
    SCOPED_TRACE("cached fixed tables set 9 again");
    a = member;
    b = member;
    EXPECT_FALSE(gz.UnPack(a));
    EXPECT_FALSE(ref.UnPack(b));
    EXPECT_EQ(a, member);
    EXPECT_EQ(b, member);
  }
}

}  // namespace
}  // namespace veziv::testing
