// Process entry of the installer.

#include <optional>

#include "app/ip1.h"
#include "app/unattended.h"
#include "app/window_binding.h"
#include "platform/platform.h"

int main() {
  using namespace veziv;
  // Unattended mode must be in force before start-up's first box (the
  // administrator check comes before the command line is read).
  Platform& system = Platform::System();
  const bool unattended = HasUnattendedSwitch(system.CommandLineArguments());
  std::optional<UnattendedPlatform> quiet;
  std::optional<ScopedPlatform> useQuiet;
  if (unattended) {
    quiet.emplace(system, UnattendedLogPath());
    useQuiet.emplace(*quiet);
  }

  IP1 window;
  window.State.Unattended = unattended;
  if (window.Form_Load() == Next::EndProcess) return static_cast<int>(window.Exit);
  return RunWindow(window);
}
