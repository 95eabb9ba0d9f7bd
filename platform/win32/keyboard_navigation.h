// The keys of a dialog box in a window that is not one. Internal to the
// Windows back end.
//
// IsDialogMessage moves the focus with Tab and Shift+Tab through the
// controls that take it, in the order they were created; Enter and Esc it
// turns into commands with the ids IDOK and IDCANCEL, which mean nothing to
// this window. Here they press buttons instead, so that a key does exactly
// what a click on the same button does.

#pragma once

#include <windows.h>

namespace veziv {

// The buttons that Enter and Esc press when the focus is on none.
struct KeyButtons {
  HWND Default = nullptr;  // Enter, while it is shown
  HWND Cancel = nullptr;   // Esc, while it is shown
};

// Takes Enter and Esc going to `window` or a control in it: Enter presses
// the focused button (a push button, or a check box row) and elsewhere the
// default button; Esc presses the cancel button. An open drop-down list
// keeps both for itself. True when the key was taken.
bool PressButtonForKey(HWND window, const MSG& message, const KeyButtons& buttons);

// A multi-line text box asks for every key, Tab included, so the focus
// would never leave it; this one lets Tab, Enter and Esc go to the window.
void LetKeysLeave(HWND textBox);

}  // namespace veziv
