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
#include <string_view>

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
  // (which the confinement covers), the confined folder included. False
  // when one is a reparse point or cannot be opened, or the path is deeper
  // than any a Windows path of MAX_PATH characters can be.
  bool Hold(const Confinement& confinement, const std::u16string& path);

  // Whether `entry`, a handle opened on `path` with
  // FILE_FLAG_OPEN_REPARSE_POINT, is the entry itself: no reparse point,
  // and found where its path says, in the last held folder.
  bool IsEntryItself(HANDLE entry) const;

 private:
  static constexpr int kMaxDepth = MAX_PATH / 2;
  static constexpr DWORD kFinalPathChars = 1024;

  HANDLE handles_[kMaxDepth];
  int held_ = 0;
  // The final path of the last held folder (none where the system cannot
  // tell one), and the name, within the path being held, that the next
  // entry goes by in it.
  char16_t final_[kFinalPathChars];
  DWORD finalLength_ = 0;
  std::u16string_view name_;
};

// Opens `path` without following a reparse point at its end, for `access`;
// folders too.
HANDLE OpenEntry(const std::u16string& path, DWORD access, DWORD share);

// Whether `path` is itself a reparse point (a symbolic link, junction or
// mount point).
bool IsReparsePoint(const std::u16string& path);

// The text as the wide entry points take it.
inline const wchar_t* Wide(const std::u16string& text) {
  return reinterpret_cast<const wchar_t*>(text.c_str());
}

}  // namespace veziv::win32
