// Start-up of the window object: single instance, rights, command line,
// language, default directory, then the window or the silent run.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/ip1.h"
#include "app_platform.h"
#include "shell/text.h"

namespace veziv {
namespace {

using testing::AddAllLanguages;
using testing::AppPlatform;
using Calls = std::vector<std::string>;

// Each test gets a fresh AppPlatform made the current platform for the test's whole life, and a
// window that starts up against it. Members are built in declaration order, so use_ binds an
// already built system_, and window_ comes into being with that platform in force.
class FormLoadTest : public ::testing::Test {
 protected:
  // Every language is added before any test calls Form_Load, because start-up reads the language
  // resources at once (CUSTOM 102 and 202 in the call log below).
  void SetUp() override { AddAllLanguages(system_); }
  AppPlatform system_;
  ScopedPlatform use_{system_};
  IP1 window_;
};

TEST_F(FormLoadTest, SecondInstanceEndsBeforeAnythingElse) {
  // Losing the single-instance claim stops start-up at its very first call: the log holds only the
  // claim, no box is shown and the window stays hidden.
  system_.firstInstance = false;
  EXPECT_EQ(window_.Form_Load(), Next::EndProcess);
  EXPECT_EQ(window_.Exit, ExitStatus::kAnotherInstance);
  EXPECT_EQ(system_.calls, Calls{"ClaimSingleInstance"});
  EXPECT_TRUE(system_.boxes.empty());
  EXPECT_FALSE(window_.Controls.Form.Visible);
}

TEST_F(FormLoadTest, RunsItsStepsInOrder) {
  EXPECT_EQ(window_.Form_Load(), Next::KeepRunning);
  // The list's selection applies the language once, start-up once more;
  // then the window shows and the sound plays.
  EXPECT_EQ(system_.calls,
            (Calls{"ClaimSingleInstance", "PlatformId", "IsUserAdmin", "CommandLineArguments",
                   "SystemDefaultLangId", "Resource CUSTOM 102", "Resource CUSTOM 202",
                   "Resource CUSTOM 102", "Resource CUSTOM 202", "PlayResourceSound"}));
  // Sound 1 plays exactly once, and only after the window is shown.
  EXPECT_EQ(system_.sounds, std::vector<int>{1});
  EXPECT_TRUE(window_.Controls.Form.Visible);
  EXPECT_EQ(window_.Controls.Combo1.List,
            (std::vector<std::u16string>{u"Russian", u"English", u"Deutsch"}));
  // The list index is one less than the language number: English is entry 1 and language 2.
  EXPECT_EQ(window_.Controls.Combo1.ListIndex, 1);
  EXPECT_EQ(window_.State.LangIndex, 2);
  EXPECT_FALSE(window_.State.Silent);
  EXPECT_EQ(window_.State.InstallDir, u"C:\\Program Files\\Veziv_AR");
  EXPECT_EQ(window_.Controls.Text2.Caption, u"C:\\Program Files\\Veziv_AR");
  // The setup's own path comes from the test platform's defaults, not from the command line.
  EXPECT_EQ(window_.State.SelfPath, u"C:\\Dist\\setup.exe");
  EXPECT_TRUE(system_.boxes.empty());
}

TEST_F(FormLoadTest, DetectedLanguageIsSelectedInTheList) {
  // Only the reported language name changes here; it selects entry 2 and language 3, and the
  // caption turns German.
  system_.languageName = u"Deutsch (Deutschland)";
  EXPECT_EQ(window_.Form_Load(), Next::KeepRunning);
  EXPECT_EQ(window_.Controls.Combo1.ListIndex, 2);
  EXPECT_EQ(window_.State.LangIndex, 3);
  EXPECT_EQ(window_.Controls.Form.Caption, u"Aufstellung des Programms: Veziv_AR");
}

TEST_F(FormLoadTest, OldPlatformsNeverAskForRights) {
  // Platform ids 0 and 1 are not NT, so the rights check is skipped even though isUserAdmin would
  // refuse.
  for (std::uint32_t id : {0u, 1u}) {
    AppPlatform system;
    AddAllLanguages(system);
    system.platformId = id;
    system.isUserAdmin = 0;
    ScopedPlatform use(system);
    IP1 window;
    EXPECT_EQ(window.Form_Load(), Next::KeepRunning) << id;
    EXPECT_FALSE(window.Version.IsNtPlatform);
    EXPECT_EQ(std::count(system.calls.begin(), system.calls.end(), "IsUserAdmin"), 0) << id;
    EXPECT_TRUE(system.boxes.empty());
  }
}

TEST_F(FormLoadTest, OnlyExactlyTrueIsAnAdministrator) {
  struct Case {
    std::int32_t result;
    bool admin;
  };
  // A result of 2 or -1 is nonzero yet still refused: only the value 1 passes.
  for (const Case c : {Case{1, true}, Case{0, false}, Case{2, false}, Case{-1, false}}) {
    AppPlatform system;
    AddAllLanguages(system);
    system.isUserAdmin = c.result;
    // With /s, the accepted case goes on into the silent install and meets the folder error, so
    // both branches show exactly one box.
    system.arguments = u"/s";  // a silent command line does not hide the message
    ScopedPlatform use(system);
    IP1 window;
    const Next next = window.Form_Load();
    EXPECT_TRUE(window.Version.IsNtPlatform);
    if (c.admin) {
      // On to the silent installation, whose folder cannot be made here.
      EXPECT_EQ(next, Next::KeepRunning);
      ASSERT_EQ(system.boxes.size(), 1u);
      EXPECT_EQ(system.boxes[0].text, u"Error create dir:\r\nC:\\Program Files\\Veziv_AR");
      continue;
    }
    // A refusal ends the process with the rights message. The command line was never parsed, so
    // Silent stays false.
    EXPECT_EQ(next, Next::EndProcess) << c.result;
    EXPECT_EQ(window.Exit, ExitStatus::kNotAdministrator);
    ASSERT_EQ(system.boxes.size(), 1u);
    EXPECT_EQ(system.boxes[0].text, u"Please start \"setup\" from Administrator!");
    EXPECT_EQ(system.boxes[0].title, u"setup");
    EXPECT_EQ(system.boxes[0].flags, 0x10u);
    // Nothing after the message: the command line is not even read.
    EXPECT_EQ(system.calls.back(), "ShowMessage");
    EXPECT_FALSE(window.State.Silent);
    EXPECT_FALSE(window.Controls.Form.Visible);
  }
}

TEST_F(FormLoadTest, SilentRunWithoutDirectoryUsesTheDefault) {
  // No d= value is given, so the silent run falls back to the default folder, and the box shows it
  // too.
  system_.arguments = u"/s";
  EXPECT_EQ(window_.Form_Load(), Next::KeepRunning);
  EXPECT_TRUE(window_.State.Silent);
  EXPECT_EQ(window_.State.InstallDir, u"C:\\Program Files\\Veziv_AR");
  EXPECT_EQ(window_.Controls.Text2.Caption, u"C:\\Program Files\\Veziv_AR");
  // The installation returned, so the window opens, without the sound.
  ASSERT_EQ(system_.boxes.size(), 1u);
  EXPECT_EQ(system_.boxes[0].text, u"Error create dir:\r\nC:\\Program Files\\Veziv_AR");
  EXPECT_EQ(system_.boxes[0].title, u"Installation of program: Veziv_AR");
  EXPECT_EQ(system_.boxes[0].flags, kMbOk | kMbIconError);
  EXPECT_TRUE(window_.Controls.Form.Visible);
  EXPECT_TRUE(system_.sounds.empty());
  // Exit keeps the failed directory even though the window opens afterwards.
  EXPECT_EQ(window_.Exit, ExitStatus::kDirNotCreated);
}

TEST_F(FormLoadTest, UnattendedSilentRunEndsWhereTheWindowWouldOpen) {
  system_.arguments = u"/s";
  // Unattended is set before start-up. The same folder failure then ends the process where the
  // window would otherwise open.
  window_.State.Unattended = true;
  EXPECT_EQ(window_.Form_Load(), Next::EndProcess);
  EXPECT_FALSE(window_.Controls.Form.Visible);
  EXPECT_EQ(window_.Exit, ExitStatus::kDirNotCreated);
}

TEST_F(FormLoadTest, DirectoryFromTheCommandLineStaysOutOfTheBox) {
  // With or without /s, a d= folder goes into InstallDir but leaves Text2 empty.
  for (const char16_t* arguments : {u"/s d=\"D:\\Apps\\Tool\"", u"d=\"D:\\Apps\\Tool\""}) {
    AppPlatform system;
    AddAllLanguages(system);
    system.arguments = arguments;
    ScopedPlatform use(system);
    IP1 window;
    EXPECT_EQ(window.Form_Load(), Next::KeepRunning);
    EXPECT_EQ(window.State.InstallDir, u"D:\\Apps\\Tool");
    EXPECT_EQ(window.Controls.Text2.Caption, u"");
  }
}

TEST_F(FormLoadTest, NoSoundWithoutWinmm) {
  // With no files reported as existing, the sound is skipped and the window still opens.
  system_.existing.clear();
  EXPECT_EQ(window_.Form_Load(), Next::KeepRunning);
  EXPECT_TRUE(window_.Controls.Form.Visible);
  EXPECT_TRUE(system_.sounds.empty());
}

TEST_F(FormLoadTest, UnplaceableLicenceEndsStartUp) {
  // The English licence bytes are made unconvertible, and English is the default language. Placing
  // the licence fails inside the list's language run, so start-up ends without a box.
  system_.unconvertible = testing::AnsiBytes(testing::LicenceText(2));
  EXPECT_EQ(window_.Form_Load(), Next::EndProcess);
  EXPECT_EQ(window_.Exit, ExitStatus::kLicenceNotShown);
  EXPECT_TRUE(system_.boxes.empty());
  EXPECT_FALSE(window_.Controls.Form.Visible);
  // The list's run already ended it: start-up applies no language again.
  EXPECT_EQ(std::count(system_.calls.begin(), system_.calls.end(), "Resource CUSTOM 202"), 1);
}

}  // namespace
}  // namespace veziv
