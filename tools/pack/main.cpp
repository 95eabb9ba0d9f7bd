// veziv-pack: builds installers and reads them back.

#include <cstdio>
#include <cstring>
#include <string>

#include "tools/pack/commands.h"
#include "veziv_version.h"

namespace {

// One subcommand: the exact name matched against argv[1], the line PrintUsage shows, and the
// function that gets the remaining arguments and returns the exit status.
struct Command {
  const char* name;
  const char* summary;
  int (*run)(const veziv::pack::Args&);
};

constexpr Command kCommands[] = {
    {"build", "pack a folder behind a stub into an installer", veziv::pack::Build},
    {"list", "list the files of an installer as the installer reads them", veziv::pack::List},
    {"verify",
     "check that an installer's payload reads, unpacks and walks to its end, "
     "and where its signature lies",
     veziv::pack::Verify},
    {"extract", "write an installer's files into a folder as the installer does",
     veziv::pack::Extract},
    {"unpack-member", "unpack one gzip member with the installer's own decoder",
     veziv::pack::UnpackMember},
};

void PrintUsage(std::FILE* to) {
  std::fprintf(to,
               "usage: veziv-pack COMMAND [ARGS...]\n       veziv-pack --version\n\ncommands:\n");
  // Each name is left-aligned in 14 columns, so the summaries line up.
  for (const Command& c : kCommands) std::fprintf(to, "  %-14s %s\n", c.name, c.summary);
  std::fprintf(to, "\n'veziv-pack COMMAND --help' describes one command.\n");
}

}  // namespace

int main(int argc, char** argv) {
  // Exit status 2 marks a wrong call, the same as an unknown command below.
  if (argc < 2) {
    std::fprintf(stderr, "veziv-pack: missing COMMAND (see 'veziv-pack --help')\n");
    return 2;
  }
  // Help and version are tested before the table, so they never reach a command.
  if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    PrintUsage(stdout);
    return 0;
  }
  if (std::strcmp(argv[1], "--version") == 0) {
    std::printf("veziv-pack %s\n", VEZIV_VERSION);
    return 0;
  }
  for (const Command& c : kCommands) {
    // Only the arguments after the command name are passed on, and the command's own return
    // becomes the exit status.
    if (std::strcmp(argv[1], c.name) == 0) return c.run(veziv::pack::Args(argv + 2, argv + argc));
  }
  std::fprintf(stderr, "veziv-pack: unknown command '%s' (see 'veziv-pack --help')\n", argv[1]);
  return 2;
}
