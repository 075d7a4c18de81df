#include <gtest/gtest.h>

#include "common/offscreen/testsupport/offscreentest.h"
#include "common/offscreen/ucoffscreen.h"

namespace {

TEST(UCOffscreenSeed, FillsTheWholeImageAndReportsIt) {
  LockedImage img(100, 100, 8);
  img->SetForeColor(0x000000);
  RECT r = {};
  img->SeedScanFill(POINT{50, 50}, &r);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.right, 100);
  EXPECT_EQ(r.bottom, 100);
  for (const std::string &row : Picture(img.image)) EXPECT_EQ(row, std::string(100, '#'));

  RECT untouched = {7, 7, 7, 7};
  img->SeedScanFill(POINT{3, 3}, &untouched);  // already the fore colour's value
  EXPECT_EQ(untouched.left, 7);
}

TEST(UCOffscreenSeed, FourConnectedInsideAnOutline) {
  // A diamond outline whose sides touch only diagonally: the fill must stay inside.
  const char *rows[] = {
      "....#....",
      "...#.#...",
      "..#...#..",
      "...#.#...",
      "....#....",
  };
  LockedImage img(9, 5, 1);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 9; ++x)
      if (rows[y][x] == '#') img->Set1BitPixel(1, x, y);
  img->SetForeColor(0x000000);
  RECT r = {};
  img->SeedScanFill(POINT{4, 2}, &r);
  const auto pic = Picture(img.image);
  EXPECT_EQ(pic[0], "....#....");
  EXPECT_EQ(pic[1], "...###...");
  EXPECT_EQ(pic[2], "..#####..");
  EXPECT_EQ(pic[4], "....#....");
  EXPECT_EQ(r.left, 3);
  EXPECT_EQ(r.right, 6);
  EXPECT_EQ(r.top, 1);
  EXPECT_EQ(r.bottom, 4);
}

TEST(UCOffscreenSeed, CombNeedingManySeedsStillFills) {
  // Teeth on every other column hang from the top; filling along the bottom row pushes one seed per gap
  // above it, far more than the 1024 kept without allocation.
  const int width = 2 * 1500 + 1;
  LockedImage img(width, 4, 1);
  for (int x = 1; x < width; x += 2)
    for (int y = 0; y < 3; ++y) img->Set1BitPixel(1, x, y);
  img->SetForeColor(0x000000);
  img->SeedScanFill(POINT{0, 3}, nullptr);
  for (const std::string &row : Picture(img.image)) EXPECT_EQ(row, std::string(width, '#'));
}

TEST(UCOffscreenSeed, MaskMarksTheRegionAndLeavesTheImage) {
  LockedImage img(6, 3, 24), mask(6, 3, 1);
  img->Set24BitPixel(0x000000, 3, 0);
  img->Set24BitPixel(0x000000, 3, 1);
  img->Set24BitPixel(0x000000, 3, 2);
  mask->SetForeColor(0x000000);
  RECT r = {};
  img->SeedScanFill1BitMask(&mask.image, POINT{0, 0}, &r);
  EXPECT_EQ(Picture(mask.image)[1], "###...");
  EXPECT_EQ(img->Get24BitPixel(0, 0), 0xFFFFFFu);
  EXPECT_EQ(r.right, 3);

  LockedImage full(6, 3, 1, 0x000000);
  full->SetForeColor(0x000000);
  img->SeedScanFill1BitMask(&full.image, POINT{0, 0}, nullptr);  // all marks already: nothing changes
  EXPECT_EQ(Picture(full.image)[0], "######");

  LockedImage grey(6, 3, 8);
  grey->SetForeColor(0x000000);
  img->SeedScanFill1BitMask(&grey.image, POINT{0, 0}, nullptr);
  EXPECT_EQ(Picture(grey.image)[0], "......");
}

}  // namespace
