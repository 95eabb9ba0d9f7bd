// The text of a check box row as a real check box. Internal to the Windows
// back end.
//
// A row is drawn as two labels: the white box that shows the mark and the
// coloured text beside it. The text is made a check box button, drawn
// exactly as the label was: as a button it takes the focus in the Tab
// order, presses on Space like a click, and tells screen readers (through
// the system's own accessibility of check boxes) its text as its name and
// the row's mark as its checked state.

#pragma once

#include <windows.h>
// After windows.h:
#include <commctrl.h>

#include <string>

namespace veziv {

// Window class and styles of a row's text.
inline constexpr wchar_t kCheckBoxRowClass[] = L"BUTTON";
// BS_NOTIFY: a double click stays one click, as on a label.
inline constexpr DWORD kCheckBoxRowStyle = WS_TABSTOP | BS_CHECKBOX | BS_NOTIFY;

struct CheckBoxRowLook {
  HFONT Font = nullptr;
  HBRUSH Back = nullptr;  // nullptr: the system's colour for labels
  COLORREF Fore = 0;
  bool HasFore = false;
};

// The answer to the row's custom-draw notification: the row drawn as a
// label, with a focus rectangle while it has the focus, and the button's
// own drawing skipped.
LRESULT DrawCheckBoxRow(const NMCUSTOMDRAW& draw, const std::u16string& text,
                        const CheckBoxRowLook& look);

// The row's mark as the button's checked state, which screen readers read.
void SetCheckBoxRowMark(HWND row, bool on);

}  // namespace veziv
