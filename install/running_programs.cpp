/*
 * Collects every EXE name below a folder tree into ExeNameList_, then looks each one up in a
 * process snapshot and stops at the first running one. Collection finishes before any lookup; the
 * list is cleared when a check starts and again only when it passes.
 */
#include "install/running_programs.h"

#include <optional>

#include "install/application_title.h"
#include "platform/platform.h"
#include "shell/file_utils.h"
#include "shell/text.h"

namespace veziv {

bool RunningProgramCheck::CheckRunningPrograms(const std::u16string& dir) {
  ExeNameList_.clear();
  CollectExeNames(dir);
  for (const std::u16string& name : ExeNameList_) {
    if (!WarnIfRunning(name)) return false;
  }
  ExeNameList_.clear();
  return true;
}

void RunningProgramCheck::CollectExeNames(const std::u16string& dir) {
  const std::u16string d = AddBackslash(dir);
  std::optional<std::vector<FindEntry>> entries = Platform::Current().FindAll(d + u"*.*");
  if (!entries) return;
  for (const FindEntry& entry : *entries) {
    const std::u16string name = TrimAtNul(entry.name);
    // The . and .. entries are skipped, since following them would recurse into the same folder or
    // its parent without end.
    if ((entry.attributes & kAttrDirectory) != 0) {
      if (name != u"." && name != u"..") CollectExeNames(d + name);
    } else if (EndsWithNoCase(ToUpper(name), u".EXE")) {
      ExeNameList_.push_back(name);
    }
  }
}

std::uint32_t FindProcessByName(const std::u16string& name) {
  Platform& system = Platform::Current();
  std::optional<std::vector<ProcessEntry>> processes = system.ProcessSnapshot();
  // A failed snapshot reads as nothing running, so WarnIfRunning lets the name pass and the check
  // goes on.
  if (!processes) return 0;
  const std::uint32_t self = system.CurrentProcessId();
  for (const ProcessEntry& process : *processes) {
    if (FindNoCase(TrimAtNul(process.exeName), name) == std::u16string::npos) continue;
    // Only the first match counts, even when it is the installer itself.
    return process.pid != self ? process.pid : 0;
  }
  return 0;
}

bool WarnIfRunning(const std::u16string& name) {
  if (FindProcessByName(name) == 0) return true;
  Platform::Current().ShowMessage(u"Please finish the program: " + name,
                                  std::u16string(kApplicationTitle), kMbOk | kMbIconWarning);
  return false;
}

}  // namespace veziv
