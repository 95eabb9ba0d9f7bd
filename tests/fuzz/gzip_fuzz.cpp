// libFuzzer target: the gzip reader against the slow reference model.
//
// Input layout (so that mutations reach the decoder instead of dying at the
// magic bytes):
//   byte 0     flags byte of the gzip header
//   bytes 1-2  ISIZE - 1 (little-endian, so 1..65536)
//   bytes 3-6  stored CRC32
//   byte 7     split: the stream is cut into two members at split/255 of
//              its length, unpacked one after the other on the same pair of
//              instances (state carries over between members)
//   rest       the deflate stream (and optional header fields, per flags)

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "base/little_endian.h"
#include "codec/gzip.h"
#include "codec/reference_gzip.h"

namespace {

veziv::Bytes Member(std::uint8_t flags, const std::uint8_t* stream, std::size_t n,
                    const std::uint8_t* crc, std::uint32_t isize) {
  veziv::Bytes m = {0x1F, 0x8B, 8, flags, 0, 0, 0, 0, 0, 3};
  m.insert(m.end(), stream, stream + n);
  m.insert(m.end(), crc, crc + 4);
  veziv::PutLe32(m, isize);
  return m;
}

void Compare(veziv::Cls_GZip& gz, veziv::testing::ReferenceGZip& ref, const veziv::Bytes& member) {
  veziv::Bytes a = member, b = member;
  const bool fast = gz.UnPack(a);
  const bool slow = ref.UnPack(b);
  if (fast != slow || a != b) {
    std::fprintf(stderr, "mismatch: fast %d (%zu bytes), reference %d (%zu bytes)\n", fast,
                 a.size(), slow, b.size());
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 8) return 0;
  const std::uint8_t flags = data[0];
  const std::uint32_t isize = 1u + (data[1] | static_cast<std::uint32_t>(data[2]) << 8);
  const std::uint8_t* crc = data + 3;
  const std::uint8_t* stream = data + 8;
  const std::size_t n = size - 8;
  const std::size_t split = n * data[7] / 255;

  veziv::Cls_GZip gz;
  veziv::testing::ReferenceGZip ref;
  Compare(gz, ref, Member(flags, stream, split, crc, isize));
  Compare(gz, ref, Member(flags, stream + split, n - split, crc, isize));
  // The raw input as a member too: header and trailer rules.
  Compare(gz, ref, veziv::Bytes(data, data + size));
  return 0;
}
