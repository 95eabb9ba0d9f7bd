// Language detection, the language list and the interface texts.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ip1.h"
#include "app/mod_lang.h"
#include "app_platform.h"
#include "shell/text.h"

namespace veziv {
namespace {

using testing::AddAllLanguages;
using testing::AnsiBytes;
using testing::AppPlatform;
using testing::LicenceText;
using testing::TextResource;
using testing::UiTextLines;

// The cases show DetectLanguage giving 1 for Russian names and 3 for German or Deutsch ones, in
// either script and any letter case, even with a region in brackets. Every other name gives 2, the
// empty one included. Names that only contain one of these words later on, like Belarussian and
// Schweizerdeutsch, also give 2.
TEST(DetectLanguageTest, SystemLanguageNames) {
  struct Case {
    const char16_t* name;
    std::int32_t lang;
  };
  const Case cases[] = {
      {u"Русский", 1},     {u"РУССКИЙ (Россия)", 1},        {u"Russian", 1},
      {u"russian", 1},     {u"Deutsch (Deutschland)", 3},   {u"German (Austria)", 3},
      {u"GERMAN", 3},      {u"English (United States)", 2}, {u"Ukrainian", 2},
      {u"Belarussian", 2}, {u"Schweizerdeutsch", 2},        {u"", 2},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh platform, so no name set by an earlier case can leak into the next
    // one.
    AppPlatform system;
    system.languageName = c.name;
    ScopedPlatform use(system);
    // Streaming the name in UTF-8 shows which case failed, since the loop runs every case under
    // one test name.
    EXPECT_EQ(DetectLanguage(), c.lang) << ToUtf8(c.name);
  }
}

TEST(DetectLanguageTest, NameEndsAtItsFirstNul) {
  AppPlatform system;
  // The explicit length of 15 (7 for Deutsch, 1 for the NUL, 7 for Russian) keeps the NUL and the
  // text after it. Without it the literal would stop at the NUL, and the case would test nothing.
  system.languageName = std::u16string(u"Deutsch\0Russian", 15);
  ScopedPlatform use(system);
  // Only the part before the first NUL comes back, so DetectLanguage sees Deutsch and not Russian,
  // and the result is 3.
  EXPECT_EQ(LanguageName(0x0407), u"Deutsch");
  EXPECT_EQ(DetectLanguage(), 3);
}

// The window object after the list has been filled, as start-up leaves it.
class ApplyLanguageTest : public ::testing::Test {
 protected:
  // The list order Russian, English, Deutsch makes each entry's index one less than its language
  // number, which is what Select relies on.
  void SetUp() override {
    AddAllLanguages(system_);
    window_.Controls.Combo1.List = {u"Russian", u"English", u"Deutsch"};
  }
  // Converts a 1-based language number to a 0-based list entry: Select(3) picks entry 2, Deutsch.
  Next Select(int lang) { return window_.SelectLanguageEntry(lang - 1); }
  std::u16string Caption(const Control& c) const { return c.Caption; }

  AppPlatform system_;
  // Members are built in declaration order, so system_ exists before use_ installs it, and window_
  // is built with it in force; they are torn down in reverse order.
  ScopedPlatform use_{system_};
  IP1 window_;
};

struct Expected {
  int lang;
  const char16_t* formCaption;
  const char16_t* begin;
  const char16_t* cancel;
  const char16_t* browse;
  const char16_t* licenceFrame;
  const char16_t* dirFrame;
  const char16_t* accept;
  const char16_t* option0;
};

// Selects the languages 1, 2 and 3 one after another on the same window, so each pass must also
// replace everything the previous language set.
TEST_F(ApplyLanguageTest, EachLanguageFillsTextsAndControls) {
  const Expected cases[] = {
      {1, u"Установка программы: Veziv_AR", u"Установить", u"Отмена", u"Обзор...",
       u"Лицензионное соглашение", u"Каталог установки",
       u" Да, я принимаю условия лицензионного соглашения.", u" Ярлык на рабочий стол"},
      {2, u"Installation of program: Veziv_AR", u"Begin", u"Cancel", u"Select...",
       u"License agreement", u"Path of installation", u" Yes, I accept license agreement.",
       u" Link on Desktop"},
      {3, u"Aufstellung des Programms: Veziv_AR", u"Aufstellung", u"Ausgang", u"Rundschau...",
       u"Lizenz Abfindungsvertrag", u"Katalog der Aufstellung",
       u" Ja, ich akzeptiere die Lizenzvereinbarung.", u" Exil auf Arbeitenstisch"},
  };
  for (const Expected& e : cases) {
    SCOPED_TRACE(e.lang);
    ASSERT_EQ(Select(e.lang), Next::KeepRunning);
    const InstallState& s = window_.State;
    const WindowControls& c = window_.Controls;
    EXPECT_EQ(s.LangIndex, e.lang);
    // The vector holds 21 entries even though these resources fill only entries 0 to 14; the rest
    // are padded with empty texts.
    ASSERT_EQ(s.UiTexts.size(), 21u);
    for (int i = 15; i <= 20; ++i) EXPECT_EQ(s.UiTexts[i], u"") << i;
    EXPECT_EQ(ToUtf8(c.Form.Caption), ToUtf8(e.formCaption));
    EXPECT_EQ(ToUtf8(c.Command4[0].Caption), ToUtf8(e.begin));
    EXPECT_EQ(ToUtf8(c.Command4[1].Caption), ToUtf8(e.cancel));
    EXPECT_EQ(ToUtf8(c.Command3.Caption), ToUtf8(e.browse));
    EXPECT_EQ(ToUtf8(c.Frame2.Caption), ToUtf8(e.licenceFrame));
    EXPECT_EQ(ToUtf8(c.Frame1.Caption), ToUtf8(e.dirFrame));
    EXPECT_EQ(ToUtf8(c.Li2.Caption), ToUtf8(e.accept));
    EXPECT_EQ(ToUtf8(c.L2[0].Caption), ToUtf8(e.option0));
    // Rows 4 and 5 take entries 12 and 13, with the same leading space that L2[0] and Li2 show.
    EXPECT_EQ(c.L2[4].Caption, u" " + s.UiTexts[12]);
    EXPECT_EQ(c.L2[5].Caption, u" " + s.UiTexts[13]);
    EXPECT_EQ(c.Frame3.Caption, u"Language");
    EXPECT_EQ(ToUtf8(c.Text1.Caption), ToUtf8(LicenceText(e.lang)));
    EXPECT_EQ(s.ProgramName, u"Veziv_AR");
    // InstallDir is built from ProgramFilesDir, a backslash and ProgramName: C:\Program Files plus
    // Veziv_AR.
    EXPECT_EQ(s.ProgramFilesDir, u"C:\\Program Files");
    EXPECT_EQ(s.SelfPath, u"C:\\Dist\\setup.exe");
    EXPECT_EQ(s.InstallDir, u"C:\\Program Files\\Veziv_AR");
  }
  // After the loop the last language selected is 3, so these are German texts, read from entries
  // that have no control of their own.
  EXPECT_EQ(ToUtf8(window_.State.UiTexts[1]), "Katalog der Aufstellung...");
  EXPECT_EQ(ToUtf8(window_.State.UiTexts[14]), "Aufstellung ist erfolgreich abgetaner!");
}

TEST_F(ApplyLanguageTest, TextsAreReadInTheSystemCodePage) {
  // The German ü is 0xFC; the test system's code page is Windows-1251,
  // where that byte is the Cyrillic soft sign.
  ASSERT_EQ(Select(3), Next::KeepRunning);
  EXPECT_EQ(ToUtf8(window_.State.UiTexts[10]), "Exil in Zodaz des Menьs");
}

TEST_F(ApplyLanguageTest, LongerTextsKeepEveryEntry) {
  // Adds ten lines, extra15 to extra24, after the English standard lines in resource 102, which
  // Select(2) reads.
  std::u16string text = UiTextLines(2);
  for (int i = 15; i < 25; ++i) text += u"extra" + DecimalText(i) + u"\r\n";
  system_.custom[102] = TextResource(AnsiBytes(text));
  ASSERT_EQ(Select(2), Next::KeepRunning);
  // extra24 lands at index 24, so the first extra line follows entry 14 directly, and the vector
  // grows past 21 instead of being cut off.
  ASSERT_EQ(window_.State.UiTexts.size(), 26u);
  EXPECT_EQ(window_.State.UiTexts[24], u"extra24");
}

// Three ways for a text resource to be unusable.
enum class Broken { Missing, NoTrailer, BadMember };

// Damages resource number in one of three ways: Missing erases it, and NoTrailer turns every 0x1E
// byte into 0x1D, the byte InstallerOf repeats four times as its trailer.
void Break(AppPlatform& system, int number, Broken how) {
  switch (how) {
    case Broken::Missing:
      system.custom.erase(number);
      break;
    case Broken::NoTrailer: {
      Bytes& r = system.custom[number];
      for (auto& b : r)
        if (b == 0x1E) b = 0x1D;
      break;
    }
    case Broken::BadMember: {
      // A wrong CRC-32: the member decodes but does not verify.
      Bytes& r = system.custom[number];
      // From the end come 4 trailer bytes, then 4 bytes of length, then 4 bytes of CRC-32, so size
      // minus 12 is the CRC's lowest byte.
      r[r.size() - 12] ^= 0xFF;
      break;
    }
  }
}

// Tests loop over all three in this order, and SCOPED_TRACE reports them as 0, 1 and 2.
const Broken kBroken[] = {Broken::Missing, Broken::NoTrailer, Broken::BadMember};

// At the first run the English texts (102) are broken, and ApplyLanguage is called directly with
// LangIndex 2. The form caption becomes " Veziv_AR", which is empty entry 0, a space and the
// program name. The other captions keep the Russian ones the window was built with.
TEST_F(ApplyLanguageTest, BrokenTextsAtTheFirstRunKeepTheDesignerCaptions) {
  for (Broken how : kBroken) {
    SCOPED_TRACE(static_cast<int>(how));
    AppPlatform system;
    AddAllLanguages(system);
    Break(system, 102, how);
    ScopedPlatform use(system);
    IP1 window;
    window.State.LangIndex = 2;
    ASSERT_EQ(window.ApplyLanguage(), Next::KeepRunning);
    const WindowControls& c = window.Controls;
    ASSERT_EQ(window.State.UiTexts.size(), 21u);
    for (const auto& t : window.State.UiTexts) EXPECT_EQ(t, u"");
    EXPECT_EQ(c.Form.Caption, u" Veziv_AR");
    EXPECT_EQ(ToUtf8(c.Command3.Caption), "Обзор...");
    EXPECT_EQ(ToUtf8(c.Command4[0].Caption), "Установить");
    EXPECT_EQ(ToUtf8(c.Command4[1].Caption), "Отмена");
    EXPECT_EQ(ToUtf8(c.Frame2.Caption), "Лицензионное соглашение");
    EXPECT_EQ(ToUtf8(c.Frame1.Caption), "Каталог установки");
    EXPECT_EQ(ToUtf8(c.Li2.Caption), " Да, я принимаю условия лицензионного соглашения.");
    // Rows 0, 4 and 5 are each a space followed by an empty text, so only the space is left.
    for (int row : {0, 4, 5}) EXPECT_EQ(c.L2[row].Caption, u" ") << row;
    // The rest of the step still runs: licence, state, default directory.
    EXPECT_EQ(ToUtf8(c.Text1.Caption), ToUtf8(LicenceText(2)));
    EXPECT_EQ(window.State.InstallDir, u"C:\\Program Files\\Veziv_AR");
  }
}

// English loads first, then German's texts (103) are broken. LangIndex still moves to 3, but the
// texts and captions stay English, while the licence, read separately, switches to German.
TEST_F(ApplyLanguageTest, BrokenTextsLaterKeepThePreviousLanguage) {
  for (Broken how : kBroken) {
    SCOPED_TRACE(static_cast<int>(how));
    AppPlatform system;
    AddAllLanguages(system);
    Break(system, 103, how);
    ScopedPlatform use(system);
    IP1 window;
    window.Controls.Combo1.List = {u"Russian", u"English", u"Deutsch"};
    ASSERT_EQ(window.SelectLanguageEntry(1), Next::KeepRunning);
    const std::vector<std::u16string> english = window.State.UiTexts;
    ASSERT_EQ(window.SelectLanguageEntry(2), Next::KeepRunning);
    EXPECT_EQ(window.State.LangIndex, 3);
    EXPECT_EQ(window.State.UiTexts, english);
    EXPECT_EQ(window.Controls.Command4[0].Caption, u"Begin");
    EXPECT_EQ(window.Controls.Form.Caption, u"Installation of program: Veziv_AR");
    // The German licence is intact and replaces the English one.
    EXPECT_EQ(ToUtf8(window.Controls.Text1.Caption), ToUtf8(LicenceText(3)));
  }
}

// Russian (101) gets 7 lines and English (102) gets 8, neither ending in a line break.
TEST_F(ApplyLanguageTest, FewerThanEightEntriesLeaveTheSixCaptions) {
  // 7 entries (upper bound 6) and 8 entries (upper bound 7).
  system_.custom[101] = TextResource("t0\r\nt1\r\nt2\r\nt3\r\nt4\r\nt5\r\nt6");
  system_.custom[102] = TextResource("e0\r\ne1\r\ne2\r\ne3\r\ne4\r\ne5\r\ne6\r\ne7");
  ASSERT_EQ(Select(1), Next::KeepRunning);
  const WindowControls& c = window_.Controls;
  // With only entries 0 to 6, the six captions Command3, both Command4 buttons, Frame2, Frame1 and
  // Li2 keep the designer's Russian text, while the form caption still uses entry 0.
  EXPECT_EQ(ToUtf8(c.Command4[0].Caption), "Установить");
  EXPECT_EQ(ToUtf8(c.Li2.Caption), " Да, я принимаю условия лицензионного соглашения.");
  EXPECT_EQ(c.Form.Caption, u"t0 Veziv_AR");
  ASSERT_EQ(window_.State.UiTexts.size(), 21u);
  EXPECT_EQ(window_.State.UiTexts[6], u"t6");
  EXPECT_EQ(window_.State.UiTexts[7], u"");
  EXPECT_EQ(c.L2[0].Caption, u" ");

  // c refers to window_.Controls, so after this switch it shows the English values. With entries 0
  // to 7 the six captions take e2 to e7 in order.
  ASSERT_EQ(Select(2), Next::KeepRunning);
  EXPECT_EQ(c.Command3.Caption, u"e2");
  EXPECT_EQ(c.Command4[0].Caption, u"e3");
  EXPECT_EQ(c.Command4[1].Caption, u"e4");
  EXPECT_EQ(c.Frame2.Caption, u"e5");
  EXPECT_EQ(c.Frame1.Caption, u"e6");
  EXPECT_EQ(c.Li2.Caption, u" e7");
}

// Resource 201 holds the licence read for entry 0, Russian. With it broken, the interface texts
// still apply at the first run, but Text1 stays empty. Coming back to Russian after English leaves
// the English licence in place.
TEST_F(ApplyLanguageTest, BrokenLicenceKeepsThePreviousText) {
  for (Broken how : kBroken) {
    SCOPED_TRACE(static_cast<int>(how));
    AppPlatform system;
    AddAllLanguages(system);
    Break(system, 201, how);
    ScopedPlatform use(system);
    IP1 window;
    window.Controls.Combo1.List = {u"Russian", u"English", u"Deutsch"};
    ASSERT_EQ(window.SelectLanguageEntry(0), Next::KeepRunning);
    EXPECT_EQ(window.Controls.Text1.Caption, u"");  // nothing at the first run
    EXPECT_EQ(window.Controls.Command4[0].Caption, u"Установить");
    ASSERT_EQ(window.SelectLanguageEntry(1), Next::KeepRunning);
    ASSERT_EQ(window.SelectLanguageEntry(0), Next::KeepRunning);
    EXPECT_EQ(ToUtf8(window.Controls.Text1.Caption), ToUtf8(LicenceText(2)));
  }
}

// The test platform refuses to convert exactly these bytes, the German licence. The run then ends
// the process and keeps the licence the user saw in English.
TEST_F(ApplyLanguageTest, LicenceThatCannotBeConvertedEndsTheProcess) {
  ASSERT_EQ(Select(2), Next::KeepRunning);
  system_.unconvertible = AnsiBytes(LicenceText(3));
  EXPECT_EQ(Select(3), Next::EndProcess);
  // The licence box never shows a licence other than the one accepted with.
  EXPECT_EQ(ToUtf8(window_.Controls.Text1.Caption), ToUtf8(LicenceText(2)));
}

// When the German interface texts can't be converted, they are skipped and the English captions
// stay. The German licence still loads, and the window keeps running.
TEST_F(ApplyLanguageTest, InterfaceTextThatCannotBeConvertedIsSkipped) {
  ASSERT_EQ(Select(2), Next::KeepRunning);
  system_.unconvertible = AnsiBytes(UiTextLines(3));
  EXPECT_EQ(Select(3), Next::KeepRunning);
  EXPECT_EQ(window_.Controls.Command4[0].Caption, u"Begin");
  EXPECT_EQ(ToUtf8(window_.Controls.Text1.Caption), ToUtf8(LicenceText(3)));
}

// Three selections that point at nothing: index -1, a set index on an empty list, and entry 3 past
// a three-entry list. None of them may touch the platform or the state, and the last one resets
// ListIndex to -1.
TEST_F(ApplyLanguageTest, ListWithoutSelectionDoesNothing) {
  window_.Controls.Combo1.ListIndex = -1;
  EXPECT_EQ(window_.Combo1_Click(), Next::KeepRunning);
  window_.Controls.Combo1.List.clear();
  window_.Controls.Combo1.ListIndex = 1;
  EXPECT_EQ(window_.Combo1_Change(), Next::KeepRunning);
  window_.Controls.Combo1.List = {u"Russian", u"English", u"Deutsch"};
  EXPECT_EQ(window_.SelectLanguageEntry(3), Next::KeepRunning);
  EXPECT_EQ(window_.Controls.Combo1.ListIndex, -1);
  EXPECT_TRUE(system_.calls.empty());
  EXPECT_EQ(window_.State.LangIndex, 0);
  EXPECT_TRUE(window_.State.UiTexts.empty());
}

TEST_F(ApplyLanguageTest, SwitchingKeepsWhatTheUserSet) {
  ASSERT_EQ(Select(2), Next::KeepRunning);
  // After these clicks, as the expectations below show, options 0 and 5 are off and 4 is on, the
  // accept box shows V, and Begin is visible.
  window_.L1_Click(0);
  window_.L2_Click(5);
  window_.Li1_Click();
  window_.Controls.Text2.Caption = u"E:\\Mine";
  for (int lang : {1, 3, 2}) {
    SCOPED_TRACE(lang);
    ASSERT_EQ(Select(lang), Next::KeepRunning);
    EXPECT_FALSE(window_.IsOptionOn(0));
    EXPECT_TRUE(window_.IsOptionOn(4));
    EXPECT_FALSE(window_.IsOptionOn(5));
    EXPECT_EQ(window_.Controls.Li1.Caption, u"V");
    EXPECT_TRUE(window_.Controls.Command4[0].Visible);
    EXPECT_EQ(window_.Controls.Text2.Caption, u"E:\\Mine");
    // A language switch leaves InstallDir at the default and doesn't read the user's path from
    // Text2.
    EXPECT_EQ(window_.State.InstallDir, u"C:\\Program Files\\Veziv_AR");
  }
  // After a Begin with an empty box InstallDir is empty: the next language
  // fills in the default again.
  window_.State.InstallDir.clear();
  // When InstallDir is empty, the switch fills in the default and writes it over Text2 as well.
  ASSERT_EQ(Select(1), Next::KeepRunning);
  EXPECT_EQ(window_.State.InstallDir, u"C:\\Program Files\\Veziv_AR");
  EXPECT_EQ(window_.Controls.Text2.Caption, u"C:\\Program Files\\Veziv_AR");
}

}  // namespace
}  // namespace veziv
