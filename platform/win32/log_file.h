// The unattended log, which never follows a link.
//
// The log lies in the user's temporary folder, where anything may have been
// put in advance: a symbolic link or a hard link named like the log would
// have an elevated installer write into a file of the attacker's choosing.
// The log is therefore a file this process makes new and writes through the
// one handle it made it with. Only when the name is taken does it open what
// is there, without following a link and without changing it, and it goes
// on only when the handle shows a plain file of one link that lies where the
// log's name says (its final path, which a link resolved under Wine's Unix
// symbolic links gives away too); that file is emptied and written. Anything
// else there is left as it is, and the lines go to standard error only.

#pragma once

#include <memory>
#include <string>

#include "platform/platform.h"

namespace veziv::win32 {

std::unique_ptr<LogFile> CreateLogFile(const std::u16string& path);

}  // namespace veziv::win32
