// The system's language and the welcome sound.

#pragma once

#include <cstdint>
#include <string>

namespace veziv {

// Interface language for the system's default language: 1 Russian,
// 3 German, 2 (English) for everything else.
std::int32_t DetectLanguage();
// The system's display name of a language identifier; empty when the system
// has none.
std::u16string LanguageName(std::uint32_t langId);
// Plays WAVE resource `number` in the background. Without winmm.dll in the
// system folder there is no sound and no message.
void PlayResourceSound(std::int32_t number);

}  // namespace veziv
