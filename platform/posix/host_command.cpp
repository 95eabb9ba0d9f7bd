/*
 * Runs host programs as child processes. RunHostProgram finds argv[0] through PATH, feeds it the
 * given input through one pipe and collects its standard output and error from another until end
 * of file, then reaps it. RunShellCommand runs a command line through /bin/sh -c with this
 * process's environment plus overrides, waiting without capturing output. Both report through
 * HostCommandResult whether the child started and its exit status.
 */
#include "platform/host_command.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/posix/write_all.h"

extern char** environ;

namespace veziv {
namespace {

// The exit status, -1 for a signal.
int WaitFor(pid_t pid) {
  int status = 0;
  // Only an interrupted wait is retried; any other failure also reports -1.
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Pointers into the strings of `argv`, ended by the null entry exec needs; they are valid only
// while `argv` lives unchanged.
std::vector<char*> ArgvOf(const std::vector<std::string>& argv) {
  std::vector<char*> out;
  for (const std::string& a : argv) out.push_back(const_cast<char*>(a.c_str()));
  out.push_back(nullptr);
  return out;
}

}  // namespace

HostCommandResult RunHostProgram(const std::vector<std::string>& argv, const std::string& input) {
  HostCommandResult result;
  if (argv.empty()) return result;
  int in[2], out[2];
  if (::pipe2(in, O_CLOEXEC) != 0) return result;
  if (::pipe2(out, O_CLOEXEC) != 0) {
    ::close(in[0]), ::close(in[1]);
    return result;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, out[1], 2);
  pid_t pid = 0;
  std::vector<char*> args = ArgvOf(argv);
  const int spawned = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  // The parent drops the child's pipe ends: with out[1] still open here, the read loop below would
  // never see end of file.
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  ::close(out[1]);
  if (spawned != 0) {
    ::close(in[1]);
    ::close(out[0]);
    return result;
  }
  result.started = true;
  // A child that ends without reading its input must not end this process.
  struct sigaction ignore = {}, previous = {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &previous);
  // The input is a password at most: it fits the pipe, so writing it all
  // before reading cannot wait on the child's output.
  posix::WriteAll(in[1], input.data(), input.size());
  ::close(in[1]);
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(out[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    // End of file comes once every holder of out[1], the child and any children it passed it to,
    // has closed it.
    if (n <= 0) break;
    result.output.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(out[0]);
  ::sigaction(SIGPIPE, &previous, nullptr);
  result.status = WaitFor(pid);
  return result;
}

HostCommandResult RunShellCommand(const std::string& command, const HostEnvironment& environment) {
  HostCommandResult result;
  std::vector<std::string> entries;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    bool replaced = false;
    // An entry whose name is overridden is dropped: {"PATH", "/x"} drops "PATH=/usr/bin", and
    // "PATH=/x" is appended below.
    for (const auto& [name, value] : environment) replaced |= entry.rfind(name + "=", 0) == 0;
    if (!replaced) entries.push_back(entry);
  }
  for (const auto& [name, value] : environment) entries.push_back(name + "=" + value);
  std::vector<char*> env = ArgvOf(entries);
  std::vector<std::string> argv = {"/bin/sh", "-c", command};
  std::vector<char*> args = ArgvOf(argv);
  pid_t pid = 0;
  if (::posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), env.data()) != 0) return result;
  result.started = true;
  result.status = WaitFor(pid);
  return result;
}

}  // namespace veziv
