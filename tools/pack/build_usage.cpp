/*
 * Builds the help text of the build subcommand from one Concat call over alternating fixed prose
 * and numbers turned into decimal at run time. The sizes come from the format's named constants,
 * so changing a limit changes the text with it. Other figures, the default level 9, the levels 1
 * to 12 and the code pages 1251 and 1252, are written out as literals and must be kept in step
 * with ParseBuildArgs and kDefaultLevel by hand.
 */
#include "tools/pack/build_usage.h"

#include "install/file_set.h"
#include "install/payload.h"
#include "tools/pack/member_encoder.h"
#include "tools/pack/support.h"

namespace veziv::pack {

std::string BuildUsage() {
  // The largest file size shown is one more than kMaxDataUpperBound, because a record's data field
  // holds size - 1 (MakeFileSet writes f.size - 1); the bound is widened to 64 bits before the one
  // is added. With a bound of 99, files of up to 100 bytes are allowed.
  const std::string maxFile = std::to_string(static_cast<std::int64_t>(kMaxDataUpperBound) + 1);
  // The literals break lines inside sentences, around the numbers, for example "its\ncompressed",
  // so editing a piece means rechecking the line widths of the text on both sides of the
  // neighbouring numbers.
  return Concat({
      "usage: veziv-pack build --stub STUB --from DIR -o OUT [--keep PATTERN]...\n"
      "                        [--no-times] [--skip-empty] [--codepage N]\n"
      "                        [--level N|best]\n"
      "                        [--sign (--pkcs12 FILE | --cert FILE --key FILE)\n"
      "                         [--password-file FILE | --password-env NAME]\n"
      "                         [--timestamp URL] [--sign-description TEXT]\n"
      "                         [--sign-url URL] | --finalize COMMAND]\n\n"
      "Packs every file below DIR (sorted, sub-folders joined with backslashes) behind\n"
      "STUB, an installer program of ours (the 32-bit Windows setup-stub.exe, or the\n"
      "native build of the installer), and writes the installer OUT. Links to files\n"
      "and to folders are followed; a loop is refused. Each file is stored with its\n"
      "attributes and last-write time and may replace an existing file at\n"
      "installation, unless a --keep wildcard pattern (* and ?, without regard to\n"
      "case) matches its relative name. --no-times stores no times (files take the\n"
      "time of their writing).\n\n"
      "Limits of the installer: each file 1 to ",
      maxFile,
      " bytes (an empty file is\n"
      "refused; --skip-empty leaves such files out with a warning), names of at most\n",
      std::to_string(kMaxNameLength),
      " bytes in the code page, the whole file set at most ",
      std::to_string(kMaxFileSetSize),
      " bytes, its\ncompressed data at most ",
      std::to_string(kMaxCompressed),
      " bytes, the installer at most ",
      std::to_string(kMaxInstallerSize),
      " bytes.\n"
      "Names must be ones Windows can hold (no < > : \" | ? *, no component ending in\n"
      "a dot or a blank, no device name such as CON or NUL.txt) and must not differ\n"
      "from one another only in letter case. Empty folders are left out, with a\n"
      "warning each.\n\n"
      "--codepage N: the ANSI code page the names are stored in, 1252 (Western,\n"
      "default) or 1251 (Cyrillic). The installer reads them in the code page of the\n"
      "system it runs on, so names outside ASCII come back right only there: a 1251\n"
      "installer on a Russian Windows (or, natively, with VEZIV_CODEPAGE=1251).\n\n"
      "--level N: compression from 1 (fastest) to 12 (smallest), default 9; best is\n"
      "the strongest this build has. libdeflate compresses where the installer's\n"
      "decoder takes its output, zlib (levels up to 9) otherwise; the ratio is printed.\n\n"
      "--sign: signs the finished installer with osslsigncode (SHA-256): a PKCS#12\n"
      "file, or a PEM certificate and key; the password from a file or from an\n"
      "environment variable, never from the command line; --timestamp an RFC 3161\n"
      "time-stamping server; --sign-description and --sign-url what the signature\n"
      "names. --finalize COMMAND: runs COMMAND through the system's shell on the\n"
      "finished installer, whose path is in $VEZIV_INSTALLER (%VEZIV_INSTALLER% on\n"
      "Windows); it must sign that file in place (a token, a signing service,\n"
      "signtool). Either way the result must pass osslsigncode verify (trusting\n"
      "the certificates the signature carries), hold its certificate table right\n"
      "after the trailer and at the end, read back, and stay within the size\n"
      "limit, the certificate table included. A stub that is signed already is\n"
      "refused: the payload would break its signature.\n\n"
      "The installer is written only after it has been read back with the\n"
      "installer's own reader and compared with DIR; nothing is left on a refusal.\n"
      "Exit status: 0 written, 1 refused (one line says why), 2 a wrong call.\n",
  });
}

}  // namespace veziv::pack
