#include "message_box.h"

#include <cstdint>
#include <cstdlib>

#include "process_windows.h"
#include "screen_image.h"

namespace driver {

namespace {

struct KnownIcon {
  const char* name;
  LPCWSTR resource;
};
const KnownIcon kIcons[] = {{"error", IDI_HAND},
                            {"warning", IDI_EXCLAMATION},
                            {"information", IDI_ASTERISK},
                            {"question", IDI_QUESTION}};

BOOL CALLBACK FindIconStatic(HWND child, LPARAM param) {
  if (ClassOf(child) == L"Static" && (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
    *reinterpret_cast<HWND*>(param) = child;
    return FALSE;
  }
  return TRUE;
}

long Distance(const Image& a, const Image& b) {
  long sum = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i)
    for (int shift = 0; shift < 24; shift += 8)
      sum += std::labs(static_cast<long>((a.pixels[i] >> shift) & 0xFF) -
                       static_cast<long>((b.pixels[i] >> shift) & 0xFF));
  return sum;
}

bool Uniform(const Image& image) {
  for (std::uint32_t pixel : image.pixels)
    if (pixel != image.pixels[0]) return false;
  return true;
}

// The handle the box shows is the system's shared icon on Windows. Wine
// loads system icons per process, so there the handles differ and the icon
// is told by what the screen shows: the candidate drawn over the box's own
// background that comes closest.
std::string IconOf(HWND box) {
  HWND control = nullptr;
  EnumChildWindows(box, FindIconStatic, reinterpret_cast<LPARAM>(&control));
  if (!control || !IsWindowVisible(control)) return "none";
  auto shown = reinterpret_cast<HICON>(SendMessageW(control, STM_GETICON, 0, 0));
  if (!shown) return "none";
  for (const KnownIcon& known : kIcons)
    if (LoadIconW(nullptr, known.resource) == shown) return known.name;

  RECT area;
  GetClientRect(control, &area);
  MapWindowPoints(control, nullptr, reinterpret_cast<POINT*>(&area), 2);
  int size = GetSystemMetrics(SM_CXICON);
  if (area.left < 0 || area.top < 0 || area.left + size > GetSystemMetrics(SM_CXSCREEN) ||
      area.top + size > GetSystemMetrics(SM_CYSCREEN)) {
    // A box wider than the screen (a long text) is centred off its edges:
    // bring its icon into view.
    SetWindowPos(box, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    Sleep(200);
    GetClientRect(control, &area);
    MapWindowPoints(control, nullptr, reinterpret_cast<POINT*>(&area), 2);
  }
  area.right = area.left + size;
  area.bottom = area.top + size;
  // Painted, and done painting: two captures a moment apart agree. On a
  // busy machine a capture can catch the icon half drawn, which looks more
  // like some other icon than like none.
  Image screen;
  Image previous;
  for (int attempt = 0; attempt < 50; ++attempt) {
    screen = CaptureScreen(area);
    if (!screen.pixels.empty() && !Uniform(screen) && screen.pixels == previous.pixels) break;
    previous = screen;
    Sleep(100);
  }
  if (screen.pixels.empty() || Uniform(screen)) return "unknown";
  const char* best = "unknown";
  long bestDistance = -1;
  for (const KnownIcon& known : kIcons) {
    Image drawn = RenderIcon(LoadIconW(nullptr, known.resource), size, screen.At(0, 0));
    long distance = Distance(screen, drawn);
    if (bestDistance < 0 || distance < bestDistance) {
      bestDistance = distance;
      best = known.name;
    }
  }
  return best;
}

BOOL CALLBACK FindButton(HWND child, LPARAM param) {
  if (ClassOf(child) == L"Button" && IsWindowVisible(child)) {
    *reinterpret_cast<HWND*>(param) = child;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

BoxContents ReadBox(HWND box) {
  BoxContents contents;
  contents.title = TextOf(box);
  contents.text = TextOf(GetDlgItem(box, 0xFFFF));
  contents.icon = IconOf(box);
  return contents;
}

void PressOk(HWND box) {
  HWND button = GetDlgItem(box, IDOK);
  int id = IDOK;
  if (!button) {
    EnumChildWindows(box, FindButton, reinterpret_cast<LPARAM>(&button));
    id = button ? GetDlgCtrlID(button) : IDOK;
  }
  // Posted, not sent: the box's thread may be busy, and the driver must
  // never wait on the program it watches.
  PostMessageW(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

}  // namespace driver
