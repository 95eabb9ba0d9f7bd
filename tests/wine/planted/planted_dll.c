/* A DLL put beside the installer under the name of a system DLL that is no
 * KnownDLL. Loading it leaves ".loaded", calling one of its functions
 * ".called" (VerLanguageNameA: ".VerLanguageNameA"). It exports what Wine's own DLLs import from
 * the real one, so that a process which loads it still runs. */
#include "mark.h"

static HMODULE self;

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  (void)reserved;
  if (reason == DLL_PROCESS_ATTACH) {
    self = instance;
    LeaveMark(instance, ".loaded");
  }
  return TRUE;
}

/* The exports mark the call and fail it; one function per argument count,
 * so that each pops what its caller pushed. */
DWORD WINAPI PlantedExport2(void* a, void* b) {
  (void)a, (void)b;
  LeaveMark(self, ".called");
  return 0;
}

DWORD WINAPI PlantedExport3(void* a, void* b, void* c) {
  (void)a, (void)b, (void)c;
  LeaveMark(self, ".called");
  return 0;
}

/* VerLanguageNameA, which the installer once imported from version.dll, has
 * a mark of its own: Wine's own DLLs may call the others. */
DWORD WINAPI PlantedLanguageName(void* a, void* b, void* c) {
  (void)a, (void)b, (void)c;
  LeaveMark(self, ".VerLanguageNameA");
  return 0;
}

DWORD WINAPI PlantedExport4(void* a, void* b, void* c, void* d) {
  (void)a, (void)b, (void)c, (void)d;
  LeaveMark(self, ".called");
  return 0;
}
