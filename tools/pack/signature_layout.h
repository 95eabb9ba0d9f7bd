// Where an installer's Authenticode signature lies, read from its own
// bytes: the certificate table that the PE header's security directory
// names. Windows hashes everything but that table (and the two header
// fields that name it and the checksum), so a sound signed installer is
//
//   stub | padding | marker | member | trailer | 0-7 zero bytes | table
//
// with the table last: the payload is covered, and nothing follows that
// the signature leaves out. Nothing here checks the signature itself, its
// certificates or their trust, and no network is used.

#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace veziv::pack {

// The security directory of a 32-bit Windows image; both 0 when the image
// has none (or is no Windows image).
struct CertificateTable {
  std::uint32_t offset = 0;
  std::uint32_t size = 0;
  bool present() const { return offset != 0 || size != 0; }
};
CertificateTable CertificateTableOf(const Bytes& image);

struct SignatureLayout {
  bool isSigned = false;
  CertificateTable table;
  std::uint64_t payloadEnd = 0;  // the first byte after the trailer; 0 when not found
  std::string problem;           // why the layout is damaged; empty when sound
};

// The layout of a whole installer file. A payload that cannot be found is
// no concern here: the payload's own reader reports it.
SignatureLayout InspectSignature(const Bytes& installer);

// One line for list and verify: "signed: ..." or "unsigned: ...".
std::string DescribeSignature(const SignatureLayout& layout);

}  // namespace veziv::pack
