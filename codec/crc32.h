// CRC-32 of the gzip format: reflected polynomial 0xEDB88320, register
// preset to all ones by ResetCRC32, result complemented.
//
// Values are 32-bit patterns carried in signed integers, so a CRC with the
// top bit set reads as a negative number. Shifts inside work on the unsigned
// pattern.
//
// CalcCRC32File is the one hot path (the gzip reader runs every unpacked
// byte through it); it uses carry-less multiplication where the processor
// has it and an eight-table byte slicer elsewhere, both giving exactly the
// value of the byte-at-a-time step below.

#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "base/bytes.h"

namespace veziv {

class Cls_CRC32 {
 public:
  // Builds the lookup table; the register starts at 0 (not preset).
  Cls_CRC32();

  // Presets the register to all ones.
  void ResetCRC32() { crcRegister_ = -1; }

  // One table step with NewVal: the write-only CalcCRC32Byte property.
  void CalcCRC32Byte(std::uint8_t NewVal);

  // Read: the complement of the register (the finished CRC after
  // ResetCRC32 and a series of CalcCRC32Byte calls).
  std::int32_t CRC32() const { return ~crcRegister_; }
  // Write: stores CrcValue unchanged, so writing v and reading gives ~v.
  void CRC32(std::int32_t CrcValue) { crcRegister_ = CrcValue; }

  // Table entry TabNum. An index outside 0..255 (negative ones included)
  // gives no value and changes nothing.
  std::optional<std::int32_t> GetcrcTable(std::int16_t TabNum) const;

  // The finished CRC-32 of every element of ByteArray, starting afresh; the
  // register is left holding that value. An array without elements has no
  // upper bound to run to: the result is empty and nothing changes.
  std::optional<std::int32_t> CalcCRC32File(const Bytes& ByteArray);

  // The finished CRC-32 of size bytes at data (size may be 0), without
  // touching any instance: the engine behind CalcCRC32File.
  static std::uint32_t Compute(const std::uint8_t* data, std::size_t size);

 private:
  std::int32_t crcTable_[256];
  std::int32_t crcRegister_ = 0;
};

}  // namespace veziv
