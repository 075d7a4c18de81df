/*
 * Checks the conversions between CP932, UTF-16 and UTF-8 against fixed byte strings. Some cases
 * must survive a round trip, while others pin down what is written when a character or byte
 * sequence has no counterpart. The expected bytes assume that the process's ANSI code page is 932.
 */
#include "common/string/uccodepage.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct RoundTrip {
  const char *what;
  const char *cp932;
  std::u16string utf16;
};

// Kanji, kana, half-width katakana, trail bytes of 0x5C, and the rows where CP932 differs from
// plain Shift-JIS (NEC row 13, IBM extensions, the full-width tilde and minus).
const RoundTrip kRoundTrips[] = {
    {"kanji", "\x8a\xbf\x8e\x9a", u"\u6f22\u5b57"},
    {"hiragana and katakana", "\x82\xa0\x83\x4a", u"\u3042\u30ab"},
    {"half-width katakana", "\xb6\xdf\xa1", u"\uff76\uff9f\uff61"},
    {"trail byte 0x5C", "\x95\x5c\x83\x5c\x94\x5c\\", u"\u8868\u30bd\u80fd\\"},
    {"mixed with ASCII", "a\x95\x5c" "b~", u"a\u8868b~"},
    {"NEC and IBM rows", "\x87\x40\x87\x54\xfa\x40", u"\u2460\u2160\u2170"},
    {"CP932 forms", "\x81\x60\x81\x61\x81\x7c\x81\xca", u"\uff5e\u2225\uff0d\uffe2"},
};

TEST(CodePage, JapaneseTextRoundTrips) {
  ASSERT_TRUE(ucCodePageAvailable());
  for (const RoundTrip &c : kRoundTrips) {
    std::u16string wide;
    ASSERT_TRUE(ucAnsiToUTF16(c.cp932, std::strlen(c.cp932), wide)) << c.what;
    EXPECT_EQ(wide, c.utf16) << c.what;
    std::string back;
    // Starts out true so that the check below proves the call cleared it.
    bool usedDefault = true;
    ASSERT_TRUE(ucUTF16ToAnsi(wide.data(), wide.size(), back, &usedDefault)) << c.what;
    EXPECT_FALSE(usedDefault) << c.what;
    EXPECT_EQ(back, c.cp932) << c.what;
  }
}

// The encoder keeps the first code it meets for a character, so this result depends on the order
// in which the tables take their rows: U+2252 gets 0x81E0 before 0x8790 is reached, and U+2170
// gets 0xFA40 before 0xEEEF.
TEST(CodePage, DuplicatesEncodeToTheStandardCode) {
  // Each has a second code in the NEC or IBM rows that decodes to the same character.
  const std::u16string wide = u"\u2252\u2235\u2160\u2170";
  std::string out;
  bool usedDefault = true;
  ucUTF16ToAnsi(wide.data(), wide.size(), out, &usedDefault);
  EXPECT_FALSE(usedDefault);
  EXPECT_EQ(out, "\x81\xe0\x81\xe6\x87\x54\xfa\x40");
  std::u16string decoded;
  // The second codes still decode, so these bytes would not come back the same if encoded again.
  ucAnsiToUTF16("\x87\x90\xee\xef", 4, decoded);
  EXPECT_EQ(decoded, u"\u2252\u2170");
}

TEST(CodePage, CharactersWithoutCP932FormUseTheDefault) {
  struct Case {
    const char *what;
    std::u16string utf16;
    const char *cp932;
  } cases[] = {
      {"accented letter", u"caf\u00e9", "caf?"},
      {"byte order mark", u"\ufeffA", "?A"},
      {"yen sign has only a look-alike", u"\u00a5", "?"},
      {"wave dash has only a look-alike", u"\u301c", "?"},
      {"surrogate pair is one character", u"a\U0001F600b", "a?b"},
      {"lone surrogate", std::u16string(u"x") + char16_t(0xD800) + u"y", "x?y"},
  };
  for (const Case &c : cases) {
    std::string out;
    // Starts out false here, since each case must set it.
    bool usedDefault = false;
    EXPECT_TRUE(ucUTF16ToAnsi(c.utf16.data(), c.utf16.size(), out, &usedDefault)) << c.what;
    EXPECT_TRUE(usedDefault) << c.what;
    // The surrogate pair in "a?b" gives one '?', not one for each half.
    EXPECT_EQ(out, c.cp932) << c.what;
  }
}

TEST(CodePage, BadCP932BytesBecomeReplacementsAndTheRestSurvives) {
  // A space (0x20) is too low to be a trail byte, so it survives after the stray 0x95. 0x85 0x40
  // has the form of a pair, so both bytes go into one U+FFFD. The literals are split before "a"
  // because it would otherwise be read as another hex digit.
  struct Case {
    const char *what;
    std::string cp932;
    std::u16string utf16;
  } cases[] = {
      {"lead byte at the end", "ab\x95", u"ab\ufffd"},
      {"lead byte before a non-trail", "\x95 x", u"\ufffd x"},
      {"bytes that start no character", "\x80\xa0\xfd" "a", u"\ufffd\ufffd\ufffda"},
      {"unassigned double-byte code", "\x85\x40" "a", u"\ufffda"},
  };
  for (const Case &c : cases) {
    std::u16string wide;
    EXPECT_TRUE(ucAnsiToUTF16(c.cp932.data(), c.cp932.size(), wide)) << c.what;
    EXPECT_EQ(wide, c.utf16) << c.what;
  }
}

TEST(CodePage, UTF8AtTheLinuxBoundary) {
  std::string utf8;
  // The first 0x5C is a trail byte and the second a real backslash; only the latter may come out
  // as a backslash.
  ASSERT_TRUE(ucAnsiToUTF8("\x95\x5c\\a\xb6", utf8));
  EXPECT_EQ(utf8, "\xe8\xa1\xa8\\a\xef\xbd\xb6");
  std::string back;
  bool usedDefault = true;
  ASSERT_TRUE(ucUTF8ToAnsi(utf8.c_str(), back, &usedDefault));
  EXPECT_FALSE(usedDefault);
  EXPECT_EQ(back, "\x95\x5c\\a\xb6");

  // An emoji, a truncated sequence and an overlong encoding of '/' are each lost, not misread.
  ASSERT_TRUE(ucUTF8ToAnsi("\xf0\x9f\x98\x80|\xe8\xa1|\xc0\xaf", back, &usedDefault));
  EXPECT_TRUE(usedDefault);
  // A malformed sequence consumes one byte at a time, so 0xE8 0xA1 gives two '?' and the '|' after
  // it is kept. The emoji is well formed and gives one.
  EXPECT_EQ(back, "?|??|??");
}

}  // namespace
