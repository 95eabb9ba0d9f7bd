/*
 * Sets standard output to binary mode, so bytes pass untranslated.
 */
#include "platform/console.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>

namespace veziv {

void UseBinaryStandardOutput() {
  _setmode(_fileno(stdout), _O_BINARY);
}

}  // namespace veziv
