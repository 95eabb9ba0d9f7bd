// The Windows view moved to a monitor of another scale. Windows then sends
// WM_DPICHANGED with the new DPI and a suggested window rectangle; Wine,
// with one monitor, never does, so the message is sent here as Windows
// sends it, to the view running in this thread.

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/platform.h"

namespace veziv {
namespace {

constexpr UINT kDpiChanged = 0x02E0;
constexpr int kMark = 200;
constexpr int kRowText = 210;
constexpr int kNewDpi = 192;  // 200 %: unlike any DPI the test starts at

const std::u16string kCaption = u"Window";
const std::u16string kV = u"V";
const std::u16string kText = u" Row";

class OneRowWindow final : public WindowEvents {
 public:
  void Describe(WindowDescription& description) override {
    description.clear();
    ViewControl window;
    window.Id = 1;
    window.Kind = ViewKind::Window;
    window.Caption = &kCaption;
    window.Width = 9390;
    window.Height = 6240;
    window.FontName = u"MS Sans Serif";
    window.FontSize = 9.75;
    description.push_back(window);
    ViewControl mark = window;
    mark.Id = kMark;
    mark.Kind = ViewKind::CheckLabel;
    mark.ContainerId = 1;
    mark.Caption = &kV;
    mark.Left = 120;
    mark.Top = 3720;
    mark.Width = 375;
    mark.Height = 300;
    mark.FontWeight = 700;
    description.push_back(mark);
    ViewControl text = mark;
    text.Id = kRowText;
    text.Kind = ViewKind::Label;
    text.Caption = &kText;
    text.Left = 480;
    text.Width = 6855;
    text.CheckLabelId = kMark;
    description.push_back(text);
  }
  bool Handle(const ViewEvent& event) override { return event.Action != ViewAction::CloseRequest; }
};

struct Seen {
  // Small enough for any test display, which the system would shrink it to.
  RECT suggested = {20, 10, 20 + 600, 10 + 440};
  RECT window = {};
  RECT row = {};
  LONG fontHeight = 0;
  bool rowChecked = false;
  bool ran = false;
};
Seen g_seen;

BOOL CALLBACK FindView(HWND window, LPARAM found) {
  wchar_t name[32] = {};
  ::GetClassNameW(window, name, 32);
  if (std::wstring(name) != L"VezivSetupWindow") return TRUE;
  *reinterpret_cast<HWND*>(found) = window;
  return FALSE;
}

void CALLBACK MoveToAnotherMonitor(HWND, UINT, UINT_PTR timer, DWORD) {
  ::KillTimer(nullptr, timer);
  HWND view = nullptr;
  ::EnumThreadWindows(::GetCurrentThreadId(), FindView, reinterpret_cast<LPARAM>(&view));
  if (view == nullptr) return;
  g_seen.ran = true;
  ::SendMessageW(view, kDpiChanged, MAKEWPARAM(kNewDpi, kNewDpi),
                 reinterpret_cast<LPARAM>(&g_seen.suggested));
  ::GetWindowRect(view, &g_seen.window);
  HWND row = ::GetDlgItem(view, kRowText);
  ::GetWindowRect(row, &g_seen.row);
  ::MapWindowPoints(nullptr, view, reinterpret_cast<POINT*>(&g_seen.row), 2);
  LOGFONTW font = {};
  ::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(row, WM_GETFONT, 0, 0)), sizeof(font), &font);
  g_seen.fontHeight = font.lfHeight;
  g_seen.rowChecked = ::SendMessageW(row, BM_GETCHECK, 0, 0) == BST_CHECKED;
  ::PostMessageW(view, WM_CLOSE, 0, 0);
}

TEST(Win32WindowView, ANewDpiLaysTheWindowOutAgainAtTheSuggestedPlace) {
  OneRowWindow events;
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 100, MoveToAnotherMonitor);
  ASSERT_NE(timer, 0u);
  ASSERT_TRUE(Platform::System().RunWindow(events));
  ASSERT_TRUE(g_seen.ran);
  EXPECT_TRUE(::EqualRect(&g_seen.window, &g_seen.suggested))
      << g_seen.window.left << "," << g_seen.window.top << "," << g_seen.window.right << ","
      << g_seen.window.bottom;
  // Twips at 192 DPI: 480, 3720, 6855 and 300 become 64, 496, 914 and 40.
  EXPECT_EQ(g_seen.row.left, 64);
  EXPECT_EQ(g_seen.row.top, 496);
  EXPECT_EQ(g_seen.row.right - g_seen.row.left, 914);
  EXPECT_EQ(g_seen.row.bottom - g_seen.row.top, 40);
  // 9.75 points at 192 DPI: 26 pixels.
  EXPECT_EQ(g_seen.fontHeight, -26);
  EXPECT_TRUE(g_seen.rowChecked);
}

}  // namespace
}  // namespace veziv
