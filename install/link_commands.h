// The link command file "C3.iqv": one command per line, fields split at "|".
//
//   createlink|LANGUAGE|FILE|DESCRIPTION[|ignored...]
//
// A line is a command when "createlink" occurs anywhere in it, in any case.
// LANGUAGE is 1, 2 or 3 (Russian, English, German); only its first three
// characters count, read as a number and rounded half to even, so "02" and
// "2x" mean 2 while "12" and "" match no language. FILE is relative to the
// installation folder.

#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace veziv {

inline constexpr std::u16string_view kLinkCommandFileName = u"C3.iqv";

struct LinkCommand {
  std::int32_t Language = 0;
  std::u16string ProgramFile;  // trimmed
  std::u16string Description;  // trimmed
};

// The command a line holds; nullopt for a line without the keyword or with
// fewer than four fields.
std::optional<LinkCommand> ParseLinkCommand(std::u16string_view line);

// The decimal number at the start of `text` (leading blanks, a sign, digits,
// a fraction), 0 when there is none, rounded to the nearest whole number
// with halves going to the even neighbour.
std::int32_t RoundedNumberAtStart(std::u16string_view text);

}  // namespace veziv
