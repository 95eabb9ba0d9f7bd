#include "codec/inflate.h"

#include <gtest/gtest.h>

#include "codec/deflate_writer.h"

namespace veziv::codec {
namespace {

using veziv::testing::BitWriter;
using veziv::testing::Bytes;

// Blocks write through a pointer into the output taken at their start; only
// the room Run takes before the first block keeps it valid. An output vector
// handed in with stale bytes and no room reserved must decode the same.
TEST(InflaterOutput, RunTakesItsOwnRoomWhateverTheCallerHandsIn) {
  constexpr int kMatches = 400;
  constexpr std::size_t kSize = 1 + kMatches * 258;
  BitWriter w;
  w.Bits(1, 1).Bits(1, 2).FixedLit('a');
  for (int i = 0; i < kMatches; ++i) w.FixedLit(285).FixedDist(0);  // 258 bytes at distance 1
  w.FixedLit(256);
  const Bytes stream = w.Finish();

  Inflater inflater;
  for (Bytes out : {Bytes{}, Bytes{1, 2, 3}}) {
    out.shrink_to_fit();
    ASSERT_EQ(inflater.Run(stream.data(), stream.size(), out, kSize), InflateResult::kEnded);
    EXPECT_EQ(out, Bytes(kSize, 'a'));
  }
}

}  // namespace
}  // namespace veziv::codec
