/*
 * IsAdministrator answers true without asking the system unless ReadOsVersion has seen a platform
 * id above 1.
 */
#include "app/mod_version.h"

#include "platform/platform.h"

namespace veziv {

void ModVersion::ReadOsVersion() {
  if (Platform::Current().PlatformId() > 1) IsNtPlatform = true;
}

bool ModVersion::IsAdministrator() const {
  if (!IsNtPlatform) return true;
  return Platform::Current().IsUserAdmin() == 1;
}

}  // namespace veziv
