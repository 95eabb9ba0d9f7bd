/*
 * Reads a written installer back through ReadInstaller and FileSetReader and matches each record,
 * in order, against the source file at the same index: stored name, overwrite flag, attributes,
 * time, size and data bytes. The walk must end at kEnd, exactly at the set's end, with every file
 * used.
 */
#include "tools/pack/read_back_check.h"

#include <algorithm>

#include "install/file_set.h"
#include "tools/pack/file_set_writer.h"
#include "tools/pack/support.h"

namespace veziv::pack {

bool CheckReadBack(const std::filesystem::path& installer, const std::string& shown,
                   const std::vector<SourceFile>& files) {
  const InstallerContents contents = ReadInstaller(installer);
  if (contents.unpackFailed) return false;
  if (!contents.ok)
    throw CommandError(shown + ": the installer does not read back: " + contents.reason);
  FileSetReader reader(contents.set);
  FileRecord r;
  std::size_t i = 0;
  Progress progress("verifying");
  while (reader.Next(r)) {
    if (i == files.size())
      throw CommandError(shown + ": the installer read back holds more records than files");
    const SourceFile& f = files[i++];
    const auto at = contents.set.begin();
    // The stored name sits just before the record's data, one byte short of dataOffset: it spans
    // the NameLength bytes that end at dataOffset - 1.
    const std::string storedName(at + static_cast<std::ptrdiff_t>(r.dataOffset) - 1 - r.NameLength,
                                 at + static_cast<std::ptrdiff_t>(r.dataOffset) - 1);
    const Bytes data = ReadHostFile(f.host, f.shown, f.size);
    // i has already been advanced, so i == files.size() tells NameField that this is the last
    // file.
    if (storedName != NameField(f, i == files.size()) || r.OverwriteFlag != f.overwrite ||
        static_cast<std::uint32_t>(r.Attributes) != f.attributes || r.LastWriteTime != f.time ||
        r.DataSize() != data.size() ||
        !std::equal(data.begin(), data.end(), at + static_cast<std::ptrdiff_t>(r.dataOffset)))
      throw CommandError(f.shown + ": the installer read back differs from the file");
    progress.Update(i, files.size(), "files");
  }
  if (reader.stop() != RecordStop::kEnd || reader.position() != contents.set.size() ||
      i != files.size())
    throw CommandError(
        shown + ": the installer read back stops early: " + DescribeRecordStop(reader.stop()));
  return true;
}

}  // namespace veziv::pack
