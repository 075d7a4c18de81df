/*
 * Checks the cursor's address arithmetic, mainly at 1 bit, where byte and bit must move together.
 * Relative moves are compared with positions worked out by hand or reached by an absolute move,
 * and channel references with the bytes they should address.
 */
#include "common/offscreen/ucoffscreencursor.h"

#include <gtest/gtest.h>

#include "common/offscreen/testsupport/offscreentest.h"

namespace {

TEST(UCOffscreenCursor, OneBitOffsets) {
  LockedImage img(64, 4, 1);
  BYTE *row = img->GetBaseAddress() + 2 * img->GetRowBytes();
  struct Case {
    int from, dx, x, byte, bit;
  };
  // The negative cases matter most: from pixel 1, dx = -3 splits into -1 byte and 5 bits, so bit 1
  // becomes 6 and x is -2. These cursors only have their position read, never a pixel.
  const Case cases[] = {{6, 13, 19, 2, 3}, {1, -3, -2, -1, 6}, {7, 1, 8, 1, 0}, {0, -1, -1, -1, 7}, {5, 0, 5, 0, 5}};
  for (const Case &c : cases) {
    UCOffscreenCursor cur(&img.image, c.from, 2);
    cur.OffsetCursorX(c.dx);
    EXPECT_EQ(cur.GetX(), c.x) << c.from << " " << c.dx;
    EXPECT_EQ(cur.GetCurAddress() - row, c.byte) << c.from << " " << c.dx;
    EXPECT_EQ(cur.GetCurBit(), c.bit) << c.from << " " << c.dx;
  }
  UCOffscreenCursor prev(&img.image, 0, 2);
  prev.PrevCursorX();
  EXPECT_EQ(prev.GetCurBit(), 7);
  EXPECT_EQ(prev.GetCurAddress(), row - 1);
}

TEST(UCOffscreenCursor, OffsetMatchesMove) {
  for (int bits : {1, 8, 24, 32}) {
    LockedImage img(20, 10, bits);
    UCOffscreenCursor a(&img.image, 3, 4), b(&img.image, 5, 7);
    a.OffsetCursor(2, 3);
    EXPECT_EQ(a.GetCurAddress(), b.GetCurAddress()) << bits;
    EXPECT_EQ(a.GetRowAddress(), b.GetRowAddress()) << bits;
    // Row 1 and column 0 together must give exactly one row's bytes past the base.
    a.MoveCursorY(1);
    a.ResetCursorX();
    EXPECT_EQ(a.GetCurAddress(), img->GetBaseAddress() + img->GetRowBytes());
  }
}

TEST(UCOffscreenCursor, ChannelReferencesFollowTheLayout) {
  LockedImage img(2, 1, 24);
  UCOffscreenCursor c(&img.image, 1, 0);
  BYTE sentinel = 0;
  BYTE *r = nullptr, *g = nullptr, *b = nullptr, *a = &sentinel;
  c.GetRGBAReference(r, g, b, a);
  EXPECT_EQ(a, &sentinel);  // 3-byte pixels have no alpha
  *r = 1;
  *g = 2;
  *b = 3;
  EXPECT_EQ(img->Get24BitPixel(1, 0), 0x030201u);
  // Pixel 1 starts at byte 3 when a pixel takes 3 bytes.
  EXPECT_EQ(img->GetBaseAddress()[3], 1);  // red first
}

}  // namespace
