// The check that no program of the target folder runs before anything is
// unpacked over it.
//
// Every EXE below the folder is looked up by name in the process list; the
// match is containment without regard to case, so a collected app.exe also
// stops the installation while myapp.exe runs, and a full path in the
// process list matches as well as a bare name. The installer itself never
// counts, and at most one warning is shown per check.

#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace veziv {

class RunningProgramCheck {
 public:
  // True when no program of the folder tree runs (a missing folder holds
  // none); otherwise the user has been warned once and the result is false.
  bool CheckRunningPrograms(const std::u16string& dir);
  // Appends the names (as found on disk) of every EXE below `dir`, depth
  // first in listing order, hidden and system folders included.
  void CollectExeNames(const std::u16string& dir);

  // Empty between checks; a failed check leaves its names here until the
  // next one starts.
  const std::vector<std::u16string>& ExeNameList() const { return ExeNameList_; }

 private:
  std::vector<std::u16string> ExeNameList_;
};

// Identifier of the first process, in the system's order, whose executable
// name contains `name` without regard to case; 0 when there is none, when
// the snapshot cannot be taken, or when that first match is the installer.
std::uint32_t FindProcessByName(const std::u16string& name);

// True when no process of that name runs; otherwise shows "Please finish the
// program: NAME" with the warning icon and returns false.
bool WarnIfRunning(const std::u16string& name);

}  // namespace veziv
