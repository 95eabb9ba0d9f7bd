// The 64-bit x86 decoding loop with BMI2, written out by hand.
//
// It follows the C++ loop for 64-bit registers (inflate_block.cpp) step for
// step: a refill leaves at least 56 bits; up to three literals a turn, each
// next entry looked up before the refill; a match decoded whole from the
// bits in hand; the next turn's entry looked up before the match is copied.
// Hence the same bounds on input reads (below ip + 22) and output writes (a
// match's length rounded up to 32 bytes, 16 for distance 1, 8 for distances
// 4 to 15). What it hands back to the C++ side: the end of the block,
// unread, and distances 2 and 3, read but not copied. Long codes it decodes
// through a call to the canonical decoder.
//
// Registers for the whole loop:
//   r13  bit buffer, the stream's next bit in bit 0
//   ebp  bit count, 0 to 63: an entry's low byte is subtracted from bpl
//   r12  input position          rbx  output position
//   eax  the entry in hand, its fields in al and ah
//   r14  literal/length table    r15  distance table
//   r8   input bound   r9  output bound   r10  the output's start
//   r11d a match's length, edx its distance
//   rcx, rsi, rdi  scratch
// The state pointer sits on the stack; r8 to r11 are saved around calls.

#include "codec/inflate_loop_x86.h"

#if defined(VEZIV_INFLATE_LOOP_X64)

namespace veziv::codec {

// The offsets the assembler spells out.
static_assert(offsetof(LoopState, ipEnd) == 8 && offsetof(LoopState, dst) == 16 &&
              offsetof(LoopState, dstEnd) == 24 && offsetof(LoopState, out) == 32 &&
              offsetof(LoopState, lit) == 40 && offsetof(LoopState, dist) == 48 &&
              offsetof(LoopState, buf) == 56 && offsetof(LoopState, count) == 64 &&
              offsetof(LoopState, length) == 68 && offsetof(LoopState, distance) == 72 &&
              offsetof(LoopState, litCode) == 80 && offsetof(LoopState, distCode) == 88 &&
              offsetof(LoopState, decodeLong) == 96);

// clang-format off
#define VEZIV_REFILL                       \
  "shlxq %rbp, (%r12), %rcx\n\t"          \
  "orq %rcx, %r13\n\t"                    \
  "movl %ebp, %ecx\n\t"                   \
  "shrl $3, %ecx\n\t"                     \
  "subq %rcx, %r12\n\t"                   \
  "addq $7, %r12\n\t"                     \
  "orl $56, %ebp\n\t"

#define VEZIV_PROBE_LIT                    \
  "movl %r13d, %ecx\n\t"                  \
  "andl $0x7FF, %ecx\n\t"                 \
  "movl (%r14,%rcx,4), %eax\n\t"

// Drops a literal entry and stores its byte at OFFSET(%rbx).
#define VEZIV_LITERAL(OFFSET)              \
  "shrxq %rax, %r13, %r13\n\t"            \
  "subb %al, %bpl\n\t"                    \
  "shrl $16, %eax\n\t"                    \
  "movb %al, " #OFFSET "(%rbx)\n\t"

// Drops the entry in eax (its code and extra bits) and leaves its value plus
// extra bits in DEST.
#define VEZIV_TAKE_VALUE(DEST)             \
  "bzhiq %rax, %r13, %rsi\n\t"            \
  "shrxq %rax, %r13, %r13\n\t"            \
  "subb %al, %bpl\n\t"                    \
  "movzbl %ah, %ecx\n\t"                  \
  "shrxq %rcx, %rsi, %rsi\n\t"            \
  "shrl $16, %eax\n\t"                    \
  "leal (%rax,%rsi), " DEST "\n\t"

// Calls the canonical decoder on the code CODE (an offset into the state)
// and leaves the entry in eax.
#define VEZIV_DECODE_LONG(CODE)            \
  "pushq %r8\n\t"                         \
  "pushq %r9\n\t"                         \
  "pushq %r10\n\t"                        \
  "pushq %r11\n\t"                        \
  "movq 32(%rsp), %rax\n\t"               \
  "movl %r13d, %esi\n\t"                  \
  "movq " #CODE "(%rax), %rdi\n\t"        \
  "callq *96(%rax)\n\t"                   \
  "popq %r11\n\t"                         \
  "popq %r10\n\t"                         \
  "popq %r9\n\t"                          \
  "popq %r8\n\t"

[[gnu::naked]] LoopStop InflateLoopX64(LoopState*) {
  asm("pushq %rbp\n\t"
      "pushq %rbx\n\t"
      "pushq %r12\n\t"
      "pushq %r13\n\t"
      "pushq %r14\n\t"
      "pushq %r15\n\t"
      "pushq %rdi\n\t"
      "movq 0(%rdi), %r12\n\t"
      "movq 8(%rdi), %r8\n\t"
      "movq 16(%rdi), %rbx\n\t"
      "movq 24(%rdi), %r9\n\t"
      "movq 32(%rdi), %r10\n\t"
      "movq 40(%rdi), %r14\n\t"
      "movq 48(%rdi), %r15\n\t"
      "movq 56(%rdi), %r13\n\t"
      "movl 64(%rdi), %ebp\n\t"
      "xorl %r11d, %r11d\n\t"
      "xorl %edx, %edx\n\t"
      VEZIV_REFILL
      VEZIV_PROBE_LIT

      // Top of a turn: bounds, then up to three literals from the table.
      "1:\n\t"
      "cmpq %r9, %rbx\n\t"
      "jae 90f\n\t"
      "cmpq %r8, %r12\n\t"
      "jae 90f\n\t"
      "testb $0x80, %ah\n\t"
      "jz 2f\n\t"
      "11:\n\t"
      VEZIV_LITERAL(0)
      VEZIV_PROBE_LIT
      "testb $0x80, %ah\n\t"
      "jz 14f\n\t"
      VEZIV_LITERAL(1)
      VEZIV_PROBE_LIT
      "testb $0x80, %ah\n\t"
      "jz 15f\n\t"
      VEZIV_LITERAL(2)
      "addq $3, %rbx\n\t"
      VEZIV_PROBE_LIT
      VEZIV_REFILL
      "jmp 1b\n\t"
      "14:\n\t"
      "incq %rbx\n\t"
      VEZIV_REFILL
      "jmp 2f\n\t"
      "15:\n\t"
      "addq $2, %rbx\n\t"
      VEZIV_REFILL

      // A length, unless the code is long or ends the block; then its
      // distance, from the bits in hand (at most 15 + 5 and 15 + 14).
      "2:\n\t"
      "testb $0x60, %ah\n\t"
      "jnz 20f\n\t"
      "12:\n\t"
      VEZIV_TAKE_VALUE("%r11d")
      "movl %r13d, %ecx\n\t"
      "andl $0x3FF, %ecx\n\t"
      "movl (%r15,%rcx,4), %eax\n\t"
      "testb $0x20, %ah\n\t"
      "jnz 21f\n\t"
      "13:\n\t"
      VEZIV_TAKE_VALUE("%edx")
      // The next entry, after a refill only if fewer than 11 bits are left.
      "cmpb $11, %bpl\n\t"
      "jb 3f\n\t"
      VEZIV_PROBE_LIT
      VEZIV_REFILL
      "jmp 4f\n\t"
      "3:\n\t"
      VEZIV_REFILL
      VEZIV_PROBE_LIT
      "4:\n\t"
      // The copy: length 0 copies nothing; a distance must stay within
      // the output.
      "testl %r11d, %r11d\n\t"
      "jz 1b\n\t"
      "movq %rbx, %rcx\n\t"
      "subq %r10, %rcx\n\t"
      "cmpq %rdx, %rcx\n\t"
      "jb 94f\n\t"
      "movq %rbx, %rsi\n\t"
      "subq %rdx, %rsi\n\t"
      "leaq (%rbx,%r11), %rdi\n\t"
      "cmpl $16, %edx\n\t"
      "jb 5f\n\t"
      // From 16 up, 32 bytes a step, the first before the length is
      // looked at; each 16-byte read lies wholly before the write it feeds.
      "subq $32, %rsi\n\t"
      "7:\n\t"
      "addq $32, %rsi\n\t"
      "movdqu (%rsi), %xmm0\n\t"
      "movdqu %xmm0, (%rbx)\n\t"
      "movdqu 16(%rsi), %xmm1\n\t"
      "movdqu %xmm1, 16(%rbx)\n\t"
      "addq $32, %rbx\n\t"
      "cmpq %rdi, %rbx\n\t"
      "jb 7b\n\t"
      "movq %rdi, %rbx\n\t"
      "jmp 1b\n\t"
      // From 8 to 15, 8 bytes at a time; from 4 to 7, 4.
      "5:\n\t"
      "cmpl $8, %edx\n\t"
      "jb 8f\n\t"
      "9:\n\t"
      "movq (%rsi), %rcx\n\t"
      "movq %rcx, (%rbx)\n\t"
      "addq $8, %rsi\n\t"
      "addq $8, %rbx\n\t"
      "cmpq %rdi, %rbx\n\t"
      "jb 9b\n\t"
      "movq %rdi, %rbx\n\t"
      "jmp 1b\n\t"
      "8:\n\t"
      "cmpl $4, %edx\n\t"
      "jb 10f\n\t"
      "16:\n\t"
      "movl (%rsi), %ecx\n\t"
      "movl %ecx, (%rbx)\n\t"
      "addq $4, %rsi\n\t"
      "addq $4, %rbx\n\t"
      "cmpq %rdi, %rbx\n\t"
      "jb 16b\n\t"
      "movq %rdi, %rbx\n\t"
      "jmp 1b\n\t"
      // Distance 1: the last byte, 16 at a time.
      "10:\n\t"
      "cmpl $1, %edx\n\t"
      "jne 93f\n\t"
      "movzbl -1(%rbx), %ecx\n\t"
      "imull $0x01010101, %ecx, %ecx\n\t"
      "movd %ecx, %xmm0\n\t"
      "pshufd $0, %xmm0, %xmm0\n\t"
      "17:\n\t"
      "movdqu %xmm0, (%rbx)\n\t"
      "addq $16, %rbx\n\t"
      "cmpq %rdi, %rbx\n\t"
      "jb 17b\n\t"
      "movq %rdi, %rbx\n\t"
      "jmp 1b\n\t"

      // A code longer than the table's index: decoded canonically by the
      // C++ side, then on as if found in the table. The end of the block
      // goes back unread.
      "20:\n\t"
      "testb $0x20, %ah\n\t"
      "jz 91f\n\t"
      VEZIV_DECODE_LONG(80)
      "testb $0x80, %ah\n\t"
      "jnz 11b\n\t"
      "testb $0x40, %ah\n\t"
      "jz 12b\n\t"
      "jmp 91f\n\t"
      "21:\n\t"
      VEZIV_DECODE_LONG(88)
      "jmp 13b\n\t"

      "90:\n\t"
      "xorl %eax, %eax\n\t"
      "jmp 99f\n\t"
      "91:\n\t"
      "movl $1, %eax\n\t"
      "jmp 99f\n\t"
      "93:\n\t"
      "movl $3, %eax\n\t"
      "jmp 99f\n\t"
      "94:\n\t"
      "movl $4, %eax\n\t"
      "99:\n\t"
      "popq %rdi\n\t"
      "movq %r12, 0(%rdi)\n\t"
      "movq %rbx, 16(%rdi)\n\t"
      "movq %r13, 56(%rdi)\n\t"
      "movzbl %bpl, %ebp\n\t"
      "movl %ebp, 64(%rdi)\n\t"
      "movl %r11d, 68(%rdi)\n\t"
      "movl %edx, 72(%rdi)\n\t"
      "popq %r15\n\t"
      "popq %r14\n\t"
      "popq %r13\n\t"
      "popq %r12\n\t"
      "popq %rbx\n\t"
      "popq %rbp\n\t"
      "ret");
}
// clang-format on

}  // namespace veziv::codec

#endif
