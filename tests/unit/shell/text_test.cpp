/*
 * Checks the text helpers: one-character case mapping over Latin and Cyrillic letters, case-blind
 * find, prefix, suffix and replace, space trimming, splitting, UTF-8 conversion that puts U+FFFD
 * in place of bad input, and decimal text of 64-bit values.
 */
#include "shell/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace veziv {
namespace {

TEST(Text, CaseFoldingPairs) {
  struct Pair {
    char16_t upper;
    char16_t lower;
  };
  const std::vector<Pair> pairs = {
      {u'A', u'a'},           {u'Z', u'z'},           {u'\u00C0', u'\u00E0'},
      {u'\u00DE', u'\u00FE'}, {u'\u00C9', u'\u00E9'}, {u'\u0410', u'\u0430'},
      {u'\u042F', u'\u044F'}, {u'\u0401', u'\u0451'}, {u'\u0404', u'\u0454'},
      {u'\u040E', u'\u045E'}, {u'\u0490', u'\u0491'}, {u'\u0152', u'\u0153'},
      {u'\u0160', u'\u0161'}, {u'\u017D', u'\u017E'}, {u'\u0178', u'\u00FF'},
      {u'\u0139', u'\u013A'},
  };
  // Each pair is checked both ways, and each letter must map to itself under the mapping that
  // already applies to it, e.g. FoldCase('a') stays 'a'.
  for (const Pair& p : pairs) {
    EXPECT_EQ(FoldCase(p.upper), p.lower) << int(p.upper);
    EXPECT_EQ(FoldCase(p.lower), p.lower) << int(p.lower);
    EXPECT_EQ(UpperCase(p.lower), p.upper) << int(p.lower);
    EXPECT_EQ(UpperCase(p.upper), p.upper) << int(p.upper);
  }
  // Signs between the letters are not letters.
  for (char16_t c : {u'@', u'[', u'`', u'{', u'\u00D7', u'\u00F7', u'\u00DF', u'1', u'\u2116'}) {
    // × (U+00D7) and ÷ (U+00F7) lie inside the ranges of the Latin-1 capitals and small letters,
    // yet must come back unchanged.
    EXPECT_EQ(FoldCase(c), c) << int(c);
    EXPECT_EQ(UpperCase(c), c) << int(c);
  }
  EXPECT_EQ(ToUpper(u"Русский deutsch ÿ"), u"РУССКИЙ DEUTSCH Ÿ");
}

TEST(Text, FindWithoutRegardToCase) {
  EXPECT_EQ(FindNoCase(u"Русский", u"русс"), 0u);
  EXPECT_EQ(FindNoCase(u"Belarussian", u"RUSS"), 4u);
  // The search starts at the given position: from 1, the first match of "abc" is the capitals at
  // 3.
  EXPECT_EQ(FindNoCase(u"abcABC", u"abc", 1), 3u);
  EXPECT_EQ(FindNoCase(u"abc", u"abcd"), std::u16string::npos);
  // An empty needle is found at the start position itself.
  EXPECT_EQ(FindNoCase(u"abc", u"", 2), 2u);
  EXPECT_EQ(FindNoCase(u"abc", u"a", 4), std::u16string::npos);
  EXPECT_EQ(FindNoCase(u"", u""), 0u);
  EXPECT_TRUE(StartsWithNoCase(u"Deutsch (Deutschland)", u"DEUT"));
  EXPECT_FALSE(StartsWithNoCase(u"De", u"Deut"));
  EXPECT_TRUE(EndsWithNoCase(u"SETUP.EXE", u".exe"));
  EXPECT_FALSE(EndsWithNoCase(u"exe", u".exe"));
}

TEST(Text, ReplaceWithoutRegardToCase) {
  EXPECT_EQ(ReplaceNoCase(u"%Temp%\\%TEMP%", u"%temp%", u"C:\\T"), u"C:\\T\\C:\\T");
  // Replaced text is not scanned again.
  EXPECT_EQ(ReplaceNoCase(u"aa", u"a", u"aa"), u"aaaa");
  // Matches are taken left to right without overlap: "aaa" gives "b" for its first two letters and
  // keeps the third "a".
  EXPECT_EQ(ReplaceNoCase(u"aaa", u"aa", u"b"), u"ba");
  // An empty pattern leaves the text as it is.
  EXPECT_EQ(ReplaceNoCase(u"abc", u"", u"x"), u"abc");
  EXPECT_EQ(ReplaceNoCase(u"", u"a", u"x"), u"");
}

TEST(Text, TrimAndSplit) {
  EXPECT_EQ(TrimSpaces(u"  a b  "), u"a b");
  // Only spaces are trimmed; tabs stay.
  EXPECT_EQ(TrimSpaces(u"\ta\t"), u"\ta\t");
  EXPECT_EQ(TrimSpaces(u"   "), u"");
  EXPECT_EQ(Split(u"a\r\n", u"\r\n"), (std::vector<std::u16string>{u"a", u""}));
  EXPECT_EQ(Split(u"", u","), (std::vector<std::u16string>{u""}));
  // Every separator splits, so empty fields at both ends and between adjacent separators are kept:
  // five fields here.
  EXPECT_EQ(Split(u",a,,b,", u","), (std::vector<std::u16string>{u"", u"a", u"", u"b", u""}));
  EXPECT_EQ(Split(u"abc", u""), (std::vector<std::u16string>{u"abc"}));
}

TEST(Text, Utf8RoundTripAndRepair) {
  const std::u16string text = u"Aé€Ж\U0001F600";
  EXPECT_EQ(ToUtf8(text), "A\xC3\xA9\xE2\x82\xAC\xD0\x96\xF0\x9F\x98\x80");
  EXPECT_EQ(FromUtf8(ToUtf8(text)), text);
  // The literal is split so that "b" is not read as another hex digit of \xFF; the same holds for
  // "A" after \x82 below.
  EXPECT_EQ(FromUtf8("a\xFF"
                     "b"),
            u"a\uFFFDb");
  EXPECT_EQ(FromUtf8("a\xC3"), u"a\uFFFD");          // cut short
  // Each byte of this overlong form becomes its own U+FFFD, while the three-byte surrogate below
  // gives only one.
  EXPECT_EQ(FromUtf8("\xC0\xAF"), u"\uFFFD\uFFFD");  // overlong
  EXPECT_EQ(FromUtf8("\xED\xA0\x80"), u"\uFFFD");    // encoded surrogate
  EXPECT_EQ(FromUtf8("\xE2\x82"
                     "A"),
            u"\uFFFDA");  // broken, resumes at A
  // A lone surrogate is written as the UTF-8 of U+FFFD.
  EXPECT_EQ(ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
  EXPECT_EQ(FromAscii("C:\\x"), u"C:\\x");
}

TEST(Text, DecimalText) {
  EXPECT_EQ(DecimalText(0), u"0");
  EXPECT_EQ(DecimalText(-42), u"-42");
  EXPECT_EQ(DecimalText(4294967296LL), u"4294967296");
  EXPECT_EQ(DecimalText(9223372036854775807LL), u"9223372036854775807");
  EXPECT_EQ(DecimalText(655360), u"655360");
  // The lowest 64-bit value is written as an expression because 9223372036854775808 does not fit a
  // signed 64-bit literal.
  EXPECT_EQ(DecimalText(-9223372036854775807LL - 1), u"-9223372036854775808");
}

}  // namespace
}  // namespace veziv
