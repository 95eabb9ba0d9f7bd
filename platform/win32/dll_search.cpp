#include "platform/win32/dll_search.h"

namespace veziv::win32 {
namespace {

// Values of the system's headers, spelled out for systems whose headers
// predate them.
constexpr DWORD kSearchSystem32 = 0x00000800;  // LOAD_LIBRARY_SEARCH_SYSTEM32

}  // namespace

FARPROC KernelFunction(const char* name) {
  return ::GetProcAddress(::GetModuleHandleA("kernel32.dll"), name);
}

void RestrictDllSearch() {
  using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD);
  const auto setDefault = reinterpret_cast<SetDefaultDllDirectoriesFunction>(
      reinterpret_cast<void*>(KernelFunction("SetDefaultDllDirectories")));
  if (setDefault == nullptr || !setDefault(kSearchSystem32)) ::SetDllDirectoryW(L"");
}

HMODULE LoadSystemLibrary(const wchar_t* name) {
  const HMODULE module = ::LoadLibraryExW(name, nullptr, kSearchSystem32);
  if (module != nullptr) return module;
  // A system without the search flags refuses them: name the file by its
  // full path in the system folder instead (where the DLL is missing this
  // fails again). The names are the installer's own, a few characters long.
  wchar_t path[MAX_PATH + 16];
  const UINT length = ::GetSystemDirectoryW(path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return nullptr;
  path[length] = L'\\';
  ::lstrcpynW(path + length + 1, name, 15);
  return ::LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

}  // namespace veziv::win32
