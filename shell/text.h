// Text helpers shared by every subsystem above the platform layer; the ones
// the platform layer needs too (case folding, UTF-8) live in base/text.h,
// which this header brings along.
//
// Positions are zero-based here; std::u16string::npos means "not found".

#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"

namespace veziv {

std::u16string ToUpper(std::u16string_view text);

// First occurrence of `pattern` in `text` at or after `from`, without regard
// to case; npos when absent. An empty pattern is found at `from`.
std::size_t FindNoCase(std::u16string_view text, std::u16string_view pattern, std::size_t from = 0);
// Every occurrence of `pattern` replaced by `replacement`, scanning left to
// right without regard to case; replaced text is not scanned again.
std::u16string ReplaceNoCase(std::u16string_view text, std::u16string_view pattern,
                             std::u16string_view replacement);

// `text` split at every occurrence of `separator` (never empty pieces lost:
// "a\r\n" splits into "a" and ""). An empty text gives one empty entry.
std::vector<std::u16string> Split(std::u16string_view text, std::u16string_view separator);

// ASCII conversion for literals, command-line tools and tests.
std::u16string FromAscii(std::string_view ascii);
// Decimal text of a number.
std::u16string DecimalText(long long value);

}  // namespace veziv
