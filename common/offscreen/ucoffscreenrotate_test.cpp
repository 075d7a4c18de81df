/*
 * Checks the two rotation modes, the redraw into an existing object and the colour extraction.
 * Expected pixels come from the source itself by mapping coordinates by hand, with patterns that
 * give each source position its own colour where that matters. Results come back unlocked, so a
 * test locks them before it reads pixels. Sources that were created but not locked serve to check
 * the early returns.
 */
#include <gtest/gtest.h>

#include <memory>

#include "common/color/uccolor.h"
#include "common/offscreen/testsupport/offscreentest.h"
#include "common/offscreen/ucoffscreen.h"

namespace ucoffscreenrotate_test {

namespace {

// Red encodes the column and green the row, so a misplaced pixel shows up. The cast wraps from 7
// on (7 x 40 = 280 becomes 24), which the small images compared by position do not reach.
void Pattern(UCOffscreen &img) {
  for (int y = 0; y < img.GetHeight(); ++y)
    for (int x = 0; x < img.GetWidth(); ++x)
      img.Set24BitPixel(RGB(static_cast<BYTE>(x * 40), static_cast<BYTE>(y * 40), 7), x, y);
}

TEST(UCOffscreenRotate, ZeroDegreesCopies) {
  LockedImage src(5, 4, 24);
  Pattern(src.image);
  UCOffscreen nearest, bilinear;
  // Both targets start empty, so the rotation itself chooses their size.
  nearest.CreateRotationImage(src.image, 0, 0);
  bilinear.CreateRotationImage(src.image, 0, 1);
  ASSERT_EQ(nearest.GetWidth(), 5);
  ASSERT_EQ(nearest.GetHeight(), 4);
  ASSERT_EQ(bilinear.GetWidth(), 4);  // one pixel narrower and lower
  ASSERT_EQ(bilinear.GetHeight(), 3);
  nearest.Lock();
  bilinear.Lock();
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) {
      EXPECT_EQ(nearest.Get24BitPixel(x, y), src->Get24BitPixel(x, y)) << x << "," << y;
      // The bilinear result lacks the last column and row, so only the common part is compared.
      if (x < 4 && y < 3) {
        EXPECT_EQ(bilinear.Get24BitPixel(x, y), src->Get24BitPixel(x, y)) << x << "," << y;
      }
    }
  nearest.Unlock();
  bilinear.Unlock();
}

TEST(UCOffscreenRotate, NinetyDegreesTurnsTheImage) {
  LockedImage src(4, 2, 24);
  Pattern(src.image);
  UCOffscreen nearest;
  nearest.CreateRotationImage(src.image, 90, 0);
  // The sides swap. Destination row 0 would sample source column 4, which is outside, so the
  // comparison below starts at row 1.
  ASSERT_EQ(nearest.GetWidth(), 2);
  ASSERT_EQ(nearest.GetHeight(), 4);
  nearest.Lock();
  // Counter-clockwise: the source's right column becomes the top row; the turn is about the pixel
  // centre (W / 2, H / 2), so the last destination row takes source column 1.
  for (int j = 1; j < 4; ++j)
    for (int i = 0; i < 2; ++i) EXPECT_EQ(nearest.Get24BitPixel(i, j), src->Get24BitPixel(4 - j, i)) << i << "," << j;
  nearest.Unlock();

  LockedImage big(5, 3, 24);
  Pattern(big.image);
  UCOffscreen bilinear;
  bilinear.CreateRotationImage(big.image, 90, 1);
  // The pixel centres of a 5 by 3 image span 4 by 2, and the turn swaps these extents.
  EXPECT_EQ(bilinear.GetWidth() + bilinear.GetHeight(), 2 + 4);
  bilinear.Lock();
  // The centre pixel of the source stays at the centre.
  const DWORD centre = big->Get24BitPixel(2, 1);
  // The centre colour occurs once in the pattern, so finding it anywhere shows that it was sampled
  // without blending.
  bool found = false;
  for (int y = 0; y < bilinear.GetHeight(); ++y)
    for (int x = 0; x < bilinear.GetWidth(); ++x) found = found || bilinear.Get24BitPixel(x, y) == centre;
  EXPECT_TRUE(found);
  bilinear.Unlock();
}

TEST(UCOffscreenRotate, BilinearSamplesLeftOfTheSourceStayInRange) {
  // Samples between -1 and 0 carry weights outside 0..1; a grey source must still give grey pixels.
  LockedImage src(9, 9, 24);
  // A black and white checkerboard gives neighbours the greatest contrast, so weights outside 0..1
  // push channels past their range.
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 9; ++x)
      if ((x + y) % 2) src->Set24BitPixel(0x000000, x, y);
  for (int angle : {30, 45, 135, 200, 300}) {
    UCOffscreen turned;
    turned.CreateRotationImage(src.image, angle, 1);
    turned.Lock();
    for (int y = 0; y < turned.GetHeight(); ++y)
      for (int x = 0; x < turned.GetWidth(); ++x) {
        const DWORD v = turned.Get24BitPixel(x, y);
        // Multiplying the low byte by 0x010101 rebuilds a grey, for example 0x80 becomes 0x808080.
        // A channel that spilled into the next one would break the equality.
        ASSERT_EQ(v, (v & 0xFF) * 0x010101) << angle << " at " << x << "," << y;
      }
    turned.Unlock();
  }
}

TEST(UCOffscreenRotate, DrawingIntoASmallerObjectIsClipped) {
  LockedImage src(20, 10, 24);
  Pattern(src.image);
  UCOffscreen small;
  small.Create(3, 3, 24, 0xFFFFFF, 1);
  // Both modes must stop at the 3 by 3 object instead of the much larger turned box.
  small.CreateRotationImage(src.image, 45, 0);
  small.CreateRotationImage(src.image, 45, 1);
  EXPECT_EQ(small.GetWidth(), 3);

  UCOffscreen unlocked;
  UCOffscreen notLocked;
  notLocked.Create(4, 4, 24, 0, 1);
  // The source is valid but not locked, so the call returns before it creates the target.
  unlocked.CreateRotationImage(notLocked, 0, 0);
  EXPECT_FALSE(unlocked.IsValid());
}

TEST(UCOffscreenRotate, RedrawFillsOutsideWithBackground) {
  LockedImage src(4, 4, 24, 0x000000);
  LockedImage dst(8, 8, 24, 0x00FF00);
  // At 0 degrees source and destination coordinates agree. The rectangle covers -4 up to but not
  // including 6, so destination pixels 0..5 are redrawn, and those from 4 on lie outside the
  // source.
  dst->RotationImage(src.image, 0, -4, -4, 10, 10, 0x0000FF);
  EXPECT_EQ(dst->Get24BitPixel(3, 3), 0x000000u);
  EXPECT_EQ(dst->Get24BitPixel(4, 1), 0x0000FFu);
  EXPECT_EQ(dst->Get24BitPixel(5, 5), 0x0000FFu);
  EXPECT_EQ(dst->Get24BitPixel(6, 6), 0x00FF00u);  // outside the redrawn rectangle
}

TEST(UCOffscreenRotate, ExtractionMasksAreComplements) {
  LockedImage src(9, 3, 24);
  src->Set24BitPixel(0x203040, 2, 1);
  src->Set24BitPixel(0x203040, 8, 2);
  src->Set24BitPixel(0x000000, 5, 0);
  // The top byte must be 0xFF because the extraction compares 32-bit values and the pixels of this
  // 24-bit image read as opaque.
  const UCRgbColor colour(0xFF203040);
  std::unique_ptr<UCOffscreen> in(src->ExtractionColorMask(&colour));
  std::unique_ptr<UCOffscreen> out(src->ExtractionColorMaskEx(&colour));
  std::unique_ptr<UCOffscreen> any(src->CreateMask());
  const UCRgbColor red(0xFF0000FF);
  std::unique_ptr<UCOffscreen> only(src->ExtractionColor(&colour, &red));
  ASSERT_TRUE(in && out && any && only);
  EXPECT_EQ(in->GetLockCount(), 0);
  in->Lock();
  out->Lock();
  any->Lock();
  only->Lock();
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 9; ++x) EXPECT_NE(in->Get1BitPixel(x, y), out->Get1BitPixel(x, y)) << x << "," << y;
  EXPECT_EQ(in->Get1BitPixel(2, 1), 1);
  EXPECT_EQ(any->Get1BitPixel(5, 0), 1);
  EXPECT_EQ(any->Get1BitPixel(0, 0), 0);
  EXPECT_EQ(only->Get24BitPixel(8, 2), 0x0000FFu);
  EXPECT_EQ(only->Get24BitPixel(5, 0), 0xFFFFFFu);
  in->Unlock();
  out->Unlock();
  any->Unlock();
  only->Unlock();

  // Both pixels are white and differ only in alpha, 0 against 1, so the mask can follow nothing
  // but the alpha.
  LockedImage alpha(2, 1, 32, 0x00FFFFFF);
  alpha->Set32BitPixel(0x01FFFFFF, 1, 0);
  std::unique_ptr<UCOffscreen> mask(alpha->CreateMask());
  mask->Lock();
  EXPECT_EQ(mask->Get1BitPixel(0, 0), 0);
  EXPECT_EQ(mask->Get1BitPixel(1, 0), 1);
  mask->Unlock();
  UCOffscreen unlocked;
  unlocked.Create(2, 2, 24, 0, 0);
  EXPECT_EQ(unlocked.CreateMask(), nullptr);
}

}  // namespace

}  // namespace ucoffscreenrotate_test
