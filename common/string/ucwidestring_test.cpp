/*
 * Checks the wide string through its public methods, from assignment and search to conversion,
 * formatting and failed allocation. Text copies the content into a std::u16string, so that
 * comparisons look at units and not at pointers. Tests of thrown errors catch UCException and
 * compare its code. The allocation test changes allocator state outside the string and has to set
 * it back.
 */
#include "common/string/ucwidestring.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "common/base/ucexception.h"
#include "platform/ulw/ulmem.h"

namespace {

std::u16string Text(const UCWideString &w) { return std::u16string(w.GetStr()); }

TEST(WideString, AssignmentAndAccess) {
  UCWideString w(u"abc");
  w = static_cast<const char16_t *>(nullptr);
  EXPECT_EQ(Text(w), u"abc");
  // Index 3 is the terminator of "abc", the last index At accepts; 4 throws.
  EXPECT_EQ(w.At(3), 0);
  int code = 0;
  try {
    w.At(4);
  } catch (const UCException &e) {
    code = e.GetErrorCode();
  }
  EXPECT_EQ(code, 0x20010008);
  EXPECT_EQ(w.GetAt(-1), 0);
  EXPECT_EQ(w.GetAt(3), 0);
  w.SetAt(u'X', 1);
  // SetAt does not reach the terminator, so this write is ignored.
  w.SetAt(u'Y', 3);
  EXPECT_EQ(Text(w), u"aXc");
  w = u"";
  EXPECT_TRUE(w.IsEmpty());
  EXPECT_NE(w.GetStr(), nullptr);
  EXPECT_EQ(w.At(0), 0);

  w = "\x95\x5c";
  w += 'a';
  w += u'\u3042';
  w += UCString("\xb6");
  // Appending the string to itself resizes the block being read; the 4 units must come out twice.
  w += w;
  EXPECT_EQ(Text(w), u"\u8868a\u3042\uff76\u8868a\u3042\uff76");
  EXPECT_EQ(w.GetLength(), 8);
  EXPECT_EQ(Text(UCWideString(u"x") + u"y" + UCWideString(u"z")), u"xyz");
}

TEST(WideString, SearchCompareAndMid) {
  UCWideString w(u"Font FONT");
  EXPECT_EQ(w.Find(u"font", 0, 0), 0);
  EXPECT_EQ(w.Find(u"font", 1, 0), 5);
  EXPECT_EQ(w.Find(u"font", 0, 1), -1);
  EXPECT_EQ(w.ReverseFind(u"FONT", 1), 5);
  EXPECT_EQ(w.Find(nullptr, 0, 1), -1);
  // An empty text finds nothing, not even an empty search text.
  EXPECT_EQ(UCWideString().Find(u"", 0, 1), -1);
  EXPECT_EQ(w.CompareNoCase(u"font font"), 0);
  EXPECT_EQ(w.Compare(u"Font FONT"), 0);
  EXPECT_EQ(w.Compare(u"Font FONTS"), -1);
  EXPECT_EQ(UCWideString().Compare(nullptr), 0);
  EXPECT_TRUE(w > u"A");

  EXPECT_EQ(Text(w.Mid(5)), u"FONT");
  // The negative start becomes 0 without shortening the count, so two units come back.
  EXPECT_EQ(Text(w.Mid(-3, 2)), u"Fo");
  EXPECT_EQ(Text(w.Mid(7, 99)), u"NT");
  EXPECT_TRUE(w.Mid(9, 1).IsEmpty());
  w.Replace(u' ', u'_');
  w.MakeLower();
  EXPECT_EQ(Text(w), u"font_font");
}

TEST(WideString, ConvertToUTF8AppendsUnitByUnit) {
  UCString out("x");
  UCWideString(u"\u00e9\u3042A").ConvertToUTF8(out);
  EXPECT_STREQ(out, "x\xc3\xa9\xe3\x81\x82" "A");
  out.Empty();
  // U+1F600 is the pair D83D DE00. Each half becomes three bytes, six in all, where standard UTF-8
  // has four.
  UCWideString(u"\U0001F600").ConvertToUTF8(out);
  EXPECT_STREQ(out, "\xed\xa0\xbd\xed\xb8\x80");
}

TEST(WideString, ConvertWideToAnsiReportsTheDefaultButKeepsTheText) {
  UCString out("old");
  // U+00E9 becomes '?', which gives 0, yet the converted text still replaces "old".
  EXPECT_EQ(UCWideString(u"\u8868\u00e9").ConvertWideToAnsi(out), 0);
  EXPECT_STREQ(out, "\x95\x5c?");
  // The second byte of the first character equals a backslash; the real backslash after it must
  // remain a separate character.
  EXPECT_EQ(UCWideString(u"\u30bd\\").ConvertWideToAnsi(out), 1);
  EXPECT_STREQ(out, "\x83\x5c\\");
  EXPECT_EQ(UCWideString().ConvertWideToAnsi(out), 1);
  EXPECT_TRUE(out.IsEmpty());
}

TEST(WideString, StaticConversionsIntoBuffers) {
  char16_t wide[4];
  EXPECT_EQ(UCWideString::ConvertAnsiToWide(wide, "a\x95\x5c", 4), 3);
  EXPECT_EQ(std::u16string(wide), u"a\u8868");
  EXPECT_EQ(UCWideString::ConvertAnsiToWide(wide, "abcd", 4), 0);
  EXPECT_EQ(wide[0], 0);
  EXPECT_EQ(UCWideString::ConvertAnsiToWide(wide, "", 4), 1);

  char ansi[4];
  EXPECT_EQ(UCWideString::ConvertWideToAnsi(ansi, u"\u8868a", 4), 1);
  EXPECT_STREQ(ansi, "\x95\x5c" "a");
  EXPECT_EQ(UCWideString::ConvertWideToAnsi(ansi, u"\ufeff", 4), 0);
  EXPECT_STREQ(ansi, "?");
  // Needs 5 bytes with the terminator, so the buffer is left empty, unlike after the replaced
  // character above.
  EXPECT_EQ(UCWideString::ConvertWideToAnsi(ansi, u"\u8868\u8868", 4), 0);
  EXPECT_STREQ(ansi, "");
  EXPECT_EQ(UCWideString::ConvertWideToAnsi(ansi, nullptr, 4), 1);
}

TEST(WideString, SwapEndian) {
  UCWideString w(u"\u1234A");
  w.SwapEndian();
  EXPECT_EQ(Text(w), u"\u3412\u4100");
  UCWideString::SwapWideCharEndian(nullptr);
  UCWideString().SwapEndian();
}

TEST(WideString, Format) {
  UCWideString w;
  w.Format(u"%s|%5s|%-3s|%.1s|%hs|%c|%d|%04x|%.2f|%%", u"\u3042", u"ab", u"c", u"xyz", "\x95\x5c", u'Z', -7, 255u,
           1.5);
  EXPECT_EQ(Text(w), u"\u3042|   ab|c  |x|\u8868|Z|-7|00ff|1.50|%");
  // The '*' takes 3 as width, so 1 prints as "  1", directly followed by 1099511627776, which is 2
  // to the power 40.
  w.Format(u"%*d%lld", 3, 1, static_cast<long long>(1) << 40);
  EXPECT_EQ(Text(w), u"  11099511627776");
}

TEST(WideString, FailedAllocationThrowsTheReportedCode) {
  UCWideString w(u"keep");
  // Set only after the string is built, so that the allocation in += is the one that fails.
  ulSetAllocFailureCountdownForTest(0);
  int code = 0;
  try {
    w += u"more";
  } catch (const UCException &e) {
    code = e.GetErrorCode();
  }
  // Must be restored before other code allocates.
  ulSetAllocFailureCountdownForTest(-1);
  EXPECT_EQ(code, 8);
  // The fields change only after the resize succeeds, so the text is intact.
  EXPECT_EQ(Text(w), u"keep");
}

}  // namespace
