// Installer files made in memory for the installation tests: a file set,
// stored in a gzip member of stored blocks, behind a dummy image with the
// marker, scrambled and closed by the trailer.

#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "codec/crc32.h"
#include "install/payload.h"
#include "platform/platform.h"

namespace veziv::testing {

struct SetFile {
  std::string name;  // ANSI, backslashes
  std::string data;  // at least one byte
  std::uint8_t overwrite = 1;
  std::int32_t attributes = 0x20;
};

inline void PutLittleEndian(Bytes& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

inline Bytes FileSetOf(const std::vector<SetFile>& files) {
  Bytes set = {'A', 'R', 'Q', 'V'};
  std::uint32_t number = 0;
  for (const SetFile& f : files) {
    PutLittleEndian(set, ++number, 4);
    PutLittleEndian(set, f.name.size(), 2);
    set.push_back(f.overwrite);
    set.push_back(0);
    PutLittleEndian(set, f.data.size() - 1, 4);
    PutLittleEndian(set, static_cast<std::uint32_t>(f.attributes), 4);
    PutLittleEndian(set, 0, 8);
    set.insert(set.end(), f.name.begin(), f.name.end());
    set.push_back(0);
    set.insert(set.end(), f.data.begin(), f.data.end());
    set.push_back(0);
  }
  return set;
}

// A gzip member that stores `data` in stored blocks.
inline Bytes StoredMember(const Bytes& data) {
  Bytes member = {0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 0, 0};
  std::size_t pos = 0;
  do {
    const std::size_t length = std::min<std::size_t>(data.size() - pos, 65535);
    const bool last = pos + length == data.size();
    member.push_back(last ? 1 : 0);
    PutLittleEndian(member, length, 2);
    PutLittleEndian(member, ~length & 0xFFFF, 2);
    member.insert(member.end(), data.begin() + static_cast<std::ptrdiff_t>(pos),
                  data.begin() + static_cast<std::ptrdiff_t>(pos + length));
    pos += length;
  } while (pos < data.size());
  PutLittleEndian(member, Cls_CRC32::Compute(data.data(), data.size()), 4);
  PutLittleEndian(member, data.size(), 4);
  return member;
}

inline Bytes InstallerOf(const Bytes& member) {
  Bytes file(static_cast<std::size_t>(kPayloadSearchStart), 'I');
  for (char16_t c : kPayloadMarker) file.push_back(static_cast<std::uint8_t>(c));
  for (std::size_t i = 0; i < member.size(); ++i) {
    file.push_back(i < static_cast<std::size_t>(kScrambledLength)
                       ? static_cast<std::uint8_t>(member[i] ^ kScrambleKey)
                       : member[i]);
  }
  file.insert(file.end(), 4, 0x1E);
  return file;
}

}  // namespace veziv::testing
