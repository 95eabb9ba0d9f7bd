#include "install/file_set.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "install/contained_path.h"
#include "shell/file_utils.h"
#include "shell/text.h"

namespace veziv {
namespace {

// Little-endian fields, read straight out of the set at the running position.
std::uint32_t Read32(const Bytes& b, std::size_t pos) {
  return static_cast<std::uint32_t>(b[pos]) | static_cast<std::uint32_t>(b[pos + 1]) << 8 |
         static_cast<std::uint32_t>(b[pos + 2]) << 16 |
         static_cast<std::uint32_t>(b[pos + 3]) << 24;
}

std::int16_t Read16(const Bytes& b, std::size_t pos) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(b[pos] | b[pos + 1] << 8));
}

}  // namespace

const char* DescribeRecordStop(RecordStop stop) {
  switch (stop) {
    case RecordStop::kNone:
      return "not stopped";
    case RecordStop::kEnd:
      return "end of the set";
    case RecordStop::kNotASet:
      return "not a file set (30 bytes or fewer, or no ARQV magic)";
    case RecordStop::kRecordNumber:
      return "record number out of sequence";
    case RecordStop::kNameLength:
      return "name length outside 1..256";
    case RecordStop::kOverwriteFlag:
      return "overwrite flag neither 0 nor 1";
    case RecordStop::kReservedFlag:
      return "reserved flag neither 0 nor 1";
    case RecordStop::kDataSize:
      return "data upper bound outside 0..31457280";
    case RecordStop::kAttributes:
      return "negative attributes";
    case RecordStop::kEmptyName:
      return "empty name";
    case RecordStop::kUnsafeName:
      return "name reaches outside the target folder";
    case RecordStop::kDeviceName:
      return "name holds a device name (CON, NUL, COM1, ...)";
    case RecordStop::kDataShort:
      return "data runs past the end of the set";
  }
  return "unknown";
}

FileSetReader::FileSetReader(const Bytes& set) : set_(set) {
  if (ByteArrayUBound(set_) < 30 || std::memcmp(set_.data(), kFileSetMagic, 4) != 0) {
    stop_ = RecordStop::kNotASet;
  }
}

bool FileSetReader::Next(FileRecord& r) {
  if (stop_ != RecordStop::kNone) return false;
  // Positions and bounds in 64 bits: DataUpperBound may be near 2^31.
  const std::int64_t last = static_cast<std::int64_t>(set_.size()) - 1;
  auto fail = [this](RecordStop why) {
    stop_ = why;
    return false;
  };
  // Fewer than 30 bytes from here to the end: no further record is read.
  if (last <= static_cast<std::int64_t>(pos_) + 28) return fail(RecordStop::kEnd);

  ++expected_;
  r = FileRecord{};
  r.RecordNumber = static_cast<std::int32_t>(Read32(set_, pos_));
  if (r.RecordNumber != expected_) return fail(RecordStop::kRecordNumber);
  pos_ += 4;
  r.NameLength = Read16(set_, pos_);
  if (r.NameLength < 1 || r.NameLength > kMaxNameLength) return fail(RecordStop::kNameLength);
  pos_ += 2;
  r.OverwriteFlag = set_[pos_];
  if (r.OverwriteFlag > 1) return fail(RecordStop::kOverwriteFlag);
  pos_ += 1;
  r.ReservedFlag = set_[pos_];
  if (r.ReservedFlag > 1) return fail(RecordStop::kReservedFlag);
  pos_ += 1;
  r.DataUpperBound = static_cast<std::int32_t>(Read32(set_, pos_));
  if (r.DataUpperBound < 0 || r.DataUpperBound > kMaxDataUpperBound)
    return fail(RecordStop::kDataSize);
  pos_ += 4;
  r.Attributes = static_cast<std::int32_t>(Read32(set_, pos_));
  if (r.Attributes < 0) return fail(RecordStop::kAttributes);
  pos_ += 4;
  r.LastWriteTime = Read32(set_, pos_) | static_cast<std::uint64_t>(Read32(set_, pos_ + 4)) << 32;
  pos_ += 8;

  // pos_ <= last - 29 here; a name running past the end is read as far as it
  // goes, and the data check below ends the walk in any case.
  const std::size_t nameBytes = std::min<std::size_t>(r.NameLength, set_.size() - pos_);
  const std::string ansi(reinterpret_cast<const char*>(set_.data() + pos_), nameBytes);
  r.name = TrimSpaces(TrimAtNul(Platform::Current().FromAnsi(ansi)));
  if (r.name.empty()) return fail(RecordStop::kEmptyName);
  if (!IsContainedName(r.name)) return fail(RecordStop::kUnsafeName);
  // Opening CON or COM1 for writing reaches a device, not a file.
  if (HasDeviceName(r.name)) return fail(RecordStop::kDeviceName);

  const std::int64_t dataPos = static_cast<std::int64_t>(pos_) + r.NameLength + 1;
  if (last < dataPos + r.DataUpperBound + 1) return fail(RecordStop::kDataShort);
  r.dataOffset = static_cast<std::size_t>(dataPos);
  pos_ = static_cast<std::size_t>(dataPos + r.DataUpperBound + 2);
  return true;
}

namespace {

// Makes the folder of `path` unless it is the one the previous file went to.
bool ReadyFolder(const std::u16string& path, std::optional<std::u16string>& readyFolder) {
  const std::u16string folder = FolderOf(path);
  if (folder == readyFolder) return true;  // never when no folder is known yet
  if (!CreateFolderTree(folder)) return false;
  readyFolder = folder;
  return true;
}

// The attributes of a file once written; a new file is marked for archiving
// already, as 0x20 asks.
void SetWrittenAttributes(const std::u16string& path, std::int32_t Attributes, bool wasThere) {
  if (Attributes >= 0 && (wasThere || Attributes != kAttrArchive)) SetAttributes(path, Attributes);
}

// SaveFile's steps for one file of a set. Per file, every call costs a trip
// to the system (under Wine a round trip to its server), so the two that
// ExtractFileSet already knows the answer to are left out: the folder is
// made only when it differs from the previous file's, and nothing is deleted
// where no file was found.
std::int32_t WriteSetFile(const std::u16string& path, ByteView data, std::int32_t Attributes,
                          std::uint64_t time, bool fileExists,
                          std::optional<std::u16string>& readyFolder) {
  if (!ReadyFolder(path, readyFolder)) return 0;
  // Whatever its attributes, the old file goes first: a failed write leaves
  // no stale contents behind.
  if (fileExists) ForceDeleteFile(path);
  // The time goes with the write, through its handle; the attributes after
  // it (a read-only file would refuse the time). Never after a failed
  // write: the path may name a folder (a record called "." names the
  // installation folder itself), whose time and attributes are not the
  // set's to change.
  if (!Platform::Current().WriteFile(path, data, time)) return 0;
  SetWrittenAttributes(path, Attributes, fileExists);
  return static_cast<std::int32_t>(data.size());
}

// One file of the set: whether it was written. Most files of an
// installation are new, and making a new file answers whether one is there:
// asking first would cost every file a second look-up. Only where something
// is there already do the existence test and the overwrite flag decide.
bool ExtractSetFile(const std::u16string& path, ByteView data, const FileRecord& record,
                    std::optional<std::u16string>& readyFolder, bool& skipped) {
  using NewFile = Platform::NewFile;
  const NewFile attempt = ReadyFolder(path, readyFolder)
                              ? Platform::Current().WriteNewFile(path, data, record.LastWriteTime)
                              : NewFile::kFailed;
  if (attempt != NewFile::kNotCreated) {
    if (attempt == NewFile::kWritten) SetWrittenAttributes(path, record.Attributes, false);
    return attempt == NewFile::kWritten;
  }
  const bool exists = PathExists(path, false);
  skipped = exists && record.OverwriteFlag != 1;
  return skipped || WriteSetFile(path, data, record.Attributes, record.LastWriteTime, exists,
                                 readyFolder) >= 1;
}

}  // namespace

std::int32_t ExtractFileSet(const Bytes& set, const std::u16string& targetDir,
                            const std::u16string& caption, FileSetObserver* observer) {
  FileSetReader reader(set);
  FileRecord record;
  std::int32_t result = 0;
  std::optional<std::u16string> readyFolder;
  while (reader.Next(record)) {
    const std::u16string path = AddBackslash(targetDir) + record.name;
    // Written straight from the set: no file is ever copied out of it.
    const ByteView data = ByteView(set).subspan(record.dataOffset, record.DataSize());
    bool skipped = false;
    if (ExtractSetFile(path, data, record, readyFolder, skipped)) {
      if (skipped) continue;
      result = record.RecordNumber;
      if (observer != nullptr) observer->OnFileWritten(record, path);
    } else {
      // The folder may have gone with the failure; make sure of it again.
      readyFolder.reset();
      Platform::Current().ShowMessage(u"Error Save File:\r\n" + path, caption,
                                      kMbIconError | kMbOk);
    }
  }
  return result;
}

std::int32_t SaveFile(const std::u16string& path, ByteView data, std::int32_t Attributes,
                      std::uint32_t LastWriteTimeLow, std::uint32_t LastWriteTimeHigh) {
  std::optional<std::u16string> readyFolder;
  const std::uint64_t time = static_cast<std::uint64_t>(LastWriteTimeHigh) << 32 | LastWriteTimeLow;
  return WriteSetFile(path, data, Attributes, time, true, readyFolder);
}

}  // namespace veziv
