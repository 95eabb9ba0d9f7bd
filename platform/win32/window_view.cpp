/*
 * Shows the application's WindowDescription as one top-level window of native Win32 controls and
 * turns the user's actions into ViewEvents. RunWin32Window registers the window classes, points
 * g_view at a stack Win32WindowView for the shared window procedure, and runs the message loop.
 * Refresh asks the application for the description, creates a native control the first time an id
 * appears, and afterwards changes only what differs from the state cached in NativeControl.
 * Notifications reach Message, which passes user commands through Dispatch to the application;
 * each handled event is followed by another Refresh, and a false result ends the loop. Fonts are
 * cached per DPI and rebuilt when the window moves to a monitor of another scale.
 */
#include "platform/win32/window_view.h"

#include <windows.h>
// After windows.h:
#include <commctrl.h>

#include <string>

#include "platform/win32/check_box_row.h"
#include "platform/win32/dpi_scale.h"
#include "platform/win32/keyboard_navigation.h"
#include "platform/win32/scaled_picture.h"

namespace veziv {
namespace {

constexpr wchar_t kWindowClass[] = L"VezivSetupWindow";
constexpr wchar_t kFrameClass[] = L"VezivSetupFrame";
// The window's icon and the picture, in the executable's resources.
constexpr int kWindowIcon = 1;
constexpr int kPictureIcon = 2;
// A drop-down list is created as tall as its closed box plus its list
// (pixels at 96 DPI).
constexpr int kDropDownListPixels = 120;
// A frame's caption starts this far in (pixels at 96 DPI).
constexpr int kFrameCaptionIndent = 8;
// WM_DPICHANGED, which older headers lack.
constexpr UINT kDpiChangedMessage = 0x02E0;

// The cast treats char16_t and wchar_t as the same 16-bit unit, as they are on Windows; the
// pointer is valid only while the string lives unchanged.
const wchar_t* Wide(const std::u16string& text) {
  return reinterpret_cast<const wchar_t*>(text.c_str());
}

COLORREF ToColorRef(const ViewColour& colour) {
  return RGB(colour.Red, colour.Green, colour.Blue);
}

// The cached state of one created control: Update compares the description against it so that the
// native control is only touched where something changed.
struct NativeControl {
  int Id = 0;
  ViewKind Kind = ViewKind::Label;
  HWND Handle = nullptr;
  HBRUSH Brush = nullptr;  // the background, when the data gives one
  COLORREF Back = 0;
  COLORREF Fore = 0;
  bool HasFore = false;
  HFONT Font = nullptr;
  int FontDpi = 0;  // the DPI that Font was made for
  // What the native control shows now, to change only what differs.
  std::u16string Caption;
  bool Visible = false;
  RECT Place = {};  // left, top, width, height
  std::size_t ListSize = 0;
  int ListIndex = -1;
  int CheckLabelId = 0;  // a check box row's text: the id of its mark
  ViewKey Key = ViewKey::None;
  HICON Picture = nullptr;  // the picture, at its size at 96 DPI
  int PictureSize = 0;
};

// A font handle with what it was made from; a lookup must match all five keys, DPI included, so
// fonts made for an older DPI are never reused.
struct CachedFont {
  const char16_t* Name;  // the application's, compared by content
  double Size;
  std::int32_t Charset;
  std::int32_t Weight;
  int Dpi;
  HFONT Handle;
};

// The window has some two dozen controls and three or four fonts; fixed
// room keeps the stub free of the code that growing them would need.
constexpr int kMaxControls = 48;
constexpr int kMaxFonts = 8;

// Compares two NUL-terminated strings by content: "Arial" against "Arial Black" stops at the first
// string's NUL while the second has a space, so it returns false.
bool SameText(const char16_t* a, const char16_t* b) {
  while (*a != 0 && *a == *b) {
    ++a;
    ++b;
  }
  return *a == *b;
}

// Owns the top-level window, its controls, their brushes and pictures, and the cached fonts; only
// one exists at a time, reached through g_view.
class Win32WindowView {
 public:
  explicit Win32WindowView(WindowEvents& events) : events_(events) {}
  ~Win32WindowView() {
    // The window goes first, taking its child controls with it, so no control still uses a brush,
    // icon or font when it is deleted below.
    if (window_ != nullptr) ::DestroyWindow(window_);
    for (int i = 0; i < controlCount_; ++i) {
      if (controls_[i].Brush != nullptr) ::DeleteObject(controls_[i].Brush);
      if (controls_[i].Picture != nullptr) ::DestroyIcon(controls_[i].Picture);
    }
    for (int i = 0; i < fontCount_; ++i) ::DeleteObject(fonts_[i].Handle);
  }
  Win32WindowView(const Win32WindowView&) = delete;
  Win32WindowView& operator=(const Win32WindowView&) = delete;

  void Run() {
    // The first Refresh creates the window and its controls and shows them before any message is
    // read.
    Refresh();
    MSG message;
    // The loop ends once a handler has ended the run, or when GetMessageW returns 0 for WM_QUIT or
    // -1 for an error.
    while (!ended_ && ::GetMessageW(&message, nullptr, 0, 0) > 0) {
      // The Enter and Escape buttons get the first look at each message, before dialog navigation
      // could take the key; the buttons are looked up anew each time, as the data may have moved
      // the keys.
      if (window_ != nullptr && PressButtonForKey(window_, message, KeyButtonsNow())) continue;
      // Tab and Shift+Tab, and the arrow keys between buttons.
      if (window_ != nullptr && ::IsDialogMessageW(window_, &message)) continue;
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
  }

  void Refresh() {
    if (ended_) return;
    WindowDescription description;
    events_.Describe(description);
    // Native controls announce changes made to them from here (a text box's
    // text, for one): those are not the user's.
    ++syncing_;
    // Controls are created in description order, so a frame exists before ContainerOf looks it up
    // for its contents; a control whose creation fails is not stored and is tried again at the
    // next Refresh.
    for (const ViewControl& wanted : description) {
      NativeControl* control = Find(wanted.Id);
      if (control == nullptr) control = Create(wanted);
      if (control != nullptr) Update(*control, wanted);
    }
    // A row's text shows its mark to accessibility clients once the marks
    // are up to date.
    for (int i = 0; i < controlCount_; ++i) {
      if (controls_[i].CheckLabelId == 0) continue;
      const NativeControl* mark = Find(controls_[i].CheckLabelId);
      if (mark != nullptr) SetCheckBoxRowMark(controls_[i].Handle, !mark->Caption.empty());
    }
    // The window is shown only after every control has been created, placed and shown or hidden,
    // so it appears complete.
    for (const ViewControl& wanted : description) {
      if (wanted.Kind == ViewKind::Window) ShowOrHideWindow(wanted.Visible);
    }
    --syncing_;
  }

  // Serves both the top-level window and every frame, which share this procedure; notifications
  // from controls inside a frame therefore arrive here as well.
  LRESULT Message(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
      case WM_COMMAND:
        // An lParam of 0 means a menu or an accelerator; only notifications from controls carry a
        // handle.
        if (lParam != 0) Command(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
        return 0;
      case WM_CTLCOLORSTATIC:
      case WM_CTLCOLOREDIT:
      case WM_CTLCOLORLISTBOX:
        // A zero from Colours leaves the colours to DefWindowProcW.
        if (LRESULT brush = Colours(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam)))
          return brush;
        break;
      case WM_CLOSE:
        // Never closed here: the application decides what a close request does.
        if (window == window_) Dispatch(ViewEvent{0, ViewAction::CloseRequest, 0, {}, 0});
        return 0;
      case WM_QUERYENDSESSION:
        // The system's close request goes the same way; the session may end
        // only when the application has ended the run.
        if (window == window_) {
          Dispatch(ViewEvent{0, ViewAction::CloseRequest, 0, {}, 0});
          // TRUE lets the session end, which happens only when the close request led the
          // application to end the run.
          return ended_ ? TRUE : FALSE;
        }
        break;
      case WM_PAINT:
        // Any other window painting through this procedure is a frame, the only other class
        // registered with it.
        if (window != window_) {
          PaintFrame(window);
          return 0;
        }
        break;
      case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header != nullptr && header->code == NM_CUSTOMDRAW) {
          NativeControl* row = FindHandle(header->hwndFrom);
          // Only a check box row's text label is custom drawn; other controls keep their own
          // drawing.
          if (row != nullptr && row->CheckLabelId != 0)
            return DrawCheckBoxRow(*reinterpret_cast<const NMCUSTOMDRAW*>(lParam), row->Caption,
                                   CheckBoxRowLook{row->Font, row->Brush, row->Fore, row->HasFore});
        }
        break;
      }
      case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        NativeControl* control = item != nullptr ? FindHandle(item->hwndItem) : nullptr;
        // Pictures are SS_OWNERDRAW statics, so their parent receives WM_DRAWITEM for them.
        if (control != nullptr && control->Kind == ViewKind::Picture) {
          PaintPicture(*control, *item);
          return TRUE;
        }
        break;
      }
      case WM_ACTIVATE:
        // The focus comes back to the control that had it when a message
        // box or another window took it away, as in a dialog box.
        if (window == window_) {
          if (LOWORD(wParam) == WA_INACTIVE) {
            HWND focus = ::GetFocus();
            if (focus != nullptr && ::IsChild(window_, focus)) focus_ = focus;
          } else if (focus_ != nullptr && ::IsWindow(focus_) && ::IsWindowVisible(focus_) &&
                     ::IsWindowEnabled(focus_) && HIWORD(wParam) == 0) {
            ::SetFocus(focus_);
            return 0;
          }
        }
        break;
      case kDpiChangedMessage:
        if (window == window_ && lParam != 0) {
          // LOWORD(wParam) carries the new DPI and lParam the suggested outer rectangle.
          ChangeDpi(LOWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
          return 0;
        }
        break;
      default:
        break;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
  }

 private:
  // A linear search over the created controls; an id never created yields null.
  NativeControl* Find(int id) {
    for (int i = 0; i < controlCount_; ++i) {
      if (controls_[i].Id == id) return &controls_[i];
    }
    return nullptr;
  }

  NativeControl* FindHandle(HWND handle) {
    for (int i = 0; i < controlCount_; ++i) {
      if (controls_[i].Handle == handle) return &controls_[i];
    }
    return nullptr;
  }

  int Pixels(std::int32_t twips) const { return TwipsToPixels(twips, dpi_); }

  HFONT FontFor(const ViewControl& wanted) {
    for (int i = 0; i < fontCount_; ++i) {
      const CachedFont& f = fonts_[i];
      if (SameText(f.Name, wanted.FontName) && f.Size == wanted.FontSize &&
          f.Charset == wanted.FontCharset && f.Weight == wanted.FontWeight && f.Dpi == dpi_)
        return f.Handle;
    }
    const int height = FontHeight(wanted.FontSize, dpi_);
    HFONT handle = ::CreateFontW(height, 0, 0, 0, wanted.FontWeight, FALSE, FALSE, FALSE,
                                 static_cast<DWORD>(wanted.FontCharset), OUT_DEFAULT_PRECIS,
                                 CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                                 reinterpret_cast<const wchar_t*>(wanted.FontName));
    if (fontCount_ < kMaxFonts) {
      fonts_[fontCount_++] = CachedFont{
          wanted.FontName, wanted.FontSize, wanted.FontCharset, wanted.FontWeight, dpi_, handle};
    }
    return handle;
  }

  // Falls back to the top-level window when ContainerId names no created control.
  HWND ContainerOf(const ViewControl& wanted) {
    NativeControl* container = Find(wanted.ContainerId);
    return container != nullptr ? container->Handle : window_;
  }

  NativeControl* Create(const ViewControl& wanted) {
    // At kMaxControls nothing is created; Refresh then skips the entry.
    if (controlCount_ == kMaxControls) return nullptr;
    HINSTANCE instance = ::GetModuleHandleW(nullptr);
    NativeControl control;
    control.Id = wanted.Id;
    control.Kind = wanted.Kind;
    if (wanted.HasBackColor) {
      control.Back = ToColorRef(wanted.BackColor);
      control.Brush = ::CreateSolidBrush(control.Back);
    }
    if (wanted.HasForeColor) {
      control.Fore = ToColorRef(wanted.ForeColor);
      control.HasFore = true;
    }
    // Only a Label becomes a check box row; the id is ignored on other kinds.
    control.CheckLabelId = wanted.Kind == ViewKind::Label ? wanted.CheckLabelId : 0;
    control.Key = wanted.Key;

    if (wanted.Kind == ViewKind::Window) {
      const DWORD style =
          WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
      // Created first, then sized: its DPI is that of the monitor it is on.
      window_ =
          ::CreateWindowExW(0, kWindowClass, L"", style, CW_USEDEFAULT, CW_USEDEFAULT,
                            CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, nullptr);
      if (window_ == nullptr) return nullptr;
      dpi_ = DpiOfWindow(window_);
      // Width and Height describe the client area; AdjustWindowRectAt grows the rectangle to the
      // outer size that holds it.
      RECT outer = {0, 0, Pixels(wanted.Width), Pixels(wanted.Height)};
      AdjustWindowRectAt(outer, style, 0, dpi_);
      const int width = outer.right - outer.left;
      const int height = outer.bottom - outer.top;
      ::SetWindowPos(window_, nullptr, (::GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                     (::GetSystemMetrics(SM_CYSCREEN) - height) / 2, width, height,
                     SWP_NOZORDER | SWP_NOACTIVATE);
      control.Font = FontFor(wanted);
      control.FontDpi = dpi_;
      control.Handle = window_;
      if (control.Brush != nullptr)
        ::SetClassLongPtrW(window_, GCLP_HBRBACKGROUND, reinterpret_cast<LONG_PTR>(control.Brush));
      SetIcons();
      controls_[controlCount_] = control;
      return &controls_[controlCount_++];
    }

    control.Font = FontFor(wanted);
    control.FontDpi = dpi_;
    const wchar_t* windowClass = L"STATIC";
    DWORD style = WS_CHILD;
    DWORD extended = 0;
    int height = PixelHeight(wanted);
    switch (wanted.Kind) {
      case ViewKind::Frame:
        windowClass = kFrameClass;
        style |= WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
        // WS_EX_CONTROLPARENT lets dialog navigation Tab into the frame's children as if they were
        // the window's own.
        extended = WS_EX_CONTROLPARENT;
        break;
      case ViewKind::LicenceBox:
        windowClass = L"EDIT";
        style |= WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_READONLY |
                 ES_AUTOVSCROLL | ES_AUTOHSCROLL;
        extended = WS_EX_CLIENTEDGE;
        break;
      case ViewKind::TextBox:
        windowClass = L"EDIT";
        style |= WS_TABSTOP | ES_AUTOHSCROLL;
        extended = WS_EX_CLIENTEDGE;
        break;
      case ViewKind::CheckLabel:
        style |= SS_NOTIFY | SS_CENTER | SS_CENTERIMAGE;
        break;
      case ViewKind::Label:
        if (control.CheckLabelId != 0) {
          windowClass = kCheckBoxRowClass;
          style |= kCheckBoxRowStyle;
        } else {
          style |= SS_NOTIFY | SS_LEFT | SS_CENTERIMAGE | SS_NOPREFIX;
        }
        break;
      case ViewKind::Button:
        windowClass = L"BUTTON";
        style |= WS_TABSTOP | BS_PUSHBUTTON;
        break;
      case ViewKind::DropDownList:
        windowClass = L"COMBOBOX";
        style |= WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
        break;
      case ViewKind::Picture:
        // Drawn here, at the size the DPI gives it.
        style |= SS_NOTIFY | SS_OWNERDRAW;
        break;
      case ViewKind::Window:
        break;
    }
    // Created without WS_VISIBLE and without text: Update then sets the caption and shows the
    // control only when the data asks for it. The id passed as the menu handle is what WM_COMMAND
    // reports as LOWORD(wParam).
    control.Handle = ::CreateWindowExW(
        extended, windowClass, L"", style, Pixels(wanted.Left), Pixels(wanted.Top),
        Pixels(wanted.Width), height, ContainerOf(wanted),
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(wanted.Id)), instance, nullptr);
    if (control.Handle == nullptr) {
      // Nothing is stored on failure, so the brush would have no owner.
      if (control.Brush != nullptr) ::DeleteObject(control.Brush);
      return nullptr;
    }
    ::SendMessageW(control.Handle, WM_SETFONT, reinterpret_cast<WPARAM>(control.Font), FALSE);
    // Recorded as created, so the first Update finds the place unchanged and does not move the
    // control.
    control.Place = {Pixels(wanted.Left), Pixels(wanted.Top), Pixels(wanted.Width), height};
    if (wanted.Kind == ViewKind::Picture) {
      // The image is made for 96 DPI, where it fills the picture exactly.
      control.PictureSize = TwipsToPixels(wanted.Width, kDefaultDpi);
      control.Picture = static_cast<HICON>(::LoadImageW(instance, MAKEINTRESOURCEW(kPictureIcon),
                                                        IMAGE_ICON, control.PictureSize,
                                                        control.PictureSize, LR_DEFAULTCOLOR));
    }
    if (wanted.Kind == ViewKind::LicenceBox) LetKeysLeave(control.Handle);
    controls_[controlCount_] = control;
    return &controls_[controlCount_++];
  }

  // Drop-down lists are as tall as their closed box and their list.
  int PixelHeight(const ViewControl& wanted) const {
    int height = Pixels(wanted.Height);
    // At 96 DPI a drop-down of 300 twips gets its converted height plus 120 pixels for the open
    // list.
    if (wanted.Kind == ViewKind::DropDownList) height += ScalePixels(kDropDownListPixels, dpi_);
    return height;
  }

  void SetIcons() {
    SetIcon(ICON_BIG, SM_CXICON);
    SetIcon(ICON_SMALL, SM_CXSMICON);
  }

  // Loads the icon at the size the system metric gives at the current DPI; WM_SETICON hands back
  // the previous icon, destroyed here so reloads after a DPI change do not pile up. When loading
  // fails, the old icon stays.
  void SetIcon(WPARAM which, int metric) {
    const int size = SystemMetricAt(metric, dpi_);
    HANDLE icon = ::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kWindowIcon),
                               IMAGE_ICON, size, size, LR_DEFAULTCOLOR);
    if (icon == nullptr) return;
    HANDLE old = reinterpret_cast<HANDLE>(
        ::SendMessageW(window_, WM_SETICON, which, reinterpret_cast<LPARAM>(icon)));
    if (old != nullptr) ::DestroyIcon(static_cast<HICON>(old));
  }

  void Update(NativeControl& control, const ViewControl& wanted) {
    HWND handle = control.Handle;
    // A null caption keeps whatever the control shows now.
    const std::u16string& caption = wanted.Caption != nullptr ? *wanted.Caption : control.Caption;
    if (control.Caption != caption) {
      ::SetWindowTextW(handle, Wide(caption));
      control.Caption = caption;
      // A frame draws its caption itself in PaintFrame, so the text change needs a repaint.
      if (control.Kind == ViewKind::Frame) ::InvalidateRect(handle, nullptr, TRUE);
    }
    if (control.Kind == ViewKind::DropDownList) {
      const std::size_t entries = wanted.List != nullptr ? wanted.List->size() : 0;
      // The list is compared by its number of entries only, the data setting it once.
      if (control.ListSize != entries) {
        ::SendMessageW(handle, CB_RESETCONTENT, 0, 0);
        for (std::size_t i = 0; i < entries; ++i)
          ::SendMessageW(handle, CB_ADDSTRING, 0,
                         reinterpret_cast<LPARAM>(Wide((*wanted.List)[i])));
        control.ListSize = entries;
        // -2 is held by no description, so the wanted selection is sent again to the refilled
        // list.
        control.ListIndex = -2;
      }
      if (control.ListIndex != wanted.ListIndex) {
        ::SendMessageW(handle, CB_SETCURSEL, static_cast<WPARAM>(wanted.ListIndex), 0);
        control.ListIndex = wanted.ListIndex;
      }
    }
    // Fonts change with the DPI.
    if (control.FontDpi != dpi_) {
      control.Font = FontFor(wanted);
      control.FontDpi = dpi_;
      if (control.Kind != ViewKind::Window)
        ::SendMessageW(handle, WM_SETFONT, reinterpret_cast<WPARAM>(control.Font), TRUE);
      else
        ::InvalidateRect(handle, nullptr, TRUE);
    }
    if (control.Kind != ViewKind::Window) {
      const RECT place = {Pixels(wanted.Left), Pixels(wanted.Top), Pixels(wanted.Width),
                          PixelHeight(wanted)};
      // Place holds width and height in right and bottom, the form MoveWindow takes, and EqualRect
      // compares all four fields.
      if (!::EqualRect(&place, &control.Place)) {
        ::MoveWindow(handle, place.left, place.top, place.right, place.bottom, TRUE);
        control.Place = place;
      }
    }
    // The window itself is shown or hidden once its controls are in place.
    if (control.Kind != ViewKind::Window && control.Visible != wanted.Visible) {
      control.Visible = wanted.Visible;
      // The focus does not stay behind on a control that goes.
      if (!wanted.Visible && ::GetFocus() == handle) {
        HWND next = ::GetNextDlgTabItem(window_, handle, FALSE);
        ::SetFocus(next != nullptr && next != handle ? next : window_);
      }
      ::ShowWindow(handle, wanted.Visible ? SW_SHOWNA : SW_HIDE);
    }
  }

  void ShowOrHideWindow(bool visible) {
    NativeControl* control = FindHandle(window_);
    if (control == nullptr || control->Visible == visible) return;
    control->Visible = visible;
    if (visible) {
      ::ShowWindow(window_, SW_SHOWNORMAL);
      ::SetForegroundWindow(window_);
      ::UpdateWindow(window_);
    } else {
      ::ShowWindow(window_, SW_HIDE);
    }
  }

  void Command(int id, int code, HWND from) {
    // Changes the view made itself during a Refresh are not the user's.
    if (syncing_ > 0) return;
    NativeControl* control = FindHandle(from);
    if (control == nullptr) return;
    ViewEvent event{id, ViewAction::Click, 0, {}, 0};
    switch (control->Kind) {
      case ViewKind::Button:
      case ViewKind::Label:
      case ViewKind::CheckLabel:
      case ViewKind::Picture:
        // BN_CLICKED and STN_CLICKED; a double click is not a second click.
        if (code != BN_CLICKED) return;
        break;
      case ViewKind::TextBox: {
        if (code != EN_CHANGE) return;
        event.Action = ViewAction::Edit;
        const int length = ::GetWindowTextLengthW(from);
        // One more unit for the terminating NUL, then cut to the count actually copied: a length
        // of 5 gives a buffer of 6 and, with 5 copied, a text of 5.
        std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
        const int got = ::GetWindowTextW(from, reinterpret_cast<wchar_t*>(text.data()), length + 1);
        text.resize(static_cast<std::size_t>(got));
        // The text box shows this already.
        control->Caption = text;
        event.Text = std::move(text);
        break;
      }
      case ViewKind::DropDownList:
        if (code != CBN_SELCHANGE) return;
        event.Action = ViewAction::Choose;
        // CB_GETCURSEL gives CB_ERR, which is -1, when nothing is selected.
        event.Value = static_cast<int>(::SendMessageW(from, CB_GETCURSEL, 0, 0));
        // Cached so the next Refresh does not send the same selection back.
        control->ListIndex = event.Value;
        break;
      default:
        return;
    }
    Dispatch(event);
  }

  // Stamps the window handle on the event before the application sees it. A false result ends the
  // run: the window is hidden and WM_QUIT is posted so the loop in Run stops; otherwise Refresh
  // shows what the handler changed. Events arriving after the end, from handlers still running,
  // are dropped.
  void Dispatch(ViewEvent event) {
    if (ended_) return;
    event.Window = reinterpret_cast<std::uintptr_t>(window_);
    if (!events_.Handle(event)) {
      ended_ = true;
      if (window_ != nullptr) ::ShowWindow(window_, SW_HIDE);
      ::PostQuitMessage(0);
      return;
    }
    Refresh();
  }

  // Returns the brush for the control's background, or 0 to leave the colours to the system; a
  // text colour alone is set on the DC while 0 is still returned.
  LRESULT Colours(HDC dc, HWND from) {
    NativeControl* control = FindHandle(from);
    if (control == nullptr) return 0;
    if (control->Kind == ViewKind::LicenceBox && control->Brush == nullptr) {
      // Read-only, yet a text box: white like one, not grey like a label.
      ::SetBkColor(dc, ::GetSysColor(COLOR_WINDOW));
      return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_WINDOW));
    }
    if (control->Brush == nullptr && !control->HasFore) return 0;
    if (control->HasFore) ::SetTextColor(dc, control->Fore);
    if (control->Brush == nullptr) return 0;
    ::SetBkColor(dc, control->Back);
    return reinterpret_cast<LRESULT>(control->Brush);
  }

  // A frame: its background, an etched border and the caption over the
  // border's top edge, in the frame's colours.
  void PaintFrame(HWND frame) {
    PAINTSTRUCT paint;
    HDC dc = ::BeginPaint(frame, &paint);
    NativeControl* control = FindHandle(frame);
    RECT area;
    ::GetClientRect(frame, &area);
    if (control != nullptr) {
      if (control->Brush != nullptr) ::FillRect(dc, &area, control->Brush);
      HGDIOBJ oldFont = ::SelectObject(dc, control->Font);
      TEXTMETRICW metrics;
      ::GetTextMetricsW(dc, &metrics);
      RECT border = area;
      // The border starts half a text line down, so the caption line runs across its top edge:
      // with a tmHeight of 16 the border's top is at 8.
      border.top += metrics.tmHeight / 2;
      ::DrawEdge(dc, &border, EDGE_ETCHED, BF_RECT);
      if (!control->Caption.empty()) {
        ::SetBkMode(dc, OPAQUE);
        ::SetBkColor(dc, control->Back);
        ::SetTextColor(dc, control->HasFore ? control->Fore : ::GetSysColor(COLOR_WINDOWTEXT));
        const int indent = ScalePixels(kFrameCaptionIndent, dpi_);
        RECT text = {indent, 0, area.right - indent, metrics.tmHeight};
        ::DrawTextW(dc, Wide(control->Caption), -1, &text,
                    DT_LEFT | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
      }
      ::SelectObject(dc, oldFont);
    }
    ::EndPaint(frame, &paint);
  }

  void PaintPicture(const NativeControl& control, const DRAWITEMSTRUCT& item) {
    // The background a picture label has: what its container gives labels.
    HBRUSH background = reinterpret_cast<HBRUSH>(::SendMessageW(
        ::GetParent(item.hwndItem), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(item.hDC),
        reinterpret_cast<LPARAM>(item.hwndItem)));
    if (background == nullptr) background = ::GetSysColorBrush(COLOR_BTNFACE);
    // The drawing size comes from the control's current width, which Update keeps at the current
    // DPI.
    const int size = item.rcItem.right - item.rcItem.left;
    DrawScaledIcon(item.hDC, item.rcItem, background, control.Picture, control.PictureSize, size);
  }

  KeyButtons KeyButtonsNow() const {
    KeyButtons buttons;
    for (int i = 0; i < controlCount_; ++i) {
      // When several controls carry the same key, the last in the list wins.
      if (controls_[i].Key == ViewKey::Enter) buttons.Default = controls_[i].Handle;
      if (controls_[i].Key == ViewKey::Escape) buttons.Cancel = controls_[i].Handle;
    }
    return buttons;
  }

  // Moved to a monitor of another scale: the system's suggested place, and
  // every control, font and image again at the new DPI.
  void ChangeDpi(int dpi, const RECT& suggested) {
    // The system's suggested place and size are taken as they are.
    if (dpi <= 0 || dpi == dpi_) return;
    dpi_ = dpi;
    ::SetWindowPos(window_, nullptr, suggested.left, suggested.top,
                   suggested.right - suggested.left, suggested.bottom - suggested.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    // The old fonts stay until no control uses them any more.
    CachedFont retired[kMaxFonts] = {};
    const int retiredCount = fontCount_;
    for (int i = 0; i < fontCount_; ++i) retired[i] = fonts_[i];
    fontCount_ = 0;
    Refresh();
    for (int i = 0; i < retiredCount; ++i) ::DeleteObject(retired[i].Handle);
    SetIcons();
    ::InvalidateRect(window_, nullptr, TRUE);
  }

  WindowEvents& events_;
  HWND window_ = nullptr;
  // Kept so WM_ACTIVATE can restore the focus when the window is activated again.
  HWND focus_ = nullptr;  // the control that had the focus when the window lost it
  int dpi_ = kDefaultDpi;
  NativeControl controls_[kMaxControls];
  int controlCount_ = 0;
  CachedFont fonts_[kMaxFonts] = {};
  int fontCount_ = 0;
  int syncing_ = 0;
  bool ended_ = false;
};

// Lets the single window procedure reach the running view; messages arriving while it is null go
// to DefWindowProcW.
Win32WindowView* g_view = nullptr;

LRESULT CALLBACK ViewProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (g_view != nullptr) return g_view->Message(window, message, wParam, lParam);
  return ::DefWindowProcW(window, message, wParam, lParam);
}

// Registers both classes once per process. The frame class shares the procedure but has no
// background brush, PaintFrame filling it, and CS_HREDRAW | CS_VREDRAW repaint the whole frame
// when it is resized.
bool RegisterClasses() {
  static bool registered = false;
  if (registered) return true;
  INITCOMMONCONTROLSEX common = {sizeof(common), ICC_STANDARD_CLASSES};
  ::InitCommonControlsEx(&common);
  WNDCLASSEXW windowClass = {};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = ViewProcedure;
  windowClass.hInstance = ::GetModuleHandleW(nullptr);
  windowClass.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  // A system colour index plus one is how a class names a system colour as its background brush.
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = kWindowClass;
  if (::RegisterClassExW(&windowClass) == 0) return false;
  windowClass.lpszClassName = kFrameClass;
  windowClass.hbrBackground = nullptr;
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  if (::RegisterClassExW(&windowClass) == 0) return false;
  registered = true;
  return true;
}

}  // namespace

void RunWin32Window(WindowEvents& events) {
  // Does nothing while a view already runs or when registration fails.
  if (g_view != nullptr || !RegisterClasses()) return;
  Win32WindowView view(events);
  // The view lives on this stack frame for the whole run, and g_view is cleared before it is
  // destroyed.
  g_view = &view;
  view.Run();
  g_view = nullptr;
}

void RefreshWin32Window() {
  // Does nothing when no view is running.
  if (g_view != nullptr) g_view->Refresh();
}

}  // namespace veziv
