/*
 * Checks how points and style bits become a font description, and which fonts outlive the object
 * that holds them. The driver's DPI is raised to 144 for part of the first test and must be set
 * back to 96, because it is kept outside the font class.
 */
#include <gtest/gtest.h>

#include "common/window/ucfont.h"
#include "platform/win/windriver.h"

namespace {

TEST(Font, DescriptionFromPointsAndStyle) {
  LOGFONTA lf;
  // Style 3 is bold plus italic, and 12 * 96 / 72 gives the height of 16.
  UCFont::GetLogFont(lf, nullptr, "MS UI Gothic", 12, 3);
  EXPECT_EQ(lf.lfHeight, -16);
  EXPECT_EQ(lf.lfWeight, 700);
  EXPECT_EQ(lf.lfItalic, 1);
  EXPECT_EQ(lf.lfUnderline, 0);
  EXPECT_EQ(lf.lfQuality, 1);
  EXPECT_EQ(lf.lfPitchAndFamily, 0x32);
  EXPECT_STREQ(lf.lfFaceName, "MS UI Gothic");
  UCFont::GetLogFont(lf, nullptr, "x", 12, 4);
  EXPECT_EQ(lf.lfWeight, 400);
  EXPECT_EQ(lf.lfUnderline, 1);
  winDriverSetDpi(144);
  UCFont::GetLogFont(lf, nullptr, "x", 9, 0);
  EXPECT_EQ(lf.lfHeight, -18);
  UCFont::GetLogFont(lf, nullptr, "x", 7, 0);
  EXPECT_EQ(lf.lfHeight, -14);  // 13.5 rounds away from zero
  winDriverSetDpi(96);
  // The simplified Chinese character set of a context becomes the ANSI one.
  HDC dc = CreateCompatibleDC(nullptr);
  HFONT chinese = CreateFontA(-12, 0, 0, 0, 400, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, "x");
  // The character set is read from the context, so the font has to be selected first.
  HGDIOBJ old = SelectObject(dc, chinese);
  UCFont::GetLogFont(lf, dc, "x", 12, 0);
  EXPECT_EQ(lf.lfCharSet, 0);
  // A font cannot be deleted properly while it is selected.
  SelectObject(dc, old);
  DeleteObject(chinese);
  DeleteDC(dc);
}

TEST(Font, OwnedFontsGoOnReleaseReferredOnesStay) {
  HFONT a = CreateFontA(-12, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "a");
  HFONT b = CreateFontA(-12, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "b");
  {
    UCFont f;
    f.Attach(a, 1);
    f.Attach(b, 0);  // the owned font goes
    // Type 0 means the handle no longer names an object.
    EXPECT_EQ(GetObjectType(a), 0u);
    f.Attach(nullptr, 0);
    EXPECT_EQ(static_cast<HFONT>(f), b);
  }
  EXPECT_EQ(GetObjectType(b), static_cast<DWORD>(OBJ_FONT));  // only referred to
  UCFont made;
  made.Create(nullptr, "face", 0, 10, 1);
  ASSERT_TRUE(made.IsValid());
  LOGFONTA lf;
  GetObjectA(made, sizeof lf, &lf);
  EXPECT_EQ(lf.lfWeight, 700);
  DeleteObject(b);
}

}  // namespace
