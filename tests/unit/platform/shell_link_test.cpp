// Storing shortcut files through the back end in force: the shell link object
// under Wine, our own writer natively. What the files say is checked by
// independent readers (lnkinfo natively, IShellLinkA under Wine: see
// tests/wine); here, that both back ends store and fail alike.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/platform.h"
#include "shell/shortcut_writer.h"
#include "support/test_folder.h"

namespace veziv {
namespace {

namespace fs = std::filesystem;
using testing::TestFolder;

// The header's size and the shell link class: how every .lnk file begins.
constexpr unsigned char kLinkSignature[20] = {0x4C, 0x00, 0x00, 0x00, 0x01, 0x14, 0x02,
                                              0x00, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x00,
                                              0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

std::string ReadHost(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool IsShellLink(const std::string& bytes) {
  return bytes.size() > sizeof kLinkSignature &&
         bytes.compare(0, sizeof kLinkSignature, reinterpret_cast<const char*>(kLinkSignature),
                       sizeof kLinkSignature) == 0;
}

class ShellLinkFiles : public ::testing::Test {
 protected:
  bool Write(const std::u16string& linkFile, const std::u16string& description = u"Veziv AR") {
    return WriteShortcut(linkFile, scratch_.Path(u"app\\Veziv_AR.exe"), scratch_.Path(u"app"), u"",
                         scratch_.Path(u"app\\Veziv_AR.exe"), description, 0, 1);
  }

  TestFolder scratch_;
};

TEST_F(ShellLinkFiles, StoresALinkFileAndReplacesItLater) {
  // The target need not exist.
  ASSERT_TRUE(Write(scratch_.Path(u"Veziv_AR.lnk"), std::u16string(500, u'x')));
  const std::string first = ReadHost(scratch_.host() / "Veziv_AR.lnk");
  EXPECT_TRUE(IsShellLink(first));

  ASSERT_TRUE(Write(scratch_.Path(u"Veziv_AR.lnk"), u"short"));
  const std::string second = ReadHost(scratch_.host() / "Veziv_AR.lnk");
  EXPECT_TRUE(IsShellLink(second));
  EXPECT_LT(second.size(), first.size());
}

TEST_F(ShellLinkFiles, AFolderThatDoesNotExistGivesFalseAndNoFile) {
  EXPECT_FALSE(Write(scratch_.Path(u"missing\\Veziv_AR.lnk")));
  EXPECT_FALSE(fs::exists(scratch_.host() / "missing"));
  EXPECT_TRUE(fs::is_empty(scratch_.host()));
}

TEST_F(ShellLinkFiles, ALinkFileThatIsAFolderGivesFalse) {
  ASSERT_TRUE(fs::create_directory(scratch_.host() / "taken.lnk"));
  EXPECT_FALSE(Write(scratch_.Path(u"taken.lnk")));
  EXPECT_TRUE(fs::is_directory(scratch_.host() / "taken.lnk"));
}

}  // namespace
}  // namespace veziv
