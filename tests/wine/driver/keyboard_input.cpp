/*
 * Turns a "+"-joined list of key names into one SendInput batch: every key goes down in the order
 * named, then all come up in reverse, so the modifiers are held around the last key. FocusOf reads
 * which window has the focus in another window's GUI thread.
 */
#include "keyboard_input.h"

#include <vector>

namespace driver {
namespace {

struct KeyName {
  const char* name;
  WORD key;
};

constexpr KeyName kKeys[] = {
    {"tab", VK_TAB},  {"space", VK_SPACE},  {"enter", VK_RETURN}, {"esc", VK_ESCAPE},
    {"f4", VK_F4},    {"down", VK_DOWN},    {"up", VK_UP},        {"shift", VK_SHIFT},
    {"alt", VK_MENU}, {"ctrl", VK_CONTROL},
};

// Names must match exactly, in lower case; 0 marks an unknown name, as no key in the table has
// that code.
WORD KeyOf(const std::string& name) {
  for (const KeyName& k : kKeys)
    if (name == k.name) return k.key;
  return 0;
}

INPUT Key(WORD key, bool up) {
  INPUT input = {};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = key;
  // The scan code comes from the current keyboard layout and goes along with the virtual key.
  input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
  input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  return input;
}

}  // namespace

bool PressKeys(const std::string& keys) {
  std::vector<WORD> held;
  size_t start = 0;
  for (;;) {
    size_t plus = keys.find('+', start);
    WORD key =
        KeyOf(keys.substr(start, plus == std::string::npos ? std::string::npos : plus - start));
    // An unknown or empty part, as in "" or "shift++tab", fails before anything is sent.
    if (key == 0) return false;
    held.push_back(key);
    if (plus == std::string::npos) break;
    start = plus + 1;
  }
  std::vector<INPUT> inputs;
  for (WORD key : held) inputs.push_back(Key(key, false));
  // For "shift+tab" the batch is shift down, tab down, tab up, shift up.
  for (auto it = held.rbegin(); it != held.rend(); ++it) inputs.push_back(Key(*it, true));
  // True only when the system accepted every event of the batch.
  return SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)) == inputs.size();
}

HWND FocusOf(HWND window) {
  GUITHREADINFO info = {};
  info.cbSize = sizeof(info);
  // nullptr when the thread's GUI information cannot be read.
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info)) return nullptr;
  return info.hwndFocus;
}

}  // namespace driver
