#include "platform/win32/log_file.h"

#include <windows.h>

#include <algorithm>

#include "platform/win32/dll_search.h"

namespace veziv::win32 {
namespace {

class HandleLog final : public LogFile {
 public:
  explicit HandleLog(HANDLE file) : file_(file) {}
  ~HandleLog() override { ::CloseHandle(file_); }
  HandleLog(const HandleLog&) = delete;
  HandleLog& operator=(const HandleLog&) = delete;

  bool Append(ByteView bytes) override {
    std::size_t done = 0;
    while (done < bytes.size()) {
      DWORD written = 0;
      const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 24));
      if (!::WriteFile(file_, bytes.data() + done, chunk, &written, nullptr) || written == 0) {
        return false;
      }
      done += written;
    }
    return true;
  }

 private:
  HANDLE file_;
};

// Paths longer than this are not compared: the log then goes to standard
// error alone.
constexpr DWORD kPathCapacity = 1024;

using FinalPathFunction = DWORD(WINAPI*)(HANDLE, wchar_t*, DWORD, DWORD);

// The path the system resolved `handle` to, into `path` (kPathCapacity
// characters, the "\\?\" prefix included); its length, 0 when it cannot
// tell.
DWORD FinalPath(HANDLE handle, wchar_t* path) {
  const auto function = reinterpret_cast<FinalPathFunction>(
      reinterpret_cast<void*>(KernelFunction("GetFinalPathNameByHandleW")));
  const DWORD length = function != nullptr ? function(handle, path, kPathCapacity, 0) : 0;
  return length < kPathCapacity ? length : 0;
}

// Whether the file behind `file` is a plain file with one name, the one the
// log has: `folder`'s final path, a backslash and `name`. The folder is
// resolved the same way, so a temporary folder that is itself reached
// through a junction or a short name still matches. `made`: the file was
// made new by this process.
bool IsPlainLogFile(HANDLE file, const wchar_t* folder, const wchar_t* name, bool made) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(file, &info) || info.nNumberOfLinks != 1 ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
    return false;
  }
  // Systems before Vista cannot tell a handle's final path; nor have they
  // symbolic links to files, so there a file made new is the log.
  if (KernelFunction("GetFinalPathNameByHandleW") == nullptr) return made;
  const HANDLE dir = ::CreateFileW(folder, FILE_READ_ATTRIBUTES,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (dir == INVALID_HANDLE_VALUE) return false;
  wchar_t expected[kPathCapacity];
  DWORD length = FinalPath(dir, expected);
  ::CloseHandle(dir);
  if (length == 0) return false;
  if (expected[length - 1] != L'\\') expected[length++] = L'\\';
  if (length + ::lstrlenW(name) >= kPathCapacity) return false;
  ::lstrcpyW(expected + length, name);
  wchar_t actual[kPathCapacity];
  return FinalPath(file, actual) != 0 && ::lstrcmpiW(actual, expected) == 0;
}

}  // namespace

std::unique_ptr<LogFile> CreateLogFile(const std::u16string& path) {
  const std::size_t slash = path.find_last_of(u"\\/");
  if (slash == std::u16string::npos || slash + 1 == path.size() || slash + 2 > kPathCapacity) {
    return nullptr;
  }
  // The folder, with a drive's root keeping its backslash.
  wchar_t folder[kPathCapacity] = {};
  path.copy(reinterpret_cast<char16_t*>(folder), slash == 2 ? 3 : slash);
  const auto* filePath = reinterpret_cast<const wchar_t*>(path.c_str());
  const wchar_t* name = filePath + slash + 1;
  // CREATE_NEW makes a file only where no name is, a link to nowhere
  // included (Wine's Unix links too): it never writes through one.
  HANDLE file = ::CreateFileW(filePath, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  const bool made = file != INVALID_HANDLE_VALUE;
  if (!made) {
    // An old log, or whatever else took the name: opened as it is (not
    // emptied, a Windows link opened as itself) and looked at through the
    // handle before anything is written.
    file = ::CreateFileW(filePath, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
  }
  if (!IsPlainLogFile(file, folder, name, made) || (!made && !::SetEndOfFile(file))) {
    ::CloseHandle(file);
    return nullptr;
  }
  return std::make_unique<HandleLog>(file);
}

}  // namespace veziv::win32
