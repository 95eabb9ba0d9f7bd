/*
 * Reads a bounded ANSI text file into lines through the Platform layer, using file_utils for
 * existence, attributes and size, and text.h for splitting.
 */
#include "shell/read_lines.h"

#include <optional>
#include <string_view>

#include "platform/platform.h"
#include "shell/file_utils.h"
#include "shell/text.h"

namespace veziv {

std::int32_t ReadLines(const std::u16string& path, std::vector<std::u16string>& lines) {
  lines.clear();
  if (PathExists(path, false)) {
    SetAttributes(path, 0);
    Platform& system = Platform::Current();
    const double length = FileSize(path);
    // FileSize gives -1 for a missing entry and 0 for an empty file, and both skip the read.
    if (length > 0 && length < kMaxLinesFileSize) {
      std::optional<Bytes> bytes = system.ReadFile(path, kMaxLinesFileSize - 1);
      // The file may have grown since it was measured; the limit still holds.
      if (bytes && !bytes->empty() && bytes->size() < kMaxLinesFileSize) {
        const std::u16string text = system.FromAnsi(
            std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
        lines = Split(text, DetectLineBreak(text));
      }
    }
  }
  // After a failed read the vector is empty and this gives -1; a successful Split yields at least
  // one piece, so 0 or more.
  return StringArrayUBound(lines);
}

}  // namespace veziv
