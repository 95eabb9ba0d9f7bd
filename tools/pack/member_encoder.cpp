#include "tools/pack/member_encoder.h"

#include <zlib.h>

#include <optional>
#include <vector>

#include "base/little_endian.h"
#include "install/payload.h"
#include "tools/pack/raw_deflate.h"

namespace veziv::pack {
namespace {

// Where a flush breaks the runs that the reader would cut at: zlib copies
// incompressible stretches into stored blocks byte for byte, so a run of four
// 0x1E bytes in the set (or of 0xD9, which scrambles to 0x1E, near its start)
// reaches the member whatever the settings. A sync flush in the middle of
// the run ends the block there and puts an empty stored block (00 00 00 FF FF)
// between the halves.
std::vector<std::size_t> RunBreaks(const Bytes& set) {
  std::vector<std::size_t> breaks;
  auto runAt = [&](std::size_t p, std::uint8_t value) {
    return set[p] == value && set[p + 1] == value && set[p + 2] == value && set[p + 3] == value;
  };
  for (std::size_t p = 0; p + 4 <= set.size(); ++p) {
    const bool inHead = p + 4 <= 2 * static_cast<std::size_t>(kScrambledLength);
    if (runAt(p, 0x1E) || (inHead && runAt(p, 0x1E ^ kScrambleKey))) breaks.push_back(p + 2);
  }
  return breaks;
}

// Raw deflate of `set` with fixed settings, flushed at `breaks`.
Bytes Deflate(const Bytes& set, int level, int strategy, const std::vector<std::size_t>& breaks) {
  z_stream zs{};
  if (deflateInit2(&zs, level, Z_DEFLATED, -15, 9, strategy) != Z_OK)
    throw CommandError("zlib cannot start");
  // Each flush adds an empty stored block and at most one partial byte.
  Bytes out(deflateBound(&zs, static_cast<uLong>(set.size())) + 8 * breaks.size() + 64);
  zs.next_in = const_cast<Bytef*>(set.data());
  zs.next_out = out.data();
  zs.avail_out = static_cast<uInt>(out.size());
  std::size_t fed = 0;
  int rc = Z_OK;
  for (std::size_t i = 0; i <= breaks.size() && rc == Z_OK; ++i) {
    const std::size_t until = i < breaks.size() ? breaks[i] : set.size();
    zs.avail_in = static_cast<uInt>(until - fed);
    fed = until;
    rc = deflate(&zs, i < breaks.size() ? Z_SYNC_FLUSH : Z_FINISH);
    if (zs.avail_out == 0) rc = Z_BUF_ERROR;
  }
  out.resize(zs.total_out);
  out.shrink_to_fit();  // the bound is about the size of the set
  deflateEnd(&zs);
  if (rc != Z_STREAM_END) throw CommandError("zlib failed to compress the file set");
  return out;
}

// The member as stored, built around `data` in one block: a gzip header
// with MTIME 0 (and an extra field that pads short members: the reader
// unscrambles 256 bytes), the data, CRC and length, the first 256 bytes
// scrambled. Empty when the reader would cut it early: the first run of four
// 0x1E bytes from index 12 on must be the trailer itself. `nearEnd` tells
// whether that early run touched the last 16 bytes, which another closing
// separator byte changes; a run further in stays whatever it is.
Bytes StoredMember(std::uint32_t crc, std::size_t setSize, Bytes data, bool& nearEnd) {
  Bytes member = {0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 0, 0x0B};
  const std::size_t bare = member.size() + data.size() + 8;
  member.reserve(std::max<std::size_t>(bare, kScrambledLength) + 16);
  if (bare < static_cast<std::size_t>(kScrambledLength)) {
    // Signed: a member of 255 bytes wants -1 bytes of padding, and gets the
    // least a field can hold.
    const std::ptrdiff_t wanted = kScrambledLength - static_cast<std::ptrdiff_t>(bare) - 2;
    const std::size_t xlen = static_cast<std::size_t>(std::max<std::ptrdiff_t>(wanted, 4));
    member[3] |= 0x04;  // FEXTRA
    PutLe16(member, static_cast<std::uint16_t>(xlen));
    member.push_back('V');  // one subfield, RFC 1952 style
    member.push_back('Z');
    PutLe16(member, static_cast<std::uint16_t>(xlen - 4));
    member.insert(member.end(), xlen - 4, 0);
  }
  member.insert(member.end(), data.begin(), data.end());
  Bytes().swap(data);
  PutLe32(member, crc);
  PutLe32(member, static_cast<std::uint32_t>(setSize));

  const std::size_t size = member.size();
  for (std::int32_t i = 0; i < kScrambledLength; ++i) member[i] ^= kScrambleKey;
  member.insert(member.end(), 4, 0x1E);
  const std::int32_t cut = FindBytes(kPayloadTrailer, member, kTrailerSearchStart);
  if (cut != static_cast<std::int32_t>(size)) {
    nearEnd = static_cast<std::size_t>(cut) + 4 + 16 > size;
    return {};
  }
  member.resize(size);
  return member;
}

std::uint32_t Crc32Of(const Bytes& set) {
  return static_cast<std::uint32_t>(crc32(0L, set.data(), static_cast<uInt>(set.size())));
}

}  // namespace

// Compresses the set so that every rule of the reader holds. libdeflate
// comes first (when `libdeflate` is true), once per closing separator byte
// (never read), which moves the CRC where it would hold a run of four 0x1E
// bytes. Otherwise zlib, which writes complete codes only: a run where the
// reader would see it comes from the deflate stream by chance, from the
// set's own bytes copied into stored blocks, or from the CRC; other zlib
// settings change the first, flushes inside the set's runs the second, the
// separator byte the third.
EncodedMember EncodeMember(Bytes& set, int level, bool libdeflate, Progress& progress,
                           bool& tooLarge) {
  const std::vector<std::size_t> none, breaks = RunBreaks(set);
  // Another separator byte moves the CRC; cuts inside the set's own runs
  // keep them out of stored blocks (libdeflate's counterpart of zlib's
  // flushes, while there are few enough of them to compress the pieces
  // apart); a neighbouring level, other block boundaries and code tables,
  // where a run in the head's tables or in a block would stay whatever the
  // separator.
  struct Try {
    int level;
    std::uint8_t separator;
    const std::vector<std::size_t>* cuts;
  };
  constexpr std::size_t kMostCuts = 4096;
  std::vector<Try> tries = {{level, 0, &none}, {level, 1, &none}, {level, 2, &none}};
  if (!breaks.empty() && breaks.size() <= kMostCuts) {
    for (std::uint8_t separator = 0; separator < 3; ++separator)
      tries.push_back({level, separator, &breaks});
  }
  if (level > 1) tries.push_back({level - 1, 0, &none});
  if (level < StrongestLevel()) tries.push_back({level + 1, 0, &none});
  for (std::size_t i = 0; libdeflate && i < tries.size(); ++i) {
    const Try& t = tries[i];
    set.back() = t.separator;
    progress.Step("compressing");
    std::optional<Bytes> data = LibdeflateCompress(set, t.level, kMaxCompressed, *t.cuts);
    if (!data) break;  // none, or too large: zlib says how large
    const std::size_t compressed = data->size();
    bool nearEnd = false;
    Bytes stored = StoredMember(Crc32Of(set), set.size(), std::move(*data), nearEnd);
    if (!stored.empty())
      return {std::move(stored), compressed, "libdeflate level " + std::to_string(t.level), true};
    // The separators cannot help a run far from the end: on to what follows them.
    while (!nearEnd && i + 1 < tries.size() && tries[i + 1].separator != 0) ++i;
  }

  struct Setting {
    int level, strategy;
  };
  const Setting kSettings[] = {
      {std::min(level, 9), Z_DEFAULT_STRATEGY},
      {8, Z_DEFAULT_STRATEGY},
      {9, Z_FILTERED},
      {6, Z_DEFAULT_STRATEGY},
      {9, Z_RLE},
      {9, Z_HUFFMAN_ONLY},
  };
  // The first setting compresses best; the others are only tried to move
  // the bytes where the reader would cut. Runs the set itself holds reach
  // the member through stored blocks whatever the setting, so the flushes
  // that break them come second, before the settings are gone through.
  struct Attempt {
    const std::vector<std::size_t>* flushes;
    std::uint8_t separator;
    const Setting* setting;
  };
  std::vector<Attempt> attempts = {{&none, 0, &kSettings[0]}};
  if (!breaks.empty()) attempts.push_back({&breaks, 0, &kSettings[0]});
  for (const std::vector<std::size_t>* flushes : {&none, &breaks}) {
    if (flushes == &breaks && breaks.empty()) break;
    for (std::uint8_t separator = 0; separator < 3; ++separator) {
      for (const Setting& setting : kSettings) {
        if (separator != 0 || &setting != &kSettings[0])
          attempts.push_back({flushes, separator, &setting});
      }
    }
  }
  for (const Attempt& a : attempts) {
    set.back() = a.separator;
    progress.Step("compressing");
    Bytes data = Deflate(set, a.setting->level, a.setting->strategy, *a.flushes);
    if (data.size() > kMaxCompressed) {
      if (&a == &attempts.front()) {
        tooLarge = true;
        return {{}, data.size(), {}, false};
      }
      continue;
    }
    const std::size_t compressed = data.size();
    bool nearEnd = false;
    Bytes stored = StoredMember(Crc32Of(set), set.size(), std::move(data), nearEnd);
    if (!stored.empty())
      return {std::move(stored), compressed, "zlib level " + std::to_string(a.setting->level),
              false};
  }
  throw CommandError(
      "every encoding of the payload holds four 0x1E bytes where the installer would cut it");
}

}  // namespace veziv::pack
