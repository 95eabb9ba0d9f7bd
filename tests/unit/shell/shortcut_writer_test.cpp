// What the shortcut writer hands to the shell link object, and when it
// does not go that far.

#include "shell/shortcut_writer.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/forwarding_platform.h"

namespace veziv {
namespace {

// Stands in for the shell link store: keeps a copy of every property set it is handed and answers
// with result, so tests see what would be written and can make the write fail.
class LinkRecorder : public ForwardingPlatform {
 public:
  bool WriteShellLink(const ShellLinkProperties& link) override {
    links.push_back(link);
    return result;
  }
  bool result = true;
  std::vector<ShellLinkProperties> links;
};

class WriteShortcutTest : public ::testing::Test {
 protected:
  LinkRecorder system_;
  // Declared after system_, so the recorder exists before it is installed and outlives the
  // installation.
  ScopedPlatform use_{system_};
};

TEST_F(WriteShortcutTest, EmptyLinkFileOrTargetIsRefusedBeforeAnyObjectExists) {
  EXPECT_FALSE(WriteShortcut(u"", u"C:\\A\\a.exe", u"C:\\A", u"", u"C:\\A\\a.exe", u"d", 0, 1));
  EXPECT_FALSE(WriteShortcut(u"C:\\a.lnk", u"", u"C:\\A", u"", u"C:\\A\\a.exe", u"d", 0, 1));
  // Whatever the other arguments, an empty link file or target ends the call with false before the
  // store is reached; an empty working folder, icon or description does not.
  EXPECT_FALSE(WriteShortcut(u"", u"", u"", u"", u"", u"", 0, 1));
  EXPECT_TRUE(system_.links.empty());
}

TEST_F(WriteShortcutTest, HandsEveryPropertyOverWithTheDescriptionNulTerminated) {
  EXPECT_TRUE(WriteShortcut(u"C:\\D\\Прога.lnk", u"C:\\A\\a.exe", u"C:\\A", u"/x \"y\"",
                            u"C:\\A\\icons.dll", u"Описание", 3, 7));
  ASSERT_EQ(system_.links.size(), 1u);
  const ShellLinkProperties& link = system_.links[0];
  EXPECT_EQ(link.LinkFile, u"C:\\D\\Прога.lnk");
  EXPECT_EQ(link.Target, u"C:\\A\\a.exe");
  EXPECT_EQ(link.WorkingFolder, u"C:\\A");
  EXPECT_EQ(link.Arguments, u"/x \"y\"");
  EXPECT_EQ(link.IconFile, u"C:\\A\\icons.dll");
  // The description arrives with one NUL appended; the other strings arrive unchanged, non-ASCII
  // text included.
  EXPECT_EQ(link.Description, std::u16string(u"Описание") + u'\0');
  EXPECT_EQ(link.IconIndex, 3);
  EXPECT_EQ(link.ShowCommand, 7);
}

TEST_F(WriteShortcutTest, ReportsTheStoreFailing) {
  system_.result = false;
  EXPECT_FALSE(WriteShortcut(u"C:\\a.lnk", u"C:\\a.exe", u"", u"", u"", u"", 0, 1));
  // The store was reached once, and its false is passed back as the result.
  EXPECT_EQ(system_.links.size(), 1u);
}

}  // namespace
}  // namespace veziv
