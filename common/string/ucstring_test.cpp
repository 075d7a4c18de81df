/*
 * Exercises UCString through its public interface with literal texts and tables of cases. The
 * CP932 constants have trail bytes equal to '\' or 'a', so a search, replacement or case change
 * that went byte by byte would give a wrong result. Errors are observed through CodeOf, which
 * turns a thrown UCException into its code. Allocation failure is forced by a countdown that has
 * to be reset afterwards.
 */
#include "common/string/ucstring.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "common/base/ucexception.h"
#include "common/string/ucwidestring.h"
#include "platform/ulw/ulmem.h"

namespace {

// CP932 texts: 0x955C and 0x835C end in '\', 0x8261 (full-width B) ends in 'a'.
const char kHyou[] = "\x95\x5c";
const char kSo[] = "\x83\x5c";
const char kFullB[] = "\x82\x61";

// Returns 0 when f throws nothing. An exception of another type passes through and fails the test.
int CodeOf(const std::function<void()> &f) {
  try {
    f();
  } catch (const UCException &e) {
    return e.GetErrorCode();
  }
  return 0;
}

TEST(String, AtReachesTheTerminatorAndNoFurther) {
  UCString s("abc");
  EXPECT_EQ(s.At(3), '\0');
  EXPECT_EQ(CodeOf([&] { s.At(4); }), 0x20010008);
  EXPECT_EQ(CodeOf([&] { s.At(-1); }), 0x20010008);
  s[1] = 'X';
  EXPECT_STREQ(s, "aXc");
}

TEST(String, NullAndCharacterAssignment) {
  UCString s("text");
  s = static_cast<const char *>(nullptr);
  EXPECT_TRUE(s.IsEmpty());
  EXPECT_STREQ(s.GetStr(), "");
  s = 'q';
  EXPECT_STREQ(s, "q");
  // The source is the string itself: "q" becomes "qq", then the text from offset 1, "q", is added
  // to make "qqq".
  s += s;
  s += s.GetStr() + 1;
  EXPECT_STREQ(s, "qqq");
  EXPECT_STREQ(UCString(nullptr), "");
}

TEST(String, MidCutsAtTheEnd) {
  UCString s("0123456789ab");
  EXPECT_STREQ(s.Mid(10, 5), "ab");
  EXPECT_STREQ(s.Mid(20, 5), "");
  EXPECT_STREQ(s.Mid(2, 3), "234");
}

TEST(String, GetStrIntoABufferAlwaysTerminates) {
  UCString s("abcdef");
  char buf[4];
  // Filled with 'x' so that a missing terminator would show.
  std::memset(buf, 'x', sizeof(buf));
  s.GetStr(buf, 4);
  EXPECT_STREQ(buf, "abc");
  // A double-byte character that does not fit whole is left out.
  UCString j((std::string("ab") + kHyou).c_str());
  j.GetStr(buf, 4);
  EXPECT_STREQ(buf, "ab");
  s.GetStr(nullptr, 4);
}

TEST(String, CaseChangesSkipDoubleByteCharacters) {
  UCString s((std::string("a") + kFullB + "b" + kHyou + "z").c_str());
  s.MakeUpper();
  EXPECT_STREQ(s, (std::string("A") + kFullB + "B" + kHyou + "Z").c_str());
  s.MakeLower();
  EXPECT_STREQ(s, (std::string("a") + kFullB + "b" + kHyou + "z").c_str());
}

TEST(String, FindHonoursCaseAndCharacterBoundaries) {
  UCString s("xxAB");
  EXPECT_EQ(s.Find("ab", 0, 0), 2);
  EXPECT_EQ(s.Find("ab", 0, 1), -1);
  // The only match is at 2, before the start position.
  EXPECT_EQ(s.Find("AB", 3), -1);
  EXPECT_EQ(s.Find("x", -5), 0);
  EXPECT_EQ(UCString().Find("", 0), -1);

  // The '\' inside 0x955C and the 'a' inside 0x8261 are not characters.
  UCString path((std::string(kHyou) + "\\" + kSo + "\\" + kFullB).c_str());
  // The bytes lie like this: 0x955C at 0 and 1, '\' at 2, 0x835C at 3 and 4, '\' at 5, 0x8261 at 6
  // and 7.
  EXPECT_EQ(path.Find("\\"), 2);
  EXPECT_EQ(path.ReverseFind("\\"), 5);
  EXPECT_EQ(path.Find("a", 0, 0), -1);
  EXPECT_EQ(path.Find("\\", 3), 5);
  EXPECT_EQ(path.Find(kSo), 3);
  // A lone lead byte does not match the first half of a character.
  EXPECT_EQ(path.Find("\x95"), -1);
  EXPECT_EQ(UCString("abab").ReverseFind("AB", 0), 2);
}

TEST(String, ReplaceWithNulReachesEveryCharacter) {
  UCString s("a|b|c|");
  s.Replace('|', '\0');
  // Compares 7 bytes, the six of the text and its terminator, since a string comparison would stop
  // at the first NUL.
  EXPECT_EQ(std::memcmp(s.GetStr(), "a\0b\0c\0", 7), 0);
}

TEST(String, ReplaceSkipsDoubleByteCharacters) {
  UCString s((std::string(kHyou) + "\\a\\" + kSo).c_str());
  s.Replace('\\', '/');
  EXPECT_STREQ(s, (std::string(kHyou) + "/a/" + kSo).c_str());

  UCString t((std::string(kSo) + "\\x\\\\").c_str());
  EXPECT_EQ(t.Replace("\\", "<>"), 1);
  EXPECT_STREQ(t, (std::string(kSo) + "<>x<><>").c_str());
  EXPECT_EQ(t.Replace("zz", "y"), 0);
  EXPECT_EQ(UCString("aaa").Replace("aa", "b"), 1);
  UCString n("aaa");
  n.Replace("aa", "b");
  EXPECT_STREQ(n, "ba");
}

TEST(String, ComparisonIsByCharacterCode) {
  UCString a("abc");
  EXPECT_EQ(a.Compare("abc"), 0);
  EXPECT_TRUE(a == "abc");
  EXPECT_TRUE(a != UCString("abd"));
  EXPECT_EQ(a.CompareNoCase("ABC"), 0);
  EXPECT_NE(a.Compare("ABC"), 0);
  // 0xB6 is a character of one byte, so its code is below 0x8140 although the byte itself is above
  // 0x81.
  EXPECT_TRUE(UCString("\xb6") < "\x81\x40");
  EXPECT_GT(a.Compare(static_cast<const char *>(nullptr)), 0);
}

TEST(String, ByteToString) {
  struct Case {
    int64_t bytes;
    const char *text;
  } cases[] = {
      {0, "0 byte"},
      {1023, "1023 byte"},
      {1024, " 1.0 KB"},
      {1536, " 1.5 KB"},
      {1048576, " 1.0 MB"},
      {int64_t(5) << 30, " 5.0 GB"},
      {int64_t(3) << 40, " 3.0 TB"},
  };
  UCString s;
  // 1023 and 1024 lie on either side of the first change of unit. One decimal in a width of 4
  // gives the leading space in " 1.0 KB".
  for (const Case &c : cases) {
    s.ByteToString(c.bytes);
    EXPECT_STREQ(s, c.text) << c.bytes;
  }
}

TEST(String, ConvertFileName) {
  struct Case {
    const char *in;
    int changed;
    std::string out;
  } cases[] = {
      {"  a:b.txt  ", 1, "abtxt"},
      {"abc", 0, "abc"},
      {"   ", 1, ""},
      {"<*?|\"/>", 1, ""},
      {"\x95\x5c.\x83\x5c", 1, "\x95\x5c\x83\x5c"},  // the trail 0x5C stays
      {" \x95\x5c ", 1, "\x95\x5c"},
  };
  for (const Case &c : cases) {
    UCString s(c.in);
    // The call edits s in place, so the next check reads the text it left.
    EXPECT_EQ(s.ConvertFileName(), c.changed) << c.in;
    EXPECT_EQ(std::string(s.GetStr()), c.out) << c.in;
  }
}

TEST(String, NumbersAndFormatting) {
  UCString s;
  s.SetNumber(42, "%05d");
  EXPECT_STREQ(s, "00042");
  s.AddNumber(1.5, "/%.2f");
  EXPECT_STREQ(s, "00042/1.50");
  s.Format("%s-%d", "x", 7);
  EXPECT_STREQ(s, "x-7");
  // The arguments point into the very block that the call replaces.
  s.Format("%s%s", s.GetStr(), s.GetStr());
  EXPECT_STREQ(s, "x-7x-7");
  EXPECT_EQ(UCString("-12x").GetINT32(), -12);
  EXPECT_EQ(UCString("99999999999").GetINT32(), INT32_MAX);
  EXPECT_EQ(UCString().GetINT32(), 0);
  EXPECT_DOUBLE_EQ(UCString(" 2.25").GetDOUBLE(), 2.25);
  EXPECT_FLOAT_EQ(UCString("0.1").GetFLOAT(), 0.1f);

  struct Case {
    const char *text;
    int number;
  } cases[] = {{"", 1}, {"-1.5", 1}, {"12", 1}, {"1-2", 0}, {"1a", 0}, {"\x82\x4f", 0}};
  // 0x824F is the full-width digit 0, which IsNumber rejects as a double-byte character.
  for (const Case &c : cases) EXPECT_EQ(UCString(c.text).IsNumber(), c.number) << c.text;
}

TEST(String, LengthAndPascalForms) {
  UCString s("abc");
  // Widens the block but not the text: the NUL after "abc" still ends it, until "de" is written
  // over that NUL and the byte behind it.
  s.SetLength(5);
  EXPECT_EQ(s.GetLength(), 3);
  std::memcpy(s.GetStr() + 3, "de", 2);
  EXPECT_STREQ(s, "abcde");
  s.SetLength(2);
  EXPECT_STREQ(s, "ab");

  const char *p = s.GetPascal();
  EXPECT_EQ(p[0], 2);
  EXPECT_EQ(std::string(p + 1, 2), "ab");
  // The length byte 3 takes "xyz" and leaves out the 'w'.
  char in[] = "\x03xyzw";
  s.SetPascal(in);
  EXPECT_STREQ(s, "xyz");

  // 300 does not fit in the length byte, so GetPascal stores 255 and copies 255 bytes, 256 in all.
  UCString big(std::string(300, 'a').c_str());
  char out[260];
  big.GetPascal(out);
  EXPECT_EQ(static_cast<unsigned char>(out[0]), 255);
}

TEST(String, IsDoubleByteAndRemove) {
  UCString s((std::string("a") + kHyou).c_str());
  EXPECT_EQ(s.IsDoubleByte(0), 0);
  EXPECT_NE(s.IsDoubleByte(1), 0);
  // Index 2 is the trail byte, and either half of the character answers yes. Index 3 is the
  // terminator, hence 0.
  EXPECT_NE(s.IsDoubleByte(2), 0);
  EXPECT_EQ(s.IsDoubleByte(3), 0);
  EXPECT_STREQ(Remove(UCString("abcdef"), 2, 4), "abef");
  EXPECT_STREQ(Remove(UCString("abc"), 1, 99), "a");
  EXPECT_STREQ("x" + UCString("y") + 'z', "xyz");
  EXPECT_STREQ('w' + UCString("v"), "wv");
}

TEST(String, FailedAllocationThrowsError8AndKeepsTheText) {
  UCString s("keep");
  // With the countdown at 0, the allocation inside += fails. It is set to -1 straight after,
  // before the checks, so that later allocations are not hit.
  ulSetAllocFailureCountdownForTest(0);
  int code = CodeOf([&] { s += "more"; });
  ulSetAllocFailureCountdownForTest(-1);
  EXPECT_EQ(code, 8);
  EXPECT_STREQ(s, "keep");
}

TEST(String, ConvertAnsiToWide) {
  // Starts with text, so that converting an empty string can be seen to clear it.
  UCWideString w(u"old");
  EXPECT_EQ(UCString().ConvertAnsiToWide(w), 1);
  EXPECT_TRUE(w.IsEmpty());
  EXPECT_EQ(UCString("a\x95\x5c").ConvertAnsiToWide(w), 1);
  EXPECT_EQ(std::u16string(w.GetStr()), u"a\u8868");
}

}  // namespace
