// The services of the platform layer that every back end must give alike:
// the same cases run natively against the POSIX stand-in and under Wine
// against the real Windows calls.

#include "platform/platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "shell/file_utils.h"
#include "shell/text.h"
#include "support/test_folder.h"

namespace veziv {
namespace {

using testing::TestFolder;

// Keeps only the names, in listing order, so the order of the dot entries can be checked and whole
// results compared as vectors.
std::vector<std::u16string> Names(const std::vector<FindEntry>& entries) {
  std::vector<std::u16string> names;
  for (const FindEntry& entry : entries) names.push_back(entry.name);
  return names;
}

bool Contains(const std::vector<std::u16string>& names, std::u16string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Each test gets a fresh scratch folder and uses the shared Platform::System().
class PlatformFiles : public ::testing::Test {
 protected:
  Platform& system_ = Platform::System();
  TestFolder scratch_;
};

TEST_F(PlatformFiles, ListingReportsDotsFilesAndFoldersWithSizes) {
  // Bytes(7, 'b') gives a 7-byte file whose size the listing must report. A.dat is empty and noext
  // has no dot at all.
  ASSERT_TRUE(system_.WriteFile(scratch_.Path(u"b.txt"), Bytes(7, 'b')));
  ASSERT_TRUE(system_.WriteFile(scratch_.Path(u"A.dat"), Bytes{}));
  ASSERT_TRUE(system_.WriteFile(scratch_.Path(u"noext"), Bytes{'x'}));
  ASSERT_TRUE(system_.CreateFolder(scratch_.Path(u"sub")));

  // "*.*" also matches names with no dot, so the four entries plus "." and ".." make the 6 counted
  // below.
  const std::optional<std::vector<FindEntry>> all = system_.FindAll(scratch_.Path(u"*.*"));
  ASSERT_TRUE(all);
  const std::vector<std::u16string> names = Names(*all);
  // The ASSERT_GE guards the two index reads that follow even when the count is off.
  EXPECT_EQ(names.size(), 6u);
  ASSERT_GE(names.size(), 2u);
  EXPECT_EQ(names[0], u".");
  EXPECT_EQ(names[1], u"..");
  for (const char16_t* name : {u"b.txt", u"A.dat", u"noext", u"sub"}) {
    EXPECT_TRUE(Contains(names, name)) << ToUtf8(name);
  }
  for (const FindEntry& entry : *all) {
    // Both dot entries and sub must carry the directory bit and no other entry may. Every folder
    // reports size 0.
    const bool folder = entry.name == u"." || entry.name == u".." || entry.name == u"sub";
    EXPECT_EQ((entry.attributes & kAttrDirectory) != 0, folder) << ToUtf8(entry.name);
    if (entry.name == u"b.txt") {
      EXPECT_EQ(entry.size, 7u);
    }
    if (folder) {
      EXPECT_EQ(entry.size, 0u);
    }
  }

  // The case of the pattern is ignored: "*.TXT" finds b.txt and nothing else.
  const std::optional<std::vector<FindEntry>> texts = system_.FindAll(scratch_.Path(u"*.TXT"));
  ASSERT_TRUE(texts);
  EXPECT_EQ(Names(*texts), std::vector<std::u16string>{u"b.txt"});
  // "?" stands for exactly one character, so "?.dat" matches A.dat alone.
  const std::optional<std::vector<FindEntry>> single = system_.FindAll(scratch_.Path(u"?.dat"));
  ASSERT_TRUE(single);
  EXPECT_EQ(Names(*single), std::vector<std::u16string>{u"A.dat"});
  // No match, and a folder that is not there, both give nullopt rather than an empty list.
  EXPECT_FALSE(system_.FindAll(scratch_.Path(u"*.none")));
  EXPECT_FALSE(system_.FindAll(scratch_.Path(u"missing\\*.*")));
}

TEST_F(PlatformFiles, FindFirstNamesTheEntryAsStored) {
  ASSERT_TRUE(system_.WriteFile(scratch_.Path(u"Mixed.Case"), Bytes(3, 'x')));
  // The look-up is made in another letter case, but the name comes back as it is stored, with its
  // size.
  const std::optional<FindEntry> entry = system_.FindFirst(scratch_.Path(u"mixed.case"));
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->name, u"Mixed.Case");
  EXPECT_EQ(entry->size, 3u);
  EXPECT_EQ(entry->attributes & kAttrDirectory, 0u);
  EXPECT_FALSE(system_.FindFirst(scratch_.Path(u"missing")));
  EXPECT_FALSE(system_.FindFirst(scratch_.path() + u"\\"));  // trailing backslash fails
  EXPECT_FALSE(system_.FindFirst(u""));
  // The scratch folder itself can be looked up by its path and carries the directory bit.
  const std::optional<FindEntry> folder = system_.FindFirst(scratch_.path());
  ASSERT_TRUE(folder);
  EXPECT_NE(folder->attributes & kAttrDirectory, 0u);
}

// PathEntry may take a shorter way than FindFirst; whatever it takes, the
// attributes and size it reports are FindFirst's, and so is its "none".
TEST_F(PlatformFiles, PathEntryAgreesWithFindFirst) {
  ASSERT_TRUE(system_.WriteFile(scratch_.Path(u"Data.Bin"), Bytes(5, 'x')));
  ASSERT_TRUE(system_.CreateFolder(scratch_.Path(u"sub")));
  ASSERT_TRUE(system_.WriteFile(scratch_.Path(u"sub\\locked.txt"), Bytes(2, 'y')));
  ASSERT_TRUE(system_.SetAttributes(scratch_.Path(u"sub\\locked.txt"), kAttrReadOnly));
  for (const std::u16string& path :
       {scratch_.Path(u"Data.Bin"), scratch_.Path(u"data.bin"), scratch_.Path(u"sub"),
        scratch_.Path(u"sub\\locked.txt"), scratch_.path(), scratch_.Path(u"missing"),
        scratch_.Path(u"missing\\deeper"), scratch_.Path(u"sub\\"), scratch_.Path(u"*.bin"),
        scratch_.Path(u"Data.Bin\\inner"), std::u16string()}) {
    // The trace narrows each UTF-16 unit to a char.
    SCOPED_TRACE(std::string(path.begin(), path.end()));
    const std::optional<FindEntry> listed = system_.FindFirst(path);
    const std::optional<FindEntry> direct = system_.PathEntry(path);
    // Both must first agree on whether anything is there. The paths cover a different case, a
    // folder, a read-only file, a trailing backslash, a wildcard, a path through a file and the
    // empty string.
    ASSERT_EQ(direct.has_value(), listed.has_value());
    if (!listed) continue;
    EXPECT_EQ(direct->attributes, listed->attributes);
    EXPECT_EQ(direct->size, listed->size);
  }
  ASSERT_TRUE(system_.SetAttributes(scratch_.Path(u"sub\\locked.txt"), kAttrNormal));
}

TEST_F(PlatformFiles, CreateFolderFailsWhenItExistsOrItsParentDoesNot) {
  EXPECT_TRUE(system_.CreateFolder(scratch_.Path(u"new")));
  EXPECT_FALSE(system_.CreateFolder(scratch_.Path(u"new")));
  EXPECT_FALSE(system_.CreateFolder(scratch_.Path(u"no\\parent")));
  EXPECT_FALSE(system_.CreateFolder(u""));
}

TEST_F(PlatformFiles, WriteCreatesAndTruncatesReadGivesTheBytesBack) {
  const std::u16string file = scratch_.Path(u"data.bin");
  // Byte i holds i*7 cut to 8 bits, so the content is not one repeated value. For example, i=37
  // gives 259, stored as 3.
  Bytes bytes(70000);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
  ASSERT_TRUE(system_.WriteFile(file, bytes));
  EXPECT_EQ(system_.ReadFile(file), bytes);
  // A shorter write must truncate, so exactly 3 bytes remain and none of the earlier 70000.
  ASSERT_TRUE(system_.WriteFile(file, Bytes{1, 2, 3}));
  EXPECT_EQ(system_.ReadFile(file), (Bytes{1, 2, 3}));
  // An empty write leaves an empty file, which reads back as an empty Bytes rather than nullopt.
  ASSERT_TRUE(system_.WriteFile(file, Bytes{}));
  EXPECT_EQ(system_.ReadFile(file), Bytes{});

  EXPECT_FALSE(system_.ReadFile(scratch_.Path(u"missing")));
  // The folder itself can be neither read nor written as a file.
  EXPECT_FALSE(system_.ReadFile(scratch_.path()));
  // Writing fails when the parent folder is missing; no folder is made for it.
  EXPECT_FALSE(system_.WriteFile(scratch_.Path(u"missing\\x"), Bytes{1}));
  EXPECT_FALSE(system_.WriteFile(scratch_.path(), Bytes{1}));
}

// WriteNewFile writes only where nothing is; whatever is there (a file in
// another letter case, a read-only file, a folder) stays as it was.
TEST_F(PlatformFiles, WriteNewFileLeavesWhatIsThereAlone) {
  using NewFile = Platform::NewFile;
  const std::u16string file = scratch_.Path(u"new.bin");
  // kWritten only when nothing was at the path before.
  EXPECT_EQ(system_.WriteNewFile(file, Bytes{1, 2, 3}), NewFile::kWritten);
  EXPECT_EQ(system_.ReadFile(file), (Bytes{1, 2, 3}));
  // NEW.bin differs from new.bin only in case, so it counts as already there: the result is
  // kNotCreated and the first file's bytes stay.
  EXPECT_EQ(system_.WriteNewFile(scratch_.Path(u"NEW.bin"), Bytes{9}), NewFile::kNotCreated);
  EXPECT_EQ(system_.ReadFile(file), (Bytes{1, 2, 3}));

  ASSERT_TRUE(system_.WriteFile(scratch_.Path(u"locked.txt"), Bytes{4}));
  ASSERT_TRUE(system_.SetAttributes(scratch_.Path(u"locked.txt"), kAttrReadOnly));
  // A read-only file also blocks WriteNewFile; its content is checked once read-only is cleared
  // again.
  EXPECT_EQ(system_.WriteNewFile(scratch_.Path(u"locked.txt"), Bytes{5}), NewFile::kNotCreated);
  ASSERT_TRUE(system_.SetAttributes(scratch_.Path(u"locked.txt"), kAttrNormal));
  EXPECT_EQ(system_.ReadFile(scratch_.Path(u"locked.txt")), Bytes{4});

  ASSERT_TRUE(system_.CreateFolder(scratch_.Path(u"sub")));
  EXPECT_EQ(system_.WriteNewFile(scratch_.Path(u"sub"), Bytes{6}), NewFile::kNotCreated);
  // The folder is still a folder after the refused write.
  EXPECT_NE(system_.PathEntry(scratch_.Path(u"sub"))->attributes & kAttrDirectory, 0u);

  // Nothing there and nothing made: either answer sends the caller on, and
  // no file appears.
  EXPECT_NE(system_.WriteNewFile(scratch_.Path(u"missing\\x"), Bytes{7}), NewFile::kWritten);
  // No file appears, whichever non-written answer was given.
  EXPECT_FALSE(system_.PathEntry(scratch_.Path(u"missing\\x")));
}

// A bound on the read: a file larger than it is not read at all.
TEST_F(PlatformFiles, ReadStopsAtTheBoundItIsGiven) {
  const std::u16string file = scratch_.Path(u"bounded.bin");
  ASSERT_TRUE(system_.WriteFile(file, Bytes(70000, 0x5A)));
  // A bound equal to the size reads the whole file. 69999, one byte short, gives nullopt rather
  // than a cut-off read, and a bound of 0 refuses this file.
  EXPECT_EQ(system_.ReadFile(file, 70000), Bytes(70000, 0x5A));
  EXPECT_FALSE(system_.ReadFile(file, 69999));
  EXPECT_FALSE(system_.ReadFile(file, 0));
}

TEST_F(PlatformFiles, RemoveFileDeletesFilesOnly) {
  const std::u16string file = scratch_.Path(u"f");
  ASSERT_TRUE(system_.WriteFile(file, Bytes{1}));
  ASSERT_TRUE(system_.CreateFolder(scratch_.Path(u"d")));
  // RemoveFile refuses a folder, and fails when nothing is there.
  EXPECT_FALSE(system_.RemoveFile(scratch_.Path(u"d")));
  EXPECT_FALSE(system_.RemoveFile(scratch_.Path(u"missing")));
  EXPECT_TRUE(system_.RemoveFile(file));
  EXPECT_FALSE(system_.FindFirst(file));
  // A second removal of the same file fails because it is already gone.
  EXPECT_FALSE(system_.RemoveFile(file));
}

TEST_F(PlatformFiles, AttributesOfFiles) {
  const std::u16string file = scratch_.Path(u"f.txt");
  ASSERT_TRUE(system_.WriteFile(file, Bytes{1}));
  // Only these three bits are compared. Any other bits the back end reports, such as archive, are
  // masked off.
  const std::uint32_t visible = kAttrReadOnly | kAttrHidden | kAttrSystem;
  struct Case {
    std::uint32_t set;
    std::uint32_t expected;  // of the bits in `visible`
  };
  // Archive in the fourth set falls outside the mask, so only read-only and hidden are expected.
  // kAttrNormal alone reads as none of the three bits.
  const std::vector<Case> cases = {
      {kAttrHidden, kAttrHidden},
      {kAttrHidden | kAttrSystem, kAttrHidden | kAttrSystem},
      {kAttrReadOnly, kAttrReadOnly},
      {kAttrReadOnly | kAttrHidden | kAttrArchive, kAttrReadOnly | kAttrHidden},
      {0, 0},
      {kAttrNormal, 0},
  };
  for (const Case& c : cases) {
    // Each case replaces the attributes of the one file, so every case starts from what the
    // previous one left.
    ASSERT_TRUE(system_.SetAttributes(file, c.set)) << c.set;
    const std::optional<FindEntry> entry = system_.FindFirst(file);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->attributes & visible, c.expected) << c.set;
    EXPECT_EQ(entry->attributes & kAttrDirectory, 0u);
  }
  EXPECT_FALSE(system_.SetAttributes(scratch_.Path(u"missing"), 0));
}

// (Windows also refuses to open a read-only file for writing; Wine run by
// root does not, so that part is checked on the POSIX back end only.)
TEST_F(PlatformFiles, ReadOnlyFilesRefuseDeletion) {
  const std::u16string file = scratch_.Path(u"ro.txt");
  ASSERT_TRUE(system_.WriteFile(file, Bytes{1, 2}));
  ASSERT_TRUE(system_.SetAttributes(file, kAttrReadOnly));
  // Read-only blocks deletion and leaves the bytes as they were.
  EXPECT_FALSE(system_.RemoveFile(file));
  EXPECT_EQ(system_.ReadFile(file), (Bytes{1, 2}));
  // Setting 0 clears read-only, after which both writing and deleting succeed.
  ASSERT_TRUE(system_.SetAttributes(file, 0));
  EXPECT_TRUE(system_.WriteFile(file, Bytes{9}));
  EXPECT_TRUE(system_.RemoveFile(file));
}

TEST_F(PlatformFiles, HiddenAndSystemFoldersStayWritable) {
  const std::u16string folder = scratch_.Path(u"d");
  ASSERT_TRUE(system_.CreateFolder(folder));
  // A folder accepts read-only, hidden and system. The directory bit stays alongside hidden and
  // system.
  ASSERT_TRUE(system_.SetAttributes(folder, kAttrReadOnly | kAttrHidden | kAttrSystem));
  const std::optional<FindEntry> entry = system_.FindFirst(folder);
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->attributes & (kAttrDirectory | kAttrHidden | kAttrSystem),
            kAttrDirectory | kAttrHidden | kAttrSystem);
  // Read-only does not stop writing into a folder.
  EXPECT_TRUE(system_.WriteFile(folder + u"\\inside.txt", Bytes{1}));
  // Setting 0 clears all three bits on the folder again.
  ASSERT_TRUE(system_.SetAttributes(folder, 0));
  const std::optional<FindEntry> cleared = system_.FindFirst(folder);
  ASSERT_TRUE(cleared);
  EXPECT_EQ(cleared->attributes & (kAttrHidden | kAttrSystem | kAttrReadOnly), 0u);
}

TEST_F(PlatformFiles, LastWriteTimeIsTheFileTimeGiven) {
  using namespace std::chrono;
  const std::u16string file = scratch_.Path(u"t.txt");
  ASSERT_TRUE(system_.WriteFile(file, Bytes{1}));
  // 2021-03-04 05:06:07.1234567 UTC.
  const std::uint64_t fileTime = (1614834367ULL + 11644473600ULL) * 10000000ULL + 1234567ULL;
  ASSERT_TRUE(system_.SetLastWriteTime(file, fileTime));
  const auto written =
      file_clock::to_sys(std::filesystem::last_write_time(scratch_.host() / "t.txt"));
  // Nanoseconds since 1970 divided by 100 give ticks since 1970. Adding 116444736000000000 turns
  // them back into file time.
  const auto ticks = duration_cast<nanoseconds>(written.time_since_epoch()).count() / 100;
  // The Windows C runtime reads times to the second only.
  const std::int64_t read = ticks + 116444736000000000LL;
  // The time read back may lose up to one second (10000000 ticks) but may never be later than the
  // time that was set.
  EXPECT_LE(static_cast<std::int64_t>(fileTime) - read, 10000000);
  EXPECT_GE(static_cast<std::int64_t>(fileTime) - read, 0);
  EXPECT_FALSE(system_.SetLastWriteTime(scratch_.Path(u"missing"), fileTime));
}

TEST(PlatformText, AnsiCodePageRoundTrip) {
  Platform& system = Platform::System();
  const std::uint32_t codePage = system.AnsiCodePage();
  // Only these two code pages are accepted; the rest of the test branches on which one it is.
  ASSERT_TRUE(codePage == 1252 || codePage == 1251) << codePage;
  // ASCII text, including backslashes and blanks, passes both ways unchanged.
  EXPECT_EQ(system.ToAnsi(u"C:\\Setup 1.exe"), "C:\\Setup 1.exe");
  EXPECT_EQ(system.FromAnsi("C:\\Setup 1.exe"), u"C:\\Setup 1.exe");
  EXPECT_EQ(system.ToAnsi(u""), "");
  EXPECT_EQ(system.FromAnsi(""), u"");
  EXPECT_EQ(system.ToAnsi(u"\u4E2D"), "?");  // in neither code page
  // Each page has its own set of characters that map and characters that do not; a character
  // outside the page becomes "?".
  if (codePage == 1252) {
    EXPECT_EQ(system.ToAnsi(u"\u00E9\u20AC\u0153\u00FF"), "\xE9\x80\x9C\xFF");
    EXPECT_EQ(system.FromAnsi("\xE9\x80\x9C\xFF\x9F"), u"\u00E9\u20AC\u0153\u00FF\u0178");
    EXPECT_EQ(system.ToAnsi(u"\u0416"), "?");
  } else {
    EXPECT_EQ(system.ToAnsi(u"\u0416\u0451\u0401\u2116\u0491"), "\xC6\xB8\xA8\xB9\xB4");
    EXPECT_EQ(system.FromAnsi("\xC0\xFF\xA8\x88"), u"\u0410\u044F\u0401\u20AC");
  }
  // Every byte comes back as itself.
  std::string all;
  // Builds bytes 1 through 255, leaving out byte 0. Decoding and then encoding must return every
  // byte unchanged.
  for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
  EXPECT_EQ(system.ToAnsi(system.FromAnsi(all)), all);
}

TEST(PlatformProcess, EnvironmentEntriesByIndex) {
  Platform& system = Platform::System();
  // Entries are counted from 1. Index 0 and negative indices give an empty string.
  EXPECT_EQ(system.EnvironmentEntry(0), u"");
  EXPECT_EQ(system.EnvironmentEntry(-1), u"");
  int count = 0;
  bool sawPath = false;
  // Counts entries until the first empty one, stopping at 100000 at most. Every entry must contain
  // '=', and one must start with PATH= in any case.
  while (count < 100000 && !system.EnvironmentEntry(count + 1).empty()) {
    const std::u16string entry = system.EnvironmentEntry(count + 1);
    EXPECT_NE(entry.find(u'='), std::u16string::npos) << ToUtf8(entry);
    sawPath = sawPath || StartsWithNoCase(entry, u"PATH=");
    ++count;
  }
  EXPECT_GT(count, 0);
  EXPECT_TRUE(sawPath);
  // The index just past the last entry, and one far past it, both give an empty string.
  EXPECT_EQ(system.EnvironmentEntry(count + 1), u"");
  EXPECT_EQ(system.EnvironmentEntry(count + 1000), u"");
}

TEST(PlatformProcess, OwnExecutableAndProcess) {
  Platform& system = Platform::System();
  const std::u16string folder = system.ExecutableFolder();
  const std::u16string base = system.ExecutableBaseName();
  // A drive letter and colon come first. For example, "C:\" is the shortest folder allowed.
  ASSERT_GE(folder.size(), 3u);
  EXPECT_EQ(folder[1], u':');
  // Only a bare drive root of 3 characters keeps its trailing backslash.
  EXPECT_TRUE(folder.size() == 3 || folder.back() != u'\\');
  ASSERT_FALSE(base.empty());
  EXPECT_EQ(base.find_first_of(u"\\/"), std::u16string::npos);
  EXPECT_TRUE(PathExists(folder, true));
  // The "*" lets the file on disk carry an extension after the base name. The name found must
  // start with that base, in any case.
  const std::optional<FindEntry> self = system.FindFirst(AddBackslash(folder) + base + u"*");
  ASSERT_TRUE(self);
  EXPECT_TRUE(StartsWithNoCase(self->name, base));

  const std::optional<std::vector<ProcessEntry>> processes = system.ProcessSnapshot();
  ASSERT_TRUE(processes);
  const std::uint32_t pid = system.CurrentProcessId();
  // The current process must appear in the snapshot, named like the executable and by a bare file
  // name with no folder part.
  const auto own = std::find_if(processes->begin(), processes->end(),
                                [&](const ProcessEntry& p) { return p.pid == pid; });
  ASSERT_NE(own, processes->end());
  EXPECT_TRUE(StartsWithNoCase(own->exeName, base)) << ToUtf8(own->exeName);
  EXPECT_EQ(own->exeName.find_first_of(u"\\/"), std::u16string::npos);
}

TEST(PlatformProcess, SystemFacts) {
  Platform& system = Platform::System();
  // The platform id must be 2 and IsUserAdmin non-zero. Both 0x0407 and 0x0C07 must give a name
  // starting with German.
  EXPECT_EQ(system.PlatformId(), 2u);
  EXPECT_NE(system.IsUserAdmin(), 0);
  EXPECT_NE(system.SystemDefaultLangId(), 0);
  EXPECT_TRUE(StartsWithNoCase(system.LanguageName(0x0409), u"English"));
  EXPECT_TRUE(StartsWithNoCase(system.LanguageName(0x0419), u"Russian"));
  EXPECT_TRUE(StartsWithNoCase(system.LanguageName(0x0407), u"German"));
  EXPECT_TRUE(StartsWithNoCase(system.LanguageName(0x0C07), u"German"));
}

// The program's own file comes through what the back end opened at its
// start, whatever path is named, and within the bound alone.
TEST(PlatformProcess, OwnFileIsTheRunningProgramsWhateverThePath) {
  Platform& system = Platform::System();
  const std::u16string base = AddBackslash(system.ExecutableFolder()) + system.ExecutableBaseName();
  // The executable may be stored with or without ".exe", so both are tried to learn its size.
  std::optional<FindEntry> entry = system.PathEntry(base + u".exe");
  if (!entry) entry = system.PathEntry(base);
  ASSERT_TRUE(entry);
  // The path named is no real file, yet the bytes returned are the running program's, of exactly
  // its size.
  const std::optional<Bytes> own = system.ReadOwnFile(u"C:\\no such installer.exe", kAnySize);
  ASSERT_TRUE(own);
  EXPECT_EQ(own->size(), entry->size);
  // A Windows program or an ELF one, as the build makes it.
  ASSERT_GE(own->size(), 4u);
  // Passes for a file starting with "MZ" or with 0x7F followed by "ELF".
  EXPECT_TRUE(((*own)[0] == 'M' && (*own)[1] == 'Z') ||
              ((*own)[0] == 0x7F && (*own)[1] == 'E' && (*own)[2] == 'L' && (*own)[3] == 'F'));
  // A bound one byte short of the program's size gives nullopt; the exact size gives the bytes.
  EXPECT_FALSE(system.ReadOwnFile(base, own->size() - 1));
  EXPECT_TRUE(system.ReadOwnFile(base, own->size()));
}

TEST(PlatformProcess, StartProcessOfMissingProgramGivesZero) {
  // 0 means no process was started, for a missing program and for an empty command line alike.
  EXPECT_EQ(Platform::System().StartProcess(u"C:\\no\\such\\program.exe", 1), 0u);
  EXPECT_EQ(Platform::System().StartProcess(u"", 1), 0u);
}

TEST(PlatformResources, UnknownResourcesAreAbsent) {
  // An unknown number of a known type, and an unknown type, both give nullopt.
  EXPECT_FALSE(Platform::System().Resource(u"CUSTOM", 9999));
  EXPECT_FALSE(Platform::System().Resource(u"NOSUCHTYPE", 101));
}

}  // namespace
}  // namespace veziv
