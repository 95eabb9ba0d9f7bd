// Where the shortcuts to an installed program go: the desktop (option 0)
// and a program group named after the program in the Start menu's programs
// folder (option 4), both the current user's.

#include "app/base_name.h"
#include "app/ip1.h"
#include "install/contained_path.h"
#include "shell/file_utils.h"
#include "shell/path_tokens.h"
#include "shell/shortcut_writer.h"

namespace veziv {
namespace {

// Every shortcut takes the program's first icon and opens a normal window.
constexpr std::int32_t kIconIndex = 0;
constexpr std::int32_t kShowNormal = 1;

}  // namespace

void IP1::CreateShortcuts(const std::u16string& ProgramFile, const std::u16string& Description) {
  // The link command file is anyone's to write: a target that leaves the
  // installation folder, or a name that is more than a file name, would
  // place a shortcut wherever it says (a "..\" path turns the desktop
  // shortcut into a file in the system folder).
  if (!IsContainedLinkTarget(ProgramFile)) return;
  const std::u16string Target = AddBackslash(State.InstallDir) + ProgramFile;
  // The program starts in the installation folder even when it lies in a
  // subfolder of it.
  const std::u16string WorkingFolder = StripTrailingBackslashes(State.InstallDir);
  const std::u16string LinkName = BaseNameOf(Target) + u".lnk";
  if (!IsPlainFileName(LinkName)) return;

  // A shortcut that cannot be stored is simply missing; the installation
  // goes on, so the results are not looked at.
  const std::u16string noArguments;
  auto store = [&](const std::u16string& folder) {
    WriteShortcut(AddBackslash(folder) + LinkName, Target, WorkingFolder, noArguments, Target,
                  Description, kIconIndex, kShowNormal);
  };
  if (IsOptionOn(kOptionDesktopLink)) store(ExpandPathTokens(u"%00h%"));
  if (IsOptionOn(kOptionProgramGroup)) {
    const std::u16string Group =
        StripTrailingBackslashes(AddBackslash(ExpandPathTokens(u"%02h%")) + State.ProgramName);
    if (CreateFolderTree(Group)) store(Group);
  }
}

}  // namespace veziv
