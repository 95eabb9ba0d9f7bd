/*
 * Asks Active Accessibility for a window's client object and copies its role, its checked and
 * focusable state bits and its name into an Accessible. found is set as soon as the object exists;
 * each later query that fails or answers with an unexpected type leaves its field at the default.
 */
#include "accessibility.h"

#include <oleacc.h>

namespace driver {
namespace {

std::string RoleName(long role) {
  switch (role) {
    case ROLE_SYSTEM_CHECKBUTTON:
      return "checkbox";
    case ROLE_SYSTEM_PUSHBUTTON:
      return "pushbutton";
    case ROLE_SYSTEM_TEXT:
      return "text";
    case ROLE_SYSTEM_STATICTEXT:
      return "statictext";
    case ROLE_SYSTEM_COMBOBOX:
      return "combobox";
    case ROLE_SYSTEM_CLIENT:
      return "client";
    default:
      // Roles not named above are reported as their decimal number.
      return std::to_string(role);
  }
}

}  // namespace

Accessible AccessibleOf(HWND control) {
  Accessible result;
  // The static runs CoInitialize once, on the thread of the first call.
  static const bool initialised = SUCCEEDED(CoInitialize(nullptr));
  (void)initialised;
  IAccessible* object = nullptr;
  if (FAILED(AccessibleObjectFromWindow(control, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                        reinterpret_cast<void**>(&object))) ||
      object == nullptr)
    return result;
  result.found = true;
  VARIANT self;
  VariantInit(&self);
  self.vt = VT_I4;
  // CHILDID_SELF asks about the object itself rather than one of its children.
  self.lVal = CHILDID_SELF;
  VARIANT value;
  VariantInit(&value);
  if (SUCCEEDED(object->get_accRole(self, &value)) && value.vt == VT_I4)
    result.role = RoleName(value.lVal);
  // Clearing frees whatever the previous answer held before value is reused.
  VariantClear(&value);
  if (SUCCEEDED(object->get_accState(self, &value)) && value.vt == VT_I4) {
    result.checked = (value.lVal & STATE_SYSTEM_CHECKED) != 0;
    result.focusable = (value.lVal & STATE_SYSTEM_FOCUSABLE) != 0;
  }
  VariantClear(&value);
  BSTR name = nullptr;
  if (SUCCEEDED(object->get_accName(self, &name)) && name != nullptr) {
    // The BSTR is copied into the string before it is freed.
    result.name = name;
    SysFreeString(name);
  }
  object->Release();
  return result;
}

}  // namespace driver
