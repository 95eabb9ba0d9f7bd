// What the processor offers, for the decoder's and the CRC's run-time
// choices on x86. Asked with CPUID directly: libgcc's
// __builtin_cpu_supports brings a 5 KiB table of every feature it knows
// into the installer for the four this code needs.

#pragma once

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define VEZIV_HAVE_CPU_FEATURES 1
#include <cpuid.h>
#include <immintrin.h>

#include <cstdint>

namespace veziv::codec {

// The extended control register XCR0: which register states the system
// saves. Only to be asked where CPUID reports OSXSAVE.
[[gnu::target("xsave")]] inline std::uint32_t ReadXcr0() {
  return static_cast<std::uint32_t>(_xgetbv(0));
}

struct CpuFeatures {
  bool clmul = false;      // PCLMULQDQ and SSE4.1
  bool vclmul256 = false;  // AVX2 and VPCLMULQDQ, with the system saving YMM state
  bool vclmul512 = false;  // AVX-512F and VPCLMULQDQ, with the system saving ZMM state
  bool bmi2 = false;       // BMI1 and BMI2
  bool sse2 = false;
};

inline CpuFeatures DetectCpuFeatures() {
  CpuFeatures f;
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (!__get_cpuid(1, &a, &b, &c, &d)) return f;
  f.sse2 = (d & (1u << 26)) != 0;
  const bool pclmul = (c & (1u << 1)) != 0;
  const bool sse41 = (c & (1u << 19)) != 0;
  const bool osxsave = (c & (1u << 27)) != 0;
  f.clmul = pclmul && sse41;
  unsigned a7 = 0, b7 = 0, c7 = 0, d7 = 0;
  if (!__get_cpuid_count(7, 0, &a7, &b7, &c7, &d7)) return f;
  f.bmi2 = (b7 & (1u << 3)) != 0 && (b7 & (1u << 8)) != 0;
  if (osxsave) {
    // XCR0 bits 1, 2 (SSE, AVX) and 5 to 7 (opmask, ZMM halves): the
    // system saves the AVX (and AVX-512) state across task switches.
    const std::uint32_t xcr0 = ReadXcr0();
    const bool ymmState = (xcr0 & 0x06u) == 0x06u;
    const bool zmmState = (xcr0 & 0xE6u) == 0xE6u;
    const bool avx2 = (b7 & (1u << 5)) != 0;
    const bool avx512f = (b7 & (1u << 16)) != 0;
    const bool vpclmulqdq = (c7 & (1u << 10)) != 0;
    f.vclmul256 = ymmState && avx2 && vpclmulqdq && f.clmul;
    f.vclmul512 = zmmState && avx512f && vpclmulqdq && f.clmul;
  }
  return f;
}

// Asked once per process.
inline const CpuFeatures& Cpu() {
  static const CpuFeatures features = DetectCpuFeatures();
  return features;
}

}  // namespace veziv::codec

#endif
