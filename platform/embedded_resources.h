// Resources compiled into the POSIX build of the installer.
//
// On Windows the installer reads its texts and sound from the executable's
// own PE resources. The POSIX back end has no such thing, so the build
// generates a table with the same bytes and Platform::Resource looks it up.

#pragma once

#include <cstddef>
#include <span>

namespace veziv {

struct EmbeddedResource {
  const char16_t* type;
  int number;
  const unsigned char* data;
  std::size_t size;
};

std::span<const EmbeddedResource> EmbeddedResources();

}  // namespace veziv
