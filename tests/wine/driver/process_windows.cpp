/*
 * Finds the windows of another process by enumerating all top-level windows and keeping the
 * visible ones whose thread belongs to that process. It then sorts them into message box, folder
 * dialog or main window by class name and child controls. Child searches use EnumChildWindows,
 * which visits every descendant, so nested controls are found too. Each finder returns the first
 * match in enumeration order, or null when nothing matches yet, and callers poll.
 */
#include "process_windows.h"

namespace driver {

std::wstring ClassOf(HWND window) {
  wchar_t name[256] = {};
  GetClassNameW(window, name, 256);
  return name;
}

std::wstring TextOf(HWND window) {
  // WM_GETTEXT is marshalled between processes, unlike most messages.
  LRESULT length = SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
  // The reported length can exceed what is actually copied, so one extra slot holds the terminator
  // and the string is cut back to the count WM_GETTEXT returns.
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  LRESULT got =
      SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(got));
  return text;
}

namespace {

struct Collect {
  DWORD pid;
  std::vector<HWND> found;
};

BOOL CALLBACK CollectTopLevel(HWND window, LPARAM param) {
  auto* collect = reinterpret_cast<Collect*>(param);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner == collect->pid && IsWindowVisible(window)) collect->found.push_back(window);
  // Returning TRUE keeps the enumeration going over every window.
  return TRUE;
}

BOOL CALLBACK CollectChildren(HWND window, LPARAM param) {
  reinterpret_cast<std::vector<HWND>*>(param)->push_back(window);
  return TRUE;
}

std::vector<HWND> Descendants(HWND window) {
  std::vector<HWND> children;
  EnumChildWindows(window, CollectChildren, reinterpret_cast<LPARAM>(&children));
  return children;
}

bool IsDialog(HWND window) {
  return ClassOf(window) == L"#32770";
}

}  // namespace

std::vector<HWND> VisibleTopLevel(DWORD pid) {
  Collect collect{pid, {}};
  EnumWindows(CollectTopLevel, reinterpret_cast<LPARAM>(&collect));
  return collect.found;
}

HWND FindMessageBox(DWORD pid) {
  for (HWND window : VisibleTopLevel(pid))
    if (IsDialog(window) && GetDlgItem(window, 0xFFFF)) return window;
  return nullptr;
}

HWND FindBrowseDialog(DWORD pid) {
  for (HWND window : VisibleTopLevel(pid)) {
    if (!IsDialog(window)) continue;
    for (HWND child : Descendants(window))
      if (ClassOf(child) == L"SysTreeView32") return window;
  }
  return nullptr;
}

HWND FindMainWindow(DWORD pid) {
  for (HWND window : VisibleTopLevel(pid))
    if (!IsDialog(window) && !GetWindow(window, GW_OWNER)) return window;
  return nullptr;
}

std::vector<std::wstring> StaticTexts(HWND window) {
  std::vector<std::wstring> texts;
  for (HWND child : Descendants(window)) {
    if (ClassOf(child) != L"Static") continue;
    std::wstring text = TextOf(child);
    if (!text.empty()) texts.push_back(text);
  }
  return texts;
}

HWND FindControl(HWND main, int id, const std::wstring& text) {
  for (HWND child : Descendants(main)) {
    // An id of 0 or more matches by control id alone; only a negative id compares texts, which
    // sends WM_GETTEXT to each child.
    if (id >= 0 ? GetDlgCtrlID(child) == id : TextOf(child) == text) return child;
  }
  return nullptr;
}

}  // namespace driver
