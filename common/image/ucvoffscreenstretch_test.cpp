/*
 * Checks stretching, moving pixels between images and polygon copies on small images whose results
 * can be worked out by hand. A test paints its source inside a scope, so the write lock ends
 * before the operation runs, and then reads the result through Snap or a read lock. Moves are
 * checked on both images, because they change the source as well as the target.
 */
#include <gtest/gtest.h>

#include "common/image/testsupport/transformtestutil.h"

namespace {

TEST(StretchCopy, TenColumnsOntoFourReadZeroTwoFiveSeven) {
  ImagePtr src(NewImage(8, 10, 1)), dst(NewImage(8, 4, 1));
  {
    UCVOffscreenAutoLock l(src.get(), 1);
    for (int x = 0; x < 10; ++x) {
      src->MoveCursor(x, 0);
      src->Set8BitColor(static_cast<unsigned char>(x * 10));
    }
  }
  dst->StretchCopy(0, 0, 4, 1, src.get(), 0, 0, 10, 1);
  // A null source must return without drawing; the values below are still those of the call
  // before.
  dst->StretchCopy(0, 0, 4, 1, nullptr, 0, 0, 10, 1);
  const Snapshot s = Snap(dst.get(), Native);
  const uint32_t want[4] = {0, 20, 50, 70};
  for (int x = 0; x < 4; ++x) EXPECT_EQ(s.at(x, 0, 1), want[x]);
}

// A picture read as 24 bits lands on a 32-bit layer opaque, and on an 8-bit layer as ink.
TEST(StretchCopy, ColoursCrossDepthsThroughTwentyFourBits) {
  ImagePtr src(NewImage(24, 2, 1));
  {
    UCVOffscreenAutoLock l(src.get(), 1);
    src->MoveCursor(0, 0);
    src->Set24BitColor(0xFFFFFF);
    src->MoveCursor(1, 0);
    src->Set24BitColor(0x000000);
  }
  ImagePtr colour(NewImage(32, 4, 1)), grey(NewImage(8, 4, 1));
  // Two columns onto four give a step of 0.5, so the source columns read are 0, 0, 1, 1. The 8-bit
  // image stores ink, which turns white into 0 and black into 255.
  colour->StretchCopy(0, 0, 4, 1, src.get(), 0, 0, 2, 1);
  grey->StretchCopy(0, 0, 4, 1, src.get(), 0, 0, 2, 1);
  const Snapshot c = Snap(colour.get(), Colour32), g = Snap(grey.get(), Native);
  const uint32_t wantColour[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFF000000u, 0xFF000000u};
  const uint32_t wantInk[4] = {0, 0, 255, 255};
  for (int x = 0; x < 4; ++x) {
    EXPECT_EQ(c.at(x, 0, 1), wantColour[x]) << x;
    EXPECT_EQ(g.at(x, 0, 1), wantInk[x]) << x;
  }
}

TEST(Move, TakesPixelsOutAcrossBlocksAndLeavesTransparentOnes) {
  ImagePtr src(NewImage(32, 300, 10)), dst(NewImage(32, 300, 10));
  {
    UCVOffscreenAutoLock l(src.get(), 1);
    for (int x : {250, 260}) {
      src->MoveCursor(x, 5);
      src->Set32BitColor(0xFF112233);
    }
    src->MoveCursor(255, 5);
    src->Set32BitColor(0x00445566);
  }
  // Columns 240 to 269 cross the block border at 256, so the move runs in two parts: 250 and 255
  // lie in the first, 260 in the second.
  dst->Move(240, 0, 30, 10, src.get());
  const Snapshot d = Snap(dst.get(), Colour32), s = Snap(src.get(), Colour32);
  EXPECT_EQ(d.at(250, 5, 0), 0xFF112233u);
  EXPECT_EQ(d.at(260, 5, 0), 0xFF112233u);
  EXPECT_EQ(s.at(250, 5, 0) >> 24, 0u);
  EXPECT_EQ(s.at(260, 5, 0) >> 24, 0u);
  EXPECT_EQ(s.at(255, 5, 0), 0x00445566u) << "alpha 0 stays in the source";
}

TEST(Move, SixteenBitAndOneBitImages) {
  ImagePtr src(NewImage(16, 4, 1)), dst(NewImage(16, 4, 1));
  {
    UCVOffscreenAutoLock l(src.get(), 1);
    src->MoveCursor(1, 0);
    // Alpha is 0x80 and the grey value 0x40 is repeated in the three low bytes, which is also how
    // Get16BitColor returns it.
    src->Set16BitColor(0x80404040);
  }
  dst->Move(0, 0, 4, 1, src.get());
  EXPECT_EQ(Snap(dst.get(), [](UCVOffscreen *i) { return i->Get16BitColor(); }).at(1, 0, 0), 0x80404040u);
  EXPECT_EQ(Snap(src.get(), [](UCVOffscreen *i) { return i->Get16BitColor() >> 24; }).at(1, 0, 9), 0u);
  // Low depths move every pixel and leave the clear value behind.
  ImagePtr m(NewImage(1, 4, 1)), md(NewImage(1, 4, 1));
  {
    UCVOffscreenAutoLock l(m.get(), 2, 0, 1);
    m->Set1BitColor(1);
  }
  md->Move(0, 0, 4, 1, m.get());
  EXPECT_EQ(Snap(md.get(), Native).at(2, 0, 9), 1u);
  EXPECT_EQ(Snap(m.get(), Native).at(2, 0, 9), 0u);
}

TEST(Move, RevisionTakesHalfTransparentPixelsOffWhite) {
  ImagePtr src(NewImage(32, 4, 4)), dst(NewImage(32, 4, 4));
  {
    UCVOffscreenAutoLock l(src.get(), 1, 1, 1);
    src->Set32BitColor(0x80FFFFC8);  // alpha 128, red 200
  }
  dst->MoveAndRevision(0, 0, 4, 4, src.get());
  UCVOffscreenAutoLock l(dst.get(), 1, 1, 0);
  // The other two channels are 255 and stay so, since 255 - 255 * 0 / 128 is 255; alpha itself is
  // not changed.
  EXPECT_EQ(dst->Get32BitColor(), 0x80FFFF91u) << "red 255 - 255 * 55 / 128 = 145";
}

TEST(CopyPolygon, RectangleCopiesItsEdgesInclusive) {
  ImagePtr src(NewImage(8, 20, 20));
  {
    UCVOffscreenAutoLock l(src.get(), 1);
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x) {
        src->MoveCursor(x, y);
        src->Set8BitColor(200);
      }
  }
  // The upright sides fill rows 4 to 11 and the flat bottom side adds row 12. Exclusive mode takes
  // one pixel off the right end of a span, so column 9 is dropped while row 12 stays.
  const UCPoint box[4] = {UCPoint(3, 4), UCPoint(9, 4), UCPoint(9, 12), UCPoint(3, 12)};
  for (int exclusive : {0, 1}) {
    ImagePtr copy(src->CopyPolygon(box, 4, nullptr, 0, exclusive));
    ASSERT_TRUE(copy);
    const Snapshot s = Snap(copy.get(), Native);
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x) {
        const bool inside = y >= 4 && y <= 12 && x >= 3 && x <= (exclusive ? 8 : 9);
        ASSERT_EQ(s.at(x, y, 0), inside ? 200u : 0u) << x << "," << y << " exclusive " << exclusive;
      }
  }
  // Cut mode: the image with the inside made transparent; a clip limits it.
  const RECT clip{0, 0, 6, 20};
  ImagePtr cut(src->CopyPolygon(box, 4, &clip, 1, 0));
  const Snapshot c = Snap(cut.get(), Native);
  // The clip ends before column 6, so columns 3 to 5 are cut. Column 7 is inside the polygon but
  // beyond the clip, and column 2 is outside the polygon; both keep 200.
  EXPECT_EQ(c.at(5, 8, 0), 0u);
  EXPECT_EQ(c.at(7, 8, 0), 200u);
  EXPECT_EQ(c.at(2, 8, 0), 200u);
  // A flat polygon has only horizontal edges.
  const UCPoint flat[3] = {UCPoint(2, 5), UCPoint(6, 5), UCPoint(4, 5)};
  ImagePtr line(src->CopyPolygon(flat, 3, nullptr, 0, 0));
  const Snapshot f = Snap(line.get(), Native);
  EXPECT_EQ(f.at(2, 5, 0), 200u);
  EXPECT_EQ(f.at(6, 5, 0), 200u);
  EXPECT_EQ(f.at(4, 6, 0), 0u);
}

}  // namespace
