#include "platform/win32/folder_security.h"

// After windows.h:
#include <aclapi.h>
#include <sddl.h>

#include <cstddef>
#include <cwchar>

namespace veziv::win32 {
namespace {

// Access that lets a holder change what a folder holds, or its rules.
constexpr ACCESS_MASK kChangingAccess = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_WRITE_EA |
                                        FILE_DELETE_CHILD | DELETE | WRITE_DAC | WRITE_OWNER |
                                        GENERIC_WRITE | GENERIC_ALL;

// SYSTEM, Administrators, TrustedInstaller; the creator-owner stands for
// whoever makes a file, who needs a right of their own to make one.
constexpr const wchar_t* kTrusted[] = {
    L"S-1-5-18",
    L"S-1-5-32-544",
    L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464",
};
constexpr wchar_t kCreatorOwner[] = L"S-1-3-0";

// The rules begin with their owner, "O:BA"; the list follows.
constexpr std::size_t kOwnerPart = 4;
static_assert(kProtectedFolderRules[0] == L'O' && kProtectedFolderRules[kOwnerPart] == L'D');

bool SidIsOneOf(PSID sid, bool creatorOwnerToo) {
  LPWSTR text = nullptr;
  if (sid == nullptr || !::ConvertSidToStringSidW(sid, &text)) return false;
  bool found = creatorOwnerToo && std::wcscmp(text, kCreatorOwner) == 0;
  for (const wchar_t* trusted : kTrusted) found = found || std::wcscmp(text, trusted) == 0;
  ::LocalFree(text);
  return found;
}

bool CreateWith(const wchar_t* path, const wchar_t* rules) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(rules, SDDL_REVISION_1, &descriptor,
                                                              nullptr)) {
    return false;
  }
  SECURITY_ATTRIBUTES attributes = {sizeof attributes, descriptor, FALSE};
  const bool made = ::CreateDirectoryW(path, &attributes) != 0;
  const DWORD error = ::GetLastError();
  ::LocalFree(descriptor);
  ::SetLastError(error);
  return made;
}

}  // namespace

bool CreateProtectedDirectory(const wchar_t* path) {
  if (CreateWith(path, kProtectedFolderRules)) return true;
  // A token that may not name Administrators as owner (not elevated) still
  // gets the rules; the owner is then its own default.
  if (::GetLastError() != ERROR_INVALID_OWNER) return false;
  return CreateWith(path, kProtectedFolderRules + kOwnerPart);
}

bool OnlyAdministratorsWrite(const wchar_t* folder) {
  PSID owner = nullptr;
  PACL list = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (::GetNamedSecurityInfoW(folder, SE_FILE_OBJECT,
                              OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner,
                              nullptr, &list, nullptr, &descriptor) != ERROR_SUCCESS) {
    return false;
  }
  bool closed = list != nullptr && SidIsOneOf(owner, false);
  for (DWORD i = 0; closed && i < list->AceCount; ++i) {
    ACE_HEADER* header = nullptr;
    if (!::GetAce(list, i, reinterpret_cast<void**>(&header))) {
      closed = false;
    } else if (header->AceType == ACCESS_DENIED_ACE_TYPE) {
      continue;  // takes rights away, never gives any
    } else if (header->AceType != ACCESS_ALLOWED_ACE_TYPE) {
      closed = false;  // a kind of rule not looked into: assume the worst
    } else {
      auto* ace = reinterpret_cast<ACCESS_ALLOWED_ACE*>(header);
      if ((ace->Mask & kChangingAccess) != 0) {
        closed = SidIsOneOf(reinterpret_cast<PSID>(&ace->SidStart), true);
      }
    }
  }
  ::LocalFree(descriptor);
  return closed;
}

}  // namespace veziv::win32
