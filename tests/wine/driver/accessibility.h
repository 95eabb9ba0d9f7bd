// What a screen reader learns about a control: the answer of its
// accessible object (Microsoft Active Accessibility), which the system
// builds for standard controls from their class, style and state.
#pragma once

#include <windows.h>

#include <string>

namespace driver {

struct Accessible {
  bool found = false;
  std::string role;  // "checkbox", "pushbutton", ..., or the role's number
  bool checked = false;
  bool focusable = false;
  std::wstring name;
};

Accessible AccessibleOf(HWND control);

}  // namespace driver
