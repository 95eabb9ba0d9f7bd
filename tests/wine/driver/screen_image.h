// Pixels read back from the screen, and written out as PNG.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace driver {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, rows top to bottom

  std::uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)]; }
};

// What the screen shows inside `area` (screen coordinates).
Image CaptureScreen(const RECT& area);
// `icon` drawn over a `background`-coloured square of `size` pixels.
Image RenderIcon(HICON icon, int size, std::uint32_t background);
// An 8-bit RGB PNG with stored (uncompressed) deflate blocks; false when the
// file cannot be written.
bool WritePng(const std::wstring& path, const Image& image);

}  // namespace driver
