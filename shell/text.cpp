/*
 * Case-insensitive search and replace, splitting, ASCII widening and decimal formatting of UTF-16
 * text, built on UpperCase and FoldCase. ReplaceNoCase calls FindNoCase from a moving start, and
 * DecimalText calls DivideByTen once per digit.
 */
#include "shell/text.h"

#include <algorithm>
#include <cstdint>

namespace veziv {
std::u16string ToUpper(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& c : out) c = UpperCase(c);
  return out;
}

std::size_t FindNoCase(std::u16string_view text, std::u16string_view pattern, std::size_t from) {
  if (from > text.size()) return std::u16string::npos;
  if (pattern.empty()) return from;
  if (pattern.size() > text.size()) return std::u16string::npos;
  // last is the final start at which the whole pattern still fits: a text of 5 and a pattern of 2
  // give starts 0 to 3.
  const std::size_t last = text.size() - pattern.size();
  const char16_t first = FoldCase(pattern[0]);
  for (std::size_t i = from; i <= last; ++i) {
    // Comparing the folded first character alone rules out most positions before the inner
    // comparison runs.
    if (FoldCase(text[i]) != first) continue;
    std::size_t k = 1;
    while (k < pattern.size() && FoldCase(text[i + k]) == FoldCase(pattern[k])) ++k;
    if (k == pattern.size()) return i;
  }
  return std::u16string::npos;
}

std::u16string ReplaceNoCase(std::u16string_view text, std::u16string_view pattern,
                             std::u16string_view replacement) {
  if (pattern.empty()) return std::u16string(text);
  std::u16string out;
  std::size_t pos = 0;
  while (true) {
    const std::size_t hit = FindNoCase(text, pattern, pos);
    if (hit == std::u16string::npos) break;
    out.append(text.substr(pos, hit - pos));
    out.append(replacement);
    // The search resumes after the match, so hits never overlap: in "aaa", the pattern "aa" is
    // replaced only once, at the start.
    pos = hit + pattern.size();
  }
  out.append(text.substr(pos));
  return out;
}

std::vector<std::u16string> Split(std::u16string_view text, std::u16string_view separator) {
  std::vector<std::u16string> pieces;
  if (separator.empty()) {
    pieces.emplace_back(text);
    return pieces;
  }
  std::size_t pos = 0;
  while (true) {
    const std::size_t hit = text.find(separator, pos);
    if (hit == std::u16string_view::npos) break;
    pieces.emplace_back(text.substr(pos, hit - pos));
    pos = hit + separator.size();
  }
  pieces.emplace_back(text.substr(pos));
  return pieces;
}

std::u16string FromAscii(std::string_view ascii) {
  std::u16string out;
  out.reserve(ascii.size());
  // Each byte is taken as unsigned, so 0x80 to 0xFF map to U+0080 to U+00FF rather than to
  // negative values.
  for (char c : ascii) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
  return out;
}

namespace {

// Divides `value` by ten in place and returns the remainder. Long division in
// 16-bit pieces keeps every step within 32 bits, so the 32-bit stub needs no
// 64-bit division routine from the compiler's runtime for it.
unsigned DivideByTen(unsigned long long& value) {
  unsigned long long quotient = 0;
  std::uint32_t remainder = 0;
  // The value is taken as four 16-bit pieces from the top; the carried remainder is below 10, so
  // (remainder << 16) | piece stays under 655360.
  for (int shift = 48; shift >= 0; shift -= 16) {
    const std::uint32_t part =
        (remainder << 16) | static_cast<std::uint32_t>((value >> shift) & 0xFFFF);
    quotient |= static_cast<unsigned long long>(part / 10) << shift;
    remainder = part % 10;
  }
  value = quotient;
  return remainder;
}

}  // namespace

std::u16string DecimalText(long long value) {
  // Work in unsigned arithmetic so that the most negative value has a
  // magnitude too.
  unsigned long long magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                           : static_cast<unsigned long long>(value);
  std::u16string digits;
  do {
    // Digits come out least significant first: 120 gives 0, 2, 1. The sign is added last and the
    // whole is reversed, so -120 becomes "-120".
    digits.push_back(static_cast<char16_t>(u'0' + DivideByTen(magnitude)));
  } while (magnitude != 0);
  if (value < 0) digits.push_back(u'-');
  std::reverse(digits.begin(), digits.end());
  return digits;
}

}  // namespace veziv
