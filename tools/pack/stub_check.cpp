#include "tools/pack/stub_check.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "base/little_endian.h"
#include "install/payload.h"
#include "tools/pack/pe_header.h"
#include "tools/pack/signature_layout.h"

namespace veziv::pack {
namespace {

constexpr std::uint16_t kMachineI386 = 0x014C;
constexpr std::uint16_t kExecutableImage = 0x0002;
constexpr std::uint16_t kDll = 0x2000;

// Empty for a 32-bit Windows program; why not otherwise. "no PE" when the
// file is no Windows executable at all.
std::string WindowsProblem(const Bytes& b) {
  const std::optional<std::size_t> pe = PeHeaderOf(b, kOptionalHeaderAt + 2);
  if (!pe) return "no PE";
  const auto machine = LoadLe16(&b[*pe + kPeMachineAt]);
  const auto characteristics = LoadLe16(&b[*pe + kPeCharacteristicsAt]);
  const auto magic = LoadLe16(&b[*pe + kOptionalHeaderAt]);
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
  // Windows would hash the payload as part of the image, and find the
  // table no longer at the end: packing breaks any signature the stub has.
  if (const CertificateTable table = CertificateTableOf(stub); table.present())
    return "carries a signature (a certificate table of " + std::to_string(table.size) +
           " bytes), which the payload packed behind it would break; build from the unsigned "
           "stub and sign the installer afterwards, or with --sign";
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
