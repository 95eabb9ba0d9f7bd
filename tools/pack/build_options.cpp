/*
 * Turns the arguments after "build" into BuildOptions, or into an exit status when the call ends
 * at once. One pass reads them: flags set booleans, signing options that take a value go through
 * SigningValue, and the rest are matched by name. A repeated value option overwrites the earlier
 * one, except --keep, which accumulates. After the pass, the required options, the signing
 * combination and empty paths are checked in that order, then the three paths are made absolute;
 * every wrong call prints one line and yields 2.
 */
#include "tools/pack/build_options.h"

#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "platform/code_pages.h"
#include "shell/text.h"
#include "tools/pack/build_usage.h"
#include "tools/pack/member_encoder.h"
#include "tools/pack/raw_deflate.h"
#include "tools/pack/support.h"

namespace veziv::pack {
namespace {

namespace fs = std::filesystem;

// A whole decimal number and nothing else.
bool ParseNumber(const std::string& text, unsigned long& value) {
  // The nine-digit cap keeps value * 10 from overflowing even a 32-bit unsigned long, since
  // 999999999 is the largest accepted. Empty text, a sign or a blank is refused, and leading zeros
  // pass, so "09" reads as 9.
  if (text.empty() || text.size() > 9) return false;
  value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned long>(c - '0');
  }
  return true;
}

// Returns 2 so that callers can return its result as the parsed outcome directly.
int WrongCall(const std::string& what) {
  std::fprintf(stderr, "veziv-pack build: %s (see 'veziv-pack build --help')\n", what.c_str());
  return 2;
}

// The signing options that take a value, and where each goes.
std::string* SigningValue(SigningOptions& s, const std::string& a) {
  // A null result sends the argument on to the general options. --finalize is routed here as well
  // because it takes a value, though SigningProblem does not count it as signing material.
  if (a == "--pkcs12") return &s.pkcs12;
  if (a == "--cert") return &s.cert;
  if (a == "--key") return &s.key;
  if (a == "--password-file") return &s.passwordFile;
  if (a == "--password-env") return &s.passwordEnv;
  if (a == "--timestamp") return &s.timestampUrl;
  if (a == "--sign-description") return &s.description;
  if (a == "--sign-url") return &s.url;
  if (a == "--finalize") return &s.finalize;
  return nullptr;
}

// Empty when the signing options go together; the wrong call otherwise.
std::string SigningProblem(const SigningOptions& s) {
  // material is every option that only means something with --sign; --finalize is outside it and
  // is checked against --sign alone.
  const bool material = !s.pkcs12.empty() || !s.cert.empty() || !s.key.empty() ||
                        !s.passwordFile.empty() || !s.passwordEnv.empty() ||
                        !s.timestampUrl.empty() || !s.description.empty() || !s.url.empty();
  // Checks run in order and return the first problem: --finalize with --sign, then material
  // without --sign; with neither --sign nor material, --finalize alone passes.
  if (s.sign && !s.finalize.empty())
    return "--sign and --finalize: one signing step, not both (--finalize runs any other tool)";
  if (!s.sign && material) return "the signing options need --sign";
  if (!s.sign) return {};
  if (!s.pkcs12.empty() && (!s.cert.empty() || !s.key.empty()))
    return "--sign: --pkcs12 FILE, or --cert FILE with --key FILE, not both";
  if (s.pkcs12.empty() && (s.cert.empty() || s.key.empty()))
    return "--sign needs --pkcs12 FILE, or --cert FILE with --key FILE";
  if (!s.passwordFile.empty() && !s.passwordEnv.empty())
    return "--password-file and --password-env: one source of the password";
  // Only the variable's presence is checked here; one that is set but empty passes.
  if (!s.passwordEnv.empty() && std::getenv(s.passwordEnv.c_str()) == nullptr)
    return "--password-env " + s.passwordEnv + ": no such variable in the environment";
  return {};
}

// At least one character is kept, so "/" stays "/" while "out//" becomes "out".
std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) path.pop_back();
  return path;
}

}  // namespace

ParsedBuild ParseBuildArgs(const Args& args) {
  BuildOptions o;
  o.level = kDefaultLevel;
  bool haveStub = false, haveFrom = false, haveOut = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      std::fputs(BuildUsage().c_str(), stdout);
      return 0;
    }
    if (a == "--no-times") {
      o.sources.noTimes = true;
      continue;
    }
    if (a == "--skip-empty") {
      o.sources.skipEmpty = true;
      continue;
    }
    if (a == "--sign") {
      o.signing.sign = true;
      continue;
    }
    // Refused with a message naming the two options that do take a password, though neither
    // spelling is an option.
    if (a == "--password" || a == "--pass")
      return WrongCall(a +
                       ": a password is never taken on the command line, where other users can "
                       "read it; use --password-file FILE or --password-env NAME");
    if (std::string* value = SigningValue(o.signing, a)) {
      // The next argument is taken whatever it looks like, so "--cert --key" makes "--key" the
      // certificate path.
      if (i + 1 >= args.size()) return WrongCall(a + " needs a value");
      *value = args[++i];
      if (value->empty()) return WrongCall(a + ": an empty value");
      continue;
    }
    // Only these six take a value; any other argument not matched above is unknown.
    if (a != "--stub" && a != "--from" && a != "-o" && a != "--keep" && a != "--codepage" &&
        a != "--level")
      return WrongCall("unknown argument '" + a + "'");
    if (i + 1 >= args.size()) return WrongCall(a + " needs a value");
    const std::string& v = args[++i];
    // The comma operator sets both fields in one statement; only the line whose name matches does
    // anything.
    if (a == "--stub") o.stubShown = v, haveStub = true;
    if (a == "--from") o.sources.fromShown = WithoutTrailingSlashes(v), haveFrom = true;
    if (a == "-o") o.outShown = v, haveOut = true;
    if (a == "--keep") o.sources.keep.push_back(FromUtf8(v));
    if (a == "--codepage") {
      unsigned long number = 0;
      // ParseNumber runs first, so "1252x" or "+1252" is refused before IsKnownCodePage sees a
      // number.
      if (!ParseNumber(v, number) || !IsKnownCodePage(static_cast<std::uint32_t>(number)))
        return WrongCall("--codepage " + v + ": not a supported code page (1251, 1252)");
      o.sources.codePage = static_cast<std::uint32_t>(number);
    }
    if (a == "--level") {
      unsigned long number = 0;
      // "best" maps to StrongestLevel(); numeric levels are limited to 1 to 12, so "0", "13" and
      // "Best" are refused.
      if (v == "best") {
        o.level = StrongestLevel();
      } else if (ParseNumber(v, number) && number >= 1 && number <= 12) {
        o.level = static_cast<int>(number);
      } else {
        return WrongCall("--level " + v + ": not a level (1 to 12, or best)");
      }
    }
  }
  if (!haveStub) return WrongCall("missing --stub STUB");
  if (!haveFrom) return WrongCall("missing --from DIR");
  if (!haveOut) return WrongCall("missing -o OUT");
  if (const std::string problem = SigningProblem(o.signing); !problem.empty())
    return WrongCall(problem);
  // Runs after the missing-option checks, so "--stub ''" is reported as an empty path, not as a
  // missing --stub.
  for (const std::string* shown : {&o.stubShown, &o.sources.fromShown, &o.outShown}) {
    if (shown->empty()) return WrongCall("an empty path");
  }
  std::error_code ec;
  // Relative paths are resolved against the current directory; the shown forms are kept for
  // messages.
  o.stub = fs::absolute(o.stubShown, ec);
  o.sources.from = fs::absolute(o.sources.fromShown, ec);
  o.out = fs::absolute(o.outShown, ec);
  if (ec) return WrongCall("cannot resolve the paths: " + ReasonOf(ec));
  return o;
}

}  // namespace veziv::pack
