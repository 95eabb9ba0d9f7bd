// list, verify and extract: an installer read back exactly as the installer
// reads it (ReadPayload, UnPack, the one record reader of the file set).

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "install/file_set.h"
#include "install/payload.h"
#include "shell/file_utils.h"
#include "shell/text.h"
#include "tools/pack/commands.h"
#include "tools/pack/signature_layout.h"
#include "tools/pack/support.h"

namespace veziv::pack {
namespace {

bool WantsHelp(const Args& args) {
  for (const std::string& a : args) {
    if (a == "--help" || a == "-h") return true;
  }
  return false;
}

// How a walk over the whole set ended; empty when it reached the end cleanly.
std::string WalkProblem(const FileSetReader& reader, const Bytes& set, std::int32_t records) {
  if (reader.stop() != RecordStop::kEnd) {
    return "record " + std::to_string(reader.expected()) + ": " + DescribeRecordStop(reader.stop());
  }
  if (reader.position() != set.size()) {
    return std::to_string(set.size() - reader.position()) + " stray bytes after record " +
           std::to_string(records);
  }
  if (records == 0) return "the file set holds no record";
  return {};
}

// --help: the text on standard output, exit 0. A wrong call: one line on
// standard error naming what is missing or too much, exit 2.
int Usage(const char* command, const Args& args, std::size_t wanted, const char* operands,
          const char* text) {
  if (WantsHelp(args)) {
    std::fputs(text, stdout);
    return 0;
  }
  const char* what = args.size() < wanted ? "missing" : "too many arguments; expected";
  std::fprintf(stderr, "veziv-pack %s: %s %s (see 'veziv-pack %s --help')\n", command, what,
               operands, command);
  return 2;
}

// Reads the installer and walks its whole file set, handing each record to
// `each`. False, with the reason on standard error, when the payload does not
// read or the walk does not end cleanly.
bool WalkInstaller(const char* command, const std::string& installer,
                   const std::function<void(const FileRecord&)>& each, std::int32_t& records,
                   std::uint64_t& bytes) {
  const InstallerContents contents = ReadInstaller(installer);
  if (!contents.ok) {
    std::fprintf(stderr, "veziv-pack %s: %s: %s\n", command, installer.c_str(),
                 contents.reason.c_str());
    return false;
  }
  FileSetReader reader(contents.set);
  FileRecord r;
  records = 0;
  bytes = 0;
  while (reader.Next(r)) {
    ++records;
    bytes += r.DataSize();
    each(r);
  }
  const std::string problem = WalkProblem(reader, contents.set, records);
  if (!problem.empty()) {
    std::fprintf(stderr, "veziv-pack %s: %s: %s\n", command, installer.c_str(), problem.c_str());
    return false;
  }
  return true;
}

// Prints where the installer's signature lies, as one line on standard
// output. False, with the reason on standard error, when a certificate table
// does not cover what follows the payload: Windows would call such a file's
// signature invalid, or there is a part of it that nobody signed.
bool ReportSignature(const char* command, const std::string& installer) {
  try {
    const SignatureLayout layout =
        InspectSignature(ReadHostFile(installer, installer, kMaxInstallerSize));
    if (!layout.problem.empty()) {
      std::fprintf(stderr, "veziv-pack %s: %s: damaged: %s\n", command, installer.c_str(),
                   layout.problem.c_str());
      return false;
    }
    std::printf("%s\n", DescribeSignature(layout).c_str());
    return true;
  } catch (const CommandError& e) {
    std::fprintf(stderr, "veziv-pack %s: %s\n", command, e.what());
    return false;
  }
}

class PrintWritten : public FileSetObserver {
 public:
  explicit PrintWritten(std::size_t setSize) : total_(setSize >> 20) {}
  void OnFileWritten(const FileRecord& record, const std::u16string&) override {
    std::printf("%s\n", ToUtf8(record.name).c_str());
    progress_.Update(record.dataOffset >> 20, total_, "MiB");
  }

 private:
  std::size_t total_;
  Progress progress_{"extracting"};
};

// The name of a file that shows whether files can be created in `dir`:
// one that is not there, so that nothing of the user's is replaced.
template <typename Exists>
std::string ProbeName(Exists exists) {
  for (int i = 0;; ++i) {
    const std::string name = ".veziv-pack-write-test-" + std::to_string(i);
    if (!exists(name)) return name;
  }
}

// Empty when files can be written below the extraction target; why not
// otherwise. The folder is created as the installer creates it. A host path
// is tried on the host, for the system's reason; a path with a drive letter
// through the platform layer, as the installer reaches it.
std::string TargetProblem(const std::string& argument, const std::u16string& target) {
  namespace fs = std::filesystem;
  if (target.size() >= 260)
    return "the path is " + std::to_string(target.size()) +
           " characters as Windows sees it; the installer reaches paths of at most 259";
  const bool drive = argument.size() >= 2 && argument[1] == ':';
  if (!drive) {
    const fs::path dir(argument);
    std::error_code ec;
    if (fs::exists(dir, ec) && !fs::is_directory(dir, ec)) return "not a folder";
    fs::create_directories(dir, ec);
    if (ec) return "cannot create the folder: " + ReasonOf(ec);
    const fs::path probe = dir / ProbeName([&](const std::string& name) {
                             std::error_code exists;
                             return fs::exists(dir / name, exists) || exists;
                           });
    errno = 0;
    std::FILE* file = std::fopen(Utf8Of(probe).c_str(), "wb");
    if (file == nullptr) return "cannot write there: " + ErrnoReason();
    std::fclose(file);
    fs::remove(probe, ec);
    return {};
  }
  Platform& platform = Platform::Current();
  if (PathExists(target, false) && !PathExists(target, true)) return "not a folder";
  if (!CreateFolderTree(target)) {
    const std::u16string root = target.substr(0, 2) + u"\\*";
    if (!platform.FindAll(root)) return "cannot create the folder: the drive does not exist";
    return "cannot create the folder";
  }
  const std::u16string probe =
      AddBackslash(target) + FromUtf8(ProbeName([&](const std::string& name) {
        return PathExists(AddBackslash(target) + FromUtf8(name), false) ||
               PathExists(AddBackslash(target) + FromUtf8(name), true);
      }));
  if (!platform.WriteFile(probe, Bytes{})) return "cannot write there";
  platform.RemoveFile(probe);
  return {};
}

}  // namespace

int List(const Args& args) {
  if (WantsHelp(args) || args.size() != 1) {
    return Usage("list", args, 1, "INSTALLER",
                 "usage: veziv-pack list INSTALLER\n\n"
                 "One line per record of the installer's file set, as the installer reads it:\n"
                 "number, overwrite flag, attributes, last-write time (UTC), size, name;\n"
                 "then one line on the signature, as verify prints it.\n"
                 "Exit 1 when the payload cannot be read, a record is invalid, or a\n"
                 "certificate table does not cover what follows the payload.\n");
  }
  std::int32_t records = 0;
  std::uint64_t bytes = 0;
  const auto print = [](const FileRecord& r) {
    std::printf("%6" PRId32 "  %u  0x%02" PRIX32 "  %s  %10zu  %s\n", r.RecordNumber,
                r.OverwriteFlag, static_cast<std::uint32_t>(r.Attributes),
                FormatFileTime(r.LastWriteTime).c_str(), r.DataSize(), ToUtf8(r.name).c_str());
  };
  if (!WalkInstaller("list", args[0], print, records, bytes)) return 1;
  return ReportSignature("list", args[0]) ? 0 : 1;
}

int Verify(const Args& args) {
  if (WantsHelp(args) || args.size() != 1) {
    return Usage("verify", args, 1, "INSTALLER",
                 "usage: veziv-pack verify INSTALLER\n\n"
                 "Exit 0 when the payload reads, unpacks and its file set walks cleanly to\n"
                 "its end, and, in a signed installer, the certificate table follows the\n"
                 "trailer (after at most 7 bytes of zero padding) and ends the file: every\n"
                 "byte after the payload is then part of the signature. Prints the number\n"
                 "of files and bytes, then \"signed: ...\" or \"unsigned: ...\". The\n"
                 "signature itself, its certificates and their trust are not checked, and\n"
                 "no network is used (osslsigncode verify checks signatures). Otherwise the\n"
                 "reason on standard error and exit 1.\n");
  }
  std::int32_t records = 0;
  std::uint64_t bytes = 0;
  const auto ignore = [](const FileRecord&) {};
  if (!WalkInstaller("verify", args[0], ignore, records, bytes)) return 1;
  std::printf("%s: %" PRId32 " files, %" PRIu64 " bytes\n", args[0].c_str(), records, bytes);
  return ReportSignature("verify", args[0]) ? 0 : 1;
}

int Extract(const Args& args) {
  if (WantsHelp(args) || args.size() != 2) {
    return Usage("extract", args, 2, "INSTALLER DIR",
                 "usage: veziv-pack extract INSTALLER DIR\n\n"
                 "Writes the installer's files below DIR as the installer does (overwrite\n"
                 "flags, times, attributes) and prints each file written. DIR is a host\n"
                 "folder, or a Windows path with a drive letter (C:\\Program Files\\x), reached\n"
                 "through the platform layer; the folder is created when missing. Paths of\n"
                 "at most 259 characters are reached, as by Windows' ANSI calls.\n"
                 "Names are read in the system's ANSI code page: natively the locale's, or\n"
                 "VEZIV_CODEPAGE (1251 or 1252) when set; an installer packed with\n"
                 "--codepage 1251 gives its Cyrillic names back only under 1251.\n\n"
                 "Exit status: 0 when at least one file was written; 1 when DIR cannot be\n"
                 "written to (said once, with the reason), when the installer cannot be read\n"
                 "(\"Archive incorrect or damaged!\" for a damaged payload), or when no file\n"
                 "was written; files that cannot be written are reported one by one, as the\n"
                 "installer reports them; 2 for a wrong call.\n");
  }
  const InstallerContents contents = ReadInstaller(args[0]);
  if (!contents.ok) {
    // A damaged payload is what the installer itself would report so.
    std::fprintf(stderr, "veziv-pack extract: %s: %s%s%s\n", args[0].c_str(),
                 contents.damaged ? "Archive incorrect or damaged! (" : "", contents.reason.c_str(),
                 contents.damaged ? ")" : "");
    return 1;
  }
  const std::u16string target = TargetPathOf(args[1]);
  if (const std::string problem = TargetProblem(args[1], target); !problem.empty()) {
    std::fprintf(stderr, "veziv-pack extract: %s: %s\n", args[1].c_str(), problem.c_str());
    return 1;
  }
  PrintWritten print(contents.set.size());
  if (ExtractFileSet(contents.set, target, u"veziv-pack", &print) < 1) {
    std::fprintf(stderr,
                 "veziv-pack extract: %s: Archive incorrect or damaged! (no file written)\n",
                 args[0].c_str());
    return 1;
  }
  return 0;
}

}  // namespace veziv::pack
