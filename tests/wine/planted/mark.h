/* Planted files of the hijack tests leave a mark beside themselves: a file
 * named after their own file with SUFFIX appended ("regedit.exe.ran",
 * "winmm.dll.loaded"). Never shipped. */
#pragma once

#include <windows.h>

static void LeaveMark(HMODULE module, const char* suffix) {
  char path[MAX_PATH + 16];
  DWORD length = GetModuleFileNameA(module, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return;
  lstrcpyA(path + length, suffix);
  HANDLE file =
      CreateFileA(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
}
