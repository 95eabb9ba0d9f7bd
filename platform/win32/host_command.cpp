/*
 * Runs another program and waits for it to end, in one of two ways. RunHostProgram quotes each
 * UTF-8 argument into one wide command line, gives the child pipes for its standard input and for
 * its output and error together, writes `input` and collects everything the child prints.
 * RunShellCommand sets the given variables in this process's environment and hands the command to
 * cmd.exe without capturing anything. Both go through StartAndWait, which writes input, reads
 * output to its end, then waits for the exit code.
 */
#include "platform/host_command.h"

#include <windows.h>

namespace veziv {
namespace {

std::wstring Wide(const std::string& utf8) {
  if (utf8.empty()) return {};
  // The first call only measures the UTF-16 length; the second fills a string of exactly that
  // size. Empty input returns early because MultiByteToWideChar treats a zero length as an error.
  const int n =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

// One argument quoted so that the C runtime's splitting gives it back as it
// is: backslashes double only in front of a quote and at the end.
void AppendQuoted(std::wstring& line, const std::wstring& arg) {
  if (!line.empty()) line += L' ';
  // An empty argument must still be written as "" or it would vanish from the line.
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    line += arg;
    return;
  }
  line += L'"';
  std::size_t backslashes = 0;
  for (const wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Only backslashes that end up before a quote are doubled, plus one to escape it: a\"b becomes
    // a\\\"b, while C:\dir keeps its single backslash.
    line.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    line += c;
  }
  line.append(2 * backslashes, L'\\');
  line += L'"';
}

// Starts `line` with the given standard handles (inheritable) and waits.
HostCommandResult StartAndWait(std::wstring line, STARTUPINFOW* startup, HANDLE readOutput,
                               HANDLE writeInput, const std::string& input) {
  HostCommandResult result;
  PROCESS_INFORMATION process = {};
  const BOOL started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                      nullptr, startup, &process);
  // This process's copies of the child's ends are closed so the pipes end once the child exits.
  // Otherwise the output read below would never see its end.
  if (startup->dwFlags & STARTF_USESTDHANDLES) {
    CloseHandle(startup->hStdInput);
    CloseHandle(startup->hStdOutput);
  }
  if (!started) {
    if (writeInput != nullptr) CloseHandle(writeInput);
    if (readOutput != nullptr) CloseHandle(readOutput);
    return result;
  }
  result.started = true;
  if (writeInput != nullptr) {
    DWORD written = 0;
    if (!input.empty())
      WriteFile(writeInput, input.data(), static_cast<DWORD>(input.size()), &written, nullptr);
    // Closing the write end gives the child end of input.
    CloseHandle(writeInput);
  }
  if (readOutput != nullptr) {
    char buffer[4096];
    DWORD n = 0;
    while (ReadFile(readOutput, buffer, sizeof buffer, &n, nullptr) && n > 0)
      result.output.append(buffer, n);
    CloseHandle(readOutput);
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  result.status = static_cast<int>(code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return result;
}

}  // namespace

HostCommandResult RunHostProgram(const std::vector<std::string>& argv, const std::string& input) {
  if (argv.empty()) return {};
  std::wstring line;
  for (const std::string& a : argv) AppendQuoted(line, Wide(a));
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE inRead = nullptr, inWrite = nullptr, outRead = nullptr, outWrite = nullptr;
  if (!CreatePipe(&inRead, &inWrite, &inherit, 0)) return {};
  if (!CreatePipe(&outRead, &outWrite, &inherit, 0)) {
    CloseHandle(inRead);
    CloseHandle(inWrite);
    return {};
  }
  // The child inherits only its own ends.
  SetHandleInformation(inWrite, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = inRead;
  startup.hStdOutput = outWrite;
  // Output and error share one pipe, so `output` holds both, interleaved.
  startup.hStdError = outWrite;
  return StartAndWait(std::move(line), &startup, outRead, inWrite, input);
}

HostCommandResult RunShellCommand(const std::string& command, const HostEnvironment& environment) {
  // The variables stay set in this process after the call; cmd.exe inherits them because no
  // environment block is passed.
  for (const auto& [name, value] : environment)
    SetEnvironmentVariableW(Wide(name).c_str(), Wide(value).c_str());
  // cmd /s /c "..." takes everything between the outer quotes as it is.
  std::wstring line = L"cmd.exe /s /c \"" + Wide(command) + L"\"";
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  // There are no pipes here, so `output` stays empty and only `started` and `status` are filled.
  return StartAndWait(std::move(line), &startup, nullptr, nullptr, {});
}

}  // namespace veziv
