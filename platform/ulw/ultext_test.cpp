/*
 * Checks the text helpers against fixed byte strings, string tables made up for the tests, and the
 * loaded library itself. The byte literals and expected offsets hold for code page 932, which no
 * test sets. The UI language is shared by the whole process, so tests that change it put English
 * back at the end.
 */
#include "platform/ulw/ultext.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(UlText, DoubleByteScanSeesTrailByte5C) {
  // "a" + 表 (0x95 0x5C) + "\" + ｱ (half-width, single byte) + ソ (0x83 0x5C) + "b"
  const char text[] = "a\x95\x5C\\\xB1\x83\x5C" "b";
  // Nine entries for eight bytes: the last index is the terminator. Indexes 2 and 3 hold the same
  // byte, 0x5C, but only the first follows a lead byte.
  const int expected[] = {0, 1, 2, 0, 0, 1, 2, 0, 0};
  for (int i = 0; i < static_cast<int>(sizeof(expected) / sizeof(expected[0])); ++i)
    EXPECT_EQ(ulIsDoubleByteCheckEx(text, i), expected[i]) << "index " << i;
}

TEST(UlText, LeadByteAtTheEndIsASingleByte) {
  // The terminator is no trail byte, so a lead byte just before it counts as single.
  EXPECT_EQ(ulIsDoubleByteCheckEx("ab\x95", 2), 0);
  EXPECT_EQ(ulIsDoubleByteCheckEx("ab", 5), 0);
  EXPECT_EQ(ulIsDoubleByteCheckEx(nullptr, 0), 0);
}

TEST(UlText, OnlyNumberString) {
  const struct {
    const char *text;
    BOOL result;
  } cases[] = {{"0123", TRUE}, {"7", TRUE}, {"", FALSE}, {"12a", FALSE}, {"-1", FALSE}, {" 1", FALSE}, {nullptr, FALSE}};
  for (const auto &c : cases) EXPECT_EQ(ulIsOnlyNumberString(c.text), c.result) << (c.text ? c.text : "null");
}

class UlStringTable : public ::testing::Test {
 protected:
  HMODULE module = reinterpret_cast<HMODULE>(0x1234);
  void SetUp() override {
    // These arrays die when SetUp returns, so the tests rely on registration having copied the
    // entries.
    const ULSTRINGENTRY en[] = {{1, "One"}, {2, "Two"}};
    // Id 2 is left out so that loading it in Japanese has to fall back.
    const ULSTRINGENTRY ja[] = {{1, "\x88\xEA"}};  // 一
    const ULSTRINGENTRY other[] = {{1, "Selector three"}};
    ulRegisterStringTable(module, LANG_ID_ENGLISH, 0, en, 2);
    ulRegisterStringTable(module, LANG_ID_JAPANESE, 0, ja, 1);
    ulRegisterStringTable(module, LANG_ID_ENGLISH, 3, other, 1);
  }
  void TearDown() override {
    ulUnregisterStringTables(module);
    ulSetUILanguage(LANG_ID_ENGLISH);
  }
};

TEST_F(UlStringTable, LoadsByLanguageAndSelectorFallingBackToEnglish) {
  char buffer[32];
  ulSetUILanguage(LANG_ID_JAPANESE);
  EXPECT_EQ(ulLoadString(module, 1, 0, buffer, sizeof(buffer)), 2);
  EXPECT_STREQ(buffer, "\x88\xEA");
  EXPECT_EQ(ulLoadString(module, 2, 0, buffer, sizeof(buffer)), 3);
  EXPECT_STREQ(buffer, "Two");
  ulSetUILanguage(LANG_ID_ENGLISH);
  ulLoadString(module, 1, 3, buffer, sizeof(buffer));
  EXPECT_STREQ(buffer, "Selector three");
}

TEST_F(UlStringTable, MissingTextGivesEmptyBufferAndLongTextIsCutOnACharacter) {
  // Filled beforehand, so an empty result proves that the call wrote the terminator.
  char buffer[8] = "junk";
  EXPECT_EQ(ulLoadString(module, 99, 0, buffer, sizeof(buffer)), 0);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(ulLoadString(reinterpret_cast<HMODULE>(0x99), 1, 0, buffer, sizeof(buffer)), 0);

  const ULSTRINGENTRY en[] = {{5, "ab\x95\x5C\x95\x5C"}};  // the cut must not split 表
  ulRegisterStringTable(module, LANG_ID_ENGLISH, 0, en, 1);
  // Four bytes fit beside the terminator: "ab" and one whole double-byte character.
  char small[5];
  EXPECT_EQ(ulLoadString(module, 5, 0, small, sizeof(small)), 4);
  EXPECT_STREQ(small, "ab\x95\x5C");
  // Three bytes fit, but the third would be a lone 0x95, so only two are copied.
  char smaller[4];
  EXPECT_EQ(ulLoadString(module, 5, 0, smaller, sizeof(smaller)), 2);
  EXPECT_STREQ(smaller, "ab");
}

TEST(UlText, SystemMessagesInBothLanguages) {
  char buffer[256];
  ulSetUILanguage(LANG_ID_ENGLISH);
  EXPECT_GT(ulFormatSystemMessage(8, buffer, sizeof(buffer)), 0);
  EXPECT_STREQ(buffer, "There is not enough memory to complete the operation.");
  ulSetUILanguage(LANG_ID_JAPANESE);
  EXPECT_GT(ulFormatSystemMessage(8, buffer, sizeof(buffer)), 0);
  // Plain char may be signed, and 0x83 would then compare as a negative number.
  EXPECT_EQ(static_cast<unsigned char>(buffer[0]), 0x83u);  // メ
  EXPECT_EQ(ulFormatSystemMessage(0x20010008, buffer, sizeof(buffer)), 0);
  EXPECT_STREQ(buffer, "");
  ulSetUILanguage(LANG_ID_ENGLISH);
}

TEST(UlText, ModuleHandles) {
  HMODULE self = ulGetModuleHandle(reinterpret_cast<const void *>(&ulLoadString));
  EXPECT_NE(self, nullptr);
  EXPECT_NE(self, ulGetModuleHandle(nullptr));
  char path[MAX_PATH];
  ASSERT_GT(ulGetModuleFileName(self, path, sizeof(path)), 0);
  // Only the file name is matched, as the directory varies; renaming the library means changing
  // this text.
  EXPECT_NE(std::strstr(path, "libulwUtl.so"), nullptr) << path;
  ASSERT_GT(ulGetModuleFileName(ulGetModuleHandle(nullptr), path, sizeof(path)), 0);
  EXPECT_NE(std::strstr(path, "test_ulwUtl"), nullptr) << path;
}

}  // namespace
