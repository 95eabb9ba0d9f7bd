#include "platform/win32/process_start.h"

#include <windows.h>

namespace veziv::win32 {

std::uint32_t StartProgramFile(const char16_t* program, const std::u16string& commandLine,
                               int windowStyle) {
  // The wide calls take the paths exactly as the installer holds them.
  std::u16string line = commandLine;  // CreateProcessW writes into it
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = static_cast<WORD>(windowStyle);
  PROCESS_INFORMATION process = {};
  if (!::CreateProcessW(reinterpret_cast<const wchar_t*>(program),
                        reinterpret_cast<wchar_t*>(line.data()), nullptr, nullptr, FALSE, 0,
                        nullptr, nullptr, &startup, &process)) {
    return 0;
  }
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return process.dwProcessId;
}

}  // namespace veziv::win32
