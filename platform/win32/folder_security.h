// Access rules of the folders the installer makes, and whether a folder it
// did not make is as closed as those.
//
// The installer runs elevated and writes files that are then used with
// those rights (the registry template, the installed program). A folder made
// under a drive's root inherits "Authenticated Users: Modify", and any
// program of the user could swap such a file between its writing and its
// use. Folders it makes therefore get the rules of the Program Files
// folder, set as they are made, so no moment passes with looser ones.

#pragma once

#include <windows.h>

namespace veziv::win32 {

// Owner Administrators; SYSTEM and Administrators full control, Users read
// and execute, each for the folder, its subfolders and files; protected, so
// nothing is inherited from the parent.
inline constexpr wchar_t kProtectedFolderRules[] =
    L"O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)";

// CreateDirectoryW with the protected rules. False where anything is at the
// path already, or the rules cannot be built.
bool CreateProtectedDirectory(const wchar_t* path);

// Whether only administrators and the system can change `folder` and what
// is put in it: its owner is SYSTEM, Administrators or TrustedInstaller, and
// every rule of its list that lets anyone write, delete or change the rules
// (for the folder itself or for what is made in it) names one of those or
// the creator-owner. False when the rules cannot be read, and for a folder
// without a list (everyone may do everything there).
bool OnlyAdministratorsWrite(const wchar_t* folder);

}  // namespace veziv::win32
