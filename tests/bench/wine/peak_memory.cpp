// peak_memory: runs one program, waits for it and prints on standard output
//
//   exit=CODE peak_working_set=BYTES peak_pagefile=BYTES wall_ms=MS
//
// The command line of the program is taken from the environment variable
// VEZIV_RUN when it is set, otherwise from the rest of this program's own
// command line. The variable passes the text unchanged; Wine's translation
// of Unix arguments would escape the double quotes of d="C:\X".
//
// The child's counters are read while it runs: once it has ended, Wine no
// longer has the Unix process whose peak it reports. The peak only grows, so
// the last reading before the end is the figure, short of what the last few
// milliseconds add.

#include <windows.h>
// psapi.h needs the types of windows.h.
#include <psapi.h>

#include <cstdio>
#include <cwchar>

namespace {

// This program's command line without its own name.
wchar_t* RestOfCommandLine() {
  wchar_t* p = GetCommandLineW();
  if (*p == L'"') {
    ++p;
    while (*p != L'\0' && *p != L'"') ++p;
    if (*p == L'"') ++p;
  } else {
    while (*p != L'\0' && *p != L' ' && *p != L'\t') ++p;
  }
  while (*p == L' ' || *p == L'\t') ++p;
  return p;
}

}  // namespace

int main() {
  static wchar_t commandLine[32768];
  if (GetEnvironmentVariableW(L"VEZIV_RUN", commandLine, 32768) == 0) {
    std::wcsncpy(commandLine, RestOfCommandLine(), 32767);
  }
  if (commandLine[0] == L'\0') {
    std::fprintf(stderr, "usage: peak_memory PROGRAM [ARGS] (or VEZIV_RUN=command line)\n");
    return 2;
  }

  STARTUPINFOW si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  LARGE_INTEGER frequency, start, end;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  if (!CreateProcessW(nullptr, commandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                      &pi)) {
    std::fprintf(stderr, "peak_memory: cannot start the program (error %lu)\n", GetLastError());
    return 2;
  }
  CloseHandle(pi.hThread);

  SIZE_T peakWorkingSet = 0, peakPagefile = 0;
  for (;;) {
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    if (GetProcessMemoryInfo(pi.hProcess, &counters, sizeof counters)) {
      if (counters.PeakWorkingSetSize > peakWorkingSet)
        peakWorkingSet = counters.PeakWorkingSetSize;
      if (counters.PeakPagefileUsage > peakPagefile) peakPagefile = counters.PeakPagefileUsage;
    }
    if (WaitForSingleObject(pi.hProcess, 5) != WAIT_TIMEOUT) break;
  }
  QueryPerformanceCounter(&end);
  const unsigned long long wall = (end.QuadPart - start.QuadPart) * 1000 / frequency.QuadPart;
  DWORD code = 0;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hProcess);
  std::printf("exit=%lu peak_working_set=%lu peak_pagefile=%lu wall_ms=%llu\n", code,
              static_cast<unsigned long>(peakWorkingSet), static_cast<unsigned long>(peakPagefile),
              wall);
  return 0;
}
