/*
 * Writes a finished installer by laying down the stub, zero padding, the marker, the stored member
 * and the trailer, in that order. The total is checked against the installer size limit before
 * anything is opened. WriteAll turns any short write into a CommandError naming `shown`. AsciiOf
 * turns the UTF-16 marker and trailer into the single bytes the installer searches for.
 */
#include "tools/pack/installer_writer.h"

#include <cerrno>
#include <cstdio>

#include "install/payload.h"
#include "tools/pack/file_set_writer.h"
#include "tools/pack/support.h"

namespace veziv::pack {
namespace {

// An empty buffer is skipped without calling fwrite, so a stub already past the search start
// writes no padding at all.
void WriteAll(std::FILE* file, const void* data, std::size_t size, const std::string& shown) {
  if (size > 0 && std::fwrite(data, 1, size, file) != size)
    throw CommandError(shown + ": cannot write: " + ErrnoReason());
}

// The marker and the trailer as the bytes the installer searches for: their
// characters are all below 0x80, the same in every ANSI code page.
std::string AsciiOf(std::u16string_view text) {
  std::string bytes;
  for (const char16_t c : text) bytes.push_back(static_cast<char>(c));
  return bytes;
}

}  // namespace

std::uint64_t WriteInstaller(const std::filesystem::path& path, const std::string& shown,
                             const Bytes& stub, const Bytes& stored,
                             const std::vector<SourceFile>& files) {
  // A stub of S bytes below the search start gets start minus S zeros, so the marker sits exactly
  // at the search start; a stub at or past it gets none, and the marker follows it directly.
  const std::size_t padding = stub.size() < static_cast<std::size_t>(kPayloadSearchStart)
                                  ? kPayloadSearchStart - stub.size()
                                  : 0;
  const std::uint64_t total =
      stub.size() + padding + kPayloadMarker.size() + stored.size() + kPayloadTrailer.size();
  // The check runs before fopen, so a refused build never truncates an existing file at `path`.
  if (total > static_cast<std::uint64_t>(kMaxInstallerSize))
    throw CommandError(shown + ": the installer would be " + std::to_string(total) +
                       " bytes; the limit is " + std::to_string(kMaxInstallerSize) +
                       LargestFiles(files));
  // Cleared so that ErrnoReason reports this fopen's failure and not a stale code.
  errno = 0;
  std::FILE* file = std::fopen(Utf8Of(path).c_str(), "wb");
  if (file == nullptr) throw CommandError(shown + ": cannot write: " + ErrnoReason());
  const std::string marker = AsciiOf(kPayloadMarker);
  const std::string zeros(padding, '\0');
  const std::string trailer = AsciiOf(kPayloadTrailer);
  try {
    WriteAll(file, stub.data(), stub.size(), shown);
    WriteAll(file, zeros.data(), zeros.size(), shown);
    WriteAll(file, marker.data(), marker.size(), shown);
    WriteAll(file, stored.data(), stored.size(), shown);
    WriteAll(file, trailer.data(), trailer.size(), shown);
  } catch (...) {
    std::fclose(file);
    throw;
  }
  // fclose flushes buffered bytes and can fail doing so, so its result counts as a write error
  // too.
  if (std::fclose(file) != 0) throw CommandError(shown + ": cannot write: " + ErrnoReason());
  return total;
}

}  // namespace veziv::pack
