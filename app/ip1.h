// IP1, the installer's one window object: it owns the installer state and
// the model of its controls, runs start-up, sets the interface language and
// answers the user's actions.
//
// Handlers never end the process themselves. Where the installer must end at
// once (second instance, missing rights, Cancel, a broken licence text) they
// return Next::EndProcess and unwind; the process entry or the window's
// message loop ends the process without running anything else.

#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/controls.h"
#include "app/install_state.h"
#include "app/mod_version.h"
#include "base/bytes.h"
#include "install/running_programs.h"

namespace veziv {

enum class Next {
  KeepRunning,  // carry on: wait for the user's next action
  EndProcess,   // end the process now, without a message
};

// The installer's exit status (README lists them for unattended use).
enum class ExitStatus : int {
  kInstalled = 0,
  kCancelled = 1,         // Cancel or a close request by the user
  kAnotherInstance = 2,   // a copy of the installer runs already
  kNotAdministrator = 3,  // no administrator rights
  kArchiveDamaged = 4,    // every payload failure
  kLicenceNotShown = 5,   // the licence text could not be put in its box
  kDirNotCreated = 6,     // unattended: the target folder cannot be created
  kProgramRunning = 7,    // unattended: a program of the target folder runs
  kInstallerGone = 8,     // unattended: the installer's own file is missing
  kNoWindow = 9,          // the window was to open where this build has none
};

// The two files of a payload that are obeyed rather than installed, as the
// installer unpacked them; nullopt where the payload brought none.
struct UnpackedScripts {
  std::optional<Bytes> RegistryTemplate;  // C3.reg
  std::optional<Bytes> LinkCommands;      // C3.iqv
};

// The option rows, by what each asks for (IsOptionOn). Rows 1 to 3 exist
// but are not offered: nothing acts on them.
inline constexpr int kOptionDesktopLink = 0;
inline constexpr int kOptionQuickLaunchLink = 1;
inline constexpr int kOptionStartMenuLink = 2;
inline constexpr int kOptionSendToLink = 3;
inline constexpr int kOptionProgramGroup = 4;
inline constexpr int kOptionStartProgram = 5;  // start Veziv_AR.exe after the installation
inline constexpr int kOptionRows = 6;

class IP1 {
 public:
  InstallState State;
  WindowControls Controls;
  ModVersion Version;
  RunningProgramCheck RunningPrograms;
  // What the process ends with once a handler returns Next::EndProcess.
  ExitStatus Exit = ExitStatus::kCancelled;

  // Start-up: single instance, rights, command line, language, texts; then
  // the silent installation or the visible window with its sound.
  Next Form_Load();

  // Reads the argument text into Silent and InstallDir.
  void ReadCommandLine(const std::u16string& arguments);
  // Fills in Program Files\Veziv_AR, in InstallDir and in the directory
  // box, when InstallDir holds fewer than 2 characters.
  void SetDefaultInstallDir();

  // Language list: takes the selected position as the language and applies it.
  Next Combo1_Click();
  Next Combo1_Change() { return Combo1_Click(); }
  // Selects list position `index`, which runs the list's handler as a user's
  // choice would; a position the list does not have selects nothing.
  Next SelectLanguageEntry(int index);
  // Puts the texts and licence of LangIndex on the controls and completes
  // the installer state. EndProcess only when the licence text was unpacked
  // but cannot be put into its box.
  Next ApplyLanguage();

  // Creates (the first time), places and labels the six option rows.
  void LayOutOptionRows();
  // Option row i (kOption...) is on.
  bool IsOptionOn(int i) const;
  // UiTexts(index), or the empty text where the array has no such entry.
  std::u16string UiText(int index) const;

  // User actions.
  void L1_Click(int Index);
  void L2_Click(int Index) { L1_Click(Index); }
  void Li1_Click();
  void Li2_Click() { Li1_Click(); }
  void Image1_Click();
  // Index 0 Begin, 1 Cancel; ignored while Busy.
  Next Command4_Click(std::int16_t Index);
  // Every close request is refused and handled as Cancel.
  Next Form_QueryUnload(bool& Cancel, std::int16_t UnloadMode);

  // Browse, around the folder dialog: the folder the dialog opens at, and
  // what a chosen folder makes of the directory box. An empty choice (the
  // user cancelled) changes nothing.
  std::u16string BrowseStartFolder() const;
  void TakeBrowsedFolder(const std::u16string& chosen);
  // Browse: the folder dialog over `Window` (the native window handle).
  void Command3_Click(std::uintptr_t Window);

  // The installation run. Ends the process (Next::EndProcess) after an
  // installation and after a damaged payload; returns Next::KeepRunning,
  // the state unchanged, when the folder cannot be created, a program of it
  // runs or the installer's own file is gone, so that the user can correct
  // that and begin again.
  Next RunInstall();
  // Fills in the registry template the payload brought (C3.reg, as it was
  // unpacked), writes it into the installation folder, or into a private
  // folder where others may write to that one, and imports it.
  void ApplyRegistryTemplate(const std::optional<Bytes>& Template);
  // Obeys the createlink lines of the link command file the payload brought
  // (C3.iqv, as it was unpacked) for the chosen language.
  void RunLinkCommands(const std::optional<Bytes>& Commands);

  // Shortcuts to `ProgramFile` (relative to InstallDir) on the desktop and
  // in the program group, as options 0 and 4 say.
  void CreateShortcuts(const std::u16string& ProgramFile, const std::u16string& Description);
};

}  // namespace veziv
