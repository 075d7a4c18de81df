/*
 * Runs both block-word classes on images of 600 by 300 pixels and checks when a change of words
 * takes the block's memory with it. Blocks come into being by drawing one pixel, and the image is
 * then asked whether they are still there. The steps within a test build on the flags and blocks
 * left by those before, so their order matters.
 */
#include "common/image/ucvoffscreencache.h"

#include <gtest/gtest.h>

#include "common/image/testsupport/imagetestenv.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucswap.h"
#include "common/vmem/ucvirtualmemory.h"

namespace {

// Writing a pixel under a write lock makes its block exist. The lock ends with the function,
// before the caller destroys blocks.
void Touch(UCVOffscreen *image, int x, int y) {
  UCVOffscreenAutoLock lock(image, x, y, 1);
  image->Set32BitColor(0xFF000000);
}

TEST(OffscreenCache, FlagsAndTheMemoryTheyFree) {
  UCVOffscreenCache *cache = UCVOffscreen::CreateOffscreenCache(32);
  ASSERT_TRUE(cache);
  cache->Create(ucGetVirtualMemory(), 600, 300, 600);
  UCVOffscreen *image = cache->GetThisOffscreen();
  EXPECT_EQ(image->IsAllowBreak(), 1);
  // With mask 0 the answer only tells whether the position lies in the image.
  EXPECT_EQ(cache->IsFlag(5, 5, 0), 1);
  EXPECT_EQ(cache->IsFlag(-1, 5, 0), 0);
  EXPECT_EQ(cache->IsCached(5, 5), 0);

  Touch(image, 5, 5);
  EXPECT_EQ(image->GetSwapBlock(0)->IsTemporary(), 1);  // cache blocks may be dropped first
  cache->SetCached(0, 1);
  cache->SetFlag(0, UCVOffscreenCache::kDrawn | 16, 1);
  EXPECT_EQ(cache->IsCached(5, 5), 1);
  EXPECT_EQ(cache->IsDrawn(0), 1);
  cache->SetFlag(0, 2, 0);
  EXPECT_TRUE(image->GetBlockExist(0));
  cache->SetFlag(0, 0x80000001u, 0);
  EXPECT_EQ(cache->IsCached(5, 5), 0);
  EXPECT_TRUE(image->GetBlockExist(0));
  cache->SetCached(0, 1);
  cache->SetFlag(0, 1, 0);
  EXPECT_FALSE(image->GetBlockExist(0));

  // Pixel 300 lies in block 1, as blocks are 256 wide; block 0 was freed just above.
  Touch(image, 300, 5);
  cache->SetFlag(static_cast<const UCRect *>(nullptr), 115, 1);
  cache->ClearAllFlag(static_cast<const UCRect *>(nullptr));
  EXPECT_EQ(cache->IsFlag(1, 1), 0);
  EXPECT_EQ(cache->IsFlag(1, 16), 0);
  EXPECT_FALSE(image->IsBlockExist());

  // a rectangle stands for the block of its top-left corner, and one outside the image for nothing
  Touch(image, 5, 5);
  UCTArray<tagRECT> blocks;
  blocks.Add(UCRect(-1, 0, 100, 100));
  cache->SetCached(blocks, 1);
  EXPECT_EQ(cache->IsCached(5, 5), 0);
  blocks.SetSize(0);
  blocks.Add(UCRect(10, 10, 20, 20));
  cache->SetCached(blocks, 1);
  EXPECT_EQ(cache->IsCached(5, 5), 1);
  const UCRect area(0, 0, 300, 10);
  cache->SetDrawn(&area, 1);
  // The area ends before x = 300 but reaches into block 1, which is marked whole.
  EXPECT_EQ(cache->IsDrawn(300, 0), 1);
  cache->Destroy();
  EXPECT_EQ(image->GetWidth(), 0);
  UCVOffscreen::DeleteOffscreenCache(cache);
}

TEST(OffscreenBackup, StatesStartAtZeroAndZeroFreesTheBlock) {
  UCVOffscreenBackup *backup = UCVOffscreen::CreateOffscreenBackup(8);
  ASSERT_TRUE(backup);
  backup->Create(ucGetVirtualMemory(), 600, 300, 600);
  UCVOffscreen *image = backup->GetThisOffscreen();
  EXPECT_EQ(image->IsAllowBreak(), 0);
  EXPECT_EQ(backup->GetState(400, 10), 0u);
  Touch(image, 400, 10);
  Touch(image, 10, 10);
  // This lies within block 1, which spans x = 256 to 511: pixel 400 shares its state, pixel 10
  // does not.
  const UCRect area(300, 0, 310, 10);
  backup->SetState(&area, 5);
  EXPECT_EQ(backup->GetState(400, 10), 5u);
  EXPECT_EQ(backup->GetState(10, 10), 0u);
  EXPECT_EQ(backup->GetState(-5, 10), 0u);
  backup->SetState(static_cast<const UCRect *>(nullptr), 0);
  EXPECT_FALSE(image->IsBlockExist());
  UCVOffscreen::DeleteOffscreenBackup(backup);
  EXPECT_EQ(UCVOffscreen::CreateOffscreenCache(3), nullptr);
  UCVOffscreen::DeleteOffscreenCache(nullptr);
}

}  // namespace
