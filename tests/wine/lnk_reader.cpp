// lnk-reader FILE...: loads each shortcut file through the system's shell
// link object (IPersistFile::Load, then IShellLinkA) and prints what the
// shell reads from it, one "key=value" line each, in UTF-8:
//
//   file=C:\...\a.lnk
//   load=ok                    or load=failed 0x80004005 (nothing else then)
//   path=C:\...\a.exe          GetPath
//   idlist=C:\...\a.exe        the path the target's ID list names
//   workdir=...  arguments=...  description=...
//   icon=C:\...\a.exe,0        GetIconLocation
//   show=1                     GetShowCmd
//
// A test program of the Wine tests; never shipped.

#include <windows.h>
// After windows.h:
#include <fcntl.h>
#include <io.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string Utf8(const wchar_t* text, int length = -1) {
  const int needed = ::WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return std::string();
  std::string out(static_cast<std::size_t>(needed), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), needed, nullptr, nullptr);
  if (length < 0) out.pop_back();  // the NUL
  return out;
}

// An ANSI text as the program's code page reads it, in UTF-8.
std::string Utf8FromAnsi(const char* text) {
  const int needed = ::MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  if (needed <= 0) return std::string();
  std::vector<wchar_t> wide(static_cast<std::size_t>(needed));
  ::MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), needed);
  return Utf8(wide.data());
}

void Print(const char* key, const std::string& value) {
  std::string line = std::string(key) + "=" + value + "\n";
  std::fwrite(line.data(), 1, line.size(), stdout);
}

void Read(const wchar_t* file) {
  Print("file", Utf8(file));
  IShellLinkA* link = nullptr;
  IPersistFile* persist = nullptr;
  HRESULT result = ::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_IShellLinkA, reinterpret_cast<void**>(&link));
  if (SUCCEEDED(result)) {
    result = link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist));
  }
  if (SUCCEEDED(result)) result = persist->Load(file, STGM_READ);
  if (FAILED(result)) {
    char code[32];
    std::snprintf(code, sizeof code, "failed 0x%08lx", static_cast<unsigned long>(result));
    Print("load", code);
  } else {
    Print("load", "ok");
    // Descriptions may be longer than a path.
    static char buffer[8192];
    buffer[0] = '\0';
    link->GetPath(buffer, sizeof buffer, nullptr, 0);
    Print("path", Utf8FromAnsi(buffer));

    std::string idList;
    LPITEMIDLIST items = nullptr;
    if (SUCCEEDED(link->GetIDList(&items)) && items != nullptr) {
      char path[MAX_PATH] = "";
      if (::SHGetPathFromIDListA(items, path)) idList = Utf8FromAnsi(path);
      ::CoTaskMemFree(items);
    }
    Print("idlist", idList);

    buffer[0] = '\0';
    link->GetWorkingDirectory(buffer, sizeof buffer);
    Print("workdir", Utf8FromAnsi(buffer));
    buffer[0] = '\0';
    link->GetArguments(buffer, sizeof buffer);
    Print("arguments", Utf8FromAnsi(buffer));
    buffer[0] = '\0';
    link->GetDescription(buffer, sizeof buffer);
    Print("description", Utf8FromAnsi(buffer));
    buffer[0] = '\0';
    int icon = 0;
    link->GetIconLocation(buffer, sizeof buffer, &icon);
    Print("icon", Utf8FromAnsi(buffer) + "," + std::to_string(icon));
    int show = 0;
    link->GetShowCmd(&show);
    Print("show", std::to_string(show));
  }
  if (persist != nullptr) persist->Release();
  if (link != nullptr) link->Release();
}

}  // namespace

int main() {
  // File names come as UTF-16 so that any name reaches Load as it is.
  int count = 0;
  wchar_t** args = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (args == nullptr || count < 2) {
    std::fprintf(stderr, "usage: lnk-reader FILE...\n");
    return 2;
  }
  // Lines end in LF alone, as on the host that reads them.
  _setmode(_fileno(stdout), _O_BINARY);
  if (FAILED(::CoInitialize(nullptr))) return 1;
  for (int i = 1; i < count; ++i) Read(args[i]);
  ::CoUninitialize();
  ::LocalFree(args);
  std::fflush(stdout);
  return 0;
}
