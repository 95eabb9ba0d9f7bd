// The shell's folders by CSIDL number, where Wine puts them in its prefix.

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "base/text.h"
#include "platform/posix/posix_platform.h"

namespace veziv::posix {
namespace {

// The base folder each rule's path is below; SpecialFolder turns each into a path on drive C.
enum class Root { kDrive, kProfile, kPublic, kRoaming, kLocal, kProgramData };

struct FolderRule {
  int csidl;
  Root root;
  // Empty means the folder is the root itself.
  const char16_t* path;  // below the root
};

// Where Wine 8 puts each folder it knows (Windows 7 and later layout).
constexpr FolderRule kFolders[] = {
    {0x00, Root::kProfile, u"Desktop"},
    {0x02, Root::kRoaming, u"Microsoft\\Windows\\Start Menu\\Programs"},
    {0x05, Root::kProfile, u"Documents"},
    {0x06, Root::kProfile, u"Favorites"},
    {0x07, Root::kRoaming, u"Microsoft\\Windows\\Start Menu\\Programs\\StartUp"},
    {0x08, Root::kRoaming, u"Microsoft\\Windows\\Recent"},
    {0x09, Root::kRoaming, u"Microsoft\\Windows\\SendTo"},
    {0x0B, Root::kRoaming, u"Microsoft\\Windows\\Start Menu"},
    {0x0D, Root::kProfile, u"Music"},
    {0x0E, Root::kProfile, u"Videos"},
    {0x10, Root::kProfile, u"Desktop"},
    {0x13, Root::kRoaming, u"Microsoft\\Windows\\Network Shortcuts"},
    {0x14, Root::kDrive, u"windows\\Fonts"},
    {0x15, Root::kRoaming, u"Microsoft\\Windows\\Templates"},
    {0x16, Root::kProgramData, u"Microsoft\\Windows\\Start Menu"},
    {0x17, Root::kProgramData, u"Microsoft\\Windows\\Start Menu\\Programs"},
    {0x18, Root::kProgramData, u"Microsoft\\Windows\\Start Menu\\Programs\\StartUp"},
    {0x19, Root::kPublic, u"Desktop"},
    {0x1A, Root::kRoaming, u""},
    {0x1B, Root::kRoaming, u"Microsoft\\Windows\\Printer Shortcuts"},
    {0x1C, Root::kLocal, u""},
    {0x1F, Root::kProfile, u"Favorites"},
    {0x20, Root::kLocal, u"Microsoft\\Windows\\INetCache"},
    {0x21, Root::kLocal, u"Microsoft\\Windows\\INetCookies"},
    {0x22, Root::kLocal, u"Microsoft\\Windows\\History"},
    {0x23, Root::kProgramData, u""},
    {0x24, Root::kDrive, u"windows"},
    {0x25, Root::kDrive, u"windows\\system32"},
    {0x26, Root::kDrive, u"Program Files"},
    {0x27, Root::kProfile, u"Pictures"},
    {0x28, Root::kProfile, u""},
    {0x29, Root::kDrive, u"windows\\system32"},
    {0x2A, Root::kDrive, u"Program Files"},
    {0x2B, Root::kDrive, u"Program Files\\Common Files"},
    {0x2C, Root::kDrive, u"Program Files\\Common Files"},
    {0x2D, Root::kProgramData, u"Microsoft\\Windows\\Templates"},
    {0x2E, Root::kPublic, u"Documents"},
    {0x2F, Root::kProgramData, u"Microsoft\\Windows\\Start Menu\\Programs\\Administrative Tools"},
    {0x30, Root::kRoaming, u"Microsoft\\Windows\\Start Menu\\Programs\\Administrative Tools"},
    {0x35, Root::kPublic, u"Music"},
    {0x36, Root::kPublic, u"Pictures"},
    {0x37, Root::kPublic, u"Videos"},
    {0x38, Root::kDrive, u"windows\\resources"},
};

// The account name from the password database, else USER from the environment, else "user"; an
// empty name at either step counts as missing. Looked up again on every call that needs it.
std::u16string UserName() {
  if (const struct passwd* user = ::getpwuid(::getuid())) {
    if (user->pw_name != nullptr && user->pw_name[0] != '\0') return FromUtf8(user->pw_name);
  }
  const char* name = std::getenv("USER");
  return FromUtf8(name != nullptr && name[0] != '\0' ? name : "user");
}

}  // namespace

// Linear search of kFolders; the first rule with the number wins. Several numbers share a folder,
// such as 0x00 and 0x10 both naming the profile's Desktop, and 0x26 and 0x2A both naming Program
// Files.
std::u16string PosixPlatform::SpecialFolder(int csidl) {
  for (const FolderRule& rule : kFolders) {
    if (rule.csidl != csidl) continue;
    std::u16string root;
    switch (rule.root) {
      case Root::kDrive:
        root = u"C:";
        break;
      case Root::kProfile:
        root = u"C:\\users\\" + UserName();
        break;
      case Root::kPublic:
        root = u"C:\\users\\Public";
        break;
      case Root::kRoaming:
        root = u"C:\\users\\" + UserName() + u"\\AppData\\Roaming";
        break;
      case Root::kLocal:
        root = u"C:\\users\\" + UserName() + u"\\AppData\\Local";
        break;
      case Root::kProgramData:
        root = u"C:\\ProgramData";
        break;
    }
    const std::u16string_view below(rule.path);
    return below.empty() ? root : root + u"\\" + std::u16string(below);
  }
  // A number with no rule gives an empty string, which callers must read as unknown.
  return std::u16string();
}

}  // namespace veziv::posix
