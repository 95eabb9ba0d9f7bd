// What the driver is tested on: shows one message box per pair of arguments
// and then ends with the status given first.
//
//   veziv-box-demo.exe STATUS [ICON TEXT]...
//
// ICON is error, warning, information or none; TEXT may write CR and LF as
// \r and \n. Box N (from 1) has the title "Box N". The boxes have no owner,
// as the installer's do.

#include <windows.h>
// After windows.h:
#include <shellapi.h>

#include <cstdlib>
#include <string>

namespace {

UINT IconFlag(const std::wstring& name) {
  if (name == L"error") return MB_ICONERROR;
  if (name == L"warning") return MB_ICONWARNING;
  if (name == L"information") return MB_ICONINFORMATION;
  return 0;
}

std::wstring Unescape(const std::wstring& text) {
  std::wstring out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'\\' && i + 1 < text.size() && (text[i + 1] == L'r' || text[i + 1] == L'n')) {
      out += text[++i] == L'r' ? L'\r' : L'\n';
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  int count = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count);
  if (count < 2) return 100;
  int status = _wtoi(argv[1]);
  for (int i = 2; i + 1 < count; i += 2) {
    std::wstring title = L"Box " + std::to_wstring(i / 2);
    MessageBoxW(nullptr, Unescape(argv[i + 1]).c_str(), title.c_str(), MB_OK | IconFlag(argv[i]));
  }
  LocalFree(argv);
  return status;
}
