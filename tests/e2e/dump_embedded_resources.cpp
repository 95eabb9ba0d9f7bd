// Writes every resource compiled into the native build to a folder, one file
// per entry named TYPE_NUMBER.bin, for check_resources.py to inspect.

#include <cstdio>
#include <fstream>
#include <string>

#include "platform/embedded_resources.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: dump_embedded_resources FOLDER\n");
    return 2;
  }
  for (const veziv::EmbeddedResource& resource : veziv::EmbeddedResources()) {
    std::string type;
    for (const char16_t* c = resource.type; *c; ++c) type += static_cast<char>(*c);
    std::string path =
        std::string(argv[1]) + "/" + type + "_" + std::to_string(resource.number) + ".bin";
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(resource.data),
              static_cast<std::streamsize>(resource.size));
    if (!out) {
      std::fprintf(stderr, "dump_embedded_resources: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
