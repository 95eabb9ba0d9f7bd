#include "tools/pack/signing.h"

#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <vector>

#include "install/payload.h"
#include "platform/host_command.h"
#include "tools/pack/signature_layout.h"
#include "tools/pack/support.h"
#include "tools/pack/temp_file.h"

namespace veziv::pack {
namespace {

namespace fs = std::filesystem;

constexpr char kOsslsigncode[] = "osslsigncode";
constexpr char kOpenssl[] = "openssl";
// Where Debian keeps the system's trusted roots; time-stamping authorities
// and real publishers chain up to them.
constexpr char kSystemRoots[] = "/etc/ssl/certs/ca-certificates.crt";

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (const char c : text + "\n") {
    if (c != '\n' && c != '\r') {
      line += c;
      continue;
    }
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.pop_back();
    std::size_t start = line.find_first_not_of(" \t");
    if (start != std::string::npos) lines.push_back(line.substr(start));
    line.clear();
  }
  return lines;
}

bool Contains(const std::string& line, const char* word) {
  return line.find(word) != std::string::npos;
}

// The one line of a tool's output that says why it failed: its own words,
// not OpenSSL's error stack nor its closing "Failed".
std::string ReasonFrom(const std::string& output) {
  std::vector<std::string> kept;
  for (const std::string& line : LinesOf(output)) {
    if (line == "Failed" || line == "Succeeded" || line.rfind("Connecting to", 0) == 0 ||
        Contains(line, ":error:"))
      continue;
    kept.push_back(line);
  }
  for (const std::string& line : kept) {
    if (Contains(line, "rror") || Contains(line, "ailed") || Contains(line, "nable") ||
        Contains(line, "MISMATCH") || Contains(line, "nvalid"))
      return line;
  }
  return kept.empty() ? "no reason given" : kept.front();
}

// Runs a tool and turns every failure into one line.
void RunTool(const std::vector<std::string>& argv, const std::string& input,
             const std::string& shown, const char* step) {
  const HostCommandResult r = RunHostProgram(argv, input);
  if (!r.started)
    throw CommandError(Concat({shown, ": ", step, ": cannot run ", argv[0],
                               " (is it installed and on the PATH? Debian has it as a package)"}));
  if (r.status != 0) throw CommandError(Concat({shown, ": ", step, ": ", ReasonFrom(r.output)}));
}

void SignWithOsslsigncode(const SigningOptions& o, const fs::path& installer,
                          const fs::path& signedCopy, const std::string& shown) {
  std::vector<std::string> argv = {kOsslsigncode, "sign"};
  if (!o.pkcs12.empty()) {
    argv.insert(argv.end(), {"-pkcs12", o.pkcs12});
  } else {
    argv.insert(argv.end(), {"-certs", o.cert, "-key", o.key});
  }
  // The password never reaches a command line, where other users of the
  // machine could read it: osslsigncode reads it from the file, or from its
  // standard input, which this process feeds.
  std::string input;
  if (!o.passwordFile.empty()) {
    argv.insert(argv.end(), {"-readpass", o.passwordFile});
  } else if (!o.passwordEnv.empty()) {
    const char* password = std::getenv(o.passwordEnv.c_str());
    input = password != nullptr ? password : "";
    argv.insert(argv.end(), {"-readpass", "-"});
  }
  argv.insert(argv.end(), {"-h", "sha256"});
  if (!o.description.empty()) argv.insert(argv.end(), {"-n", o.description});
  if (!o.url.empty()) argv.insert(argv.end(), {"-i", o.url});
  if (!o.timestampUrl.empty()) argv.insert(argv.end(), {"-ts", o.timestampUrl});
  argv.insert(argv.end(), {"-in", Utf8Of(installer), "-out", Utf8Of(signedCopy)});
  RunTool(argv, input, shown, "signing failed");
}

void RunFinalize(const SigningOptions& o, const fs::path& installer, const std::string& shown) {
  const HostCommandResult r = RunShellCommand(o.finalize, {{"VEZIV_INSTALLER", Utf8Of(installer)}});
  if (!r.started) throw CommandError(shown + ": --finalize: the command could not be started");
  if (r.status != 0)
    throw CommandError(shown + ": --finalize: the command failed (exit status " +
                       std::to_string(r.status) + ")");
  std::error_code ec;
  if (!fs::is_regular_file(installer, ec))
    throw CommandError(shown + ": --finalize: the command left no installer at $VEZIV_INSTALLER");
}

// The signature matches the file: osslsigncode verify, trusting the
// certificates the signature carries (and the system's roots, which
// time-stamping authorities chain to). Whether Windows trusts the publisher
// is the certificate's matter, not the build's.
void VerifyWithOsslsigncode(const fs::path& installer, const fs::path& out,
                            const std::string& shown) {
  TempFile signature(TempBeside(out, "signature.p7"));
  TempFile signers(TempBeside(out, "signers.pem"));
  const char* step = "the signature does not verify";
  RunTool({kOsslsigncode, "extract-signature", "-pem", "-in", Utf8Of(installer), "-out",
           Utf8Of(signature.path())},
          {}, shown, step);
  RunTool({kOpenssl, "pkcs7", "-print_certs", "-in", Utf8Of(signature.path()), "-out",
           Utf8Of(signers.path())},
          {}, shown, step);
  std::error_code ec;
  if (fs::is_regular_file(kSystemRoots, ec)) {
    const Bytes roots = ReadHostFile(kSystemRoots, kSystemRoots, kMaxInstallerSize);
    Bytes bundle = ReadHostFile(signers.path(), "the signers' certificates", kMaxInstallerSize);
    bundle.insert(bundle.end(), roots.begin(), roots.end());
    std::FILE* file = std::fopen(Utf8Of(signers.path()).c_str(), "wb");
    if (file == nullptr || std::fwrite(bundle.data(), 1, bundle.size(), file) != bundle.size() ||
        std::fclose(file) != 0)
      throw CommandError(shown + ": cannot write the signers' certificates beside it");
  }
  // Revocation lists are left alone: they would take the network, and a
  // revoked certificate is the signer's to find out, not the build's.
  RunTool({kOsslsigncode, "verify", "-ignore-cdp", "-ignore-crl", "-CAfile", Utf8Of(signers.path()),
           "-in", Utf8Of(installer)},
          {}, shown, step);
}

}  // namespace

void SignInstaller(const SigningOptions& o, const fs::path& installer, const fs::path& out,
                   const std::string& shown) {
  if (o.sign) {
    TempFile signedCopy(TempBeside(out, "signed"));
    SignWithOsslsigncode(o, installer, signedCopy.path(), shown);
    signedCopy.RenameTo(installer, shown);
  } else {
    RunFinalize(o, installer, shown);
  }
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(installer, ec);
  if (ec) throw CommandError(shown + ": cannot read the signed installer: " + ReasonOf(ec));
  if (size > static_cast<std::uintmax_t>(kMaxInstallerSize))
    throw CommandError(shown + ": the signed installer is " + std::to_string(size) +
                       " bytes; the limit is " + std::to_string(kMaxInstallerSize) +
                       ", certificate table included");
  const SignatureLayout layout =
      InspectSignature(ReadHostFile(installer, shown, kMaxInstallerSize));
  const char* step = o.sign ? "--sign" : "--finalize";
  if (!layout.isSigned)
    throw CommandError(
        Concat({shown, ": ", step, ": the installer carries no signature afterwards"}));
  if (!layout.problem.empty())
    throw CommandError(Concat({shown, ": ", step, ": ", layout.problem}));
  VerifyWithOsslsigncode(installer, out, shown);
}

}  // namespace veziv::pack
