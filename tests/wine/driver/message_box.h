// Reading and answering the message boxes of the process under test.
#pragma once

#include <windows.h>

#include <string>

namespace driver {

struct BoxContents {
  std::wstring title;
  std::string icon;  // "error", "warning", "information", "question" or "none"
  std::wstring text;
};

BoxContents ReadBox(HWND box);
// Presses the box's OK button (or the one button it has).
void PressOk(HWND box);

}  // namespace driver
