#include <libdeflate.h>

#include "tools/pack/raw_deflate.h"
#include "tools/pack/support.h"

namespace veziv::pack {

int StrongestLevel() {
  return 12;
}

std::optional<Bytes> LibdeflateCompress(const Bytes& data, int level) {
  libdeflate_compressor* compressor = libdeflate_alloc_compressor(level);
  if (compressor == nullptr) throw CommandError("libdeflate cannot start");
  Bytes out(libdeflate_deflate_compress_bound(compressor, data.size()));
  const std::size_t size =
      libdeflate_deflate_compress(compressor, data.data(), data.size(), out.data(), out.size());
  libdeflate_free_compressor(compressor);
  if (size == 0) return std::nullopt;  // cannot happen with a bound-sized buffer
  out.resize(size);
  return out;
}

}  // namespace veziv::pack
