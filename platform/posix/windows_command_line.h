// Windows command lines taken apart as a Windows program's C runtime takes
// them, for starting programs from one.

#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace veziv::posix {

// The arguments of `line`: blanks separate outside quotes; 2n backslashes
// before a quote give n and the quote toggles, 2n+1 give n and a literal
// quote; inside quotes "" is one literal quote.
std::vector<std::u16string> SplitCommandLine(std::u16string_view line);

}  // namespace veziv::posix
