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

// False when the file cannot be opened or read to its end (a folder, for
// one, opens on some systems and fails on the first read).
bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  std::uint8_t chunk[1 << 16];
  std::size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0)
    bytes.insert(bytes.end(), chunk, chunk + got);
  const bool ok = std::ferror(f) == 0;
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
  std::vector<std::uint8_t> bytes;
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
