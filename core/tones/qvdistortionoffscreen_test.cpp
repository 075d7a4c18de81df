/*
 * Checks the displacement map through small maps whose pixels are written and read one at a time.
 * Put and Get each take and release their own lock, which leaves the map unlocked for calls such
 * as Optimize that refuse to run on a locked one. The cases cover storage and clamping, merging,
 * halving, releasing empty blocks with the extent search, and neighbour lookup across a block
 * border.
 */
#include "core/tones/qvdistortionoffscreen.h"

#include <gtest/gtest.h>

#include <memory>

#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"

namespace qvdistortionoffscreen_test {

using Map = std::unique_ptr<QVDistortionOffscreen>;

Map NewMap(int w, int h) { return Map(QVDistortionOffscreen::CreateMap(ucGetVirtualMemory(), w, h, 600)); }

// The write lock gives the block memory even when the displacement is (0, 0), and several tests
// use that to get an existing block full of zeros.
void Put(QVDistortionOffscreen *map, int x, int y, int dx, int dy) {
  UCVOffscreenAutoLock lock(map, 1);
  map->MoveCursor(x, y);
  map->SetDistortPixelRangeCheck(dx, dy);
}

UCPoint Get(QVDistortionOffscreen *map, int x, int y) {
  UCVOffscreenAutoLock lock(map, 0);
  map->MoveCursor(x, y);
  int16_t dx, dy;
  map->GetDistortPixel(dx, dy);
  return UCPoint(dx, dy);
}

TEST(DistortionMap, PixelsHoldXHighAndYLowAndSaturate) {
  Map map = NewMap(600, 300);
  EXPECT_EQ(Get(map.get(), 300, 40), UCPoint(0, 0));
  // Reading under a read lock must not have created the block.
  EXPECT_FALSE(map->GetBlockExist(300, 40));
  Put(map.get(), 300, 40, 40000, -40000);
  EXPECT_TRUE(map->GetBlockExist(300, 40));
  EXPECT_EQ(Get(map.get(), 300, 40), UCPoint(32767, -32768));
  Put(map.get(), 1, 1, 5, -2);
  UCVOffscreenAutoLock lock(map.get(), 0);
  map->MoveCursor(1, 1);
  const unsigned char *p = map->GetCurrentAddress();
  // Y low byte, Y high byte, X low byte, X high byte.
  EXPECT_EQ(p[0], 0xFE);
  EXPECT_EQ(p[1], 0xFF);
  EXPECT_EQ(p[2], 5);
  EXPECT_EQ(p[3], 0);
}

TEST(DistortionMap, MergeCopyAddsSaturatedAndSkipsZeros) {
  Map dst = NewMap(20, 20), src = NewMap(20, 20);
  Put(dst.get(), 5, 5, 10000, 5);
  Put(dst.get(), 6, 5, 1, 1);
  Put(src.get(), 2, 3, 30000, 0);
  // Source (2, 3) lands on (5, 5), where X reaches 40000 and is clamped. Source (3, 3) is zero, so
  // (6, 5) keeps its (1, 1).
  dst->MergeCopy(5, 5, 4, 4, src.get(), 2, 3);
  EXPECT_EQ(Get(dst.get(), 5, 5), UCPoint(32767, 5));
  EXPECT_EQ(Get(dst.get(), 6, 5), UCPoint(1, 1));
  // A patch reaching past the destination's edge is clipped.
  Put(src.get(), 0, 0, -3, 4);
  dst->MergeCopy(19, 19, 4, 4, src.get(), 0, 0);
  EXPECT_EQ(Get(dst.get(), 19, 19), UCPoint(-3, 4));
}

TEST(DistortionMap, HalvingAveragesAndTruncatesTowardZero) {
  struct Case {
    UCPoint px[4];
    UCPoint expected;
  } cases[] = {
      {{{1, 0}, {2, 0}, {0, 0}, {0, 0}}, {0, 0}},    // written: the X sum is not zero
      {{{-1, 0}, {-2, 0}, {0, 0}, {0, 0}}, {0, 0}},  // -3 / 4 is 0, not -1
      {{{0, 0}, {0, 0}, {0, 0}, {0, 0}}, {9, 9}},    // nothing to average: kept
      {{{4, -8}, {4, -8}, {4, -8}, {8, -8}}, {5, -8}},
  };
  for (const Case &c : cases) {
    Map src = NewMap(4, 4), dst = NewMap(2, 2);
    // The four pixels fill the 2 x 2 box at (2, 0). In the last case X sums to 20 and Y to -32,
    // giving 5 and -8.
    for (int i = 0; i < 4; ++i)
      if (c.px[i] != UCPoint(0, 0)) Put(src.get(), 2 + i % 2, i / 2, c.px[i].x, c.px[i].y);
    // This pixel lies outside the averaged box. It makes the all-zero case reach the sum test
    // instead of being skipped for a missing block.
    Put(src.get(), 3, 3, 0, 0);  // the block exists
    // The old value tells a stored zero apart from a pixel left alone.
    Put(dst.get(), 1, 0, 9, 9);
    dst->ChangeResolutionHalf(1, 0, 1, 1, src.get(), 2, 0, 0);
    EXPECT_EQ(Get(dst.get(), 1, 0), c.expected) << c.px[0].x << "," << c.px[1].x;
  }
}

TEST(DistortionMap, OptimizeReleasesOnlyAllZeroBlocksAndExtentFindsPixels) {
  Map map = NewMap(600, 300);
  tagRECT r{};
  EXPECT_EQ(map->GetExtentRect(r, nullptr), 0);
  Put(map.get(), 10, 10, 3, 3);
  // Leaves a block that has memory but holds only zeros.
  Put(map.get(), 10, 10, 0, 0);
  // X is 0 here, so a word with only a Y displacement must count as non-zero.
  Put(map.get(), 300, 40, 0, 1);
  map->Optimize();
  EXPECT_FALSE(map->GetBlockExist(10, 10));
  EXPECT_TRUE(map->GetBlockExist(300, 40));
  ASSERT_EQ(map->GetExtentRect(r, nullptr), 1);
  EXPECT_EQ(UCRect(r), UCRect(300, 40, 301, 41));
  // The clip ends at column 256, left of the only non-zero pixel, and the result must be reset to
  // an empty rectangle.
  tagRECT clip{0, 0, 256, 256};
  EXPECT_EQ(map->GetExtentRect(r, &clip), 0);
  EXPECT_EQ(UCRect(r), UCRect(0, 0, 0, 0));
  // A block cut by the image edge counts only its pixels inside the image.
  Map edge = NewMap(260, 10);
  Put(edge.get(), 259, 9, 0, 0);
  edge->OptimizeBlock(tagRECT{256, 0, 260, 10});
  EXPECT_FALSE(edge->GetBlockExist(259, 9));
}

TEST(DistortionMap, NeighboursComeFromTheBlockOrTheBufferAroundIt) {
  Map map = NewMap(600, 300);
  Put(map.get(), 255, 10, 7, 8);  // left of block (1, 0)
  Put(map.get(), 257, 10, 1, 2);
  Put(map.get(), 256, 11, 3, 4);
  uint32_t values[1024] = {};
  UCVOffscreenAutoLock lock(map.get(), 0);
  // Column 256 is the first of its block, so the left neighbour must come from the buffer, while
  // the right and lower ones are read from the block itself.
  map->MoveCursor(256, 10);
  map->SetupAroundBlockBuffer(values);
  // Filling the buffer reads other blocks, yet the cursor must be back on its pixel.
  EXPECT_EQ(map->GetCursorPosX(), 256);
  UCPoint around[4];
  map->GetAroundDistortPixel(around, values);
  EXPECT_EQ(around[0], UCPoint(7, 8));
  EXPECT_EQ(around[1], UCPoint(0, 0));
  EXPECT_EQ(around[2], UCPoint(1, 2));
  EXPECT_EQ(around[3], UCPoint(3, 4));
}

}  // namespace qvdistortionoffscreen_test
