#include "common/string/ucmbstring.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

int Sign(int v) { return (v > 0) - (v < 0); }

TEST(MbString, ComparesCharacterCodesNotBytes) {
  struct Case {
    const char *a, *b;
    int cmp, icmp;
  } cases[] = {
      {"abc", "abc", 0, 0},
      {"abc", "ABC", 1, 0},
      {"_", "a", -1, -1},                       // folding goes to lower case
      {"\xb6", "\x81\x40", -1, -1},             // half-width kana 0xB6 sorts below 0x8140
      {"\x95\x5c", "\x95\x5c" "a", -1, -1},
      {"\x82\x60", "\x82\x81", -1, 0},          // full-width A and a
      {"\x82\x61", "a", 1, 1},                  // a trail byte 'a' is no letter
  };
  for (const Case &c : cases) {
    EXPECT_EQ(Sign(ucMbsCmp(c.a, c.b)), c.cmp) << c.a << " " << c.b;
    EXPECT_EQ(Sign(ucMbsCmp(c.b, c.a)), -c.cmp) << c.a << " " << c.b;
    EXPECT_EQ(Sign(ucMbsICmp(c.a, c.b)), c.icmp) << c.a << " " << c.b;
  }
}

TEST(MbString, CountedCompareNeverMatchesHalfACharacter) {
  // The first byte of 0x955C alone is not the lead byte 0x95 written as a character of its own.
  EXPECT_NE(ucMbsNbCmp("\x95\x5c", "\x95", 1), 0);
  EXPECT_EQ(ucMbsNbCmp("\x95\x5cz", "\x95\x5cy", 2), 0);
  EXPECT_EQ(ucMbsNbICmp("ABc", "abd", 2), 0);
  EXPECT_NE(ucMbsNbICmp("ABc", "abd", 3), 0);
}

TEST(MbString, CountedCopyNeverSplitsACharacter) {
  char dst[6];
  std::memset(dst, 'x', sizeof(dst));
  ucMbsNbCpy(dst, "a\x95\x5c\x83\x5c", 4);
  EXPECT_EQ(std::string(dst, 4), std::string("a\x95\x5c\0", 4));
  EXPECT_EQ(dst[4], 'x');
  ucMbsNbCpy(dst, "ab", 5);
  EXPECT_EQ(std::string(dst, 5), std::string("ab\0\0\0", 5));
}

TEST(MbString, WideCaseFunctionsFoldAsciiOnly) {
  char16_t text[] = u"aZ\u00e9\uff21";
  ucWcsUpr(text);
  EXPECT_EQ(std::u16string(text), u"AZ\u00e9\uff21");
  ucWcsLwr(text);
  EXPECT_EQ(std::u16string(text), u"az\u00e9\uff21");
  EXPECT_EQ(ucWcsICmp(u"Font", u"fONT"), 0);
  EXPECT_LT(ucWcsCmp(u"A", u"a"), 0);
  EXPECT_EQ(ucWcsNICmp(u"abX", u"ABy", 2), 0);
}

}  // namespace
