#include "common/image/ucvoffscreenlock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "common/image/testsupport/imagetestenv.h"
#include "common/vmem/ucswap.h"
#include "common/vmem/ucvirtualmemory.h"

namespace {

TEST(ImageLock, AReadLockNeverAllocatesAndAWriteLockFillsWithTheClearColour) {
  ImagePtr image(NewImage(8, 300, 300));
  image->SetClearColor(static_cast<unsigned char>(7));
  {
    UCVOffscreenAutoLock lock(image.get(), 10, 10, 0);
    EXPECT_EQ(image->GetCurrentAddress(), nullptr);
    image->MoveCursor(299, 299);
    EXPECT_EQ(image->GetCurrentAddress(), nullptr);
  }
  EXPECT_FALSE(image->IsBlockExist());
  EXPECT_EQ(image->GetEditLockChecker(), 0);
  UCVOffscreenAutoLock lock(image.get(), 10, 10, 1);
  ASSERT_NE(image->GetCurrentAddress(), nullptr);
  EXPECT_EQ(image->Get8BitColor(), 7);
  EXPECT_EQ(image->GetEditLockChecker(), 1);
}

// What keeps pixels drawn from an image knows them stale by the stamp: every way of changing the pixels
// moves it, reading does not, and no two images share one.
TEST(ImageLock, TheWriteStampMovesWithEveryChangeOfThePixelsOnly) {
  ImagePtr image(NewImage(8, 600, 300)), other(NewImage(8, 600, 300));
  EXPECT_NE(image->GetWriteStamp(), other->GetWriteStamp());
  uint64_t stamp = image->GetWriteStamp();
  const auto moved = [&] {
    const bool m = image->GetWriteStamp() != stamp;
    stamp = image->GetWriteStamp();
    return m;
  };
  { UCVOffscreenAutoLock lock(image.get(), 0, 0, 0); }
  EXPECT_FALSE(moved());
  {
    UCVOffscreenAutoLock lock(image.get(), 0, 0, 1);
    image->Set8BitColor(9);
  }
  EXPECT_TRUE(moved());
  image->DestroyBlock(0);
  EXPECT_TRUE(moved());
  image->DestroyBlock(0);  // nothing to free
  EXPECT_FALSE(moved());
  image->SetWriteMode(1);
  EXPECT_TRUE(moved());
  image->SetWriteMode(0);
  image->Destroy();
  EXPECT_TRUE(moved());
}

TEST(ImageLock, NestedLocksRestoreTheOuterCursorAndMode) {
  ImagePtr image(NewImage(8, 1000, 1000));
  UCVOffscreenAutoLock outer(image.get(), 10, 10, 0);
  {
    UCVOffscreenAutoLock inner(image.get(), 700, 700, 1);
    EXPECT_EQ(image->GetLockCount(), 2);
    EXPECT_NE(image->GetCurrentAddress(), nullptr);
    image->Set8BitColor(5);
  }
  EXPECT_EQ(image->GetLockCount(), 1);
  EXPECT_EQ(image->GetCursorPosX(), 10);
  EXPECT_EQ(image->GetCursorPosY(), 10);
  EXPECT_EQ(image->IsWriteMode(), 0);
  image->MoveCursor(300, 300);
  EXPECT_EQ(image->GetCurrentAddress(), nullptr);  // read mode again: nothing allocated
  EXPECT_FALSE(image->GetBlockExist(300, 300));
  image->MoveCursor(700, 700);
  EXPECT_EQ(image->Get8BitColor(), 5);
}

TEST(ImageLock, ExplicitUnlockOfANestedLockDoesNotRestore) {
  ImagePtr image(NewImage(8, 1000, 1000));
  UCVOffscreenAutoLock outer(image.get(), 10, 10, 0);
  UCVOffscreenAutoLock inner(image.get(), 700, 700, 1);
  inner.Unlock();
  EXPECT_EQ(image->GetCursorPosX(), 700);
  EXPECT_EQ(image->GetLockCount(), 1);
}

TEST(ImageLock, TheLastUnlockReleasesTheBlock) {
  ImagePtr image(NewImage(32, 300, 300));
  {
    UCVOffscreenAutoLock lock(image.get(), 0, 0, 1);
    EXPECT_EQ(image->CheckBlockLock(0), 1);
  }
  EXPECT_EQ(image->CheckBlockLock(0), 0);
  EXPECT_EQ(image->GetLockCount(), 0);
  EXPECT_EQ(image->IsWriteMode(), 0);
}

TEST(ImageLock, ParamLockSetsAndRestoresThresholds) {
  ImagePtr image(NewImage(32, 10, 10));
  {
    UCVOffscreenParamLock p(image.get(), 10, 20);
    EXPECT_EQ(image->GetMonoTransThreshold(), 10);
    EXPECT_EQ(image->GetMonoBWThreshold(), 20);
  }
  EXPECT_EQ(image->GetMonoTransThreshold(), 127);
  EXPECT_EQ(image->GetMonoBWThreshold(), 128);
}

TEST(BlockAreas, GetterAndListAgree) {
  ImagePtr image(NewImage(8, 300, 300));
  UCBlockGetter g(image.get(), UCRect(250, 250, 260, 260), 1);
  std::vector<UCRect> got;
  UCRect piece;
  while (g.GetNextBlock(piece)) got.push_back(piece);
  EXPECT_EQ(got, (std::vector<UCRect>{{250, 250, 256, 256}, {256, 250, 260, 256}, {250, 256, 256, 260}, {256, 256, 260, 260}}));
  UCBlockGetter none(image.get(), UCRect(400, 400, 500, 500), 1);
  EXPECT_EQ(none.IsExist(), 0);
  EXPECT_EQ(none.GetNextBlock(piece), 0);

  UCTArray<tagRECT> pieces;
  EXPECT_EQ(image->GetBlockArea(UCRect(0, 0, 1, 1), pieces, 0), 1);
  EXPECT_EQ(UCRect(pieces[0]), UCRect(0, 0, 256, 256));
  EXPECT_EQ(image->GetBlockArea(UCRect(255, 0, 257, 1), pieces, 0), 2);
  EXPECT_EQ(UCRect(pieces[1]), UCRect(256, 0, 300, 256));
  EXPECT_EQ(image->GetBlockArea(UCRect(255, 0, 257, 1), pieces, 1), 2);
  EXPECT_EQ(UCRect(pieces[1]), UCRect(256, 0, 257, 1));
  int fc, lc, fr, lr;
  EXPECT_EQ(image->GetBlockAreaIndex(UCRect(10, 260, 290, 270), fc, lc, fr, lr), 2);
  EXPECT_EQ(fc, 0);
  EXPECT_EQ(lc, 1);
  EXPECT_EQ(fr, 1);
  EXPECT_EQ(lr, 1);
}

TEST(BlockStates, AreaTypesEmptinessAndDestroy) {
  ImagePtr image(NewImage(2, 300, 300));
  EXPECT_EQ(image->CheckAreaType(0, 0), UCVOffscreen::AREA_NONE);
  EXPECT_EQ(image->IsBlockOnMemory(0), 1);
  EXPECT_EQ(image->IsBlockAbsoluteProtect(-1), 1);
  EXPECT_EQ(image->DestroyBlock(0), 0);
  {
    UCVOffscreenAutoLock lock(image.get(), 0, 0, 1);
    image->GetCurrentAddress()[0] = 0x55;  // four pixels of value 1: not defined, still transparent
    EXPECT_EQ(image->IsCurrentBlockEmpty(), 1);
    image->GetCurrentAddress()[300] = 0x80;
    EXPECT_EQ(image->IsCurrentBlockEmpty(), 0);
    EXPECT_EQ(image->IsCurrentBlockEmpty(UCRect(0, 0, 256, 4)), 1);  // byte 300 is in row 4 of 64-byte rows
    EXPECT_EQ(image->IsCurrentBlockEmpty(UCRect(0, 4, 256, 5)), 0);
  }
  EXPECT_EQ(image->CheckAreaType(0), UCVOffscreen::AREA_DATA);
  EXPECT_EQ(image->DestroyBlock(0), 1);
  EXPECT_FALSE(image->IsBlockExist());
  ImagePtr rgb(NewImage(24, 300, 300));
  UCVOffscreenAutoLock lock(rgb.get(), 0, 0, 1);
  EXPECT_EQ(rgb->IsCurrentBlockEmpty(), 0);
}

TEST(BlockStates, ProtectAreaKeepsCacheBlocksInMemory) {
  ImagePtr image(NewImage(8, 600, 300));
  image->AllowBreak(1);
  image->SetProtectArea(UCRect(0, 0, 10, 10));
  EXPECT_EQ(image->GetProtectArea(), UCRect(0, 0, 256, 256));
  {
    UCVOffscreenAutoLock lock(image.get(), 0, 0, 1);
    image->MoveCursor(300, 0);
  }
  EXPECT_EQ(image->IsBlockAbsoluteProtect(0), 1);
  EXPECT_EQ(image->GetSwapBlock(0)->IsTemporary(), 0);
  EXPECT_EQ(image->GetSwapBlock(1)->IsTemporary(), 1);
  image->SetProtectArea(UCRect(10, 10, 300, 20));
  EXPECT_EQ(image->GetProtectArea(), UCRect(0, 0, 512, 256));
  EXPECT_EQ(image->IsBlockAbsoluteProtect(1), 1);
  image->ClearProtectArea();
  EXPECT_EQ(image->IsBlockAbsoluteProtect(0), 0);
  EXPECT_EQ(image->GetSwapBlock(0)->IsTemporary(), 1);
  image->SetProtectBlockArea(UCRect(260, 0, 270, 5));
  EXPECT_EQ(image->GetProtectArea(), UCRect(256, 0, 512, 256));
  EXPECT_EQ(image->IsBlockAbsoluteProtect(1), 1);
}

// The far corner's pixel written, then every block sent to the swap file.
void WriteCornerAndUnload(UCVOffscreen *image, uint32_t colour) {
  {
    UCVOffscreenAutoLock lock(image, 299, 299, 1);
    image->Set32BitColor(colour);
  }
  image->UnloadAllBlock();
}

TEST(BlockStates, UnloadedBlocksComeBackFromTheSwapFile) {
  ImagePtr image(NewImage(32, 300, 300));
  WriteCornerAndUnload(image.get(), 0x80112233);
  EXPECT_EQ(image->IsBlockOnMemory(299, 299), 0);
  UCVOffscreenAutoLock lock(image.get(), 299, 299, 0);
  EXPECT_EQ(image->Get32BitColor(), 0x80112233u);
}

// A block found in memory is locked without the store's full path: it must still be marked edited by a
// write, so that an eviction keeps what was written, and stay out of reach of eviction while held.
TEST(BlockStates, ABlockLockedAgainInMemoryKeepsItsWritesAndItsPlace) {
  ImagePtr image(NewImage(32, 300, 300));
  WriteCornerAndUnload(image.get(), 0x80112233);
  {
    UCVOffscreenAutoLock lock(image.get(), 299, 299, 0);
    EXPECT_EQ(image->Get32BitColor(), 0x80112233u);
  }
  ASSERT_EQ(image->IsBlockOnMemory(299, 299), 1);
  WriteCornerAndUnload(image.get(), 0x80445566);
  EXPECT_EQ(image->IsBlockOnMemory(299, 299), 0);
  UCVOffscreenAutoLock lock(image.get(), 299, 299, 1);
  EXPECT_EQ(image->Get32BitColor(), 0x80445566u);
  image->Set32BitColor(0x80778899);
  // Away and back: the block is locked again while in memory.
  image->MoveCursor(0, 0);
  image->MoveCursor(299, 299);
  unsigned char *held = image->GetCurrentAddress();
  // Three times the budget in other blocks while the cursor holds this one.
  ImagePtr other(NewImage(32, 256 * 9, 256 * 8));
  {
    UCVOffscreenAutoLock fill(other.get(), 1);
    for (int y = 0; y < other->GetHeight(); y += 256)
      for (int x = 0; x < other->GetWidth(); x += 256) {
        other->MoveCursor(x, y);
        other->Set32BitColor(0x80000000u | uint32_t(x + y));
      }
  }
  EXPECT_EQ(image->IsBlockOnMemory(299, 299), 1);
  EXPECT_EQ(image->GetCurrentAddress(), held);
  EXPECT_EQ(image->Get32BitColor(), 0x80778899u);
}

// Every byte of each block as its memory holds it, the parts outside the image too.
std::vector<unsigned char> BlockBytes(UCVOffscreen *image) {
  std::vector<unsigned char> bytes;
  UCVOffscreenAutoLock lock(image, 0);
  for (int y = 0; y < image->GetHeight(); y += 256)
    for (int x = 0; x < image->GetWidth(); x += 256) {
      image->MoveCursor(x, y);
      const unsigned char *base = image->GetBaseAddress();
      if (base) bytes.insert(bytes.end(), base, base + image->GetBlockBytes());
      else bytes.push_back(0xEE);
    }
  return bytes;
}

// The pixels of a block's part inside the image written one by one, as a reader writes them.
void WritePixelBytes(UCVOffscreen *image, int index, uint32_t pixel) {
  const UCRect r = image->GetBlockRect(index) & image->GetRect();
  const int bytes = image->GetBitCount() / 8;
  UCVOffscreenAutoLock lock(image, 1);
  for (int y = r.top; y < r.bottom; ++y) {
    int n = 0;
    unsigned char *p = image->GetSpan(r.left, y, n);
    for (int x = 0; x < r.Width(); ++x) std::memcpy(p + x * bytes, &pixel, size_t(bytes));
  }
}

// A block told it holds one value reads, byte for byte, as if every pixel inside had been written with
// it, through a read lock, an eviction, a later write, a wider image and a freed block.
TEST(BlockStates, OneValueBlocksReadAsIfEveryPixelInsideWereWritten) {
  for (int bits : {8, 16, 24, 32}) {
    SCOPED_TRACE(bits);
    const uint32_t pixel = 0x9C5A3E71u;
    ImagePtr fast(NewImage(bits, 300, 280)), plain(NewImage(bits, 300, 280));
    for (UCVOffscreen *image : {fast.get(), plain.get()}) {
      image->SetClearColor(uint32_t(0x00102030));
      image->SetClearColor(static_cast<unsigned char>(5));
    }
    const uint64_t stamp = fast->GetWriteStamp();
    for (int index = 0; index < 4; ++index) {
      ASSERT_EQ(fast->SetBlockOneValue(index, pixel), 1);
      WritePixelBytes(plain.get(), index, pixel);
    }
    EXPECT_NE(fast->GetWriteStamp(), stamp);
    EXPECT_EQ(fast->GetBlockExist(3), 1);
    EXPECT_EQ(fast->CheckAreaType(3), UCVOffscreen::AREA_DATA);
    EXPECT_EQ(fast->IsBlockOnMemory(3), 0);
    EXPECT_EQ(BlockBytes(fast.get()), BlockBytes(plain.get()));
    // Read but not written: an eviction drops the memory and the value fills it again.
    fast->UnloadAllBlock();
    EXPECT_EQ(BlockBytes(fast.get()), BlockBytes(plain.get()));
    // Written: the block is the memory's from then on, through the swap file.
    for (UCVOffscreen *image : {fast.get(), plain.get()}) {
      UCVOffscreenAutoLock lock(image, 299, 279, 1);
      image->GetCurrentAddress()[0] ^= 0xFF;
    }
    fast->UnloadAllBlock();
    EXPECT_EQ(BlockBytes(fast.get()), BlockBytes(plain.get()));
    // The right edge's blocks come inside: what lay outside stays as it was.
    ASSERT_EQ(fast->SetBlockOneValue(1, pixel), 1);
    for (UCVOffscreen *image : {fast.get(), plain.get()}) ASSERT_EQ(image->AllocateRect(UCRect(0, 0, 700, 280), nullptr), 1);
    EXPECT_EQ(BlockBytes(fast.get()), BlockBytes(plain.get()));
    // A freed block is made anew as a new block is.
    ASSERT_EQ(fast->SetBlockOneValue(0, pixel), 1);
    fast->DestroyBlock(0);
    plain->DestroyBlock(0);
    { UCVOffscreenAutoLock lock(fast.get(), 0, 0, 1); }
    { UCVOffscreenAutoLock lock(plain.get(), 0, 0, 1); }
    EXPECT_EQ(BlockBytes(fast.get()), BlockBytes(plain.get()));
  }
}

TEST(BlockStates, AHeldBlockTakesItsOneValueAtOnceAndAPinnedOneRefusesIt) {
  ImagePtr image(NewImage(8, 300, 300));
  {
    // The cursor on a block without memory takes it again, now holding the value.
    UCVOffscreenAutoLock lock(image.get(), 299, 0, 0);
    ASSERT_EQ(image->GetCurrentAddress(), nullptr);
    ASSERT_EQ(image->SetBlockOneValue(1, 0x43), 1);
    ASSERT_NE(image->GetCurrentAddress(), nullptr);
    EXPECT_EQ(image->Get8BitColorFast(), 0x43);
  }
  UCVOffscreenAutoLock lock(image.get(), 10, 10, 1);
  unsigned char *held = image->GetCurrentAddress();
  ASSERT_EQ(image->SetBlockOneValue(0, 0x42), 1);
  EXPECT_EQ(image->GetCurrentAddress(), held);
  EXPECT_EQ(image->Get8BitColorFast(), 0x42);
  {
    UCVOffscreenBlockPins pins(image.get());
    unsigned char *pinned = pins.Address(0, 299);
    ASSERT_NE(pinned, nullptr);
    EXPECT_EQ(image->SetBlockOneValue(2, 0x44), 0);
    EXPECT_EQ(*pinned, 0);
  }
  EXPECT_EQ(image->SetBlockOneValue(2, 0x44), 1);
  EXPECT_EQ(image->SetBlockOneValue(4, 0x44), 0);
  // Evicted while held elsewhere it cannot be; written now, the write survives an eviction.
  image->MoveCursor(0, 299);
  EXPECT_EQ(image->Get8BitColorFast(), 0x44);
  image->Set8BitColor(0x45);
  image->MoveCursor(-1, -1);
  image->UnloadAllBlock();
  image->MoveCursor(0, 299);
  EXPECT_EQ(image->Get8BitColorFast(), 0x45);
  // A cache's block, whose memory may be dropped: once written, a dropped block is one to draw again,
  // not the value it was given.
  ImagePtr cache(NewImage(8, 300, 300));
  cache->AllowBreak(1);
  ASSERT_EQ(cache->SetBlockOneValue(0, 0x46), 1);
  cache->UnloadAllBlock();
  EXPECT_EQ(cache->CheckAreaType(0), UCVOffscreen::AREA_DATA);
  {
    UCVOffscreenAutoLock write(cache.get(), 0, 0, 1);
    EXPECT_EQ(cache->Get8BitColorFast(), 0x46);
    cache->Set8BitColor(0x47);
  }
  cache->UnloadAllBlock();
  EXPECT_EQ(cache->CheckAreaType(0), UCVOffscreen::AREA_EMPTY);
  ImagePtr bits1(NewImage(1, 300, 300));
  EXPECT_EQ(bits1->SetBlockOneValue(0, 1), 0);
  EXPECT_FALSE(bits1->IsBlockExist());
}

// Far more pixels than the budget holds, from two threads at once: every block goes through the swap file.
TEST(ImageThreads, TwoImagesWorkedFromTwoThreadsWhileBlocksOfBothAreEvicted) {
  const int side = 1536;  // 36 blocks of 256 KiB per image against a 6 MiB budget
  ImagePtr a(NewImage(32, side, side)), b(NewImage(32, side, side));
  auto work = [side](UCVOffscreen *image, uint32_t seed) {
    for (int pass = 0; pass < 2; ++pass) {
      UCVOffscreenAutoLock lock(image, pass == 0);
      for (int y = 3; y < side; y += 97)
        for (int x = 5; x < side; x += 89) {
          image->MoveCursor(x, y);
          const uint32_t c = 0xFF000000u | ((seed + uint32_t(x * 7 + y * 13)) & 0xFFFFFF);
          if (pass == 0)
            image->Set32BitColor(c);
          else if (image->Get32BitColor() != c)
            return false;
        }
    }
    return true;
  };
  bool okA = false, okB = false;
  std::thread ta([&] { okA = work(a.get(), 1); });
  std::thread tb([&] { okB = work(b.get(), 0x555555); });
  ta.join();
  tb.join();
  EXPECT_TRUE(okA);
  EXPECT_TRUE(okB);
  EXPECT_GT(ucGetVirtualMemory()->GetUsedDiskSize(), 0u);
  EXPECT_LE(ucGetVirtualMemory()->GetUsedPhysicalMemorySize(), ucGetVirtualMemory()->GetPhysicalMemorySize());
}

}  // namespace
