#include "platform/win32/window_view.h"

#include <windows.h>
// After windows.h:
#include <commctrl.h>

#include <vector>

namespace veziv {
namespace {

constexpr int kTwipsPerPixel = 15;
constexpr wchar_t kWindowClass[] = L"VezivSetupWindow";
constexpr wchar_t kFrameClass[] = L"VezivSetupFrame";
// The window's icon and the picture, in the executable's resources.
constexpr int kWindowIcon = 1;
constexpr int kPictureIcon = 2;
// A drop-down list is created as tall as its closed box plus its list.
constexpr int kDropDownListPixels = 120;

const wchar_t* Wide(const std::u16string& text) {
  return reinterpret_cast<const wchar_t*>(text.c_str());
}

int Pixels(std::int32_t twips) {
  return static_cast<int>(twips / kTwipsPerPixel);
}

COLORREF ToColorRef(const ViewColour& colour) {
  return RGB(colour.Red, colour.Green, colour.Blue);
}

struct NativeControl {
  int Id = 0;
  ViewKind Kind = ViewKind::Label;
  HWND Handle = nullptr;
  HBRUSH Brush = nullptr;  // the background, when the data gives one
  COLORREF Back = 0;
  COLORREF Fore = 0;
  bool HasFore = false;
  HFONT Font = nullptr;
  // What the native control shows now, to change only what differs.
  std::u16string Caption;
  bool Visible = false;
  RECT Place = {};
  std::vector<std::u16string> List;
  int ListIndex = -1;
};

struct CachedFont {
  ViewFont Spec;
  HFONT Handle;
};

class Win32WindowView {
 public:
  explicit Win32WindowView(WindowEvents& events) : events_(events) {}
  ~Win32WindowView() {
    if (window_ != nullptr) ::DestroyWindow(window_);
    for (NativeControl& control : controls_) {
      if (control.Brush != nullptr) ::DeleteObject(control.Brush);
    }
    for (CachedFont& font : fonts_) ::DeleteObject(font.Handle);
  }
  Win32WindowView(const Win32WindowView&) = delete;
  Win32WindowView& operator=(const Win32WindowView&) = delete;

  void Run() {
    Refresh();
    MSG message;
    while (!ended_ && ::GetMessageW(&message, nullptr, 0, 0) > 0) {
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
    for (const ViewControl& wanted : description) {
      NativeControl* control = Find(wanted.Id);
      if (control == nullptr) control = Create(wanted);
      if (control != nullptr) Update(*control, wanted);
    }
    for (const ViewControl& wanted : description) {
      if (wanted.Kind == ViewKind::Window) ShowOrHideWindow(wanted.Visible);
    }
    --syncing_;
  }

  LRESULT Message(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
      case WM_COMMAND:
        if (lParam != 0) Command(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
        return 0;
      case WM_CTLCOLORSTATIC:
      case WM_CTLCOLOREDIT:
      case WM_CTLCOLORLISTBOX:
        if (LRESULT brush = Colours(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam)))
          return brush;
        break;
      case WM_CLOSE:
        // Never closed here: the application decides what a close request does.
        if (window == window_) Dispatch(ViewEvent{0, ViewAction::CloseRequest, 0, {}, 0});
        return 0;
      case WM_PAINT:
        if (window != window_) {
          PaintFrame(window);
          return 0;
        }
        break;
      default:
        break;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
  }

 private:
  NativeControl* Find(int id) {
    for (NativeControl& control : controls_) {
      if (control.Id == id) return &control;
    }
    return nullptr;
  }

  NativeControl* FindHandle(HWND handle) {
    for (NativeControl& control : controls_) {
      if (control.Handle == handle) return &control;
    }
    return nullptr;
  }

  HFONT FontFor(const ViewFont& spec) {
    for (const CachedFont& font : fonts_) {
      const ViewFont& f = font.Spec;
      if (f.Name == spec.Name && f.Size == spec.Size && f.Charset == spec.Charset &&
          f.Weight == spec.Weight)
        return font.Handle;
    }
    HDC screen = ::GetDC(nullptr);
    const int height =
        -static_cast<int>(spec.Size * ::GetDeviceCaps(screen, LOGPIXELSY) / 72 + 0.5);
    ::ReleaseDC(nullptr, screen);
    HFONT handle =
        ::CreateFontW(height, 0, 0, 0, spec.Weight, FALSE, FALSE, FALSE,
                      static_cast<DWORD>(spec.Charset), OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                      DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, Wide(spec.Name));
    fonts_.push_back(CachedFont{spec, handle});
    return handle;
  }

  HWND ContainerOf(const ViewControl& wanted) {
    NativeControl* container = Find(wanted.ContainerId);
    return container != nullptr ? container->Handle : window_;
  }

  NativeControl* Create(const ViewControl& wanted) {
    HINSTANCE instance = ::GetModuleHandleW(nullptr);
    NativeControl control;
    control.Id = wanted.Id;
    control.Kind = wanted.Kind;
    if (wanted.BackColor) {
      control.Back = ToColorRef(*wanted.BackColor);
      control.Brush = ::CreateSolidBrush(control.Back);
    }
    if (wanted.ForeColor) {
      control.Fore = ToColorRef(*wanted.ForeColor);
      control.HasFore = true;
    }
    control.Font = FontFor(wanted.Font);

    if (wanted.Kind == ViewKind::Window) {
      RECT outer = {0, 0, Pixels(wanted.Width), Pixels(wanted.Height)};
      const DWORD style =
          WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
      ::AdjustWindowRectEx(&outer, style, FALSE, 0);
      const int width = outer.right - outer.left;
      const int height = outer.bottom - outer.top;
      window_ = ::CreateWindowExW(0, kWindowClass, L"", style,
                                  (::GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                                  (::GetSystemMetrics(SM_CYSCREEN) - height) / 2, width, height,
                                  nullptr, nullptr, instance, nullptr);
      if (window_ == nullptr) return nullptr;
      control.Handle = window_;
      if (control.Brush != nullptr)
        ::SetClassLongPtrW(window_, GCLP_HBRBACKGROUND, reinterpret_cast<LONG_PTR>(control.Brush));
      SetIcon(ICON_BIG, SM_CXICON);
      SetIcon(ICON_SMALL, SM_CXSMICON);
      controls_.push_back(control);
      return &controls_.back();
    }

    const wchar_t* windowClass = L"STATIC";
    DWORD style = WS_CHILD;
    DWORD extended = 0;
    int height = Pixels(wanted.Height);
    switch (wanted.Kind) {
      case ViewKind::Frame:
        windowClass = kFrameClass;
        style |= WS_CLIPSIBLINGS;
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
        style |= SS_NOTIFY | SS_LEFT | SS_CENTERIMAGE | SS_NOPREFIX;
        break;
      case ViewKind::Button:
        windowClass = L"BUTTON";
        style |= WS_TABSTOP | BS_PUSHBUTTON;
        break;
      case ViewKind::DropDownList:
        windowClass = L"COMBOBOX";
        style |= WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
        height += kDropDownListPixels;
        break;
      case ViewKind::Picture:
        style |= SS_NOTIFY | SS_ICON | SS_CENTERIMAGE;
        break;
      case ViewKind::Window:
        break;
    }
    control.Handle = ::CreateWindowExW(
        extended, windowClass, L"", style, Pixels(wanted.Left), Pixels(wanted.Top),
        Pixels(wanted.Width), height, ContainerOf(wanted),
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(wanted.Id)), instance, nullptr);
    if (control.Handle == nullptr) {
      if (control.Brush != nullptr) ::DeleteObject(control.Brush);
      return nullptr;
    }
    ::SendMessageW(control.Handle, WM_SETFONT, reinterpret_cast<WPARAM>(control.Font), FALSE);
    control.Place = {Pixels(wanted.Left), Pixels(wanted.Top), Pixels(wanted.Width), height};
    if (wanted.Kind == ViewKind::Picture) {
      HANDLE picture = ::LoadImageW(instance, MAKEINTRESOURCEW(kPictureIcon), IMAGE_ICON,
                                    Pixels(wanted.Width), Pixels(wanted.Height), LR_DEFAULTCOLOR);
      ::SendMessageW(control.Handle, STM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(picture));
    }
    controls_.push_back(control);
    return &controls_.back();
  }

  void SetIcon(WPARAM which, int metric) {
    const int size = ::GetSystemMetrics(metric);
    HANDLE icon = ::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kWindowIcon),
                               IMAGE_ICON, size, size, LR_DEFAULTCOLOR);
    if (icon != nullptr) ::SendMessageW(window_, WM_SETICON, which, reinterpret_cast<LPARAM>(icon));
  }

  void Update(NativeControl& control, const ViewControl& wanted) {
    HWND handle = control.Handle;
    if (control.Caption != wanted.Caption) {
      ::SetWindowTextW(handle, Wide(wanted.Caption));
      control.Caption = wanted.Caption;
      if (control.Kind == ViewKind::Frame) ::InvalidateRect(handle, nullptr, TRUE);
    }
    if (control.Kind == ViewKind::DropDownList) {
      if (control.List != wanted.List) {
        ::SendMessageW(handle, CB_RESETCONTENT, 0, 0);
        for (const std::u16string& entry : wanted.List)
          ::SendMessageW(handle, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(entry)));
        control.List = wanted.List;
        control.ListIndex = -2;
      }
      if (control.ListIndex != wanted.ListIndex) {
        ::SendMessageW(handle, CB_SETCURSEL, static_cast<WPARAM>(wanted.ListIndex), 0);
        control.ListIndex = wanted.ListIndex;
      }
    }
    if (control.Kind != ViewKind::Window) {
      int height = Pixels(wanted.Height);
      if (control.Kind == ViewKind::DropDownList) height += kDropDownListPixels;
      const RECT place = {Pixels(wanted.Left), Pixels(wanted.Top), Pixels(wanted.Width), height};
      if (!::EqualRect(&place, &control.Place)) {
        ::MoveWindow(handle, place.left, place.top, place.right, place.bottom, TRUE);
        control.Place = place;
      }
    }
    // The window itself is shown or hidden once its controls are in place.
    if (control.Kind != ViewKind::Window && control.Visible != wanted.Visible) {
      control.Visible = wanted.Visible;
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
        event.Value = static_cast<int>(::SendMessageW(from, CB_GETCURSEL, 0, 0));
        control->ListIndex = event.Value;
        break;
      default:
        return;
    }
    Dispatch(event);
  }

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
      border.top += metrics.tmHeight / 2;
      ::DrawEdge(dc, &border, EDGE_ETCHED, BF_RECT);
      if (!control->Caption.empty()) {
        ::SetBkMode(dc, OPAQUE);
        ::SetBkColor(dc, control->Back);
        ::SetTextColor(dc, control->HasFore ? control->Fore : ::GetSysColor(COLOR_WINDOWTEXT));
        RECT text = {8, 0, area.right - 8, metrics.tmHeight};
        ::DrawTextW(dc, Wide(control->Caption), -1, &text,
                    DT_LEFT | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
      }
      ::SelectObject(dc, oldFont);
    }
    ::EndPaint(frame, &paint);
  }

  WindowEvents& events_;
  HWND window_ = nullptr;
  std::vector<NativeControl> controls_;
  std::vector<CachedFont> fonts_;
  int syncing_ = 0;
  bool ended_ = false;
};

Win32WindowView* g_view = nullptr;

LRESULT CALLBACK ViewProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (g_view != nullptr) return g_view->Message(window, message, wParam, lParam);
  return ::DefWindowProcW(window, message, wParam, lParam);
}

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
  if (g_view != nullptr || !RegisterClasses()) return;
  Win32WindowView view(events);
  g_view = &view;
  view.Run();
  g_view = nullptr;
}

void RefreshWin32Window() {
  if (g_view != nullptr) g_view->Refresh();
}

}  // namespace veziv
