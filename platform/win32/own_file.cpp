#include "platform/win32/own_file.h"

#include <algorithm>
#include <string>

namespace veziv::win32 {

HANDLE OpenOwnFile() {
  // Room for the longest path the system has.
  std::u16string path(32768, u'\0');
  auto* wide = reinterpret_cast<wchar_t*>(path.data());
  const DWORD length = ::GetModuleFileNameW(nullptr, wide, static_cast<DWORD>(path.size()));
  if (length == 0 || length >= path.size()) return INVALID_HANDLE_VALUE;
  // No FILE_SHARE_WRITE and no FILE_SHARE_DELETE: a rename needs delete
  // access, so neither writing, renaming nor deleting is let in.
  return ::CreateFileW(wide, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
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
