/*
 * Tests RunningProgramCheck, which gathers the names of the .exe files below a folder and compares
 * them with a process snapshot. A process matches when its name contains a gathered name, ignoring
 * case, unless it is the installer's own process. Any match gives one warning box and a failed
 * check. ProcessPlatform uses the real file system but supplies its own process list, process id
 * and message boxes.
 */
#include "install/running_programs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "install/application_title.h"
#include "platform/forwarding_platform.h"
#include "support/test_folder.h"

namespace veziv {
namespace {

using testing::TestFolder;
using Names = std::vector<std::u16string>;

// This is the process id the fake platform reports as the installer's own.
constexpr std::uint32_t kSelf = 4242;

// The real file system; a process list and message boxes of the test's own.
class ProcessPlatform : public ForwardingPlatform {
 public:
  // An empty list means the list was read and nothing runs, while nullopt means it could not be
  // read. The snapshots count shows whether the check looked at processes at all.
  std::optional<std::vector<ProcessEntry>> processes = std::vector<ProcessEntry>{};
  std::vector<std::u16string> warnings;
  int snapshots = 0;

  std::optional<std::vector<ProcessEntry>> ProcessSnapshot() override {
    ++snapshots;
    return processes;
  }
  std::uint32_t CurrentProcessId() override { return kSelf; }
  // Every warning must use the application title with an OK button and a warning icon.
  int ShowMessage(const std::u16string& text, const std::u16string& title,
                  std::uint32_t flags) override {
    EXPECT_EQ(title, kApplicationTitle);
    EXPECT_EQ(flags, kMbOk | kMbIconWarning);
    warnings.push_back(text);
    return kIdOk;
  }
};

void Touch(const TestFolder& folder, const std::string& relative) {
  const std::filesystem::path path = folder.host() / relative;
  // Parent folders are made first, so a nested path can be touched directly.
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path) << "x";
}

// The collection order follows the folder walk, so lists are compared sorted.
Names Sorted(Names names) {
  std::sort(names.begin(), names.end());
  return names;
}

class RunningProgramsTest : public ::testing::Test {
 protected:
  ProcessPlatform system_;
  // Members are built in declaration order, so this platform is in use while folder_ and check_
  // are made, and is restored before system_ is destroyed.
  ScopedPlatform use_{system_};
  TestFolder folder_;
  RunningProgramCheck check_;
};

TEST_F(RunningProgramsTest, CollectsEveryExeBelowTheFolderWithItsCaseOnDisk) {
  // Duplicate names are kept, and hidden folders are searched. "notes.exe.bak", "x.exe1" and the
  // folder "folder.exe" are left out, because only files whose extension is exactly .exe, in any
  // case, count.
  for (const char* file :
       {"Veziv_AR.exe", "TOOL.Exe", "a/b/deep.EXE", "a/again.exe", "b/again.exe", "notes.exe.bak",
        "x.exe1", "readme.txt", "folder.exe/inside.exe", ".hidden/h.exe"}) {
    Touch(folder_, file);
  }
  check_.CollectExeNames(folder_.path());
  EXPECT_EQ(Sorted(check_.ExeNameList()),
            Sorted({u"Veziv_AR.exe", u"TOOL.Exe", u"deep.EXE", u"again.exe", u"again.exe",
                    u"inside.exe", u"h.exe"}));
}

TEST_F(RunningProgramsTest, AMissingOrEmptyFolderPassesWithoutLookingAtProcesses) {
  // A missing folder and an empty folder both pass without taking a snapshot.
  EXPECT_TRUE(check_.CheckRunningPrograms(folder_.Path(u"missing")));
  EXPECT_TRUE(check_.CheckRunningPrograms(folder_.path()));
  EXPECT_EQ(system_.snapshots, 0);
  EXPECT_TRUE(system_.warnings.empty());
}

TEST_F(RunningProgramsTest, Matches) {
  struct Case {
    const char* what;
    std::vector<ProcessEntry> processes;
    std::vector<std::u16string> warnings;
  };
  Touch(folder_, "sub/deeper/Tool.Exe");
  // A file found two folders down is still matched. The warning names the file with its case on
  // disk, whatever case the process name uses.
  const Case cases[] = {
      {"nothing of the folder runs", {{10, u"explorer.exe"}, {11, u"tool.com"}}, {}},
      {"case does not matter", {{10, u"TOOL.EXE"}}, {u"Please finish the program: Tool.Exe"}},
      {"containment, not equality",
       {{10, u"mytool.exe"}},
       {u"Please finish the program: Tool.Exe"}},
      {"a full path matches",
       {{10, u"C:\\Apps\\tool.exe"}},
       {u"Please finish the program: Tool.Exe"}},
      {"the installer itself never counts", {{kSelf, u"tool.exe"}}, {}},
      // Only the first match in the snapshot is looked at.
      {"own process first hides a later one", {{kSelf, u"tool.exe"}, {12, u"tool.exe"}}, {}},
      {"another first is found",
       {{12, u"tool.exe"}, {kSelf, u"tool.exe"}},
       {u"Please finish the program: Tool.Exe"}},
  };
  for (const Case& c : cases) {
    // check_ is reused between cases, so only the inputs are reset.
    system_.processes = c.processes;
    system_.warnings.clear();
    EXPECT_EQ(check_.CheckRunningPrograms(folder_.path()), c.warnings.empty()) << c.what;
    EXPECT_EQ(system_.warnings, c.warnings) << c.what;
  }
}

TEST_F(RunningProgramsTest, OneWarningForSeveralRunningPrograms) {
  Touch(folder_, "a.exe");
  Touch(folder_, "b.exe");
  system_.processes = std::vector<ProcessEntry>{{20, u"a.exe"}, {21, u"b.exe"}};
  // Two running programs produce a single warning box.
  EXPECT_FALSE(check_.CheckRunningPrograms(folder_.path()));
  ASSERT_EQ(system_.warnings.size(), 1u);
  // The names stay until the next check empties the list.
  EXPECT_EQ(check_.ExeNameList().size(), 2u);
  system_.processes = std::vector<ProcessEntry>{};
  // The passing check leaves the list empty, even though both files are still in the folder.
  EXPECT_TRUE(check_.CheckRunningPrograms(folder_.path()));
  EXPECT_TRUE(check_.ExeNameList().empty());
}

TEST_F(RunningProgramsTest, AProcessListThatCannotBeReadCountsAsNothingRunning) {
  Touch(folder_, "tool.exe");
  system_.processes = std::nullopt;
  // An unreadable list passes the check, and FindProcessByName then reports 0.
  EXPECT_TRUE(check_.CheckRunningPrograms(folder_.path()));
  EXPECT_EQ(FindProcessByName(u"tool.exe"), 0u);
  EXPECT_TRUE(system_.warnings.empty());
}

}  // namespace
}  // namespace veziv
