#include "platform/console.h"

namespace veziv {

// POSIX streams never translate line ends.
void UseBinaryStandardOutput() {}

}  // namespace veziv
