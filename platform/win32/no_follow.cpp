#include "platform/win32/no_follow.h"

#include <string_view>
#include <utility>

#include "base/text.h"
#include "platform/win32/dll_search.h"

namespace veziv::win32 {
namespace {

// Access that takes part in sharing checks (attribute access alone does
// not): a holder of it keeps others from deleting or renaming the entry.
constexpr DWORD kHoldAccess = FILE_READ_DATA | FILE_READ_ATTRIBUTES;
constexpr DWORD kShareAllButDelete = FILE_SHARE_READ | FILE_SHARE_WRITE;

bool IsSeparator(char16_t c) {
  return c == u'\\' || c == u'/';
}

bool SameFolded(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() && StartsWithNoCase(a, b);
}

// Windows drops trailing dots and blanks of a component when it opens it.
std::u16string_view AsStored(std::u16string_view component) {
  while (!component.empty() && (component.back() == u'.' || component.back() == u' '))
    component.remove_suffix(1);
  return component;
}

using FinalPathFunction = DWORD(WINAPI*)(HANDLE, LPWSTR, DWORD, DWORD);

// GetFinalPathNameByHandleW, which systems before Vista lack.
FinalPathFunction FinalPathName() {
  static const auto function = reinterpret_cast<FinalPathFunction>(
      reinterpret_cast<void*>(KernelFunction("GetFinalPathNameByHandleW")));
  return function;
}

// The handle's final path into `buffer`; its length, 0 where the system
// cannot tell it or it does not fit.
DWORD FinalPath(HANDLE handle, char16_t* buffer, DWORD size) {
  const FinalPathFunction function = FinalPathName();
  if (function == nullptr) return 0;
  const DWORD length = function(handle, reinterpret_cast<wchar_t*>(buffer), size, 0);
  return length < size ? length : 0;
}

// GetFileInformationByHandleEx's class FileAttributeTagInfo and what it
// fills in; the headers show them to Vista and later only, and the stub is
// built for XP.
constexpr int kFileAttributeTagInfo = 9;
struct AttributeTagInfo {
  DWORD FileAttributes;
  DWORD ReparseTag;
};
using AttributesFunction = BOOL(WINAPI*)(HANDLE, int, LPVOID, DWORD);

// GetFileInformationByHandleEx, which systems before Vista lack.
AttributesFunction FileInformationEx() {
  static const auto function = reinterpret_cast<AttributesFunction>(
      reinterpret_cast<void*>(KernelFunction("GetFileInformationByHandleEx")));
  return function;
}

// Asked once or twice for every file an installation writes, so the
// attributes alone: GetFileInformationByHandle also wants the volume's serial
// number, which under Wine is a call to another process and more than
// doubled the time of an installation.
bool HandleIsReparsePoint(HANDLE handle) {
  if (const AttributesFunction function = FileInformationEx()) {
    AttributeTagInfo tag;
    return !function(handle, kFileAttributeTagInfo, &tag, sizeof tag) ||
           (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  }
  BY_HANDLE_FILE_INFORMATION info;
  return !::GetFileInformationByHandle(handle, &info) ||
         (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

}  // namespace

HANDLE OpenEntry(const std::u16string& path, DWORD access, DWORD share) {
  return ::CreateFileW(Wide(path), access, share, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

bool IsReparsePoint(const std::u16string& path) {
  // The attributes of the path itself: Wine shows a Unix link to a folder
  // this way, though not on a handle.
  const DWORD attributes = ::GetFileAttributesW(Wide(path));
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

void Confinement::Set(std::u16string folder) {
  while (!folder.empty() && IsSeparator(folder.back())) folder.pop_back();
  folder_ = std::move(folder);
  held_.reset();
  heldFor_.clear();
}

const HeldFolders* Confinement::Hold(const std::u16string& path) {
  const std::size_t slash = path.find_last_of(u"\\/");
  const std::u16string_view parent(path.data(), slash == std::u16string::npos ? 0 : slash);
  const std::u16string_view entry = std::u16string_view(path).substr(parent.size() + 1);
  if (held_ && !heldFor_.empty() && parent == std::u16string_view(heldFor_) && !entry.empty() &&
      entry != u"." && entry != u"..") {
    held_->Expect(entry);
    return held_.get();
  }
  heldFor_.clear();
  if (held_) {
    held_->Release();
  } else {
    held_.reset(new HeldFolders);
  }
  if (!held_->Hold(folder_, path)) {
    held_->Release();
    return nullptr;
  }
  heldFor_ = path.substr(0, parent.size());
  return held_.get();
}

bool Confinement::Covers(const std::u16string& path) const {
  return !folder_.empty() && path.size() > folder_.size() + 1 &&
         SameFolded(std::u16string_view(path).substr(0, folder_.size()), folder_) &&
         IsSeparator(path[folder_.size()]);
}

bool Confinement::Closes(const std::u16string& path) const {
  if (folder_.empty()) return false;
  std::u16string_view p = path;
  while (!p.empty() && IsSeparator(p.back())) p.remove_suffix(1);
  if (SameFolded(p, folder_) || Covers(path)) return true;
  return folder_.size() > p.size() &&
         SameFolded(std::u16string_view(folder_).substr(0, p.size()), p) &&
         IsSeparator(folder_[p.size()]);
}

void HeldFolders::Release() {
  while (held_ > 0) ::CloseHandle(handles_[--held_]);
  finalLength_ = 0;
}

bool HeldFolders::Hold(const std::u16string& folder, const std::u16string& path) {
  if (IsReparsePoint(folder)) return false;
  // Walks the components below the folder; the last is the entry itself,
  // which is left to the caller. The folder to open next is always the path
  // up to the component's separator.
  std::size_t at = folder.size() + 1;
  std::size_t opened = folder.size();
  while (at <= path.size()) {
    std::size_t end = at;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    const std::u16string_view part = std::u16string_view(path).substr(at, end - at);
    at = end + 1;
    if (part.empty() || part == u".") continue;
    if (part == u".." || held_ == kMaxDepth) return false;
    const HANDLE handle = OpenEntry(path.substr(0, opened), kHoldAccess, kShareAllButDelete);
    if (handle == INVALID_HANDLE_VALUE) return false;
    handles_[held_++] = handle;
    // The installation folder is taken as it stands (its attributes told
    // whether it is a link); each folder below it must be where its path
    // says.
    if (held_ > 1 && !IsEntryItself(handle)) return false;
    finalLength_ = FinalPath(handle, final_, kFinalPathChars);
    name_ = AsStored(part);
    opened = end;
  }
  return held_ > 0;
}

void HeldFolders::Expect(std::u16string_view name) {
  name_ = AsStored(name);
}

bool HeldFolders::IsEntryItself(HANDLE entry) const {
  if (HandleIsReparsePoint(entry)) return false;
  if (finalLength_ == 0) return true;  // no final paths on this system
  char16_t final[kFinalPathChars];
  const std::u16string_view found(final, FinalPath(entry, final, kFinalPathChars));
  // The folder's final path, a backslash (a drive's root has it already),
  // the name.
  std::u16string_view folder(final_, finalLength_);
  const std::size_t separator = folder.back() == u'\\' ? 0 : 1;
  return found.size() == folder.size() + separator + name_.size() &&
         SameFolded(found.substr(0, folder.size()), folder) &&
         (separator == 0 || found[folder.size()] == u'\\') &&
         SameFolded(found.substr(folder.size() + separator), name_);
}

}  // namespace veziv::win32
