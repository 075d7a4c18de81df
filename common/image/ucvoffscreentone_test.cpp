// Tone conversions: the dither thresholds, grey densities, grounds and inversion.
#include <gtest/gtest.h>

#include "common/image/testsupport/imagetestenv.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"

namespace {

// Converts an 8 x 8 image holding one written pixel and returns that pixel's 2-bit value. Both
// origins are 0, so x and y are also the dither cell, and a case can pick its threshold through
// them.
int Mono(int destBits, uint32_t colour, int x, int y, int reverse, int plain, int srcBits = 32) {
  ImagePtr src(NewImage(srcBits, 8, 8)), dst(NewImage(destBits, 8, 8));
  {
    // The inner scope ends this lock before Monochromic takes its own.
    UCVOffscreenAutoLock lock(src.get(), 1);
    src->MoveCursor(x, y);
    src->Set32BitColor(colour);
  }
  dst->Monochromic(0, 0, 8, 8, src.get(), 0, 0, reverse, plain);
  UCVOffscreenAutoLock lock(dst.get(), 0);
  dst->MoveCursor(x, y);
  return dst->Get2BitColor();
}

// Alpha 10 is below the cut of 15 and alpha 220 above 207, so neither depends on the cell. Alpha
// 128 is dithered at level 8, where cell (0, 0) is expected to count as opaque, giving 2 for
// white. A 1-bit destination turns that 2 into 0.
TEST(Monochromic, ThresholdAndPlainDither) {
  struct Case {
    const char *name;
    int dest;
    uint32_t colour;
    int x, y, reverse, plain, expected;
  } cases[] = {
      {"alpha 10 is transparent", 2, 0x0A000000, 1, 1, 0, 0, 0},
      {"alpha 220, grey 0", 2, 0xDC000000, 1, 1, 0, 0, 3},
      {"alpha 220, grey 255", 2, 0xDCFFFFFF, 1, 1, 0, 0, 2},
      {"alpha 128 at a level-8 cell", 2, 0x80FFFFFF, 0, 0, 0, 0, 2},
      {"plain white", 2, 0xFFFFFFFF, 1, 1, 0, 1, 2},
      {"reverse of white", 2, 0xFFFFFFFF, 1, 1, 1, 1, 3},
      {"reverse of black", 2, 0xFF000000, 1, 1, 1, 0, 0},
      {"white into 1 bit", 1, 0xFFFFFFFF, 1, 1, 0, 1, 0},
  };
  for (const Case &c : cases) EXPECT_EQ(Mono(c.dest, c.colour, c.x, c.y, c.reverse, c.plain), c.expected) << c.name;
  // Coverage 0 in plain mode: 0 or 1 by the dither of the darkness, which a 2-bit image reads as 0.
  EXPECT_EQ(Mono(2, 0x00000000, 0, 0, 0, 1), 0);
}

TEST(Grayish, DensitiesAndPlainCopies) {
  ImagePtr src(NewImage(24, 300, 4)), dst(NewImage(8, 300, 4)), moved(NewImage(8, 300, 4));
  {
    UCVOffscreenAutoLock lock(src.get(), 1);
    src->MoveCursor(260, 1);
    src->Set24BitColor(0x000000FF);
  }
  dst->Grayish(0, 0, 300, 4, src.get(), 0, 0, 0);
  // Shifting by one column leaves the direct byte path that the call above takes, so the same
  // pixel passes through the colour accessors; both ways must give 219. The last source column
  // falls outside the destination and is skipped.
  moved->Grayish(1, 0, 300, 4, src.get(), 0, 0, 0);
  {
    UCVOffscreenAutoLock a(dst.get(), 0), b(moved.get(), 0);
    dst->MoveCursor(260, 1);
    EXPECT_EQ(dst->Get8BitColor(), 219) << "255 - 255 / 7";
    moved->MoveCursor(261, 1);
    EXPECT_EQ(moved->Get8BitColor(), 219);
    dst->MoveCursor(5, 1);
    EXPECT_EQ(dst->Get8BitColor(), 0) << "white is no ink";
  }
  ImagePtr g16(NewImage(16, 4, 4)), d16(NewImage(16, 4, 4));
  {
    UCVOffscreenAutoLock lock(g16.get(), 1);
    g16->MoveCursor(2, 2);
    g16->Set16BitColor(0x80333333);
  }
  // Two 16-bit images take the plain copy, so alpha 0x80 survives and the grey is not inverted
  // although the last argument is 0.
  d16->Grayish(0, 0, 4, 4, g16.get(), 0, 0, 0);
  UCVOffscreenAutoLock lock(d16.get(), 0);
  d16->MoveCursor(2, 2);
  EXPECT_EQ(d16->Get16BitColor(), 0x80333333u);
}

// One pixel for each outcome: clear on black, partly clear on black, clear on white, and mask 0.
// The second has alpha 200 and channels of 100, so it loses 55 and ends at 45, which is 0x2D. The
// fourth keeps its alpha of 0x80.
TEST(ReverseImage, GroundsFromTheMask) {
  ImagePtr img(NewImage(32, 4, 1)), mask(NewImage(8, 4, 1));
  {
    UCVOffscreenAutoLock a(img.get(), 1), b(mask.get(), 1);
    const uint32_t px[] = {0, 0xC8646464, 0, 0x80646464};
    const int m[] = {1, 1, 2, 0};
    for (int x = 0; x < 4; ++x) {
      img->MoveCursor(x, 0);
      img->Set32BitColor(px[x]);
      mask->MoveCursor(x, 0);
      mask->Set8BitColor(static_cast<unsigned char>(m[x]));
    }
  }
  img->ReverseImage(mask.get(), 0, 0, 4, 1);
  UCVOffscreenAutoLock lock(img.get(), 0);
  const uint32_t expected[] = {0xFF000000, 0xFF2D2D2D, 0xFFFFFFFF, 0x80646464};
  for (int x = 0; x < 4; ++x) {
    img->MoveCursor(x, 0);
    EXPECT_EQ(img->Get32BitColor(), expected[x]) << x;
  }
}

// 40 becomes 215 and then 40 again. The pixel at (290, 0) was never written and must read 255
// after one inversion.
TEST(ReversePixel, TwiceRestores) {
  ImagePtr img(NewImage(8, 300, 4));
  {
    UCVOffscreenAutoLock lock(img.get(), 1);
    img->MoveCursor(3, 3);
    img->Set8BitColor(40);
  }
  img->ReversePixel();
  {
    UCVOffscreenAutoLock lock(img.get(), 0);
    img->MoveCursor(3, 3);
    EXPECT_EQ(img->Get8BitColor(), 215);
    img->MoveCursor(290, 0);
    EXPECT_EQ(img->Get8BitColor(), 255) << "missing blocks are made and inverted";
  }
  img->ReversePixel();
  UCVOffscreenAutoLock lock(img.get(), 0);
  img->MoveCursor(3, 3);
  EXPECT_EQ(img->Get8BitColor(), 40);
}

}  // namespace
