// read-rules.exe PATH: prints the owner and access list of PATH as the
// system reads them back (GetNamedSecurityInfoW), as one string security
// descriptor on standard output. Exit status 1 when they cannot be read.
// A tool of the Wine tests, never shipped.

#include <windows.h>
// After windows.h:
#include <aclapi.h>
#include <sddl.h>

#include <cstdio>

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: read-rules PATH\n");
    return 2;
  }
  constexpr SECURITY_INFORMATION kWhat = OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (::GetNamedSecurityInfoW(argv[1], SE_FILE_OBJECT, kWhat, nullptr, nullptr, nullptr, nullptr,
                              &descriptor) != ERROR_SUCCESS) {
    return 1;
  }
  LPWSTR text = nullptr;
  if (!::ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor, SDDL_REVISION_1, kWhat,
                                                              &text, nullptr)) {
    return 1;
  }
  std::printf("%ls\n", text);
  ::LocalFree(text);
  ::LocalFree(descriptor);
  return 0;
}
