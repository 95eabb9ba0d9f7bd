// The unattended log, which never follows a link.
//
// The log lies in the user's temporary folder, where anything may have been
// put in advance: a symbolic link or a hard link named like the log would
// have an elevated installer write into a file of the attacker's choosing.
// The log is therefore a file this process makes new (CREATE_NEW fails on
// any name that is there, a link to nothing included) and writes through the
// one handle it made it with. When the name is taken, what is there is
// opened without following a Windows link and without being changed. Either
// way the handle must show a plain file of one link that lies where the
// log's name says (its final path, which also gives away a Unix symbolic
// link that Wine followed) before anything is written; an old file is then
// emptied. Anything else is left as it is, and the lines go to standard
// error only.

#pragma once

#include <memory>
#include <string>

#include "platform/platform.h"

namespace veziv::win32 {

std::unique_ptr<LogFile> CreateLogFile(const std::u16string& path);

}  // namespace veziv::win32
