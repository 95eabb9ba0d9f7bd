// The stub as shipped: its resources are found through the system's resource
// API (as the installer finds its own at run time) and hold exactly the bytes
// the other cases of this program check through the platform layer.

#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>

#include "platform/platform.h"
#include "shell/text.h"

#ifndef VEZIV_STUB_PATH
#error "VEZIV_STUB_PATH must name the built stub"
#endif

namespace veziv {
namespace {

// The stub loaded as data only: nothing of it runs.
class StubModule {
 public:
  StubModule() {
    std::string path = std::string("Z:") + VEZIV_STUB_PATH;
    for (char& c : path) {
      if (c == '/') c = '\\';
    }
    module_ = ::LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  }
  ~StubModule() {
    if (module_ != nullptr) ::FreeLibrary(module_);
  }
  StubModule(const StubModule&) = delete;
  StubModule& operator=(const StubModule&) = delete;

  bool loaded() const { return module_ != nullptr; }

  std::optional<Bytes> Resource(const char* type, int number) const {
    HRSRC found = ::FindResourceA(module_, MAKEINTRESOURCEA(number), type);
    if (found == nullptr) return std::nullopt;
    HGLOBAL handle = ::LoadResource(module_, found);
    const DWORD size = ::SizeofResource(module_, found);
    const auto* data = static_cast<const std::uint8_t*>(::LockResource(handle));
    if (data == nullptr) return std::nullopt;
    return Bytes(data, data + size);
  }

 private:
  HMODULE module_ = nullptr;
};

TEST(StubResources, TextsSoundAndIconAreReadThroughTheResourceApi) {
  StubModule stub;
  ASSERT_TRUE(stub.loaded()) << "cannot load " << VEZIV_STUB_PATH;

  struct Case {
    const char* type;
    int number;
  };
  const Case cases[] = {{"CUSTOM", 101}, {"CUSTOM", 102}, {"CUSTOM", 103}, {"CUSTOM", 201},
                        {"CUSTOM", 202}, {"CUSTOM", 203}, {"WAVE", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.number));
    const std::optional<Bytes> shipped = stub.Resource(c.type, c.number);
    ASSERT_TRUE(shipped.has_value());
    const std::optional<Bytes> own = Platform::System().Resource(FromAscii(c.type), c.number);
    ASSERT_TRUE(own.has_value());
    EXPECT_EQ(*shipped, *own);
    EXPECT_EQ(shipped->size() % 4, 0u);
  }
  EXPECT_EQ(stub.Resource("WAVE", 1)->size(), 59300u);
  EXPECT_FALSE(stub.Resource("CUSTOM", 104).has_value());
  // Icon group 1 is the executable's own icon.
  EXPECT_TRUE(stub.Resource(MAKEINTRESOURCEA(14), 1).has_value());
}

}  // namespace
}  // namespace veziv
