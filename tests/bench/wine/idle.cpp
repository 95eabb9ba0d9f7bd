// Does nothing: what Wine costs to start and end a GUI program, the part of
// an installation under Wine that is not the installer's own work.

#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  return 0;
}
