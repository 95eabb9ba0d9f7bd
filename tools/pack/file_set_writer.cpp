#include "tools/pack/file_set_writer.h"

#include <algorithm>
#include <cstdint>

#include "base/little_endian.h"
#include "install/file_set.h"
#include "shell/text.h"
#include "tools/pack/support.h"

namespace veziv::pack {
namespace {

std::string Quote(const std::u16string& name) {
  return Concat({"'", ToUtf8(name), "'"});
}

// Name length and data upper bound: what the reader needs to remain of a
// record, besides its 24 fixed bytes and two separators, to read it at all.
constexpr std::size_t kShortestRecordRest = 4;

}  // namespace

std::string LargestFiles(const std::vector<SourceFile>& files) {
  std::vector<const SourceFile*> order;
  for (const SourceFile& f : files) order.push_back(&f);
  const std::size_t shown = std::min<std::size_t>(3, order.size());
  std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(shown), order.end(),
                    [](const SourceFile* a, const SourceFile* b) {
                      return a->size != b->size ? a->size > b->size : a->name < b->name;
                    });
  std::string text = " (largest:";
  for (std::size_t i = 0; i < shown; ++i) {
    text += (i == 0 ? " " : ", ") + Quote(order[i]->name) + " " + std::to_string(order[i]->size) +
            " bytes";
  }
  return text + ")";
}

// The reader reads a record only when at least 30 bytes remain from its
// start to the end of the set: 24 + N + 1 + size + 1 >= 30. Only the last
// record can fall short; its name is padded with NUL bytes, where the
// reader cuts the name anyway.
std::string NameField(const SourceFile& f, bool last) {
  std::string field = f.ansi;
  if (last && field.size() + f.size < kShortestRecordRest)
    field.resize(kShortestRecordRest - f.size, '\0');
  return field;
}

Bytes MakeFileSet(const std::vector<SourceFile>& files, const std::string& fromShown) {
  std::uint64_t total = sizeof kFileSetMagic;
  // 24 fixed bytes, the name, its separator, the data, the closing separator.
  for (const SourceFile& f : files)
    total += kRecordHeaderSize + NameField(f, &f == &files.back()).size() + f.size + 2;
  if (total > static_cast<std::uint64_t>(kMaxFileSetSize))
    throw CommandError(fromShown + ": the file set would be " + std::to_string(total) +
                       " bytes; the limit is " + std::to_string(kMaxFileSetSize) +
                       LargestFiles(files));

  Bytes set(kFileSetMagic, kFileSetMagic + sizeof kFileSetMagic);
  set.reserve(static_cast<std::size_t>(total));
  Progress progress("reading");
  std::int32_t number = 0;
  for (const SourceFile& f : files) {
    const std::string name = NameField(f, &f == &files.back());
    PutLe32(set, static_cast<std::uint32_t>(++number));
    PutLe16(set, static_cast<std::uint16_t>(name.size()));
    set.push_back(f.overwrite);
    set.push_back(0);  // reserved
    PutLe32(set, static_cast<std::uint32_t>(f.size - 1));
    PutLe32(set, f.attributes);
    PutLe32(set, static_cast<std::uint32_t>(f.time));
    PutLe32(set, static_cast<std::uint32_t>(f.time >> 32));
    set.insert(set.end(), name.begin(), name.end());
    set.push_back(0);
    const Bytes data = ReadHostFile(f.host, f.shown, f.size);
    if (data.size() != f.size) throw CommandError(f.shown + ": changed while it was packed");
    set.insert(set.end(), data.begin(), data.end());
    set.push_back(0);
    progress.Update(static_cast<std::size_t>(number), files.size(), "files");
  }
  return set;
}

}  // namespace veziv::pack
