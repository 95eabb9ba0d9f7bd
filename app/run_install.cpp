// The installation run: from the target folder to the started program.

#include <string_view>

#include "app/ip1.h"
#include "codec/gzip.h"
#include "install/file_set.h"
#include "install/link_commands.h"
#include "install/payload.h"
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

void ShowError(const std::u16string& text, const std::u16string& title) {
  Platform::Current().ShowMessage(text, title, kMbOk | kMbIconError);
}

Bytes AnsiBytes(std::u16string_view text) {
  const std::string ansi = Platform::Current().ToAnsi(text);
  return Bytes(ansi.begin(), ansi.end());
}

// Reads, unpacks and writes the payload; true when at least one file of the
// set was written. Everything it holds, the unpacker and the unpacked set
// included, is released when it returns, before the installation goes on.
bool InstallPayload(const InstallState& state, const std::u16string& caption) {
  Bytes bytes;
  if (!ReadPayload(state.SelfPath, bytes)) return false;
  Cls_GZip gzip;
  if (!gzip.UnPack(bytes)) return false;
  return ExtractFileSet(bytes, state.InstallDir, caption) >= 1;
}

}  // namespace

Next IP1::RunInstall() {
  const std::u16string caption = Controls.Form.Caption;
  const std::u16string folder = AddBackslash(State.InstallDir);

  if (!CreateFolderTree(State.InstallDir)) {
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

  if (!InstallPayload(State, caption)) {
    ShowError(u"Archive incorrect or damaged!", caption);
    Exit = ExitStatus::kArchiveDamaged;
    return Next::EndProcess;
  }

  // The licence the user accepted and the language, beside the program;
  // SaveFile replaces them even when an earlier installation left them
  // read-only.
  SaveFile(folder + u"EULA.txt", AnsiBytes(Controls.Text1.Caption), -1, 0, 0);
  SaveFile(folder + u"Lang.ini", AnsiBytes(DecimalText(State.LangIndex)), -1, 0, 0);

  ApplyRegistryTemplate();
  RunLinkCommands();
  ForceDeleteFile(folder + std::u16string(kLinkCommandFileName));
  ForceDeleteFile(folder + std::u16string(kRegistryTemplateName));

  SetAttributes(folder + u"desktop.ini", kDesktopIniAttributes);
  SetAttributes(State.InstallDir, kFolderAttributes);

  Platform& system = Platform::Current();
  system.ShowMessage(UiText(kUiTextCompletion), caption, kMbOk | kMbIconInformation);

  Controls.Form.Visible = false;
  system.ProcessPendingMessages();
  if (IsOptionOn(kOptionStartProgram)) StartFile(folder + u"Veziv_AR.exe", kStartNormal);

  Exit = ExitStatus::kInstalled;
  return Next::EndProcess;
}

void IP1::ApplyRegistryTemplate() {
  const std::u16string regPath =
      AddBackslash(State.InstallDir) + std::u16string(kRegistryTemplateName);
  if (!PathExists(regPath, false)) return;
  Bytes bytes;
  if (LoadFile(regPath, bytes, true, kMaxRegistryTemplateSize) <= 0) return;

  Platform& system = Platform::Current();
  const std::u16string text =
      system.FromAnsi(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  const std::u16string filled = FillRegistryTemplate(text, State.InstallDir, system.Today());
  if (SaveFile(regPath, AnsiBytes(filled), -1, 0, 0) == 0) return;

  const std::uint32_t editor = StartFile(u"regedit.exe /s " + AddQuotes(regPath), kStartHidden);
  // The template is deleted right after the link commands: the editor must
  // have read it by then. An editor that hangs holds the installation up
  // for a minute at most.
  if (editor != 0) system.WaitForProcessEnd(editor, kRegistryEditorWaitMs);
}

void IP1::RunLinkCommands() {
  const std::u16string cmdPath =
      AddBackslash(State.InstallDir) + std::u16string(kLinkCommandFileName);
  if (!PathExists(cmdPath, false)) return;
  std::vector<std::u16string> lines;
  const std::int32_t last = ReadLines(cmdPath, lines);
  for (std::int32_t i = 0; i <= last; ++i) {
    const std::optional<LinkCommand> command = ParseLinkCommand(lines[static_cast<std::size_t>(i)]);
    if (command && command->Language == State.LangIndex) {
      CreateShortcuts(command->ProgramFile, command->Description);
    }
  }
}

}  // namespace veziv
