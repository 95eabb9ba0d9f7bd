// Installer files made in memory for the installation tests: a file set,
// stored in a gzip member of stored blocks, behind a dummy image with the
// marker, scrambled and closed by the trailer.

#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/little_endian.h"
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

inline Bytes FileSetOf(const std::vector<SetFile>& files) {
  Bytes set = {'A', 'R', 'Q', 'V'};
  std::uint32_t number = 0;
  for (const SetFile& f : files) {
    PutLe32(set, ++number);
    PutLe16(set, static_cast<std::uint16_t>(f.name.size()));
    set.push_back(f.overwrite);
    set.push_back(0);
    PutLe32(set, static_cast<std::uint32_t>(f.data.size() - 1));
    PutLe32(set, static_cast<std::uint32_t>(f.attributes));
    PutLe32(set, 0);  // no last-write time
    PutLe32(set, 0);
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
    PutLe16(member, static_cast<std::uint16_t>(length));
    PutLe16(member, static_cast<std::uint16_t>(~length));
    member.insert(member.end(), data.begin() + static_cast<std::ptrdiff_t>(pos),
                  data.begin() + static_cast<std::ptrdiff_t>(pos + length));
    pos += length;
  } while (pos < data.size());
  PutLe32(member, Cls_CRC32::Compute(data.data(), data.size()));
  PutLe32(member, static_cast<std::uint32_t>(data.size()));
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
