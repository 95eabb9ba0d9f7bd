// The installer state: the one record that start-up, the language step, the
// window's handlers and the installation run share.
//
// Exactly one exists, owned by the window object IP1 (app/ip1.h) for the
// life of the process. Every field starts empty; start-up and ApplyLanguage
// fill it in.

#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace veziv {

struct InstallState {
  // A Begin or Cancel action is running; further Begin, Cancel and close
  // requests are ignored meanwhile.
  bool Busy = false;
  // Target folder, without a trailing backslash.
  std::u16string InstallDir;
  // Full path of the installer's own executable; the payload is read from it.
  std::u16string SelfPath;
  // The Program Files folder, parent of the default installation folder.
  std::u16string ProgramFilesDir;
  // "Veziv_AR": default folder name, program group name, window caption.
  std::u16string ProgramName;
  // Silent mode was asked for on the command line.
  bool Silent = false;
  // Unattended mode ("/q"): messages go to a log instead of boxes, and a
  // silent installation that cannot go on ends instead of opening the window.
  bool Unattended = false;
  // Interface language: 1 Russian, 2 English, 3 German.
  std::int32_t LangIndex = 0;
  // Interface texts of the chosen language; indices 0 to 20 at least once
  // ApplyLanguage has run (0 caption, 1 folder dialog title, 14 completion).
  std::vector<std::u16string> UiTexts;
};

}  // namespace veziv
