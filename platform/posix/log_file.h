// The unattended log on a POSIX system, which never follows a link: the
// file is made new (O_EXCL, which a symbolic link, even one to nowhere,
// fails) and written through the one descriptor it was made with. Where the
// name is taken, what is there is opened without following a link and
// without being changed, and it is used only when that descriptor shows a
// regular file of one link that is the very file the name gives (same
// device and inode); it is then emptied. Anything else is left untouched.

#pragma once

#include <memory>
#include <string>

#include "platform/platform.h"

namespace veziv::posix {

// The log at host path `hostPath`; nullptr when there can be none.
std::unique_ptr<LogFile> CreateLogFile(const std::string& hostPath);

}  // namespace veziv::posix
