/*
 * Tests ParseLinkCommand, which splits a pipe-separated line into at least four fields and yields
 * a LinkCommand only when the keyword appears somewhere in the line. The language field becomes a
 * number, and the file and description fields are trimmed of surrounding spaces.
 */
#include "install/link_commands.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace veziv {
namespace {

// Only the first three characters are read, then rounded half to even: "2.5" gives 2, "3.5" gives
// 4, "0.5" gives 0, and "1.5" gives 2. "  3  " reads as "  3", and "2.49" reads as "2.4", which
// gives 2.
TEST(LinkCommandTest, LanguageFieldIsRoundedFromItsFirstThreeCharacters) {
  struct Case {
    std::u16string field;
    std::int32_t language;
  };
  const Case cases[] = {
      {u"2", 2},   {u"02", 2},    {u"2x", 2},   {u"12", 12},
      {u"", 0},    {u"2.5", 2},   {u"3.5", 4},  {u"1.5", 2},
      {u"0.5", 0}, {u"  3  ", 3}, {u"2.49", 2}, {u"1.9999", 2},  // only "1.9" is read
      {u"x2", 0},  {u"-1", -1},   {u"2 5", 2},  {u"+3", 3},
      {u"2e", 2},  {u".", 0},     {u".5", 0},   {u"-.", 0},
  };
  for (const Case& c : cases) {
    // Each field sits in an otherwise valid four-field line, so only Language can differ between
    // cases.
    const std::optional<LinkCommand> command =
        ParseLinkCommand(u"createlink|" + c.field + u"|Veziv_AR.exe|Zodaz");
    ASSERT_TRUE(command.has_value());
    EXPECT_EQ(command->Language, c.language) << std::string(c.field.begin(), c.field.end());
  }
}

TEST(LinkCommandTest, Lines) {
  struct Case {
    std::u16string line;
    bool isCommand;
    std::u16string file;
    std::u16string description;
  };
  // The keyword matches in any case and anywhere in the line. Fields past the fourth are ignored,
  // empty fields are accepted, and a line with fewer than four fields yields nothing.
  const Case cases[] = {
      {u"createlink|2|Veziv_AR.exe|Zodaz", true, u"Veziv_AR.exe", u"Zodaz"},
      {u"createlink|2|Veziv_AR.exe", false, u"", u""},  // three fields
      {u"CreateLink | 2 |  tools\\x.exe  |  My tool  |extra|more", true, u"tools\\x.exe",
       u"My tool"},
      // The keyword may stand anywhere, even inside the file field.
      {u"link|2|CREATELINK.exe|d", true, u"CREATELINK.exe", u"d"},
      {u"makelink|2|a.exe|b", false, u"", u""},
      {u"", false, u"", u""},
      {u"createlink|2||", true, u"", u""},
  };
  for (const Case& c : cases) {
    const std::optional<LinkCommand> command = ParseLinkCommand(c.line);
    ASSERT_EQ(command.has_value(), c.isCommand) << std::string(c.line.begin(), c.line.end());
    if (!command) continue;
    EXPECT_EQ(command->ProgramFile, c.file);
    EXPECT_EQ(command->Description, c.description);
  }
}

}  // namespace
}  // namespace veziv
