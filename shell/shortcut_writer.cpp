#include "shell/shortcut_writer.h"

#include "platform/platform.h"
#include "shell/file_utils.h"

namespace veziv {

bool WriteShortcut(const std::u16string& LinkFile, const std::u16string& Target,
                   const std::u16string& WorkingFolder, const std::u16string& Arguments,
                   const std::u16string& IconFile, const std::u16string& Description,
                   std::int32_t IconIndex, std::int32_t ShowCommand) {
  // Checked before the shell link object exists, so that these two cases
  // cost nothing and cannot leave anything behind.
  if (LinkFile.empty() || Target.empty()) return false;

  ShellLinkProperties link;
  link.LinkFile = LinkFile;
  link.Target = Target;
  link.WorkingFolder = WorkingFolder;
  link.Arguments = Arguments;
  link.Description = NulTerminated(Description);
  link.IconFile = IconFile;
  link.IconIndex = IconIndex;
  link.ShowCommand = ShowCommand;
  return Platform::Current().WriteShellLink(link);
}

}  // namespace veziv
