#include "platform/win32/no_follow.h"

#include <utility>

#include "base/text.h"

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
  static const auto function = reinterpret_cast<FinalPathFunction>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "GetFinalPathNameByHandleW")));
  return function;
}

// The handle's final path; empty where the system cannot tell it.
std::wstring FinalPath(HANDLE handle) {
  const FinalPathFunction function = FinalPathName();
  if (function == nullptr) return {};
  std::wstring path(MAX_PATH, L'\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    const DWORD length = function(handle, path.data(), static_cast<DWORD>(path.size()), 0);
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(length + 1);
  }
  return {};
}

bool HandleIsReparsePoint(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info;
  return !::GetFileInformationByHandle(handle, &info) ||
         (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

std::u16string_view Text(const std::wstring& text) {
  return std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), text.size());
}

}  // namespace

std::wstring Wide(const std::u16string& text) {
  return std::wstring(text.begin(), text.end());
}

HANDLE OpenEntry(const std::wstring& path, DWORD access, DWORD share) {
  return ::CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

bool IsReparsePoint(const std::wstring& path) {
  // The attributes of the path itself: Wine shows a Unix link to a folder
  // this way, though not on a handle.
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

void Confinement::Set(std::u16string folder) {
  while (!folder.empty() && IsSeparator(folder.back())) folder.pop_back();
  folder_ = std::move(folder);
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

HeldFolders::~HeldFolders() {
  for (HANDLE handle : handles_) ::CloseHandle(handle);
}

bool HeldFolders::Hold(const Confinement& confinement, const std::u16string& path) {
  // The components below the folder; the last is the entry itself.
  std::vector<std::u16string_view> components;
  const std::u16string_view rest = std::u16string_view(path).substr(confinement.folder().size());
  std::size_t at = 0;
  while (at < rest.size()) {
    std::size_t end = at;
    while (end < rest.size() && !IsSeparator(rest[end])) ++end;
    const std::u16string_view part = rest.substr(at, end - at);
    if (part == u"..") return false;  // not below the folder after all
    if (!part.empty() && part != u".") components.push_back(part);
    at = end + 1;
  }
  if (components.empty()) return false;

  std::wstring current = Wide(confinement.folder());
  if (IsReparsePoint(current)) return false;
  for (std::size_t i = 0; i < components.size(); ++i) {
    const HANDLE folder = OpenEntry(current, kHoldAccess, kShareAllButDelete);
    if (folder == INVALID_HANDLE_VALUE) return false;
    handles_.push_back(folder);
    // The installation folder is taken as it stands (its attributes told
    // whether it is a link); each folder below it must be where its path
    // says.
    if (i > 0 && !IsEntryItself(folder)) return false;
    lastFinal_ = FinalPath(folder);
    const std::u16string_view name = AsStored(components[i]);
    name_.assign(name.begin(), name.end());
    current += L'\\';
    current.append(components[i].begin(), components[i].end());
  }
  return true;
}

bool HeldFolders::IsEntryItself(HANDLE entry) const {
  if (HandleIsReparsePoint(entry)) return false;
  if (lastFinal_.empty()) return true;  // no final paths on this system
  const std::wstring final = FinalPath(entry);
  std::wstring expected = lastFinal_;
  if (expected.empty() || expected.back() != L'\\') expected += L'\\';
  expected += name_;
  return SameFolded(Text(final), Text(expected));
}

}  // namespace veziv::win32
