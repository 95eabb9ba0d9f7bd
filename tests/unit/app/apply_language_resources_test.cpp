// The language step on the installer's own resources, decoded by the system
// the tests run on: the compiled-in table and the POSIX code pages natively,
// the PE resources of unit-tests.exe and Windows' own conversion under Wine.
//
// The texts are decoded with the system's ANSI code page, not with the code
// page of their language, so what a language shows depends on the system:
// English reads the same everywhere, Russian only on a Windows-1251 system,
// German only on a Windows-1252 one. The expectations follow the code page
// the system reports; the start-up test further down also pins which code
// page and language the Unix locale must give, so a run in a Russian locale
// fails when the system does not turn out to be a Russian one.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/ip1.h"
#include "app/mod_lang.h"
#include "platform/forwarding_platform.h"
#include "platform/platform.h"
#include "shell/text.h"

#ifndef VEZIV_TEXT_SOURCES
#error "VEZIV_TEXT_SOURCES must name the folder of the UTF-8 text sources"
#endif

namespace veziv {
namespace {

enum Lang { kRussian = 1, kEnglish = 2, kGerman = 3 };

const char* const kLangCode[] = {"", "ru", "en", "de"};

// Bytes above 0x7F that the sources may use, per language, as the build
// writes them (Russian in Windows-1251, German in Windows-1252; English is
// ASCII and has none).
struct Letter {
  char16_t ch;
  std::uint8_t byte;
};
const Letter kCp1251Extra[] = {{u'Ё', 0xA8}, {u'ё', 0xB8}, {u'—', 0x97}, {u'–', 0x96},
                               {u'«', 0xAB}, {u'»', 0xBB}, {u'№', 0xB9}};
const Letter kCp1252Extra[] = {{u'ä', 0xE4}, {u'ö', 0xF6}, {u'ü', 0xFC}, {u'ß', 0xDF}, {u'Ä', 0xC4},
                               {u'Ö', 0xD6}, {u'Ü', 0xDC}, {u'—', 0x97}, {u'–', 0x96}};

// The text in its language's code page, as the resource holds it.
std::string InOwnCodePage(int lang, std::u16string_view text) {
  std::string out;
  for (char16_t c : text) {
    int byte = c < 0x80 ? c : -1;
    if (lang == kRussian && c >= u'А' && c <= u'я') byte = c - u'А' + 0xC0;
    if (lang == kRussian) {
      for (const Letter& l : kCp1251Extra)
        if (l.ch == c) byte = l.byte;
    }
    if (lang == kGerman) {
      for (const Letter& l : kCp1252Extra)
        if (l.ch == c) byte = l.byte;
    }
    if (byte < 0) {
      ADD_FAILURE() << "U+" << std::hex << static_cast<int>(c) << " in the " << kLangCode[lang]
                    << " texts: extend this table";
      byte = '?';
    }
    out.push_back(static_cast<char>(byte));
  }
  return out;
}

// A text source (UTF-8, LF) as the installer should show it on a system of
// the language's own code page: the same letters with CR LF line ends.
std::u16string SourceText(const std::string& name) {
  std::u16string path = u"Z:" + FromUtf8(std::string(VEZIV_TEXT_SOURCES "/") + name);
  for (char16_t& c : path)
    if (c == u'/') c = u'\\';
  const std::optional<Bytes> bytes = Platform::System().ReadFile(path);
  if (!bytes) {
    ADD_FAILURE() << "cannot read " << ToUtf8(path);
    return u"";
  }
  const std::u16string text = FromUtf8(std::string(bytes->begin(), bytes->end()));
  std::u16string crlf;
  for (char16_t c : text) {
    if (c == u'\n') crlf += u'\r';
    crlf += c;
  }
  return crlf;
}

bool ShowsExactly(int lang, std::uint32_t codePage) {
  return lang == kEnglish || (lang == kRussian && codePage == 1251) ||
         (lang == kGerman && codePage == 1252);
}

// The interface texts and licence of one language, as this system reads
// them: the source in its own code page, read back with the system's.
struct Reading {
  std::vector<std::u16string> ui;  // 16 entries, the last one empty
  std::u16string licence;
  std::size_t licenceBytes = 0;
};

Reading ReadOnThisSystem(int lang) {
  Platform& system = Platform::Current();
  const std::u16string ui = SourceText(std::string("ui_") + kLangCode[lang] + ".txt");
  const std::u16string licence = SourceText(std::string("licence_") + kLangCode[lang] + ".txt");
  const std::string licenceBytes = InOwnCodePage(lang, licence);
  Reading r{Split(system.FromAnsi(InOwnCodePage(lang, ui)), u"\r\n"), system.FromAnsi(licenceBytes),
            licenceBytes.size()};
  if (ShowsExactly(lang, system.AnsiCodePage())) {
    // Where the code pages agree, the system's reading is the source itself.
    EXPECT_EQ(ToUtf8(r.licence), ToUtf8(licence)) << kLangCode[lang];
    EXPECT_EQ(r.ui, Split(ui, u"\r\n")) << kLangCode[lang];
  }
  return r;
}

// A clause of each licence, as its own code page shows it.
const char* const kClause[] = {
    "", "1.1. \"Программа\" — Veziv AR, её исполняемые файлы, файлы данных, справка и все\r\n",
    "2.2. You may make one copy of the Program solely for backup purposes.\r\n",
    "1.1. \"Programm\": Veziv AR mit seinen ausführbaren Dateien, Datendateien,\r\n"};

class ApplyLanguageOnBuiltResources : public ::testing::Test {
 protected:
  void SetUp() override { window_.Controls.Combo1.List = {u"Russian", u"English", u"Deutsch"}; }
  IP1 window_;
};

TEST_F(ApplyLanguageOnBuiltResources, EachLanguageInTheSystemCodePage) {
  const std::uint32_t codePage = Platform::Current().AnsiCodePage();
  RecordProperty("AnsiCodePage", static_cast<int>(codePage));
  for (int lang : {kRussian, kEnglish, kGerman, kEnglish}) {
    SCOPED_TRACE(std::string(kLangCode[lang]) + " on code page " + std::to_string(codePage));
    const Reading expected = ReadOnThisSystem(lang);
    ASSERT_EQ(expected.ui.size(), 16u);
    ASSERT_EQ(window_.SelectLanguageEntry(lang - 1), Next::KeepRunning);

    const InstallState& s = window_.State;
    const WindowControls& c = window_.Controls;
    EXPECT_EQ(s.LangIndex, lang);
    ASSERT_EQ(s.UiTexts.size(), 21u);
    for (int i = 0; i <= 20; ++i) {
      const std::u16string want = i < 16 ? expected.ui[static_cast<std::size_t>(i)] : u"";
      EXPECT_EQ(ToUtf8(s.UiTexts[static_cast<std::size_t>(i)]), ToUtf8(want)) << "entry " << i;
      if (i <= 14) {
        EXPECT_NE(s.UiTexts[static_cast<std::size_t>(i)], u"") << "entry " << i;
      }
    }
    EXPECT_EQ(c.Command3.Caption, expected.ui[2]);
    EXPECT_EQ(c.Command4[0].Caption, expected.ui[3]);
    EXPECT_EQ(c.Command4[1].Caption, expected.ui[4]);
    EXPECT_EQ(c.Frame2.Caption, expected.ui[5]);
    EXPECT_EQ(c.Frame1.Caption, expected.ui[6]);
    EXPECT_EQ(c.Li2.Caption, u" " + expected.ui[7]);
    EXPECT_EQ(c.Form.Caption, expected.ui[0] + u" Veziv_AR");
    EXPECT_EQ(c.L2[0].Caption, u" " + expected.ui[8]);
    EXPECT_EQ(c.L2[4].Caption, u" " + expected.ui[12]);
    EXPECT_EQ(c.L2[5].Caption, u" " + expected.ui[13]);
    EXPECT_TRUE(c.L2[0].Visible && c.L2[4].Visible && c.L2[5].Visible);
    EXPECT_FALSE(c.L2[1].Visible || c.L2[2].Visible || c.L2[3].Visible);

    // One byte per character, shown whole and unchanged.
    EXPECT_EQ(c.Text1.Caption.size(), expected.licenceBytes);
    EXPECT_GE(expected.licenceBytes, 2544u);
    EXPECT_LE(expected.licenceBytes, 2846u);
    EXPECT_EQ(ToUtf8(c.Text1.Caption), ToUtf8(expected.licence));
    if (ShowsExactly(lang, codePage)) {
      EXPECT_NE(ToUtf8(c.Text1.Caption).find(kClause[lang]), std::string::npos);
    }
  }
}

TEST_F(ApplyLanguageOnBuiltResources, WordsThatDoNotDependOnTheCodePage) {
  ASSERT_EQ(window_.SelectLanguageEntry(kEnglish - 1), Next::KeepRunning);
  EXPECT_EQ(window_.Controls.Form.Caption, u"Installation of program: Veziv_AR");
  EXPECT_EQ(window_.Controls.Command4[0].Caption, u"Begin");
  // The German caption and Begin are ASCII: every Windows code page reads
  // them alike.
  ASSERT_EQ(window_.SelectLanguageEntry(kGerman - 1), Next::KeepRunning);
  EXPECT_EQ(window_.Controls.Form.Caption, u"Aufstellung des Programms: Veziv_AR");
  EXPECT_EQ(window_.Controls.Command4[0].Caption, u"Aufstellung");
}

TEST_F(ApplyLanguageOnBuiltResources, TheOtherCodePageShowsItsOwnLetters) {
  // The known cost of decoding with the system's code page, letter by letter.
  const std::uint32_t codePage = Platform::Current().AnsiCodePage();
  if (codePage == 1251) {
    ASSERT_EQ(window_.SelectLanguageEntry(kGerman - 1), Next::KeepRunning);
    EXPECT_EQ(ToUtf8(window_.State.UiTexts[10]), "Exil in Zodaz des Menьs");
  } else if (codePage == 1252) {
    ASSERT_EQ(window_.SelectLanguageEntry(kRussian - 1), Next::KeepRunning);
    EXPECT_EQ(ToUtf8(window_.Controls.Command4[0].Caption), "Óñòàíîâèòü");
  } else {
    GTEST_SKIP() << "code page " << codePage << " is neither 1251 nor 1252";
  }
}

// Start-up on this system, with only the single-instance token, the rights
// check, the command line, the sound and message boxes pinned: the language
// comes from the system, the texts from the real resources.
class StartUpSystem : public ForwardingPlatform {
 public:
  std::vector<std::u16string> boxes;
  bool ClaimSingleInstance() override { return true; }
  std::int32_t IsUserAdmin() override { return 1; }
  std::u16string CommandLineArguments() override { return u""; }
  void PlayResourceSound(int) override {}
  int ShowMessage(const std::u16string& text, const std::u16string&, std::uint32_t) override {
    boxes.push_back(text);
    return kIdOk;
  }
};

// The Unix locale in force, as Wine and the POSIX back end take it.
std::string UnixLocale() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && value[0] != '\0') return value;
  }
  return "C";
}

bool LocaleIs(const std::string& locale, const std::string& language) {
  return locale.compare(0, language.size(), language) == 0 &&
         (locale.size() == language.size() ||
          std::string("_.@").find(locale[language.size()]) != std::string::npos);
}

TEST(SystemLanguageStartUp, FollowsTheUnixLocale) {
  struct Expectation {
    const char* language;
    std::uint32_t codePage;
    int lang;
  };
  const Expectation table[] = {
      {"ru", 1251, kRussian}, {"de", 1252, kGerman},     {"en", 1252, kEnglish},
      {"C", 1252, kEnglish},  {"POSIX", 1252, kEnglish},
  };
  const std::string locale = UnixLocale();
  const Expectation* e = nullptr;
  for (const Expectation& row : table)
    if (LocaleIs(locale, row.language)) e = &row;
  if (e == nullptr) GTEST_SKIP() << "no expectation for the locale " << locale;

  Platform& system = Platform::System();
  RecordProperty("Locale", locale);
  RecordProperty("AnsiCodePage", static_cast<int>(system.AnsiCodePage()));
  RecordProperty("LanguageName", ToUtf8(LanguageName(system.SystemDefaultLangId())));
  ASSERT_EQ(system.AnsiCodePage(), e->codePage) << "locale " << locale;
  ASSERT_EQ(DetectLanguage(), e->lang)
      << "locale " << locale << ", language " << ToUtf8(LanguageName(system.SystemDefaultLangId()));

  StartUpSystem startUp;
  ScopedPlatform use(startUp);
  IP1 window;
  ASSERT_EQ(window.Form_Load(), Next::KeepRunning);
  EXPECT_TRUE(startUp.boxes.empty());
  EXPECT_EQ(window.State.LangIndex, e->lang);
  EXPECT_EQ(window.Controls.Combo1.ListIndex, e->lang - 1);
  const WindowControls& c = window.Controls;
  const std::u16string ownLicence =
      SourceText(std::string("licence_") + kLangCode[e->lang] + ".txt");
  // The licence of the system's own language reads exactly as its source.
  EXPECT_EQ(ToUtf8(c.Text1.Caption), ToUtf8(ownLicence));

  switch (e->lang) {
    case kRussian:
      EXPECT_EQ(ToUtf8(c.Form.Caption), "Установка программы: Veziv_AR");
      EXPECT_EQ(ToUtf8(c.Command4[0].Caption), "Установить");
      EXPECT_EQ(ToUtf8(c.Li2.Caption), " Да, я принимаю условия лицензионного соглашения.");
      EXPECT_EQ(ToUtf8(window.State.UiTexts[14]), "Установка успешно завершена!");
      EXPECT_NE(ToUtf8(c.Text1.Caption).find(kClause[kRussian]), std::string::npos);
      // German on a Russian system: the ü byte is the soft sign here.
      ASSERT_EQ(window.SelectLanguageEntry(kGerman - 1), Next::KeepRunning);
      EXPECT_EQ(ToUtf8(window.State.UiTexts[10]), "Exil in Zodaz des Menьs");
      EXPECT_EQ(ToUtf8(window.Controls.L2[4].Caption),
                " Schaff Gruppe der Programme in kardinalem Menь");
      break;
    case kGerman:
      EXPECT_EQ(ToUtf8(c.Form.Caption), "Aufstellung des Programms: Veziv_AR");
      EXPECT_EQ(ToUtf8(c.Command4[0].Caption), "Aufstellung");
      EXPECT_EQ(ToUtf8(window.State.UiTexts[10]), "Exil in Zodaz des Menüs");
      EXPECT_NE(ToUtf8(c.Text1.Caption).find(kClause[kGerman]), std::string::npos);
      ASSERT_EQ(window.SelectLanguageEntry(kRussian - 1), Next::KeepRunning);
      EXPECT_EQ(ToUtf8(window.Controls.Command4[0].Caption), "Óñòàíîâèòü");
      break;
    default:
      EXPECT_EQ(ToUtf8(c.Form.Caption), "Installation of program: Veziv_AR");
      EXPECT_EQ(ToUtf8(c.Command4[0].Caption), "Begin");
      EXPECT_NE(ToUtf8(c.Text1.Caption).find(kClause[kEnglish]), std::string::npos);
      break;
  }
}

}  // namespace
}  // namespace veziv
