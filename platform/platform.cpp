#include "platform/platform.h"

namespace veziv {
namespace {

Platform* g_current = nullptr;

}  // namespace

Platform& Platform::Current() {
  return g_current != nullptr ? *g_current : System();
}

ScopedPlatform::ScopedPlatform(Platform& replacement) : previous_(g_current) {
  g_current = &replacement;
}

ScopedPlatform::~ScopedPlatform() {
  g_current = previous_;
}

}  // namespace veziv
