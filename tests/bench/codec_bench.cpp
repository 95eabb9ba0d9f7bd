// Times the installer's gzip reader (UnPack, CRC-32 included) against zlib
// and libdeflate built for the same target, on the same members in the same
// run. Prints throughput of the decoded bytes (MB/s, best of several rounds)
// and, per corpus, the other decoder's time divided by ours: above 1.00 ours
// is faster. Nothing here asserts on a time; a wrong decoding fails.
//
// usage: codec_bench [REPETITIONS] [--members-only DIR]
//   --members-only DIR: write each member to DIR/NAME.gz and its decoded
//   bytes to DIR/NAME, time nothing (for the whole-process benchmark).

#include <libdeflate.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "codec/crc32.h"
#include "codec/gzip.h"
#include "corpora.h"

#ifndef VEZIV_CODEC_BUILD
#define VEZIV_CODEC_BUILD "the tree's own flags"
#endif

namespace {

using veziv::bench::Bytes;

// Best times in seconds over `reps` rounds; in each round every contender
// runs once, in turn, so that load from elsewhere on the machine falls on
// all of them alike. prepare[i] runs untimed before run[i]. The time is
// the processor time of this process (user and system, page faults
// included), which other processes on a busy machine disturb far less than
// the wall clock.
std::vector<double> Best(int reps, const std::vector<std::function<void()>>& prepare,
                         const std::vector<std::function<void()>>& run) {
  std::vector<double> best(run.size(), 1e30);
  for (int r = 0; r < reps; ++r) {
    for (std::size_t i = 0; i < run.size(); ++i) {
      prepare[i]();
      const std::clock_t t0 = std::clock();
      run[i]();
      const std::clock_t t1 = std::clock();
      best[i] = std::min(best[i], static_cast<double>(t1 - t0) / CLOCKS_PER_SEC);
    }
  }
  return best;
}

double Mbps(std::size_t bytes, double seconds) {
  return static_cast<double>(bytes) / 1e6 / seconds;
}

bool WriteFile(const std::string& path, const void* data, std::size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  int reps = 9;
  std::string membersDir;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--members-only") == 0 && i + 1 < argc) {
      membersDir = argv[++i];
    } else {
      reps = std::atoi(argv[i]);
    }
  }
  if (reps < 1) {
    std::fprintf(stderr, "usage: codec_bench [REPETITIONS] [--members-only DIR]\n");
    return 2;
  }

  std::printf("decoder: %d-bit, %s\n", static_cast<int>(8 * sizeof(void*)), VEZIV_CODEC_BUILD);
  std::printf("zlib %s, libdeflate %s, for the same target\n", zlibVersion(),
              LIBDEFLATE_VERSION_STRING);
  const auto corpora = veziv::bench::MakeCorpora();
  if (!membersDir.empty()) {
    for (const auto& c : corpora) {
      const Bytes member = veziv::bench::Gzip(c.data, c.level);
      const std::string path = membersDir + "/" + c.name;
      if (!WriteFile(path + ".gz", member.data(), member.size()) ||
          !WriteFile(path, c.data.data(), c.data.size())) {
        std::fprintf(stderr, "cannot write members to %s\n", membersDir.c_str());
        return 2;
      }
    }
    return 0;
  }
  for (const auto& c : corpora) {
    std::printf("%-14s %9zu bytes: %s\n", c.name.c_str(), c.data.size(), c.origin.c_str());
  }

  std::printf("\ngzip member decoding, MB/s of decoded data (best of %d, processor time)\n", reps);
  std::printf("speed ratio = their time / our time (above 1.00: ours is faster)\n");
  // libdefl decodes into one buffer reused from run to run; libdefl* into a
  // new buffer each time, as UnPack must (its contract is a new array).
  // copy* only copies the decoded bytes into a new buffer: the memory speed
  // that stored blocks can reach at best.
  std::printf("%-14s %6s %7s %7s %8s %8s %7s %8s %10s %11s\n", "corpus", "size%", "ours", "zlib",
              "libdefl", "libdefl*", "copy*", "vs zlib", "vs libdefl", "vs libdefl*");
  bool allOk = true;
  libdeflate_decompressor* ld = libdeflate_alloc_decompressor();
  for (const auto& c : corpora) {
    const Bytes member = veziv::bench::Gzip(c.data, c.level);
    Bytes work, out(c.data.size());
    bool ok = true;

    veziv::Cls_GZip gz;
    bool oursOk = true;
    const std::function<void()> none = [] {};
    const auto t =
        Best(reps, {[&] { work = member; }, none, none, none, none},
             {[&] { oursOk = gz.UnPack(work) && work.size() == c.data.size() && oursOk; },
              [&] {
                z_stream z{};
                inflateInit2(&z, 31);
                z.next_in = const_cast<Bytef*>(member.data());
                z.avail_in = static_cast<uInt>(member.size());
                z.next_out = out.data();
                z.avail_out = static_cast<uInt>(out.size());
                ok = inflate(&z, Z_FINISH) == Z_STREAM_END && ok;
                inflateEnd(&z);
              },
              [&] {
                ok = libdeflate_gzip_decompress(ld, member.data(), member.size(), out.data(),
                                                out.size(), nullptr) == LIBDEFLATE_SUCCESS &&
                     ok;
              },
              [&] {
                std::unique_ptr<std::uint8_t[]> fresh(new std::uint8_t[c.data.size()]);
                ok = libdeflate_gzip_decompress(ld, member.data(), member.size(), fresh.get(),
                                                c.data.size(), nullptr) == LIBDEFLATE_SUCCESS &&
                     ok;
              },
              [&] {
                std::unique_ptr<std::uint8_t[]> fresh(new std::uint8_t[c.data.size()]);
                std::memcpy(fresh.get(), c.data.data(), c.data.size());
                ok = fresh[c.data.size() - 1] == c.data.back() && ok;
              }});
    const double tOurs = t[0], tZlib = t[1], tLd = t[2], tLdFresh = t[3], tCopy = t[4];
    ok = ok && oursOk && work == c.data;
    ok = ok && out == c.data;
    allOk = allOk && ok;
    const std::size_t n = c.data.size();
    std::printf("%-14s %5.1f%% %7.0f %7.0f %8.0f %8.0f %7.0f %7.2fx %9.2fx %10.2fx%s\n",
                c.name.c_str(), 100.0 * static_cast<double>(member.size()) / static_cast<double>(n),
                Mbps(n, tOurs), Mbps(n, tZlib), Mbps(n, tLd), Mbps(n, tLdFresh), Mbps(n, tCopy),
                tZlib / tOurs, tLd / tOurs, tLdFresh / tOurs, ok ? "" : "  MISMATCH");
  }
  libdeflate_free_decompressor(ld);

  const Bytes& text = corpora[0].data;
  veziv::Cls_CRC32 crc;
  std::int32_t ours = 0;
  std::uint32_t zl = 0, ldc = 0;
  const std::function<void()> none = [] {};
  const auto t = Best(
      reps, {none, none, none},
      {[&] { ours = *crc.CalcCRC32File(text); },
       [&] {
         zl = static_cast<std::uint32_t>(crc32(0, text.data(), static_cast<uInt>(text.size())));
       },
       [&] { ldc = libdeflate_crc32(0, text.data(), text.size()); }});
  const double tOurs = t[0], tZlib = t[1], tLd = t[2];
  const bool crcOk = static_cast<std::uint32_t>(ours) == zl && zl == ldc;
  allOk = allOk && crcOk;
  std::printf("\nCRC-32 of %zu bytes, MB/s (best of %d, processor time)\n", text.size(), reps);
  std::printf("ours %.0f  zlib %.0f  libdeflate %.0f  vs zlib %.2fx  vs libdeflate %.2fx%s\n",
              Mbps(text.size(), tOurs), Mbps(text.size(), tZlib), Mbps(text.size(), tLd),
              tZlib / tOurs, tLd / tOurs, crcOk ? "" : "  MISMATCH");
  return allOk ? 0 : 1;
}
