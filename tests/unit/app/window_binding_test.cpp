// The window as the view sees it: the description of the controls, each
// user action reaching its handler, the browse button's dialog, and the
// build without a window.

#include "app/window_binding.h"

#include <gtest/gtest.h>

#include <set>

#include "app_platform.h"
#include "shell/browse_folder.h"

namespace veziv {
namespace {

using testing::AddAllLanguages;
using testing::AppPlatform;
namespace id = control_id;

// Adds to AppPlatform a folder dialog that records each call and returns `chosen`, a switch saying
// whether a window can run, and the captured diagnostics.
class ViewPlatform : public AppPlatform {
 public:
  struct Browse {
    std::uintptr_t owner;
    std::u16string title;
    std::u16string initial;
  };
  std::vector<Browse> browsed;
  std::u16string chosen;  // what the dialog's result buffer holds
  bool hasWindow = false;
  std::vector<std::u16string> diagnostics;

  std::u16string BrowseForFolder(std::uintptr_t owner, const std::u16string& title,
                                 const std::u16string& initial) override {
    browsed.push_back({owner, title, initial});
    return chosen;
  }
  // Returns the switch without calling any event, so no handler runs through this path.
  bool RunWindow(WindowEvents&) override { return hasWindow; }
  void WriteDiagnostic(std::u16string_view line) override { diagnostics.emplace_back(line); }
};

// SetUp installs every language and runs Form_Load, so each test starts from the interactive
// start-up state.
class WindowBindingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AddAllLanguages(system_);
    // An ASSERT in SetUp stops the test before its body runs, so no test works on a window whose
    // start-up failed.
    ASSERT_EQ(window_.Form_Load(), Next::KeepRunning);
  }
  // Describes again on each call, so the result shows the window after the latest event. An
  // unknown id records a failure and returns a static control whose Caption points at an empty
  // string, so callers can still dereference it.
  const ViewControl& Find(int wanted) {
    binding_.Describe(description_);
    for (const ViewControl& c : description_) {
      if (c.Id == wanted) return c;
    }
    static const std::u16string empty;
    static const ViewControl none = [] {
      ViewControl c;
      c.Caption = &empty;
      return c;
    }();
    ADD_FAILURE() << "no control " << wanted;
    return none;
  }
  // Every event carries the window handle 0x1234, and the browse test expects that value as the
  // dialog's owner. The result is Handle's: true keeps the run going, false ends it.
  bool Send(int control, ViewAction action, int value = 0, std::u16string text = {}) {
    return binding_.Handle(ViewEvent{control, action, value, std::move(text), 0x1234});
  }

  ViewPlatform system_;
  // Members are built in declaration order, so the platform is in place before window_ and
  // binding_ exist and is removed only after they are gone.
  ScopedPlatform use_{system_};
  IP1 window_;
  // Takes window_ by reference, so it must be declared after it.
  WindowBinding binding_{window_};
  WindowDescription description_;
};

// The form comes first as a Window, and each container is described before the controls inside it.
TEST_F(WindowBindingTest, DescribesEveryControlOnceWithContainersFirst) {
  binding_.Describe(description_);
  ASSERT_FALSE(description_.empty());
  EXPECT_EQ(description_[0].Id, id::kForm);
  EXPECT_EQ(description_[0].Kind, ViewKind::Window);
  std::set<int> seen;
  for (const ViewControl& c : description_) {
    SCOPED_TRACE(c.Id);
    if (c.Id != id::kForm) {
      EXPECT_TRUE(seen.count(c.ContainerId)) << "container not yet described";
    }
    EXPECT_TRUE(seen.insert(c.Id).second) << "described twice";
  }
  // Six option rows of two controls, and the fixed controls.
  EXPECT_EQ(description_.size(), 12u + 12u + 1u);
}

// Checks the focus order and the keys. Text boxes, buttons, the list, the licence choices and each
// row's text are stops; a Label must be a row's text, naming through CheckLabelId a CheckLabel at
// the same Top, and every other kind carries 0 there.
TEST_F(WindowBindingTest, KeyboardMeetsTheControlsInReadingOrder) {
  binding_.Describe(description_);
  // Returns a copy, or a default ViewControl for an unknown id.
  auto mark = [&](int wanted) {
    for (const ViewControl& c : description_) {
      if (c.Id == wanted) return c;
    }
    return ViewControl{};
  };
  // The controls that take the focus, in the order described: a row is
  // one stop, its text, which names its mark.
  std::vector<int> stops;
  for (const ViewControl& c : description_) {
    SCOPED_TRACE(c.Id);
    switch (c.Kind) {
      case ViewKind::LicenceBox:
      case ViewKind::TextBox:
      case ViewKind::Button:
      case ViewKind::DropDownList:
        stops.push_back(c.Id);
        break;
      case ViewKind::Label:
        ASSERT_NE(c.CheckLabelId, 0) << "a label that is no row's text";
        EXPECT_EQ(mark(c.CheckLabelId).Kind, ViewKind::CheckLabel);
        EXPECT_EQ(mark(c.CheckLabelId).Top, c.Top);
        stops.push_back(c.Id);
        break;
      default:
        EXPECT_EQ(c.CheckLabelId, 0);
        break;
    }
  }
  // All six rows are stops, including rows 1 to 3 that are hidden after start-up.
  EXPECT_EQ(stops,
            (std::vector<int>{id::kText1, id::kLi2, id::kText2, id::kCommand3, id::kL2 + 0,
                              id::kL2 + 1, id::kL2 + 2, id::kL2 + 3, id::kL2 + 4, id::kL2 + 5,
                              id::kCommand4 + 0, id::kCommand4 + 1, id::kCombo1}));
  for (const ViewControl& c : description_) {
    SCOPED_TRACE(c.Id);
    // Only Begin (Command4 + 0) answers Enter and only Cancel (Command4 + 1) answers Escape.
    const ViewKey expected = c.Id == id::kCommand4       ? ViewKey::Enter
                             : c.Id == id::kCommand4 + 1 ? ViewKey::Escape
                                                         : ViewKey::None;
    EXPECT_EQ(c.Key, expected);
  }
}

// After start-up the form shows its English caption and English is chosen in the list (ListIndex
// 1). Begin is hidden until the licence is accepted, and row 2, which is not offered, is hidden.
TEST_F(WindowBindingTest, CarriesTheDataOfEachControl) {
  const ViewControl& form = Find(id::kForm);
  EXPECT_EQ(*form.Caption, u"Installation of program: Veziv_AR");
  EXPECT_TRUE(form.Visible);
  EXPECT_EQ(form.Width, 9390);
  EXPECT_EQ(form.Height, 6240);
  ASSERT_TRUE(form.HasBackColor);
  EXPECT_EQ(form.BackColor.Blue, 130);

  const ViewControl& directory = Find(id::kText2);
  EXPECT_EQ(directory.Kind, ViewKind::TextBox);
  EXPECT_EQ(directory.ContainerId, id::kFrame1);
  EXPECT_EQ(*directory.Caption, u"C:\\Program Files\\Veziv_AR");
  EXPECT_EQ(std::u16string(directory.FontName), u"MS Sans Serif");
  EXPECT_EQ(directory.FontCharset, 204);
  EXPECT_EQ(directory.FontWeight, 700);

  const ViewControl& row4 = Find(id::kL2 + 4);
  EXPECT_EQ(row4.Top, 4080);
  EXPECT_TRUE(row4.Visible);
  ASSERT_TRUE(row4.HasBackColor);
  EXPECT_EQ(row4.BackColor.Green, 192);
  EXPECT_FALSE(Find(id::kL1 + 2).Visible);
  EXPECT_FALSE(Find(id::kCommand4).Visible);
  EXPECT_EQ(Find(id::kLi1).ContainerId, id::kFrame2);

  const ViewControl& list = Find(id::kCombo1);
  EXPECT_EQ(list.ContainerId, id::kFrame3);
  ASSERT_NE(list.List, nullptr);
  EXPECT_EQ(*list.List, (std::vector<std::u16string>{u"Russian", u"English", u"Deutsch"}));
  EXPECT_EQ(list.ListIndex, 1);
}

// A row's text toggles the option just as its mark does: row 4 starts on, so the first click turns
// it off. Li2 and Li1 toggle the same acceptance, and Begin follows it.
TEST_F(WindowBindingTest, ClicksReachTheirHandlers) {
  EXPECT_TRUE(Send(id::kL2 + 4, ViewAction::Click));
  EXPECT_FALSE(window_.IsOptionOn(4));
  EXPECT_TRUE(Send(id::kL1 + 4, ViewAction::Click));
  EXPECT_TRUE(window_.IsOptionOn(4));
  EXPECT_TRUE(Send(id::kLi2, ViewAction::Click));
  EXPECT_TRUE(Find(id::kCommand4).Visible);
  EXPECT_TRUE(Send(id::kLi1, ViewAction::Click));
  EXPECT_FALSE(Find(id::kCommand4).Visible);
  // Start-up has already played sound 1, so the list is cleared to count only the click.
  system_.sounds.clear();
  EXPECT_TRUE(Send(id::kImage1, ViewAction::Click));
  EXPECT_EQ(system_.sounds, std::vector<int>{1});
}

// Edit carries its text into Text2. Choose carries the list index, and index 2 gives LangIndex 3.
// The new language changes the captions but keeps the marks and the typed directory.
TEST_F(WindowBindingTest, TypingAndChoosingChangeTheData) {
  EXPECT_TRUE(Send(id::kText2, ViewAction::Edit, 0, u"D:\\Typed"));
  EXPECT_EQ(window_.Controls.Text2.Caption, u"D:\\Typed");
  window_.L1_Click(0);
  EXPECT_TRUE(Send(id::kCombo1, ViewAction::Choose, 2));
  EXPECT_EQ(window_.State.LangIndex, 3);
  EXPECT_EQ(*Find(id::kCommand4).Caption, u"Aufstellung");
  EXPECT_EQ(Find(id::kCombo1).ListIndex, 2);
  EXPECT_EQ(*Find(id::kL1).Caption, u"");  // marks stay
  EXPECT_EQ(*Find(id::kText2).Caption, u"D:\\Typed");
}

// While busy, a close and a cancel are both swallowed and the run goes on. When idle, a close
// returns false with status kCancelled, and a binding over a fresh window ends on Cancel in the
// same way.
TEST_F(WindowBindingTest, CancelAndCloseEndTheRunUnlessBusy) {
  window_.State.Busy = true;
  EXPECT_TRUE(Send(0, ViewAction::CloseRequest));
  EXPECT_TRUE(Send(id::kCommand4 + 1, ViewAction::Click));
  window_.State.Busy = false;
  EXPECT_FALSE(Send(0, ViewAction::CloseRequest));
  EXPECT_EQ(window_.Exit, ExitStatus::kCancelled);

  IP1 other;
  ASSERT_EQ(other.Form_Load(), Next::KeepRunning);
  WindowBinding binding(other);
  EXPECT_FALSE(binding.Handle(ViewEvent{id::kCommand4 + 1, ViewAction::Click, 0, {}, 0}));
  EXPECT_EQ(other.Exit, ExitStatus::kCancelled);
}

// The dialog's owner is the event's handle, its title comes from the language and it starts at the
// trimmed box text. The result is cut at its first NUL and the program name is appended, so "D:\"
// becomes "D:\Veziv_AR". An empty result leaves the box as it was.
TEST_F(WindowBindingTest, BrowseOpensTheDialogOverTheWindowAndTakesItsChoice) {
  system_.existing[u"D:\\Apps"] = kAttrDirectory;
  window_.Controls.Text2.Caption = u"  D:\\Apps  ";
  // The 257 NULs after the text stand for the unused part of a fixed-size result buffer.
  system_.chosen = std::u16string(u"D:\\") + std::u16string(257, u'\0');
  EXPECT_TRUE(Send(id::kCommand3, ViewAction::Click));
  ASSERT_EQ(system_.browsed.size(), 1u);
  EXPECT_EQ(system_.browsed[0].owner, 0x1234u);
  EXPECT_EQ(system_.browsed[0].title, u"Where to set program...");
  EXPECT_EQ(system_.browsed[0].initial, u"D:\\Apps");
  EXPECT_EQ(window_.Controls.Text2.Caption, u"D:\\Veziv_AR");

  // Cancel: nothing changes.
  system_.chosen.clear();
  EXPECT_TRUE(Send(id::kCommand3, ViewAction::Click));
  EXPECT_EQ(window_.Controls.Text2.Caption, u"D:\\Veziv_AR");
}

TEST_F(WindowBindingTest, TheDialogNeverGetsAnEmptyStartFolder) {
  // The explicit length keeps the NUL and "junk" in the string, showing that the result is cut at
  // the first NUL.
  system_.chosen = std::u16string(u"C:\\Apps\0junk", 12);
  EXPECT_EQ(BrowseForFolder(7, u"T", u""), u"C:\\Apps");
  ASSERT_EQ(system_.browsed.size(), 1u);
  // An empty start folder is passed on as a single space.
  EXPECT_EQ(system_.browsed[0].initial, u" ");
}

// Without a window the run writes one diagnostic naming the Windows build and returns 9. With a
// window, status kInstalled gives 0.
TEST_F(WindowBindingTest, WithoutAWindowTheRunSaysSoAndEndsWithStatus9) {
  EXPECT_EQ(RunWindow(window_), 9);
  ASSERT_EQ(system_.diagnostics.size(), 1u);
  EXPECT_NE(system_.diagnostics[0].find(u"Windows build"), std::u16string::npos);

  system_.hasWindow = true;
  window_.Exit = ExitStatus::kInstalled;
  EXPECT_EQ(RunWindow(window_), 0);
}

}  // namespace
}  // namespace veziv
