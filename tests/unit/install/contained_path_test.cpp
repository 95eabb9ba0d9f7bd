// Names from the payload and the link command file that must not reach
// beyond the installation folder, or reach a device.

#include "install/contained_path.h"

#include <gtest/gtest.h>

#include <string>

#include "base/text.h"

namespace veziv {
namespace {

// Only backslash separates components here; dots inside a name pass, but components of only dots
// and spaces, drive or root prefixes, UNC paths, stream colons, device names and the empty name
// fail.
TEST(ContainedPath, LinkTargets) {
  struct Case {
    const char* name;
    bool contained;
  };
  const Case cases[] = {
      {"Veziv_AR.exe", true},
      {"docs\\readme.txt", true},
      {".\\Veziv_AR.exe", true},
      {"a..b\\c.exe", true},
      {"a/../../../../../../windows/system32/notepad.exe", false},
      {"..\\..\\windows\\system32\\notepad.exe", false},
      {"a\\..\\..\\x.exe", false},
      {"...\\x.exe", false},
      {". .\\x.exe", false},
      {"C:\\windows\\system32\\notepad.exe", false},
      {"C:notepad.exe", false},
      {"\\\\server\\share\\x.exe", false},
      {"\\windows\\x.exe", false},
      {"/etc/x.exe", false},
      {"docs/readme.txt", false},  // "/" is no separator of a link target
      {"x.exe:stream", false},
      {"CON", false},
      {"docs\\nul.txt", false},
      {"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsContainedLinkTarget(FromUtf8(c.name)), c.contained) << c.name;
  }
}

// A single component: separators, a drive colon, wildcards, quotes, angle brackets, pipes, tabs,
// "." and ".." all fail, as do device base names; "console" and "com10" are no devices and pass.
TEST(ContainedPath, PlainFileNames) {
  struct Case {
    const char* name;
    bool plain;
  };
  const Case cases[] = {
      {"Veziv_AR.lnk", true}, {"read me.lnk", true}, {"a..b.lnk", true},    {"", false},
      {".", false},           {"..", false},         {"a\\b.lnk", false},   {"a/b.lnk", false},
      {"C:b.lnk", false},     {"x*.lnk", false},     {"x?.lnk", false},     {"x|y.lnk", false},
      {"x<y>.lnk", false},    {"x\"y.lnk", false},   {"x\ty.lnk", false},   {"CON.lnk", false},
      {"com1.lnk", false},    {"Lpt9.lnk", false},   {"console.lnk", true}, {"com10.lnk", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsPlainFileName(FromUtf8(c.name)), c.plain) << c.name;
  }
}

// Matched without case on the part before the first dot, trailing spaces ignored; COM and LPT need
// one digit, plain or superscript.
TEST(ContainedPath, DeviceNames) {
  struct Case {
    std::u16string name;
    bool device;
  };
  const Case cases[] = {
      {u"CON", true},       {u"con", true},      {u"NUL.txt", true},   {u"nul.tar.gz", true},
      {u"AUX ", true},      {u"prn .txt", true}, {u"COM1", true},      {u"com0", true},
      {u"LPT9.log", true},  {u"CONIN$", true},   {u"conout$.x", true}, {u"COM\u00B9", true},
      {u"LPT\u00B3", true}, {u"COM", false},     {u"COM10", false},    {u"CONSOLE", false},
      {u"NULL", false},     {u"xCON", false},    {u"LPTx", false},     {u"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsDeviceName(c.name), c.device) << ToUtf8(c.name);
  }
  // Any component of a path.
  EXPECT_TRUE(HasDeviceName(u"docs\\CON\\x.txt"));
  // Unlike link targets, components split at "/" too.
  EXPECT_TRUE(HasDeviceName(u"docs/aux.h"));
  EXPECT_FALSE(HasDeviceName(u"docs\\console\\x.txt"));
}

}  // namespace
}  // namespace veziv
