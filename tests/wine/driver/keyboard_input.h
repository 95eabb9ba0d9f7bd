// Keys pressed as a user presses them, and what the keyboard reaches.
#pragma once

#include <windows.h>

#include <string>

namespace driver {

// Presses a key, with modifiers held while it goes down and up: "tab",
// "shift+tab", "space", "enter", "esc", "alt+f4", "down". The input goes
// through the system's input queue (SendInput) to the window in the
// foreground, with the key state that a real keyboard leaves, so that a
// program asking whether Shift is down gets the true answer. False for a
// name this does not know.
bool PressKeys(const std::string& keys);

// The window that has the keyboard focus in the GUI thread of `window`.
HWND FocusOf(HWND window);

}  // namespace driver
