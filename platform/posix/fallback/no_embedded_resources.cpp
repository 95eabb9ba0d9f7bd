// Used only when the build links no generated resources: the platform
// library links veziv_resources before this library, so generated resources
// always take precedence, and the executable then simply has none.
#include "platform/embedded_resources.h"

namespace veziv {

__attribute__((weak)) std::span<const EmbeddedResource> EmbeddedResources() {
  return {};
}

}  // namespace veziv
