// Changes confined to the installation folder: nothing below it is changed
// through a symbolic link, junction or mount point.
//
// The folder may be one that others can write to, and the installer runs
// elevated: a junction placed there in advance ("docs" -> C:\Windows) would
// otherwise carry its writes out of the folder. Every folder from the
// installation folder down to the changed entry is opened without following
// reparse points and held, without leave to delete or rename it, until the
// change is made; the entry itself is opened the same way. Each must be what
// its path says: not a reparse point, and (where the system tells a
// handle's final path) the final path of its parent followed by its name.
// The second test also catches what Wine shows as plain entries: Unix
// symbolic links, which it resolves in the final path.

#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace veziv::win32 {

class Confinement {
 public:
  // The installation folder as the installer names it; empty confines
  // nothing.
  void Set(std::u16string folder);

  // Whether `path` lies below the folder (the folder itself does not).
  bool Covers(const std::u16string& path) const;
  // Whether a folder made at `path` gets the protected rules: it is the
  // folder, on the way to it or below it.
  bool Closes(const std::u16string& path) const;

  const std::u16string& folder() const { return folder_; }

 private:
  std::u16string folder_;
};

// The folders from the installation folder down to the one that holds an
// entry, held open while the entry is changed.
class HeldFolders {
 public:
  HeldFolders() = default;
  HeldFolders(const HeldFolders&) = delete;
  HeldFolders& operator=(const HeldFolders&) = delete;
  ~HeldFolders();

  // Opens and checks every folder between the confined folder and `path`
  // (which the confinement covers), the confined folder included. False,
  // with nothing held, when one is a reparse point or cannot be opened.
  bool Hold(const Confinement& confinement, const std::u16string& path);

  // Whether `entry`, a handle opened on `path` with
  // FILE_FLAG_OPEN_REPARSE_POINT, is the entry itself: no reparse point,
  // and found where its path says, in the last held folder.
  bool IsEntryItself(HANDLE entry) const;

  // The entry's name as it goes into its folder.
  const std::wstring& name() const { return name_; }

 private:
  std::vector<HANDLE> handles_;
  std::wstring lastFinal_;  // final path of the last held folder
  std::wstring name_;
};

// Opens `path` (a wide path) without following a reparse point at its end,
// for `access`; folders too.
HANDLE OpenEntry(const std::wstring& path, DWORD access, DWORD share);

// Whether `path` is itself a reparse point (a symbolic link, junction or
// mount point).
bool IsReparsePoint(const std::wstring& path);

std::wstring Wide(const std::u16string& text);

}  // namespace veziv::win32
