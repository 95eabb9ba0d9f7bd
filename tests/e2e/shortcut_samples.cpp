// shortcut-samples FOLDER: writes a fixed set of shortcut files into FOLDER
// (a Windows path) through the installer's own shortcut writer and the back
// end of this build, and prints one line per file with what any reader must
// find in it (UTF-8, tab-separated):
//
//   name  target  workdir  arguments  description  icon  index  show
//
// Texts are expected as they read back through the system's ANSI code page,
// so characters it lacks are '?'. The same samples built natively (our own
// writer of the file format) and for Windows (the shell link object under
// Wine) let tests/wine/check_shortcuts.py compare the two back ends.

#include <cstdio>
#include <string>

#include "platform/platform.h"
#include "shell/file_utils.h"
#include "shell/shortcut_writer.h"
#include "shell/text.h"

namespace veziv {
namespace {

struct Sample {
  const char16_t* name;
  const char16_t* target;  // below FOLDER when relative
  const char16_t* workdir;
  const char16_t* arguments;
  const char16_t* description;
  std::int32_t index;
  std::int32_t show;
};

const Sample kSamples[] = {
    // What the installer writes: a program that exists, no arguments.
    {u"Veziv_AR.lnk", u"app\\Veziv_AR.exe", u"app", u"", u"Veziv AR", 0, 1},
    {u"Программа.lnk", u"C:\\Программы\\Везив\\Программа.exe", u"C:\\Программы\\Везив", u"/язык=ru",
     u"Программа дополненной реальности", 2, 3},
    {u"Grüße.lnk", u"C:\\Spiele\\Grüße\\Spiel.exe", u"C:\\Spiele\\Grüße", u"-x \"ä ö\"",
     u"Menü für Übungen", 1, 7},
    {u"unknown.lnk", u"C:\\A\\日本.exe", u"C:\\A", u"", u"日本 €", 0, 1},
    {u"empty.lnk", u"C:\\Tools\\tool.exe", u"", u"", u"", 0, 1},
    {u"long.lnk", u"C:\\Tools\\tool.exe", u"C:\\Tools", u"", nullptr, 0, 1},
};

std::u16string Resolve(const std::u16string& folder, const char16_t* path) {
  const std::u16string text = path;
  if (text.empty() || (text.size() >= 2 && text[1] == u':')) return text;
  return AddBackslash(folder) + text;
}

// What a reader gets back through the ANSI interface.
std::string ThroughCodePage(const std::u16string& text) {
  Platform& system = Platform::System();
  return ToUtf8(system.FromAnsi(system.ToAnsi(text)));
}

}  // namespace
}  // namespace veziv

int main(int argc, char** argv) {
  using namespace veziv;
  if (argc != 2) {
    std::fprintf(stderr, "usage: shortcut-samples FOLDER\n");
    return 2;
  }
  Platform& system = Platform::System();
  const std::u16string folder = system.FromAnsi(argv[1]);
  // One target that exists, so that its facts reach the file.
  if (!CreateFolderTree(AddBackslash(folder) + u"app") ||
      !system.WriteFile(AddBackslash(folder) + u"app\\Veziv_AR.exe", Bytes(4096, 'x'))) {
    std::fprintf(stderr, "shortcut-samples: cannot prepare %s\n", argv[1]);
    return 1;
  }
  int failures = 0;
  for (const Sample& sample : kSamples) {
    const std::u16string target = Resolve(folder, sample.target);
    const std::u16string workdir = Resolve(folder, sample.workdir);
    const std::u16string description =
        sample.description != nullptr ? sample.description : std::u16string(1000, u'д');
    if (!WriteShortcut(AddBackslash(folder) + sample.name, target, workdir, sample.arguments,
                       target, description, sample.index, sample.show)) {
      std::fprintf(stderr, "shortcut-samples: %s not written\n", ToUtf8(sample.name).c_str());
      ++failures;
      continue;
    }
    const std::string line = ToUtf8(sample.name) + "\t" + ThroughCodePage(target) + "\t" +
                             ThroughCodePage(workdir) + "\t" + ThroughCodePage(sample.arguments) +
                             "\t" + ThroughCodePage(description) + "\t" + ThroughCodePage(target) +
                             "\t" + std::to_string(sample.index) + "\t" +
                             std::to_string(sample.show) + "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
  }
  return failures == 0 ? 0 : 1;
}
