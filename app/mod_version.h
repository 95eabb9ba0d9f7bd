// Platform family and administrator rights.

#pragma once

namespace veziv {

// State of the version check; one lives in the window object IP1, so there
// is no global beyond the installer state.
struct ModVersion {
  // False until ReadOsVersion runs; then true on the NT family.
  bool IsNtPlatform = false;

  // Asks the system for its platform identifier; NT is anything above 1.
  void ReadOsVersion();
  // Windows 3.x and 9x have no rights to check. On NT only IsUserAdmin's
  // exact TRUE (1) counts: any other value is read as "not an administrator".
  bool IsAdministrator() const;
};

}  // namespace veziv
