// The fast decoding loops for x86 in assembler: 32-bit with SSE2, 64-bit
// with BMI2 (why and how: inflate_loop_i386.cpp, inflate_loop_x64.cpp).

#pragma once

#include <cstddef>
#include <cstdint>

#include "codec/huffman_table.h"

namespace veziv::codec {

// What a loop reads and leaves; the offsets are the assembler's (checked
// beside it).
struct LoopState {
  const std::uint8_t* ip;      // next input byte to load
  const std::uint8_t* ipEnd;   // a turn starts only below it
  std::uint8_t* dst;           // next output byte
  const std::uint8_t* dstEnd;  // a turn starts only below it
  const std::uint8_t* out;     // the first output byte: no distance reaches before it
  const std::uint32_t* lit;    // literal/length table (LitTable::fast)
  const std::uint32_t* dist;   // distance table (DistTable::fast)
  std::uintptr_t buf;          // the stream's bits, next bit in bit 0
  std::uint32_t count;         // how many of them are valid
  std::uint32_t length;        // on kDistance and kCopy: the match's length
  std::uint32_t distance;      // on kCopy: its distance
  const CanonicalCode* litCode;
  const CanonicalCode* distCode;
  // CanonicalCode::Decode for the assembler, which calls it with the C
  // calling convention of the platform.
  std::uint32_t (*decodeLong)(const CanonicalCode*, std::uint32_t bits);
};

// The constants the assembler spells out.
static_assert(kLiteral == 0x8000 && kSlow == 0x2000 && (kSlow | kEndOfBlock) == 0x6000);
static_assert(LitTable::kMask == 0x7FF && DistTable::kMask == 0x3FF);

// Why a loop stopped. In every case ip, dst, buf and count are where the
// decoding stands, every valid bit of buf the stream's.
enum LoopStop : std::uint32_t {
  kLoopBounds = 0,    // a turn would start too near the end of the input or output
  kLoopSymbol = 1,    // the next literal/length code ends the block; not read
  kLoopDistance = 2,  // a length was read; its distance does not fit the buffer, not read
  kLoopCopy = 3,      // a match of distance 2 or 3 was read, not copied
  kLoopFault = 4,     // a distance reaches before the first output byte
};

#if defined(__i386__) && (defined(__GNUC__) || defined(__clang__))
#define VEZIV_INFLATE_LOOP_I386 1
// Needs SSE2. Decodes until one of the stops above.
LoopStop InflateLoopI386(LoopState* state);
#endif

#if defined(__x86_64__) && !defined(_WIN32) && (defined(__GNUC__) || defined(__clang__))
#define VEZIV_INFLATE_LOOP_X64 1
// Needs BMI2. Decodes until one of the stops above but kLoopDistance.
LoopStop InflateLoopX64(LoopState* state);
#endif

}  // namespace veziv::codec
