// This process (its command line, environment and executable), the
// programs it starts, and the process list, read from /proc.

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "base/text.h"
#include "platform/posix/host_paths.h"
#include "platform/posix/posix_platform.h"
#include "platform/posix/windows_command_line.h"

extern char** environ;

namespace veziv::posix {
namespace {

std::optional<std::string> ReadSmallFile(const char* path) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string data;
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
    data.append(buffer, static_cast<std::size_t>(n));
  ::close(fd);
  if (n < 0) return std::nullopt;
  return data;
}

std::optional<std::string> ReadLink(const std::string& path) {
  char buffer[4096];
  const ssize_t n = ::readlink(path.c_str(), buffer, sizeof buffer - 1);
  if (n <= 0) return std::nullopt;
  std::string target(buffer, static_cast<std::size_t>(n));
  constexpr std::string_view kDeleted = " (deleted)";
  if (target.size() > kDeleted.size() &&
      target.compare(target.size() - kDeleted.size(), kDeleted.size(), kDeleted) == 0) {
    target.resize(target.size() - kDeleted.size());
  }
  return target;
}

std::vector<std::string> SplitNul(const std::string& data) {
  std::vector<std::string> parts;
  std::size_t pos = 0;
  while (pos < data.size()) {
    std::size_t end = data.find('\0', pos);
    if (end == std::string::npos) end = data.size();
    parts.push_back(data.substr(pos, end - pos));
    pos = end + 1;
  }
  return parts;
}

bool IsRegularFile(const std::string& host) {
  struct stat st;
  return ::stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool LooksLikeWindowsPath(std::u16string_view path) {
  return (path.size() >= 2 && path[1] == u':') || path.find(u'\\') != std::u16string_view::npos;
}

std::optional<std::string> FindOnPath(const char* program) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return std::nullopt;
  std::string list = path;
  std::size_t pos = 0;
  while (pos <= list.size()) {
    std::size_t end = list.find(':', pos);
    if (end == std::string::npos) end = list.size();
    const std::string folder = list.substr(pos, end - pos);
    if (!folder.empty()) {
      const std::string candidate = folder + "/" + program;
      if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    pos = end + 1;
  }
  return std::nullopt;
}

// The executable name as a Windows snapshot would show it: for a Windows
// program run by Wine its .exe (Wine puts the Windows path of the program
// in argv[0]), for anything else the base name of the executable.
std::u16string ProcessName(const std::string& procDir) {
  const std::optional<std::string> cmdline = ReadSmallFile((procDir + "/cmdline").c_str());
  if (cmdline && !cmdline->empty()) {
    const std::string argv0 = cmdline->substr(0, cmdline->find('\0'));
    const std::u16string program = FromUtf8(argv0);
    if (EndsWithNoCase(program, u".exe")) {
      const std::size_t slash = program.find_last_of(u"\\/");
      return slash == std::u16string::npos ? program : program.substr(slash + 1);
    }
  }
  if (const std::optional<std::string> exe = ReadLink(procDir + "/exe")) {
    return FromUtf8(HostBaseName(*exe));
  }
  // Other users' processes and kernel threads: the kernel's short name.
  std::optional<std::string> comm = ReadSmallFile((procDir + "/comm").c_str());
  if (!comm) return std::u16string();
  while (!comm->empty() && comm->back() == '\n') comm->pop_back();
  return FromUtf8(*comm);
}

}  // namespace

// A Unix shell has already split the command line; the arguments are
// joined again with single blanks and otherwise left as they are, so a
// Windows command line is best passed as one quoted argument:
//   ./setup '/s d="D:\Apps\Tool"'
std::u16string PosixPlatform::CommandLineArguments() {
  const std::optional<std::string> data = ReadSmallFile("/proc/self/cmdline");
  if (!data) return std::u16string();
  const std::vector<std::string> argv = SplitNul(*data);
  std::string joined;
  for (std::size_t i = 1; i < argv.size(); ++i) {
    if (i > 1) joined += ' ';
    joined += argv[i];
  }
  return FromUtf8(joined);
}

std::u16string PosixPlatform::EnvironmentEntry(int index) {
  if (index < 1 || environ == nullptr) return std::u16string();
  for (int i = 1; environ[i - 1] != nullptr; ++i) {
    if (i == index) return FromUtf8(environ[i - 1]);
  }
  return std::u16string();
}

std::u16string PosixPlatform::ExecutableFolder() {
  const std::optional<std::string> exe = ReadLink("/proc/self/exe");
  if (!exe) return std::u16string();
  const std::size_t slash = exe->rfind('/');
  const std::string folder = slash == 0 || slash == std::string::npos ? "/" : exe->substr(0, slash);
  return ToWindowsPath(folder);
}

std::u16string PosixPlatform::ExecutableBaseName() {
  const std::optional<std::string> exe = ReadLink("/proc/self/exe");
  if (!exe) return std::u16string();
  std::string name = HostBaseName(*exe);
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return FromUtf8(name);
}

std::optional<std::vector<ProcessEntry>> PosixPlatform::ProcessSnapshot() {
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return std::nullopt;
  std::vector<ProcessEntry> processes;
  while (const dirent* item = ::readdir(proc)) {
    char* end = nullptr;
    const unsigned long pid = std::strtoul(item->d_name, &end, 10);
    if (end == item->d_name || *end != '\0') continue;
    const std::string base = std::string("/proc/") + item->d_name;
    std::u16string name = ProcessName(base);
    if (name.empty()) continue;  // gone meanwhile
    processes.push_back(ProcessEntry{static_cast<std::uint32_t>(pid), std::move(name)});
  }
  ::closedir(proc);
  return processes;
}

std::uint32_t PosixPlatform::CurrentProcessId() {
  return static_cast<std::uint32_t>(::getpid());
}

std::uint32_t PosixPlatform::StartProcess(const std::u16string& commandLine, int /*windowStyle*/) {
  std::u16string program;
  std::u16string rest;
  const std::u16string line = TrimSpaces(commandLine);
  if (line.empty()) return 0;
  if (line[0] != u'"') {
    // An unquoted program path may hold blanks: like CreateProcessA, take
    // the shortest leading part that names an existing file.
    for (std::size_t end = line.find(u' ');; end = line.find(u' ', end + 1)) {
      const std::u16string candidate = line.substr(0, end);
      for (const std::u16string& name : {candidate, candidate + u".exe"}) {
        if (!LooksLikeWindowsPath(name)) continue;
        const std::optional<std::string> host = ToHostPath(name);
        if (host && IsRegularFile(*host)) {
          program = candidate;
          rest = end == std::u16string::npos ? std::u16string() : line.substr(end + 1);
          break;
        }
      }
      if (!program.empty() || end == std::u16string::npos) break;
    }
  }
  std::vector<std::u16string> args;
  if (program.empty()) {
    args = SplitCommandLine(line);
    if (args.empty()) return 0;
    program = args.front();
    args.erase(args.begin());
  } else {
    args = SplitCommandLine(rest);
  }

  if (LooksLikeWindowsPath(program)) {
    // CreateProcessA fails at once on a program file that is not there;
    // so does this, rather than leaving Wine to fail in the background.
    const std::optional<std::string> host = ToHostPath(program);
    const std::optional<std::string> withExe = ToHostPath(program + u".exe");
    if (!(host && IsRegularFile(*host)) && !(withExe && IsRegularFile(*withExe))) return 0;
  }

  std::vector<std::string> argv;
  const std::optional<std::string> wine =
      EndsWithNoCase(program, u".exe") ? FindOnPath("wine") : std::nullopt;
  if (wine) {
    // Wine resolves the Windows path against its own prefix.
    argv.push_back(*wine);
    argv.push_back(ToUtf8(program));
  } else if (LooksLikeWindowsPath(program)) {
    const std::optional<std::string> host = ToHostPath(program);
    if (!host) return 0;
    argv.push_back(*host);
  } else {
    argv.push_back(ToUtf8(program));
  }
  for (const std::u16string& arg : args) argv.push_back(ToUtf8(arg));

  std::vector<char*> pointers;
  for (std::string& arg : argv) pointers.push_back(arg.data());
  pointers.push_back(nullptr);
  pid_t pid = 0;
  if (::posix_spawnp(&pid, pointers[0], nullptr, nullptr, pointers.data(), environ) != 0) return 0;
  return static_cast<std::uint32_t>(pid);
}

bool PosixPlatform::WaitForProcessEnd(std::uint32_t pid, std::uint32_t timeoutMs) {
  // Our own children are reaped here; anything else is watched until it
  // leaves the process table.
  const pid_t child = static_cast<pid_t>(pid);
  for (std::uint32_t waited = 0;; waited += 10) {
    int status = 0;
    const pid_t done = ::waitpid(child, &status, WNOHANG);
    if (done == child) return true;
    if (done < 0 && ::kill(child, 0) != 0 && errno == ESRCH) return true;
    if (waited >= timeoutMs) return false;
    ::usleep(10000);
  }
}

}  // namespace veziv::posix
