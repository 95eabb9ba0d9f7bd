// Standard streams of the command-line tools.

#pragma once

namespace veziv {

// Makes standard output carry bytes unchanged. Windows opens it in text
// mode, where every LF written becomes CR LF; elsewhere this does nothing.
void UseBinaryStandardOutput();

}  // namespace veziv
