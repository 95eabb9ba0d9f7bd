#include "install/private_folder.h"

#include "platform/platform.h"
#include "shell/text.h"

namespace veziv {
namespace {

constexpr int kWindowsFolder = 0x24;  // CSIDL_WINDOWS
// Names others made in advance are passed over; past this many the folder
// is taken to be out of reach.
constexpr int kAttempts = 100;

}  // namespace

std::u16string CreatePrivateFolder() {
  Platform& system = Platform::Current();
  const std::u16string windows = system.SpecialFolder(kWindowsFolder);
  if (windows.empty()) return windows;
  // Anyone may make folders in the Windows temp folder, but not change one
  // made with the protected rules; the creation fails where a name is
  // taken, so the folder made is ours.
  const std::u16string stem =
      windows + u"\\Temp\\Veziv_AR_Setup." + DecimalText(system.CurrentProcessId()) + u".";
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const std::u16string path = stem + DecimalText(attempt);
    if (system.CreateProtectedFolder(path)) return path;
  }
  return std::u16string();
}

}  // namespace veziv
