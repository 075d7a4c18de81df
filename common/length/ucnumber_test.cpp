/*
 * Checks parsing, ordering, suffix counting and the archived bytes of the numbering value. Parsing
 * and counting run through tables of cases, with the failing text or step printed beside a
 * mismatch. The archive test compares against literal bytes before reading them back, so a
 * matching error in writer and reader cannot hide a changed format.
 */
#include "common/length/ucnumber.h"

#include <gtest/gtest.h>

#include "common/length/testsupport/archivebytes.h"
#include "common/string/ucstring.h"

namespace {

TEST(UCNumber, Parsing) {
  struct Case {
    const char *text;
    int ok, number;
    const char *suffix;
  } cases[] = {
      {"12a", 1, 12, "A"}, {"007", 1, 7, ""},   {"9999", 1, 9999, ""}, {"1ZzZ", 1, 1, "ZZZ"},
      {"0A", 0, 0, ""},    {"A12", 0, 0, ""},   {"12-3", 0, 0, ""},    {"10000", 0, 0, ""},
      {"12ABCD", 0, 0, ""}, {"0", 0, 0, ""},    {"", 0, 0, ""},        {"12A3", 0, 0, ""},
      {"99999999999999", 0, 0, ""}, {"10000A", 0, 0, ""},
  };
  for (const Case &c : cases) {
    // Filled with 5X beforehand, so the comparisons below prove that a failed parse empties the
    // result.
    _ULNUMBER out{5, {'X', 0, 0, 0}};
    EXPECT_EQ(UCNumber::GetNumberFromString(out, c.text), c.ok) << c.text;
    EXPECT_EQ(out.number, c.number) << c.text;
    EXPECT_STREQ(out.suffix, c.suffix) << c.text;
    EXPECT_EQ(UCNumber::IsValid(c.text), c.ok);
  }
  UCNumber n(4);
  // A text that does not parse must leave the 4 in place.
  n.SetNumber("x");
  EXPECT_TRUE(n == 4);
  n.SetNumber("15b");
  UCString text;
  // The format pads only the number, so 15 prints as 015 and the suffix follows unchanged.
  n.GetNumber(text, "%03d");
  EXPECT_STREQ(text, "015B");
}

TEST(UCNumber, Ordering) {
  UCNumber a;
  EXPECT_TRUE(a.IsEmpty());
  a.SetNumber(12, "A");
  EXPECT_FALSE(a.IsEmpty());
  // An int compares as a number without a suffix, which puts 12A above 12 and below 13.
  EXPECT_TRUE(a > 12);
  EXPECT_TRUE(a < 13);
  EXPECT_TRUE(a != 12);
  EXPECT_TRUE(UCNumber(12) == 12);
  UCNumber b;
  b.SetNumber(12, "B");
  EXPECT_TRUE(a < b);
  EXPECT_TRUE(UCNumber(11) < a);
  // Adding moves the number and carries the suffix along: 12A + 3 is 15A.
  const UCNumber next = a + 3;
  EXPECT_EQ(next.number, 15);
  EXPECT_STREQ(next.suffix, "A");
  // AddSuffix replaces the old A instead of appending to it, and keeps the first three letters.
  a.AddSuffix("WXYZ");
  EXPECT_STREQ(a.suffix, "WXY");
  a.SetNumber(1, nullptr);
  EXPECT_TRUE(a.IsEmptySuffix());
}

TEST(UCNumber, SuffixCounting) {
  struct Case {
    const char *from;
    int step;
    const char *to;
  } cases[] = {
      {"A", 1, "B"},    {"Z", 1, "AA"},   {"Y", 3, "AB"},   {"AZ", 1, "BA"},  {"ZZ", 1, "AAA"},
      {"AAZ", 1, "ABA"}, {"AZZ", 1, "AAA"}, {"", 1, ""},     {"ABCD", 1, "ABCD"}, {"A", 26, "AA"},
  };
  for (const Case &c : cases) {
    UCString s(c.from);
    UCNumber::IncrementSuffix(s, c.step);
    EXPECT_STREQ(s, c.to) << c.from << " + " << c.step;
  }
  UCNumber n;
  n.SetNumber(3, "ZZ");
  n.IncrementSuffix(1);
  EXPECT_STREQ(n.suffix, "AAA");
}

TEST(UCNumber, ArchiveForm) {
  UCNumber n;
  // 258 is 0x0102, so its two low bytes differ and a wrong byte order would show in the stored
  // form.
  n.SetNumber(258, "AB");
  UCArchiveMem out(1, 0);
  n.WriteArchive(out);
  const ArchiveBytes want = {0, 0, 1, 2, 'A', 'B', 0, 0};
  ASSERT_EQ(StoredBytes(out), want);
  UCArchiveMem in(2, 0);
  LoadBytes(in, want);
  UCNumber back;
  back.ReadArchive(in);
  EXPECT_TRUE(back == n);

  // A damaged suffix without its terminator is cut to three bytes.
  UCArchiveMem bad(2, 0);
  LoadBytes(bad, {0, 0, 0, 7, 'W', 'X', 'Y', 'Z'});
  _ULNUMBER raw;
  bad >> raw;
  EXPECT_EQ(raw.number, 7);
  EXPECT_STREQ(raw.suffix, "WXY");
}

}  // namespace
