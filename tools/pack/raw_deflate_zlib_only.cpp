// Builds of veziv-pack without libdeflate (MinGW has none): zlib alone.

#include "tools/pack/raw_deflate.h"

namespace veziv::pack {

int StrongestLevel() {
  return 9;
}

std::optional<Bytes> LibdeflateCompress(const Bytes&, int, std::size_t,
                                        const std::vector<std::size_t>&) {
  return std::nullopt;
}

}  // namespace veziv::pack
