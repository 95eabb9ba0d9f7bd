#include "platform/win32/shell_link.h"

#include <windows.h>
// After windows.h:
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <string>

namespace veziv::win32 {
namespace {

// The shell link object lives in the component object library, which must
// be initialised on the thread that uses it: the user-interface thread, the
// only one the installer has. Once is enough; it stays for the process.
bool ComReady() {
  static bool ready = false;
  if (!ready) {
    const HRESULT result = ::CoInitialize(nullptr);
    // Initialised by someone else already, in either threading model, is
    // as good as initialised here.
    ready = SUCCEEDED(result) || result == RPC_E_CHANGED_MODE;
  }
  return ready;
}

}  // namespace

bool StoreShellLink(Platform& system, const ShellLinkProperties& link) {
  if (!ComReady()) return false;

  IShellLinkA* shellLink = nullptr;
  IPersistFile* persistFile = nullptr;
  bool ok = SUCCEEDED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                         IID_IShellLinkA, reinterpret_cast<void**>(&shellLink)));
  ok = ok && SUCCEEDED(shellLink->QueryInterface(IID_IPersistFile,
                                                 reinterpret_cast<void**>(&persistFile)));
  // The order the properties have always been set in; each step runs only
  // while every earlier one succeeded.
  ok = ok && SUCCEEDED(shellLink->SetPath(system.ToAnsi(link.Target).c_str()));
  ok = ok && SUCCEEDED(shellLink->SetWorkingDirectory(system.ToAnsi(link.WorkingFolder).c_str()));
  ok = ok && SUCCEEDED(shellLink->SetArguments(system.ToAnsi(link.Arguments).c_str()));
  ok = ok && SUCCEEDED(shellLink->SetDescription(system.ToAnsi(link.Description).c_str()));
  ok = ok &&
       SUCCEEDED(shellLink->SetIconLocation(system.ToAnsi(link.IconFile).c_str(), link.IconIndex));
  ok = ok && SUCCEEDED(shellLink->SetShowCmd(link.ShowCommand));
  ok = ok && SUCCEEDED(shellLink->Resolve(nullptr, SLR_UPDATE));
  if (ok) {
    // The file name alone crosses as UTF-16.
    const std::wstring file(link.LinkFile.begin(), link.LinkFile.end());
    ok = SUCCEEDED(persistFile->Save(file.c_str(), FALSE));
  }
  if (persistFile != nullptr) persistFile->Release();
  if (shellLink != nullptr) shellLink->Release();
  return ok;
}

}  // namespace veziv::win32
