#include "app/ip1.h"

#include <array>
#include <string_view>
#include <utility>

#include "app/command_line.h"
#include "app/mod_lang.h"
#include "codec/gzip.h"
#include "install/payload.h"
#include "platform/platform.h"
#include "shell/file_utils.h"
#include "shell/path_tokens.h"
#include "shell/text.h"

namespace veziv {
namespace {

// Rows 1 to 3 (kOptionQuickLaunchLink, kOptionStartMenuLink,
// kOptionSendToLink) are not offered.
constexpr std::array<bool, kOptionRows> kOptionShown = {true, false, false, false, true, true};
constexpr int kOptionRowGap = 60;

// The resources are ANSI text in the system's code page. Converting bytes
// that are not empty must give some text; an empty result means the
// conversion itself failed.
bool AnsiToText(const Bytes& bytes, std::u16string& text) {
  text = Platform::Current().FromAnsi(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  return bytes.empty() || !text.empty();
}

// Resource "CUSTOM" `number`, cut before its trailer and unpacked; false
// when it is missing, has no trailer or does not unpack.
bool UnpackTextResource(Cls_GZip& gz, int number, Bytes& bytes) {
  std::optional<Bytes> resource = Platform::Current().Resource(u"CUSTOM", number);
  if (!resource) return false;
  bytes = std::move(*resource);
  if (!CutAtTrailer(bytes)) return false;
  return gz.UnPack(bytes);
}

void Toggle(Control& box) {
  // Not an assignment from a literal: GCC 12 at -O3 takes that for an
  // overlapping copy (-Wrestrict).
  if (box.Caption.empty()) {
    box.Caption.push_back(u'V');
  } else {
    box.Caption.clear();
  }
}

}  // namespace

Next IP1::Form_Load() {
  Platform& system = Platform::Current();
  if (!system.ClaimSingleInstance()) {
    Exit = ExitStatus::kAnotherInstance;
    return Next::EndProcess;
  }

  Version.ReadOsVersion();
  if (!Version.IsAdministrator()) {
    const std::u16string base = system.ExecutableBaseName();
    system.ShowMessage(u"Please start " + AddQuotes(base) + u" from Administrator!", base,
                       kMbOk | kMbIconError);
    Exit = ExitStatus::kNotAdministrator;
    return Next::EndProcess;
  }

  ReadCommandLine(system.CommandLineArguments());
  State.LangIndex = DetectLanguage();

  Controls.Combo1.List = {u"Russian", u"English", u"Deutsch"};
  if (SelectLanguageEntry(State.LangIndex - 1) == Next::EndProcess) return Next::EndProcess;
  if (ApplyLanguage() == Next::EndProcess) return Next::EndProcess;

  if (State.Silent) {
    SetDefaultInstallDir();
    if (RunInstall() == Next::EndProcess) return Next::EndProcess;
    // Nobody would answer the window: end with the reason RunInstall gave.
    if (State.Unattended) return Next::EndProcess;
  } else {
    Controls.Form.Visible = true;
    PlayResourceSound(1);
  }
  // After a silent installation that returned early the window opens too,
  // without the sound.
  Controls.Form.Visible = true;
  return Next::KeepRunning;
}

void IP1::ReadCommandLine(const std::u16string& arguments) {
  CommandLineRequest request = ParseCommandLine(arguments);
  State.Silent = request.Silent;
  State.InstallDir = std::move(request.InstallDir);
}

void IP1::SetDefaultInstallDir() {
  if (State.InstallDir.size() >= 2) return;
  State.InstallDir = AddBackslash(State.ProgramFilesDir) + State.ProgramName;
  Controls.Text2.Caption = State.InstallDir;
}

Next IP1::SelectLanguageEntry(int index) {
  const int entries = static_cast<int>(Controls.Combo1.List.size());
  Controls.Combo1.ListIndex = index >= 0 && index < entries ? index : -1;
  return Combo1_Click();
}

Next IP1::Combo1_Click() {
  const ComboBox& list = Controls.Combo1;
  if (list.List.empty() || list.ListIndex < 0) return Next::KeepRunning;
  State.LangIndex = list.ListIndex + 1;
  return ApplyLanguage();
}

Next IP1::ApplyLanguage() {
  Platform& system = Platform::Current();
  // One unpacker serves the interface texts and the licence.
  Cls_GZip gz;

  {
    // A text that is missing or broken keeps the previous language's texts
    // (or none at the first run): the designer captions then stay.
    Bytes bytes;
    std::u16string text;
    if (UnpackTextResource(gz, 100 + State.LangIndex, bytes) && AnsiToText(bytes, text)) {
      State.UiTexts = Split(text, u"\r\n");
    }
  }

  // Too short a text to hold the last of them leaves the six captions alone.
  if (StringArrayUBound(State.UiTexts) >= kUiTextAcceptLicence) {
    Controls.Command3.Caption = State.UiTexts[kUiTextBrowseButton];
    Controls.Command4[0].Caption = State.UiTexts[kUiTextBeginButton];
    Controls.Command4[1].Caption = State.UiTexts[kUiTextCancelButton];
    Controls.Frame2.Caption = State.UiTexts[kUiTextLicenceFrame];
    Controls.Frame1.Caption = State.UiTexts[kUiTextFolderFrame];
    Controls.Li2.Caption = u" " + State.UiTexts[kUiTextAcceptLicence];
  }
  if (StringArrayUBound(State.UiTexts) < kUiTextLast) State.UiTexts.resize(kUiTextLast + 1);

  State.ProgramFilesDir = ExpandPathTokens(u"%26h%");
  State.ProgramName = u"Veziv_AR";
  Controls.Form.Caption = State.UiTexts[kUiTextCaption] + u" " + State.ProgramName;
  State.SelfPath = ResolveAppPath(system.ExecutableBaseName() + u".exe");
  SetDefaultInstallDir();
  LayOutOptionRows();

  Bytes bytes;
  if (UnpackTextResource(gz, 200 + State.LangIndex, bytes)) {
    // The licence is what the user accepts: a text that cannot be shown
    // whole must not be shown at all.
    std::u16string licence;
    if (!AnsiToText(bytes, licence)) {
      Exit = ExitStatus::kLicenceNotShown;
      return Next::EndProcess;
    }
    Controls.Text1.Caption = std::move(licence);
  }
  return Next::KeepRunning;
}

void IP1::LayOutOptionRows() {
  ControlArray& boxes = Controls.L1;
  ControlArray& texts = Controls.L2;
  for (int i = 0; i < kOptionRows; ++i) {
    const bool shown = kOptionShown[static_cast<std::size_t>(i)];
    if (i > 0) {
      boxes.Load(i);
      texts.Load(i);
      if (shown) {
        boxes[i].Top = boxes[i - 1].Top + boxes[i - 1].Height + kOptionRowGap;
        boxes[i].Visible = true;
        texts[i].Top = boxes[i].Top;
        texts[i].Visible = true;
      } else {
        // Hidden rows lie under the row above and take no room.
        boxes[i].Top = boxes[i - 1].Top;
        texts[i].Top = boxes[i].Top;
      }
    }
    if (shown) {
      std::u16string& caption = texts[i].Caption;
      caption.assign(1, u' ');
      caption += UiText(kUiTextFirstOption + i);
    }
  }
}

bool IP1::IsOptionOn(int i) const {
  return Controls.L1.Exists(i) && !Controls.L1[i].Caption.empty();
}

std::u16string IP1::UiText(int index) const {
  if (index < 0 || index > StringArrayUBound(State.UiTexts)) return u"";
  return State.UiTexts[static_cast<std::size_t>(index)];
}

void IP1::L1_Click(int Index) {
  if (Controls.L1.Exists(Index)) Toggle(Controls.L1[Index]);
}

void IP1::Li1_Click() {
  Toggle(Controls.Li1);
  Controls.Command4[0].Visible = !Controls.Li1.Caption.empty();
}

void IP1::Image1_Click() {
  PlayResourceSound(1);
}

Next IP1::Command4_Click(std::int16_t Index) {
  if (State.Busy) return Next::KeepRunning;
  State.Busy = true;
  if (Index == 0) {
    State.InstallDir =
        StripTrailingBackslashes(ExpandPathTokens(TrimSpaces(Controls.Text2.Caption)));
    if (RunInstall() == Next::EndProcess) return Next::EndProcess;
  } else if (Index == 1) {
    Exit = ExitStatus::kCancelled;
    return Next::EndProcess;
  }
  State.Busy = false;
  return Next::KeepRunning;
}

Next IP1::Form_QueryUnload(bool& Cancel, std::int16_t /*UnloadMode*/) {
  Cancel = true;
  return Command4_Click(1);
}

std::u16string IP1::BrowseStartFolder() const {
  std::u16string folder = TrimSpaces(Controls.Text2.Caption);
  if (!PathExists(folder, true)) folder = State.ProgramFilesDir;
  return StripTrailingBackslashes(folder);
}

void IP1::TakeBrowsedFolder(const std::u16string& chosen) {
  if (chosen.empty()) return;
  const std::u16string folder = StripTrailingBackslashes(chosen);
  if (EndsWithNoCase(folder, State.ProgramName)) {
    Controls.Text2.Caption = folder;
  } else {
    Controls.Text2.Caption = AddBackslash(folder) + State.ProgramName;
  }
}

}  // namespace veziv
