// The installer's command line: a silent flag and a target folder.
//
//   s, S, /s, -s, /silent       silent mode: the first "s" (any case) is the
//                               first or second character
//   d="X:\folder"               target folder; given last, it runs to the
//                               end of the line
//
// The character right after "d=" is skipped unseen: it is meant to be the
// opening quote, so an unquoted value loses its drive letter and is refused.

#pragma once

#include <string>
#include <string_view>

namespace veziv {

struct CommandLineRequest {
  bool Silent = false;
  // Expanded, drive-letter form; empty when absent or unusable.
  std::u16string InstallDir;
};

// `arguments` is the command line without the program's own path, untrimmed.
CommandLineRequest ParseCommandLine(std::u16string_view arguments);

}  // namespace veziv
