// Veziv AR: the sample program that the demo installer installs.
//
// One window with the program's name and a line of text; Esc or the close
// button ends it. Nothing else: it exists so that the installer has a real
// Windows program to unpack, link to and start.

#include <windows.h>

namespace {

constexpr wchar_t kClassName[] = L"VezivARSample";
constexpr wchar_t kTitle[] = L"Veziv AR";
constexpr wchar_t kLine[] = L"Installed and running. Press Esc to close.";

// The installer's window colours, so that the two look like one product.
constexpr COLORREF kBackground = RGB(53, 83, 130);
constexpr COLORREF kTitleColour = RGB(255, 255, 0);
constexpr COLORREF kTextColour = RGB(255, 255, 255);

HFONT MakeFont(int height, int weight) {
  return CreateFontW(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                     DEFAULT_PITCH | FF_SWISS, L"Arial");
}

void Paint(HWND window) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  RECT client;
  GetClientRect(window, &client);
  SetBkMode(dc, TRANSPARENT);

  RECT title = client;
  title.bottom = client.bottom / 2;
  HFONT big = MakeFont(48, FW_BOLD);
  HGDIOBJ old = SelectObject(dc, big);
  SetTextColor(dc, kTitleColour);
  DrawTextW(dc, kTitle, -1, &title, DT_CENTER | DT_BOTTOM | DT_SINGLELINE);

  RECT line = client;
  line.top = client.bottom / 2 + 16;
  HFONT small = MakeFont(18, FW_NORMAL);
  SelectObject(dc, small);
  SetTextColor(dc, kTextColour);
  DrawTextW(dc, kLine, -1, &line, DT_CENTER | DT_TOP | DT_SINGLELINE);

  SelectObject(dc, old);
  DeleteObject(big);
  DeleteObject(small);
  EndPaint(window, &ps);
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      Paint(window);
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_ESCAPE) DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = instance;
  wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
  wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  wc.hbrBackground = CreateSolidBrush(kBackground);
  wc.lpszClassName = kClassName;
  if (!RegisterClassW(&wc)) return 1;

  HWND window = CreateWindowExW(0, kClassName, kTitle, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                CW_USEDEFAULT, 480, 240, nullptr, nullptr, instance, nullptr);
  if (!window) return 1;
  ShowWindow(window, show);
  UpdateWindow(window);

  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return static_cast<int>(msg.wParam);
}
