#include "shell/browse_folder.h"

#include "platform/platform.h"
#include "shell/file_utils.h"

namespace veziv {

std::u16string BrowseForFolder(std::uintptr_t OwnerWindow, const std::u16string& Title,
                               const std::u16string& InitialFolder) {
  // The dialog is never handed an empty selection: a blank names no folder,
  // so nothing is preselected.
  const std::u16string initial = InitialFolder.empty() ? std::u16string(u" ") : InitialFolder;
  return TrimAtNul(Platform::Current().BrowseForFolder(OwnerWindow, Title, initial));
}

}  // namespace veziv
