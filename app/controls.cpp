/*
 * Builds the designer's model of the installer window. Each control starts as one Design row
 * passed through Make, which adds the default font and colours for its kind. WindowControls'
 * constructor then changes the few controls that differ. ControlArray keeps the designer's element
 * 0 and makes hidden copies of it on Load, so later rows take its size, colours, font and caption.
 */
#include "app/controls.h"

#include <utility>

namespace veziv {
namespace {

constexpr Colour kWhite{255, 255, 255};
constexpr Colour kBlack{0, 0, 0};
constexpr Colour kOptionTextColour{255, 192, 255};
constexpr Colour kAcceptTextColour{255, 224, 192};

FontSpec DesignerFont(bool bold) {
  // Every control shares one face, size and charset; only the weight varies, 700 when bold and 400
  // otherwise.
  return FontSpec{u"MS Sans Serif", 9.75, 204, bold ? 700 : 400};
}

// A control as the designer placed it. The table form keeps each control's
// construction a single call in the installer's code.
struct Design {
  const char16_t* name;
  ControlKind kind;
  const char16_t* container;
  int left, top, width, height;
  const char16_t* caption;
};

Control Make(const Design& d) {
  Control c;
  c.Name = d.name;
  c.Kind = d.kind;
  c.Container = d.container;
  c.Left = d.left;
  c.Top = d.top;
  c.Width = d.width;
  c.Height = d.height;
  c.Caption = d.caption;
  const ControlKind kind = d.kind;
  // Kinds whose case sets no colour keep nullopt and so get the system defaults. Text boxes,
  // buttons, lists and pictures differ from the designer only in taking the bold font.
  switch (kind) {
    case ControlKind::Window:
      c.BackColor = kWindowBackColour;
      c.Font = DesignerFont(false);
      break;
    case ControlKind::Frame:
      c.BackColor = kWindowBackColour;
      c.ForeColor = kFrameCaptionColour;
      c.Font = DesignerFont(false);
      break;
    case ControlKind::LicenceBox:
      c.Font = DesignerFont(false);
      break;
    case ControlKind::CheckLabel:
      c.BackColor = kWhite;
      c.ForeColor = kBlack;
      c.Font = DesignerFont(true);
      break;
    case ControlKind::Label:
      c.ForeColor = kBlack;
      c.Font = DesignerFont(true);
      break;
    case ControlKind::TextBox:
    case ControlKind::Button:
    case ControlKind::DropDownList:
    case ControlKind::Picture:
      c.Font = DesignerFont(true);
      break;
  }
  return c;
}

Control OptionText() {
  // The only difference from Make's plain label is the background. Load copies element 0, so every
  // later option text takes this colour too.
  Control c = Make({u"L2", ControlKind::Label, u"IP1", 480, 3720, 6855, 300, u""});
  c.BackColor = kOptionTextColour;
  return c;
}

}  // namespace

ControlArray::ControlArray(Control first) {
  elements_.emplace_back(std::move(first));
}

bool ControlArray::Exists(int index) const {
  // An index inside the vector can still be a gap left by Load's resize: after Load(3) on a
  // one-element array, indices 1 and 2 hold nullopt and report false.
  return index >= 0 && index < Size() && elements_[static_cast<std::size_t>(index)].has_value();
}

bool ControlArray::Load(int index) {
  if (index < 0 || Exists(index)) return false;
  // Resizing only when the index is past the end keeps existing elements in place.
  if (index >= Size()) elements_.resize(static_cast<std::size_t>(index) + 1);
  // Element 0 is always present, because the constructor stores it. L1's element 0 has the caption
  // "V", so every loaded option box starts switched on.
  Control copy = *elements_[0];
  copy.Visible = false;
  elements_[static_cast<std::size_t>(index)] = std::move(copy);
  return true;
}

Control& ControlArray::operator[](int index) {
  // There is no check here; an index that does not exist dereferences an empty optional.
  return *elements_[static_cast<std::size_t>(index)];
}

const Control& ControlArray::operator[](int index) const {
  return *elements_[static_cast<std::size_t>(index)];
}

// Combo1 starts with an empty list and no selection (-1). Both Command4 elements carry the one
// designer name, as members of a control array.
WindowControls::WindowControls()
    : Form(Make({u"IP1", ControlKind::Window, u"", 0, 0, 9390, 6240, u"-"})),
      Frame2(Make(
          {u"Frame2", ControlKind::Frame, u"IP1", 0, 0, 9375, 2895, u"Лицензионное соглашение"})),
      Text1(Make({u"Text1", ControlKind::LicenceBox, u"Frame2", 120, 240, 9135, 2175, u""})),
      Li1(Make({u"Li1", ControlKind::CheckLabel, u"Frame2", 120, 2520, 375, 300, u""})),
      Li2(Make({u"Li2", ControlKind::Label, u"Frame2", 480, 2520, 8775, 300,
                u" Да, я принимаю условия лицензионного соглашения."})),
      Frame1(
          Make({u"Frame1", ControlKind::Frame, u"IP1", 0, 2880, 9375, 735, u"Каталог установки"})),
      Text2(Make({u"Text2", ControlKind::TextBox, u"Frame1", 120, 240, 7215, 405, u""})),
      Command3(
          Make({u"Command3", ControlKind::Button, u"Frame1", 7440, 240, 1815, 405, u"Обзор..."})),
      L1(Make({u"L1", ControlKind::CheckLabel, u"IP1", 120, 3720, 375, 300, u"V"})),
      L2(OptionText()),
      Image1(Make({u"Image1", ControlKind::Picture, u"IP1", 7560, 3720, 1650, 1650, u""})),
      Frame3(Make({u"Frame3", ControlKind::Frame, u"IP1", 3120, 5280, 3495, 855, u"Language"})),
      Combo1{Make({u"Combo1", ControlKind::DropDownList, u"Frame3", 360, 360, 2775, 360, u""}),
             {},
             -1},
      Command4{
          Make({u"Command4", ControlKind::Button, u"IP1", 7200, 5520, 1935, 495, u"Установить"}),
          Make({u"Command4", ControlKind::Button, u"IP1", 240, 5520, 1935, 495, u"Отмена"})} {
  Form.Visible = false;  // shown at the end of start-up
  Li2.BackColor = kAcceptTextColour;
  Command4[0].Visible = false;  // Begin appears once the licence is accepted
}

}  // namespace veziv
