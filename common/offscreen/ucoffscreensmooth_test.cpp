/*
 * Checks how UCOffscreen's smoothing splits a line into runs and ramps the edges of shapes, using
 * tiny images. A subclass exposes the pixel comparison and counts the runs of one line; the other
 * tests paint black shapes on white, call DoSmoothing and read single pixels back. The drawing
 * helper returns with the image still locked, so each test that uses it unlocks it at the end.
 */
#include <gtest/gtest.h>

#include <vector>

#include "common/offscreen/testsupport/offscreentest.h"
#include "common/offscreen/ucoffscreen.h"

namespace {

class Smoothing : public UCOffscreen {
 public:
  using UCOffscreen::FindBorder;
  int Runs(int line) {
    m_smoothPixelThreshold = 42;
    m_smoothRunThreshold = 64;
    // Sized for the worst case, in which each pixel is a run of its own, with three slots per run.
    // The counting below reads slot 1.
    std::vector<_LData> lines(static_cast<size_t>(GetWidth()) * 3);
    std::vector<int> positions(static_cast<size_t>(GetWidth()) * 3);
    auto *l = reinterpret_cast<_LData(*)[3]>(lines.data());
    auto *p = reinterpret_cast<int(*)[3]>(positions.data());
    ReadyLineData(l, p, 0, line, 1, 0, GetWidth());
    int n = 0;
    while (l[n][1].end < GetWidth()) ++n;
    return n + 1;
  }
};

TEST(UCOffscreenSmooth, RunsSplitAboveThePixelThreshold) {
  struct Case {
    DWORD second;
    int runs;
  };
  // The channel differences add up and must exceed 42 to split: 142 against 100 gives 42, one run,
  // and 143 gives 43, two. Likewise 86, 86, 86 gives 14 * 3 = 42, but 85, 86, 86 gives 15 + 14 +
  // 14 = 43.
  const Case cases[] = {{RGB(142, 100, 100), 1}, {RGB(143, 100, 100), 2}, {RGB(86, 86, 86), 1}, {RGB(85, 86, 86), 2}};
  for (const Case &c : cases) {
    Smoothing img;
    img.Create(2, 1, 32, 0xFF000000 | RGB(100, 100, 100), 1);
    img.Lock();
    img.Set24BitPixel(c.second, 1, 0);
    EXPECT_EQ(img.Runs(0), c.runs) << std::hex << c.second;
    img.Unlock();
  }
}

TEST(UCOffscreenSmooth, HalfTransparentComparesOverWhite) {
  Smoothing img;
  const tagULRGBCOLOR half = {128, 0, 0, 0}, grey = {255, 127, 127, 127}, black = {255, 0, 0, 0};
  // Black at alpha 128 over white comes to 127 per channel, equal to the grey, while solid black
  // is 3 * 127 = 381 away.
  EXPECT_EQ(img.FindBorder(half, grey, 42), 0);
  EXPECT_EQ(img.FindBorder(half, black, 42), 1);
}

// A picture of '#' black and '.' white pixels as a 32-bit image.
void Draw(UCOffscreen &img, const std::vector<std::string> &rows) {
  // The first row sets the width, so there must be at least one row and none may be longer than
  // the first.
  img.Create(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()), 32, 0xFFFFFFFF, 1);
  img.Lock();
  for (size_t y = 0; y < rows.size(); ++y)
    for (size_t x = 0; x < rows[y].size(); ++x)
      if (rows[y][x] == '#') img.Set24BitPixel(0x000000, static_cast<int>(x), static_cast<int>(y));
}

TEST(UCOffscreenSmooth, TopOfAWideningShapeIsRampedFromBothEnds) {
  UCOffscreen img;
  Draw(img, {"..........", "...####...", ".########.", ".########.", ".........."});
  img.DoSmoothing(nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(img.GetLockCount(), 1);  // as the caller left it
  const DWORD left = img.Get24BitPixel(3, 1), inner = img.Get24BitPixel(4, 1);
  EXPECT_NE(left, 0x000000u);
  EXPECT_NE(img.Get24BitPixel(6, 1), 0x000000u);
  EXPECT_LT(left & 0xFF, 255u);
  EXPECT_GT(left & 0xFF, inner & 0xFF);  // lighter toward the end of the run
  img.Unlock();
}

TEST(UCOffscreenSmooth, BandBetweenWhiteRowsStaysUnchanged) {
  UCOffscreen img;
  Draw(img, {"..........", "...####...", ".........."});
  img.DoSmoothing(nullptr, nullptr, nullptr, nullptr, nullptr);
  for (int x = 3; x < 7; ++x) EXPECT_EQ(img.Get24BitPixel(x, 1), 0x000000u) << x;
  img.Unlock();
}

TEST(UCOffscreenSmooth, StaircaseStepsAreGraded) {
  UCOffscreen img;
  Draw(img, {"......######", "...#########", "############"});
  const RECT area = {0, 0, 12, 3};
  img.DoSmoothing(&area, nullptr, nullptr, nullptr, nullptr);
  // The step of row 1 under the longer white run of row 0 is ramped toward white.
  const DWORD first = img.Get24BitPixel(3, 1) & 0xFF, second = img.Get24BitPixel(4, 1) & 0xFF;
  EXPECT_GT(first, 0u);
  EXPECT_LT(first, 255u);
  EXPECT_GT(first, second);
  // Column 8 has black above it in row 0, so it lies outside the ramp, which belongs under the
  // white columns 3 to 5.
  EXPECT_EQ(img.Get24BitPixel(8, 1), 0x000000u);
  img.Unlock();
}

}  // namespace
