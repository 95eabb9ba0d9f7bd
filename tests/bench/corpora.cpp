/*
 * Builds four benchmark corpora (C header text, program binaries, pseudo-random bytes and one
 * repeated XML line). Each holds a name, a description of its origin, its bytes and the zlib level
 * to compress it at, and Gzip wraps data into a gzip member with zlib. Text and executables come
 * from files on the machine when there are enough of them, else from generators with fixed seeds,
 * so each run yields the same bytes.
 */
#include "corpora.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <system_error>

namespace veziv::bench {
namespace {

constexpr std::size_t kTextSize = 12'000'000;
constexpr std::size_t kExecutableSize = 12'000'000;
constexpr std::size_t kIncompressibleSize = 6'000'000;
constexpr std::size_t kRepetitiveSize = 14'000'000;

// Appends up to `limit` bytes of the file at path; false when it cannot be read.
bool AppendFile(const std::filesystem::path& path, std::size_t limit, Bytes& out) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  const std::size_t at = out.size();
  // The buffer grows by the full limit and is then cut to what was read, so a short file appends
  // only its own length, and an empty one appends nothing yet still returns true.
  out.resize(at + limit);
  f.read(reinterpret_cast<char*>(out.data() + at), static_cast<std::streamsize>(limit));
  out.resize(at + static_cast<std::size_t>(f.gcount()));
  return true;
}

Bytes EnglishLike(std::size_t n) {
  static const char* const kWords[] = {
      "the",   "of",       "and",     "to",      "in",       "a",        "is",      "that",
      "for",   "it",       "as",      "was",     "with",     "be",       "by",      "on",
      "not",   "he",       "this",    "are",     "or",       "his",      "from",    "at",
      "which", "but",      "have",    "an",      "had",      "they",     "you",     "were",
      "their", "one",      "all",     "we",      "can",      "her",      "has",     "there",
      "been",  "if",       "more",    "when",    "will",     "would",    "who",     "so",
      "no",    "install",  "program", "folder",  "registry", "shortcut", "desktop", "window",
      "begin", "language", "licence", "archive", "between",  "because",  "through", "another"};
  std::mt19937 rng(12345);
  std::string s;
  s.reserve(n + 16);
  std::size_t line = 0;
  while (s.size() < n) {
    // Zipf-like choice: lower indices much more often.
    const double u = std::uniform_real_distribution<double>(0, 1)(rng);
    // Cubing a uniform draw skews it toward 0: u = 0.5 gives 0.125 × 64, which is index 8, "for",
    // and only u above about 0.79 reaches the second half of the list.
    const std::size_t i = static_cast<std::size_t>(u * u * u * (sizeof kWords / sizeof *kWords));
    std::string w = kWords[i];
    // About one word in 17 is capitalised; subtracting 32 turns a lowercase ASCII letter into its
    // uppercase form.
    if (rng() % 17 == 0) w[0] = static_cast<char>(w[0] - 32);
    s += w;
    line += w.size() + 1;
    if (rng() % 11 == 0) {
      s += rng() % 3 ? ", " : ". ";
    } else if (line > 70) {
      s += "\n";
      line = 0;
    } else {
      s += " ";
    }
  }
  // The last word may run past n; cutting here makes the corpus exactly n bytes.
  s.resize(n);
  return Bytes(s.begin(), s.end());
}

Corpus Text() {
  std::vector<std::filesystem::path> headers;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator("/usr/include", ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (it->path().extension() == ".h" && it->is_regular_file(ec)) headers.push_back(it->path());
  }
  // Directory order differs between file systems; path order does not.
  std::sort(headers.begin(), headers.end());
  Bytes b;
  b.reserve(kTextSize);
  for (const auto& h : headers) {
    if (b.size() >= kTextSize) break;
    AppendFile(h, kTextSize - b.size(), b);
  }
  // The header text is used only when it reaches the full 12,000,000 bytes, so every comparison
  // runs on the same size.
  if (b.size() >= kTextSize) {
    return {"text", "C headers under /usr/include, in path order", std::move(b), 6};
  }
  return {"text", "generated words (too few headers under /usr/include)", EnglishLike(kTextSize),
          6};
}

Corpus Executables() {
  // The first 4 MB of each, so that no single program's layout dominates.
  constexpr std::size_t kEach = 4'000'000;
  Bytes b;
  std::string origin;
  for (const char* path : {"/usr/bin/cmake", "/usr/bin/gdb", "/usr/bin/git", "/usr/bin/perl",
                           "/usr/bin/python3.11", "/usr/bin/ctest"}) {
    if (b.size() >= kExecutableSize) break;
    const std::size_t before = b.size();
    // Missing programs are skipped; each one found adds at most 4,000,000 bytes, and never more
    // than what is left below the cap.
    if (!AppendFile(path, std::min(kEach, kExecutableSize - b.size()), b)) continue;
    origin += (origin.empty() ? "" : ", ") + std::string(path) + " (" +
              std::to_string(b.size() - before) + " bytes)";
  }
  if (b.size() >= kExecutableSize) return {"executables", origin, std::move(b), 6};
  // Machine-code-like: runs of small values, some structure, some noise.
  std::mt19937 rng(7);
  // Every byte is overwritten below, so bytes from any programs that were found are discarded
  // here.
  b.resize(kExecutableSize);
  for (std::size_t i = 0; i < b.size(); ++i)
    b[i] = static_cast<std::uint8_t>((rng() % 4 == 0) ? rng() : i & 0x3F);
  return {"executables", "generated (too few programs found)", std::move(b), 6};
}

Corpus Incompressible() {
  std::mt19937_64 rng(99);
  Bytes b(kIncompressibleSize);
  for (std::size_t i = 0; i < b.size(); i += 8) {
    const auto v = rng();
    for (std::size_t k = 0; k < 8 && i + k < b.size(); ++k)
      b[i + k] = static_cast<std::uint8_t>(v >> (8 * k));
  }
  // zlib stores random data in any case; level 0 says so plainly.
  return {"incompressible", "pseudo-random bytes, stored blocks", std::move(b), 0};
}

Corpus Repetitive() {
  const std::string unit = "<row id=\"0\" state=\"installed\"/>\n";
  Bytes b(kRepetitiveSize);
  for (std::size_t i = 0; i < b.size(); ++i)
    b[i] = static_cast<std::uint8_t>(unit[i % unit.size()]);
  return {"repetitive", "one line of XML repeated", std::move(b), 9};
}

}  // namespace

std::vector<Corpus> MakeCorpora() {
  std::vector<Corpus> c;
  c.push_back(Text());
  c.push_back(Executables());
  c.push_back(Incompressible());
  c.push_back(Repetitive());
  return c;
}

Bytes Gzip(const Bytes& data, int level) {
  z_stream z{};
  // windowBits 31 is 15 plus 16, which asks zlib for a gzip header and trailer; memory level 8 is
  // zlib's default, and any setup failure aborts the benchmark.
  if (deflateInit2(&z, level, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY) != Z_OK) std::abort();
  // deflateBound plus a margin leaves room for one Z_FINISH call to finish the whole stream, which
  // the check below relies on.
  Bytes out(deflateBound(&z, static_cast<uLong>(data.size())) + 64);
  z.next_in = const_cast<Bytef*>(data.data());
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  if (deflate(&z, Z_FINISH) != Z_STREAM_END) std::abort();
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

}  // namespace veziv::bench
