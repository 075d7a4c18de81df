/*
 * Checks CreateIconDIB by painting pictures whose pixels hold their own coordinates and reading
 * them back from the icon. Whichever pixel the scaling picked, its colour tells where it came
 * from, so one comparison covers the scaling and the row order together.
 */
#include "app/tools/toolvariantops.h"

#include <gtest/gtest.h>

#include "common/bitmap/ucbitmap.h"

namespace {

// A picture whose every pixel tells its place: blue x, green y.
void makePicture(UCBitmap &b, int w, int h, int bits) {
  // Coordinates are stored in single bytes, so a picture side must not exceed 256 or places would
  // repeat; the largest used here is 200.
  b.Create(nullptr, w, h, bits, 1);
  const int step = bits / 8;
  b.Lock();
  for (int y = 0; y < h; ++y) {
    BYTE *row = b.GetBaseAddress() + static_cast<ptrdiff_t>(b.IsTopDown() ? y : h - 1 - y) * b.GetRowBytes();
    for (int x = 0; x < w; ++x) {
      row[x * step] = static_cast<BYTE>(x);
      row[x * step + 1] = static_cast<BYTE>(y);
      row[x * step + 2] = 0x80;
    }
  }
  b.Unlock();
}

// Reads with a step of 3 bytes, so it suits only the 24-bit icon and not a 32-bit picture.
POINT sourceOf(UCBitmap &b, int x, int y) {
  b.Lock();
  const BYTE *row = b.GetBaseAddress() + static_cast<ptrdiff_t>(b.IsTopDown() ? y : b.GetHeight() - 1 - y) * b.GetRowBytes();
  const POINT p{row[3 * x], row[3 * x + 1]};
  b.Unlock();
  return p;
}

TEST(VariantIconDib, EachPixelTakesTheNearestPictureOne) {
  struct Case {
    int pictureW, pictureH, bits, width, height;
    int x, y;            // a target pixel
    int fromX, fromY;    // the picture pixel it shows
  };
  for (const Case c : {Case{4, 4, 32, 2, 2, 1, 1, 2, 2},     // shrinking, which once divided by zero
                       Case{200, 100, 24, 48, 48, 47, 47, 195, 97},
                       Case{2, 2, 24, 4, 4, 3, 1, 1, 0},     // growing repeats pixels
                       Case{3, 3, 32, 3, 3, 2, 1, 2, 1},     // same size copies
                       Case{8, 8, 24, 0, -5, 47, 0, 7, 0}}) {  // no size means 48
    // The widths of the cases all differ, so this number is enough to tell which one failed.
    SCOPED_TRACE(c.width);
    UCBitmap picture, icon;
    makePicture(picture, c.pictureW, c.pictureH, c.bits);
    ASSERT_EQ(CreateIconDIB(icon, nullptr, &picture, c.width, c.height), 1);
    EXPECT_EQ(icon.GetBitCount(), 24);
    EXPECT_EQ(icon.GetWidth(), c.width > 0 ? c.width : 48);
    EXPECT_EQ(icon.GetHeight(), c.height > 0 ? c.height : 48);
    // For the 200 by 100 picture, target 47 of 48 comes from 47 * 200 / 48 = 195 across and 47 *
    // 100 / 48 = 97 down, both rounded down.
    const POINT from = sourceOf(icon, c.x, c.y);
    EXPECT_EQ(from.x, c.fromX);
    EXPECT_EQ(from.y, c.fromY);
  }
}

TEST(VariantIconDib, NoPictureLeavesTheDefaultIconToTheCaller) {
  UCBitmap icon, empty;
  EXPECT_EQ(CreateIconDIB(icon, nullptr, nullptr, 32, 32), 0);
  // A bitmap on which Create was never called must be refused just like a null one.
  EXPECT_EQ(CreateIconDIB(icon, nullptr, &empty, 32, 32), 0);
}

}  // namespace
