// Segments, discs, circle outlines and clearing.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "common/image/testsupport/imagetestenv.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/mixer/ucfastpixelmixer.h"
#include "common/mixer/ucpixelmixer.h"
#include "common/mixer/ucvoffpixelmask.h"
#include "common/mixer/ucvoffpixelmixer.h"
#include "common/image/testsupport/pixelset.h"

namespace {

// Draws shapes on small fresh images and compares the pixels that changed with sets worked out by
// hand. Drawn() turns an image into a set of coordinates and Box() builds the expected rectangle,
// both of its corners included. Where a set is not enough, because the strength of a pixel or the
// number of mixes matters, the test holds an image lock, moves the cursor and reads the 8-bit
// value. The last test asks instead which blocks still exist after clearing.
TEST(DrawSegment, PixelSets) {
  struct Case {
    const char *name;
    bool second;
    int x0, y0, x1, y1, width, angle;
    // The first form puts the pen's top left corner on the point, so width 3 at (5, 5) covers 5 to
    // 7. The second form centres it and covers 4 to 6.
    Pixels expected;
  } cases[] = {
      {"width 1, one pixel per column", false, 0, 0, 5, 2, 1, 0,
       Pixels{{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
      {"equal points", false, 5, 5, 5, 5, 3, 0, Box(5, 5, 7, 7)},
      {"equal points, centred", true, 5, 5, 5, 5, 3, 0, Box(4, 4, 6, 6)},
      {"leftward horizontal", false, 10, 5, 2, 5, 3, 0, Box(2, 5, 12, 7)},
      {"vertical", false, 3, 2, 3, 8, 2, 0, Box(3, 2, 4, 9)},
  };
  for (const Case &c : cases) {
    // A fresh image for each case keeps the pixels of one case out of the next one's set.
    ImagePtr img(NewImage(8, 20, 20));
    if (c.second)
      img->DrawSegment2(c.x0, c.y0, c.x1, c.y1, c.width, 0xFF000000, 0, c.angle);
    else
      img->DrawSegment(c.x0, c.y0, c.x1, c.y1, c.width, 0xFF000000, 0, c.angle);
    EXPECT_EQ(Drawn(img.get()), c.expected) << c.name;
  }
}

// At 45 degrees the angle flag shrinks the pen: width 10 gives a pen of 8 offset by one (first form)
// and of 7 (second form); width 4 keeps 4.
TEST(DrawSegment, AngleCorrectedPen) {
  struct Case {
    bool second;
    int width, side, offset;
  } cases[] = {{false, 4, 4, 0}, {false, 10, 8, 1}, {true, 10, 7, 0}};
  for (const Case &c : cases) {
    ImagePtr img(NewImage(32, 40, 40));  // the behind form composites, which 8-bit images do not
    // A short diagonal stamped square by square would show the pen; a long one is the hexagon, so
    // look at the rows of its first point.
    if (c.second)
      img->DrawSegment2(10, 10, 11, 11, c.width, 0xFF000000, 1, 1);
    else
      img->DrawSegment(10, 10, 11, 11, c.width, 0xFF000000, 1, 1);
    const Pixels d = Drawn(img.get());
    // For width 10 in the first form the square runs from 11 to 18, and the one for the second
    // point from 12 to 19.
    Pixels expected = Box(10 + c.offset, 10 + c.offset, 10 + c.offset + c.side - 1, 10 + c.offset + c.side - 1);
    const Pixels second = Box(11 + c.offset, 11 + c.offset, 11 + c.offset + c.side - 1, 11 + c.offset + c.side - 1);
    // The two squares overlap and the set keeps shared pixels once: for width 4 that is 16 + 16 -
    // 9 = 23 pixels.
    expected.insert(second.begin(), second.end());
    EXPECT_EQ(d, expected) << c.width << (c.second ? " second form" : "");
  }
}

// The behind form composites through colour values, so 8-bit images take it as well; 24-bit pixels
// are opaque, so nothing shows behind them.
TEST(DrawSegment, BehindOnEveryDepth) {
  for (int bits : {1, 2, 8, 16, 24, 32}) {
    ImagePtr img(NewImage(bits, 20, 20));
    img->DrawSegment(2, 3, 8, 3, 1, 0xFF000000, 1, 0);
    EXPECT_EQ(Drawn(img.get()), bits == 24 ? Pixels() : Box(2, 3, 8, 3)) << bits;
  }
}

TEST(CircleFill, ThroughTheMixer) {
  ImagePtr img(NewImage(8, 300, 40));
  UCVOffscreenAutoLock lock(img.get(), 1);
  UCFastPixelMixer mixer;
  mixer.SetDstOffscreen(img.get());
  mixer.SetColor(0xFF000000);
  img->CircleFill(10.5, 10.5, 0.5, &mixer, nullptr);
  EXPECT_TRUE(Drawn(img.get()).empty()) << "rows 10 and 11 both give g = 0";
  // The centre lies on the edge between two blocks, so the disc needs pixels from both: row 20
  // runs from 251 to 260, five on each side.
  img->CircleFill(256, 20, 5, &mixer, nullptr);
  const Pixels d = Drawn(img.get());
  EXPECT_TRUE(d.count({251, 20}) && d.count({260, 20}) && !d.count({261, 20}) && d.count({256, 16}));
  // A pixel lost at the block edge would bring the count below 10 even if both ends of the run
  // were right.
  const int row20 = int(std::count_if(d.begin(), d.end(), [](auto p) { return p.second == 20; }));
  EXPECT_EQ(row20, 10) << "one run across the block edge";
}

TEST(CircleFillAA, Coverage) {
  ImagePtr img(NewImage(8, 40, 40));
  UCVOffscreenAutoLock lock(img.get(), 1);
  UCFastPixelMixer mixer;
  mixer.SetDstOffscreen(img.get());
  mixer.SetColor(0xFF000000);
  mixer.SetMixAlpha(255);
  img->CircleFillAA(20, 20, 8.3, &mixer, nullptr);
  int full = 0, partial = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) {
      img->MoveCursor(x, y);
      const int v = img->Get8BitColor();
      // Full coverage is sorted out first, since 255 is not a multiple of 10 and would fail the
      // check on partial values.
      if (v == 255) {
        ++full;
      } else if (v) {
        ++partial;
        EXPECT_EQ(v % 10, 0) << x << "," << y;
        EXPECT_LE(v, 250);
      }
    }
  img->MoveCursor(20, 20);
  EXPECT_EQ(img->Get8BitColor(), 255);
  img->MoveCursor(0, 0);
  EXPECT_EQ(img->Get8BitColor(), 0);
  // A disc with a hard edge would have no partial pixels and could still pass the area check,
  // which accepts about 216 give or take 30.
  EXPECT_GT(partial, 20);
  // The area of the disc, full and partial pixels together.
  EXPECT_NEAR(full + partial * 0.5, 3.14159 * 8.3 * 8.3, 30);
}

TEST(CircleFill, SmallAndLargeDiameters) {
  ImagePtr img(NewImage(8, 20, 20));
  const tagPOINT origin = {0, 0};
  // The position is the top left of the shape's bounds, not its centre: the plus spans 2 to 4
  // around (3, 3).
  img->CircleFill(2, 2, 2, 0xFF000000, 0, nullptr, origin, nullptr, nullptr, 255);
  EXPECT_EQ(Drawn(img.get()), (Pixels{{3, 2}, {2, 3}, {3, 3}, {4, 3}, {3, 4}})) << "the plus of diameter 2";
  ImagePtr four(NewImage(8, 20, 20));
  four->CircleFill(5, 5, 4, 0xFF000000, 0, nullptr, origin, nullptr, nullptr, 255);
  const Pixels d = Drawn(four.get());
  std::set<int> rows;
  for (auto [x, y] : d) rows.insert(y);
  EXPECT_EQ(rows, (std::set<int>{5, 6, 7, 8}));
  EXPECT_EQ(d.size(), 16u) << "rows of four: a diameter of 4 is still a square";
}

TEST(Circle, OutlineVisits) {
  // Count the mixes: each adds one to an 8-bit pixel.
  UCPixelMixerAddAndSubtract add;
  // Both passes draw the same zero-sized circle, so all visits fall on the one pixel (5, 5).
  for (bool masked : {false, true}) {
    ImagePtr img(NewImage(8, 10, 10));
    ImagePtr m(NewImage(1, 10, 10));
    UCVOffscreenAutoLock lock(img.get(), 1), ml(m.get(), 1);
    // Every bit of the mask is set, so the position of a pixel makes no difference to the masked
    // count.
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 10; ++x) {
        m->MoveCursor(x, y);
        m->Set1BitColor(1);
      }
    UCVOffPixelMixer mixer;
    mixer.SetDstOffscreen(img.get());
    mixer.SetNode(&add);
    mixer.SetColor(UCComplexColor(uint32_t(0x01000000)));
    UCVOffPixelMask mask;
    UCVOffPixelMask::MaskInfo info;
    info.m_nKind = 1;
    info.m_pImage = m.get();
    mask.SetMaskInfo(0, info);
    img->Circle(5, 5, 0, 0, &mixer, masked ? &mask : nullptr, nullptr, nullptr);
    img->MoveCursor(5, 5);
    // The count is exact: a visit added or merged in the outline code changes the value, even
    // though the drawn pixel set stays the same.
    EXPECT_EQ(img->Get8BitColor(), masked ? 8 : 4);
  }
}

TEST(ClrRect, FreesWholeBlocks) {
  // The first pass clears whole blocks. In the second the rectangle touches all blocks but covers
  // none, since it starts at 10 and ends at 300, so they must all survive.
  for (int pass = 0; pass < 2; ++pass) {
    ImagePtr img(NewImage(8, 512, 512));
    // The fill gives the blocks content; on an untouched image the check for freed blocks would
    // prove nothing.
    img->RectFill(UCRect(0, 0, 512, 512), 0, 0xFF000000);
    int across = 0, down = 0;
    const int blocks = img->GetBlockCount(&across, &down);
    if (pass == 0) {
      img->ClrRect(UCRect(0, 0, 512, 512));
      for (int i = 0; i < blocks; ++i) EXPECT_FALSE(img->GetBlockExist(i)) << i;
    } else {
      img->ClrRect(UCRect(10, 10, 300, 300));
      for (int i = 0; i < blocks; ++i) EXPECT_TRUE(img->GetBlockExist(i)) << i;
      UCVOffscreenAutoLock lock(img.get(), 0);
      // The right and bottom edges are exclusive: 299 is cleared while 300 keeps its colour.
      img->MoveCursor(299, 299);
      EXPECT_EQ(img->Get8BitColor(), 0);
      img->MoveCursor(300, 300);
      EXPECT_EQ(img->Get8BitColor(), 255);
      img->MoveCursor(9, 9);
      EXPECT_EQ(img->Get8BitColor(), 255);
    }
  }
  // An edge block reaching beyond the image is freed only when the rectangle covers its whole square.
  ImagePtr edge(NewImage(8, 300, 10));
  edge->RectFill(UCRect(0, 0, 300, 10), 0, 0xFF000000);
  // This covers all that is visible of block 1, 44 by 10 pixels, yet the block has to stay.
  edge->ClrRect(UCRect(256, 0, 300, 10));
  EXPECT_TRUE(edge->GetBlockExist(1));
  edge->ClrRect(UCRect(256, 0, 512, 256));
  EXPECT_FALSE(edge->GetBlockExist(1));
}

}  // namespace
