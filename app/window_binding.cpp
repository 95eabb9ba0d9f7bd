/*
 * Builds the flat list of view controls the platform draws from IP1's controls, and turns each
 * view event back into a call to the matching IP1 handler. Handle returns true while the window
 * should keep running. RunWindow gives a binding to the platform, which calls Describe and Handle,
 * and then reports the exit status the handlers left in IP1.
 */
#include "app/window_binding.h"

#include "platform/platform.h"

namespace veziv {
namespace {

ViewKind KindOf(ControlKind kind) {
  switch (kind) {
    case ControlKind::Window:
      return ViewKind::Window;
    case ControlKind::Frame:
      return ViewKind::Frame;
    case ControlKind::LicenceBox:
      return ViewKind::LicenceBox;
    case ControlKind::TextBox:
      return ViewKind::TextBox;
    case ControlKind::CheckLabel:
      return ViewKind::CheckLabel;
    case ControlKind::Label:
      return ViewKind::Label;
    case ControlKind::Button:
      return ViewKind::Button;
    case ControlKind::DropDownList:
      return ViewKind::DropDownList;
    case ControlKind::Picture:
      return ViewKind::Picture;
  }
  return ViewKind::Label;
}

bool SetColour(const std::optional<Colour>& colour, ViewColour& out) {
  // Without a colour, out is left untouched and the caller records that none was given.
  if (!colour) return false;
  out = ViewColour{colour->Red, colour->Green, colour->Blue};
  return true;
}

int ContainerIdOf(const std::u16string& container) {
  if (container == u"Frame1") return control_id::kFrame1;
  if (container == u"Frame2") return control_id::kFrame2;
  if (container == u"Frame3") return control_id::kFrame3;
  // Any other name, the empty one included, places the control directly on the form.
  return control_id::kForm;
}

void Add(WindowDescription& description, int id, const Control& control) {
  ViewControl view;
  view.Id = id;
  view.Kind = KindOf(control.Kind);
  view.ContainerId = id == control_id::kForm ? 0 : ContainerIdOf(control.Container);
  // Caption and FontName point into the control rather than holding copies, so the description is
  // valid only while the controls live and those strings are not reassigned.
  view.Caption = &control.Caption;
  view.Visible = control.Visible;
  view.Left = control.Left;
  view.Top = control.Top;
  view.Width = control.Width;
  view.Height = control.Height;
  view.HasBackColor = SetColour(control.BackColor, view.BackColor);
  view.HasForeColor = SetColour(control.ForeColor, view.ForeColor);
  view.FontName = control.Font.Name.c_str();
  view.FontSize = control.Font.Size;
  view.FontCharset = control.Font.Charset;
  view.FontWeight = control.Font.Weight;
  description.push_back(view);
}

}  // namespace

void WindowBinding::Describe(WindowDescription& description) {
  const WindowControls& c = window_.Controls;
  // Cleared first, so a repeated call rebuilds rather than appends; each back() below tags the
  // entry just added, so it must come right after its Add.
  description.clear();
  Add(description, control_id::kForm, c.Form);
  Add(description, control_id::kFrame2, c.Frame2);
  Add(description, control_id::kText1, c.Text1);
  Add(description, control_id::kLi1, c.Li1);
  Add(description, control_id::kLi2, c.Li2);
  description.back().CheckLabelId = control_id::kLi1;
  Add(description, control_id::kFrame1, c.Frame1);
  Add(description, control_id::kText2, c.Text2);
  Add(description, control_id::kCommand3, c.Command3);
  // Absent rows are skipped but ids keep the row number, so rows 0 and 2 alone give ids 200 and
  // 202.
  for (int row = 0; row < c.L1.Size(); ++row) {
    if (c.L1.Exists(row)) Add(description, control_id::kL1 + row, c.L1[row]);
  }
  for (int row = 0; row < c.L2.Size(); ++row) {
    if (!c.L2.Exists(row)) continue;
    Add(description, control_id::kL2 + row, c.L2[row]);
    // Each present L2 row is linked through CheckLabelId to the L1 id of the same row, as Li2 is
    // to Li1 above.
    description.back().CheckLabelId = control_id::kL1 + row;
  }
  Add(description, control_id::kImage1, c.Image1);
  // Reading order for the keyboard: the buttons at the bottom come before
  // the language list beside them.
  Add(description, control_id::kCommand4 + 0, c.Command4[0]);
  description.back().Key = ViewKey::Enter;
  Add(description, control_id::kCommand4 + 1, c.Command4[1]);
  description.back().Key = ViewKey::Escape;
  Add(description, control_id::kFrame3, c.Frame3);
  Add(description, control_id::kCombo1, c.Combo1.Box);
  // The list goes by pointer, so it must outlive the description; the chosen index is copied.
  description.back().List = &c.Combo1.List;
  description.back().ListIndex = c.Combo1.ListIndex;
}

bool WindowBinding::Handle(const ViewEvent& event) {
  IP1& w = window_;
  const int id = event.Id;
  switch (event.Action) {
    case ViewAction::CloseRequest: {
      bool cancel = false;
      // A close asks Form_QueryUnload with cancel false and mode 0; the window stays open only
      // while that handler says to keep running.
      return w.Form_QueryUnload(cancel, 0) == Next::KeepRunning;
    }
    case ViewAction::Edit:
      if (id == control_id::kText2) w.Controls.Text2.Caption = event.Text;
      return true;
    case ViewAction::Choose:
      if (id != control_id::kCombo1) return true;
      // The index is stored before Combo1_Click so the handler sees the new choice.
      w.Controls.Combo1.ListIndex = event.Value;
      return w.Combo1_Click() == Next::KeepRunning;
    case ViewAction::Click:
      break;
  }
  // Ten ids per group: 200 to 209 are L1 rows and 210 to 219 L2 rows.
  if (id >= control_id::kL1 && id < control_id::kL1 + 10) {
    w.L1_Click(id - control_id::kL1);
  } else if (id >= control_id::kL2 && id < control_id::kL2 + 10) {
    w.L2_Click(id - control_id::kL2);
  } else if (id == control_id::kLi1) {
    w.Li1_Click();
  } else if (id == control_id::kLi2) {
    w.Li2_Click();
  } else if (id == control_id::kImage1) {
    w.Image1_Click();
  } else if (id == control_id::kCommand3) {
    w.Command3_Click(event.Window);
  } else if (id == control_id::kCommand4 || id == control_id::kCommand4 + 1) {
    // Among clicks only the two buttons can end the window: 120 passes index 0, 121 index 1;
    // clicks on any other id are ignored and keep it running.
    return w.Command4_Click(static_cast<std::int16_t>(id - control_id::kCommand4)) ==
           Next::KeepRunning;
  }
  return true;
}

int RunWindow(IP1& window) {
  WindowBinding binding(window);
  // When the platform cannot show a window, the status is kNoWindow instead of whatever
  // window.Exit holds.
  if (!Platform::Current().RunWindow(binding)) {
    Platform::Current().WriteDiagnostic(
        u"The installer window needs the Windows build; this build installs only in silent "
        u"mode (/s).");
    return static_cast<int>(ExitStatus::kNoWindow);
  }
  return static_cast<int>(window.Exit);
}

}  // namespace veziv
