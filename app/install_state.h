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

// The entries of the interface text (InstallState::UiTexts), by what each
// is for. The captions 2 to 7 replace the designer's; 7 and the option
// texts follow one blank on their labels.
inline constexpr int kUiTextCaption = 0;            // start of the window caption
inline constexpr int kUiTextFolderDialogTitle = 1;  // title of the folder dialog
inline constexpr int kUiTextBrowseButton = 2;       // Command3
inline constexpr int kUiTextBeginButton = 3;        // Command4(0)
inline constexpr int kUiTextCancelButton = 4;       // Command4(1)
inline constexpr int kUiTextLicenceFrame = 5;       // Frame2
inline constexpr int kUiTextFolderFrame = 6;        // Frame1
inline constexpr int kUiTextAcceptLicence = 7;      // Li2
inline constexpr int kUiTextFirstOption = 8;        // option row i: this + i
inline constexpr int kUiTextCompletion = 14;        // the message after an installation
// The last entry there always is, empty where the text has none.
inline constexpr int kUiTextLast = 20;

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
  // Interface texts of the chosen language (the kUiText entries above);
  // indices 0 to kUiTextLast at least once ApplyLanguage has run.
  std::vector<std::u16string> UiTexts;
};

}  // namespace veziv
