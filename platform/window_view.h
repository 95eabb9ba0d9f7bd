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
#include <optional>
#include <string>
#include <vector>

namespace veziv {

enum class ViewKind {
  Window,      // the top-level window itself; always the first entry
  Frame,       // a captioned group that contains other controls
  LicenceBox,  // multi-line, read-only, with scroll bars
  TextBox,     // one line, editable
  CheckLabel,  // a label the application uses as a check box
  Label,
  Button,
  DropDownList,
  Picture,  // the executable's picture icon
};

struct ViewColour {
  std::uint8_t Red = 0;
  std::uint8_t Green = 0;
  std::uint8_t Blue = 0;
};

struct ViewFont {
  std::u16string Name;
  double Size = 0;  // points
  std::int32_t Charset = 0;
  std::int32_t Weight = 0;
};

struct ViewControl {
  int Id = 0;  // unique and stable: the native control's id
  ViewKind Kind = ViewKind::Label;
  int ContainerId = 0;  // Id of the window or of a frame
  std::u16string Caption;
  bool Visible = true;
  std::int32_t Left = 0;
  std::int32_t Top = 0;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::optional<ViewColour> BackColor;  // nullopt: the system's colour
  std::optional<ViewColour> ForeColor;
  ViewFont Font;
  std::vector<std::u16string> List;  // drop-down entries
  int ListIndex = -1;
};

// Every control, containers before what they contain.
using WindowDescription = std::vector<ViewControl>;

enum class ViewAction {
  Click,         // buttons, labels, the picture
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
