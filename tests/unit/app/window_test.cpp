// The window's controls, the option rows and the user's actions.

#include <gtest/gtest.h>

#include "app/base_name.h"
#include "app/ip1.h"
#include "app_platform.h"
#include "shell/text.h"

namespace veziv {
namespace {

using testing::AddAllLanguages;
using testing::AppPlatform;

// Languages are added in SetUp but Form_Load runs only through Start, so DesignerState can see the
// window before start-up.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override { AddAllLanguages(system_); }
  // The window as interactive start-up leaves it.
  void Start() { ASSERT_EQ(window_.Form_Load(), Next::KeepRunning); }

  AppPlatform system_;
  ScopedPlatform use_{system_};
  IP1 window_;
};

// Before Form_Load the controls hold their designer values: Russian captions, a hidden form
// captioned "-", a hidden Begin, empty texts, an empty list with ListIndex -1, and only row 0.
TEST_F(WindowTest, DesignerState) {
  const WindowControls& c = window_.Controls;
  EXPECT_EQ(c.Form.Caption, u"-");
  EXPECT_FALSE(c.Form.Visible);
  // The captions are compared through ToUtf8 so that the expected Cyrillic can be written as plain
  // literals.
  EXPECT_EQ(ToUtf8(c.Frame2.Caption), "Лицензионное соглашение");
  EXPECT_EQ(ToUtf8(c.Li2.Caption), " Да, я принимаю условия лицензионного соглашения.");
  EXPECT_EQ(ToUtf8(c.Frame1.Caption), "Каталог установки");
  EXPECT_EQ(ToUtf8(c.Command3.Caption), "Обзор...");
  EXPECT_EQ(ToUtf8(c.Command4[0].Caption), "Установить");
  EXPECT_EQ(ToUtf8(c.Command4[1].Caption), "Отмена");
  EXPECT_EQ(c.Frame3.Caption, u"Language");
  EXPECT_FALSE(c.Command4[0].Visible);
  EXPECT_TRUE(c.Command4[1].Visible);
  EXPECT_EQ(c.L1[0].Caption, u"V");
  EXPECT_EQ(c.Li1.Caption, u"");
  EXPECT_EQ(c.Text1.Caption, u"");
  EXPECT_EQ(c.Text2.Caption, u"");
  EXPECT_TRUE(c.Combo1.List.empty());
  EXPECT_EQ(c.Combo1.ListIndex, -1);
  // Only element 0 of the option arrays exists before the first language.
  EXPECT_TRUE(c.L1.Exists(0));
  EXPECT_FALSE(c.L1.Exists(1));
  EXPECT_FALSE(c.L2.Exists(5));
  // Row 4 does not exist yet, so it reads as off.
  EXPECT_FALSE(window_.IsOptionOn(4));
}

// Hidden rows 1 to 3 keep row 0's Top of 3720, while shown rows stack 360 apart: 3720, 4080, 4440.
TEST_F(WindowTest, OptionRowsAreLaidOutUnderEachOther) {
  Start();
  const WindowControls& c = window_.Controls;
  const int tops[6] = {3720, 3720, 3720, 3720, 4080, 4440};
  const bool shown[6] = {true, false, false, false, true, true};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(c.L1.Exists(i));
    ASSERT_TRUE(c.L2.Exists(i));
    EXPECT_EQ(c.L1[i].Top, tops[i]);
    EXPECT_EQ(c.L2[i].Top, tops[i]);
    EXPECT_EQ(c.L1[i].Visible, shown[i]);
    EXPECT_EQ(c.L2[i].Visible, shown[i]);
    // Copies of element 0: size, colours, font, caption.
    EXPECT_EQ(c.L1[i].Left, 120);
    EXPECT_EQ(c.L1[i].Width, 375);
    EXPECT_EQ(c.L1[i].Height, 300);
    EXPECT_EQ(c.L1[i].BackColor, c.L1[0].BackColor);
    EXPECT_EQ(c.L1[i].Font, c.L1[0].Font);
    EXPECT_EQ(c.L2[i].Left, 480);
    EXPECT_EQ(c.L2[i].Width, 6855);
    EXPECT_EQ(c.L2[i].BackColor, c.L2[0].BackColor);
    // Every row reads as on, hidden ones too, because each copied row 0's "V".
    EXPECT_TRUE(window_.IsOptionOn(i));
  }
  EXPECT_FALSE(c.L1.Exists(6));
  EXPECT_EQ(c.L2[0].Caption, u" Link on Desktop");
  EXPECT_EQ(c.L2[4].Caption, u" Create group of programs in Main Menu");
  EXPECT_EQ(c.L2[5].Caption, u" Zodaz programm after installation");
  // Rows that are not offered keep what they copied from row 0 when created.
  EXPECT_EQ(c.L2[1].Caption, u" Link on Desktop");
}

// Called directly with empty texts and no Start. A second layout loads nothing new: the size stays
// 6, row 2 stays off and hidden, and row 4 goes back to 4080 and is shown again.
TEST_F(WindowTest, OnlyTheFirstLayoutCreatesRows) {
  window_.State.UiTexts.assign(21, u"");
  window_.LayOutOptionRows();
  ControlArray& boxes = window_.Controls.L1;
  // A hidden row switched off and a shown row moved by hand: a second layout
  // finds the same elements, places them again and keeps their state.
  window_.L1_Click(2);
  boxes[4].Top = 9999;
  boxes[4].Visible = false;
  window_.LayOutOptionRows();
  EXPECT_FALSE(window_.IsOptionOn(2));
  EXPECT_FALSE(boxes[2].Visible);
  EXPECT_EQ(boxes[4].Top, 4080);
  EXPECT_TRUE(boxes[4].Visible);
  EXPECT_EQ(boxes.Size(), 6);
}

// Load(n) creates only element n, hidden and copied from element 0 as it is at that moment.
// Loading an existing index, 0 or a negative one returns false and leaves the element unchanged.
TEST(ControlArrayTest, NewElementsCopyElementZeroAndStartHidden) {
  Control first;
  first.Name = u"L1";
  first.Caption = u"V";
  first.Width = 375;
  first.Top = 3720;
  first.BackColor = Colour{255, 255, 255};
  ControlArray array(first);
  // Changed before Load, so the copy is shown to be taken when Load runs and not when the array is
  // built.
  array[0].Caption = u"";
  EXPECT_TRUE(array.Load(3));
  EXPECT_FALSE(array.Exists(2));
  EXPECT_EQ(array[3].Caption, u"");
  EXPECT_EQ(array[3].Width, 375);
  EXPECT_FALSE(array[3].Visible);
  array[3].Caption = u"x";
  EXPECT_FALSE(array.Load(3));
  EXPECT_FALSE(array.Load(0));
  EXPECT_FALSE(array.Load(-1));
  EXPECT_EQ(array[3].Caption, u"x");
}

// A click on a row's mark or on its text flips the same state, which is the mark's caption: "" is
// off and "V" is on.
TEST_F(WindowTest, OptionClicksToggle) {
  Start();
  for (int i : {0, 4, 5}) {
    window_.L2_Click(i);
    EXPECT_EQ(window_.Controls.L1[i].Caption, u"");
    EXPECT_FALSE(window_.IsOptionOn(i));
    window_.L1_Click(i);
    EXPECT_EQ(window_.Controls.L1[i].Caption, u"V");
    EXPECT_TRUE(window_.IsOptionOn(i));
  }
  // Any caption that is not empty is on, and a click clears it.
  window_.Controls.L1[4].Caption = u"x";
  EXPECT_TRUE(window_.IsOptionOn(4));
  window_.L1_Click(4);
  EXPECT_FALSE(window_.IsOptionOn(4));
  window_.L1_Click(7);  // no such row: nothing happens
  EXPECT_FALSE(window_.IsOptionOn(7));
}

// Li1 and Li2 both toggle the acceptance held in Li1's caption, and Begin is shown only while it
// is accepted.
TEST_F(WindowTest, AcceptingTheLicenceShowsBegin) {
  Start();
  Control& begin = window_.Controls.Command4[0];
  EXPECT_FALSE(begin.Visible);
  window_.Li1_Click();
  EXPECT_EQ(window_.Controls.Li1.Caption, u"V");
  EXPECT_TRUE(begin.Visible);
  window_.Li2_Click();
  EXPECT_EQ(window_.Controls.Li1.Caption, u"");
  EXPECT_FALSE(begin.Visible);
  window_.Li2_Click();
  EXPECT_TRUE(begin.Visible);
}

// When idle, Cancel and a close end the process at once. When busy, both are refused and Begin
// does nothing, leaving InstallDir empty. QueryUnload sets cancel in both cases, so the returned
// Next alone decides whether the run ends.
TEST_F(WindowTest, CancelAndCloseEndAtOnceUnlessBusy) {
  Start();
  EXPECT_EQ(window_.Command4_Click(1), Next::EndProcess);

  IP1 idle;
  bool cancel = false;
  EXPECT_EQ(idle.Form_QueryUnload(cancel, 0), Next::EndProcess);
  EXPECT_TRUE(cancel);

  IP1 busy;
  busy.State.Busy = true;
  cancel = false;
  EXPECT_EQ(busy.Form_QueryUnload(cancel, 1), Next::KeepRunning);
  EXPECT_TRUE(cancel);
  EXPECT_EQ(busy.Command4_Click(1), Next::KeepRunning);
  EXPECT_EQ(busy.Command4_Click(0), Next::KeepRunning);
  EXPECT_TRUE(busy.State.Busy);
  EXPECT_EQ(busy.State.InstallDir, u"");
}

// The box text is trimmed, its variable expanded and its trailing backslashes dropped, giving
// "C:\Program Files\Tool". An empty box leaves InstallDir empty, and index 2 changes nothing.
TEST_F(WindowTest, BeginTakesTheDirectoryFromTheBox) {
  Start();
  window_.Controls.Text2.Caption = u"  %26h%\\Tool\\\\ ";
  EXPECT_EQ(window_.Command4_Click(0), Next::KeepRunning);
  EXPECT_EQ(window_.State.InstallDir, u"C:\\Program Files\\Tool");
  EXPECT_FALSE(window_.State.Busy);

  window_.Controls.Text2.Caption = u"";
  EXPECT_EQ(window_.Command4_Click(0), Next::KeepRunning);
  EXPECT_EQ(window_.State.InstallDir, u"");
  EXPECT_FALSE(window_.State.Busy);

  EXPECT_EQ(window_.Command4_Click(2), Next::KeepRunning);
  EXPECT_FALSE(window_.State.Busy);
}

// The start folder is the trimmed box text without its trailing backslash when that directory
// exists, and C:\Program Files otherwise.
TEST_F(WindowTest, BrowseOpensAtTheBoxOrAtProgramFiles) {
  Start();
  system_.existing[u"D:\\Work"] = kAttrDirectory;
  window_.Controls.Text2.Caption = u" D:\\Work\\ ";
  EXPECT_EQ(window_.BrowseStartFolder(), u"D:\\Work");
  window_.Controls.Text2.Caption = u"D:\\Missing";
  EXPECT_EQ(window_.BrowseStartFolder(), u"C:\\Program Files");
}

// Trailing backslashes are dropped and the program name is appended unless the last component
// already matches it in any case.
TEST_F(WindowTest, BrowsedFolderEndsWithTheProgramName) {
  Start();
  struct Case {
    const char16_t* chosen;
    const char16_t* box;
  };
  const Case cases[] = {
      {u"D:\\", u"D:\\Veziv_AR"},
      {u"D:\\Apps", u"D:\\Apps\\Veziv_AR"},
      {u"D:\\Apps\\\\", u"D:\\Apps\\Veziv_AR"},
      {u"D:\\Apps\\veziv_ar", u"D:\\Apps\\veziv_ar"},
      {u"D:\\Apps\\VEZIV_AR\\", u"D:\\Apps\\VEZIV_AR"},
  };
  for (const Case& c : cases) {
    window_.TakeBrowsedFolder(c.chosen);
    EXPECT_EQ(ToUtf8(window_.Controls.Text2.Caption), ToUtf8(c.box)) << ToUtf8(c.chosen);
  }
  // Cancelled: the box stays as it was.
  window_.TakeBrowsedFolder(u"");
  EXPECT_EQ(window_.Controls.Text2.Caption, u"D:\\Apps\\VEZIV_AR");
}

// Start plays sound 1 once and each click plays it again, but with no files existing the click
// plays nothing.
TEST_F(WindowTest, PictureReplaysTheSound) {
  Start();
  window_.Image1_Click();
  EXPECT_EQ(system_.sounds, (std::vector<int>{1, 1}));
  system_.existing.clear();
  window_.Image1_Click();
  EXPECT_EQ(system_.sounds.size(), 2u);
}

// The last component after "\" or "/" is taken without its last extension, so ".ini" and a
// trailing separator both give "".
TEST(BaseNameOfTest, Names) {
  struct Case {
    const char16_t* path;
    const char16_t* base;
  };
  const Case cases[] = {
      {u"C:\\Prog\\Veziv_AR.exe", u"Veziv_AR"},
      {u"a.b.c", u"a.b"},
      {u".ini", u""},
      {u"C:\\x.y\\file", u"file"},
      {u"dir/name.txt", u"name"},
      {u"C:\\dir\\", u""},
      {u"", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(BaseNameOf(c.path), c.base) << ToUtf8(c.path);
}

}  // namespace
}  // namespace veziv
