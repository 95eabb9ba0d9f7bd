// Text helpers shared by every subsystem above the platform layer.
//
// The installer holds text as UTF-16 (std::u16string). Comparisons "without
// regard to case" fold Latin (ASCII and Latin-1) and Cyrillic letters alike,
// so that "Русский" matches "русс" as "Deutsch" matches "deut".
// Positions are zero-based here; std::u16string::npos means "not found".

#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace veziv {

// The lower-case form of one UTF-16 unit (Latin, Latin-1 and Cyrillic).
char16_t FoldCase(char16_t c);
// The upper-case form of one UTF-16 unit (Latin, Latin-1 and Cyrillic).
char16_t UpperCase(char16_t c);
std::u16string ToUpper(std::u16string_view text);

// First occurrence of `pattern` in `text` at or after `from`, without regard
// to case; npos when absent. An empty pattern is found at `from`.
std::size_t FindNoCase(std::u16string_view text, std::u16string_view pattern, std::size_t from = 0);
bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix);
bool EndsWithNoCase(std::u16string_view text, std::u16string_view suffix);
// Every occurrence of `pattern` replaced by `replacement`, scanning left to
// right without regard to case; replaced text is not scanned again.
std::u16string ReplaceNoCase(std::u16string_view text, std::u16string_view pattern,
                             std::u16string_view replacement);

// Leading and trailing blanks (U+0020 only) removed.
std::u16string TrimSpaces(std::u16string_view text);
// `text` split at every occurrence of `separator` (never empty pieces lost:
// "a\r\n" splits into "a" and ""). An empty text gives one empty entry.
std::vector<std::u16string> Split(std::u16string_view text, std::u16string_view separator);

// ASCII and UTF-8 conversions for literals, command-line tools and tests.
std::u16string FromAscii(std::string_view ascii);
std::u16string FromUtf8(std::string_view utf8);
std::string ToUtf8(std::u16string_view text);
// Decimal text of a number.
std::u16string DecimalText(long long value);

}  // namespace veziv
