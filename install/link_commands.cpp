#include "install/link_commands.h"

#include <cstdint>
#include <vector>

#include "shell/text.h"

namespace veziv {
std::int32_t RoundedNumberAtStart(std::u16string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == u' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  // Whole part and fraction as whole numbers, divided once at the end, so
  // that 2.5 is exactly 2.5. Past nine digits a part only matters for
  // numbers no language has.
  double whole = 0;
  for (int n = 0; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i, ++n) {
    if (n < 10) whole = whole * 10 + (text[i] - u'0');
  }
  double fraction = 0;
  double scale = 1;
  if (i < text.size() && text[i] == u'.') {
    for (++i; i < text.size() && text[i] >= u'0' && text[i] <= u'9' && scale < 1e9; ++i) {
      fraction = fraction * 10 + (text[i] - u'0');
      scale *= 10;
    }
  }
  // To the nearest whole number, a half to the even neighbour.
  const double value = whole + fraction / scale;
  auto rounded = static_cast<std::int64_t>(value);
  const double rest = value - static_cast<double>(rounded);
  if (rest > 0.5 || (rest == 0.5 && (rounded & 1) != 0)) ++rounded;
  if (rounded > 2147483647) return -1;  // no language either
  return static_cast<std::int32_t>(negative ? -rounded : rounded);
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
