/*
 * Exercises images stored as a grid of 256 by 256 pixel blocks, for which memory is taken only
 * once a pixel is written. Tests reach pixels through a UCVOffscreenAutoLock, whose last argument
 * is 1 for writing and 0 for reading, and a cursor set by the lock or by MoveCursor. Locks are
 * scoped so that a write ends before the checks that follow take their own. Growing and shrinking
 * on the left or top goes by whole blocks, so pixel coordinates move and the offset records by how
 * much.
 */
#include "common/image/ucvoffscreen.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/image/testsupport/imagetestenv.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"

namespace {

TEST(UCVOffscreen, FactoryKnowsTheSixDepths) {
  for (int bits : kAllDepths) {
    ImagePtr image(UCVOffscreen::CreateOffscreen(bits));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetBitCount(), bits);
    EXPECT_EQ(image->GetWidth(), 0);
  }
  EXPECT_EQ(UCVOffscreen::CreateOffscreen(4), nullptr);
  EXPECT_EQ(UCVOffscreen::CreateOffscreen(0), nullptr);
  // Nothing is asserted here: deleting null only has to return.
  UCVOffscreen::DeleteOffscreen(nullptr);
}

// The grid size is each side divided by 256 and rounded up, so 257 pixels need two columns and an
// empty image has none. Giving an image a size creates no block.
TEST(UCVOffscreen, BlockGridCoversTheImage) {
  struct Case {
    int w, h, across, down;
  } cases[] = {{1, 1, 1, 1}, {256, 256, 1, 1}, {257, 256, 2, 1}, {300, 300, 2, 2}, {0, 0, 0, 0}};
  for (const Case &c : cases) {
    ImagePtr image(NewImage(8, c.w, c.h));
    int across = -1, down = -1;
    EXPECT_EQ(image->GetBlockCount(&across, &down), c.across * c.down);
    EXPECT_EQ(across, c.across);
    EXPECT_EQ(down, c.down);
    EXPECT_FALSE(image->IsBlockExist());
  }
  ImagePtr image(NewImage(8, 257, 256));
  // A block's rectangle is its full 256 pixels even where the image covers just one column of it,
  // while GetBlockIndex goes by the image size: x = 256 is in block 1, x = 257 is already outside.
  EXPECT_EQ(image->GetBlockRect(1), UCRect(256, 0, 512, 256));
  EXPECT_EQ(image->GetBlockIndex(-1, 0), -1);
  EXPECT_EQ(image->GetBlockIndex(257, 0), -1);
  EXPECT_EQ(image->GetBlockIndex(256, 255), 1);
  EXPECT_EQ(image->GetBlockRowBytes(), 256);
}

TEST(UCVOffscreen, FreshImagesReadTheirClearColourBeforeAndAfterAWrite) {
  ImagePtr rgb(NewImage(24, 300, 300));
  ImagePtr rgba(NewImage(32, 300, 300));
  auto check = [&](bool written) {
    UCVOffscreenAutoLock l1(rgb.get(), 0), l2(rgba.get(), 0);
    for (int y : {0, 10, 299})
      for (int x : {0, 11, 299}) {
        // This pixel no longer holds the clear colour after the write.
        if (written && x == 10 && y == 10) continue;
        rgb->MoveCursor(x, y);
        rgba->MoveCursor(x, y);
        EXPECT_EQ(rgb->Get24BitColor(), 0x00FFFFFFu);
        EXPECT_EQ(rgba->Get32BitColor() >> 24, 0u);
        // Block 0 is the one block that exists after the write, so its untouched pixels are
        // compared in full; elsewhere the 32-bit image is held to zero alpha only.
        if (written && x < 256 && y < 256) {
          EXPECT_EQ(rgba->Get32BitColor(), 0x00FFFFFFu);  // transparent white
        }
      }
  };
  check(false);
  {
    UCVOffscreenAutoLock l1(rgb.get(), 10, 10, 1), l2(rgba.get(), 10, 10, 1);
    rgb->Set24BitColor(0x123456);
    rgba->Set32BitColor(0x80123456);
  }
  check(true);
  EXPECT_TRUE(rgb->GetBlockExist(0));
  EXPECT_FALSE(rgb->GetBlockExist(1));
}

// The expected bytes follow memory order: 0x80402010 gives alpha 0x80 then 0x40 at 16 bits, and
// blue 0x40, green 0x20, red 0x10 at 24 bits, with alpha 0x80 last at 32.
TEST(UCVOffscreen, NewBlocksAreFilledWithTheClearColourOfTheirKind) {
  struct Case {
    int bits;
    uint32_t clear;
    std::vector<int> bytes;
  } cases[] = {{16, 0x80402010, {0x80, 0x40}}, {16, 0xFFFFFFFF, {255, 255}}, {24, 0x80402010, {0x40, 0x20, 0x10}},
               {24, 0, {0, 0, 0}}, {32, 0x80402010, {0x40, 0x20, 0x10, 0x80}}, {32, 0xFFFFFFFF, {255, 255, 255, 255}}};
  for (const Case &c : cases) {
    ImagePtr image(NewImage(c.bits, 300, 300));
    image->SetClearColor(c.clear);
    // The last pixel of the first block, which shows that the fill reaches the block's far corner.
    UCVOffscreenAutoLock lock(image.get(), 255, 255, 1);
    const unsigned char *p = image->GetCurrentAddress();
    for (size_t i = 0; i < c.bytes.size(); ++i) EXPECT_EQ(p[i], c.bytes[i]) << c.bits << " " << std::hex << c.clear;
  }
  ImagePtr one(NewImage(1, 300, 300)), two(NewImage(2, 300, 300));
  one->SetClearColor(static_cast<unsigned char>(0xFF));
  two->SetClearColor(static_cast<unsigned char>(0xFF));  // 2-bit blocks start transparent whatever the colour
  UCVOffscreenAutoLock l1(one.get(), 0, 0, 1), l2(two.get(), 0, 0, 1);
  EXPECT_EQ(one->Get1BitColor(), 1);
  EXPECT_EQ(two->GetCurrentAddress()[0], 0);
}

TEST(UCVOffscreen, GrowingLeftByOnePixelAddsAColumnAndKeepsThePixels) {
  ImagePtr image(NewImage(8, 300, 300));
  {
    UCVOffscreenAutoLock lock(image.get(), 5, 7, 1);
    image->Set8BitColor(99);
  }
  UCRect out;
  ASSERT_EQ(image->AllocateRect(UCRect(-1, 0, 10, 10), &out), 1);
  // One missing column costs a whole block: 300 + 256 = 556. The old left edge now lies at x =
  // 256, so the pixel written at (5, 7) is read at (261, 7).
  EXPECT_EQ(image->GetWidth(), 556);
  EXPECT_EQ(image->GetHeight(), 300);
  EXPECT_EQ(image->GetOffset().x, -256);
  EXPECT_EQ(out.left, 256);
  EXPECT_EQ(out.top, 0);
  EXPECT_EQ(image->GetEditLockChecker(), 1);
  UCVOffscreenAutoLock lock(image.get(), 0);
  image->MoveCursor(256 + 5, 7);
  EXPECT_EQ(image->Get8BitColor(), 99);
  // The added column has no memory yet, and the block that was number 0 is now number 1.
  EXPECT_FALSE(image->GetBlockExist(0));
  EXPECT_TRUE(image->GetBlockExist(1));
}

TEST(UCVOffscreen, GrowingInsideChangesNothingAndGrowingRightAndDownAddsBlocks) {
  ImagePtr image(NewImage(8, 300, 300));
  UCRect out;
  EXPECT_EQ(image->AllocateRect(UCRect(0, 0, 300, 300), &out), 1);
  EXPECT_EQ(out, UCRect(0, 0, 300, 300));
  EXPECT_EQ(image->AllocateRect(UCRect(-300, -10, 700, 301), &out), 1);
  // On the left 300 pixels round up to two blocks and on the top 10 round up to one, but right and
  // bottom grow to exactly 700 and 301. The 1212 by 557 result needs 5 by 3 blocks.
  EXPECT_EQ(image->GetWidth(), 512 + 700);
  EXPECT_EQ(image->GetHeight(), 256 + 301);
  int across, down;
  image->GetBlockCount(&across, &down);
  EXPECT_EQ(across, 5);
  EXPECT_EQ(down, 3);
  EXPECT_EQ(image->GetOffset(), UCPoint(-512, -256));
}

TEST(UCVOffscreen, GrowingThatCannotBeDoneLeavesTheImageAsItWas) {
  ImagePtr image(NewImage(8, 300, 300));
  {
    UCVOffscreenAutoLock lock(image.get(), 5, 7, 1);
    image->Set8BitColor(99);
  }
  // The first area overflows an int once its left side is rounded up to whole blocks; the second
  // would need 2^22 blocks along each side.
  for (const UCRect &area : {UCRect(-0x7FFFFFFF, 0, 10, 10), UCRect(0, 0, 0x40000000, 0x40000000)}) {
    // Preset to odd values so that any write to it by a failed call shows.
    UCRect out(1, 2, 3, 4);
    EXPECT_EQ(image->AllocateRect(area, &out), 0);
    EXPECT_EQ(out, UCRect(1, 2, 3, 4));
    EXPECT_EQ(image->GetWidth(), 300);
    EXPECT_EQ(image->GetHeight(), 300);
    EXPECT_EQ(image->GetOffset(), UCPoint(0, 0));
    EXPECT_EQ(image->GetBlockCount(nullptr, nullptr), 4);
  }
  UCVOffscreenAutoLock lock(image.get(), 5, 7, 0);
  EXPECT_EQ(image->Get8BitColor(), 99);
}

TEST(UCVOffscreen, ShrinkingByBlocks) {
  ImagePtr image(NewImage(8, 300, 300));
  // Removes the partly used last column, 300 to 256; the single column then left is refused and
  // the width stays.
  EXPECT_EQ(image->DeallocateBlock(UCVOffscreen::DEALLOCATE_RIGHT), 1);
  EXPECT_EQ(image->GetWidth(), 256);
  EXPECT_EQ(image->DeallocateBlock(UCVOffscreen::DEALLOCATE_RIGHT), 0);
  EXPECT_EQ(image->GetWidth(), 256);

  // shrinking under a lock whose cursor stands on a block that goes
  ImagePtr locked(NewImage(8, 600, 300));
  {
    UCVOffscreenAutoLock lock(locked.get(), 590, 5, 1);
    locked->Set8BitColor(3);
    EXPECT_EQ(locked->DeallocateBlock(UCVOffscreen::DEALLOCATE_RIGHT), 1);
    // The cursor stood at x = 590, in the removed third column, so it has no address until
    // MoveCursor puts it on a remaining block.
    EXPECT_EQ(locked->GetCurrentAddress(), nullptr);
    locked->MoveCursor(10, 5);
    locked->Set8BitColor(4);
  }
  EXPECT_EQ(locked->GetWidth(), 512);

  ImagePtr wide(NewImage(8, 600, 300));
  {
    UCVOffscreenAutoLock lock(wide.get(), 300, 10, 1);
    wide->Set8BitColor(7);
  }
  UCPoint shift;
  // Only the column wholly left of x = 260 goes: the width drops from 600 to 344, and the pixel at
  // x = 300 is found at 44.
  EXPECT_EQ(wide->DeallocateRect(UCRect(260, 0, 400, 100), shift), 1);
  EXPECT_EQ(shift, UCPoint(256, 0));
  EXPECT_EQ(wide->GetWidth(), 344);
  EXPECT_EQ(wide->GetOffset().x, 256);
  UCVOffscreenAutoLock lock(wide.get(), 300 - 256, 10, 0);
  EXPECT_EQ(wide->Get8BitColor(), 7);
}

TEST(UCVOffscreen, SameSizeCopyKeepsClearColourButNotOffset) {
  ImagePtr image(NewImage(32, 300, 200, 350));
  image->SetClearColor(uint32_t(0xFF0000FF));
  image->SetOffset(UCPoint(5, 6));
  ImagePtr same(image->CreateSameSizeOffscr());
  uint32_t c = 0;
  same->GetClearColor(&c);
  EXPECT_EQ(c, 0xFF0000FFu);
  EXPECT_EQ(same->GetOffset(), UCPoint(0, 0));
  EXPECT_EQ(same->GetWidth(), 300);
  EXPECT_EQ(same->GetResolution(), 350);
}

TEST(UCVOffscreen, FullCopyHoldsEveryPixelAcrossBlocks) {
  ImagePtr image(NewImage(8, 300, 300, 350));
  {
    UCVOffscreenAutoLock lock(image.get(), 1);
    // The two pixels lie in the last and first of four blocks, both written under one lock by
    // moving the cursor.
    image->MoveCursor(299, 299);
    image->Set8BitColor(200);
    image->MoveCursor(3, 4);
    image->Set8BitColor(9);
  }
  ImagePtr copy(image->CreateAndCopyAll());
  UCVOffscreenAutoLock lock(copy.get(), 0);
  copy->MoveCursor(299, 299);
  EXPECT_EQ(copy->Get8BitColor(), 200);
  copy->MoveCursor(3, 4);
  EXPECT_EQ(copy->Get8BitColor(), 9);
  copy->MoveCursor(100, 100);
  EXPECT_EQ(copy->Get8BitColor(), 0);
  EXPECT_FALSE(copy->GetBlockExist(100, 100) && !image->GetBlockExist(100, 100));
}

TEST(UCVOffscreen, ConvertPointBetweenResolutions) {
  ImagePtr a(NewImage(8, 10, 10, 600));
  ImagePtr b(NewImage(8, 10, 10, 300));
  a->SetOffset(UCPoint(10, 20));
  b->SetOffset(UCPoint(1, 2));
  // (5 + 1) x 300 / 600 - 10; at equal resolutions only the offsets count
  EXPECT_EQ(a->ConvertPointX(b.get(), 5), 3 - 10);
  // With equal resolutions the argument's offset is added and the image's own subtracted: 5 + 2 -
  // 20 = -13.
  b->SetResolution(600);
  EXPECT_EQ(a->ConvertPointY(b.get(), 5), 5 + 2 - 20);
}

TEST(UCVOffscreen, DestroyReturnsToTheNewState) {
  ImagePtr image(NewImage(16, 300, 300));
  {
    UCVOffscreenAutoLock lock(image.get(), 0, 0, 1);
    image->Set8BitColor(1);
  }
  UCVirtualMemory *vm = ucGetVirtualMemory();
  // Counted after the write, so it includes the one block this image uses. The memory is shared,
  // hence a difference and not a fixed number.
  const uint32_t before = vm->GetUsedBlockCount();
  image->Destroy();
  EXPECT_EQ(vm->GetUsedBlockCount(), before - 1);
  EXPECT_EQ(image->GetWidth(), 0);
  EXPECT_EQ(image->GetBitCount(), 16);
  // The object keeps its depth through Destroy and can be given a new size.
  image->Create(vm, 10, 10, 1);
  EXPECT_EQ(image->GetBlockCount(nullptr, nullptr), 1);
}

}  // namespace
