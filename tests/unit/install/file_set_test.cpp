#include "install/file_set.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <type_traits>

#include "base/little_endian.h"
#include "install/install_fixture.h"
#include "shell/file_utils.h"

namespace veziv {
namespace {

using install_testing::BytesOf;
using install_testing::FileTimeNow;
using install_testing::FileTimeOf;
using install_testing::MessageRecorder;
using install_testing::ScratchFolder;

const std::u16string kCaption = u"Veziv AR Setup";
// A whole second in 2022: the standard library of the Windows build reads
// file times to the second.
constexpr std::uint64_t kSomeTime = 133157679980000000ULL;

// One record as it is laid out in a set; every field can be spoiled.
struct Record {
  std::int32_t number = 0;  // 0: its position
  std::string name;
  std::string data;
  std::uint8_t overwrite = 1;
  std::uint8_t reserved = 0;
  std::int32_t attributes = 0x20;
  std::uint64_t time = 0;
  std::int32_t nameLength = -1;  // -1: the name's length
  std::int64_t upperBound = -2;  // -2: data length - 1
};

Bytes MakeSet(const std::vector<Record>& records) {
  Bytes set = BytesOf("ARQV");
  std::int32_t position = 0;
  for (const Record& r : records) {
    ++position;
    PutLe32(set, static_cast<std::uint32_t>(r.number != 0 ? r.number : position));
    const auto n = static_cast<std::uint16_t>(r.nameLength >= 0 || r.nameLength < -1
                                                  ? r.nameLength
                                                  : static_cast<std::int32_t>(r.name.size()));
    PutLe16(set, n);
    set.push_back(r.overwrite);
    set.push_back(r.reserved);
    PutLe32(set, static_cast<std::uint32_t>(r.upperBound != -2
                                                ? r.upperBound
                                                : static_cast<std::int64_t>(r.data.size()) - 1));
    PutLe32(set, static_cast<std::uint32_t>(r.attributes));
    PutLe32(set, static_cast<std::uint32_t>(r.time));
    PutLe32(set, static_cast<std::uint32_t>(r.time >> 32));
    set.insert(set.end(), r.name.begin(), r.name.end());
    set.push_back(0xEE);  // separators are not read: any value
    set.insert(set.end(), r.data.begin(), r.data.end());
    set.push_back(0xEE);
  }
  return set;
}

std::string ReadHost(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteHost(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

std::uint32_t AttributesOf(const std::u16string& path) {
  const auto entry = Platform::Current().FindFirst(path);
  return entry ? entry->attributes : 0xFFFFFFFFu;
}

class FileSetTest : public ::testing::Test {
 protected:
  ScratchFolder dir;
  MessageRecorder recorder;
  ScopedPlatform use{recorder};
  // Target one level down, so that a name climbing out lands in dir itself.
  std::u16string target = dir.Win("target");
  std::filesystem::path Target(const std::string& name) { return dir.Host("target/" + name); }
  std::int32_t Extract(const Bytes& set) { return ExtractFileSet(set, target, kCaption); }
};

TEST_F(FileSetTest, WritesFilesWithTimesAndAttributes) {
  const std::uint64_t before = FileTimeNow();
  const Bytes set = MakeSet({
      {.name = "plain.txt", .data = "hello", .attributes = 0x20, .time = 0},
      {.name = "d1\\d2\\nested.bin", .data = std::string("\0\1\2", 3), .time = kSomeTime},
      {.name = "hidden.dat", .data = "h", .attributes = kAttrHidden | kAttrArchive},
      {.name = "readonly.dat", .data = "r", .attributes = kAttrReadOnly, .time = kSomeTime},
  });
  EXPECT_EQ(Extract(set), 4);
  EXPECT_EQ(ReadHost(Target("plain.txt")), "hello");
  EXPECT_EQ(ReadHost(Target("d1/d2/nested.bin")), std::string("\0\1\2", 3));
  EXPECT_EQ(ReadHost(Target("hidden.dat")), "h");
  EXPECT_EQ(ReadHost(Target("readonly.dat")), "r");
  // Time 0 keeps the time of writing; any other is set exactly.
  EXPECT_GE(FileTimeOf(Target("plain.txt")) + 20'000'000, before);
  EXPECT_EQ(FileTimeOf(Target("d1/d2/nested.bin")), kSomeTime);
  EXPECT_EQ(FileTimeOf(Target("readonly.dat")), kSomeTime);
  EXPECT_NE(AttributesOf(target + u"\\hidden.dat") & kAttrHidden, 0u);
  EXPECT_NE(AttributesOf(target + u"\\readonly.dat") & kAttrReadOnly, 0u);
  EXPECT_EQ(AttributesOf(target + u"\\plain.txt") & (kAttrReadOnly | kAttrHidden), 0u);
  EXPECT_TRUE(recorder.messages.empty());
}

TEST_F(FileSetTest, NamesAreCutAtNulAndTrimmed) {
  const Bytes set = MakeSet({
      {.name = "  spaced.txt  ", .data = "1"},
      {.name = std::string("cut.txt\0junk", 12), .data = "2"},
      {.name = "name with spaces.txt", .data = "3"},
  });
  EXPECT_EQ(Extract(set), 3);
  EXPECT_EQ(ReadHost(Target("spaced.txt")), "1");
  EXPECT_EQ(ReadHost(Target("cut.txt")), "2");
  EXPECT_EQ(ReadHost(Target("name with spaces.txt")), "3");
}

// Record 2 is spoiled: record 1 stays written, nothing else is, silently.
TEST_F(FileSetTest, InvalidFieldEndsTheWalkAtThatRecord) {
  struct Case {
    const char* what;
    std::function<void(Record&)> spoil;
    RecordStop stop;
  };
  const Case cases[] = {
      {"number 3 after 1", [](Record& r) { r.number = 3; }, RecordStop::kRecordNumber},
      {"name length 0", [](Record& r) { r.nameLength = 0; }, RecordStop::kNameLength},
      {"name length 257", [](Record& r) { r.nameLength = 257; }, RecordStop::kNameLength},
      {"name length negative", [](Record& r) { r.nameLength = -5; }, RecordStop::kNameLength},
      {"overwrite flag 2", [](Record& r) { r.overwrite = 2; }, RecordStop::kOverwriteFlag},
      {"reserved flag 2", [](Record& r) { r.reserved = 2; }, RecordStop::kReservedFlag},
      {"upper bound -1", [](Record& r) { r.upperBound = -1; }, RecordStop::kDataSize},
      {"upper bound 31457281", [](Record& r) { r.upperBound = 31457281; }, RecordStop::kDataSize},
      {"negative attributes", [](Record& r) { r.attributes = -1; }, RecordStop::kAttributes},
      {"name of spaces only", [](Record& r) { r.name = "    "; }, RecordStop::kEmptyName},
      {"name empty before its NUL", [](Record& r) { r.name = std::string("\0abc", 4); },
       RecordStop::kEmptyName},
      {"upper bound past the end", [](Record& r) { r.upperBound = 100; }, RecordStop::kDataShort},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder fresh;
    std::vector<Record> records = {{.name = "one.txt", .data = "first"},
                                   {.name = "two.txt", .data = "second"},
                                   {.name = "three.txt", .data = "third"}};
    c.spoil(records[1]);
    const Bytes set = MakeSet(records);
    EXPECT_EQ(ExtractFileSet(set, fresh.win(), kCaption), 1);
    EXPECT_TRUE(std::filesystem::exists(fresh.Host("one.txt")));
    EXPECT_FALSE(std::filesystem::exists(fresh.Host("two.txt")));
    EXPECT_FALSE(std::filesystem::exists(fresh.Host("three.txt")));

    FileSetReader reader(set);
    FileRecord record;
    while (reader.Next(record)) {
    }
    EXPECT_EQ(reader.stop(), c.stop);
    EXPECT_EQ(reader.expected(), 2);
  }
  EXPECT_TRUE(recorder.messages.empty());
}

// Names from a file anyone can alter must not write outside the target.
TEST_F(FileSetTest, NamesReachingOutsideTheTargetAreRefused) {
  const char* names[] = {
      "..\\x.dll", "..\\..\\x.dll", "\\x.dll",          "\\Windows\\x.dll",
      "C:\\x.dll", "C:x.dll",       "C:/x.dll",         "\\\\server\\share\\x.dll",
      "../x.dll",  "/x.dll",        "a\\..\\..\\x.dll", "a/../../x.dll",
      "a\\..",     ". .\\x.dll",    "...\\x.dll",       "x.dll:stream",
      "..",
  };
  for (const char* name : names) {
    SCOPED_TRACE(name);
    const Bytes set = MakeSet({{.name = "ok.txt", .data = "fine"}, {.name = name, .data = "bad"}});
    EXPECT_EQ(Extract(set), 1);
    EXPECT_FALSE(std::filesystem::exists(dir.Host("x.dll")));
    EXPECT_FALSE(std::filesystem::exists(dir.host().parent_path() / "x.dll"));
    FileSetReader reader(set);
    FileRecord record;
    while (reader.Next(record)) {
    }
    EXPECT_EQ(reader.stop(), RecordStop::kUnsafeName);
  }
  // A device is no file: opening one for writing reaches the device.
  for (const char* name : {"CON", "NUL.txt", "docs\\COM1", "lpt1.log\\x", "AUX .dat"}) {
    SCOPED_TRACE(name);
    const Bytes set = MakeSet({{.name = "ok.txt", .data = "fine"}, {.name = name, .data = "bad"}});
    EXPECT_EQ(Extract(set), 1);
    FileSetReader reader(set);
    FileRecord record;
    while (reader.Next(record)) {
    }
    EXPECT_EQ(reader.stop(), RecordStop::kDeviceName);
  }
  // Dots that do not climb stay valid.
  const Bytes fine = MakeSet({{.name = ".\\dot.txt", .data = "1"},
                              {.name = "a..b\\..c.txt", .data = "2"},
                              {.name = "..d", .data = "3"}});
  EXPECT_EQ(Extract(fine), 3);
  EXPECT_EQ(ReadHost(Target("dot.txt")), "1");
  EXPECT_EQ(ReadHost(Target("a..b/..c.txt")), "2");
  EXPECT_EQ(ReadHost(Target("..d")), "3");
}

TEST_F(FileSetTest, SizeAndSequenceEdges) {
  // 30 bytes or fewer: not read, whatever they hold.
  Bytes tiny = BytesOf("ARQV");
  tiny.resize(31, 0);
  EXPECT_EQ(Extract(Bytes(tiny.begin(), tiny.begin() + 31)), 0);
  // A record needs 30 bytes from its start: name 1 + data 3 is exactly that.
  EXPECT_EQ(Extract(MakeSet({{.name = "a", .data = "123"}})), 1);
  EXPECT_EQ(ReadHost(Target("a")), "123");
  EXPECT_EQ(Extract(MakeSet({{.name = "b", .data = "12"}})), 0);  // 29 bytes
  EXPECT_FALSE(std::filesystem::exists(Target("b")));
  // Records 1, 2, 4: stops after 2. Records 2, 3: nothing.
  EXPECT_EQ(Extract(MakeSet({{.name = "r1", .data = "1"},
                             {.name = "r2", .data = "2"},
                             {.number = 4, .name = "r4", .data = "4"}})),
            2);
  EXPECT_FALSE(std::filesystem::exists(Target("r4")));
  EXPECT_EQ(Extract(MakeSet({{.number = 2, .name = "s2", .data = "2"},
                             {.number = 3, .name = "s3", .data = "3"}})),
            0);
  // Wrong magic.
  Bytes bad = MakeSet({{.name = "m", .data = "xxxx"}});
  bad[0] = 'a';
  EXPECT_EQ(Extract(bad), 0);
  // Data one byte short: no room for the closing separator.
  Bytes shortSet = MakeSet({{.name = "first", .data = "1"}, {.name = "short", .data = "22222222"}});
  shortSet.pop_back();
  EXPECT_EQ(Extract(shortSet), 1);
  EXPECT_FALSE(std::filesystem::exists(Target("short")));
  EXPECT_TRUE(recorder.messages.empty());
}

// The reader keeps a reference to the set: a temporary is refused at
// compile time, since it would be gone by the first Next.
static_assert(std::is_constructible_v<FileSetReader, const Bytes&>);
static_assert(!std::is_constructible_v<FileSetReader, Bytes>);
static_assert(!std::is_constructible_v<FileSetReader, const Bytes>);

// One record with the longest valid name (256 bytes), cut at every length
// around its fields. Each cut is a heap block of its own, exactly that long,
// so that a read one byte past its end is an error the sanitizer reports.
TEST(FileSetReaderBounds, TruncatedSetsAroundEveryField) {
  const std::string name(256, 'n');
  const Bytes full = MakeSet({{.name = name, .data = "d"}});
  ASSERT_EQ(full.size(), 4u + 24 + 256 + 1 + 1 + 1);
  struct Case {
    std::size_t size;
    RecordStop stop;
    const char* what;
  };
  std::vector<Case> cases = {{30, RecordStop::kNotASet, "30 bytes: not a set"}};
  for (std::size_t size = 31; size <= 33; ++size)
    cases.push_back({size, RecordStop::kEnd, "fewer than 30 bytes from the record"});
  for (std::size_t size = 34; size <= 40; ++size)
    cases.push_back({size, RecordStop::kDataShort, "the name runs past the end"});
  cases.push_back({283, RecordStop::kDataShort, "the name ends one byte past the end"});
  cases.push_back({284, RecordStop::kDataShort, "the name ends exactly at the end"});
  cases.push_back({285, RecordStop::kDataShort, "no data after the separator"});
  cases.push_back({286, RecordStop::kDataShort, "no closing separator"});
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.size << " bytes: " << c.what);
    const Bytes cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(c.size));
    FileSetReader reader(cut);
    FileRecord record;
    EXPECT_FALSE(reader.Next(record));
    EXPECT_EQ(reader.stop(), c.stop);
  }
  // Whole, it is read, the name complete, and the walk ends there.
  const Bytes whole(full.begin(), full.end());
  FileSetReader reader(whole);
  FileRecord record;
  ASSERT_TRUE(reader.Next(record));
  EXPECT_EQ(record.name, std::u16string(256, u'n'));
  EXPECT_EQ(record.dataOffset, 285u);
  EXPECT_FALSE(reader.Next(record));
  EXPECT_EQ(reader.stop(), RecordStop::kEnd);
  EXPECT_EQ(reader.position(), whole.size());
}

TEST_F(FileSetTest, OverwriteRule) {
  WriteHost(Target("keep.txt"), "old keep");
  WriteHost(Target("replace.txt"), "old replace");
  std::filesystem::last_write_time(
      Target("keep.txt"),
      std::filesystem::last_write_time(Target("keep.txt")) - std::chrono::hours(48));
  const std::uint64_t keepTime = FileTimeOf(Target("keep.txt"));
  ASSERT_NE(SetAttributes(target + u"\\keep.txt", kAttrHidden), 0);
  ASSERT_NE(SetAttributes(target + u"\\replace.txt", kAttrReadOnly), 0);

  const Bytes set = MakeSet({{.name = "keep.txt", .data = "new", .overwrite = 0, .time = kSomeTime},
                             {.name = "replace.txt", .data = "new", .overwrite = 1}});
  EXPECT_EQ(Extract(set), 2);
  EXPECT_EQ(ReadHost(Target("keep.txt")), "old keep");
  EXPECT_EQ(FileTimeOf(Target("keep.txt")), keepTime);
  EXPECT_NE(AttributesOf(target + u"\\keep.txt") & kAttrHidden, 0u);
  EXPECT_EQ(ReadHost(Target("replace.txt")), "new");
  EXPECT_EQ(AttributesOf(target + u"\\replace.txt") & kAttrReadOnly, 0u);

  // Everything exists and nothing may be replaced: 0, nothing touched.
  const Bytes none = MakeSet({{.name = "keep.txt", .data = "x", .overwrite = 0},
                              {.name = "replace.txt", .data = "y", .overwrite = 0}});
  EXPECT_EQ(Extract(none), 0);
  EXPECT_EQ(ReadHost(Target("replace.txt")), "new");
  EXPECT_TRUE(recorder.messages.empty());
}

TEST_F(FileSetTest, FailingFileIsReportedOnceAndTheWalkGoesOn) {
  std::filesystem::create_directories(Target("taken"));  // a folder where a file should go
  WriteHost(Target("plainfile"), "x");                   // a file where a folder should go
  const std::uint64_t folderTime = FileTimeOf(Target("taken"));
  // The set's time and attributes must not reach the folder in the way.
  const Bytes set = MakeSet(
      {{.name = "good1.txt", .data = "1"},
       {.name = "taken", .data = "2", .attributes = kAttrHidden | kAttrSystem, .time = kSomeTime},
       {.name = "good3.txt", .data = "3"},
       {.name = "plainfile\\inner.txt", .data = "4"}});
  // The last record fails: the result is the earlier one's number.
  EXPECT_EQ(Extract(set), 3);
  EXPECT_EQ(ReadHost(Target("good3.txt")), "3");
  ASSERT_EQ(recorder.messages.size(), 2u);
  EXPECT_EQ(recorder.messages[0].text, u"Error Save File:\r\n" + target + u"\\taken");
  EXPECT_EQ(AttributesOf(target + u"\\taken") & (kAttrHidden | kAttrSystem), 0u);
  EXPECT_EQ(FileTimeOf(Target("taken")), folderTime);
  EXPECT_EQ(recorder.messages[1].text,
            u"Error Save File:\r\n" + target + u"\\plainfile\\inner.txt");
  for (const auto& m : recorder.messages) {
    EXPECT_EQ(m.title, kCaption);
    EXPECT_EQ(m.flags, kMbIconError | kMbOk);
  }
}

class ObserverLog : public FileSetObserver {
 public:
  void OnFileWritten(const FileRecord& record, const std::u16string& path) override {
    written.emplace_back(record.RecordNumber, path);
  }
  std::vector<std::pair<std::int32_t, std::u16string>> written;
};

TEST_F(FileSetTest, ObserverHearsOfWrittenFilesOnly) {
  WriteHost(Target("exists.txt"), "old");
  ObserverLog log;
  const Bytes set = MakeSet({{.name = "a.txt", .data = "1"},
                             {.name = "exists.txt", .data = "2", .overwrite = 0},
                             {.name = "c.txt", .data = "3"}});
  EXPECT_EQ(ExtractFileSet(set, target, kCaption, &log), 3);
  ASSERT_EQ(log.written.size(), 2u);
  EXPECT_EQ(log.written[0], std::make_pair(1, target + u"\\a.txt"));
  EXPECT_EQ(log.written[1], std::make_pair(3, target + u"\\c.txt"));
}

TEST_F(FileSetTest, SaveFileEdges) {
  // An empty array makes an empty file and counts 0 bytes.
  EXPECT_EQ(SaveFile(target + u"\\empty.txt", {}, -1, 0, 0), 0);
  EXPECT_TRUE(std::filesystem::exists(Target("empty.txt")));
  EXPECT_EQ(std::filesystem::file_size(Target("empty.txt")), 0u);
  // A path without a folder is refused: nothing is created, not even in the
  // current folder, where a bare name would land. That folder is the
  // scratch folder meanwhile, so a fault leaves nothing behind elsewhere.
  const std::filesystem::path startFolder = std::filesystem::current_path();
  std::filesystem::current_path(dir.host());
  EXPECT_EQ(SaveFile(u"nofolder.txt", BytesOf("x"), -1, 0, 0), 0);
  std::filesystem::current_path(startFolder);
  EXPECT_FALSE(std::filesystem::exists(dir.Host("nofolder.txt")));
  // A replaced read-only file takes the new contents and time.
  WriteHost(Target("ro.txt"), "old");
  ASSERT_NE(SetAttributes(target + u"\\ro.txt", kAttrReadOnly), 0);
  EXPECT_EQ(
      SaveFile(target + u"\\ro.txt", BytesOf("fresh"), kAttrReadOnly,
               static_cast<std::uint32_t>(kSomeTime), static_cast<std::uint32_t>(kSomeTime >> 32)),
      5);
  EXPECT_EQ(ReadHost(Target("ro.txt")), "fresh");
  EXPECT_EQ(FileTimeOf(Target("ro.txt")), kSomeTime);
  EXPECT_NE(AttributesOf(target + u"\\ro.txt") & kAttrReadOnly, 0u);
  EXPECT_TRUE(recorder.messages.empty());
}

}  // namespace
}  // namespace veziv
