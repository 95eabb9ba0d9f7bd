// An icon drawn at a size other than its own, smoothly. Internal to the
// Windows back end.
//
// The window's picture is one 110-pixel image; at a higher DPI it is drawn
// larger. Stretching an icon directly repeats whole pixels, so it is first
// drawn at its own size over the background and then resampled with the
// system's halftone stretching.

#pragma once

#include <windows.h>

namespace veziv {

// Fills `area` with `background` and draws `icon`, whose own size is
// `iconSize` pixels square, centred in it at `drawnSize` pixels.
void DrawScaledIcon(HDC dc, const RECT& area, HBRUSH background, HICON icon, int iconSize,
                    int drawnSize);

}  // namespace veziv
