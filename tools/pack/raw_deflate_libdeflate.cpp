#include <libdeflate.h>

#include <algorithm>

#include "tools/pack/raw_deflate.h"
#include "tools/pack/support.h"

namespace veziv::pack {

int StrongestLevel() {
  return 12;
}

std::optional<Bytes> LibdeflateCompress(const Bytes& data, int level, std::size_t maxSize) {
  libdeflate_compressor* compressor = libdeflate_alloc_compressor(level);
  if (compressor == nullptr) throw CommandError("libdeflate cannot start");
  // Room for the limit and no more: a larger stream is of no use.
  Bytes out(std::min(libdeflate_deflate_compress_bound(compressor, data.size()), maxSize));
  const std::size_t size =
      libdeflate_deflate_compress(compressor, data.data(), data.size(), out.data(), out.size());
  libdeflate_free_compressor(compressor);
  if (size == 0) return std::nullopt;
  out.resize(size);
  out.shrink_to_fit();
  return out;
}

}  // namespace veziv::pack
