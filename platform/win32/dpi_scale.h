// The window's dots per inch, and positions, sizes and fonts at them.
// Internal to the Windows back end.
//
// The layout is defined in twips (1/1440 inch) and becomes pixels at the
// DPI of the monitor that shows the window: at 96 DPI exactly the pixels of
// twips / 15, at 144 DPI half as many again. The functions that tell a
// window's own DPI came with Windows 10; older systems have one DPI for
// every monitor, the screen's, and get it from there.

#pragma once

#include <windows.h>

#include <cstdint>

namespace veziv {

inline constexpr int kDefaultDpi = 96;

// The DPI that `window` is shown at; the screen's where the system cannot
// tell one window's.
int DpiOfWindow(HWND window);

// Rounded down, so that 96 DPI keeps twips / 15 as the layout has it.
int TwipsToPixels(std::int32_t twips, int dpi);

// Pixels at 96 DPI scaled to `dpi` (margins the view itself adds).
int ScalePixels(int pixels, int dpi);

// The character height (negative, as CreateFont takes it) of a font of
// `points` points at `dpi`.
int FontHeight(double points, int dpi);

// GetSystemMetrics as at `dpi`.
int SystemMetricAt(int metric, int dpi);

// The outer rectangle of a window with that client rectangle at `dpi`.
void AdjustWindowRectAt(RECT& rect, DWORD style, DWORD extendedStyle, int dpi);

}  // namespace veziv
