/*
 * Checks DrawString by looking at which pixels it inks, with one fixture font shared by the tests
 * so that shapes and widths are comparable. One test pins the shape to a golden text, and the
 * others compare two or more renderings with each other: across colour depths, alignments and
 * clipped positions. Images are drawn on and read while locked, and white counts as the empty
 * background throughout.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/offscreen/testsupport/offscreentest.h"
#include "common/offscreen/ucoffscreen.h"
#include "common/window/ucfont.h"
#include "platform/win/windows.h"
#include "platform/win/testsupport/fixturefont.h"
#include "platform/win/testsupport/goldentext.h"
#include "platform/win/windriver.h"

namespace {

class OffscreenText : public ::testing::Test {
 protected:
  void SetUp() override {
    m_font.Attach(qvTestFixtureFont(-16), 1);
    ASSERT_TRUE(m_font.IsValid());
  }
  // Measures the line's advance width, which may be wider than its ink. The old font goes back
  // into the context before the context is deleted, so that m_font is no longer selected anywhere.
  int TextWidth(const char *text) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, static_cast<HFONT>(m_font));
    SIZE s{0, 0};
    GetTextExtentPoint32A(dc, text, static_cast<int>(std::strlen(text)), &s);
    SelectObject(dc, old);
    DeleteDC(dc);
    return s.cx;
  }
  UCFont m_font;
};

std::string Joined(UCOffscreen &image) {
  std::string out;
  for (const std::string &row : Picture(image)) out += row + "\n";
  return out;
}

// The leftmost and rightmost inked columns; -1 for both when nothing is inked.
std::pair<int, int> InkColumns(UCOffscreen &image) {
  int first = -1, last = -1;
  for (int x = 0; x < image.GetWidth(); ++x)
    for (int y = 0; y < image.GetHeight(); ++y)
      if (image.Get24BitPixel(x, y) != 0xFFFFFF) {
        // Columns are the outer loop, so the first hit is the leftmost column and the last one to
        // overwrite is the rightmost.
        if (first < 0) first = x;
        last = x;
      }
  return {first, last};
}

TEST_F(OffscreenText, OneBitTextMatchesItsGolden) {
  LockedImage image(40, 22, 1);
  image->SetForeColor(DWORD{0});
  image->DrawString("Ag", RECT{2, 2, 38, 22}, m_font, 0);
  const std::string got = Joined(image.image);
  qvExpectGoldenText(got, "ucoffscreentext_test.txt");
}

TEST_F(OffscreenText, ColourTextInksTheSamePixelsInTheForeColour) {
  LockedImage mono(40, 22, 1), colour(40, 22, 32);
  mono->SetForeColor(DWORD{0});
  colour->SetForeColor(DWORD{RGB(200, 30, 90)});
  mono->DrawString("Ag", RECT{2, 2, 38, 22}, m_font, 0);
  colour->DrawString("Ag", RECT{2, 2, 38, 22}, m_font, 0);
  int ink = 0;
  for (int y = 0; y < 22; ++y)
    for (int x = 0; x < 40; ++x) {
      // The 1-bit image serves as the mask: a set bit demands the opaque fore colour, a clear one
      // the untouched white background.
      const DWORD want = mono->Get1BitPixel(x, y) ? 0xFF000000u | RGB(200, 30, 90) : 0xFFFFFFFFu;
      ASSERT_EQ(colour->Get32BitPixel(x, y), want) << x << "," << y;
      ink += mono->Get1BitPixel(x, y);
    }
  // Without a minimum of ink, two blank images would pass the comparison above.
  EXPECT_GT(ink, 10);
}

TEST_F(OffscreenText, AlignmentPlacesTheLine) {
  const int width = TextWidth("Ag");
  ASSERT_GT(width, 0);
  const int left = 5, right = 65;
  LockedImage l(70, 20, 8), c(70, 20, 8), r(70, 20, 8);
  for (UCOffscreen *img : {&l.image, &c.image, &r.image}) img->SetForeColor(DWORD{0});
  l->DrawString("Ag", RECT{left, 0, right, 20}, m_font, 0);
  c->DrawString("Ag", RECT{left, 0, right, 20}, m_font, 2);
  r->DrawString("Ag", RECT{left, 0, right, 20}, m_font, 1);
  const auto inkL = InkColumns(l.image), inkC = InkColumns(c.image), inkR = InkColumns(r.image);
  ASSERT_GE(inkL.first, left);
  EXPECT_LT(inkL.second, left + width);
  // The same ink moves as a whole: by the slack for right alignment, by half of it when centred.
  EXPECT_EQ(inkR.first - inkL.first, right - left - width);
  EXPECT_EQ(inkR.second - inkL.second, right - left - width);
  EXPECT_EQ(inkC.first - inkL.first, (right - left - width) / 2);
}

TEST_F(OffscreenText, ClipsToTheImageAndSkipsWhatCannotDraw) {
  // Placed partly outside: the pixels inside are those of the same text drawn where all of it shows.
  LockedImage cut(20, 20, 1), whole(40, 40, 1);
  cut->SetForeColor(DWORD{0});
  whole->SetForeColor(DWORD{0});
  // Both rectangles are 40 by 20, so the text is laid out alike. Here the first 7 columns and 3
  // rows fall outside, so pixel (0, 0) matches (7, 3) of the whole one, and the rectangle ends at
  // row 17.
  cut->DrawString("Ag", RECT{-7, -3, 33, 17}, m_font, 0);
  whole->DrawString("Ag", RECT{0, 0, 40, 20}, m_font, 0);
  int ink = 0;
  for (int y = 0; y < 17; ++y)
    for (int x = 0; x < 20; ++x) {
      ASSERT_EQ(cut->Get1BitPixel(x, y), whole->Get1BitPixel(x + 7, y + 3)) << x << "," << y;
      ink += cut->Get1BitPixel(x, y);
    }
  EXPECT_GT(ink, 0);

  // An empty text, an empty rectangle and an unlocked image leave the image as it was.
  LockedImage blank(30, 20, 24);
  blank->SetForeColor(DWORD{0});
  blank->DrawString("", RECT{0, 0, 30, 20}, m_font, 0);
  blank->DrawString(nullptr, RECT{0, 0, 30, 20}, m_font, 0);
  blank->DrawString("Ag", RECT{10, 0, 10, 20}, m_font, 0);
  // DrawString returns early when the lock count is 0; the image is locked again before its pixels
  // are read.
  blank->Unlock();
  blank->DrawString("Ag", RECT{0, 0, 30, 20}, m_font, 0);
  blank->Lock();
  EXPECT_EQ(InkColumns(blank.image), std::make_pair(-1, -1));
}

}  // namespace
