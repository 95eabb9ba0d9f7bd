#include "platform/win32/own_file.h"

#include <algorithm>

namespace veziv::win32 {

HANDLE OpenOwnFile() {
  // The installer's paths are ANSI paths, never longer than MAX_PATH.
  wchar_t path[MAX_PATH];
  const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return INVALID_HANDLE_VALUE;
  // No FILE_SHARE_WRITE and no FILE_SHARE_DELETE: a rename needs delete
  // access, so neither writing, renaming nor deleting is let in.
  return ::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

std::optional<Bytes> ReadWholeFile(HANDLE file, std::size_t maxSize) {
  LARGE_INTEGER size;
  LARGE_INTEGER start = {};
  if (!::GetFileSizeEx(file, &size) || size.QuadPart < 0 ||
      static_cast<unsigned long long>(size.QuadPart) > 0x7FFFFFFFULL ||
      static_cast<unsigned long long>(size.QuadPart) > maxSize ||
      !::SetFilePointerEx(file, start, nullptr, FILE_BEGIN)) {
    return std::nullopt;
  }
  Bytes data(static_cast<std::size_t>(size.QuadPart));
  std::size_t done = 0;
  while (done < data.size()) {
    DWORD read = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(data.size() - done, 1u << 24));
    if (!::ReadFile(file, data.data() + done, chunk, &read, nullptr) || read == 0) {
      return std::nullopt;
    }
    done += read;
  }
  return data;
}

}  // namespace veziv::win32
