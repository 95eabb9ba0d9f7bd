// Changes confined to the installation folder: nothing below it is changed
// through a symbolic link, junction or mount point.
//
// The folder may be one that others can write to, and the installer runs
// elevated: a junction placed there in advance ("docs" -> C:\Windows) would
// otherwise carry its writes out of the folder. Every folder from the
// installation folder down to the changed entry is opened without following
// reparse points and held, without leave to delete or rename it, while the
// changes go to that folder; the entry itself is opened the same way. Each
// must be what its path says: not a reparse point, and (where the system
// tells a handle's final path) the final path of its parent followed by its
// name.
// The second test also catches what Wine shows as plain entries: Unix
// symbolic links, which it resolves in the final path.

#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <string_view>

namespace veziv::win32 {

// The folders from the installation folder down to the one that holds an
// entry, held open while the entry is changed.
class HeldFolders {
 public:
  HeldFolders() = default;
  HeldFolders(const HeldFolders&) = delete;
  HeldFolders& operator=(const HeldFolders&) = delete;
  ~HeldFolders() { Release(); }
  void Release();

  // Opens and checks every folder between `folder`, included, and `path`,
  // which lies below it. False
  // when one is a reparse point or cannot be opened, or the path is deeper
  // than any a Windows path of MAX_PATH characters can be.
  bool Hold(const std::u16string& folder, const std::u16string& path);

  // Whether `entry`, a handle opened on `path` with
  // FILE_FLAG_OPEN_REPARSE_POINT, is the entry itself: no reparse point,
  // and found where its path says, in the last held folder.
  bool IsEntryItself(HANDLE entry) const;
  // The entry IsEntryItself looks for next, by its name in the last held
  // folder (the text must live while it is looked for).
  void Expect(std::u16string_view name);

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

  // The folders down to the one that holds `path`, which the confinement
  // covers, opened, checked and held; nullptr when they are refused. They
  // stay held while further changes go to the same folder (the files of
  // one folder of the payload come one after the other), and are let go
  // when a change goes elsewhere or the confinement is lifted.
  const HeldFolders* Hold(const std::u16string& path);

 private:
  std::u16string folder_;
  // Made at the first hold: the back end lives in the image's data, where
  // the handles and the path buffer would take room for nothing.
  std::unique_ptr<HeldFolders> held_;
  std::u16string heldFor_;  // the folder whose entries held_ serves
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
