/*
 * Converts text between UTF-16 and UTF-8 and writes the driver's tab-separated transcript lines.
 */
#include "transcript.h"

#include <windows.h>

#include <cstdio>

namespace driver {

std::string ToUtf8(std::wstring_view text) {
  // Empty input returns early, since the conversion call reports a zero size as failure.
  if (text.empty()) return {};
  int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                 nullptr, nullptr);
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size,
                      nullptr, nullptr);
  return out;
}

std::wstring FromUtf8(std::string_view text) {
  if (text.empty()) return {};
  int size =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size);
  return out;
}

std::string Escape(std::string_view utf8) {
  std::string out;
  for (char c : utf8) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        // All other bytes, including those of multi-byte UTF-8 sequences, pass unchanged, so
        // "a<TAB>b" becomes a\tb and stays one field.
        out += c;
    }
  }
  return out;
}

void Emit(const std::vector<std::string>& fields) {
  std::string line;
  for (size_t i = 0; i < fields.size(); ++i) {
    // Fields are joined as given, so callers escape texts beforehand; a raw tab or LF here would
    // split a field or a line.
    if (i) line += '\t';
    line += fields[i];
  }
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

}  // namespace driver
