// The installer's entry point: the DLL search is limited to the system
// folder before the C runtime starts, ahead of every static initialiser and
// of main, so that nothing the process loads later can come from the folder
// the installer was started from. Linked into the installer only.

#include "platform/win32/dll_search.h"

// The C runtime's own entry point of a GUI program, which starts the runtime
// and then calls main.
extern "C" int WinMainCRTStartup();

extern "C" int VezivProcessEntry() {
  veziv::win32::RestrictDllSearch();
  return WinMainCRTStartup();
}
