// The reader against zlib and libdeflate output, and against the slow
// reference model on damaged members.

#include <gtest/gtest.h>
#include <libdeflate.h>
#include <zlib.h>

#include <random>
#include <string>

#include "codec/deflate_writer.h"
#include "codec/gzip.h"
#include "codec/reference_gzip.h"

namespace veziv::testing {
namespace {

Bytes EnglishLike(std::size_t n, std::uint32_t seed) {
  static const char* const kWords[] = {
      "the",      "installer", "writes",  "files",   "into",     "a",       "folder",  "and",
      "registry", "entries",   "of",      "program", "shortcut", "desktop", "licence", "with",
      "language", "window",    "options", "begin",   "cancel",   "is",      "to",      "on"};
  std::mt19937 rng(seed);
  std::string s;
  while (s.size() < n) {
    s += kWords[rng() % (sizeof kWords / sizeof *kWords)];
    s += (rng() % 13 == 0) ? ".\r\n" : " ";
  }
  s.resize(n);
  return ToBytes(s);
}

Bytes Random(std::size_t n, std::uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes b(n);
  for (auto& v : b) v = static_cast<std::uint8_t>(rng());
  return b;
}

Bytes Repetitive(std::size_t n) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i)
    b[i] = static_cast<std::uint8_t>("abcab"[i % 5] + (i / 4096) % 3);
  return b;
}

// Machine-code-like: runs of small values, some structure, some noise.
Bytes BinaryLike(std::size_t n, std::uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) {
    const auto r = rng();
    b[i] = (r % 4 == 0) ? static_cast<std::uint8_t>(r >> 8)
                        : static_cast<std::uint8_t>((i * 4) & 0x7F) & (r >> 16);
  }
  return b;
}

std::vector<std::pair<std::string, Bytes>> Corpus(std::size_t n) {
  return {{"text", EnglishLike(n, 1)},
          {"random", Random(n, 2)},
          {"repetitive", Repetitive(n)},
          {"binary", BinaryLike(n, 3)},
          {"one byte", Bytes{42}}};
}

Bytes ZlibGzip(const Bytes& data, int level, int windowBits, int memLevel,
               int strategy = Z_DEFAULT_STRATEGY) {
  z_stream z{};
  if (deflateInit2(&z, level, Z_DEFLATED, 16 + windowBits, memLevel, strategy) != Z_OK) {
    throw std::runtime_error("deflateInit2");
  }
  Bytes out(deflateBound(&z, data.size()) + 64);
  z.next_in = const_cast<Bytef*>(data.data());
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  if (deflate(&z, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("deflate");
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

Bytes LibdeflateGzip(const Bytes& data, int level) {
  libdeflate_compressor* c = libdeflate_alloc_compressor(level);
  Bytes out(libdeflate_gzip_compress_bound(c, data.size()));
  out.resize(libdeflate_gzip_compress(c, data.data(), data.size(), out.data(), out.size()));
  libdeflate_free_compressor(c);
  return out;
}

TEST(GZipDifferentialTest, ZlibOutputUnpacksExactly) {
  for (const auto& [kind, data] : Corpus(300000)) {
    for (int level = 0; level <= 9; ++level) {
      for (auto [windowBits, memLevel] : {std::pair{15, 8}, {9, 1}, {12, 9}}) {
        SCOPED_TRACE(kind + " level " + std::to_string(level) + " window " +
                     std::to_string(windowBits) + " memLevel " + std::to_string(memLevel));
        Bytes b = ZlibGzip(data, level, windowBits, memLevel);
        Cls_GZip gz;
        ASSERT_TRUE(gz.UnPack(b));
        ASSERT_EQ(b, data);
      }
    }
    for (int strategy : {Z_FIXED, Z_HUFFMAN_ONLY, Z_RLE, Z_FILTERED}) {
      SCOPED_TRACE(kind + " strategy " + std::to_string(strategy));
      Bytes b = ZlibGzip(data, 6, 15, 8, strategy);
      Cls_GZip gz;
      ASSERT_TRUE(gz.UnPack(b));
      ASSERT_EQ(b, data);
    }
  }
}

// libdeflate from level 2 on may give a block without repeats a distance
// code of one code or none. The reader refuses such a code and ends early,
// so the member fails: the answer must then be False with the array holding
// a prefix of the data (or unchanged when nothing was decoded), exactly as
// the reference model says.
TEST(GZipDifferentialTest, LibdeflateOutputUnpacksOrFailsAsTheRulesSay) {
  int refused = 0;
  auto corpus = Corpus(60000);
  // Short text without a single repeat: compressible, but no match.
  corpus.push_back({"pangram", ToBytes("The quick brown fox jumps over a lazy dog")});
  for (const auto& [kind, data] : corpus) {
    for (int level = 1; level <= 12; ++level) {
      SCOPED_TRACE(kind + " libdeflate level " + std::to_string(level));
      const Bytes member = LibdeflateGzip(data, level);
      Bytes b = member, r = member;
      Cls_GZip gz;
      ReferenceGZip ref;
      const bool ok = gz.UnPack(b);
      ASSERT_EQ(ok, ref.UnPack(r));
      ASSERT_EQ(b, r);
      if (ok) {
        ASSERT_EQ(b, data);
      } else {
        ++refused;
        const bool unchanged = b == member;
        const bool prefix = b.size() < data.size() && std::equal(b.begin(), b.end(), data.begin());
        ASSERT_TRUE(unchanged || prefix);
      }
    }
  }
  // The pangram shows the refusal from level 6 on; it must show up.
  EXPECT_GT(refused, 0);
}

// Damaged members: the fast reader and the slow model must give the same
// answer and leave the same array, member after member on one instance
// each (the look-ahead lengths carry over).
TEST(GZipDifferentialTest, DamagedMembersAgreeWithTheReferenceModel) {
  std::mt19937 rng(20240601);
  std::vector<Bytes> originals;
  for (std::uint32_t seed = 0; seed < 6; ++seed) {
    const std::size_t n = 40 + rng() % 3000;
    const Bytes text = EnglishLike(n, seed), bin = BinaryLike(n, seed);
    for (int level : {0, 1, 6, 9}) originals.push_back(ZlibGzip(text, level, 15, 8));
    originals.push_back(ZlibGzip(bin, 9, 10, 8, Z_FIXED));
    originals.push_back(ZlibGzip(Random(n / 8 + 1, seed), 6, 15, 8));
    originals.push_back(LibdeflateGzip(text, 12));
    originals.push_back(LibdeflateGzip(bin, 6));
  }
  Cls_GZip gz;
  ReferenceGZip ref;
  int accepted = 0, changedButRefused = 0, unchanged = 0;
  for (int iteration = 0; iteration < 6000; ++iteration) {
    Bytes m = originals[rng() % originals.size()];
    const std::size_t dataBegin = 10, dataEnd = m.size() - 8;
    switch (rng() % 5) {
      case 0:  // bit flips in the stream
      case 1:
        for (int k = 1 + rng() % 3; k > 0; --k) {
          m[dataBegin + rng() % (dataEnd - dataBegin)] ^=
              static_cast<std::uint8_t>(1u << (rng() % 8));
        }
        break;
      case 2: {  // stream cut short, trailer kept
        const std::size_t cut = dataBegin + rng() % (dataEnd - dataBegin);
        m.erase(m.begin() + static_cast<std::ptrdiff_t>(cut),
                m.begin() + static_cast<std::ptrdiff_t>(dataEnd));
        break;
      }
      case 3: {  // another length in the trailer
        const std::uint32_t isize = 1 + rng() % 4000;
        for (int i = 0; i < 4; ++i)
          m[m.size() - 4 + i] = static_cast<std::uint8_t>(isize >> (8 * i));
        break;
      }
      default:  // a stretch of noise
        for (std::size_t i = dataBegin + rng() % (dataEnd - dataBegin), k = rng() % 12;
             k > 0 && i < dataEnd; --k, ++i) {
          m[i] = static_cast<std::uint8_t>(rng());
        }
        break;
    }
    Bytes a = m, b = m;
    const bool fast = gz.UnPack(a);
    const bool slow = ref.UnPack(b);
    ASSERT_EQ(fast, slow) << "iteration " << iteration;
    ASSERT_EQ(a, b) << "iteration " << iteration;
    if (fast) {
      ++accepted;
    } else if (a == m) {
      ++unchanged;
    } else {
      ++changedButRefused;
    }
  }
  // Every outcome class must have been exercised, or the comparison says little.
  EXPECT_GT(accepted, 0);
  EXPECT_GT(unchanged, 0);
  EXPECT_GT(changedButRefused, 0);
}

}  // namespace
}  // namespace veziv::testing
