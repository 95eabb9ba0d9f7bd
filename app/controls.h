// The installer window's controls as plain data.
//
// IP1 works on this model only: captions, contents, visibility and
// placement. Drawing it is the job of a view (the Win32 window), which reads
// the model and reports user actions back to IP1's handlers; nothing here
// depends on a GUI toolkit, so start-up, the language step and every handler
// run the same in the native build and in tests.
//
// Positions and sizes are in twips (15 per pixel at 96 dpi); Left and Top are
// relative to the container.

#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace veziv {

struct Colour {
  std::uint8_t Red = 0;
  std::uint8_t Green = 0;
  std::uint8_t Blue = 0;
  friend bool operator==(const Colour&, const Colour&) = default;
};

struct FontSpec {
  std::u16string Name;
  double Size = 0;           // points
  std::int32_t Charset = 0;  // 204: Cyrillic
  std::int32_t Weight = 0;   // 400 regular, 700 bold
  friend bool operator==(const FontSpec&, const FontSpec&) = default;
};

enum class ControlKind {
  Window,
  Frame,
  LicenceBox,  // multi-line text box with scroll bars, read-only
  TextBox,     // one line, editable
  CheckLabel,  // label used as a check box: "V" is on, empty is off
  Label,
  Button,
  DropDownList,
  Picture,
};

struct Control {
  std::u16string Name;  // designer name, e.g. "Frame2", "L1"
  ControlKind Kind = ControlKind::Label;
  std::u16string Container;  // Name of the containing control; empty for the window
  // Caption of windows, frames, labels and buttons; the text of text boxes.
  std::u16string Caption;
  bool Visible = true;
  std::int32_t Left = 0;
  std::int32_t Top = 0;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  // nullopt: the system's default colour for this kind of control.
  std::optional<Colour> BackColor;
  std::optional<Colour> ForeColor;
  FontSpec Font;
};

// A control array (L1, L2): element 0 comes from the designer, further
// elements are created at run time and never removed.
class ControlArray {
 public:
  explicit ControlArray(Control first);

  bool Exists(int index) const;
  // Creates element `index` as a copy of element 0 (size, colours, font and
  // caption), hidden. An element that exists already is left unchanged and
  // false is returned. Negative indices are refused.
  bool Load(int index);
  // Element `index`, which must exist.
  Control& operator[](int index);
  const Control& operator[](int index) const;
  // One past the highest index that exists.
  int Size() const { return static_cast<int>(elements_.size()); }

 private:
  std::vector<std::optional<Control>> elements_;
};

struct ComboBox {
  Control Box;
  std::vector<std::u16string> List;
  int ListIndex = -1;  // selected position, -1 for none
};

// Every control of IP1 with its designer state.
struct WindowControls {
  WindowControls();

  Control Form;      // IP1 itself: caption, visibility, inner size
  Control Frame2;    // licence
  Control Text1;     // licence text
  Control Li1;       // licence acceptance box
  Control Li2;       // licence acceptance text
  Control Frame1;    // installation directory
  Control Text2;     // directory box
  Control Command3;  // browse
  ControlArray L1;   // option check boxes
  ControlArray L2;   // option texts
  Control Image1;
  Control Frame3;  // language
  ComboBox Combo1;
  std::array<Control, 2> Command4;  // 0 Begin, 1 Cancel
};

// Window and frame background, and the frames' caption colour.
inline constexpr Colour kWindowBackColour{53, 83, 130};
inline constexpr Colour kFrameCaptionColour{255, 255, 0};

}  // namespace veziv
