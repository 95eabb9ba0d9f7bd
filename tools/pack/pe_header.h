// The few fields of a Windows image's headers that the packer reads: which
// machine and kind of image a stub is, and where its signature lies.

#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "base/bytes.h"
#include "base/little_endian.h"

namespace veziv::pack {

// Offsets from the start of the PE header ("PE\0\0"): the file header
// follows the signature, the optional header follows the file header.
inline constexpr std::size_t kPeMachineAt = 4;
inline constexpr std::size_t kPeCharacteristicsAt = 22;
inline constexpr std::size_t kOptionalHeaderAt = 24;
// The optional header's magic of a 32-bit image (PE32).
inline constexpr std::uint16_t kPe32Magic = 0x010B;

// Where the PE header starts, when `image` is a Windows image whose PE
// header holds at least `headerBytes` bytes; nullopt otherwise.
inline std::optional<std::size_t> PeHeaderOf(const Bytes& image, std::size_t headerBytes) {
  constexpr std::size_t kDosHeaderBytes = 0x40;
  constexpr std::size_t kPeHeaderOffsetAt = 0x3C;  // in the DOS header
  constexpr std::uint32_t kPeSignature = 0x00004550;
  if (image.size() < kDosHeaderBytes || image[0] != 'M' || image[1] != 'Z') return std::nullopt;
  const std::size_t pe = LoadLe32(&image[kPeHeaderOffsetAt]);
  if (pe > image.size() || image.size() - pe < std::max<std::size_t>(headerBytes, 4) ||
      LoadLe32(&image[pe]) != kPeSignature)
    return std::nullopt;
  return pe;
}

}  // namespace veziv::pack
