// The browse button: the folder dialog between the directory box's folder
// and what the choice makes of it.

#include "app/ip1.h"
#include "shell/browse_folder.h"

namespace veziv {

void IP1::Command3_Click(std::uintptr_t Window) {
  TakeBrowsedFolder(BrowseForFolder(Window, UiText(kUiTextFolderDialogTitle), BrowseStartFolder()));
}

}  // namespace veziv
