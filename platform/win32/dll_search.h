// Where the installer takes code from: the system folder only.
//
// An elevated installer is typically started from a Downloads folder that
// any program or web page can drop files into. Windows looks for a DLL in the
// program's own folder first, so a DLL of a common name put beside the
// installer would run with the rights the user granted it. The stub therefore
// imports only DLLs that the system always takes from its own folder (the
// KnownDLLs, and comctl32 bound through the manifest) and limits every later
// search to the system folder before anything else runs.

#pragma once

#include <windows.h>

namespace veziv::win32 {

// Makes the system folder the only place the process's later DLL loads
// search, those the shell and the common controls make on their own
// included: SetDefaultDllDirectories where the system has it (looked up
// here, since older systems lack it), otherwise SetDllDirectoryW(L"")
// (Windows XP SP1 on), which at least takes the current folder out of the
// search. Runs before the C runtime starts and so uses nothing of it.
void RestrictDllSearch();

// Function `name` of kernel32, looked up at run time for what older
// systems lack; nullptr where it is missing.
FARPROC KernelFunction(const char* name);

// The system DLL `name` (a file name such as L"winmm.dll") from the system
// folder and nowhere else; nullptr when it cannot be loaded.
HMODULE LoadSystemLibrary(const wchar_t* name);

}  // namespace veziv::win32
