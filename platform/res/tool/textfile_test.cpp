/*
 * Checks the text table functions on small tables written in the code: the exact bytes produced,
 * which parts of a line are kept or resolved, the wording of each refusal, and the conversion to
 * UTF-16.
 */
#include "platform/res/tool/textfile.h"

#include <gtest/gtest.h>

namespace qvrc {
namespace {

TEST(TextTable, JapaneseLineBecomesItsCP932Bytes) {
  std::string out, error;
  ASSERT_TRUE(ConvertTextTable("1 \"フルカラー画像以外は開くことができません！\"\n", "ja.txt", out, error)) << error;
  EXPECT_EQ(out,
            "1 \"\x83\x74\x83\x8B\x83\x4A\x83\x89\x81\x5B\x89\xE6\x91\x9C\x88\xC8\x8A\x4F\x82\xCD\x8A\x4A\x82\xAD"
            "\x82\xB1\x82\xC6\x82\xAA\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\x81\x49\"\n");
}

TEST(TextTable, KeepsCommentsEscapesAndLineEndsDropsTheMark) {
  std::string out, error;
  ASSERT_TRUE(ConvertTextTable("\xEF\xBB\xBF// note\r\n  7\t\"a\\tb\" trailing\r\n", "t.txt", out, error)) << error;
  // Only the mark is gone. The escape is still a backslash and a t, because this function leaves
  // resolving to the table's reader.
  EXPECT_EQ(out, "// note\r\n  7\t\"a\\tb\" trailing\r\n");
}

TEST(TextTable, EntriesResolveEscapesAndKeepBackslashTrailBytes) {
  std::vector<TextEntry> entries;
  std::string error;
  // ソ and 表 end in the byte 0x5C in CP932; only the written escapes are resolved.
  ASSERT_TRUE(ReadTextEntries("5 \"ソ\\n表\\x\\\\\"\n// c\n6 \"one\" \"two\"\n", "t.txt", entries, error)) << error;
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].id, 5u);
  // In order: ソ, the resolved line feed, 表, the unknown escape \x left as it was, and one
  // backslash from the written pair.
  EXPECT_EQ(entries[0].text, "\x83\x5C\n\x95\x5C\\x\\");
  EXPECT_EQ(entries[1].id, 6u);
  EXPECT_EQ(entries[1].text, "one\" \"two");
}

TEST(TextTable, RefusesWhatTheProgramCouldNotRead) {
  struct Case {
    const char *text;
    const char *message;
  } cases[] = {
      {"1 \"ok\"\n2 \"caf\xC3\xA9\"\n", "t.txt:2: the character U+00E9 '\xC3\xA9' has no CP932 form"},
      {"1 \"a\"\n\n1 \"b\"\n", "t.txt:3: id 1 is defined twice (first at line 1)"},
      {"0 \"zero\"\n", "t.txt:1: the id \"0\" is not a number from 1 to 65535"},
      {"70000 \"big\"\n", "t.txt:1: the id \"70000\" is not a number from 1 to 65535"},
      {"5\"glued\"\n", "t.txt:1: the id \"5\"glued\"\" is not a number from 1 to 65535"},
      {"9 \"open\n", "t.txt:1: id 9 has no text between two double quotes"},
      {"3 \"bad \xFF byte\"\n", "t.txt:1: byte 8 is not UTF-8"},
  };
  for (const Case &c : cases) {
    // The preset value shows that a refused table leaves the caller's output untouched, even when
    // an earlier line was good.
    std::string out = "kept", error;
    std::vector<TextEntry> entries;
    EXPECT_FALSE(ConvertTextTable(c.text, "t.txt", out, error)) << c.text;
    EXPECT_EQ(error, c.message);
    EXPECT_EQ(out, "kept");
    // Cleared so that the next comparison can only pass on the message ReadTextEntries itself
    // sets.
    error.clear();
    EXPECT_FALSE(ReadTextEntries(c.text, "t.txt", entries, error)) << c.text;
    EXPECT_EQ(error, c.message);
  }
}

TEST(TextTable, Utf16KeepsCharactersBeyondTheBasicPlane) {
  std::u16string out;
  std::string error;
  ASSERT_TRUE(ConvertToUtf16("A\xC3\xA9\xE8\xA1\xA8\xF0\x9F\x98\x80", out, error));
  // The last character takes four bytes in UTF-8 and two units here, the pair 0xD83D 0xDE00.
  EXPECT_EQ(out, std::u16string(u"A\u00E9\u8868\U0001F600"));
  EXPECT_FALSE(ConvertToUtf16("\xC0\x80", out, error));  // an overlong NUL
  EXPECT_EQ(error, "byte 1 is not UTF-8");
}

}  // namespace
}  // namespace qvrc
