#include "platform/win32/confined_changes.h"

#include "platform/win32/folder_security.h"

namespace veziv::win32 {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr DWORD kShareAllButDelete = FILE_SHARE_READ | FILE_SHARE_WRITE;

// The entry at `path`, opened for `access` and found to be itself; closed
// when this goes.
class CheckedEntry {
 public:
  CheckedEntry(const HeldFolders& held, const std::u16string& path, DWORD access, DWORD share)
      : handle_(OpenEntry(path, access, share)) {
    if (handle_ != INVALID_HANDLE_VALUE && !held.IsEntryItself(handle_)) {
      ::CloseHandle(handle_);
      handle_ = INVALID_HANDLE_VALUE;
    }
  }
  CheckedEntry(const CheckedEntry&) = delete;
  CheckedEntry& operator=(const CheckedEntry&) = delete;
  ~CheckedEntry() {
    if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
  }
  bool ok() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE handle() const { return handle_; }

 private:
  HANDLE handle_;
};

}  // namespace

bool CreateConfinedFolder(Confinement& confinement, const std::u16string& path) {
  if (confinement.Covers(path) && confinement.Hold(path) == nullptr) return false;
  return CreateProtectedDirectory(Wide(path));
}

bool SetConfinedAttributes(Confinement& confinement, const std::u16string& path,
                           std::uint32_t attributes) {
  const HeldFolders* held = confinement.Hold(path);
  if (held == nullptr) return false;
  // Held without leave to delete: the path names the entry checked until
  // the attributes are set.
  const CheckedEntry entry(*held, path, FILE_READ_DATA | FILE_READ_ATTRIBUTES, kShareAllButDelete);
  return entry.ok() && ::SetFileAttributesW(Wide(path), attributes) != 0;
}

bool RemoveConfinedFile(Confinement& confinement, const std::u16string& path) {
  const HeldFolders* held = confinement.Hold(path);
  if (held == nullptr) return false;
  {
    const CheckedEntry entry(*held, path, FILE_READ_ATTRIBUTES, kShareAll);
    if (!entry.ok()) return false;
  }
  // Windows deletes a link itself, never what it points to; the check above
  // is for Wine, where deleting a Unix link may reach its target.
  return ::DeleteFileW(Wide(path)) != 0;
}

bool SetConfinedTime(Confinement& confinement, const std::u16string& path, const FILETIME& time) {
  const HeldFolders* held = confinement.Hold(path);
  if (held == nullptr) return false;
  const CheckedEntry entry(*held, path, FILE_WRITE_ATTRIBUTES, kShareAll);
  return entry.ok() && ::SetFileTime(entry.handle(), nullptr, nullptr, &time) != 0;
}

HANDLE OpenConfinedForWriting(Confinement& confinement, const std::u16string& path, bool newOnly) {
  const HeldFolders* held = confinement.Hold(path);
  if (held == nullptr) return INVALID_HANDLE_VALUE;
  constexpr DWORD kFlags = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT;
  if (!newOnly) {
    // Opened as it is, checked, and only then cut: a file replaced by a link
    // is refused before anything is written, and the link's target is never
    // cut.
    const HANDLE file =
        ::CreateFileW(Wide(path), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, kFlags, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      if (held->IsEntryItself(file) && ::SetEndOfFile(file)) return file;
      ::CloseHandle(file);
      return INVALID_HANDLE_VALUE;
    }
    if (::GetLastError() != ERROR_FILE_NOT_FOUND) return INVALID_HANDLE_VALUE;
  }
  // CREATE_NEW makes a file only where no name is, a link's included, in a
  // folder that was checked and is held. Held, it can still be made a
  // junction if it is empty and others may write to it: the new file is
  // looked at too, and nothing is written where it did not land in place.
  const HANDLE file =
      ::CreateFileW(Wide(path), GENERIC_WRITE, 0, nullptr, CREATE_NEW, kFlags, nullptr);
  if (file == INVALID_HANDLE_VALUE || held->IsEntryItself(file)) return file;
  ::CloseHandle(file);
  return INVALID_HANDLE_VALUE;
}

}  // namespace veziv::win32
