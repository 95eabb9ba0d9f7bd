// Other programs run by the command-line tools and waited for: the packer's
// signing step. Not part of Platform: the installer never runs a program
// and waits for its output, and its images carry none of this.

#pragma once

#include <string>
#include <utility>
#include <vector>

namespace veziv {

struct HostCommandResult {
  bool started = false;  // false: the program could not be found or started
  int status = -1;       // its exit status; -1 when it ended by a signal
  std::string output;    // standard output and standard error, interleaved
};

// Extra environment entries for the child (NAME, value).
using HostEnvironment = std::vector<std::pair<std::string, std::string>>;

// Runs `argv` (argv[0] looked up in PATH, the arguments passed as they are,
// no shell between), writes `input` to its standard input and closes it,
// collects what it prints, and waits for its end.
HostCommandResult RunHostProgram(const std::vector<std::string>& argv, const std::string& input);

// Runs `command` through the system's command interpreter (/bin/sh -c, or
// cmd /c on Windows) with `environment` added, its standard streams those
// of this process (it may ask the user for a PIN), and waits for its end.
HostCommandResult RunShellCommand(const std::string& command, const HostEnvironment& environment);

}  // namespace veziv
