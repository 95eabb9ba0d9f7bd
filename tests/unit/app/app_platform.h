// A system for the window object's tests: every service that start-up, the
// language step and the handlers use is answered here, so the tests depend
// neither on the host nor on the installer's real resources.

#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/forwarding_platform.h"
#include "shell/text.h"
#include "text_resources.h"

namespace veziv::testing {

// Windows-1251 for the Cyrillic letters, Windows-1252 for the German ü (0xFC):
// the bytes the installer's resources hold for each language.
inline std::string AnsiBytes(std::u16string_view text) {
  std::string out;
  for (char16_t c : text) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c >= 0x0410 && c <= 0x044F) {
      out.push_back(static_cast<char>(c - 0x0410 + 0xC0));
    } else if (c == u'ü') {
      out.push_back(static_cast<char>(0xFC));
    } else {
      out.push_back('?');
    }
  }
  return out;
}

// Decodes as a system whose ANSI code page is Windows-1251.
inline std::u16string DecodeCp1251(std::string_view bytes) {
  std::u16string out;
  for (char b : bytes) {
    const auto u = static_cast<unsigned char>(b);
    if (u < 0x80) {
      out.push_back(static_cast<char16_t>(u));
    } else if (u >= 0xC0) {
      out.push_back(static_cast<char16_t>(0x0410 + (u - 0xC0)));
    } else {
      out.push_back(u'?');
    }
  }
  return out;
}

class AppPlatform : public ForwardingPlatform {
 public:
  struct Box {
    std::u16string text;
    std::u16string title;
    std::uint32_t flags;
  };

  // Resources "CUSTOM" by number; a number not present is a missing resource.
  std::map<int, Bytes> custom;
  std::u16string languageName = u"English (United States)";
  std::uint32_t platformId = 2;
  std::int32_t isUserAdmin = 1;
  bool firstInstance = true;
  std::u16string arguments;
  std::vector<std::u16string> environment;
  std::map<int, std::u16string> folders = {{0x25, u"C:\\Windows\\system32"},
                                           {0x26, u"C:\\Program Files"}};
  // Paths FindFirst finds, with their attributes.
  std::map<std::u16string, std::uint32_t> existing = {
      {u"C:\\Windows\\system32\\winmm.dll", kAttrArchive}};
  // FromAnsi of exactly these bytes fails (gives the empty text).
  std::string unconvertible;

  std::vector<Box> boxes;
  std::vector<std::string> calls;
  std::vector<int> sounds;

  // Nothing is created on the host: a silent start-up's installation stops
  // at its first step.
  bool CreateFolder(const std::u16string& path) override {
    calls.push_back("CreateFolder " + ToUtf8(path));
    return false;
  }
  std::optional<FindEntry> FindFirst(const std::u16string& pattern) override {
    auto it = existing.find(pattern);
    if (it == existing.end()) return std::nullopt;
    return FindEntry{pattern.substr(pattern.rfind(u'\\') + 1), it->second, 0};
  }
  std::string ToAnsi(std::u16string_view text) override { return AnsiBytes(text); }
  std::u16string FromAnsi(std::string_view bytes) override {
    if (!unconvertible.empty() && bytes == unconvertible) return u"";
    return DecodeCp1251(bytes);
  }
  std::u16string CommandLineArguments() override {
    calls.push_back("CommandLineArguments");
    return arguments;
  }
  std::u16string EnvironmentEntry(int index) override {
    if (index < 1 || index > static_cast<int>(environment.size())) return u"";
    return environment[static_cast<std::size_t>(index - 1)];
  }
  std::u16string SpecialFolder(int csidl) override {
    auto it = folders.find(csidl);
    return it == folders.end() ? u"" : it->second;
  }
  std::uint32_t PlatformId() override {
    calls.push_back("PlatformId");
    return platformId;
  }
  std::int32_t IsUserAdmin() override {
    calls.push_back("IsUserAdmin");
    return isUserAdmin;
  }
  bool ClaimSingleInstance() override {
    calls.push_back("ClaimSingleInstance");
    return firstInstance;
  }
  std::u16string ExecutableFolder() override { return u"C:\\Dist"; }
  std::u16string ExecutableBaseName() override { return u"setup"; }
  std::uint16_t SystemDefaultLangId() override {
    calls.push_back("SystemDefaultLangId");
    return 0x0409;
  }
  std::u16string LanguageName(std::uint32_t) override { return languageName; }
  int ShowMessage(const std::u16string& text, const std::u16string& title,
                  std::uint32_t flags) override {
    calls.push_back("ShowMessage");
    boxes.push_back({text, title, flags});
    return kIdOk;
  }
  std::optional<Bytes> Resource(std::u16string_view type, int number) override {
    calls.push_back("Resource " + ToUtf8(type) + " " + std::to_string(number));
    if (type != u"CUSTOM") return std::nullopt;
    auto it = custom.find(number);
    if (it == custom.end()) return std::nullopt;
    return it->second;
  }
  void PlayResourceSound(int number) override {
    calls.push_back("PlayResourceSound");
    sounds.push_back(number);
  }
};

// The interface texts of the three languages, one line per entry, each line
// ending with CR LF.
inline std::u16string UiTextLines(int langIndex) {
  static const char16_t* const kTexts[3][15] = {
      {u"Установка программы:", u"Куда установить программу...", u"Обзор...", u"Установить",
       u"Отмена", u"Лицензионное соглашение", u"Каталог установки",
       u"Да, я принимаю условия лицензионного соглашения.", u"Ярлык на рабочий стол",
       u"Ярлык на панель быстрого запуска", u"Ярлык в меню пуск", u"Ярлык в меню отправить",
       u"Создать группу программ в меню пуск", u"Запустить после установки",
       u"Установка успешно завершена!"},
      {u"Installation of program:", u"Where to set program...", u"Select...", u"Begin", u"Cancel",
       u"License agreement", u"Path of installation", u"Yes, I accept license agreement.",
       u"Link on Desktop", u"Link on Quick Launch", u"Link in Main Menu", u"Link in Menu SendTo",
       u"Create group of programs in Main Menu", u"Zodaz programm after installation",
       u"Installation is successfully completed!"},
      {u"Aufstellung des Programms:", u"Katalog der Aufstellung...", u"Rundschau...",
       u"Aufstellung", u"Ausgang", u"Lizenz Abfindungsvertrag", u"Katalog der Aufstellung",
       u"Ja, ich akzeptiere die Lizenzvereinbarung.", u"Exil auf Arbeitenstisch",
       u"Exil auf schnellen Ankurbelung", u"Exil in Zodaz des Menüs", u"Exil in Menü SendTo",
       u"Schaff Gruppe der Programme in kardinalem Menü", u"Beginn Programm nach Aufstellung",
       u"Aufstellung ist erfolgreich abgetaner!"}};
  std::u16string text;
  for (const char16_t* line : kTexts[langIndex - 1]) {
    text += line;
    text += u"\r\n";
  }
  return text;
}

inline std::u16string LicenceText(int langIndex) {
  static const char16_t* const kLicences[3] = {
      u"1. Лицензионное соглашение.\r\n2. Пункт второй.\r\n",
      u"1. License agreement.\r\n2. Second clause.\r\n",
      u"1. Lizenzvereinbarung.\r\n2. Zweiter Absatz.\r\n"};
  return kLicences[langIndex - 1];
}

// A platform that carries well-formed texts and licences for all three
// languages.
inline void AddAllLanguages(AppPlatform& platform) {
  for (int lang = 1; lang <= 3; ++lang) {
    platform.custom[100 + lang] = TextResource(AnsiBytes(UiTextLines(lang)));
    platform.custom[200 + lang] = TextResource(AnsiBytes(LicenceText(lang)));
  }
}

}  // namespace veziv::testing
