#include "tools/pack/stub_check.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "install/payload.h"

namespace veziv::pack {
namespace {

std::uint32_t Load(const Bytes& b, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | b[at + static_cast<std::size_t>(i)];
  return v;
}

constexpr std::uint16_t kMachineI386 = 0x014C;
constexpr std::uint16_t kPe32Magic = 0x010B;
constexpr std::uint16_t kExecutableImage = 0x0002;
constexpr std::uint16_t kDll = 0x2000;

// Empty for a 32-bit Windows program; why not otherwise. "no PE" when the
// file is no Windows executable at all.
std::string WindowsProblem(const Bytes& b) {
  if (b.size() < 0x40 || b[0] != 'M' || b[1] != 'Z') return "no PE";
  const std::size_t pe = Load(b, 0x3C, 4);
  if (pe > b.size() || b.size() - pe < 26 || Load(b, pe, 4) != 0x00004550) return "no PE";
  const auto machine = static_cast<std::uint16_t>(Load(b, pe + 4, 2));
  const auto characteristics = static_cast<std::uint16_t>(Load(b, pe + 22, 2));
  const auto magic = static_cast<std::uint16_t>(Load(b, pe + 24, 2));
  char figure[16];
  std::snprintf(figure, sizeof figure, "0x%04X", machine);
  if (machine != kMachineI386 || magic != kPe32Magic)
    return std::string("a Windows executable for another machine (") + figure +
           "), not a 32-bit one";
  if ((characteristics & kDll) != 0) return "a Windows DLL, not a program";
  if ((characteristics & kExecutableImage) == 0) return "a Windows object, not a program";
  return {};
}

bool IsNativeExecutable(const Bytes& b) {
  if (b.size() < 18 || b[0] != 0x7F || b[1] != 'E' || b[2] != 'L' || b[3] != 'F') return false;
  const std::uint32_t type = b[5] == 2 ? (b[16] << 8 | b[17]) : (b[16] | b[17] << 8);
  return type == 2 || type == 3;  // an executable, or a position-independent one
}

}  // namespace

std::string StubProblem(const Bytes& stub) {
  const std::string windows = WindowsProblem(stub);
  if (windows == "no PE" && !IsNativeExecutable(stub))
    return "not an installer program: neither a 32-bit Windows executable nor a native build "
           "of the installer";
  if (!windows.empty() && windows != "no PE") return windows;
  // The marker as the installer holds it: 16-bit characters, little-endian.
  Bytes wide;
  for (const char16_t c : kPayloadMarker) {
    wide.push_back(static_cast<std::uint8_t>(c));
    wide.push_back(static_cast<std::uint8_t>(c >> 8));
  }
  if (std::search(stub.begin(), stub.end(), wide.begin(), wide.end()) == stub.end())
    return "a program, but not an installer stub: it does not look for a payload";
  return {};
}

}  // namespace veziv::pack
