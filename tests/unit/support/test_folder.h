// A fresh, empty folder for one test, removed with everything in it when the
// object goes. Its path is a Windows path on both back ends: under Wine a
// folder in the Windows temporary folder, natively a host temporary folder
// reached through Z: (Z:\tmp\veziv-...), so portable tests hand it straight
// to the platform layer and the shell routines.
//
//   TestFolder scratch;
//   Platform::Current().WriteFile(scratch.Path(u"a.txt"), {'x'});
//   EXPECT_TRUE(PathExists(scratch.path(), true));

#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace veziv::testing {

class TestFolder {
 public:
  TestFolder();
  ~TestFolder();
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;

  // The folder as a Windows path, without a trailing backslash.
  const std::u16string& path() const { return path_; }
  // path() + "\" + relative.
  std::u16string Path(std::u16string_view relative) const;
  // The same folder as the host (or Windows) file system sees it, for
  // checks through std::filesystem.
  const std::filesystem::path& host() const { return host_; }

 private:
  std::filesystem::path host_;
  std::u16string path_;
};

// A host path as the platform layer names it: itself under Windows, Z: plus
// the path with backslashes on POSIX.
std::u16string WindowsPathOfHost(const std::filesystem::path& host);

}  // namespace veziv::testing
