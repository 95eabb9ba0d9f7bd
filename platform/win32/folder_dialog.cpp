#include "platform/win32/folder_dialog.h"

// After windows.h:
#include <shlobj.h>

#include <vector>

namespace veziv {
namespace {

constexpr UINT kBrowseFlags = 0x41;  // BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE
constexpr std::size_t kResultSize = 260;

// Preselects the folder whose ANSI path `data` points at, once the dialog
// exists; wParam -1 (true) says lParam is a path.
int CALLBACK BrowseCallback(HWND window, UINT message, LPARAM /*param*/, LPARAM data) {
  if (message == BFFM_INITIALIZED) {
    ::SendMessageA(window, BFFM_SETSELECTIONA, static_cast<WPARAM>(-1), data);
  }
  return 0;
}

}  // namespace

std::string BrowseForFolderA(HWND owner, const std::string& title,
                             const std::string& initialFolder) {
  // The new dialog style hosts OLE controls; a second call only counts up.
  const HRESULT ole = ::OleInitialize(nullptr);
  // Lives until the dialog has closed: the callback hands its address on.
  std::vector<char> selection(initialFolder.begin(), initialFolder.end());
  selection.push_back('\0');

  BROWSEINFOA info = {};
  info.hwndOwner = owner;
  info.pidlRoot = nullptr;
  info.pszDisplayName = nullptr;
  info.lpszTitle = title.c_str();
  info.ulFlags = kBrowseFlags;
  info.lpfn = BrowseCallback;
  info.lParam = reinterpret_cast<LPARAM>(selection.data());

  std::string result;
  LPITEMIDLIST chosen = ::SHBrowseForFolderA(&info);
  if (chosen != nullptr) {
    result.assign(kResultSize, '\0');
    ::SHGetPathFromIDListA(chosen, result.data());
    ::CoTaskMemFree(chosen);
  }
  if (SUCCEEDED(ole)) ::OleUninitialize();
  return result;
}

}  // namespace veziv
