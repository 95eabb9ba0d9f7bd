// libFuzzer target: the installer's whole read path, from its own file to
// the files written below the installation folder:
//   ReadPayload -> Cls_GZip::UnPack -> ExtractFileSet
//
// Every run writes an installer file and installs it into an empty folder t
// inside a scratch folder of its own:
//
//   scratch/
//     in/setup.exe    the installer of this run
//     t/              the installation folder, emptied after every run
//     t2/, keep.txt, sibling/inner.txt   neighbours that must never change
//
// and aborts on any file or folder that appears, changes or goes outside t:
// a platform wrapper stops every write that succeeds outside t as it
// happens, and the neighbours are compared with their first state after
// every run. Message boxes are counted, not shown.
//
// Input: byte 0 chooses what the rest is (modulo 3), so that one corpus
// reaches every stage with mutations that matter there:
//   0  the installer behind its marker: the stored member (first 256 bytes
//      scrambled), the trailer and whatever follows; the harness puts 15000
//      bytes of image and the marker in front
//   1  the gzip member as the packer compressed it; the harness scrambles it
//      and appends the trailer
//   2  the packed file set itself; the harness compresses it with zlib into
//      a member as the packer does (an extra field pads it to 256 bytes)
//
// CTest runs it for 40 seconds. Longer, by hand, from the fuzz build folder:
//   mkdir -p /tmp/corpus && tests/fuzz/install_fuzz -max_total_time=1200 \
//     -timeout=10 -rss_limit_mb=2048 /tmp/corpus ../../tests/fuzz/corpus/install
// INSTALL_FUZZ_VERBOSE=1 prints, for each input that unpacks, the number of
// the last record written and the message boxes counted.

#include <stdlib.h>
#include <sys/stat.h>
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "base/little_endian.h"
#include "codec/gzip.h"
#include "install/file_set.h"
#include "install/payload.h"
#include "platform/forwarding_platform.h"
#include "platform/posix/host_paths.h"

namespace fs = std::filesystem;

namespace {

using veziv::Bytes;

struct Scratch {
  fs::path root, target, installer;
  std::string targetHost;  // with a trailing slash, for prefix tests
  std::u16string targetWindows, installerWindows;
  std::string neighbours;  // the first listing of everything but t and the installer
  bool verbose = false;    // INSTALL_FUZZ_VERBOSE set: one line per installed input
};

Scratch* scratch = nullptr;

[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "install_fuzz: %s\n", why.c_str());
  std::abort();
}

// Path, kind, size and modification time of everything below the scratch
// folder but the installation folder and the installer of the run.
std::string ListNeighbours() {
  std::map<std::string, std::string> entries;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(scratch->root, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const fs::path& p = it->path();
    if (p == scratch->target) {
      it.disable_recursion_pending();
      continue;
    }
    if (p == scratch->installer) continue;
    struct stat st;
    if (::lstat(p.c_str(), &st) != 0) Fail("cannot stat " + p.string());
    entries[p.string()] = std::to_string(st.st_mode) + " " + std::to_string(st.st_size) + " " +
                          std::to_string(st.st_mtim.tv_sec) + "." +
                          std::to_string(st.st_mtim.tv_nsec);
  }
  if (ec) Fail("cannot list the scratch folder: " + ec.message());
  std::string listing;
  for (const auto& [path, facts] : entries) listing += path + " " + facts + "\n";
  return listing;
}

void WriteHostFile(const fs::path& path, const Bytes& data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  if (!out) Fail("cannot write " + path.string());
}

void Cleanup() {
  if (scratch == nullptr) return;
  std::error_code ec;
  fs::remove_all(scratch->root, ec);
}

// Lets every call through; aborts on a write that succeeded outside the
// installation folder, and counts message boxes instead of showing them.
class Guard : public veziv::ForwardingPlatform {
 public:
  int boxes = 0;

  bool CreateFolder(const std::u16string& path) override {
    return Check(path, target_.CreateFolder(path), "created a folder");
  }
  bool WriteFile(const std::u16string& path, veziv::ByteView data,
                 std::uint64_t lastWriteTime = 0) override {
    return Check(path, target_.WriteFile(path, data, lastWriteTime), "wrote a file");
  }
  bool RemoveFile(const std::u16string& path) override {
    return Check(path, target_.RemoveFile(path), "removed a file");
  }
  bool SetLastWriteTime(const std::u16string& path, std::uint64_t fileTime) override {
    return Check(path, target_.SetLastWriteTime(path, fileTime), "set a time");
  }
  bool SetAttributes(const std::u16string& path, std::uint32_t attributes) override {
    // Reading the installer clears its attributes; that one is expected.
    const bool ok = target_.SetAttributes(path, attributes);
    if (path == scratch->installerWindows) return ok;
    return Check(path, ok, "set attributes");
  }
  std::uint32_t StartProcess(const std::u16string&, int) override {
    Fail("the read path started a process");
  }
  bool WriteShellLink(const veziv::ShellLinkProperties&) override {
    Fail("the read path wrote a shortcut");
  }
  int ShowMessage(const std::u16string&, const std::u16string&, std::uint32_t) override {
    ++boxes;
    return veziv::kIdOk;
  }

 private:
  bool Check(const std::u16string& path, bool ok, const char* what) {
    if (!ok) return false;
    const std::optional<std::string> host = veziv::posix::ToHostPath(path);
    // The folder itself is inside: a record named "." reaches its time and
    // attributes (the installation sets them afterwards in any case).
    const bool inside =
        host && (host->rfind(scratch->targetHost, 0) == 0 || *host == scratch->target.string());
    if (!inside) {
      std::string shown;
      for (char16_t c : path) shown += c < 0x80 ? static_cast<char>(c) : '?';
      Fail(std::string(what) + " outside the installation folder: " + shown + " -> " +
           host.value_or("(no host path)"));
    }
    return true;
  }
};

// The file set as the packer would store it: raw deflate in a gzip member,
// padded with an extra field to the 256 bytes the reader unscrambles.
Bytes Compress(const std::uint8_t* set, std::size_t size) {
  z_stream zs{};
  if (deflateInit2(&zs, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) Fail("zlib");
  Bytes deflated(deflateBound(&zs, static_cast<uLong>(size)));
  zs.next_in = const_cast<Bytef*>(set);
  zs.avail_in = static_cast<uInt>(size);
  zs.next_out = deflated.data();
  zs.avail_out = static_cast<uInt>(deflated.size());
  if (deflate(&zs, Z_FINISH) != Z_STREAM_END) Fail("zlib deflate");
  deflated.resize(zs.total_out);
  deflateEnd(&zs);

  Bytes member = {0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 0, 0x0B};
  // Signed: a member one byte short of 256 needs no less than the smallest
  // extra field, not a length that wrapped around.
  const std::int64_t bare = static_cast<std::int64_t>(member.size() + deflated.size() + 8);
  if (bare < 256) {
    const std::size_t xlen = static_cast<std::size_t>(std::max<std::int64_t>(256 - bare - 2, 4));
    member[3] |= 0x04;
    PutLe16(member, static_cast<std::uint16_t>(xlen));
    member.insert(member.end(), xlen, 0);
  }
  member.insert(member.end(), deflated.begin(), deflated.end());
  PutLe32(member, static_cast<std::uint32_t>(crc32(0L, set, static_cast<uInt>(size))));
  PutLe32(member, static_cast<std::uint32_t>(size));
  return member;
}

Bytes InstallerFile(const std::uint8_t* data, std::size_t size) {
  Bytes file(15000, 0);
  for (char c : std::string("XXQV_!")) file.push_back(static_cast<std::uint8_t>(c));
  const std::uint8_t mode = data[0] % 3;
  ++data;
  --size;
  if (mode == 0) {
    file.insert(file.end(), data, data + size);
    return file;
  }
  Bytes member = mode == 1 ? Bytes(data, data + size) : Compress(data, size);
  for (std::size_t i = 0; i < member.size() && i < 256; ++i) member[i] ^= 0xC7;
  file.insert(file.end(), member.begin(), member.end());
  file.insert(file.end(), 4, 0x1E);
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string base = fs::temp_directory_path().string() + "/veziv-install-fuzz-XXXXXX";
  if (::mkdtemp(base.data()) == nullptr) Fail("mkdtemp failed");
  scratch = new Scratch;
  scratch->root = fs::canonical(base);
  scratch->verbose = std::getenv("INSTALL_FUZZ_VERBOSE") != nullptr;
  // No Wine prefix of the user's is consulted: C: is a folder that does not
  // exist, Z: the host root.
  ::setenv("WINEPREFIX", (scratch->root / "no-prefix").c_str(), 1);
  scratch->target = scratch->root / "t";
  scratch->installer = scratch->root / "in" / "setup.exe";
  fs::create_directories(scratch->target);
  fs::create_directories(scratch->root / "in");
  fs::create_directories(scratch->root / "t2");
  fs::create_directories(scratch->root / "sibling");
  WriteHostFile(scratch->root / "keep.txt", Bytes(100, 'k'));
  WriteHostFile(scratch->root / "t2" / "x", Bytes(10, 'x'));
  WriteHostFile(scratch->root / "sibling" / "inner.txt", Bytes(10, 'i'));
  WriteHostFile(scratch->installer, Bytes(1, 0));
  scratch->targetHost = scratch->target.string() + "/";
  scratch->targetWindows = veziv::posix::ToWindowsPath(scratch->target.string());
  scratch->installerWindows = veziv::posix::ToWindowsPath(scratch->installer.string());
  if (veziv::posix::ToHostPath(scratch->targetWindows) != scratch->target.string()) {
    Fail("the installation folder has no Windows path that leads back to it");
  }
  scratch->neighbours = ListNeighbours();
  std::atexit(Cleanup);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  WriteHostFile(scratch->installer, InstallerFile(data, size));

  Guard guard;
  {
    veziv::ScopedPlatform use(guard);
    Bytes member;
    if (veziv::ReadPayload(scratch->installerWindows, member)) {
      veziv::Cls_GZip gzip;
      if (gzip.UnPack(member)) {
        const std::int32_t last = veziv::ExtractFileSet(member, scratch->targetWindows, u"Fuzz");
        if (last < 0) Fail("negative record number from ExtractFileSet");
        if (scratch->verbose) {
          std::fprintf(stderr, "install_fuzz: mode %d, last record written %d, %d boxes\n",
                       data[0] % 3, last, guard.boxes);
        }
      }
    }
  }

  if (ListNeighbours() != scratch->neighbours)
    Fail("a neighbour of the installation folder changed");
  std::error_code ec;
  if (!fs::is_directory(scratch->target, ec)) Fail("the installation folder is gone");
  for (const auto& entry : fs::directory_iterator(scratch->target, ec)) {
    // Read-only files and folders go as well: the owner may remove them.
    fs::remove_all(entry.path(), ec);
    if (ec) Fail("cannot empty the installation folder: " + ec.message());
  }
  return 0;
}
