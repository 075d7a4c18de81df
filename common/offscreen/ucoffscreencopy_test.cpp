/*
 * Checks the copy functions on small images whose expected bytes and pixels can be worked out by
 * hand. Most cases paint source and destination in opposite colours, so a pixel that was wrongly
 * written or wrongly skipped shows up at once. LockedImage supplies an image ready for pixel
 * access, white unless a colour is given, and Picture renders rows as text with '#' for black.
 */
#include <gtest/gtest.h>

#include "common/offscreen/testsupport/offscreentest.h"
#include "common/offscreen/ucoffscreen.h"

namespace {

// Pixel 0 is the highest bit of its byte, so pixels 3 and 4 are 0x10 and 0x08. The run ends before
// the byte boundary, which means no whole byte may be moved.
TEST(UCOffscreenCopy, OneBitCopyAtOddPhaseChangesOnlyItsBits) {
  LockedImage dst(16, 1, 1), src(16, 1, 1, 0x000000);
  dst->GetBaseAddress()[0] = 0x05;  // pixels 5 and 7 set
  dst->Copy(3, 0, 2, 1, &src.image, 3, 0, 0);
  EXPECT_EQ(dst->GetBaseAddress()[0], 0x05 | 0x18);
  EXPECT_EQ(dst->GetBaseAddress()[1], 0x00);
  // A different bit phase goes bit by bit.
  LockedImage other(16, 1, 1);
  other->Copy(6, 0, 5, 1, &src.image, 1, 0, 0);
  // Pixels 6 to 10 are written: two low bits of byte 0 and three high bits of byte 1.
  EXPECT_EQ(other->GetBaseAddress()[0], 0x03);
  EXPECT_EQ(other->GetBaseAddress()[1], 0xE0);
}

TEST(UCOffscreenCopy, ClipsAndMerges) {
  // In 8 bits black is 255 and white 0, so 255 marks untouched destination pixels and 0 those that
  // came from the source.
  LockedImage dst(20, 20, 8, 0x000000), src(10, 10, 8);
  src->Set8BitPixel(200, 5, 0);
  dst->Copy(-5, 10, 8, 8, &src.image, 0, 0, 0);
  EXPECT_EQ(dst->Get8BitPixel(0, 10), 200);  // source column 5 lands at 0
  EXPECT_EQ(dst->Get8BitPixel(1, 10), 0);
  EXPECT_EQ(dst->Get8BitPixel(3, 10), 255);  // only 3 columns came over
  // The block covers rows 10 to 17, so row 18 is the first one below it.
  EXPECT_EQ(dst->Get8BitPixel(0, 18), 255);

  LockedImage black8(4, 4, 8, 0x000000), white8(4, 4, 8);
  black8->Copy(0, 0, 4, 4, &white8.image, 0, 0, 1);
  EXPECT_EQ(black8->Get8BitPixel(2, 2), 0);  // the lighter value stays
  LockedImage black24(4, 4, 24, 0x000000), white24(4, 4, 24);
  black24->Copy(0, 0, 4, 4, &white24.image, 0, 0, 1);
  EXPECT_EQ(black24->Get24BitPixel(2, 2), 0u);  // the darker channels stay
}

// Each pixel's colour depends on its position, so a row read after being overwritten would differ
// from the expected image.
TEST(UCOffscreenCopy, OverlappingBlockMoves) {
  for (int bits : {8, 24}) {
    LockedImage img(6, 6, bits), expect(6, 6, bits), copy(6, 6, bits);
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 6; ++x) img->Set24BitPixel(RGB(static_cast<BYTE>(x * 40), static_cast<BYTE>(y * 40), 0), x, y);
    copy->Copy(0, 0, 6, 6, &img.image, 0, 0, 0);
    expect->Copy(0, 0, 6, 6, &img.image, 0, 0, 0);
    // The source here is a separate copy, so direction can't matter and the result serves as the
    // reference.
    expect->CopyEx(1, 1, 4, 4, &copy.image, 0, 0, 1, 1);
    img->CopyEx(1, 1, 4, 4, &img.image, 0, 0, 0, 0);  // down and right within itself: backwards
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 6; ++x) EXPECT_EQ(img->Get24BitPixel(x, y), expect->Get24BitPixel(x, y)) << x << "," << y;
  }
}

TEST(UCOffscreenCopy, WordAlignedAndByteAlignedCopies) {
  LockedImage dst(64, 2, 1), src(64, 2, 1, 0x000000);
  dst->CopyScamp(33, 1, 2, 1, &src.image);  // widened to the word of pixels 32-63
  EXPECT_EQ(Picture(dst.image)[1], std::string(32, '.') + std::string(32, '#'));
  EXPECT_EQ(Picture(dst.image)[0], std::string(64, '.'));

  LockedImage bytes(24, 1, 1);
  bytes->CopyAlign8Bit(9, 0, 3, 1, &src.image, 0, 0);  // whole bytes: pixels 8-15
  EXPECT_EQ(Picture(bytes.image)[0], std::string(8, '.') + std::string(8, '#') + std::string(8, '.'));
  LockedImage grey(6, 2, 8), greySrc(6, 2, 8, 0x000000);
  // At 8 bits a pixel is a whole byte, so exactly columns 1 and 2 change.
  grey->CopyAlign8Bit(1, 1, 2, 1, &greySrc.image, 0, 0);
  EXPECT_EQ(Picture(grey.image)[1], ".##...");
}

TEST(UCOffscreenCopy, MaskAndColourSelections) {
  LockedImage dst(4, 1, 24, 0x00FF00), src(4, 1, 24), mask(4, 1, 1);
  src->Set24BitPixel(0x112233, 1, 0);
  src->Set24BitPixel(0x445566, 2, 0);
  // White is the excluded colour, so pixels 0 and 3 of the source are skipped and the green below
  // them stays.
  dst->CopyMaskColorEx(0, 0, 4, 1, &src.image, 0, 0, 0xFFFFFF);
  EXPECT_EQ(dst->Get24BitPixel(0, 0), 0x00FF00u);
  EXPECT_EQ(dst->Get24BitPixel(1, 0), 0x112233u);
  EXPECT_EQ(dst->Get24BitPixel(2, 0), 0x445566u);
  LockedImage only(4, 1, 24, 0x00FF00);
  only->CopyMaskColor(0, 0, 4, 1, &src.image, 0, 0, 0x445566);
  EXPECT_EQ(only->Get24BitPixel(1, 0), 0x00FF00u);
  EXPECT_EQ(only->Get24BitPixel(2, 0), 0x445566u);
  mask->Set1BitPixel(1, 3, 0);
  LockedImage masked(4, 1, 32, 0x00FF00);
  masked->CopyMask(0, 0, 4, 1, &src.image, 0, 0, &mask.image, 0, 0);
  // The source has no alpha; the 24-bit setter fills in 255.
  EXPECT_EQ(masked->Get32BitPixel(3, 0), 0xFFFFFFFFu);
  EXPECT_EQ(masked->Get24BitPixel(1, 0), 0x00FF00u);
}

TEST(UCOffscreenCopy, ReverseAndExtent) {
  LockedImage img(10, 2, 1);
  img->Reverse();
  EXPECT_EQ(img->GetBaseAddress()[0], 0xFF);
  EXPECT_EQ(img->GetBaseAddress()[1], 0xFF);  // the padding bits of the second byte too
  // Byte 2 lies past the two bytes that hold the 10 pixels, so it isn't inverted.
  EXPECT_EQ(img->GetBaseAddress()[2], 0x00);
  img->Reverse();
  EXPECT_EQ(img->GetBaseAddress()[1], 0x00);

  UCOffscreen white;
  white.Create(10, 10, 24, 0xFFFFFF, 1);
  RECT r = {1, 2, 3, 4};
  // The image isn't locked at this point, so the call depends on the lock it takes itself.
  EXPECT_EQ(white.GetExtentRect(r), 0);
  EXPECT_EQ(r.left, 1);
  white.Lock();
  white.Set24BitPixel(0x000001, 4, 7);
  EXPECT_EQ(white.GetExtentRect(r), 1);
  // The count is back to the test's own lock, which shows that the inner one was released.
  EXPECT_EQ(white.GetLockCount(), 1);
  white.Unlock();
  EXPECT_EQ(r.left, 4);
  EXPECT_EQ(r.top, 7);
  EXPECT_EQ(r.right, 5);
  EXPECT_EQ(r.bottom, 8);
}

}  // namespace
