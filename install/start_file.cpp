#include "install/start_file.h"

#include "install/application_title.h"
#include "platform/platform.h"

namespace veziv {

std::uint32_t StartFile(const std::u16string& cmdLine, std::int32_t WindowStyle) {
  Platform& system = Platform::Current();
  const std::uint32_t pid = system.StartProcess(cmdLine, WindowStyle);
  if (pid == 0) {
    system.ShowMessage(u"Error Zodaz File: \r\n" + cmdLine, std::u16string(kApplicationTitle),
                       kMbOk | kMbIconError);
  }
  return pid;
}

}  // namespace veziv
