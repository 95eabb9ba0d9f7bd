// The installation run: from the target folder to the started program.

#include <string_view>

#include "app/ip1.h"
#include "codec/gzip.h"
#include "install/file_set.h"
#include "install/link_commands.h"
#include "install/payload.h"
#include "install/private_folder.h"
#include "install/registry_template.h"
#include "install/start_file.h"
#include "platform/platform.h"
#include "shell/file_utils.h"
#include "shell/read_lines.h"
#include "shell/text.h"

namespace veziv {
namespace {

constexpr std::int32_t kDesktopIniAttributes = 0x26;  // hidden, system, archive
constexpr std::int32_t kFolderAttributes = 0x11;      // read-only, directory
// The special folder that is the Windows folder, home of the registry editor.
constexpr int kWindowsFolder = 0x24;

void ShowError(const std::u16string& text, const std::u16string& title) {
  Platform::Current().ShowMessage(text, title, kMbOk | kMbIconError);
}

Bytes AnsiBytes(std::u16string_view text) {
  const std::string ansi = Platform::Current().ToAnsi(text);
  return Bytes(ansi.begin(), ansi.end());
}

bool IsNamed(const FileRecord& record, std::u16string_view name) {
  return record.name.size() == name.size() && StartsWithNoCase(record.name, name);
}

// Reads, unpacks and writes the payload; true when at least one file of the
// set was written. Everything it holds, the unpacker and the unpacked set
// included, is released when it returns, before the installation goes on,
// but for the registry template and the link commands: those are obeyed as
// they were unpacked, never read back from a folder others may write to.
bool InstallPayload(const InstallState& state, const std::u16string& caption,
                    UnpackedScripts& scripts) {
  Bytes bytes;
  if (!ReadOwnPayload(state.SelfPath, bytes)) return false;
  Cls_GZip gzip;
  if (!gzip.UnPack(bytes)) return false;
  if (ExtractFileSet(bytes, state.InstallDir, caption) < 1) return false;
  // The records the extraction walked, walked again: it stopped where this
  // walk stops.
  FileSetReader reader(bytes);
  FileRecord record;
  while (reader.Next(record)) {
    const auto data = bytes.begin() + static_cast<std::ptrdiff_t>(record.dataOffset);
    const auto end = data + static_cast<std::ptrdiff_t>(record.DataSize());
    if (IsNamed(record, kRegistryTemplateName)) scripts.RegistryTemplate.emplace(data, end);
    if (IsNamed(record, kLinkCommandFileName)) scripts.LinkCommands.emplace(data, end);
  }
  return true;
}

}  // namespace

Next IP1::RunInstall() {
  const std::u16string caption = Controls.Form.Caption;
  const std::u16string folder = AddBackslash(State.InstallDir);
  const std::u16string root = StripTrailingBackslashes(State.InstallDir);
  Platform& system = Platform::Current();

  // Nothing is written through a link found inside the folder, and the
  // folders made for it are closed to all but administrators. The folder
  // itself must be a folder, not a link: one planted at its name would send
  // the installation, with administrator rights, wherever it points.
  system.ConfineChanges(root);
  // Lifted whichever way this ends: the folders held for the changes are let
  // go, and a later Begin confines to the folder it is given.
  struct Lift {
    Platform& system;
    ~Lift() { system.ConfineChanges(u""); }
  } lift{system};
  if (!CreateFolderTree(State.InstallDir) || system.IsLink(root)) {
    ShowError(u"Error create dir:\r\n" + State.InstallDir, caption);
    Exit = ExitStatus::kDirNotCreated;
    return Next::KeepRunning;
  }
  if (!RunningPrograms.CheckRunningPrograms(State.InstallDir)) {
    Exit = ExitStatus::kProgramRunning;
    return Next::KeepRunning;
  }
  if (!PathExists(State.SelfPath, false)) {
    ShowError(u"File not found:\r\n" + State.SelfPath, caption);
    Exit = ExitStatus::kInstallerGone;
    return Next::KeepRunning;
  }

  UnpackedScripts scripts;
  if (!InstallPayload(State, caption, scripts)) {
    ShowError(u"Archive incorrect or damaged!", caption);
    Exit = ExitStatus::kArchiveDamaged;
    return Next::EndProcess;
  }

  // The licence the user accepted and the language, beside the program;
  // SaveFile replaces them even when an earlier installation left them
  // read-only.
  SaveFile(folder + u"EULA.txt", AnsiBytes(Controls.Text1.Caption), -1, 0, 0);
  SaveFile(folder + u"Lang.ini", AnsiBytes(DecimalText(State.LangIndex)), -1, 0, 0);

  ApplyRegistryTemplate(scripts.RegistryTemplate);
  RunLinkCommands(scripts.LinkCommands);
  ForceDeleteFile(folder + std::u16string(kLinkCommandFileName));
  ForceDeleteFile(folder + std::u16string(kRegistryTemplateName));

  SetAttributes(folder + u"desktop.ini", kDesktopIniAttributes);
  SetAttributes(State.InstallDir, kFolderAttributes);

  system.ShowMessage(UiText(kUiTextCompletion), caption, kMbOk | kMbIconInformation);

  Controls.Form.Visible = false;
  system.ProcessPendingMessages();
  if (IsOptionOn(kOptionStartProgram)) {
    const std::u16string program = folder + u"Veziv_AR.exe";
    StartFile(program, u"", kStartNormal, program);
  }

  Exit = ExitStatus::kInstalled;
  return Next::EndProcess;
}

void IP1::ApplyRegistryTemplate(const std::optional<Bytes>& Template) {
  if (!Template || Template->empty() || Template->size() > kMaxRegistryTemplateSize) return;
  Platform& system = Platform::Current();
  const std::u16string text = system.FromAnsi(
      std::string_view(reinterpret_cast<const char*>(Template->data()), Template->size()));
  const Bytes filled = AnsiBytes(FillRegistryTemplate(text, State.InstallDir, system.Today()));

  // The editor imports with administrator rights whatever file it finds at
  // the path: in a folder others may write to, the filled template goes to
  // a fresh folder of its own that only administrators can change.
  const std::u16string root = StripTrailingBackslashes(State.InstallDir);
  std::u16string privateFolder;
  if (!system.OnlyAdministratorsWrite(root)) {
    privateFolder = CreatePrivateFolder();
    if (privateFolder.empty()) return;
  }
  const std::u16string regPath = AddBackslash(privateFolder.empty() ? root : privateFolder) +
                                 std::u16string(kRegistryTemplateName);
  if (SaveFile(regPath, filled, -1, 0, 0) != 0) {
    // The system's own editor, by its full path: an editor of the same name
    // beside the installer is never the one started.
    const std::u16string arguments = u"/s " + AddQuotes(regPath);
    const std::uint32_t editor =
        StartFile(AddBackslash(system.SpecialFolder(kWindowsFolder)) + u"regedit.exe", arguments,
                  kStartHidden, u"regedit.exe " + arguments);
    // The template is deleted right after the link commands: the editor
    // must have read it by then. An editor that hangs holds the
    // installation up for a minute at most.
    if (editor != 0) system.WaitForProcessEnd(editor, kRegistryEditorWaitMs);
  }
  if (!privateFolder.empty()) {
    ForceDeleteFile(regPath);
    system.RemoveFolder(privateFolder);
  }
}

void IP1::RunLinkCommands(const std::optional<Bytes>& Commands) {
  // As a command file is read: only one of 1 to 31,457,279 bytes.
  if (!Commands || Commands->empty() || Commands->size() >= kMaxLinesFileSize) return;
  const std::u16string text = Platform::Current().FromAnsi(
      std::string_view(reinterpret_cast<const char*>(Commands->data()), Commands->size()));
  for (const std::u16string& line : Split(text, DetectLineBreak(text))) {
    const std::optional<LinkCommand> command = ParseLinkCommand(line);
    if (command && command->Language == State.LangIndex) {
      CreateShortcuts(command->ProgramFile, command->Description);
    }
  }
}

}  // namespace veziv
