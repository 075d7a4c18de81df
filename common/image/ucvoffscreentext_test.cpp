#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/image/testsupport/transformtestutil.h"
#include "common/window/ucfont.h"
#include "platform/win/windows.h"
#include "platform/win/testsupport/fixturefont.h"
#include "platform/win/testsupport/goldentext.h"
#include "platform/win/windriver.h"

namespace {

class DrawStringTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_font.Attach(qvTestFixtureFont(-16), 1);
    ASSERT_TRUE(m_font.IsValid());
  }
  SIZE Extent(const char *text) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, static_cast<HFONT>(m_font));
    SIZE s{0, 0};
    GetTextExtentPoint32A(dc, text, int(std::strlen(text)), &s);
    SelectObject(dc, old);
    DeleteDC(dc);
    return s;
  }
  UCFont m_font;
};

// Rows of '#' and '.' from a 1-bit image.
std::string Picture(UCVOffscreen *image) {
  const Snapshot s = Snap(image, Native);
  std::string out;
  for (int y = 0; y < s.h; ++y) {
    for (int x = 0; x < s.w; ++x) out += s.at(x, y, 0) ? '#' : '.';
    out += '\n';
  }
  return out;
}

TEST_F(DrawStringTest, OneBitImageMatchesItsGolden) {
  ImagePtr image(NewImage(1, 40, 24));
  image->DrawString("Ag", RECT{2, 2, 38, 22}, m_font, 0xFF000000, 0, 3);
  const std::string got = Picture(image.get());
  qvExpectGoldenText(got, "ucvoffscreentext_test.txt");
}

TEST_F(DrawStringTest, PlacementFitAndClipping) {
  const SIZE e = Extent("Ag");
  ASSERT_GT(e.cx, 0);
  // Centred in 100 x 20 at (10, 10): the ink lies inside the text's box at the centred place.
  ImagePtr image(NewImage(1, 130, 40));
  image->DrawString("Ag", RECT{10, 10, 110, 30}, m_font, 0xFF000000, 2, 2);
  const Snapshot s = Snap(image.get(), Native);
  const int x0 = 10 + (100 - e.cx) / 2, y0 = 10 + (20 - e.cy) / 2;
  int ink = 0;
  for (int y = 0; y < s.h; ++y)
    for (int x = 0; x < s.w; ++x)
      if (s.at(x, y, 0)) {
        ++ink;
        EXPECT_TRUE(x >= x0 && x < x0 + e.cx && y >= y0 && y < y0 + e.cy) << x << "," << y;
      }
  EXPECT_GT(ink, 10);
  // Too narrow a rectangle draws nothing.
  ImagePtr none(NewImage(1, 40, 40));
  none->DrawString("Ag", RECT{0, 0, e.cx - 1, 30}, m_font, 0xFF000000, 0, 3);
  EXPECT_EQ(Picture(none.get()).find('#'), std::string::npos);
  // Partly outside the image: only the pixels inside are written, the same ones as in a larger image.
  ImagePtr cut(NewImage(1, 8, 40)), whole(NewImage(1, 40, 40));
  cut->DrawString("Ag", RECT{0, 0, 40, 30}, m_font, 0xFF000000, 0, 3);
  whole->DrawString("Ag", RECT{0, 0, 40, 30}, m_font, 0xFF000000, 0, 3);
  const Snapshot c = Snap(cut.get(), Native), w = Snap(whole.get(), Native);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 8; ++x) ASSERT_EQ(c.at(x, y, 0), w.at(x, y, 0)) << x << "," << y;
}

TEST_F(DrawStringTest, BudgetCutsTallRectangles) {
  // 10 wide, 200 high is 6000 bytes: a budget of 3000 leaves rows 100; top keeps the top, centre the middle.
  const SIZE e = Extent("A");
  ASSERT_LE(e.cx, 10);
  ImagePtr top(NewImage(1, 10, 300)), mid(NewImage(1, 10, 300)), bottom(NewImage(1, 10, 300));
  top->DrawString2("A", RECT{0, 0, 10, 200}, m_font, 0xFF000000, 0, 2, 3000);     // centred in 50..150
  mid->DrawString2("A", RECT{0, 0, 10, 200}, m_font, 0xFF000000, 0, 2, 2000);     // not cut: centred in 0..200
  bottom->DrawString2("A", RECT{0, 0, 10, 200}, m_font, 0xFF000000, 0, 1, 3000);  // bottom kept at 200
  auto inkRows = [](UCVOffscreen *image, int &first, int &last) {
    const Snapshot s = Snap(image, Native);
    first = -1, last = -1;
    for (int y = 0; y < s.h; ++y)
      for (int x = 0; x < s.w; ++x)
        if (s.at(x, y, 0)) {
          if (first < 0) first = y;
          last = y;
        }
  };
  int f1, l1, f2, l2, f3, l3;
  inkRows(top.get(), f1, l1);
  inkRows(mid.get(), f2, l2);
  inkRows(bottom.get(), f3, l3);
  ASSERT_GE(f1, 0);
  EXPECT_EQ(f1, f2) << "cut to 50..150 or not, the middle stays at 100";
  EXPECT_GE(f3, 200 - e.cy);
  EXPECT_LT(l3, 200);
}

}  // namespace
