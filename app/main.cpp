// Process entry of the installer.

#include "app/ip1.h"

int main() {
  veziv::IP1 window;
  if (window.Form_Load() == veziv::Next::EndProcess) return 0;
  // The window is not drawn yet: until the Win32 view and its message loop
  // exist, the installer ends here once start-up has finished.
  return 0;
}
