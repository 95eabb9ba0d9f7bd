#include "codec/gzip.h"

#include <utility>

#include "codec/crc32.h"

namespace veziv {
namespace {

constexpr std::uint8_t kFlagHeaderCrc = 0x02;
constexpr std::uint8_t kFlagExtra = 0x04;
constexpr std::uint8_t kFlagName = 0x08;
constexpr std::uint8_t kFlagComment = 0x10;
// Reserved in RFC 1952; here it announces twelve more header bytes, which
// are skipped like the other optional fields.
constexpr std::uint8_t kFlagTwelveBytes = 0x20;

constexpr std::size_t kMaxCompressed = 0x7FFFFF;
constexpr std::int32_t kMaxUncompressed = 0xFFFFFF;

std::uint32_t Load32LE(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Moves pos past a zero-terminated field; false when no zero byte follows.
bool SkipZeroTerminated(const Bytes& b, std::size_t& pos) {
  while (pos < b.size()) {
    if (b[pos++] == 0) return true;
  }
  return false;
}

bool Skip(const Bytes& b, std::size_t& pos, std::size_t n) {
  if (n > b.size() - pos) return false;
  pos += n;
  return true;
}

}  // namespace

bool Cls_GZip::UnPack(Bytes& b) {
  const std::size_t size = b.size();
  // Magic, method, flags, time, extra flags and OS: ten bytes at least.
  if (size < 10) return false;
  if (b[0] != 0x1F || b[1] != 0x8B) return false;
  if (b[2] != 8) return false;
  const std::uint8_t flags = b[3];
  std::size_t pos = 10;
  if (flags & kFlagExtra) {
    if (size - pos < 2) return false;
    const std::size_t xlen = b[pos] | static_cast<std::size_t>(b[pos + 1]) << 8;
    pos += 2;
    if (!Skip(b, pos, xlen)) return false;
  }
  if ((flags & kFlagName) && !SkipZeroTerminated(b, pos)) return false;
  if ((flags & kFlagComment) && !SkipZeroTerminated(b, pos)) return false;
  if ((flags & kFlagHeaderCrc) && !Skip(b, pos, 2)) return false;
  if ((flags & kFlagTwelveBytes) && !Skip(b, pos, 12)) return false;

  // Everything between the header and the last eight bytes is the stream.
  if (size - pos < 9) return false;
  const std::size_t n = size - pos - 8;
  if (n > kMaxCompressed) return false;
  const auto storedCrc = static_cast<std::int32_t>(Load32LE(&b[size - 8]));
  const auto isize = static_cast<std::int32_t>(Load32LE(&b[size - 4]));
  if (isize < 1 || isize > kMaxUncompressed) return false;

  // The decoder may read the first trailer byte while filling its bit
  // buffer, so it sees n + 1 bytes; they are read in place.
  Bytes out;
  if (inflater_.Run(&b[pos], n + 1, out, static_cast<std::size_t>(isize)) ==
      codec::InflateResult::kFault) {
    return false;
  }
  const std::size_t produced = out.size();
  if (produced == 0) return false;
  b = std::move(out);

  bool result = true;
  Cls_CRC32 crc;
  if (crc.CalcCRC32File(b) != storedCrc) result = false;
  if (produced != static_cast<std::size_t>(isize)) result = false;
  return result;
}

}  // namespace veziv
