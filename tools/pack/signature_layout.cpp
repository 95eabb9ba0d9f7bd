/*
 * Finds where an installer's certificate table lies relative to its payload and names any way that
 * layout is damaged. CertificateTableOf reads the PE32 security directory, and PayloadEnd repeats
 * the installer's marker and trailer search. InspectSignature then tests the table against that
 * end in a fixed order, leaving problem empty only when the table follows the trailer after at
 * most 7 zero bytes, ends the file and opens with a PKCS #7 entry header.
 */
#include "tools/pack/signature_layout.h"

#include <algorithm>

#include "base/little_endian.h"
#include "install/payload.h"
#include "tools/pack/pe_header.h"

namespace veziv::pack {
namespace {

// PE32: the optional header's data directories start 96 bytes in, the
// security directory is the fifth of them.
constexpr std::size_t kDirectoryCountAt = 92;
constexpr std::size_t kDirectoriesAt = 96;
constexpr std::uint32_t kSecurityDirectory = 4;
// A WIN_CERTIFICATE entry: its length, revision 2.0, PKCS #7 signed data.
constexpr std::size_t kCertificateHeader = 8;
constexpr std::uint16_t kCertificateRevision = 0x0200;
constexpr std::uint16_t kPkcsSignedData = 0x0002;
// Entries start on 8-byte boundaries: up to 7 zero bytes of padding may lie
// between the trailer and the table.
constexpr std::uint64_t kTableAlignment = 8;

// Matches text as single bytes, keeping the low byte of each code unit; returns data.size() when
// nothing is found.
std::size_t FindAscii(const Bytes& data, std::u16string_view text, std::size_t from) {
  std::string bytes;
  for (const char16_t c : text) bytes.push_back(static_cast<char>(c));
  // A start past the end would put the iterator outside data, so it counts as not found.
  if (from > data.size()) return data.size();
  return static_cast<std::size_t>(std::search(data.begin() + static_cast<std::ptrdiff_t>(from),
                                              data.end(), bytes.begin(), bytes.end()) -
                                  data.begin());
}

// The first byte after the trailer, found as the installer finds it; 0
// when there is no payload.
std::uint64_t PayloadEnd(const Bytes& file) {
  const std::size_t marker = FindAscii(file, kPayloadMarker, kPayloadSearchStart);
  if (marker == file.size()) return 0;
  const std::size_t member = marker + kPayloadMarker.size();
  const std::size_t trailer = FindAscii(file, kPayloadTrailer, member + kTrailerSearchStart);
  if (trailer == file.size()) return 0;
  return trailer + kPayloadTrailer.size();
}

std::string Number(std::uint64_t n) {
  return std::to_string(n);
}

}  // namespace

CertificateTable CertificateTableOf(const Bytes& b) {
  // The security entry's distance from the PE header is kOptionalHeaderAt + 96 + 8 * 4 =
  // kOptionalHeaderAt + 128; its two 32-bit words end 8 bytes later.
  constexpr std::size_t kDirectoryAt = kOptionalHeaderAt + kDirectoriesAt + 8 * kSecurityDirectory;
  const std::optional<std::size_t> pe = PeHeaderOf(b, kDirectoryAt + 8);
  // The directory count must exceed 4, the security directory's index: only a count of 5 or more
  // holds a fifth entry.
  if (!pe || LoadLe16(&b[*pe + kOptionalHeaderAt]) != kPe32Magic ||
      LoadLe32(&b[*pe + kOptionalHeaderAt + kDirectoryCountAt]) <= kSecurityDirectory)
    return {};
  const std::size_t directory = *pe + kDirectoryAt;
  return {LoadLe32(&b[directory]), LoadLe32(&b[directory + 4])};
}

SignatureLayout InspectSignature(const Bytes& file) {
  SignatureLayout layout;
  layout.table = CertificateTableOf(file);
  layout.isSigned = layout.table.present();
  layout.payloadEnd = PayloadEnd(file);
  if (!layout.isSigned || layout.payloadEnd == 0) return layout;
  // Summed in 64 bits, so a 32-bit offset plus a 32-bit size cannot wrap.
  const std::uint64_t offset = layout.table.offset, end = offset + layout.table.size;
  const std::string where = "the certificate table (" + Number(layout.table.size) +
                            " bytes at offset " + Number(offset) + ")";
  // Each test assumes the ones before it failed: past this one offset >= payloadEnd, so the gap
  // below cannot wrap. With payloadEnd 1000 and offset 1005 the gap is 5 bytes, and bytes
  // 1000..1004 must all be zero; the range is clipped to the file size when the offset lies beyond
  // it.
  if (offset < layout.payloadEnd) {
    layout.problem = where + " lies before the payload's end at " + Number(layout.payloadEnd) +
                     ": the stub was signed before packing, and the payload breaks that "
                     "signature; sign the installer after building it";
  } else if (offset - layout.payloadEnd >= kTableAlignment ||
             std::any_of(file.begin() + static_cast<std::ptrdiff_t>(layout.payloadEnd),
                         file.begin() + static_cast<std::ptrdiff_t>(
                                            std::min<std::uint64_t>(offset, file.size())),
                         [](std::uint8_t byte) { return byte != 0; })) {
    layout.problem = where + " does not follow the trailer (it ends at " +
                     Number(layout.payloadEnd) + "): bytes between them are no alignment padding";
  } else if (end > file.size()) {
    layout.problem = where + " runs past the end of the file (" + Number(file.size()) + " bytes)";
  } else if (end < file.size()) {
    layout.problem = Number(file.size() - end) + " bytes follow " + where +
                     ", outside the signature: something was appended after signing";
  } else if (layout.table.size < kCertificateHeader ||
             LoadLe32(&file[offset]) < kCertificateHeader ||
             LoadLe32(&file[offset]) > layout.table.size ||
             LoadLe16(&file[offset + 4]) != kCertificateRevision ||
             LoadLe16(&file[offset + 6]) != kPkcsSignedData) {
    // Reached only with end equal to the file size; the table-size test short-circuits first, so
    // the 8 header bytes read lie inside the file.
    layout.problem = where + " holds no Authenticode signature entry";
  }
  return layout;
}

// Uses only isSigned and the table's place; problem is not consulted.
std::string DescribeSignature(const SignatureLayout& layout) {
  if (!layout.isSigned) return "unsigned: no certificate table";
  return "signed: a certificate table of " + Number(layout.table.size) + " bytes at offset " +
         Number(layout.table.offset) +
         " follows the trailer and ends the file (the signature itself is not checked)";
}

}  // namespace veziv::pack
