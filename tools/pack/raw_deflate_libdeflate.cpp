#include <libdeflate.h>

#include <algorithm>
#include <memory>
#include <thread>

#include "tools/pack/deflate_blocks.h"
#include "tools/pack/raw_deflate.h"
#include "tools/pack/support.h"

namespace veziv::pack {
namespace {

// Sets at least this large are also cut in the middle, the halves
// compressed side by side: half the time on two processors, a few hundred
// bytes more (the second half cannot refer back into the first).
constexpr std::size_t kSplitAbove = 512 * 1024;

// One compressor for a run of pieces: making one clears tables that every
// piece would otherwise pay for again.
class Compressor {
 public:
  explicit Compressor(int level) : compressor_(libdeflate_alloc_compressor(level)) {
    if (compressor_ == nullptr) throw CommandError("libdeflate cannot start");
  }
  ~Compressor() { libdeflate_free_compressor(compressor_); }
  Compressor(const Compressor&) = delete;
  Compressor& operator=(const Compressor&) = delete;

  std::optional<Bytes> Compress(const std::uint8_t* data, std::size_t size, std::size_t maxSize) {
    // Room for the limit and no more: a larger stream is of no use. Left
    // uninitialised, so that only the pages written take memory.
    const std::size_t room =
        std::min(libdeflate_deflate_compress_bound(compressor_, size), maxSize);
    const std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[room]);
    const std::size_t written =
        libdeflate_deflate_compress(compressor_, data, size, out.get(), room);
    if (written == 0) return std::nullopt;
    return Bytes(out.get(), out.get() + written);
  }

 private:
  libdeflate_compressor* compressor_;
};

// A piece compressed apart, with where its stream ends.
struct Piece {
  std::optional<Bytes> stream;
  std::optional<StreamEnd> end;
};

}  // namespace

int StrongestLevel() {
  return 12;
}

std::optional<Bytes> LibdeflateCompress(const Bytes& data, int level, std::size_t maxSize,
                                        const std::vector<std::size_t>& cuts) {
  std::vector<std::size_t> bounds = {0};
  for (const std::size_t cut : cuts) {
    if (cut > bounds.back() && cut < data.size()) bounds.push_back(cut);
  }
  if (data.size() >= kSplitAbove) bounds.push_back(data.size() / 2);
  bounds.push_back(data.size());
  std::sort(bounds.begin(), bounds.end());
  bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());
  const std::size_t count = bounds.size() - 1;
  if (count <= 1) return Compressor(level).Compress(data.data(), data.size(), maxSize);

  // Two threads, each with a contiguous run of pieces holding about half the
  // bytes.
  std::vector<Piece> pieces(count);
  auto compress = [&](std::size_t from, std::size_t to) {
    if (from == to) return;
    Compressor compressor(level);
    for (std::size_t i = from; i < to; ++i) {
      Piece& piece = pieces[i];
      piece.stream =
          compressor.Compress(data.data() + bounds[i], bounds[i + 1] - bounds[i], maxSize);
      if (piece.stream) piece.end = FindStreamEnd(*piece.stream);
    }
  };
  const std::size_t middle = static_cast<std::size_t>(
      std::lower_bound(bounds.begin() + 1, bounds.end() - 1, data.size() / 2) - bounds.begin());
  std::thread worker(compress, middle, count);
  compress(0, middle);
  worker.join();

  for (const Piece& piece : pieces) {
    if (!piece.stream) return std::nullopt;  // too large
    // Our own stream walker not following libdeflate's stream would leave
    // the pieces unjoinable: then the whole set in one piece.
    if (!piece.end) return Compressor(level).Compress(data.data(), data.size(), maxSize);
  }
  Bytes joined = std::move(*pieces[0].stream);
  StreamEnd end = *pieces[0].end;
  for (std::size_t i = 1; i < count; ++i) {
    const std::size_t start = AppendStream(joined, end, *pieces[i].stream);
    pieces[i].stream.reset();
    end = {start * 8 + pieces[i].end->lastBlockBit, start * 8 + pieces[i].end->endBit};
    if (joined.size() > maxSize) return std::nullopt;
  }
  return joined;
}

}  // namespace veziv::pack
