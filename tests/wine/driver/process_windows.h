// Finding the windows of the process under test from outside it.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace driver {

std::wstring ClassOf(HWND window);
std::wstring TextOf(HWND window);

// Visible top-level windows whose thread belongs to process `pid`.
std::vector<HWND> VisibleTopLevel(DWORD pid);
// A message box: a dialog with the static text control 0xFFFF.
HWND FindMessageBox(DWORD pid);
// The folder browse dialog: a dialog holding a tree view.
HWND FindBrowseDialog(DWORD pid);
// The process's own window: visible, top-level, not a dialog.
HWND FindMainWindow(DWORD pid);
// The non-empty texts of the static controls inside `window`, in order.
std::vector<std::wstring> StaticTexts(HWND window);
// Any window (the main window and its descendants) of `pid`, shown or not,
// whose control id is `id` or, when `id` is negative, whose text is `text`.
HWND FindControl(HWND main, int id, const std::wstring& text);

}  // namespace driver
