/*
 * Tests how an installer finds the payload appended to its own file. FindBytes looks for a
 * pattern, converted to ANSI through the current platform, in a byte buffer. ReadPayload looks for
 * the marker from offset 15000 and cuts what follows at a run of four 0x1E bytes. It then undoes
 * the XOR on the first 256 bytes and fails unless at least 256 bytes remain. LoadFile and
 * ReadOwnPayload are tested for their size bounds and failure cases. Platform doubles wrapped in
 * ScopedPlatform record the calls each function makes.
 */
#include "install/payload.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <utility>
#include <vector>

#include "install/install_fixture.h"
#include "shell/file_utils.h"

namespace veziv {
namespace {

using install_testing::BytesOf;
using install_testing::MessageRecorder;
using install_testing::ScratchFolder;

// The marker's bytes, made at run time so that no image holds them.
Bytes MarkerBytes() {
  // ToAnsi is the same conversion FindBytes applies to its pattern, so the built file holds
  // exactly the bytes the search looks for.
  return BytesOf(Platform::Current().ToAnsi(kPayloadMarker));
}

Bytes Scrambled(Bytes member) {
  // XOR with a constant undoes itself, so this both stores and unscrambles a member. A member
  // shorter than 256 bytes is scrambled whole, and bytes past 256 are stored as they are. For
  // example, 0x1E is stored as 0xD9.
  for (std::size_t i = 0; i < 256 && i < member.size(); ++i) member[i] ^= 0xC7;
  return member;
}

Bytes Pattern(std::size_t size, std::uint8_t seed) {
  Bytes b(size);
  // Byte i is seed + 7i mod 256, so neighbouring bytes always differ. A pattern, scrambled or not,
  // therefore never holds four equal bytes in a row and cannot fake a trailer.
  for (std::size_t i = 0; i < size; ++i) b[i] = static_cast<std::uint8_t>(seed + i * 7);
  return b;
}

// image bytes + marker + stored + trailer + tail
Bytes Installer(std::size_t imageSize, const Bytes& stored, const Bytes& tail = {},
                bool trailer = true) {
  // The image is all zeros, so the marker starts exactly at offset imageSize. The layout used
  // below shows the marker is 6 bytes long.
  Bytes file(imageSize, 0x00);
  const Bytes marker = MarkerBytes();
  file.insert(file.end(), marker.begin(), marker.end());
  file.insert(file.end(), stored.begin(), stored.end());
  // The trailer is four 0x1E bytes. With trailer false the file has none, and the tail follows the
  // stored bytes directly.
  if (trailer) file.insert(file.end(), 4, 0x1E);
  file.insert(file.end(), tail.begin(), tail.end());
  return file;
}

void WriteHostFile(const std::filesystem::path& path, const Bytes& bytes) {
  // Opening the stream truncates any existing file, so one path can be rewritten for every case.
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

TEST(FindBytesTest, Table) {
  struct Case {
    const char* what;
    Bytes data;
    std::u16string pattern;
    std::int32_t start;
    std::int32_t expected;
  };
  const Case cases[] = {
      {"restarts after a failed comparison", {0x41, 0x41, 0x42}, u"AB", 0, 1},
      {"match ending on the last byte", {1, 2, 3, 0x41, 0x42}, u"AB", 0, 3},
      {"start exactly at the last fit", {0x41, 0x42}, u"AB", 0, 0},
      {"start beyond the last fit", {0x41, 0x42, 0x43}, u"AB", 1, -1},
      {"data shorter than the pattern", {0x41}, u"AB", 0, -1},
      {"empty data", {}, u"AB", 0, -1},
      {"match before the start is not seen", {0x41, 0x42, 0, 0x41, 0x42}, u"AB", 1, 3},
      {"no case folding", {0x61, 0x62}, u"AB", 0, -1},
      {"one-character pattern", {0, 0, 0x1E}, u"\x1E", 0, 2},
      {"empty pattern finds nothing", {0x41}, u"", 0, -1},
  };
  for (const Case& c : cases) {
    // FindBytes returns the first index at or after start where the pattern matches byte for byte,
    // or -1. "AAB" finds "AB" at 1, so a failed comparison resumes at the next index.
    EXPECT_EQ(FindBytes(c.pattern, c.data, c.start), c.expected) << c.what;
  }
}

TEST(FindBytesTest, PatternLengthLimits) {
  // In 300 bytes, a 255-byte pattern fits at starts 0 through 45 (300 - 255 = 45), so start 46
  // finds nothing.
  const Bytes data(300, 0x41);
  EXPECT_EQ(FindBytes(std::u16string(255, u'A'), data, 0), 0);
  EXPECT_EQ(FindBytes(std::u16string(255, u'A'), data, 45), 45);
  EXPECT_EQ(FindBytes(std::u16string(255, u'A'), data, 46), -1);
  // Beyond what the 8-bit counters describe: never a match.
  EXPECT_EQ(FindBytes(std::u16string(256, u'A'), data, 0), -1);
}

// CutAtTrailer only sees a run of four 0x1E bytes that starts at index 12 or later. When it finds
// one, it truncates the payload to the run's start and leaves the earlier bytes untouched.
// Otherwise it returns false and leaves the size unchanged.
TEST(CutAtTrailerTest, Table) {
  struct Case {
    const char* what;
    std::size_t runAt;  // index of the 0x1E run in a 40-byte payload
    bool found;
    std::size_t sizeAfter;
  };
  const Case cases[] = {
      {"run at 11 is not seen", 11, false, 40},
      {"run at 12 cuts to 12 bytes", 12, true, 12},
      {"run at 30 cuts to 30 bytes", 30, true, 30},
      {"run at 0 is not seen", 0, false, 40},
  };
  for (const Case& c : cases) {
    Bytes payload(40, 0x00);
    // The latest run start is 30, and the run ends at 33, so it always fits in the 40 bytes.
    for (std::size_t i = 0; i < 4; ++i) payload[c.runAt + i] = 0x1E;
    const Bytes before = payload;
    EXPECT_EQ(CutAtTrailer(payload), c.found) << c.what;
    ASSERT_EQ(payload.size(), c.sizeAfter) << c.what;
    EXPECT_TRUE(std::equal(payload.begin(), payload.end(), before.begin())) << c.what;
  }
  // Three 0x1E bytes are one short of a run and do not count.
  Bytes three(40, 0x00);
  three[20] = three[21] = three[22] = 0x1E;
  EXPECT_FALSE(CutAtTrailer(three));
  EXPECT_EQ(three.size(), 40u);
}

// With a limit of 100, a 100-byte file loads whole, while a 101-byte file gives 0 and an empty
// buffer. The preset {9, 9} shows the buffer is replaced, not appended to.
TEST(LoadFileTest, SizeLimitAndClearedAttributes) {
  ScratchFolder dir;
  for (const std::int32_t size : {100, 101}) {
    SCOPED_TRACE(size);
    const std::u16string path = dir.Win("f" + std::to_string(size));
    WriteHostFile(dir.Host("f" + std::to_string(size)), Pattern(size, 3));
    // The file is made read-only and hidden so the check below can show that LoadFile cleared both
    // attributes.
    ASSERT_NE(SetAttributes(path, kAttrReadOnly | kAttrHidden), 0);
    Bytes bytes = {9, 9};
    const std::int32_t n = LoadFile(path, bytes, true, 100);
    if (size == 100) {
      EXPECT_EQ(n, 100);
      EXPECT_EQ(bytes, Pattern(100, 3));
    } else {
      EXPECT_EQ(n, 0);
      EXPECT_TRUE(bytes.empty());
    }
    // Cleared before the size test, in both cases.
    const auto entry = Platform::Current().FindFirst(path);
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->attributes & (kAttrReadOnly | kAttrHidden), 0u);
  }
}

// Hears the bound LoadFile hands to the platform's read.
class ReadBoundRecorder : public ForwardingPlatform {
 public:
  // Forwards to the wrapped platform after noting the bound, so the real file is still read.
  std::optional<Bytes> ReadFile(const std::u16string& path, std::size_t maxSize) override {
    bounds.push_back(maxSize);
    return target_.ReadFile(path, maxSize);
  }
  std::vector<std::size_t> bounds;
};

// A file may grow between the size test and the read: the read itself must
// be bounded, or a 32-bit installer could run out of memory on it.
TEST(LoadFileTest, TheReadItselfIsBounded) {
  ScratchFolder dir;
  WriteHostFile(dir.Host("f"), Pattern(50, 3));
  ReadBoundRecorder recorder;
  ScopedPlatform use(recorder);
  Bytes bytes;
  // The 50-byte file is read once, with the caller's limit of 100 as the bound rather than the
  // file's size.
  EXPECT_EQ(LoadFile(dir.Win("f"), bytes, true, 100), 50);
  EXPECT_EQ(recorder.bounds, std::vector<std::size_t>{100});
}

// A missing file and an empty file both give 0 and an empty buffer. With the third argument false,
// even an existing 10-byte file gives 0.
TEST(LoadFileTest, MissingEmptyAndNoResize) {
  ScratchFolder dir;
  MessageRecorder recorder;
  ScopedPlatform use(recorder);
  Bytes bytes = {1};
  EXPECT_EQ(LoadFile(dir.Win("missing.bin"), bytes, true, 100), 0);
  EXPECT_TRUE(bytes.empty());
  WriteHostFile(dir.Host("empty.bin"), {});
  EXPECT_EQ(LoadFile(dir.Win("empty.bin"), bytes, true, 100), 0);
  WriteHostFile(dir.Host("some.bin"), Pattern(10, 1));
  EXPECT_EQ(LoadFile(dir.Win("some.bin"), bytes, false, 100), 0);
  // Every failure above happens without a message box.
  EXPECT_TRUE(recorder.messages.empty());
}

// Records which patterns FindBytes converted, to see how far ReadPayload got.
class ConversionRecorder : public ForwardingPlatform {
 public:
  // Forwards to the wrapped conversion, so searches behave as usual while each converted pattern
  // is noted.
  std::string ToAnsi(std::u16string_view text) override {
    converted.emplace_back(text);
    return target_.ToAnsi(text);
  }
  std::vector<std::u16string> converted;
};

TEST(ReadPayloadTest, Table) {
  const Bytes member = Pattern(600, 11);
  Bytes withRun = member;
  // The run lies past the first 256 bytes, so it is stored as is and cuts the member to 300 bytes.
  for (std::size_t i = 0; i < 4; ++i) withRun[300 + i] = 0x1E;
  // 0xD9 is 0x1E scrambled: a run of it in the stored head becomes four
  // 0x1E bytes only once unscrambled, which the trailer search never sees.
  Bytes runAfterUnscrambling = member;
  Bytes runWhenStored = member;
  for (std::size_t i = 40; i < 44; ++i) {
    runAfterUnscrambling[i] = 0x1E;
    // Bytes 40 to 43 of runWhenStored become 0x1E once scrambled. The stored head then holds a
    // trailer at 40, which leaves fewer than 256 bytes, so the read fails.
    runWhenStored[i] = 0x1E ^ 0xC7;
  }
  // A marker at 20000 shows the search is not tied to offset 15000 exactly.
  Bytes lateMarker = Installer(20000, Scrambled(member));
  // A marker before 15000 alone is not found; one after it is.
  Bytes earlyOnly(15000 + 6 + 600 + 4, 0);
  {
    const Bytes marker = MarkerBytes();
    std::copy(marker.begin(), marker.end(), earlyOnly.begin() + 14000);
    const Bytes stored = Scrambled(member);
    std::copy(stored.begin(), stored.end(), earlyOnly.begin() + 14006);
    std::fill(earlyOnly.begin() + 14606, earlyOnly.begin() + 14610, 0x1E);
  }
  Bytes earlyAndLate = Installer(15000, Scrambled(member));
  {
    const Bytes marker = MarkerBytes();
    // A second marker copy is placed at 100, inside the zero image, ahead of the real one at
    // 15000.
    std::copy(marker.begin(), marker.end(), earlyAndLate.begin() + 100);
  }

  struct Case {
    const char* what;
    Bytes file;
    bool ok;
    Bytes expected;
  };
  // A success gives the unscrambled member without marker or trailer. A stored length of 255
  // fails, while 256 succeeds.
  const Case cases[] = {
      {"marker at exactly 15000", Installer(15000, Scrambled(member)), true, member},
      {"marker after a longer image", lateMarker, true, member},
      {"bytes after the trailer are dropped", Installer(15000, Scrambled(member), Bytes(50, 0xAB)),
       true, member},
      {"a run inside the stored member cuts it short", Installer(15000, Scrambled(withRun)), true,
       Bytes(member.begin(), member.begin() + 300)},
      {"the trailer is searched for before unscrambling",
       Installer(15000, Scrambled(runAfterUnscrambling)), true, runAfterUnscrambling},
      {"a run in the stored head cuts there, too short to unscramble",
       Installer(15000, Scrambled(runWhenStored)),
       false,
       {}},
      {"marker only before 15000", earlyOnly, false, {}},
      {"early marker ignored, later one taken", earlyAndLate, true, member},
      {"no marker", Bytes(20000, 0), false, {}},
      {"no trailer", Installer(15000, Scrambled(member), {}, false), false, {}},
      {"fewer than 256 bytes before the trailer",
       Installer(15000, Scrambled(Pattern(255, 5))),
       false,
       {}},
      {"exactly 256 bytes before the trailer", Installer(15000, Scrambled(Pattern(256, 5))), true,
       Pattern(256, 5)},
  };
  // One file is rewritten for each case. The buffer is prefilled so that success must replace it
  // and failure must empty it.
  ScratchFolder dir;
  for (const Case& c : cases) {
    WriteHostFile(dir.Host("setup.exe"), c.file);
    Bytes out = {1, 2, 3};
    EXPECT_EQ(ReadPayload(dir.Win("setup.exe"), out), c.ok) << c.what;
    if (c.ok) {
      EXPECT_EQ(out, c.expected) << c.what;
    } else {
      EXPECT_TRUE(out.empty()) << c.what;
    }
  }
}

TEST(ReadPayloadTest, BytesAfterMarker258GoesOn257Stops) {
  ScratchFolder dir;
  for (const std::size_t after : {std::size_t{257}, std::size_t{258}}) {
    SCOPED_TRACE(after);
    // The bytes after the marker are the stored bytes plus the 4-byte trailer. 254 stored bytes
    // give 258 and 253 give 257, and both are under 256, so both reads fail.
    WriteHostFile(dir.Host("setup.exe"), Installer(15000, Pattern(after - 4, 1)));
    // Each iteration installs its own recorder, so no conversion from a previous pass is counted.
    ConversionRecorder recorder;
    ScopedPlatform use(recorder);
    Bytes out;
    // Neither can succeed (no 256 bytes before the trailer); the trailer
    // search shows whether the size test let it through.
    EXPECT_FALSE(ReadPayload(dir.Win("setup.exe"), out));
    // Whether kPayloadTrailer was converted shows whether ReadPayload reached the trailer search.
    // It only goes on when at least 258 bytes follow the marker.
    const bool searchedTrailer =
        std::find(recorder.converted.begin(), recorder.converted.end(),
                  std::u16string(kPayloadTrailer)) != recorder.converted.end();
    EXPECT_EQ(searchedTrailer, after == 258);
  }
}

TEST(ReadPayloadTest, TooLargeOrMissingFileFails) {
  ScratchFolder dir;
  MessageRecorder recorder;
  ScopedPlatform use(recorder);
  Bytes big = Installer(15000, Scrambled(Pattern(600, 2)));
  // The padding zeros follow the trailer, so once the limit is met they are dropped and the member
  // is still found.
  big.resize(static_cast<std::size_t>(kMaxInstallerSize) + 1, 0);
  WriteHostFile(dir.Host("big.exe"), big);
  Bytes out;
  EXPECT_FALSE(ReadPayload(dir.Win("big.exe"), out));
  big.resize(static_cast<std::size_t>(kMaxInstallerSize));
  WriteHostFile(dir.Host("big.exe"), big);
  // A file of exactly kMaxInstallerSize bytes is accepted.
  EXPECT_TRUE(ReadPayload(dir.Win("big.exe"), out));
  EXPECT_FALSE(ReadPayload(dir.Win("missing.exe"), out));
  EXPECT_TRUE(recorder.messages.empty());
}

// The file the process was started from, as a back end that holds it
// since the start hands it out, whatever the path names by now; nullopt
// when it holds none.
class StartedFile : public ForwardingPlatform {
 public:
  explicit StartedFile(std::optional<Bytes> started) : started_(std::move(started)) {}
  // Returns the same bytes for any path and records each path and bound it is asked for.
  std::optional<Bytes> ReadOwnFile(const std::u16string& path, std::size_t maxSize) override {
    paths.push_back(path);
    bounds.push_back(maxSize);
    return started_;
  }
  std::vector<std::u16string> paths;
  std::vector<std::size_t> bounds;

 private:
  std::optional<Bytes> started_;
};

TEST(ReadOwnPayloadTest, ReadsTheStartedFileNotWhatThePathNamesNow) {
  ScratchFolder dir;
  const Bytes member = Pattern(600, 7);
  // The file on disk holds a different member (seed 9) from the one the platform hands out (seed
  // 7). Getting seed 7 back proves ReadOwnPayload reads through ReadOwnFile, once, with the
  // kMaxInstallerSize bound.
  WriteHostFile(dir.Host("setup.exe"), Installer(15000, Scrambled(Pattern(600, 9))));
  StartedFile started(Installer(15000, Scrambled(member)));
  ScopedPlatform use(started);
  Bytes out;
  ASSERT_TRUE(ReadOwnPayload(dir.Win("setup.exe"), out));
  EXPECT_EQ(out, member);
  EXPECT_EQ(started.paths, std::vector<std::u16string>{dir.Win("setup.exe")});
  EXPECT_EQ(started.bounds, std::vector<std::size_t>{kMaxInstallerSize});
}

TEST(ReadOwnPayloadTest, FailsAsReadPayloadDoes) {
  ScratchFolder dir;
  WriteHostFile(dir.Host("setup.exe"), Installer(15000, Scrambled(Pattern(600, 9))));
  // These cover the three ways a read fails: no bytes at all, no marker, and a marker with no
  // trailer.
  const std::optional<Bytes> cases[] = {
      std::nullopt,  // not held, unreadable or too large
      Bytes(20000, 0),
      Installer(15000, Scrambled(Pattern(600, 2)), {}, false),
  };
  for (const std::optional<Bytes>& file : cases) {
    StartedFile started(file);
    ScopedPlatform use(started);
    Bytes out = {1};
    // The size is printed to tell cases apart, with 0 standing for nullopt.
    EXPECT_FALSE(ReadOwnPayload(dir.Win("setup.exe"), out)) << (file ? file->size() : 0);
    EXPECT_TRUE(out.empty());
  }
}

TEST(ReadPayloadTest, ProgramImageHoldsNoMarker) {
  Platform& p = Platform::Current();
  // The running test binary is read through the platform, first with ".exe" and then without it,
  // to cover both naming styles.
  const std::u16string base = p.ExecutableFolder() + u"\\" + p.ExecutableBaseName();
  std::optional<Bytes> image = p.ReadFile(base + u".exe");
  if (!image) image = p.ReadFile(base);
  ASSERT_TRUE(image.has_value());
  ASSERT_GT(image->size(), 0u);
  // The search starts at 0, so the whole image is checked, not just the part past 15000 that
  // ReadPayload looks at.
  EXPECT_EQ(FindBytes(kPayloadMarker, *image, 0), -1);
}

}  // namespace
}  // namespace veziv
