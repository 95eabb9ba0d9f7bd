// version-reader.exe FILE: the version resource of FILE as Windows programs
// read it (GetFileVersionInfoW, VerQueryValueW), one "Name=value" line per
// entry, UTF-8. A program of the test tree, never shipped.

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Converts a NUL-terminated wide string to UTF-8 in two calls. The first, given no buffer, returns
// the byte count including the terminating NUL, so the string is sized n - 1 and the second call's
// NUL lands on the string's own terminator. An n of 0 (a failed conversion) or 1 (empty text)
// gives an empty string without a second call.
std::string Utf8(const wchar_t* text) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n > 0 ? n - 1 : 0), '\0');
  if (n > 1) WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
  return out;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: version-reader FILE\n");
    return 2;
  }
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeW(argv[1], &handle);
  if (size == 0) {
    std::printf("error=no version information (%lu)\n", GetLastError());
    return 1;
  }
  std::vector<BYTE> data(size);
  if (!GetFileVersionInfoW(argv[1], 0, size, data.data())) {
    std::printf("error=GetFileVersionInfoW failed (%lu)\n", GetLastError());
    return 1;
  }
  void* value = nullptr;
  UINT length = 0;
  // The root query "\\" yields the fixed block, and the length check keeps a short block from
  // being read. Each 32-bit half holds two 16-bit parts, high word first: dwFileVersionMS
  // 0x00010002 with dwFileVersionLS 0x00030004 prints 1.2.3.4.
  if (VerQueryValueW(data.data(), L"\\", &value, &length) && length >= sizeof(VS_FIXEDFILEINFO)) {
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    std::printf("FixedFileVersion=%lu.%lu.%lu.%lu\n", fixed->dwFileVersionMS >> 16,
                fixed->dwFileVersionMS & 0xFFFF, fixed->dwFileVersionLS >> 16,
                fixed->dwFileVersionLS & 0xFFFF);
  }
  for (const wchar_t* name : {L"CompanyName", L"FileDescription", L"FileVersion", L"ProductName",
                              L"ProductVersion", L"OriginalFilename", L"LegalCopyright"}) {
    // Only the string table for language 0409 with code page 04B0 is asked for, so a file whose
    // strings sit under another pair prints only the fixed version; names that are missing or
    // empty print no line.
    const std::wstring path = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
    if (VerQueryValueW(data.data(), path.c_str(), &value, &length) && length > 0)
      std::printf("%s=%s\n", Utf8(name).c_str(), Utf8(static_cast<const wchar_t*>(value)).c_str());
  }
  return 0;
}
