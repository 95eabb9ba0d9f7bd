/*
 * Reads pixels back from GDI and writes them as PNG without a compression library. PaintInto hands
 * a drawing callback a memory DC backed by a top-down 32-bit DIB and copies the bits out, and
 * CaptureScreen and RenderIcon supply such callbacks. WritePng lays out RGB rows and wraps them in
 * a zlib stream of stored deflate blocks with an Adler-32 trailer. It then packs that stream into
 * PNG chunks, each closed by a CRC-32.
 */
#include "screen_image.h"

#include <cstdio>

namespace driver {

namespace {

// Draws with `paint` into a top-down 32-bit DIB of the given size.
template <typename Paint>
Image PaintInto(int width, int height, Paint paint) {
  Image image;
  // A zero or negative size gives an empty image and creates no GDI object.
  if (width <= 0 || height <= 0) return image;
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  // A negative height makes the DIB top-down, so the first row of the bits is the top row, as
  // Image expects.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  paint(memory, screen);
  // GDI may batch drawing calls; flushing makes the bits complete before they are copied.
  GdiFlush();
  image.width = width;
  image.height = height;
  const auto* words = static_cast<const std::uint32_t*>(bits);
  image.pixels.assign(words, words + static_cast<size_t>(width) * static_cast<size_t>(height));
  // The top byte of each 32-bit pixel is not colour, so it is cleared to keep pixels comparable as
  // 0x00RRGGBB.
  for (auto& pixel : image.pixels) pixel &= 0xFFFFFF;
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return image;
}

std::uint32_t Crc32(const std::uint8_t* data, size_t size, std::uint32_t crc = 0) {
  crc = ~crc;
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    // 0u - (crc & 1) is all ones when the low bit is set and zero otherwise, so the polynomial is
    // folded in only then, without a branch.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

void PutBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void PutChunk(std::vector<std::uint8_t>& out, const char* type,
              const std::vector<std::uint8_t>& data) {
  // The length counts only the data, while the CRC covers the four type bytes and the data.
  PutBigEndian(out, static_cast<std::uint32_t>(data.size()));
  std::vector<std::uint8_t> body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  out.insert(out.end(), body.begin(), body.end());
  PutBigEndian(out, Crc32(body.data(), body.size()));
}

}  // namespace

Image CaptureScreen(const RECT& area) {
  return PaintInto(area.right - area.left, area.bottom - area.top, [&](HDC memory, HDC screen) {
    BitBlt(memory, 0, 0, area.right - area.left, area.bottom - area.top, screen, area.left,
           area.top, SRCCOPY);
  });
}

Image RenderIcon(HICON icon, int size, std::uint32_t background) {
  return PaintInto(size, size, [&](HDC memory, HDC) {
    // COLORREF keeps red in the low byte, so the channels are unpacked and repacked; 0x336699
    // becomes RGB(0x33, 0x66, 0x99).
    COLORREF colour = RGB((background >> 16) & 0xFF, (background >> 8) & 0xFF, background & 0xFF);
    HBRUSH brush = CreateSolidBrush(colour);
    RECT all = {0, 0, size, size};
    FillRect(memory, &all, brush);
    DeleteObject(brush);
    DrawIconEx(memory, 0, 0, icon, size, size, 0, nullptr, DI_NORMAL);
  });
}

bool WritePng(const std::wstring& path, const Image& image) {
  std::vector<std::uint8_t> raw;  // filter byte 0, then RGB, per row
  for (int y = 0; y < image.height; ++y) {
    raw.push_back(0);
    for (int x = 0; x < image.width; ++x) {
      std::uint32_t p = image.At(x, y);
      raw.push_back(static_cast<std::uint8_t>(p >> 16));
      raw.push_back(static_cast<std::uint8_t>(p >> 8));
      raw.push_back(static_cast<std::uint8_t>(p));
    }
  }
  std::vector<std::uint8_t> zlib = {0x78, 0x01};
  size_t at = 0;
  do {
    // A stored block holds at most 65535 bytes, so 100000 raw bytes become blocks of 65535 and
    // 34465, and only the last is marked final. Because this is a do-while, an empty image still
    // gets one empty final block.
    size_t block = raw.size() - at < 65535 ? raw.size() - at : 65535;
    zlib.push_back(at + block == raw.size() ? 1 : 0);
    zlib.push_back(static_cast<std::uint8_t>(block));
    zlib.push_back(static_cast<std::uint8_t>(block >> 8));
    zlib.push_back(static_cast<std::uint8_t>(~block));
    zlib.push_back(static_cast<std::uint8_t>(~block >> 8));
    zlib.insert(zlib.end(), raw.begin() + static_cast<long>(at),
                raw.begin() + static_cast<long>(at + block));
    at += block;
  } while (at < raw.size());
  std::uint32_t a = 1, b = 0;
  for (std::uint8_t byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  PutBigEndian(zlib, (b << 16) | a);

  std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> header;
  PutBigEndian(header, static_cast<std::uint32_t>(image.width));
  PutBigEndian(header, static_cast<std::uint32_t>(image.height));
  header.insert(header.end(), {8, 2, 0, 0, 0});
  PutChunk(png, "IHDR", header);
  PutChunk(png, "IDAT", zlib);
  PutChunk(png, "IEND", {});
  FILE* file = _wfopen(path.c_str(), L"wb");
  if (!file) return false;
  bool ok = std::fwrite(png.data(), 1, png.size(), file) == png.size();
  return std::fclose(file) == 0 && ok;
}

}  // namespace driver
