// Text helpers beneath every layer, the platform layer included.
//
// The installer holds text as UTF-16 (std::u16string). Comparisons "without
// regard to case" fold Latin (ASCII and Latin-1) and Cyrillic letters alike,
// so that "Русский" matches "русс" as "Deutsch" matches "deut".

#pragma once

#include <string>
#include <string_view>

namespace veziv {

// The lower-case form of one UTF-16 unit (Latin, Latin-1 and Cyrillic).
char16_t FoldCase(char16_t c);
// The upper-case form of one UTF-16 unit (Latin, Latin-1 and Cyrillic).
char16_t UpperCase(char16_t c);

bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix);
bool EndsWithNoCase(std::u16string_view text, std::u16string_view suffix);

// Leading and trailing blanks (U+0020 only) removed.
std::u16string TrimSpaces(std::u16string_view text);

// UTF-8 conversions for host file names, command-line tools and tests. A
// broken sequence becomes U+FFFD, as does a lone surrogate on the way back.
std::u16string FromUtf8(std::string_view utf8);
std::string ToUtf8(std::u16string_view text);

}  // namespace veziv
