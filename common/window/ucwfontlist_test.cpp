#include "common/window/ucwfontlist.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/ulw/ultext.h"

namespace {

constexpr const char *kJapaneseUI = "\x82\x6C\x82\x72 \x82\x6F\x83\x53\x83\x56\x83\x62\x83\x4E";

class FontListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const WinDriverFontFamily families[] = {
        {"Mincho", SHIFTJIS_CHARSET, true, 0},
        {"Gothic Bold", ANSI_CHARSET, false, FW_BOLD},
        {"Gothic", ANSI_CHARSET, false, 0},
        {"Gothic", ANSI_CHARSET, false, 0},  // listed twice by the system
        {"Tahoma", ANSI_CHARSET, false, 0},
        {kJapaneseUI, SHIFTJIS_CHARSET, false, 0},
        {"Quillvessel-PGA W3", SHIFTJIS_CHARSET, false, 0},
        {"Quillvessel-GA", SHIFTJIS_CHARSET, false, 0},
        {"Quillvessel-GT", SHIFTJIS_CHARSET, false, 0},
        {"Quillvessel-TN", SHIFTJIS_CHARSET, false, 0},
        {"Quillvessel-EXP", SHIFTJIS_CHARSET, false, 0},
    };
    winDriverSetFontFamilies(families, static_cast<int>(std::size(families)), false);
    ulSetUILanguage(1033);
  }
  void TearDown() override {
    winDriverClearFontFamilies();
    ulSetUILanguage(1033);
  }
  static LOGFONTA described(HFONT f) {
    LOGFONTA lf{};
    GetObjectA(f, sizeof lf, &lf);
    DeleteObject(f);
    return lf;
  }
  static std::string face(const UCWFontList &list, int i) { return list.GetAt(i).faceName; }
};

TEST_F(FontListTest, OneSortedEntryPerFaceWithItsVerticalTwin) {
  UCWFontList list;
  ASSERT_TRUE(list.Enumerate(UCWFontList::kWithVertical));
  ASSERT_EQ(list.GetSize(), 10);
  EXPECT_EQ(face(list, 0), "Gothic");
  EXPECT_EQ(face(list, 1), "Gothic Bold");
  const int mincho = list.FindFont("Mincho");
  EXPECT_EQ(face(list, mincho), "Mincho");
  EXPECT_EQ(list.GetAt(mincho).hasVertical, 1);
  EXPECT_STREQ(list.GetAt(mincho).vertical.lfFaceName, "@Mincho");
  EXPECT_EQ(list.GetAt(0).hasVertical, 0);
  // Without the far-east sets only the Western faces stay.
  ASSERT_TRUE(list.Enumerate(UCWFontList::kSkipFarEastSets));
  EXPECT_EQ(list.GetSize(), 3);
  EXPECT_EQ(list.GetAt(list.FindFont("Mincho")).hasVertical, 0);
}

TEST_F(FontListTest, FacesAreFoundByPrefixOrFallBackToTheUIFace) {
  UCWFontList list;
  ASSERT_TRUE(list.Enumerate(UCWFontList::kWithVertical));
  struct Case {
    WORD language;
    const char *asked;
    std::string found;
  } cases[] = {
      {1033, "Goth", "Gothic"},  // the first of the faces it begins
      {1033, "Gothic B", "Gothic Bold"},
      {1033, "Missing", "Tahoma"},
      {1041, "Missing", kJapaneseUI},
  };
  for (const Case &c : cases) {
    ulSetUILanguage(c.language);
    EXPECT_EQ(face(list, list.FindFont(c.asked)), c.found) << c.asked;
  }
}

TEST_F(FontListTest, FontsTakeTheSizeStyleAndDirection) {
  UCWFontList list;
  ASSERT_TRUE(list.Enumerate(UCWFontList::kWithVertical));
  LOGFONTA lf = described(list.CreateFont("Gothic", 12, 1, 0, 1, 0, 1, 600));
  EXPECT_EQ(lf.lfHeight, -100);
  EXPECT_EQ(lf.lfWeight, FW_BOLD);
  EXPECT_EQ(lf.lfUnderline, 1);
  EXPECT_EQ(lf.lfEscapement, 0);  // asked vertical, but the face has no "@" family
  EXPECT_STREQ(lf.lfFaceName, "Gothic");
  lf = described(list.CreateFont("Mincho", 9, 0, 1, 0, 1, 1, 96));
  EXPECT_EQ(lf.lfHeight, -12);
  EXPECT_EQ(lf.lfEscapement, 2700);
  EXPECT_EQ(lf.lfItalic, 1);
  EXPECT_EQ(lf.lfStrikeOut, 1);
  EXPECT_STREQ(lf.lfFaceName, "@Mincho");
  EXPECT_EQ(UCWFontList::GetStandardSize(0), 1);
  EXPECT_EQ(UCWFontList::GetStandardSize(18), 20);
  EXPECT_EQ(UCWFontList::GetStandardSize(26), 72);
}

TEST_F(FontListTest, ProductFontsNeedAJapaneseSystem) {
  UCWFontList list;
  ASSERT_TRUE(list.Enumerate(UCWFontList::kWithVertical));
  EXPECT_TRUE(list.HasExpFont());
  EXPECT_FALSE(list.HasDefaultTextFont());
  EXPECT_FALSE(list.HasProductFonts());
  ulSetUILanguage(1041);
  EXPECT_FALSE(list.HasProductFonts());  // decided once for the process
}

TEST_F(FontListTest, AFailedEnumerationLeavesAnEmptyCatalogueThatMakesNoFont) {
  UCWFontList list;
  ASSERT_TRUE(list.Enumerate(0));
  winDriverSetFontFamilies(nullptr, 0, true);
  EXPECT_FALSE(list.Enumerate(UCWFontList::kWithVertical));
  EXPECT_EQ(list.GetSize(), 0);
  EXPECT_EQ(list.FindFont("Gothic"), 0);
  EXPECT_EQ(list.CreateFont("Gothic", 12, 0, 0, 0, 0, 0, 96), nullptr);
}

}  // namespace
