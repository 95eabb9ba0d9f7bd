// The 32-bit x86 decoding loop, written out by hand.
//
// With seven registers the compiler kept the bit count and the input
// position on the stack, so every refill waited on a store and a reload,
// and whatever sped up literals slowed the switch to matches. Here each value
// the loop carries has its register for the whole loop:
//   esi  bit buffer, the stream's next bit in bit 0
//   ebx  bit count, 0 to 31: an entry's low byte is subtracted from bl
//   ebp  input position
//   edi  output position
//   edx  the literal/length or distance entry in hand, its fields in dl
//        and dh
//   eax, ecx  scratch; cl holds every variable shift
// and the stack keeps what is only read: bounds, tables, the output's start,
// and a match's length and distance while the next entry is fetched.
//
// It follows the C++ loop for 32-bit registers (inflate_block.cpp) step for
// step: the same entries, refills and order of probes, hence the same bounds
// on input reads (below ip + 13) and output writes (a match's length rounded
// up to 32 bytes, or 16 for distance 1, 8 for distances 4 to 15). What that
// loop decodes without leaving and this one does not -- the end of the
// block, distances 2 and 3, a long distance code whose extra bits the
// buffer does not hold -- it hands back to the C++ side before reading it,
// or with the length (and distance) read. Codes longer than a table's index
// it decodes through a call to the canonical decoder.

#include "codec/inflate_loop_x86.h"

#if defined(VEZIV_INFLATE_LOOP_I386)

#include "codec/huffman_table.h"

namespace veziv::codec {

// The offsets the assembler spells out.
static_assert(offsetof(LoopState, ipEnd) == 4 && offsetof(LoopState, dst) == 8 &&
              offsetof(LoopState, dstEnd) == 12 && offsetof(LoopState, out) == 16 &&
              offsetof(LoopState, lit) == 20 && offsetof(LoopState, dist) == 24 &&
              offsetof(LoopState, buf) == 28 && offsetof(LoopState, count) == 32 &&
              offsetof(LoopState, length) == 36 && offsetof(LoopState, distance) == 40 &&
              offsetof(LoopState, litCode) == 44 && offsetof(LoopState, distCode) == 48 &&
              offsetof(LoopState, decodeLong) == 52);

// clang-format off
// Stack frame after the four saved registers and 36 bytes of locals (the
// last four keep calls aligned to 16 bytes):
//   0 length, 4 distance, 8 state, 12 ipEnd, 16 dstEnd, 20 out, 24 lit, 28 dist,
//   56 the argument.
#define VEZIV_REFILL      \
  "movl (%ebp), %eax\n\t" \
  "movl %ebx, %ecx\n\t"   \
  "shll %cl, %eax\n\t"    \
  "orl %eax, %esi\n\t"    \
  "movl %ebx, %eax\n\t"   \
  "shrl $3, %eax\n\t"     \
  "subl %eax, %ebp\n\t"   \
  "addl $3, %ebp\n\t"     \
  "orl $24, %ebx\n\t"

#define VEZIV_PROBE_LIT     \
  "movl %esi, %ecx\n\t"     \
  "andl $0x7FF, %ecx\n\t"   \
  "movl 24(%esp), %eax\n\t" \
  "movl (%eax,%ecx,4), %edx\n\t"

// Drops the entry in edx (its code and extra bits) and leaves its value
// plus extra bits in eax; the entry stays.
#define VEZIV_TAKE_VALUE \
  "movl %esi, %eax\n\t"  \
  "movl %edx, %ecx\n\t"  \
  "shrl %cl, %esi\n\t"   \
  "subb %dl, %bl\n\t"    \
  "negl %ecx\n\t"        \
  "shll %cl, %eax\n\t"   \
  "shrl %cl, %eax\n\t"   \
  "movzbl %dh, %ecx\n\t" \
  "shrl %cl, %eax\n\t"   \
  "movl %edx, %ecx\n\t"  \
  "shrl $16, %ecx\n\t"   \
  "addl %ecx, %eax\n\t"

[[gnu::naked]] LoopStop InflateLoopI386(LoopState*) {
  asm("pushl %ebp\n\t"
      "pushl %ebx\n\t"
      "pushl %esi\n\t"
      "pushl %edi\n\t"
      "subl $36, %esp\n\t"
      "movl 56(%esp), %eax\n\t"
      "movl %eax, 8(%esp)\n\t"
      "movl 4(%eax), %ecx\n\t"
      "movl %ecx, 12(%esp)\n\t"
      "movl 12(%eax), %ecx\n\t"
      "movl %ecx, 16(%esp)\n\t"
      "movl 16(%eax), %ecx\n\t"
      "movl %ecx, 20(%esp)\n\t"
      "movl 20(%eax), %ecx\n\t"
      "movl %ecx, 24(%esp)\n\t"
      "movl 24(%eax), %ecx\n\t"
      "movl %ecx, 28(%esp)\n\t"
      "movl 0(%eax), %ebp\n\t"
      "movl 8(%eax), %edi\n\t"
      "movl 28(%eax), %esi\n\t"
      "movl 32(%eax), %ebx\n\t"
      "movl $0, 0(%esp)\n\t"
      "movl $0, 4(%esp)\n\t"
      VEZIV_REFILL
      VEZIV_PROBE_LIT

      // Top of a turn: bounds, then a literal from the table, the most
      // common case, straight through.
      "1:\n\t"
      "cmpl 16(%esp), %edi\n\t"
      "jae 90f\n\t"
      "cmpl 12(%esp), %ebp\n\t"
      "jae 90f\n\t"
      "testb $0x80, %dh\n\t"
      "jz 2f\n\t"
      "11:\n\t"
      "movl %edx, %ecx\n\t"
      "shrl %cl, %esi\n\t"
      "subb %dl, %bl\n\t"
      "shrl $16, %edx\n\t"
      "movb %dl, (%edi)\n\t"
      "incl %edi\n\t"
      // A refill leaves all 32 bits the stream's own, so after at most 11
      // of them the next probe need not wait for the next refill.
      VEZIV_PROBE_LIT
      VEZIV_REFILL
      "jmp 1b\n\t"

      // A length, unless the code is long or ends the block.
      "2:\n\t"
      "testb $0x60, %dh\n\t"
      "jnz 20f\n\t"
      "12:\n\t"
      VEZIV_TAKE_VALUE
      "movl %eax, 0(%esp)\n\t"
      // At most 20 bits taken: the distance probe has its 10 before the
      // refill.
      "movl %esi, %ecx\n\t"
      "andl $0x3FF, %ecx\n\t"
      "movl 28(%esp), %eax\n\t"
      "movl (%eax,%ecx,4), %edx\n\t"
      VEZIV_REFILL
      "testb $0x20, %dh\n\t"
      "jnz 21f\n\t"
      // The distance: at most 10 + 13 bits from the table, within the 24
      // the refill left.
      "13:\n\t"
      VEZIV_TAKE_VALUE
      "movl %eax, 4(%esp)\n\t"
      // The next entry, before the refill when the distance took at most
      // 21 bits.
      "cmpb $21, %dl\n\t"
      "ja 3f\n\t"
      VEZIV_PROBE_LIT
      VEZIV_REFILL
      "jmp 4f\n\t"
      "3:\n\t"
      VEZIV_REFILL
      VEZIV_PROBE_LIT
      "4:\n\t"
      // The copy: length 0 copies nothing; a distance must stay within
      // the output.
      "movl 0(%esp), %ecx\n\t"
      "testl %ecx, %ecx\n\t"
      "jz 1b\n\t"
      "movl %edi, %eax\n\t"
      "subl 20(%esp), %eax\n\t"
      "cmpl 4(%esp), %eax\n\t"
      "jb 94f\n\t"
      "movl 4(%esp), %eax\n\t"
      "cmpl $16, %eax\n\t"
      "jb 5f\n\t"
      // From 16 up, 32 bytes a step, the first before the length is
      // looked at; each 16-byte read lies wholly before the write it feeds.
      "negl %eax\n\t"
      "leal -32(%edi,%eax), %eax\n\t"
      "addl %edi, %ecx\n\t"
      "7:\n\t"
      "addl $32, %eax\n\t"
      "movdqu (%eax), %xmm0\n\t"
      "movdqu %xmm0, (%edi)\n\t"
      "movdqu 16(%eax), %xmm1\n\t"
      "movdqu %xmm1, 16(%edi)\n\t"
      "addl $32, %edi\n\t"
      "cmpl %ecx, %edi\n\t"
      "jb 7b\n\t"
      "movl %ecx, %edi\n\t"
      "jmp 1b\n\t"
      // From 4 to 15, 4 bytes at a time, two a step.
      "5:\n\t"
      "cmpl $4, %eax\n\t"
      "jb 8f\n\t"
      "negl %eax\n\t"
      "addl %edi, %eax\n\t"
      "addl %edi, %ecx\n\t"
      "9:\n\t"
      "movd (%eax), %xmm0\n\t"
      "movd %xmm0, (%edi)\n\t"
      "movd 4(%eax), %xmm0\n\t"
      "movd %xmm0, 4(%edi)\n\t"
      "addl $8, %eax\n\t"
      "addl $8, %edi\n\t"
      "cmpl %ecx, %edi\n\t"
      "jb 9b\n\t"
      "movl %ecx, %edi\n\t"
      "jmp 1b\n\t"
      // Distance 1: the last byte, 16 at a time.
      "8:\n\t"
      "cmpl $1, %eax\n\t"
      "jne 93f\n\t"
      "movzbl -1(%edi), %eax\n\t"
      "imull $0x01010101, %eax, %eax\n\t"
      "movd %eax, %xmm0\n\t"
      "pshufd $0, %xmm0, %xmm0\n\t"
      "addl %edi, %ecx\n\t"
      "10:\n\t"
      "movdqu %xmm0, (%edi)\n\t"
      "addl $16, %edi\n\t"
      "cmpl %ecx, %edi\n\t"
      "jb 10b\n\t"
      "movl %ecx, %edi\n\t"
      "jmp 1b\n\t"

      // A code longer than the table's index: decoded canonically by the
      // C++ side, then on as if found in the table. A literal or length
      // takes at most 15 + 5 bits, a distance at most 15 + 14 and goes back
      // to the C++ side when the buffer holds fewer. The end of the block
      // goes back unread.
      "20:\n\t"
      "testb $0x20, %dh\n\t"
      "jz 91f\n\t"
      "movl 8(%esp), %eax\n\t"
      "pushl %esi\n\t"
      "pushl 44(%eax)\n\t"
      "call *52(%eax)\n\t"
      "addl $8, %esp\n\t"
      "movl %eax, %edx\n\t"
      "testb $0x80, %dh\n\t"
      "jnz 11b\n\t"
      "testb $0x40, %dh\n\t"
      "jz 12b\n\t"
      "jmp 91f\n\t"
      "21:\n\t"
      "movl 8(%esp), %eax\n\t"
      "pushl %esi\n\t"
      "pushl 48(%eax)\n\t"
      "call *52(%eax)\n\t"
      "addl $8, %esp\n\t"
      "movl %eax, %edx\n\t"
      "cmpb %dl, %bl\n\t"
      "jae 13b\n\t"
      "jmp 92f\n\t"

      "90:\n\t"
      "xorl %eax, %eax\n\t"
      "jmp 99f\n\t"
      "91:\n\t"
      "movl $1, %eax\n\t"
      "jmp 99f\n\t"
      "92:\n\t"
      "movl $2, %eax\n\t"
      "jmp 99f\n\t"
      "93:\n\t"
      "movl $3, %eax\n\t"
      "jmp 99f\n\t"
      "94:\n\t"
      "movl $4, %eax\n\t"
      "99:\n\t"
      "movl 8(%esp), %ecx\n\t"
      "movl %ebp, 0(%ecx)\n\t"
      "movl %edi, 8(%ecx)\n\t"
      "movl %esi, 28(%ecx)\n\t"
      "movl %ebx, 32(%ecx)\n\t"
      "movl 0(%esp), %edx\n\t"
      "movl %edx, 36(%ecx)\n\t"
      "movl 4(%esp), %edx\n\t"
      "movl %edx, 40(%ecx)\n\t"
      "addl $36, %esp\n\t"
      "popl %edi\n\t"
      "popl %esi\n\t"
      "popl %ebx\n\t"
      "popl %ebp\n\t"
      "ret");
}
// clang-format on

}  // namespace veziv::codec

#endif
