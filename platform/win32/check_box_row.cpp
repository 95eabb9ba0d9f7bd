#include "platform/win32/check_box_row.h"

// After windows.h:
#include <commctrl.h>

namespace veziv {

LRESULT DrawCheckBoxRow(const NMCUSTOMDRAW& draw, const std::u16string& text,
                        const CheckBoxRowLook& look) {
  // Everything is drawn at the first stage; the button is told to skip the
  // rest, and only the stages it announces before drawing are answered.
  if (draw.dwDrawStage != CDDS_PREERASE && draw.dwDrawStage != CDDS_PREPAINT) return CDRF_DODEFAULT;
  HWND row = draw.hdr.hwndFrom;
  HDC dc = draw.hdc;
  RECT area;
  ::GetClientRect(row, &area);
  ::FillRect(dc, &area, look.Back != nullptr ? look.Back : ::GetSysColorBrush(COLOR_BTNFACE));
  HGDIOBJ oldFont = ::SelectObject(dc, look.Font);
  const int oldMode = ::SetBkMode(dc, TRANSPARENT);
  const COLORREF oldColour =
      ::SetTextColor(dc, look.HasFore ? look.Fore : ::GetSysColor(COLOR_WINDOWTEXT));
  // As a label left-aligned on one line, vertically centred, draws it.
  RECT textArea = area;
  ::DrawTextW(dc, reinterpret_cast<const wchar_t*>(text.c_str()), -1, &textArea,
              DT_LEFT | DT_EXPANDTABS | DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER);
  ::SetTextColor(dc, oldColour);
  ::SetBkMode(dc, oldMode);
  ::SelectObject(dc, oldFont);
  // The focus rectangle, unless the window hides focus cues until the
  // keyboard is used.
  const LRESULT cues = ::SendMessageW(row, WM_QUERYUISTATE, 0, 0);
  if (::GetFocus() == row && (cues & UISF_HIDEFOCUS) == 0) {
    // Inside the coloured band, where the dotted line shows.
    ::InflateRect(&area, -1, -1);
    ::DrawFocusRect(dc, &area);
  }
  return CDRF_SKIPDEFAULT;
}

void SetCheckBoxRowMark(HWND row, bool on) {
  const LRESULT now = ::SendMessageW(row, BM_GETCHECK, 0, 0);
  if ((now == BST_CHECKED) != on)
    ::SendMessageW(row, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}

}  // namespace veziv
