// The installer's application title: it heads the boxes that do not belong
// to the window (the running-program warning and a failed program start).

#pragma once

#include <string_view>

namespace veziv {

inline constexpr std::u16string_view kApplicationTitle = u"Veziv AR Setup";

}  // namespace veziv
