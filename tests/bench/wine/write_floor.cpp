// write_floor MANIFEST TARGET: the least a Windows program does to put a
// file set on disk, for the installation benchmark to set the installer
// against. MANIFEST holds one line per file, "SIZE RELATIVE\NAME"; each file
// is made under TARGET with CreateFileA, one WriteFile of SIZE bytes and
// CloseHandle, its folders with CreateDirectoryA. No reading, decoding,
// checks, times or attributes: what is left is the system's (under Wine,
// Wine's) own cost per folder, file and byte.

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Makes every folder of `path` above its last component.
void MakeParents(const std::string& path, std::string& lastMade) {
  const std::size_t cut = path.rfind('\\');
  if (cut == std::string::npos) return;
  const std::string folder = path.substr(0, cut);
  if (folder == lastMade) return;
  for (std::size_t at = folder.find('\\', 3);; at = folder.find('\\', at + 1)) {
    CreateDirectoryA(folder.substr(0, at).c_str(), nullptr);
    if (at == std::string::npos) break;
  }
  lastMade = folder;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: write_floor MANIFEST TARGET\n");
    return 2;
  }
  std::FILE* manifest = std::fopen(argv[1], "rb");
  if (manifest == nullptr) {
    std::fprintf(stderr, "write_floor: cannot read %s\n", argv[1]);
    return 2;
  }
  const std::string target = argv[2];
  CreateDirectoryA(target.c_str(), nullptr);
  std::vector<char> bytes;
  std::string lastMade;
  char line[1024];
  int files = 0;
  while (std::fgets(line, sizeof line, manifest) != nullptr) {
    char* name = nullptr;
    const unsigned long size = std::strtoul(line, &name, 10);
    while (*name == ' ') ++name;
    std::string rel = name;
    while (!rel.empty() && (rel.back() == '\n' || rel.back() == '\r')) rel.pop_back();
    if (rel.empty()) continue;
    const std::string path = target + "\\" + rel;
    MakeParents(path, lastMade);
    if (bytes.size() < size) bytes.resize(size, 'x');
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    const bool ok = file != INVALID_HANDLE_VALUE &&
                    WriteFile(file, bytes.data(), static_cast<DWORD>(size), &written, nullptr) &&
                    written == size;
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    if (!ok) {
      std::fprintf(stderr, "write_floor: cannot write %s\n", path.c_str());
      return 1;
    }
    ++files;
  }
  std::fclose(manifest);
  std::printf("%d files\n", files);
  return 0;
}
