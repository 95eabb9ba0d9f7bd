#include "install/link_commands.h"

#include <cmath>
#include <vector>

#include "shell/text.h"

namespace veziv {
namespace {

bool IsBlank(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

int DigitValue(char16_t c, int base) {
  int value = -1;
  if (c >= u'0' && c <= u'9') value = c - u'0';
  if (c >= u'a' && c <= u'f') value = c - u'a' + 10;
  if (c >= u'A' && c <= u'F') value = c - u'A' + 10;
  return value < base ? value : -1;
}

// Whole-number value of the "&H" or "&O" form; the caller has stripped "&".
double PrefixedValue(std::u16string_view digits, int base) {
  double value = 0;
  for (char16_t c : digits) {
    if (IsBlank(c)) continue;
    const int d = DigitValue(c, base);
    if (d < 0) break;
    value = value * base + d;
  }
  return value;
}

// The decimal number at the start: sign, digits, fraction, exponent, with
// blanks between its characters ignored. Computed by hand: the C library's
// strtod would bring its whole conversion machinery into the installer for
// a language number.
double DecimalValue(std::u16string_view text) {
  std::size_t i = 0;
  auto skipBlanks = [&] {
    while (i < text.size() && IsBlank(text[i])) ++i;
  };
  auto digit = [&] { return i < text.size() && text[i] >= u'0' && text[i] <= u'9'; };

  double sign = 1;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) sign = text[i++] == u'-' ? -1 : 1;
  double value = 0;
  bool seenDigit = false;
  for (skipBlanks(); digit(); skipBlanks()) {
    value = value * 10 + (text[i++] - u'0');
    seenDigit = true;
  }
  if (i < text.size() && text[i] == u'.') {
    ++i;
    // Digits over a power of ten, divided once: 2.5 stays exactly 2.5.
    double fraction = 0;
    double scale = 1;
    for (skipBlanks(); digit(); skipBlanks()) {
      fraction = fraction * 10 + (text[i++] - u'0');
      scale *= 10;
      seenDigit = true;
    }
    value += fraction / scale;
  }
  if (!seenDigit) return 0;
  if (i < text.size() &&
      (text[i] == u'e' || text[i] == u'E' || text[i] == u'd' || text[i] == u'D')) {
    ++i;
    skipBlanks();
    int exponentSign = 1;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
      exponentSign = text[i++] == u'-' ? -1 : 1;
    int exponent = 0;
    for (skipBlanks(); digit() && exponent < 400; skipBlanks())
      exponent = exponent * 10 + (text[i++] - u'0');
    for (int e = 0; e < exponent; ++e) value = exponentSign > 0 ? value * 10 : value / 10;
  }
  return sign * value;
}

}  // namespace

std::int32_t RoundedNumberAtStart(std::u16string_view text) {
  std::size_t start = 0;
  while (start < text.size() && IsBlank(text[start])) ++start;
  text.remove_prefix(start);
  double value = 0;
  if (text.size() >= 2 && text[0] == u'&' && (text[1] == u'H' || text[1] == u'h')) {
    value = PrefixedValue(text.substr(2), 16);
  } else if (text.size() >= 2 && text[0] == u'&' && (text[1] == u'O' || text[1] == u'o')) {
    value = PrefixedValue(text.substr(2), 8);
  } else {
    value = DecimalValue(text);
  }
  // nearbyint rounds half to even in the default rounding mode. "9e9" fits
  // in three characters but not in 32 bits: such a number matches no
  // language either way.
  const double rounded = std::nearbyint(value);
  if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0)) return -1;
  return static_cast<std::int32_t>(rounded);
}

std::optional<LinkCommand> ParseLinkCommand(std::u16string_view line) {
  if (FindNoCase(line, u"createlink") == std::u16string::npos) return std::nullopt;
  const std::vector<std::u16string> fields = Split(line, u"|");
  if (fields.size() < 4) return std::nullopt;
  LinkCommand command;
  command.Language = RoundedNumberAtStart(TrimSpaces(fields[1]).substr(0, 3));
  command.ProgramFile = TrimSpaces(fields[2]);
  command.Description = TrimSpaces(fields[3]);
  return command;
}

}  // namespace veziv
