// The services too small for a file of their own, and the one instance of
// the POSIX back end.

#include "platform/posix/posix_platform.h"

#include <ctime>

#include "base/text.h"
#include "platform/embedded_resources.h"
#include "platform/posix/shell_link_store.h"

namespace veziv {
namespace posix {

std::uint32_t PosixPlatform::PlatformId() {
  return 2;  // the NT family
}

// Everything the installer writes lands inside the Wine prefix or in
// folders the user named, all owned by this user: there is no
// administrator to be.
std::int32_t PosixPlatform::IsUserAdmin() {
  return 1;
}

LocalDate PosixPlatform::Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local = {};
  ::localtime_r(&now, &local);
  return LocalDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

// No shell link object here: our own writer of its file format.
bool PosixPlatform::WriteShellLink(const ShellLinkProperties& link) {
  return StoreShellLink(*this, link);
}

std::optional<Bytes> PosixPlatform::Resource(std::u16string_view type, int number) {
  for (const EmbeddedResource& resource : EmbeddedResources()) {
    if (resource.number != number || resource.type == nullptr) continue;
    const std::u16string_view resourceType(resource.type);
    if (resourceType.size() != type.size() || !StartsWithNoCase(resourceType, type)) continue;
    return Bytes(resource.data, resource.data + resource.size);
  }
  return std::nullopt;
}

// There is no winmm.dll in the prefix's system folder for the native
// build, so the window never asks for the sound; nothing to play.
void PosixPlatform::PlayResourceSound(int /*number*/) {}

// The native build has no window.
void PosixPlatform::ProcessPendingMessages() {}

bool PosixPlatform::RunWindow(WindowEvents& /*events*/) {
  return false;
}

std::u16string PosixPlatform::BrowseForFolder(std::uintptr_t /*owner*/,
                                              const std::u16string& /*title*/,
                                              const std::u16string& /*initialFolder*/) {
  return {};
}

}  // namespace posix

Platform& Platform::System() {
  static posix::PosixPlatform system;
  return system;
}

}  // namespace veziv
