// The packed file set: what the payload's gzip member unpacks to.
//
//   "ARQV", then one record per file, without gaps:
//     0  RecordNumber    int32   1, 2, 3, ... in order
//     4  NameLength N    int16   1..256
//     6  OverwriteFlag   uint8   0 or 1 (1: an existing file is replaced)
//     7  ReservedFlag    uint8   0 or 1, otherwise not interpreted
//     8  DataUpperBound D int32   0..31,457,280 (the file has D + 1 bytes)
//    12  Attributes      int32   >= 0, Windows attribute bits
//    16  LastWriteTime   uint64  FILETIME, 0: keep the time of writing
//    24  name (N bytes, ANSI, backslashes), one separator byte,
//        data (D + 1 bytes), one separator byte
//
// FileSetReader is the one reader of this layout: ExtractFileSet writes what
// it yields, and the packer's inspectors list and verify with it. A record
// that fails any check ends the walk; the reader says which check.

#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "install/contained_path.h"
#include "platform/platform.h"

namespace veziv {

inline constexpr char kFileSetMagic[4] = {'A', 'R', 'Q', 'V'};
inline constexpr std::size_t kRecordHeaderSize = 24;
inline constexpr std::int32_t kMaxNameLength = 256;
inline constexpr std::int32_t kMaxDataUpperBound = 31457280;
// The largest set UnPack can produce.
inline constexpr std::int32_t kMaxFileSetSize = 16777215;

// Why a walk over the records ended.
enum class RecordStop {
  kNone,           // still walking
  kEnd,            // fewer than 30 bytes remain: the normal end
  kNotASet,        // 30 bytes or fewer, or no magic
  kRecordNumber,   // not the next number in sequence
  kNameLength,     // outside 1..256
  kOverwriteFlag,  // neither 0 nor 1
  kReservedFlag,   // neither 0 nor 1
  kDataSize,       // DataUpperBound negative or above 31,457,280
  kAttributes,     // negative
  kEmptyName,      // nothing left after the NUL cut and the trim
  kUnsafeName,     // absolute, with a drive, or climbing out with ".."
  kDeviceName,     // a component names a device (CON, NUL.txt, COM1, ...)
  kDataShort,      // data and closing separator do not fit in the set
};

// A short English description of a stop, for tools.
const char* DescribeRecordStop(RecordStop stop);

struct FileRecord {
  std::int32_t RecordNumber = 0;
  std::int16_t NameLength = 0;
  std::uint8_t OverwriteFlag = 0;
  std::uint8_t ReservedFlag = 0;
  std::int32_t DataUpperBound = 0;
  std::int32_t Attributes = 0;
  std::uint64_t LastWriteTime = 0;
  std::u16string name;         // converted, cut at NUL, trimmed
  std::size_t dataOffset = 0;  // first data byte within the set
  std::size_t DataSize() const { return static_cast<std::size_t>(DataUpperBound) + 1; }
};

class FileSetReader {
 public:
  // The set must outlive the reader; it is read in place. A temporary would
  // be gone by the first Next, so none is taken.
  explicit FileSetReader(const Bytes& set);
  explicit FileSetReader(const Bytes&& set) = delete;

  // The next record, or false when the walk has ended (see stop()).
  bool Next(FileRecord& record);
  RecordStop stop() const { return stop_; }
  // Read position: after the last record read, or where the walk stopped.
  std::size_t position() const { return pos_; }
  // The number of the record being read when the walk stopped.
  std::int32_t expected() const { return expected_; }

 private:
  const Bytes& set_;
  std::size_t pos_ = 4;
  std::int32_t expected_ = 0;
  RecordStop stop_ = RecordStop::kNone;
};

// Told of every file that ExtractFileSet writes (tools print them).
class FileSetObserver {
 public:
  virtual ~FileSetObserver() = default;
  virtual void OnFileWritten(const FileRecord& record, const std::u16string& path) = 0;
};

// Writes the files of `set` below `targetDir` and returns the RecordNumber
// of the last record whose file was written, 0 when none was. An invalid
// record ends the walk silently; a file that cannot be written is reported
// in a message box titled `caption` and the walk goes on.
std::int32_t ExtractFileSet(const Bytes& set, const std::u16string& targetDir,
                            const std::u16string& caption, FileSetObserver* observer = nullptr);

// Writes `data` as the whole file at `path` (its folder is created, an old
// file deleted whatever its attributes), then sets the last-write time when
// it is not 0 and the attributes when they are not negative. Returns the
// number of bytes written, 0 on failure (and for empty data).
std::int32_t SaveFile(const std::u16string& path, ByteView data, std::int32_t Attributes,
                      std::uint32_t LastWriteTimeLow, std::uint32_t LastWriteTimeHigh);

}  // namespace veziv
