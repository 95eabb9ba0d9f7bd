// Signing as the last step of a build: osslsigncode with the usual inputs
// of a code-signing step, or any other command (a hardware token, a cloud
// signing service, signtool) run on the finished installer. Either way the
// result is checked before it may replace the output: its certificate table
// follows the trailer and ends the file, osslsigncode verify finds the
// signature intact, and the whole file stays within the installer's size
// limit, the table included. The payload is read back by the caller.

#pragma once

#include <filesystem>
#include <string>

namespace veziv::pack {

struct SigningOptions {
  bool sign = false;             // --sign: osslsigncode signs
  std::string pkcs12;            // --pkcs12 FILE, or
  std::string cert, key;         // --cert FILE --key FILE (PEM)
  std::string passwordFile;      // --password-file FILE
  std::string passwordEnv;       // --password-env NAME
  std::string timestampUrl;      // --timestamp URL (RFC 3161)
  std::string description, url;  // --sign-description TEXT, --sign-url URL
  std::string finalize;          // --finalize COMMAND
  bool active() const { return sign || !finalize.empty(); }
};

// Signs `installer`, a finished and read-back installer, in place: a signed
// copy is made beside `out` and replaces it only once it is complete.
// CommandError, naming `shown`, when signing or a check fails; nothing of
// the step is left behind then.
void SignInstaller(const SigningOptions& o, const std::filesystem::path& installer,
                   const std::filesystem::path& out, const std::string& shown);

}  // namespace veziv::pack
