/*
 * Checks that ReadLines splits a file at the line break the file uses, returns the index of its
 * last line or -1 when there is nothing to read, and clears the read-only and hidden attributes of
 * what it reads. Each file is written byte for byte through the host file system and read back
 * through the Windows path of the same scratch folder.
 */
#include "shell/read_lines.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "support/test_folder.h"

namespace veziv {
namespace {

using Lines = std::vector<std::u16string>;
using testing::TestFolder;

// Binary mode keeps the bytes exactly as given, so no CR is inserted before an LF on Windows.
void WriteHost(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

TEST(ReadLinesTest, SplitsAtTheLineBreakTheFileUses) {
  struct Case {
    std::string bytes;
    Lines lines;
  };
  const Case cases[] = {
      {"a\r\nb\r\nc", {u"a", u"b", u"c"}},
      {"a\r\nb\r\n", {u"a", u"b", u""}},  // a closing break gives an empty last line
      {"a\nb\nc", {u"a", u"b", u"c"}},
      {"a\rb", {u"a", u"b"}},
      // CR LF wins as soon as the file holds one pair.
      {"a\nb\r\nc", {u"a\nb", u"c"}},
      {"one line", {u"one line"}},
      {std::string("bin\0ary\xff", 8), {std::u16string(u"bin\0ary", 7) + u"\u00ff"}},
  };
  TestFolder scratch;
  for (const Case& c : cases) {
    WriteHost(scratch.host() / "lines.txt", c.bytes);
    // Starting each case from a stale entry shows that ReadLines replaces the vector's contents
    // instead of appending to them.
    Lines lines{u"stale"};
    const std::int32_t last = ReadLines(scratch.Path(u"lines.txt"), lines);
    // For the 0xFF case only the count is checked: one line, so the last index is 0.
    if (c.bytes.find('\xff') != std::string::npos) {
      // How 0xFF reads depends on the code page; the line count does not.
      EXPECT_EQ(last, 0);
      continue;
    }
    EXPECT_EQ(lines, c.lines) << c.bytes;
    // The result is the last index, one less than the line count: three lines give 2.
    EXPECT_EQ(last, static_cast<std::int32_t>(c.lines.size()) - 1);
  }
}

TEST(ReadLinesTest, NothingFromMissingEmptyOrTooLargeFiles) {
  TestFolder scratch;
  Lines lines{u"stale"};
  EXPECT_EQ(ReadLines(scratch.Path(u"missing.txt"), lines), -1);
  // A missing file also empties the output vector.
  EXPECT_TRUE(lines.empty());

  WriteHost(scratch.host() / "empty.txt", "");
  EXPECT_EQ(ReadLines(scratch.Path(u"empty.txt"), lines), -1);

  // The limit is exclusive: 31,457,280 bytes are too many, one less is not.
  const std::filesystem::path big = scratch.host() / "big.txt";
  // resize_file pads with zero bytes, so the file still holds exactly one LF and reads as two
  // lines, which is why the second read returns 1.
  WriteHost(big, "x\ny");
  std::filesystem::resize_file(big, kMaxLinesFileSize);
  EXPECT_EQ(ReadLines(scratch.Path(u"big.txt"), lines), -1);
  std::filesystem::resize_file(big, kMaxLinesFileSize - 1);
  EXPECT_EQ(ReadLines(scratch.Path(u"big.txt"), lines), 1);
}

TEST(ReadLinesTest, ClearsTheAttributesOfWhatItReads) {
  TestFolder scratch;
  const std::u16string path = scratch.Path(u"ro.txt");
  WriteHost(scratch.host() / "ro.txt", "a\nb");
  Platform& system = Platform::Current();
  ASSERT_TRUE(system.SetAttributes(path, kAttrReadOnly | kAttrHidden));
  Lines lines;
  EXPECT_EQ(ReadLines(path, lines), 1);
  const std::optional<FindEntry> entry = system.FindFirst(path);
  ASSERT_TRUE(entry.has_value());
  EXPECT_EQ(entry->attributes & (kAttrReadOnly | kAttrHidden), 0u);
}

}  // namespace
}  // namespace veziv
