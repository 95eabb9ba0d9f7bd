// Where the shortcuts of one installed program go.

#include "app/base_name.h"
#include "app/ip1.h"
#include "shell/file_utils.h"
#include "shell/path_tokens.h"
#include "shell/shortcut_writer.h"

namespace veziv {

void IP1::CreateShortcuts(const std::u16string& ProgramFile, const std::u16string& Description) {
  const std::u16string target = AddBackslash(State.InstallDir) + ProgramFile;
  // Also for a program in a sub-folder: it runs in the installation folder.
  const std::u16string workingFolder = StripTrailingBackslashes(State.InstallDir);
  const std::u16string linkName = BaseNameOf(target) + u".lnk";

  if (IsOptionOn(0)) {
    WriteShortcut(AddBackslash(ExpandPathTokens(u"%00h%")) + linkName, target, workingFolder, u"",
                  target, Description, 0, 1);
  }
  if (IsOptionOn(4)) {
    const std::u16string group =
        StripTrailingBackslashes(AddBackslash(ExpandPathTokens(u"%02h%")) + State.ProgramName);
    if (CreateFolderTree(group)) {
      WriteShortcut(AddBackslash(group) + linkName, target, workingFolder, u"", target, Description,
                    0, 1);
    }
  }
}

}  // namespace veziv
