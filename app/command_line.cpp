#include "app/command_line.h"

#include "shell/file_utils.h"
#include "shell/path_tokens.h"
#include "shell/text.h"

namespace veziv {

CommandLineRequest ParseCommandLine(std::u16string_view arguments) {
  CommandLineRequest request;
  const std::u16string text = TrimSpaces(arguments);
  if (text.empty()) return request;

  const std::size_t s = FindNoCase(text, u"s");
  if (s == 0 || s == 1) request.Silent = true;

  const std::size_t d = FindNoCase(text, u"d=");
  if (d == std::u16string::npos) return request;
  // Characters after "d=" minus the skipped one.
  const long long n = static_cast<long long>(text.size()) - static_cast<long long>(d) - 3;
  if (n <= 1) return request;

  std::u16string dir = text.substr(text.size() - static_cast<std::size_t>(n));
  dir = ExpandPathTokens(TrimSpaces(StripQuotes(dir)));
  // Only a drive-letter path ("X:...") is taken; UNC and relative paths are not.
  if (dir.find(u':') != 1) dir.clear();
  request.InstallDir = std::move(dir);
  return request;
}

}  // namespace veziv
