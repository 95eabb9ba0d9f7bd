// The file and path utilities: pure text routines as tables, file-system
// routines against the real back end in a scratch folder, and the
// sequence of platform calls where the order is the point.

#include "shell/file_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/forwarding_platform.h"
#include "support/test_folder.h"

namespace veziv {
namespace {

using testing::TestFolder;

// One row of a table-driven test: the text passed in and the text the routine must return.
struct TextCase {
  std::u16string input;
  std::u16string expected;
};

// Converts each UTF-16 unit to one char, which keeps the ASCII paths of these tables readable in
// failure messages.
std::string Narrow(const std::u16string& text) {
  return std::string(text.begin(), text.end());
}

// Blanks are trimmed once, before the backslashes go. So "C:\A \" loses its backslash but keeps
// the blank now at its end, and a tab is no blank.
TEST(FileUtilsText, StripTrailingBackslashes) {
  const std::vector<TextCase> cases = {
      {u"  C:\\A\\\\\\  ", u"C:\\A"},
      {u"C:\\", u"C:"},
      {u"C:\\A \\", u"C:\\A "},  // trimmed once, before the backslashes go
      {u"", u""},
      {u"\\\\\\", u""},
      {u"   ", u""},
      {u"C:\\A", u"C:\\A"},
      {u"\tC:\\A\\", u"\tC:\\A"},  // only blanks are trimmed
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(StripTrailingBackslashes(c.input), c.expected) << Narrow(c.input);
  }
}

// Empty text stays empty. Only a backslash counts as already ending the text, so "a/" still gets
// one.
TEST(FileUtilsText, AddBackslash) {
  const std::vector<TextCase> cases = {
      {u"", u""}, {u"C:\\", u"C:\\"}, {u"C:\\A", u"C:\\A\\"}, {u"C:", u"C:\\"}, {u"a/", u"a/\\"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(AddBackslash(c.input), c.expected) << Narrow(c.input);
}

// The name is cut after the last backslash when there is one ("a/b\c/d" gives "c/d") and after the
// last slash otherwise ("dir/b.txt" gives "b.txt").
TEST(FileUtilsText, FileNameOf) {
  const std::vector<TextCase> cases = {
      {u"C:\\A\\b.txt", u"b.txt"},
      {u"dir/b.txt", u"b.txt"},
      {u"b.txt", u"b.txt"},
      {u"C:\\A\\", u""},
      {u"a/b\\c/d", u"c/d"},
      {u"", u""},
      {u"dir/", u""},
  };
  for (const TextCase& c : cases) EXPECT_EQ(FileNameOf(c.input), c.expected) << Narrow(c.input);
}

// Keeps everything up to and including the last backslash. A slash is no separator here, so
// "dir/b.txt" has no folder.
TEST(FileUtilsText, FolderOf) {
  const std::vector<TextCase> cases = {
      {u"C:\\A\\b.txt", u"C:\\A\\"},
      {u"b.txt", u""},
      {u"dir/b.txt", u""},
      {u"\\", u"\\"},
      {u"", u""},
  };
  for (const TextCase& c : cases) EXPECT_EQ(FolderOf(c.input), c.expected) << Narrow(c.input);
}

// Exactly two characters with a colon second. The first character is not checked, so "1:" and "::"
// pass.
TEST(FileUtilsText, IsDriveSpec) {
  EXPECT_TRUE(IsDriveSpec(u"C:"));
  EXPECT_TRUE(IsDriveSpec(u"1:"));
  EXPECT_TRUE(IsDriveSpec(u"::"));
  EXPECT_FALSE(IsDriveSpec(u"C:\\"));
  EXPECT_FALSE(IsDriveSpec(u"C"));
  EXPECT_FALSE(IsDriveSpec(u""));
  EXPECT_FALSE(IsDriveSpec(u":C"));
}

TEST(FileUtilsText, QuotesPercentAndNul) {
  // Every double quote goes, not only an outer pair.
  EXPECT_EQ(StripQuotes(u"\"C:\\A b\"\\\"x\""), u"C:\\A b\\x");
  EXPECT_EQ(StripQuotes(u""), u"");
  EXPECT_EQ(AddQuotes(u"C:\\A b"), u"\"C:\\A b\"");
  EXPECT_EQ(AddQuotes(u""), u"\"\"");
  EXPECT_EQ(WrapPercent(u"TEMP"), u"%TEMP%");
  EXPECT_EQ(WrapPercent(u""), u"%%");

  const std::u16string withNul(u"ab\0cd\0", 6);
  EXPECT_EQ(TrimAtNul(withNul), u"ab");
  // A NUL in the first position leaves nothing.
  EXPECT_EQ(TrimAtNul(std::u16string(u"\0abc", 4)), u"");
  EXPECT_EQ(TrimAtNul(u"abc"), u"abc");
  EXPECT_EQ(TrimAtNul(u""), u"");

  EXPECT_EQ(NulString(3), std::u16string(3, u'\0'));
  EXPECT_EQ(NulString(0), u"");
  // Negative counts give empty text, like zero.
  EXPECT_EQ(NulString(-5), u"");
  EXPECT_EQ(NulString(260).size(), 260u);
  EXPECT_EQ(NulTerminated(u"ab"), std::u16string(u"ab\0", 3));
  EXPECT_EQ(NulTerminated(u""), std::u16string(1, u'\0'));
}

// A CR LF pair anywhere wins. Otherwise the first lone break decides ("a\nb\rc" gives LF), and
// text with no break gives CR LF.
TEST(FileUtilsText, DetectLineBreak) {
  const std::vector<TextCase> cases = {
      {u"a\r\nb", u"\r\n"}, {u"a\nb\rc", u"\n"},  // lone CR and LF, no pair
      {u"a\rb", u"\r"},     {u"", u"\r\n"},
      {u"abc", u"\r\n"},    {u"a\nb\r\nc", u"\r\n"},  // CR LF anywhere wins
      {u"a\n\rb", u"\n"},                             // LF CR is no pair
  };
  for (const TextCase& c : cases) EXPECT_EQ(DetectLineBreak(c.input), c.expected);
}

TEST(FileUtilsText, ArrayBoundsAndNumbers) {
  // The highest index, that is, the size minus one, so an empty array gives -1.
  EXPECT_EQ(ByteArrayUBound(Bytes{}), -1);
  EXPECT_EQ(ByteArrayUBound(Bytes{7}), 0);
  EXPECT_EQ(ByteArrayUBound(Bytes(300)), 299);
  EXPECT_EQ(StringArrayUBound({}), -1);
  EXPECT_EQ(StringArrayUBound({u""}), 0);
  EXPECT_EQ(StringArrayUBound({u"a", u"b", u"c"}), 2);

  // The 32-bit value is read as unsigned: -1 becomes 2^32 - 1 and INT_MIN becomes 2^31.
  // CombineHighLow gives high times 2^32 plus the unsigned low, so (0, -1) gives 4294967295.
  EXPECT_EQ(UnsignedToDouble(-1), 4294967295.0);
  EXPECT_EQ(UnsignedToDouble(0), 0.0);
  EXPECT_EQ(UnsignedToDouble(2147483647), 2147483647.0);
  EXPECT_EQ(UnsignedToDouble(-2147483647 - 1), 2147483648.0);
  EXPECT_EQ(CombineHighLow(1, 0), 4294967296.0);
  EXPECT_EQ(CombineHighLow(0, -1), 4294967295.0);
  EXPECT_EQ(CombineHighLow(2, 5), 2.0 * 4294967296.0 + 5.0);
}

// Positions are bounded by 32,767 characters in these routines: the longest
// texts must go through every routine whole.
TEST(FileUtilsText, LongestTexts) {
  const std::u16string name(32760, u'n');
  // 3 + 32,760 + 2 characters.
  const std::u16string path = u"C:\\" + name + u"\\x";  // 32,765 characters
  EXPECT_EQ(FileNameOf(path), u"x");
  EXPECT_EQ(FolderOf(path), u"C:\\" + name + u"\\");
  EXPECT_EQ(StripTrailingBackslashes(path + u"\\\\"), path);
  // One backslash added: 32,765 + 1.
  EXPECT_EQ(AddBackslash(path).size(), 32766u);
  const std::u16string slashes(32767, u'\\');
  EXPECT_EQ(StripTrailingBackslashes(slashes), u"");
  EXPECT_EQ(FileNameOf(slashes), u"");
  // With no character after the last backslash, the folder is the whole text.
  EXPECT_EQ(FolderOf(slashes), slashes);
  EXPECT_EQ(TrimAtNul(std::u16string(32767, u'a')).size(), 32767u);
  // 32,767 characters: the lone CR in the last position must still be found.
  EXPECT_EQ(DetectLineBreak(std::u16string(32766, u'a') + u"\r"), u"\r");
  // The long path does not exist. Existence tests and FileSize must answer false and -1 at this
  // length.
  EXPECT_FALSE(PathExists(path, false));
  EXPECT_FALSE(PathExists(path, true));
  EXPECT_FALSE(PathExists(slashes, true));
  EXPECT_EQ(FileSize(path), -1);
}

// --- Routines over the platform ----------------------------------------------

// Records the calls that change the file system and answers the existence
// test from a set of known folders.
class RecordingPlatform : public ForwardingPlatform {
 public:
  // FindFirst compares against these texts exactly, so a trailing backslash or a different case
  // counts as missing.
  std::vector<std::u16string> folders;  // existing folders, exact text
  std::vector<std::u16string> calls;

  // Every lookup is recorded. Only a pattern equal to a known folder is answered, as a directory
  // entry.
  std::optional<FindEntry> FindFirst(const std::u16string& pattern) override {
    calls.push_back(u"find " + pattern);
    for (const std::u16string& folder : folders) {
      if (folder == pattern) return FindEntry{FileNameOf(pattern), kAttrDirectory, 0};
    }
    return std::nullopt;
  }
  // Each creation succeeds and adds the folder, so a later find of the same text sees it.
  bool CreateFolder(const std::u16string& path) override {
    calls.push_back(u"create " + path);
    folders.push_back(path);
    return true;
  }
  bool SetAttributes(const std::u16string& path, std::uint32_t attributes) override {
    // The attribute value is recorded as a single digit, which reads right only for 0 to 9. The
    // false answer shows that callers go on after a failed change.
    calls.push_back(u"attributes " + path + u" " + std::u16string(1, u'0' + attributes));
    return false;
  }
  bool RemoveFile(const std::u16string& path) override {
    calls.push_back(u"remove " + path);
    return true;
  }
  // Read from the field, so ResolveAppPath can be checked against other folders.
  std::u16string ExecutableFolder() override { return executableFolder; }
  std::u16string executableFolder = u"C:\\Apps\\Setup";
};

TEST(FileUtilsCalls, CreateFolderTreeCreatesEachMissingLevelFromTheDrive) {
  RecordingPlatform platform;
  ScopedPlatform use(platform);
  EXPECT_TRUE(CreateFolderTree(u"C:\\A\\B\\"));
  // One find for the path without its trailing backslash, then creation of each level below the
  // drive ("C:" itself is not created), then a find to confirm.
  const std::vector<std::u16string> expected = {u"find C:\\A\\B", u"create C:\\A",
                                                u"create C:\\A\\B", u"find C:\\A\\B"};
  EXPECT_EQ(platform.calls, expected);
}

TEST(FileUtilsCalls, CreateFolderTreeOfExistingFolderCreatesNothing) {
  RecordingPlatform platform;
  platform.folders = {u"C:\\A"};
  ScopedPlatform use(platform);
  // Trimmed and stripped, the text is "C:\A", which is found at once, so nothing is created.
  EXPECT_TRUE(CreateFolderTree(u"  C:\\A\\\\ "));
  EXPECT_EQ(platform.calls, std::vector<std::u16string>{u"find C:\\A"});
}

TEST(FileUtilsCalls, CreateFolderTreeOfEmptyTextCreatesNothing) {
  RecordingPlatform platform;
  ScopedPlatform use(platform);
  // Text that is empty after trimming and stripping gives false. Only the absence of create calls
  // is checked.
  EXPECT_FALSE(CreateFolderTree(u""));
  EXPECT_FALSE(CreateFolderTree(u" \\\\ "));
  for (const std::u16string& call : platform.calls)
    EXPECT_EQ(call.rfind(u"create", 0), std::u16string::npos);
}

TEST(FileUtilsCalls, CreateFolderTreeWalksANetworkPath) {
  RecordingPlatform platform;
  ScopedPlatform use(platform);
  EXPECT_TRUE(CreateFolderTree(u"\\\\server\\share\\dir"));
  // Every prefix ending before a backslash is created in turn, including "\" and "\\server". The
  // recording platform accepts each one.
  const std::vector<std::u16string> expected = {u"find \\\\server\\share\\dir",
                                                u"create \\",
                                                u"create \\\\server",
                                                u"create \\\\server\\share",
                                                u"create \\\\server\\share\\dir",
                                                u"find \\\\server\\share\\dir"};
  EXPECT_EQ(platform.calls, expected);
}

TEST(FileUtilsCalls, ForceDeleteFileClearsAttributesThenDeletesEvenWhenClearingFails) {
  RecordingPlatform platform;
  ScopedPlatform use(platform);
  // Attributes are cleared to 0 first, and the removal still follows after that call fails. The
  // nonzero result comes from the removal.
  EXPECT_NE(ForceDeleteFile(u"C:\\A\\x.txt"), 0);
  const std::vector<std::u16string> expected = {u"attributes C:\\A\\x.txt 0",
                                                u"remove C:\\A\\x.txt"};
  EXPECT_EQ(platform.calls, expected);
}

TEST(FileUtilsCalls, ResolveAppPath) {
  RecordingPlatform platform;
  ScopedPlatform use(platform);
  // A relative name is joined to the executable folder, dropping a leading ".\" once. A text with
  // a backslash elsewhere, or a drive path, stays as given, while a slash does not stop the join.
  EXPECT_EQ(ResolveAppPath(u"x.exe"), u"C:\\Apps\\Setup\\x.exe");
  EXPECT_EQ(ResolveAppPath(u".\\sub\\x"), u"C:\\Apps\\Setup\\sub\\x");
  EXPECT_EQ(ResolveAppPath(u"sub\\.\\x"), u"sub\\.\\x");
  EXPECT_EQ(ResolveAppPath(u".\\a\\.\\b"), u"C:\\Apps\\Setup\\a\\.\\b");  // first ".\" only
  EXPECT_EQ(ResolveAppPath(u"D:\\x.exe"), u"D:\\x.exe");
  EXPECT_EQ(ResolveAppPath(u"dir/x.exe"), u"C:\\Apps\\Setup\\dir/x.exe");
  EXPECT_EQ(ResolveAppPath(u""), u"C:\\Apps\\Setup\\");
  platform.executableFolder = u"C:\\";
  // A folder that already ends in a backslash gets no second one.
  EXPECT_EQ(ResolveAppPath(u"x.exe"), u"C:\\x.exe");
  EXPECT_EQ(ResolveAppPath(u".\\x.exe"), u"C:\\x.exe");
}

// --- Against the real back end ------------------------------------------------

TEST(FileUtilsDisk, PathExistsTellsFilesFromFolders) {
  TestFolder scratch;
  Platform& system = Platform::Current();
  ASSERT_TRUE(system.WriteFile(scratch.Path(u"file.txt"), Bytes{'a', 'b', 'c'}));
  ASSERT_TRUE(system.CreateFolder(scratch.Path(u"sub")));

  struct Case {
    std::u16string path;
    bool asFolder;
    bool expected;
  };
  // Each case pairs a path with the kind asked for. A file asked for as a folder, or a folder
  // asked for as a file, is not there.
  const std::vector<Case> cases = {
      {scratch.Path(u"file.txt"), false, true},
      {scratch.Path(u"file.txt"), true, false},
      {scratch.Path(u"sub"), true, true},
      {scratch.Path(u"sub"), false, false},
      {scratch.Path(u"sub\\\\ "), true, true},  // trailing backslashes and blanks go
      {scratch.Path(u"missing"), true, false},
      {scratch.Path(u"missing"), false, false},
      {scratch.Path(u"*.txt"), false, true},  // wildcards are not escaped
      {scratch.Path(u"s?b"), true, true},
      {u"C:\\", true, true},
      {u"C:", true, true},
      {u"C:\\", false, false},
      {u"", true, false},
      {u"", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PathExists(c.path, c.asFolder), c.expected)
        << Narrow(c.path) << " as folder " << c.asFolder;
  }
}

// The most components a text can hold, below a file so that no level can be
// made: every attempt fails, quickly, and the answer is False.
TEST(FileUtilsDisk, CreateFolderTreeOfTheLongestPathFails) {
  TestFolder scratch;
  ASSERT_TRUE(Platform::Current().WriteFile(scratch.Path(u"f"), Bytes{}));
  std::u16string path = scratch.Path(u"f");
  while (path.size() + 2 <= 32767) path += u"\\a";
  EXPECT_FALSE(CreateFolderTree(path));
  EXPECT_FALSE(CreateFolderTree(path + u"\\"));
  EXPECT_TRUE(PathExists(scratch.Path(u"f"), false));
}

TEST(FileUtilsDisk, FileSize) {
  TestFolder scratch;
  Platform& system = Platform::Current();
  ASSERT_TRUE(system.WriteFile(scratch.Path(u"empty"), Bytes{}));
  ASSERT_TRUE(system.WriteFile(scratch.Path(u"five"), Bytes(5, 'x')));
  EXPECT_EQ(FileSize(scratch.Path(u"empty")), 0);
  EXPECT_EQ(FileSize(scratch.Path(u"five")), 5);
  EXPECT_EQ(FileSize(scratch.Path(u"missing")), -1);
  EXPECT_EQ(FileSize(u""), -1);
}

TEST(FileUtilsDisk, CreateFolderTreeBuildsNestedFolders) {
  TestFolder scratch;
  const std::u16string deep = scratch.Path(u"a\\b\\c");
  EXPECT_TRUE(CreateFolderTree(deep + u"\\"));
  EXPECT_TRUE(PathExists(scratch.Path(u"a\\b"), true));
  EXPECT_TRUE(PathExists(deep, true));
  // A tree that already exists counts as success.
  EXPECT_TRUE(CreateFolderTree(deep));  // again: already there

  // A file in the way: the tree cannot be made, the folders before it stay.
  ASSERT_TRUE(Platform::Current().WriteFile(scratch.Path(u"a\\file"), Bytes{'x'}));
  // "a" survives, and "a\file" is still a file.
  EXPECT_FALSE(CreateFolderTree(scratch.Path(u"a\\file\\d")));
  EXPECT_TRUE(PathExists(scratch.Path(u"a\\file"), false));
}

TEST(FileUtilsDisk, ForceDeleteFileRemovesReadOnlyFiles) {
  TestFolder scratch;
  Platform& system = Platform::Current();
  const std::u16string file = scratch.Path(u"locked.txt");
  ASSERT_TRUE(system.WriteFile(file, Bytes{'x'}));
  // A nonzero result means the attributes were changed.
  ASSERT_NE(SetAttributes(file, kAttrReadOnly | kAttrHidden), 0);
  EXPECT_FALSE(system.RemoveFile(file));  // DeleteFileA refuses read-only files
  EXPECT_NE(ForceDeleteFile(file), 0);
  EXPECT_FALSE(PathExists(file, false));
  // After the file is gone, a second call returns 0.
  EXPECT_EQ(ForceDeleteFile(file), 0);  // nothing left to delete
  ASSERT_TRUE(system.CreateFolder(scratch.Path(u"sub")));
  // A folder is not deleted and gives 0.
  EXPECT_EQ(ForceDeleteFile(scratch.Path(u"sub")), 0);  // not a file
  EXPECT_TRUE(PathExists(scratch.Path(u"sub"), true));
}

TEST(FileUtilsDisk, SetAttributesReportsSuccessAndFailure) {
  TestFolder scratch;
  const std::u16string file = scratch.Path(u"f.txt");
  ASSERT_TRUE(Platform::Current().WriteFile(file, Bytes{'x'}));
  EXPECT_NE(SetAttributes(file, kAttrHidden), 0);
  std::optional<FindEntry> entry = Platform::Current().FindFirst(file);
  ASSERT_TRUE(entry);
  // Masked so that only the two bits set here matter: hidden on, read-only off.
  EXPECT_EQ(entry->attributes & (kAttrHidden | kAttrReadOnly), kAttrHidden);
  EXPECT_EQ(SetAttributes(scratch.Path(u"missing"), kAttrHidden), 0);
  // Empty text and a missing file both give 0.
  EXPECT_EQ(SetAttributes(u"", 0), 0);
}

}  // namespace
}  // namespace veziv
