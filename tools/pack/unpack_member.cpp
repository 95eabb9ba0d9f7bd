// unpack-member: drives the installer's own gzip reader from outside, so
// that its answers can be compared with other decoders byte for byte.

#include <cstdio>
#include <string>
#include <vector>

#include "codec/gzip.h"
#include "platform/console.h"
#include "tools/pack/commands.h"

namespace veziv::pack {
namespace {

// Reads to the end of f after `bytes`; false on a read error (a folder, for
// one, opens on some systems and fails on the first read).
bool ReadRest(std::FILE* f, Bytes& bytes) {
  std::uint8_t chunk[1 << 16];
  std::size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0)
    bytes.insert(bytes.end(), chunk, chunk + got);
  return std::ferror(f) == 0;
}

// False when the file cannot be opened or read to its end. A file of known
// size arrives with one allocation and one read straight into the array that
// UnPack then works on: the member is copied nowhere else.
bool ReadWholeFile(const std::string& path, Bytes& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  // Anything larger is no member; the size is then left to the reads (a
  // folder may report any size).
  constexpr long kLargestKnownSize = 1L << 30;
  long size = -1;
  if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
  if (std::fseek(f, 0, SEEK_SET) != 0) size = -1;
  bool ok = true;
  if (size > 0 && size <= kLargestKnownSize) {
    bytes.resize(static_cast<std::size_t>(size));
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
    // A file that grew since it was measured is read on to its end.
    ok = std::ferror(f) == 0 &&
         (bytes.size() < static_cast<std::size_t>(size) || ReadRest(f, bytes));
  } else {
    std::rewind(f);
    ok = ReadRest(f, bytes);
  }
  std::fclose(f);
  return ok;
}

}  // namespace

int UnpackMember(const Args& args) {
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::printf(
        "usage: veziv-pack unpack-member FILE\n\n"
        "Runs UnPack on the bytes of FILE (one gzip member whose trailer ends the\n"
        "file) and writes the array as it stands after the call to standard output.\n"
        "Exit status: 0 when UnPack answers True, 1 when it answers False (the\n"
        "output is then the unchanged input or the bytes decoded so far), 2 when\n"
        "FILE cannot be read.\n");
    return 0;
  }
  if (args.size() != 1) {
    std::fprintf(stderr, "veziv-pack unpack-member: expected one FILE (see --help)\n");
    return 2;
  }
  Bytes bytes;
  if (!ReadWholeFile(args[0], bytes)) {
    std::fprintf(stderr, "veziv-pack unpack-member: cannot read '%s'\n", args[0].c_str());
    return 2;
  }
  Cls_GZip gz;
  const bool ok = gz.UnPack(bytes);
  UseBinaryStandardOutput();
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size()) {
    std::fprintf(stderr, "veziv-pack unpack-member: cannot write to standard output\n");
    return 2;
  }
  std::fflush(stdout);
  return ok ? 0 : 1;
}

}  // namespace veziv::pack
