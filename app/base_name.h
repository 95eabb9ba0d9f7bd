#pragma once

#include <string>

namespace veziv {

// The file name of `path` without its last extension: C:\Prog\Veziv_AR.exe
// gives Veziv_AR, a.b.c gives a.b, .ini gives the empty text.
std::u16string BaseNameOf(const std::u16string& path);

}  // namespace veziv
