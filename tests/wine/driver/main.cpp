// veziv-driver: runs a program and operates its windows from outside, the
// way a user would, writing what it sees as a transcript on standard output.
//
//   veziv-driver.exe [--timeout SECONDS] [--script FILE] [-c COMMAND]...
//                    PROGRAM [ARGUMENT-TEXT]
//
// ARGUMENT-TEXT is put after the quoted PROGRAM unchanged. Without commands
// the script is "wait-exit": every message box is recorded and answered with
// OK until the program ends. The commands are listed in session.h.

#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h:
#include <shellapi.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "session.h"
#include "transcript.h"

namespace {

int Usage() {
  std::fputs(
      "usage: veziv-driver.exe [--timeout SECONDS] [--script FILE] [-c COMMAND]... PROGRAM "
      "[ARGUMENT-TEXT]\n",
      stderr);
  return 64;
}

}  // namespace

int main() {
  // Lines end in LF alone, whatever reads them.
  _setmode(_fileno(stdout), _O_BINARY);
  int count = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::wstring> args(argv + 1, argv + count);
  LocalFree(argv);

  DWORD timeoutMs = 60000;
  std::vector<std::string> commands;
  size_t i = 0;
  for (; i < args.size(); ++i) {
    const std::wstring& arg = args[i];
    if (arg == L"--timeout" && i + 1 < args.size()) {
      timeoutMs = static_cast<DWORD>(_wtof(args[++i].c_str()) * 1000);
    } else if (arg == L"--script" && i + 1 < args.size()) {
      std::ifstream file(args[++i].c_str(), std::ios::binary);
      if (!file) {
        std::fprintf(stderr, "veziv-driver: cannot read %s\n", driver::ToUtf8(args[i]).c_str());
        return 64;
      }
      std::string line;
      while (std::getline(file, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] != '#') commands.push_back(line);
      }
    } else if (arg == L"-c" && i + 1 < args.size()) {
      commands.push_back(driver::ToUtf8(args[++i]));
    } else {
      break;
    }
  }
  if (i >= args.size()) return Usage();
  std::wstring commandLine = L"\"" + args[i] + L"\"";
  if (i + 1 < args.size()) commandLine += L" " + args[i + 1];
  if (commands.empty()) commands.push_back("wait-exit");

  driver::Session session(timeoutMs);
  if (!session.Start(commandLine)) {
    driver::Emit({"error", "cannot start", driver::Escape(driver::ToUtf8(commandLine))});
    return 1;
  }
  return session.Run(commands);
}
