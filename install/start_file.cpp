#include "install/start_file.h"

#include "install/application_title.h"
#include "platform/platform.h"

namespace veziv {
namespace {

// "X:\...": a path that names its file without a search (the installer's
// folders all have a drive letter).
bool IsFullPath(const std::u16string& path) {
  return path.size() > 3 && path[1] == u':' && path[2] == u'\\';
}

}  // namespace

std::uint32_t StartFile(const std::u16string& program, const std::u16string& arguments,
                        std::int32_t WindowStyle, const std::u16string& cmdLine) {
  Platform& system = Platform::Current();
  const std::uint32_t pid =
      IsFullPath(program) ? system.StartProgram(program, arguments, WindowStyle) : 0;
  if (pid == 0) {
    system.ShowMessage(u"Error Zodaz File: \r\n" + cmdLine, std::u16string(kApplicationTitle),
                       kMbOk | kMbIconError);
  }
  return pid;
}

}  // namespace veziv
