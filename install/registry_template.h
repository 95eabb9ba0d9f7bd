// The registry template "C3.reg": two tokens filled in before the system's
// registry editor imports it.
//
//   %InstallDir%   the installation folder, trailing backslashes removed and
//                  every backslash doubled (as a .reg string wants it)
//   %InstallDate%  today, yyyymmdd
//
// Tokens match in any letter case; nothing else in the file changes.

#pragma once

#include <string>

#include "platform/platform.h"

namespace veziv {

inline constexpr std::u16string_view kRegistryTemplateName = u"C3.reg";
// A template this large or larger is not read (30 MiB).
inline constexpr std::int32_t kMaxRegistryTemplateSize = 31457280;
// How long the installation waits for the registry editor to read the
// template before it goes on and deletes it.
inline constexpr std::uint32_t kRegistryEditorWaitMs = 60000;

// "yyyymmdd".
std::u16string DateText(const LocalDate& date);

// `text` with both tokens replaced.
std::u16string FillRegistryTemplate(const std::u16string& text, const std::u16string& installDir,
                                    const LocalDate& today);

}  // namespace veziv
