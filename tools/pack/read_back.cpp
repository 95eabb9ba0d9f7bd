// list, verify and extract: an installer read back exactly as the installer
// reads it (ReadPayload, UnPack, the one record reader of the file set).

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "install/file_set.h"
#include "shell/text.h"
#include "tools/pack/commands.h"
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

// --help: the text on standard output, exit 0; a wrong call: on standard
// error, exit 2.
int Usage(const Args& args, const char* text) {
  const bool asked = WantsHelp(args);
  std::fputs(text, asked ? stdout : stderr);
  return asked ? 0 : 2;
}

// Reads the installer and walks its whole file set, handing each record to
// `each`. False, with the reason on standard error, when the payload does not
// read or the walk does not end cleanly.
bool WalkInstaller(const std::string& installer, const std::function<void(const FileRecord&)>& each,
                   std::int32_t& records, std::uint64_t& bytes) {
  const InstallerContents contents = ReadInstaller(installer);
  if (!contents.ok) {
    std::fprintf(stderr, "veziv-pack: %s: %s\n", installer.c_str(), contents.reason.c_str());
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
    std::fprintf(stderr, "veziv-pack: %s: %s\n", installer.c_str(), problem.c_str());
    return false;
  }
  return true;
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

}  // namespace

int List(const Args& args) {
  if (WantsHelp(args) || args.size() != 1) {
    return Usage(args,
                 "usage: veziv-pack list INSTALLER\n\n"
                 "One line per record of the installer's file set, as the installer reads it:\n"
                 "number, overwrite flag, attributes, last-write time (UTC), size, name.\n"
                 "Exit 1 when the payload cannot be read or a record is invalid.\n");
  }
  std::int32_t records = 0;
  std::uint64_t bytes = 0;
  const auto print = [](const FileRecord& r) {
    std::printf("%6" PRId32 "  %u  0x%02" PRIX32 "  %s  %10zu  %s\n", r.RecordNumber,
                r.OverwriteFlag, static_cast<std::uint32_t>(r.Attributes),
                FormatFileTime(r.LastWriteTime).c_str(), r.DataSize(), ToUtf8(r.name).c_str());
  };
  return WalkInstaller(args[0], print, records, bytes) ? 0 : 1;
}

int Verify(const Args& args) {
  if (WantsHelp(args) || args.size() != 1) {
    return Usage(args,
                 "usage: veziv-pack verify INSTALLER\n\n"
                 "Exit 0 when the payload reads, unpacks and its file set walks cleanly to\n"
                 "its end; otherwise the reason on standard error and exit 1.\n");
  }
  std::int32_t records = 0;
  std::uint64_t bytes = 0;
  const auto ignore = [](const FileRecord&) {};
  if (!WalkInstaller(args[0], ignore, records, bytes)) return 1;
  std::printf("%s: %" PRId32 " files, %" PRIu64 " bytes\n", args[0].c_str(), records, bytes);
  return 0;
}

int Extract(const Args& args) {
  if (WantsHelp(args) || args.size() != 2) {
    return Usage(args,
                 "usage: veziv-pack extract INSTALLER DIR\n\n"
                 "Writes the installer's files below DIR as the installer does (overwrite\n"
                 "flags, times, attributes) and prints each file written. Exit 0 when at\n"
                 "least one file was written. DIR is a host folder, or a Windows path with\n"
                 "a drive letter (C:\\Program Files\\x), reached through the platform layer.\n");
  }
  const InstallerContents contents = ReadInstaller(args[0]);
  std::int32_t last = 0;
  if (contents.ok) {
    PrintWritten print(contents.set.size());
    last = ExtractFileSet(contents.set, TargetPathOf(args[1]), u"veziv-pack", &print);
  }
  if (last < 1) {
    std::fprintf(stderr, "Archive incorrect or damaged!\n");
    if (!contents.ok) std::fprintf(stderr, "veziv-pack: %s\n", contents.reason.c_str());
    return 1;
  }
  return 0;
}

}  // namespace veziv::pack
