/*
 * Converts twips, points and pixels at a window's DPI, asking user32 for per-window values where
 * it has the newer functions and falling back to the screen's DPI or the plain calls. Each
 * optional function is looked up once and cached in a function-local static.
 */
#include "platform/win32/dpi_scale.h"

namespace veziv {
namespace {

constexpr int kTwipsPerInch = 1440;
constexpr int kPointsPerInch = 72;

// Looked up at run time: Windows 10 1607 brought them, and a static import
// would keep the installer from starting on anything older.
using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
using GetSystemMetricsForDpiFunction = int(WINAPI*)(int, UINT);
using AdjustWindowRectExForDpiFunction = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);

// Takes user32 already loaded and never loads it; nullptr when it or the function is missing.
template <typename Function>
Function User32Function(const char* name) {
  HMODULE user32 = ::GetModuleHandleW(L"user32.dll");
  if (user32 == nullptr) return nullptr;
  return reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(user32, name)));
}

int ScreenDpi() {
  HDC screen = ::GetDC(nullptr);
  const int dpi = screen != nullptr ? ::GetDeviceCaps(screen, LOGPIXELSY) : 0;
  if (screen != nullptr) ::ReleaseDC(nullptr, screen);
  // A missing screen context or a zero answer falls back to kDefaultDpi.
  return dpi > 0 ? dpi : kDefaultDpi;
}

}  // namespace

int DpiOfWindow(HWND window) {
  static const auto getDpiForWindow = User32Function<GetDpiForWindowFunction>("GetDpiForWindow");
  if (getDpiForWindow != nullptr && window != nullptr) {
    const UINT dpi = getDpiForWindow(window);
    if (dpi > 0) return static_cast<int>(dpi);
  }
  return ScreenDpi();
}

int TwipsToPixels(std::int32_t twips, int dpi) {
  // Widened to 64 bits so twips times dpi cannot overflow int; the result truncates, so 720 twips
  // at 144 DPI gives 72.
  return static_cast<int>(static_cast<std::int64_t>(twips) * dpi / kTwipsPerInch);
}

int ScalePixels(int pixels, int dpi) {
  return ::MulDiv(pixels, dpi, kDefaultDpi);
}

int FontHeight(double points, int dpi) {
  // Negative asks GDI for the character height, not the cell; 9 points at 96 DPI gives 12 after
  // rounding, returned as -12.
  return -static_cast<int>(points * dpi / kPointsPerInch + 0.5);
}

int SystemMetricAt(int metric, int dpi) {
  static const auto forDpi =
      User32Function<GetSystemMetricsForDpiFunction>("GetSystemMetricsForDpi");
  if (forDpi != nullptr) return forDpi(metric, static_cast<UINT>(dpi));
  // Without it the process has the one DPI of the screen, which the plain
  // call answers for.
  return ::GetSystemMetrics(metric);
}

void AdjustWindowRectAt(RECT& rect, DWORD style, DWORD extendedStyle, int dpi) {
  static const auto forDpi =
      User32Function<AdjustWindowRectExForDpiFunction>("AdjustWindowRectExForDpi");
  // A failing call also falls back, to the frame at the system's DPI.
  if (forDpi != nullptr && forDpi(&rect, style, FALSE, extendedStyle, static_cast<UINT>(dpi)))
    return;
  ::AdjustWindowRectEx(&rect, style, FALSE, extendedStyle);
}

}  // namespace veziv
