// The driver's output: one line per event, fields separated by tabs, texts
// as UTF-8 with CR, LF, tab and backslash escaped so that a line stays a line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace driver {

std::string ToUtf8(std::wstring_view text);
std::wstring FromUtf8(std::string_view text);
// Backslash as \\, CR as \r, LF as \n, tab as \t.
std::string Escape(std::string_view utf8);
// Writes the fields as one line on standard output and flushes it, so that a
// reader sees every event even when the driver is killed afterwards.
void Emit(const std::vector<std::string>& fields);

}  // namespace driver
