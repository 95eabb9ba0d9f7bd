#include "codec/crc32.h"

#include <array>
#include <memory>

#include "codec/cpu_features.h"

#ifdef VEZIV_HAVE_CPU_FEATURES
#define VEZIV_CRC_CLMUL 1
#include <immintrin.h>
#endif

namespace veziv {
namespace {

constexpr std::uint32_t kPolynomial = 0xEDB88320u;

constexpr std::uint32_t TableStep(std::uint32_t c) {
  for (int k = 0; k < 8; ++k) c = (c & 1u) ? (c >> 1) ^ kPolynomial : c >> 1;
  return c;
}

// Slice k maps a byte to its effect on the register k bytes further on, so
// eight input bytes cost eight independent lookups instead of a chain.
using SliceTables = std::array<std::array<std::uint32_t, 256>, 8>;

// Made at the first use rather than at compile time, on the heap: 8 KiB of
// table in the installer's image (the Windows toolchain keeps even a zeroed
// static one there) cost more than the microseconds it takes to fill.
const SliceTables& Slices() {
  static const std::unique_ptr<const SliceTables> tables = [] {
    auto t = std::make_unique<SliceTables>();
    for (std::uint32_t n = 0; n < 256; ++n) (*t)[0][n] = TableStep(n);
    for (int k = 1; k < 8; ++k) {
      for (std::uint32_t n = 0; n < 256; ++n) {
        (*t)[k][n] = ((*t)[k - 1][n] >> 8) ^ (*t)[0][(*t)[k - 1][n] & 0xFFu];
      }
    }
    return std::unique_ptr<const SliceTables>(std::move(t));
  }();
  return *tables;
}

// Register update (no presetting, no complement) over size bytes.
std::uint32_t UpdateBySlices(std::uint32_t reg, const std::uint8_t* p, std::size_t size) {
  const SliceTables& kSlices = Slices();
  while (size >= 8) {
    // Assembled as little-endian values whatever the host's byte order;
    // compilers turn this into one load.
    std::uint32_t lo = static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                       static_cast<std::uint32_t>(p[2]) << 16 |
                       static_cast<std::uint32_t>(p[3]) << 24;
    std::uint32_t hi = static_cast<std::uint32_t>(p[4]) | static_cast<std::uint32_t>(p[5]) << 8 |
                       static_cast<std::uint32_t>(p[6]) << 16 |
                       static_cast<std::uint32_t>(p[7]) << 24;
    lo ^= reg;
    reg = kSlices[7][lo & 0xFF] ^ kSlices[6][(lo >> 8) & 0xFF] ^ kSlices[5][(lo >> 16) & 0xFF] ^
          kSlices[4][lo >> 24] ^ kSlices[3][hi & 0xFF] ^ kSlices[2][(hi >> 8) & 0xFF] ^
          kSlices[1][(hi >> 16) & 0xFF] ^ kSlices[0][hi >> 24];
    p += 8;
    size -= 8;
  }
  while (size-- > 0) reg = (reg >> 8) ^ kSlices[0][(reg ^ *p++) & 0xFF];
  return reg;
}

#ifdef VEZIV_CRC_CLMUL

// Folding with carry-less multiplication. Four 128-bit lanes run over the
// data 64 bytes at a time; each fold multiplies a lane by x^(distance) mod P
// (the constants below, bit-reflected) so the lanes stay congruent to the
// message modulo the polynomial. What is left is one 128-bit value whose
// CRC, run from a zero register, equals the register after all the data, so
// the table code finishes it and the tail.
//   fold by 512 bits: x^(512+32) and x^(512-32) mod P
//   fold by 128 bits: x^(128+32) and x^(128-32) mod P
// Fold constants: bit-reflected x^n mod P, shifted left by one, for the two
// halves of a lane moved forward by d bits (n = d + 32 for the low half,
// d - 32 for the high half).
constexpr std::uint64_t FoldConstant(int n) {
  std::uint64_t r = 1;
  for (int i = 0; i < n; ++i) {
    r <<= 1;
    if (r & (std::uint64_t{1} << 32)) r ^= 0x104C11DB7u;
  }
  std::uint64_t reflected = 0;
  for (int i = 0; i < 32; ++i) reflected |= ((r >> i) & 1u) << (31 - i);
  return reflected << 1;
}
static_assert(FoldConstant(160) == 0x1751997d0 && FoldConstant(96) == 0x0ccaa009e);
static_assert(FoldConstant(544) == 0x154442bd4 && FoldConstant(480) == 0x1c6e41596);

#define VEZIV_CLMUL_TARGET __attribute__((target("pclmul,sse4.1")))
#define VEZIV_VCLMUL_TARGET __attribute__((target("avx512f,vpclmulqdq,pclmul,sse4.1")))
#define VEZIV_VCLMUL256_TARGET __attribute__((target("avx2,vpclmulqdq,pclmul,sse4.1")))
#ifdef __i386__
// 32-bit Windows calls in with the stack aligned to 4 bytes only; the vector
// code spills to slots it expects aligned, so the entry points realign.
#define VEZIV_CLMUL_ENTRY __attribute__((force_align_arg_pointer))
#else
#define VEZIV_CLMUL_ENTRY
#endif

VEZIV_CLMUL_TARGET inline __m128i Load128(const std::uint8_t* q) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
}

VEZIV_CLMUL_TARGET inline __m128i Fold(__m128i x, __m128i k, __m128i next) {
  const __m128i lo = _mm_clmulepi64_si128(x, k, 0x00);
  const __m128i hi = _mm_clmulepi64_si128(x, k, 0x11);
  return _mm_xor_si128(_mm_xor_si128(lo, hi), next);
}

// The constants are worked out by the compiler: left to run time, the loop
// in FoldConstant (2080 steps for the widest fold) ran on every call, which
// made each call cost microseconds however few bytes it was given.
template <int kDistance>
VEZIV_CLMUL_TARGET inline __m128i Constants() {
  constexpr auto lo = static_cast<long long>(FoldConstant(kDistance + 32));
  constexpr auto hi = static_cast<long long>(FoldConstant(kDistance - 32));
  return _mm_set_epi64x(hi, lo);
}

// Folds 16-byte blocks into x0 and finishes with the tables.
VEZIV_CLMUL_TARGET std::uint32_t FinishClmul(__m128i x0, const std::uint8_t* p, std::size_t size) {
  const __m128i k128 = Constants<128>();
  while (size >= 16) {
    x0 = Fold(x0, k128, Load128(p));
    p += 16;
    size -= 16;
  }
  alignas(16) std::uint8_t rest[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(rest), x0);
  const std::uint32_t reg = UpdateBySlices(0, rest, 16);
  return UpdateBySlices(reg, p, size);
}

// size >= 64.
VEZIV_CLMUL_ENTRY VEZIV_CLMUL_TARGET std::uint32_t UpdateByClmul(std::uint32_t reg,
                                                                 const std::uint8_t* p,
                                                                 std::size_t size) {
  const __m128i k512 = Constants<512>();
  const __m128i k128 = Constants<128>();
  __m128i x0 = _mm_xor_si128(Load128(p), _mm_cvtsi32_si128(static_cast<int>(reg)));
  __m128i x1 = Load128(p + 16);
  __m128i x2 = Load128(p + 32);
  __m128i x3 = Load128(p + 48);
  p += 64;
  size -= 64;
  while (size >= 64) {
    x0 = Fold(x0, k512, Load128(p));
    x1 = Fold(x1, k512, Load128(p + 16));
    x2 = Fold(x2, k512, Load128(p + 32));
    x3 = Fold(x3, k512, Load128(p + 48));
    p += 64;
    size -= 64;
  }
  x0 = Fold(x0, k128, x1);
  x0 = Fold(x0, k128, x2);
  x0 = Fold(x0, k128, x3);
  return FinishClmul(x0, p, size);
}

// The same with 256-bit registers: four registers of two lanes, 128 bytes a
// turn, twice the 128-bit fold's speed where the processor has them (the
// 128-bit fold is bound by how many carry-less products a cycle issues).
// size >= 128.
VEZIV_VCLMUL256_TARGET inline __m256i Fold256(__m256i x, __m256i k, __m256i next) {
  const __m256i lo = _mm256_clmulepi64_epi128(x, k, 0x00);
  const __m256i hi = _mm256_clmulepi64_epi128(x, k, 0x11);
  return _mm256_xor_si256(_mm256_xor_si256(lo, hi), next);
}

template <int kDistance>
VEZIV_VCLMUL256_TARGET inline __m256i Constants256() {
  constexpr auto lo = static_cast<long long>(FoldConstant(kDistance + 32));
  constexpr auto hi = static_cast<long long>(FoldConstant(kDistance - 32));
  return _mm256_set_epi64x(hi, lo, hi, lo);
}

VEZIV_VCLMUL256_TARGET inline __m256i Load256(const std::uint8_t* q) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q));
}

VEZIV_CLMUL_ENTRY VEZIV_VCLMUL256_TARGET std::uint32_t UpdateByVclmul256(std::uint32_t reg,
                                                                         const std::uint8_t* p,
                                                                         std::size_t size) {
  const __m256i k1024 = Constants256<1024>();
  const __m256i k256 = Constants256<256>();
  const __m128i k128 = Constants<128>();
  const __m256i seed = _mm256_set_epi32(0, 0, 0, 0, 0, 0, 0, static_cast<int>(reg));
  __m256i x0 = _mm256_xor_si256(Load256(p), seed);
  __m256i x1 = Load256(p + 32);
  __m256i x2 = Load256(p + 64);
  __m256i x3 = Load256(p + 96);
  p += 128;
  size -= 128;
  while (size >= 128) {
    x0 = Fold256(x0, k1024, Load256(p));
    x1 = Fold256(x1, k1024, Load256(p + 32));
    x2 = Fold256(x2, k1024, Load256(p + 64));
    x3 = Fold256(x3, k1024, Load256(p + 96));
    p += 128;
    size -= 128;
  }
  x1 = Fold256(x0, k256, x1);
  x2 = Fold256(x1, k256, x2);
  x3 = Fold256(x2, k256, x3);
  const __m128i x = Fold(_mm256_castsi256_si128(x3), k128, _mm256_extracti128_si256(x3, 1));
  return FinishClmul(x, p, size);
}

bool HasVclmul256() {
  return codec::Cpu().vclmul256;
}

#ifdef __x86_64__
// The same with 512-bit registers: four registers of four lanes, 256 bytes
// a turn. size >= 256. Left out of 32-bit builds, for the 2 KiB the
// installer would carry for it: the 256-bit fold serves there.
#define VEZIV_CRC_VCLMUL 1
VEZIV_VCLMUL_TARGET inline __m512i Fold512(__m512i x, __m512i k, __m512i next) {
  const __m512i lo = _mm512_clmulepi64_epi128(x, k, 0x00);
  const __m512i hi = _mm512_clmulepi64_epi128(x, k, 0x11);
  return _mm512_ternarylogic_epi64(lo, hi, next, 0x96);
}

// Built with set rather than broadcast: the broadcast and extract
// intrinsics of some compilers trip their own uninitialised warnings.
template <int kDistance>
VEZIV_VCLMUL_TARGET inline __m512i Constants512() {
  constexpr auto lo = static_cast<long long>(FoldConstant(kDistance + 32));
  constexpr auto hi = static_cast<long long>(FoldConstant(kDistance - 32));
  return _mm512_set_epi64(hi, lo, hi, lo, hi, lo, hi, lo);
}

VEZIV_CLMUL_ENTRY VEZIV_VCLMUL_TARGET std::uint32_t UpdateByVclmul(std::uint32_t reg,
                                                                   const std::uint8_t* p,
                                                                   std::size_t size) {
  const __m512i k2048 = Constants512<2048>();
  const __m512i k512 = Constants512<512>();
  const __m128i k128 = Constants<128>();
  const __m512i seed =
      _mm512_set_epi32(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, static_cast<int>(reg));
  __m512i x0 = _mm512_xor_si512(_mm512_loadu_si512(p), seed);
  __m512i x1 = _mm512_loadu_si512(p + 64);
  __m512i x2 = _mm512_loadu_si512(p + 128);
  __m512i x3 = _mm512_loadu_si512(p + 192);
  p += 256;
  size -= 256;
  while (size >= 256) {
    x0 = Fold512(x0, k2048, _mm512_loadu_si512(p));
    x1 = Fold512(x1, k2048, _mm512_loadu_si512(p + 64));
    x2 = Fold512(x2, k2048, _mm512_loadu_si512(p + 128));
    x3 = Fold512(x3, k2048, _mm512_loadu_si512(p + 192));
    p += 256;
    size -= 256;
  }
  x1 = Fold512(x0, k512, x1);
  x2 = Fold512(x1, k512, x2);
  x3 = Fold512(x2, k512, x3);
  alignas(64) std::uint8_t lanesOut[64];
  _mm512_store_si512(lanesOut, x3);
  __m128i x = Load128(lanesOut);
  x = Fold(x, k128, Load128(lanesOut + 16));
  x = Fold(x, k128, Load128(lanesOut + 32));
  x = Fold(x, k128, Load128(lanesOut + 48));
  return FinishClmul(x, p, size);
}

bool HasVclmul() {
  return codec::Cpu().vclmul512;
}
#endif

bool HasClmul() {
  return codec::Cpu().clmul;
}

#endif

}  // namespace

Cls_CRC32::Cls_CRC32() {
  for (std::uint32_t n = 0; n < 256; ++n) crcTable_[n] = static_cast<std::int32_t>(TableStep(n));
}

void Cls_CRC32::CalcCRC32Byte(std::uint8_t NewVal) {
  const auto reg = static_cast<std::uint32_t>(crcRegister_);
  const auto entry = static_cast<std::uint32_t>(crcTable_[(reg ^ NewVal) & 0xFFu]);
  crcRegister_ = static_cast<std::int32_t>((reg >> 8) ^ entry);
}

std::optional<std::int32_t> Cls_CRC32::GetcrcTable(std::int16_t TabNum) const {
  if (TabNum < 0 || TabNum > 255) return std::nullopt;
  return crcTable_[TabNum];
}

std::optional<std::int32_t> Cls_CRC32::CalcCRC32File(const Bytes& ByteArray) {
  if (ByteArray.empty()) return std::nullopt;
  crcRegister_ = static_cast<std::int32_t>(Compute(ByteArray.data(), ByteArray.size()));
  return crcRegister_;
}

std::uint32_t Cls_CRC32::Compute(const std::uint8_t* data, std::size_t size) {
  std::uint32_t reg = 0xFFFFFFFFu;
#ifdef VEZIV_CRC_CLMUL
#ifdef VEZIV_CRC_VCLMUL
  if (size >= 1024 && HasVclmul()) return ~UpdateByVclmul(reg, data, size);
#endif
  if (size >= 512 && HasVclmul256()) return ~UpdateByVclmul256(reg, data, size);
  if (size >= 64 && HasClmul()) return ~UpdateByClmul(reg, data, size);
#endif
  return ~UpdateBySlices(reg, data, size);
}

}  // namespace veziv
