/*
 * Fills the area, then draws the icon centred in it: directly at its own size, otherwise first at
 * its own size into a memory bitmap over the same background and then halftone-stretched onto
 * `dc`, falling back to a plain stretched draw when the memory DC or bitmap cannot be made.
 */
#include "platform/win32/scaled_picture.h"

namespace veziv {

void DrawScaledIcon(HDC dc, const RECT& area, HBRUSH background, HICON icon, int iconSize,
                    int drawnSize) {
  ::FillRect(dc, &area, background);
  if (icon == nullptr || iconSize <= 0 || drawnSize <= 0) return;
  // Example: an area 200 pixels wide and drawnSize 110 give left = area.left + 45; a drawnSize
  // wider than the area gives a negative offset.
  const int left = area.left + (area.right - area.left - drawnSize) / 2;
  const int top = area.top + (area.bottom - area.top - drawnSize) / 2;
  if (drawnSize == iconSize) {
    ::DrawIconEx(dc, left, top, icon, iconSize, iconSize, 0, nullptr, DI_NORMAL);
    return;
  }
  HDC memory = ::CreateCompatibleDC(dc);
  HBITMAP bitmap = ::CreateCompatibleBitmap(dc, iconSize, iconSize);
  if (memory == nullptr || bitmap == nullptr) {
    // Short of memory: stretched the plain way rather than not at all.
    ::DrawIconEx(dc, left, top, icon, drawnSize, drawnSize, 0, nullptr, DI_NORMAL);
  } else {
    HGDIOBJ oldBitmap = ::SelectObject(memory, bitmap);
    RECT own = {0, 0, iconSize, iconSize};
    ::FillRect(memory, &own, background);
    ::DrawIconEx(memory, 0, 0, icon, iconSize, iconSize, 0, nullptr, DI_NORMAL);
    // HALFTONE needs the brush origin set after it is chosen; mode and origin are both restored
    // afterwards.
    const int oldMode = ::SetStretchBltMode(dc, HALFTONE);
    POINT oldOrigin;
    ::SetBrushOrgEx(dc, 0, 0, &oldOrigin);
    ::StretchBlt(dc, left, top, drawnSize, drawnSize, memory, 0, 0, iconSize, iconSize, SRCCOPY);
    ::SetBrushOrgEx(dc, oldOrigin.x, oldOrigin.y, nullptr);
    ::SetStretchBltMode(dc, oldMode);
    ::SelectObject(memory, oldBitmap);
  }
  // Either may be null on the fallback path; the bitmap is deleted only once the old one is
  // selected back.
  if (bitmap != nullptr) ::DeleteObject(bitmap);
  if (memory != nullptr) ::DeleteDC(memory);
}

}  // namespace veziv
