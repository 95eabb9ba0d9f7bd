// Crafted text resources for the language tests: each is a gzip member made
// of stored deflate blocks, followed by four 0x1E bytes and zero padding to a
// multiple of four bytes, the layout the installer's resources have.

#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/bytes.h"
#include "base/little_endian.h"

namespace veziv::testing {

inline std::uint32_t Crc32(const veziv::Bytes& data) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::uint8_t byte : data) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// One gzip member with a file name in its header, as the resources carry.
inline veziv::Bytes GzipMember(const veziv::Bytes& data) {
  veziv::Bytes out = {0x1F, 0x8B, 8, 0x08, 0, 0, 0, 0, 0, 0};
  for (char c : std::string_view("text.txt")) out.push_back(static_cast<std::uint8_t>(c));
  out.push_back(0);
  std::size_t pos = 0;
  do {
    const std::size_t len = std::min<std::size_t>(data.size() - pos, 0xFFFF);
    const bool final = pos + len == data.size();
    out.push_back(final ? 1 : 0);
    PutLe16(out, static_cast<std::uint16_t>(len));
    PutLe16(out, static_cast<std::uint16_t>(~len));
    out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(pos),
               data.begin() + static_cast<std::ptrdiff_t>(pos + len));
    pos += len;
  } while (pos < data.size());
  PutLe32(out, Crc32(data));
  PutLe32(out, static_cast<std::uint32_t>(data.size()));
  return out;
}

inline veziv::Bytes Bytes8(std::string_view text) {
  return veziv::Bytes(text.begin(), text.end());
}

// Member, trailer and padding: a resource as the installer stores it.
inline veziv::Bytes TextResource(std::string_view ansiText) {
  veziv::Bytes out = GzipMember(Bytes8(ansiText));
  out.insert(out.end(), 4, 0x1E);
  while (out.size() % 4 != 0) out.push_back(0);
  return out;
}

}  // namespace veziv::testing
