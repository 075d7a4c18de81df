/*
 * Checks flipping and resizing on small images whose results can be worked out by hand. The flip
 * test runs at four depths and compares with a copy taken beforehand; the resize tests give exact
 * channel values for the quality levels they pass. Images are built through LockedImage, so they
 * can be read and written at once, and pixels that a test does not set count as white.
 */
#include <gtest/gtest.h>

#include "common/offscreen/testsupport/offscreentest.h"
#include "common/offscreen/ucoffscreen.h"

namespace {

// A 24-bit image whose pixels all differ.
void Pattern(UCOffscreen &img) {
  for (int y = 0; y < img.GetHeight(); ++y)
    for (int x = 0; x < img.GetWidth(); ++x)
      img.Set24BitPixel(RGB(static_cast<BYTE>(x * 30), static_cast<BYTE>(y * 30), static_cast<BYTE>(x + y)), x, y);
}

TEST(UCOffscreenResample, FlipsTwiceAreTheIdentity) {
  for (int bits : {1, 8, 24, 32}) {
    for (int vertical : {0, 1}) {
      LockedImage img(10, 5, bits), orig(10, 5, bits);
      Pattern(img.image);
      img->Set1BitPixel(1, 9, 0);
      orig->Copy(0, 0, 10, 5, &img.image, 0, 0, 0);
      img->CreateFlipImage(vertical);
      // The top right pixel (9, 0) lands at (0, 0) after a horizontal flip and at (9, 4) after a
      // vertical one.
      EXPECT_EQ(img->Get24BitPixel(vertical ? 9 : 0, vertical ? 4 : 0), orig->Get24BitPixel(9, 0)) << bits;
      img->CreateFlipImage(vertical);
      for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 10; ++x) ASSERT_EQ(img->Get32BitPixel(x, y), orig->Get32BitPixel(x, y)) << bits;
    }
  }
  LockedImage src(4, 4, 24), dst(4, 4, 24);
  Pattern(src.image);
  dst->FlipImage(&src.image, 1, 0, 0, 4, 4);
  EXPECT_EQ(dst->Get24BitPixel(1, 3), src->Get24BitPixel(1, 0));
}

TEST(UCOffscreenResample, AreaAverageWeights) {
  LockedImage src(3, 3, 24), dst(2, 2, 24);
  const BYTE values[3][3] = {{90, 180, 0}, {36, 0, 0}, {0, 0, 0}};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) src->Set24BitPixel(RGB(values[y][x], 0, 0), x, y);
  // Going from 3 to 2 pixels, a destination pixel covers 1.5 source pixels each way, so its
  // weights add up to 1.5 x 1.5 = 2.25.
  dst->ChangeResolution(0, 0, 2, 2, &src.image, 0, 0, 3, 3, UCOffscreen::cnHighLevelRes);
  // (90 x 1 + 180 x 0.5 + 36 x 0.5 + 0 x 0.25) / 2.25 = 88
  EXPECT_EQ(dst->Get24BitPixel(0, 0), 88u);

  LockedImage src4(4, 4, 24), half(2, 2, 24);
  src4->Set24BitPixel(RGB(3, 7, 255), 0, 0);
  src4->Set24BitPixel(RGB(0, 0, 0), 1, 1);
  half->ChangeResolution(0, 0, 2, 2, &src4.image, 0, 0, 4, 4, UCOffscreen::cnHighLevelRes);
  // The block holds the set colour, one black and two white pixels, so red is (3 + 0 + 255 + 255)
  // / 4 = 128 after truncation.
  EXPECT_EQ(half->Get24BitPixel(0, 0), RGB((3 + 255 * 2) / 4, (7 + 255 * 2) / 4, (255 * 3) / 4));
  EXPECT_EQ(half->Get24BitPixel(1, 1), 0xFFFFFFu);
}

TEST(UCOffscreenResample, NearestAndBoxLevels) {
  LockedImage src(4, 1, 24), dst(2, 1, 24);
  const BYTE reds[4] = {10, 40, 70, 100};
  for (int x = 0; x < 4; ++x) src->Set24BitPixel(RGB(reds[x], 0, 0), x, 0);
  // At half width the lowest level takes source columns 0 and 2 without mixing, hence 10 and 70.
  dst->ChangeResolution(0, 0, 2, 1, &src.image, 0, 0, 4, 1, UCOffscreen::cnMostLowLevelRes);
  EXPECT_EQ(dst->Get24BitPixel(0, 0), 10u);
  EXPECT_EQ(dst->Get24BitPixel(1, 0), 70u);
  dst->ChangeResolution(0, 0, 2, 1, &src.image, 0, 0, 4, 1, UCOffscreen::cnLowLevelRes);
  EXPECT_EQ(dst->Get24BitPixel(0, 0), 20u);  // pixels 0, 0 and 1
  LockedImage same(4, 1, 24);
  same->ChangeResolution(0, 0, 4, 1, &src.image, 0, 0, 4, 1, UCOffscreen::cnHighLevelRes);
  EXPECT_EQ(same->Get24BitPixel(3, 0), 100u);
}

TEST(UCOffscreenResample, LargeReductionsDoNotOverflowTheWeightTables) {
  LockedImage src(3000, 2, 8, 0x000000), dst(2, 1, 24);
  // Each destination pixel gathers 1500 columns by 2 rows, that is 3000 source pixels, and black
  // must still come out as exactly 0.
  dst->ChangeResolution(0, 0, 2, 1, &src.image, 0, 0, 3000, 2, UCOffscreen::cnHighLevelRes);
  EXPECT_EQ(dst->Get24BitPixel(1, 0), 0u);
}

}  // namespace
