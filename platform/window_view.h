// What a window view shows and what it reports back, in terms that know
// nothing of the installer.
//
// The application keeps its window as data and decides everything; a view
// only draws that data with native controls and forwards the user's
// actions. The application describes every control (WindowDescription); the
// view creates a native control per entry the first time it sees it and
// brings it up to date every time after. Positions and sizes are in twips,
// relative to the containing control.

#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace veziv {

enum class ViewKind {
  Window,      // the top-level window itself; always the first entry
  Frame,       // a captioned group that contains other controls
  LicenceBox,  // multi-line, read-only, with scroll bars
  TextBox,     // one line, editable
  CheckLabel,  // a label the application uses as a check box: on while its caption is not empty
  Label,
  Button,
  DropDownList,
  Picture,  // the executable's picture icon
};

// A button that a key presses wherever the focus is (where a focused
// button or check box row does not take the key itself).
enum class ViewKey {
  None,
  Enter,   // the default button, while it is shown
  Escape,  // the cancel button
};

struct ViewColour {
  std::uint8_t Red = 0;
  std::uint8_t Green = 0;
  std::uint8_t Blue = 0;
};

// One control as the application holds it. Texts are lent, not copied: the
// view reads them while it brings itself up to date and keeps no pointer.
struct ViewControl {
  int Id = 0;  // unique and stable: the native control's id
  ViewKind Kind = ViewKind::Label;
  int ContainerId = 0;  // Id of the window or of a frame
  const std::u16string* Caption = nullptr;
  bool Visible = true;
  std::int32_t Left = 0;
  std::int32_t Top = 0;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  bool HasBackColor = false;  // otherwise the system's colour
  ViewColour BackColor;
  bool HasForeColor = false;
  ViewColour ForeColor;
  const char16_t* FontName = u"";
  double FontSize = 0;  // points
  std::int32_t FontCharset = 0;
  std::int32_t FontWeight = 0;
  // Drop-down entries; set once, so that a view may go by their number.
  const std::vector<std::u16string>* List = nullptr;
  int ListIndex = -1;
  // A Label that is the text of the CheckLabel with this id: the two make
  // one check box row, which takes the focus as one control, toggles with
  // Space or Enter as a click on it does, and shows accessibility clients
  // its text and its mark.
  int CheckLabelId = 0;
  ViewKey Key = ViewKey::None;
};

// Every control, containers before what they contain, and in the order
// the keyboard's focus visits them (Tab).
using WindowDescription = std::vector<ViewControl>;

enum class ViewAction {
  Click,         // buttons, labels, the picture; also a key that presses one
  Choose,        // a drop-down entry chosen: Value is its position
  Edit,          // a text box's text changed by the user: Text holds it
  CloseRequest,  // from the title bar, the system menu or the system
};

struct ViewEvent {
  int Id = 0;
  ViewAction Action = ViewAction::Click;
  int Value = 0;
  std::u16string Text;
  std::uintptr_t Window = 0;  // native handle of the top-level window
};

// The application's side of a view.
class WindowEvents {
 public:
  virtual ~WindowEvents() = default;
  // The window as it should look now.
  virtual void Describe(WindowDescription& description) = 0;
  // A user's action. May run for long, show message boxes and be entered
  // again meanwhile. False: the window closes and the run ends.
  virtual bool Handle(const ViewEvent& event) = 0;
};

}  // namespace veziv
