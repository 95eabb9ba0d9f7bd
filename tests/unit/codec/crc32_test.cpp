#include "codec/crc32.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace veziv {
namespace {

veziv::Bytes Digits() {
  const char* s = "123456789";
  return veziv::Bytes(s, s + 9);
}

TEST(Crc32Test, TableIsTheStandardOneAndRefusesOutOfRangeIndices) {
  Cls_CRC32 c;
  EXPECT_EQ(c.GetcrcTable(0), 0);
  EXPECT_EQ(c.GetcrcTable(1), 0x77073096);
  EXPECT_EQ(c.GetcrcTable(255), static_cast<std::int32_t>(0x2D02EF8Du));
  EXPECT_EQ(c.GetcrcTable(256), std::nullopt);
  EXPECT_EQ(c.GetcrcTable(-1), std::nullopt);
  EXPECT_EQ(c.GetcrcTable(-32768), std::nullopt);
}

TEST(Crc32Test, RegisterStartsAtZeroAndResetPresetsIt) {
  Cls_CRC32 fresh;
  for (std::uint8_t b : Digits()) fresh.CalcCRC32Byte(b);
  Cls_CRC32 reset;
  reset.ResetCRC32();
  EXPECT_EQ(reset.CRC32(), 0);
  for (std::uint8_t b : Digits()) reset.CalcCRC32Byte(b);
  // The check value of the gzip CRC, read back as a signed number.
  EXPECT_EQ(reset.CRC32(), static_cast<std::int32_t>(0xCBF43926u));
  EXPECT_LT(reset.CRC32(), 0);
  EXPECT_NE(fresh.CRC32(), reset.CRC32());
}

TEST(Crc32Test, WritingTheRegisterStoresTheValueUncomplemented) {
  Cls_CRC32 c;
  c.CRC32(0x12345678);
  EXPECT_EQ(c.CRC32(), ~0x12345678);
  c.CRC32(-1);
  EXPECT_EQ(c.CRC32(), 0);
}

TEST(Crc32Test, CalcCRC32FileMatchesByteStepsAndLeavesTheFinishedValue) {
  Cls_CRC32 c;
  const auto digits = Digits();
  EXPECT_EQ(c.CalcCRC32File(digits), static_cast<std::int32_t>(0xCBF43926u));
  // The register now holds the finished CRC, so a read gives its complement.
  EXPECT_EQ(c.CRC32(), ~static_cast<std::int32_t>(0xCBF43926u));
  // Each call starts afresh.
  EXPECT_EQ(c.CalcCRC32File(digits), static_cast<std::int32_t>(0xCBF43926u));
}

TEST(Crc32Test, EmptyArrayGivesNoValueAndKeepsTheRegister) {
  Cls_CRC32 c;
  c.CRC32(1234);
  EXPECT_EQ(c.CalcCRC32File({}), std::nullopt);
  EXPECT_EQ(c.CRC32(), ~1234);
}

// The bulk engine switches strategy by length and alignment; every length
// and offset must give what the byte step gives.
TEST(Crc32Test, BulkComputationAgreesWithTheByteStepAtEveryLengthAndOffset) {
  veziv::Bytes data(5000);
  std::uint32_t x = 12345;
  for (auto& b : data) {
    x = x * 1103515245u + 12345u;
    b = static_cast<std::uint8_t>(x >> 16);
  }
  for (std::size_t offset : {0u, 1u, 3u, 7u, 13u}) {
    for (std::size_t len = 0; len + offset <= data.size(); len += (len < 600 ? 1 : 97)) {
      Cls_CRC32 step;
      step.ResetCRC32();
      for (std::size_t i = 0; i < len; ++i) step.CalcCRC32Byte(data[offset + i]);
      ASSERT_EQ(static_cast<std::int32_t>(Cls_CRC32::Compute(data.data() + offset, len)),
                step.CRC32())
          << "offset " << offset << " length " << len;
    }
  }
}

}  // namespace
}  // namespace veziv
