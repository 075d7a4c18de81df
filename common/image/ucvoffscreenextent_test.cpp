/*
 * Checks the whole-image queries and edits of the tiled image against small images with known
 * pixels. Most tests write single pixels through Put, which brings the touched block into being,
 * and then compare extents, block existence or colours read back. Expected values rest on blocks
 * of 256 by 256 pixels, and images of 300, 600, 700 or 1000 pixels are used so that some blocks
 * are cut by the edge. Locks are scoped, because Optimize does nothing on a locked image.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <random>

#include "common/image/testsupport/imagetestenv.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"

namespace {

// Takes a 32-bit colour at every depth and leaves the conversion to the image. The lock ends on
// return, so the image is free for the call under test.
void Put(UCVOffscreen *image, int x, int y, uint32_t c) {
  UCVOffscreenAutoLock lock(image, x, y, 1);
  image->Set32BitColor(c);
}

TEST(Extents, AnImageWithoutBlocksHasNone) {
  for (int bits : kAllDepths) {
    ImagePtr image(NewImage(bits, 300, 300));
    // The odd start values show the difference between the two calls: GetExtentBlock leaves them
    // alone on failure, while GetExtentRect overwrites them with an empty rectangle.
    tagRECT r{1, 2, 3, 4};
    EXPECT_EQ(image->GetExtentBlock(r), 0);
    EXPECT_EQ(UCRect(r), UCRect(1, 2, 3, 4));
    EXPECT_EQ(image->GetExtentRect(r, nullptr), 0);
    EXPECT_EQ(UCRect(r), UCRect());
    EXPECT_EQ(image->IsExtentEmpty(), 1);
    EXPECT_EQ(image->GetUsedMemory(0), 0u);
  }
}

TEST(Extents, ContentRectangleOfEveryDepth) {
  for (int bits : kAllDepths) {
    ImagePtr image(NewImage(bits, 1000, 1000));
    Put(image.get(), 300, 10, 0xFF000000);
    tagRECT r;
    ASSERT_EQ(image->GetExtentBlock(r), 1);
    EXPECT_EQ(UCRect(r), UCRect(256, 0, 512, 256));
    ASSERT_EQ(image->GetExtentRect(r, nullptr), 1);
    // At 24 bits the extent stops at block precision; the other depths find the one pixel.
    EXPECT_EQ(UCRect(r), bits == 24 ? UCRect(256, 0, 512, 256) : UCRect(300, 10, 301, 11)) << bits;
    Put(image.get(), 999, 700, 0xFF000000);
    Put(image.get(), 20, 600, 0xFF000000);
    ASSERT_EQ(image->GetExtentRect(r, nullptr), 1);
    // The new pixels lie in block row 2, which ends at 768, and the last block column is cut from
    // 1024 to 1000.
    EXPECT_EQ(UCRect(r), bits == 24 ? UCRect(0, 0, 1000, 768) : UCRect(20, 10, 1000, 701)) << bits;
    tagRECT limit{0, 0, 500, 650};
    ASSERT_EQ(image->GetExtentRect(r, &limit), 1);
    // The limit shuts out the pixel at (999, 700), so (300, 10) and (20, 600) decide the edges.
    EXPECT_EQ(UCRect(r), bits == 24 ? UCRect(0, 0, 500, 650) : UCRect(20, 10, 301, 601)) << bits;
    EXPECT_EQ(image->IsExtentEmpty(UCRect(0, 0, 256, 256)), 1);
    EXPECT_EQ(image->IsExtentEmpty(UCRect(299, 9, 302, 12)), 0);
    EXPECT_EQ(image->IsExtentEmpty(), 0);
  }
}

// Scattered pixels, on block edges and off them, inside limits that cut blocks at odd places: the extent is
// their bounding box at every depth.
TEST(Extents, ScatteredPixelsGiveTheirBoundingBox) {
  // A fixed seed repeats the same trials on each run.
  std::mt19937 rng(11);
  // Places on both sides of byte and block borders, such as 7 and 8 or 255 and 256, and the
  // image's last column or row, 699.
  const int edges[] = {0, 1, 7, 8, 254, 255, 256, 257, 263, 511, 512, 699};
  for (int bits : kAllDepths) {
    if (bits == 24) continue;
    for (int trial = 0; trial < 40; ++trial) {
      ImagePtr image(NewImage(bits, 700, 700));
      UCRect limit(int(rng() % 300), int(rng() % 300), 0, 0);
      // The added 1 keeps the limit at least one pixel wide, and the remainder keeps it within
      // 700.
      limit.right = limit.left + 1 + int(rng() % uint32_t(700 - limit.left));
      limit.bottom = limit.top + 1 + int(rng() % uint32_t(700 - limit.top));
      UCRect box;
      const int count = 1 + int(rng() % 6);
      for (int i = 0; i < count; ++i) {
        auto pick = [&](int from, int to) {
          const int e = edges[rng() % std::size(edges)];
          // About half the picks try for a border place. One outside the limit is replaced by a
          // random place inside it.
          return rng() % 2 && e >= from && e < to ? e : from + int(rng() % uint32_t(to - from));
        };
        const int x = pick(limit.left, limit.right), y = pick(limit.top, limit.bottom);
        Put(image.get(), x, y, 0xFF000000);
        const UCRect p(x, y, x + 1, y + 1);
        box = box.IsRectEmpty() ? p : (box | p);
      }
      tagRECT l = limit, r;
      ASSERT_EQ(image->GetExtentRect(r, &l), 1) << bits;
      EXPECT_EQ(UCRect(r), box) << bits << " trial " << trial;
      EXPECT_EQ(image->IsExtentEmpty(box), 0);
      // Starts at the row after the last pixel, so it catches a test that reads one row too many.
      // It may reach past the image, which is cut off.
      EXPECT_EQ(image->IsExtentEmpty(UCRect(box.left, box.bottom, box.right + 3, box.bottom + 5)), 1);
    }
  }
}

TEST(Extents, OptimizeGivesBackClearBlocks) {
  // At 300 wide, block 0 lies wholly inside the image, while block 1 has only 44 columns in it and
  // takes the pixel by pixel test.
  ImagePtr two(NewImage(2, 300, 300));
  {
    UCVOffscreenAutoLock lock(two.get(), 0, 0, 1);
    two->GetCurrentAddress()[0] = 0x55;  // value 1 only: clear for a full block
    two->MoveCursor(256, 0);
    two->GetCurrentAddress()[0] = 0x40;  // a pixel of value 1 inside the image keeps an edge block
  }
  {
    UCVOffscreenAutoLock lock(two.get(), 0, 0, 0);
    two->Optimize();  // locked: nothing
  }
  EXPECT_TRUE(two->GetBlockExist(0));
  two->Optimize();
  EXPECT_FALSE(two->GetBlockExist(0));
  EXPECT_TRUE(two->GetBlockExist(1));

  ImagePtr rgba(NewImage(32, 300, 300));
  // Only alpha decides: this pixel has a colour but alpha 0, so its block goes, while alpha 1 in
  // the next block is enough to keep it.
  Put(rgba.get(), 5, 5, 0x00123456);
  Put(rgba.get(), 260, 5, 0x01000000);
  rgba->OptimizeBlock(UCRect(0, 0, 256, 256));
  rgba->OptimizeBlock(UCRect(256, 0, 300, 256));
  EXPECT_FALSE(rgba->GetBlockExist(0));
  EXPECT_TRUE(rgba->GetBlockExist(1));
  EXPECT_EQ(rgba->CheckClearBlock(1), 0);
  EXPECT_EQ(rgba->CheckClearBlock(0), 1);
  // The area starts at row 6, just below the visible pixel at row 5.
  EXPECT_EQ(rgba->CheckClearBlock(UCRect(256, 6, 300, 300)), 1);
  // One block is left: 256 x 256 x 4 bytes.
  EXPECT_EQ(rgba->GetUsedMemory(0), 262144u);
}

// A given-back 24-bit block reads white: only white blocks may go, black ones (a night panel) must stay.
TEST(Extents, OptimizeKeepsEvery24BitBlockThatIsNotWhite) {
  // given tells whether the block must be gone afterwards. The blocks cover both the full-block
  // test and the pixel test for cut ones.
  struct Case {
    UCRect block;
    uint32_t colour;
    bool given;
  } cases[] = {
      {UCRect(0, 0, 256, 256), 0x000000, false},     // a full black block
      {UCRect(256, 0, 512, 256), 0xFFFFFF, true},    // a full white block
      {UCRect(512, 0, 600, 256), 0x000000, false},   // a black block at the right edge
      {UCRect(0, 256, 256, 300), 0xFFFFFF, true},    // a white block at the bottom edge
      {UCRect(256, 256, 512, 300), 0xFFFFFE, false}, // nearly white is a colour too
  };
  for (const bool whole : {true, false}) {
    ImagePtr rgb(NewImage(24, 600, 300));
    {
      UCVOffscreenAutoLock lock(rgb.get(), 1);
      for (const Case &c : cases) rgb->RectFill(c.block, 0, c.colour);
    }
    if (whole)
      rgb->Optimize();
    else
      for (const Case &c : cases) rgb->OptimizeBlock(c.block);
    for (const Case &c : cases) {
      SCOPED_TRACE(testing::Message() << (whole ? "Optimize " : "OptimizeBlock ") << c.block.left << "," << c.block.top);
      EXPECT_EQ(rgb->GetBlockExist(c.block.left, c.block.top) == 0, c.given);
      UCVOffscreenAutoLock lock(rgb.get(), c.block.left + 3, c.block.top + 3, 0);
      // Holds for the blocks given back too, since a missing one reads as white, the colour it
      // had.
      EXPECT_EQ(rgb->Get24BitColor(), c.colour);
    }
  }
}

TEST(Extents, ColourCountReplaceAndClearAlpha) {
  ImagePtr rgba(NewImage(32, 20, 20));
  {
    UCVOffscreenAutoLock lock(rgba.get(), 1);
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x) {
        rgba->MoveCursor(x, y);
        // Gives 400 different colours, enough to pass the 256 limit.
        rgba->Set32BitColor(0xFF000000u | uint32_t(y * 20 + x) * 3);
      }
  }
  EXPECT_EQ(rgba->GetUseColorCount(), 257);
  ImagePtr eight(NewImage(8, 20, 20));
  EXPECT_EQ(eight->GetUseColorCount(), -1);

  ImagePtr small(NewImage(32, 4, 1));
  Put(small.get(), 0, 0, 0x00000010);
  Put(small.get(), 1, 0, 0x00FFFFFF);
  Put(small.get(), 2, 0, 0xFF123456);
  Put(small.get(), 3, 0, 0x80654321);
  EXPECT_EQ(small->GetUseColorCount(), 3);  // both fully transparent pixels read as black
  small->ClearAlpha(0x00123456);
  UCVOffscreenAutoLock lock(small.get(), 0);
  small->MoveCursor(2, 0);
  EXPECT_EQ(small->Get32BitColor(), 0x00123456u);
  // The read lock is released before ReplaceColor takes its write lock.
  lock.Unlock();
  small->ReplaceColor(0xFFABCDEF, 0x00000000);  // every pixel of alpha 0
  UCVOffscreenAutoLock again(small.get(), 0);
  // Pixel 2 is among them because ClearAlpha has just set its alpha to 0. Pixel 3, with alpha
  // 0x80, must stay.
  for (int x = 0; x < 3; ++x) {
    small->MoveCursor(x, 0);
    EXPECT_EQ(small->Get32BitColor(), 0xFFABCDEFu);
  }
  small->MoveCursor(3, 0);
  EXPECT_EQ(small->Get32BitColor(), 0x80654321u);
}

TEST(Extents, RenderBackgroundMakesEveryPixelOpaque) {
  ImagePtr rgba(NewImage(32, 16, 16));
  Put(rgba.get(), 9, 0, 0x80000000);
  rgba->RenderBackground(rgba->GetRect(), 0x00FFFFFF, 0x00000000, 1);
  UCVOffscreenAutoLock lock(rgba.get(), 0);
  rgba->MoveCursor(0, 0);
  EXPECT_EQ(rgba->Get32BitColor(), 0xFFFFFFFFu);
  rgba->MoveCursor(8, 1);  // second squares: black lightened halfway to white
  EXPECT_EQ(rgba->Get32BitColor(), 0xFF7F7F7Fu);
  rgba->MoveCursor(9, 0);  // black at half alpha over 127: 0 - 128 x 127 / 255 is not above 0
  EXPECT_EQ(rgba->Get32BitColor(), 0xFF000000u);
  ImagePtr same(NewImage(32, 16, 16));
  // With equal colours the second squares are not lightened. The pixel read, (8, 0), lies in such
  // a square, where 0x20 would otherwise have become 143.
  same->RenderBackground(same->GetRect(), 0x00204060, 0x00204060, 1);
  UCVOffscreenAutoLock l2(same.get(), 8, 0, 0);
  EXPECT_EQ(same->Get32BitColor(), 0xFF204060u);
}

TEST(Extents, IsEqualComparesSizeDepthAndPixels) {
  ImagePtr a(NewImage(8, 30, 30)), b(NewImage(8, 30, 30)), c(NewImage(16, 30, 30));
  EXPECT_EQ(UCVOffscreen::IsEqual(a.get(), b.get()), 1);
  // Both images are blank and equal in size, so the depth alone makes them differ.
  EXPECT_EQ(UCVOffscreen::IsEqual(a.get(), c.get()), 0);
  Put(a.get(), 3, 3, 0xFF000000);
  EXPECT_EQ(UCVOffscreen::IsEqual(a.get(), b.get()), 0);
}

}  // namespace
