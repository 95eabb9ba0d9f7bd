#include <libdeflate.h>

#include <algorithm>
#include <memory>
#include <thread>

#include "tools/pack/deflate_blocks.h"
#include "tools/pack/raw_deflate.h"
#include "tools/pack/support.h"

namespace veziv::pack {
namespace {

// Sets at least this large are compressed in two halves side by side and
// the streams joined: half the time on two processors, a few hundred bytes
// more (the second half cannot refer back into the first).
constexpr std::size_t kSplitAbove = 512 * 1024;

std::optional<Bytes> Compress(const std::uint8_t* data, std::size_t size, int level,
                              std::size_t maxSize) {
  libdeflate_compressor* compressor = libdeflate_alloc_compressor(level);
  if (compressor == nullptr) throw CommandError("libdeflate cannot start");
  // Room for the limit and no more: a larger stream is of no use. Left
  // uninitialised, so that only the pages written take memory.
  const std::size_t room = std::min(libdeflate_deflate_compress_bound(compressor, size), maxSize);
  const std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[room]);
  const std::size_t written = libdeflate_deflate_compress(compressor, data, size, out.get(), room);
  libdeflate_free_compressor(compressor);
  if (written == 0) return std::nullopt;
  return Bytes(out.get(), out.get() + written);
}

}  // namespace

int StrongestLevel() {
  return 12;
}

std::optional<Bytes> LibdeflateCompress(const Bytes& data, int level, std::size_t maxSize) {
  if (data.size() < kSplitAbove) return Compress(data.data(), data.size(), level, maxSize);
  const std::size_t half = data.size() / 2;
  std::optional<Bytes> second;
  std::thread worker(
      [&] { second = Compress(data.data() + half, data.size() - half, level, maxSize); });
  std::optional<Bytes> first = Compress(data.data(), half, level, maxSize);
  worker.join();
  if (!first || !second) return std::nullopt;
  const std::optional<StreamEnd> end = FindStreamEnd(*first);
  if (!end) return Compress(data.data(), data.size(), level, maxSize);
  if (end->endBit / 8 + second->size() + 1 > maxSize) return std::nullopt;
  Bytes joined = JoinStreams(*first, *end, *second);
  return joined;
}

}  // namespace veziv::pack
