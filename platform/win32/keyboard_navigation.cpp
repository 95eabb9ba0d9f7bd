#include "platform/win32/keyboard_navigation.h"

namespace veziv {
namespace {

bool IsShownAndEnabled(HWND control) {
  return control != nullptr && ::IsWindowVisible(control) && ::IsWindowEnabled(control);
}

bool IsClass(HWND window, const wchar_t* name) {
  wchar_t found[16] = {};
  ::GetClassNameW(window, found, 16);
  return ::lstrcmpiW(found, name) == 0;
}

// Buttons that a press acts on: push buttons and check boxes, not group
// boxes or radio buttons, which Enter does not press.
bool IsPressable(HWND control) {
  if (!IsClass(control, L"Button")) return false;
  switch (::GetWindowLongW(control, GWL_STYLE) & BS_TYPEMASK) {
    case BS_PUSHBUTTON:
    case BS_DEFPUSHBUTTON:
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
      return true;
    default:
      return false;
  }
}

void Press(HWND button) {
  // The button's own click: the same notification a mouse gives.
  if (IsShownAndEnabled(button)) ::SendMessageW(button, BM_CLICK, 0, 0);
}

LRESULT CALLBACK KeysLeaveProcedure(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
  const auto original = reinterpret_cast<WNDPROC>(::GetPropW(box, L"VezivOriginalProcedure"));
  if (original == nullptr) return ::DefWindowProcW(box, message, wParam, lParam);
  if (message == WM_GETDLGCODE) {
    LRESULT code = ::CallWindowProcW(original, box, message, wParam, lParam);
    // Tab and the others move on; and a read-only text that the focus
    // passes through is not selected as a whole.
    code &= ~static_cast<LRESULT>(DLGC_WANTALLKEYS | DLGC_WANTTAB | DLGC_HASSETSEL);
    const MSG* asked = reinterpret_cast<const MSG*>(lParam);
    if (asked != nullptr && asked->message == WM_KEYDOWN &&
        (asked->wParam == VK_TAB || asked->wParam == VK_RETURN || asked->wParam == VK_ESCAPE))
      code &= ~static_cast<LRESULT>(DLGC_WANTMESSAGE);
    return code;
  }
  if (message == WM_NCDESTROY) {
    ::SetWindowLongPtrW(box, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
    ::RemovePropW(box, L"VezivOriginalProcedure");
  }
  return ::CallWindowProcW(original, box, message, wParam, lParam);
}

}  // namespace

bool PressButtonForKey(HWND window, const MSG& message, const KeyButtons& buttons) {
  if (message.message != WM_KEYDOWN) return false;
  if (message.wParam != VK_RETURN && message.wParam != VK_ESCAPE) return false;
  if (message.hwnd != window && !::IsChild(window, message.hwnd)) return false;
  // A key held down presses once.
  const bool repeated = (message.lParam & (1 << 30)) != 0;
  HWND focus = ::GetFocus();
  // The combo box, or the edit inside one: its open list takes Enter (choose)
  // and Esc (close).
  HWND combo = focus;
  if (combo != nullptr && !IsClass(combo, L"ComboBox")) combo = ::GetParent(combo);
  if (combo != nullptr && IsClass(combo, L"ComboBox") &&
      ::SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0) != 0)
    return false;
  if (repeated) {
    // taken, and nothing more
  } else if (message.wParam == VK_ESCAPE) {
    Press(buttons.Cancel);
  } else if (focus != nullptr && ::IsChild(window, focus) && IsPressable(focus)) {
    Press(focus);
  } else {
    Press(buttons.Default);
  }
  return true;
}

void LetKeysLeave(HWND textBox) {
  if (textBox == nullptr || ::GetPropW(textBox, L"VezivOriginalProcedure") != nullptr) return;
  const LONG_PTR original = ::GetWindowLongPtrW(textBox, GWLP_WNDPROC);
  ::SetPropW(textBox, L"VezivOriginalProcedure", reinterpret_cast<HANDLE>(original));
  ::SetWindowLongPtrW(textBox, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(KeysLeaveProcedure));
}

}  // namespace veziv
