/*
 * Checks the mapping by painting sources whose colours encode their own coordinates, so that a
 * destination pixel reveals which source pixel reached it. The mapping tests pass no mixer and so
 * exercise the pixel-by-pixel copy in ScanLineCopy. Images are locked in an inner scope around the
 * mapping, and the results are read after those locks have ended. The cases cover exact coverage,
 * clipping at the left edge, self-crossing outlines, and masking.
 */
#include "common/brush/uctexturemap.h"

#include <gtest/gtest.h>

#include "common/brush/testsupport/brushtestenv.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/mixer/ucvoffpixelmask.h"

namespace {

// A 32-bit source whose every pixel tells its own position.
UCVOffscreen *PositionImage(int w, int h) {
  // The returned image belongs to the caller; the tests hand it to a BrushImagePtr.
  UCVOffscreen *src = NewBrushImage(32, w, h);
  UCVOffscreenAutoLock lock(src, 1);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      src->MoveCursor(x, y);
      // The column goes in the lowest byte and the row in the next, so width and height must not
      // exceed 256 or the values would run into each other.
      src->Set32BitColor(0xFF000000u | uint32_t(y) << 8 | uint32_t(x));
    }
  return src;
}

// Alpha is enough to tell: the sources are opaque, while an untouched 32-bit pixel reads
// 0x00FFFFFF, as the mask test expects. A pixel written through a partial mask does not count as
// written here.
bool Written(UCVOffscreen *img, int x, int y) { return (Pixel32(img, x, y) >> 24) == 0xFF; }

TEST(UCTexMapVertex, HoldsAtMostFour) {
  UCTexMapVertex v;
  for (int i = 0; i < 4; ++i) EXPECT_EQ(v.Add(i, i, 0, 0), 1);
  // The refused fifth vertex must leave the list as it was, hence the look at index 3 afterwards.
  EXPECT_EQ(v.Add(9, 9, 0, 0), 0);
  EXPECT_EQ(v.Num(), 4);
  double x, y;
  v.GetDest(&x, &y, 3);
  EXPECT_EQ(x, 3);
  v.Clear();
  EXPECT_EQ(v.Num(), 0);
}

TEST(UCTextureMap, AngleZeroCoversExactlyItsSquare) {
  BrushImagePtr src(PositionImage(10, 10)), dst(NewBrushImage(32, 100, 100));
  {
    UCVOffscreenAutoLock a(dst.get(), 1), b(src.get(), 0);
    UCTextureMap map(nullptr, nullptr);
    EXPECT_EQ(map.Texmap(dst.get(), 50, 50, 0.0, 1.0, 1.0, src.get()), 1);
  }
  int count = 0;
  // The scan reaches 5 pixels beyond the square on each side, so a row or column too many shows up
  // as well as a missing one.
  for (int y = 40; y < 60; ++y)
    for (int x = 40; x < 60; ++x) {
      const bool inside = x >= 45 && x <= 54 && y >= 45 && y <= 54;
      EXPECT_EQ(Written(dst.get(), x, y), inside) << x << "," << y;
      if (!inside) continue;
      ++count;
      EXPECT_EQ(Pixel32(dst.get(), x, y), 0xFF000000u | uint32_t(y - 45) << 8 | uint32_t(x - 45));
    }
  EXPECT_EQ(count, 100);
}

TEST(UCTextureMap, SpansLeftOfTheImageStartAtZero) {
  BrushImagePtr src(PositionImage(10, 10)), dst(NewBrushImage(32, 20, 20));
  {
    UCVOffscreenAutoLock a(dst.get(), 1), b(src.get(), 0);
    // The square spans x from -3 to 7 and y from 5 to 15, so three source columns fall off the
    // left edge and pixel 6 is the last one filled.
    UCTextureMap(nullptr, nullptr).Texmap(dst.get(), 2, 10, 0.0, 1.0, 1.0, src.get());
  }
  EXPECT_EQ(Pixel32(dst.get(), 0, 5) & 0xFF, 3u);  // source column 3 lands on pixel 0
  EXPECT_EQ(Pixel32(dst.get(), 6, 5) & 0xFF, 9u);
  EXPECT_FALSE(Written(dst.get(), 7, 5));
}

TEST(UCTextureMap, CrossedQuadFillsBothTriangles) {
  BrushImagePtr src(PositionImage(4, 4));
  auto bowTie = [&](int crossed) {
    UCVOffscreen *dst = NewBrushImage(32, 40, 40);
    UCTexMapVertex v;
    // In this order the first and third edges are the diagonals, which cross at (20, 20), and the
    // second and fourth are the vertical sides.
    v.Add(10, 10, 0, 0);
    v.Add(30, 30, 1, 1);
    v.Add(30, 10, 1, 0);
    v.Add(10, 30, 0, 1);
    // The locks end when the lambda returns, before the image is read.
    UCVOffscreenAutoLock a(dst, 1), b(src.get(), 0);
    EXPECT_EQ(UCTextureMap(nullptr, nullptr).Texmap(dst, src.get(), &v, crossed), 1);
    return dst;
  };
  BrushImagePtr both(bowTie(1)), first(bowTie(0));
  // Row 15 crosses the outline at 10, 15, 25 and 30.
  EXPECT_TRUE(Written(both.get(), 12, 15));
  EXPECT_FALSE(Written(both.get(), 20, 15));
  EXPECT_TRUE(Written(both.get(), 28, 15));
  // Two crossings in edge order: the first diagonal at 15 and the right side at 30.
  EXPECT_FALSE(Written(first.get(), 12, 15));
  EXPECT_TRUE(Written(first.get(), 20, 15));
}

TEST(UCTextureMap, FewerThanThreeVerticesAndMaskedPixels) {
  BrushImagePtr src(PositionImage(10, 10)), dst(NewBrushImage(32, 30, 30)), mask(NewBrushImage(8, 30, 30));
  {
    UCVOffscreenAutoLock m(mask.get(), 1);
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 30; ++x) {
        mask->MoveCursor(x, y);
        // The columns with special values lie inside the mapped square, which covers 10 to 19, so
        // one row shows a blocked, a half-covered and a full pixel side by side.
        mask->Set8BitColor(x == 12 ? 0 : (x == 13 ? 128 : 255));
      }
  }
  UCVOffPixelMask pm;
  UCVOffPixelMask::MaskInfo info;
  info.m_nKind = 0;
  info.m_pImage = mask.get();
  pm.SetMaskInfo(0, info);
  {
    UCVOffscreenAutoLock a(dst.get(), 1), b(src.get(), 0), c(mask.get(), 0);
    UCTexMapVertex two;
    two.Add(0, 0, 0, 0);
    two.Add(5, 5, 5, 5);
    UCTextureMap map(nullptr, &pm);
    // Two vertices enclose no area; the call returns before any row is visited, so dst is still
    // untouched for the next mapping.
    EXPECT_EQ(map.Texmap(dst.get(), src.get(), &two, 0), 0);
    EXPECT_EQ(map.Texmap(dst.get(), 15, 15, 0.0, 1.0, 1.0, src.get()), 1);
  }
  EXPECT_EQ(Pixel32(dst.get(), 12, 15), 0x00FFFFFFu) << "a mask value of 0 leaves the pixel";
  // An opaque source under mask value 128 gets alpha 128, which shows that this mask kind scales
  // alpha and does not merely permit or block the write.
  EXPECT_EQ(Pixel32(dst.get(), 13, 15) >> 24, 128u);
  EXPECT_EQ(Pixel32(dst.get(), 14, 15) >> 24, 255u);
}

}  // namespace
