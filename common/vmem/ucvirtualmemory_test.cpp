/*
 * Checks the virtual memory and its swap file by filling blocks with a pattern, forcing them out
 * of memory and reading them back. The fixture gives each of its tests a fresh instance with a 4
 * MiB budget in a temporary folder, and Fill and Holds write and compare contents through Lock and
 * Unlock. Block size picks the route: the image sizes share pooled chunks, while kOwn gives a
 * block memory of its own, so evictions can be counted block by block. The remaining tests cover
 * creation, the budget rules and the swap file by itself.
 */
#include "common/vmem/ucvirtualmemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "common/base/ucexception.h"
#include "common/path/ucfilepath.h"
#include "common/vmem/testsupport/tempfolder.h"

namespace {

constexpr unsigned kMiB = 1048576;
constexpr unsigned kBlock32 = 262144;  // a 32-bit image block: one pooled slot of four per chunk
constexpr unsigned kBlock24 = 196608;  // a 24-bit image block: one pooled slot of eight per chunk
constexpr unsigned kOwn = 200704;  // a page past a 24-bit block: memory of its own

class VirtualMemoryTest : public ::testing::Test {
 protected:
  void SetUp() override { vm.Create(4 * kMiB, folder.Path().c_str(), 1); }

  // Every word depends on both seed and index, so another block's data or a shifted read fails the
  // comparison in Holds. With seed 0 the words are simply 0, 1, 2 and so on. Locking for writing
  // is what makes a later purge save the block.
  void Fill(UCSwapBlock *b, uint32_t seed) {
    auto *p = static_cast<uint32_t *>(vm.Lock(b, 1, nullptr));
    ASSERT_NE(p, nullptr);
    for (size_t i = 0; i < b->GetSize() / 4; ++i) p[i] = seed * 2654435761u + uint32_t(i);
    vm.Unlock(b);
  }
  // Locks for reading, so a check does not count as an edit. The loop stops at the first wrong
  // word but still reaches Unlock, since a block left locked could not be evicted later.
  bool Holds(UCSwapBlock *b, uint32_t seed) {
    auto *p = static_cast<uint32_t *>(vm.Lock(b, 0, nullptr));
    if (!p) return false;
    bool ok = true;
    for (size_t i = 0; i < b->GetSize() / 4 && ok; ++i) ok = p[i] == seed * 2654435761u + uint32_t(i);
    vm.Unlock(b);
    return ok;
  }

  // Declared before vm and therefore destroyed after it, so the virtual memory shuts down while
  // its folder object still exists.
  TempFolder folder;
  UCVirtualMemory vm;
};

TEST_F(VirtualMemoryTest, SwapFileIsUnlinkedAndSizedToTheBudget) {
  EXPECT_TRUE(folder.Names().empty());
  uint32_t sector = vm.GetSwap()->GetSectorSize();
  ASSERT_GT(sector, 0u);
  EXPECT_EQ(vm.GetPhysicalMemorySize() % sector, 0u);
  EXPECT_GE(vm.GetPhysicalMemorySize(), 4 * kMiB);
  EXPECT_EQ(vm.GetSwapFileSize(), vm.GetPhysicalMemorySize());
  EXPECT_EQ(vm.GetFreePhysicalMemorySize(), vm.GetPhysicalMemorySize());
}

TEST_F(VirtualMemoryTest, ASecondCreateChangesNothing) {
  UCSwapBlock *b = vm.Allocate(kOwn);
  Fill(b, 5);
  const uint32_t budget = vm.GetPhysicalMemorySize();
  vm.Create(64 * kMiB, folder.Path().c_str(), 1);
  EXPECT_EQ(vm.GetPhysicalMemorySize(), budget);
  EXPECT_TRUE(Holds(b, 5));
}

TEST_F(VirtualMemoryTest, SixtyFourBlocksSurviveEvictionThroughTheSwapFile) {
  std::vector<UCSwapBlock *> blocks;
  // 64 blocks of 256 KiB make 16 MiB against a budget of 4 MiB, so at most 16 can be in memory at
  // once and the rest must come back from the file.
  for (uint32_t i = 0; i < 64; ++i) {
    blocks.push_back(vm.Allocate(kBlock32));
    Fill(blocks.back(), i);
  }
  EXPECT_LE(vm.GetUsedPhysicalMemorySize(), vm.GetPhysicalMemorySize());
  EXPECT_GT(vm.GetUsedDiskSize(), 0u);
  EXPECT_GT(vm.GetSwapFileSize(), uint64_t(vm.GetPhysicalMemorySize()));  // it had to grow
  for (uint32_t i = 0; i < 64; ++i) EXPECT_TRUE(Holds(blocks[i], i)) << i;
  // read back in the other order too, so blocks are evicted again after a read-only lock
  for (uint32_t i = 64; i-- > 0;) EXPECT_TRUE(Holds(blocks[i], i)) << i;
  EXPECT_EQ(vm.GetUsedBlockCount(), 64u);
  uint64_t disk = vm.GetUsedDiskSize();
  for (UCSwapBlock *b : blocks) vm.Free(b);
  EXPECT_GT(disk, 0u);
  EXPECT_EQ(vm.GetUsedDiskSize(), 0u);
  EXPECT_EQ(vm.GetUsedBlockCount(), 0u);
  EXPECT_EQ(vm.GetUsedPhysicalMemorySize(), 0u);
  EXPECT_TRUE(vm.GetPoolList(kBlock32)->empty());
  // everything given back merges into one free extent again
  EXPECT_EQ(vm.GetSwap()->GetGarbage()->GetFreeExtents().size(), 1u);
}

TEST_F(VirtualMemoryTest, ALockedBlockIsNeverEvicted) {
  UCSwapBlock *held = vm.Allocate(kOwn);
  Fill(held, 7);
  // This lock stays held through the loop. Forty blocks of 200704 bytes are 8028160, nearly twice
  // the budget, so eviction has to pass over held although it is the oldest block in the list.
  auto *p = static_cast<uint32_t *>(vm.Lock(held, 1, nullptr));
  std::vector<UCSwapBlock *> others;
  for (uint32_t i = 0; i < 40; ++i) {
    others.push_back(vm.Allocate(kOwn));
    Fill(others.back(), 100 + i);
  }
  EXPECT_TRUE(held->IsOnMemory());
  EXPECT_FALSE(held->IsSwapped());
  EXPECT_EQ(p[5], 7u * 2654435761u + 5u);
  vm.Unlock(held);
  for (uint32_t i = 0; i < 40; ++i) EXPECT_TRUE(Holds(others[i], 100 + i));
  EXPECT_TRUE(Holds(held, 7));
}

TEST_F(VirtualMemoryTest, PoolSlotsComeFromTheTopAndChunksGoWhenEmpty) {
  UCSwapBlock *b = vm.Allocate(65536);
  const auto *list = vm.GetPoolList(65536);
  ASSERT_EQ(list->size(), 1u);
  // 65536 goes into 1 MiB sixteen times, and the free stack of a new chunk ends with slot 15,
  // which PopSlot takes first.
  EXPECT_EQ(b->GetMemory().m_nSlot, 15u);
  EXPECT_EQ(b->GetMemory().m_pChunk, (*list)[0]);
  vm.Free(b);
  EXPECT_TRUE(list->empty());
  UCSwapBlock *own = vm.Allocate(100000);
  EXPECT_EQ(own->GetMemory().m_pChunk, nullptr);
  EXPECT_NE(own->GetMemory().m_hMemory, nullptr);
  vm.Free(own);
}

// 24-bit blocks share chunks too, eight to one chunk with no room left over, so a page read again
// takes memory given back by the last one rather than fresh pages.
TEST_F(VirtualMemoryTest, TwentyFourBitBlocksShareChunksOfEight) {
  std::vector<UCSwapBlock *> blocks;
  for (uint32_t i = 0; i < 9; ++i) {
    blocks.push_back(vm.Allocate(kBlock24));
    Fill(blocks.back(), i);
  }
  const auto *list = vm.GetPoolList(kBlock24);
  ASSERT_NE(list, nullptr);
  // ChunkBytes gives 1572864 here, and 1572864 / 196608 = 8, so the ninth block needs a second
  // chunk. Two chunks take 3 MiB, within the budget, so no eviction disturbs the slot checks.
  ASSERT_EQ(list->size(), 2u);
  EXPECT_EQ((*list)[0]->GetSlotCount(), 8u);
  EXPECT_EQ(size_t((*list)[0]->GetSlotCount()) * kBlock24, size_t(UCVMPoolChunk::ChunkBytes(kBlock24)));
  for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(blocks[i]->GetMemory().m_pChunk, (*list)[0]) << i;
  EXPECT_EQ(blocks[8]->GetMemory().m_pChunk, (*list)[1]);
  for (uint32_t i = 0; i < 9; ++i) EXPECT_TRUE(Holds(blocks[i], i)) << i;
  for (UCSwapBlock *b : blocks) vm.Free(b);
  EXPECT_TRUE(list->empty());
}

// Kept and temporary blocks alternate in the list, so plain oldest-first eviction of six would
// take three of each. Finding all six temporary ones gone shows that the flag outranks age.
TEST_F(VirtualMemoryTest, EvictionTakesTemporaryBlocksFirstAndDropsTheirContents) {
  std::vector<UCSwapBlock *> kept, temp;
  for (int i = 0; i < 6; ++i) {
    kept.push_back(vm.Allocate(kOwn));
    Fill(kept.back(), i);
    temp.push_back(vm.Allocate(kOwn));
    temp.back()->SetTemporary(1);
    Fill(temp.back(), 50 + i);
  }
  // 20 blocks of 196 KiB fit in 4 MiB: 14 more force exactly six out
  std::vector<UCSwapBlock *> more;
  for (int i = 0; i < 14; ++i) more.push_back(vm.Allocate(kOwn));
  for (UCSwapBlock *t : temp) EXPECT_FALSE(t->IsOnMemory());
  for (UCSwapBlock *k : kept) EXPECT_TRUE(k->IsOnMemory());
  EXPECT_EQ(vm.GetUsedDiskSize(), 0u);  // dropping temporary blocks writes nothing
  int wasRead = 0;
  EXPECT_NE(vm.Lock(temp[0], 0, &wasRead), nullptr);
  EXPECT_EQ(wasRead, 0);
  vm.Unlock(temp[0]);
}

TEST_F(VirtualMemoryTest, EditedBlockIsWrittenOnceAndComesBackWithWasRead) {
  UCSwapBlock *b = vm.Allocate(kOwn);
  Fill(b, 3);
  EXPECT_EQ(vm.Purge(b), 1);
  EXPECT_TRUE(b->IsSwapped());
  // Read after the first purge, once the block has a place in the file. The purge after the second
  // Fill must reuse that place, so the used disk space stays at one block.
  uint64_t pos = b->GetBeginPos();
  int wasRead = 0;
  ASSERT_NE(vm.Lock(b, 0, &wasRead), nullptr);
  EXPECT_EQ(wasRead, 1);
  vm.Unlock(b);
  EXPECT_EQ(vm.Purge(b), 1);  // not edited since: nothing to write
  Fill(b, 4);
  EXPECT_EQ(vm.Purge(b), 1);
  EXPECT_EQ(b->GetBeginPos(), pos);  // written over its own extent
  EXPECT_EQ(vm.GetUsedDiskSize(), b->GetSize());
  EXPECT_TRUE(Holds(b, 4));
}

TEST_F(VirtualMemoryTest, ProtectedAndLockedBlocksRefusePurge) {
  UCSwapBlock *b = vm.Allocate(kOwn);
  Fill(b, 1);
  b->SetAbsoluteProtect(1);
  EXPECT_EQ(vm.Purge(b), 0);
  EXPECT_TRUE(b->IsOnMemory());
  EXPECT_TRUE(b->IsSwapped());  // written, but kept in memory
  b->SetAbsoluteProtect(0);
  vm.Lock(b, 0, nullptr);
  EXPECT_EQ(vm.Purge(b), 0);
  vm.Unlock(b);
  EXPECT_EQ(vm.Purge(b), 1);
}

TEST_F(VirtualMemoryTest, WithEverythingLockedAllocateFailsButLockOfASwappedBlockGoesOverBudget) {
  UCSwapBlock *swapped = vm.Allocate(kOwn);
  Fill(swapped, 9);
  ASSERT_EQ(vm.Purge(swapped), 1);
  std::vector<UCSwapBlock *> held;
  try {
    for (;;) {
      // Allocate throws before push_back runs, so held lists only blocks that were also locked.
      // Twenty blocks use 4014080 of 4194304 bytes, and the next one finds nothing it may evict.
      held.push_back(vm.Allocate(kOwn));
      vm.Lock(held.back(), 1, nullptr);
    }
  } catch (const UCException &e) {
    EXPECT_EQ(e.GetErrorCode(), 8);
  }
  EXPECT_FALSE(held.empty());
  // Saved contents must stay reachable, so this lock is granted past the budget: 21 blocks are
  // 4214784 bytes, 20480 more than 4 MiB. The free size then reads 0 rather than wrapping round.
  EXPECT_NE(vm.Lock(swapped, 0, nullptr), nullptr);
  EXPECT_EQ(vm.GetFreePhysicalMemorySize(), 0u);
  EXPECT_GT(vm.GetUsedPhysicalMemorySize(), vm.GetPhysicalMemorySize());
  vm.Unlock(swapped);
  EXPECT_TRUE(Holds(swapped, 9));
  for (UCSwapBlock *b : held) vm.Unlock(b);
}

TEST_F(VirtualMemoryTest, PurgingAChunkTakesItsLowerCompanionsAlong) {
  // four 32-bit blocks share one chunk; evicting the highest slot evicts all four, and the walk goes on
  // from a live node
  std::vector<UCSwapBlock *> blocks;
  for (uint32_t i = 0; i < 48; ++i) {
    blocks.push_back(vm.Allocate(kBlock32));
    Fill(blocks.back(), i);
    // Blocks 0, 5, 10 and so on up to 45 may lose their contents when evicted, so the check below
    // skips them.
    if (i % 5 == 0) blocks.back()->SetTemporary(1);
  }
  for (uint32_t i = 0; i < 48; ++i)
    if (i % 5 != 0) {
      EXPECT_TRUE(Holds(blocks[i], i)) << i;
    }
  for (const UCBlockListItem *n = vm.GetCache().GetList().GetHead(); n; n = n->m_pNext)
    EXPECT_TRUE(n->m_pBlock->IsOnMemory());
}

// List order follows entry into memory, not last use: locking a leaves a, b. Only when a has been
// purged and brought back does it join the end, giving b, a.
TEST_F(VirtualMemoryTest, LockingKeepsTheOrderOfEntryIntoMemory) {
  UCSwapBlock *a = vm.Allocate(kOwn);
  UCSwapBlock *b = vm.Allocate(kOwn);
  auto order = [this] {
    std::vector<UCSwapBlock *> out;
    for (const UCBlockListItem *n = vm.GetCache().GetList().GetHead(); n; n = n->m_pNext) out.push_back(n->m_pBlock);
    return out;
  };
  vm.Lock(a, 1, nullptr);
  vm.Unlock(a);
  EXPECT_EQ(order(), (std::vector<UCSwapBlock *>{a, b}));
  ASSERT_EQ(vm.Purge(a), 1);
  vm.Lock(a, 0, nullptr);
  vm.Unlock(a);
  EXPECT_EQ(order(), (std::vector<UCSwapBlock *>{b, a}));
}

TEST(VirtualMemoryCreate, TheSingleInstanceIsMadeOnceAndAFailureMayBeRetried) {
  TempFolder folder;
  // one percent of the machine's memory keeps the swap file small wherever the test runs
  ucSetMinVMAllocationPercent(1);
  UCFilePath missing("/nonexistent-folder-for-swap");
  _CREATEVMPARAM param{16, &missing, 1, 1};
  // A failure must leave the instance uncreated, or the retry with the good folder would be
  // ignored just like the later call with 80 percent.
  EXPECT_THROW(ucCreateVirtualMemory(&param), UCException);
  EXPECT_FALSE(ucGetVirtualMemory()->IsCreated());
  UCFilePath good(folder.Path().c_str());
  param.m_pSwapFolder = &good;
  ucCreateVirtualMemory(&param);
  UCVirtualMemory *vm = ucGetVirtualMemory();
  ASSERT_TRUE(vm->IsCreated());
  const uint64_t wanted = ucGetAllocateMemorySize(1, 1), sector = vm->GetSwap()->GetSectorSize();
  EXPECT_EQ(vm->GetPhysicalMemorySize() % sector, 0u);
  EXPECT_LE(vm->GetPhysicalMemorySize(), 0x7FFFFFFFu);
  EXPECT_GE(uint64_t(vm->GetPhysicalMemorySize()) + 2 * sector, wanted);  // at most two sectors short at the cap
  const uint32_t budget = vm->GetPhysicalMemorySize();
  param.m_nPercent = 80;
  ucCreateVirtualMemory(&param);
  EXPECT_EQ(ucGetVirtualMemory(), vm);
  EXPECT_EQ(vm->GetPhysicalMemorySize(), budget);
  EXPECT_TRUE(folder.Names().empty());
  // The limit is process-wide and PercentRules expects a minimum of 20, so it is put back here.
  ucSetMinVMAllocationPercent(20);
}

// SWP1A2F.TMP and SWP7.TMP go; the match is case-sensitive and covers the whole name. The second
// instance passes 0 for deleteOld, so the three survivors stay.
TEST(VirtualMemoryCreate, DeletesOnlyOldFilesOfItsOwnPattern) {
  TempFolder folder;
  folder.Touch("SWP1A2F.TMP");
  folder.Touch("SWP7.TMP");
  folder.Touch("swp12.tmp");
  folder.Touch("MySWPnotes.txt");
  folder.Touch("SWP12.TMP.bak");
  {
    UCVirtualMemory vm;
    vm.Create(kMiB, folder.Path().c_str(), 1);
    std::vector<std::string> names = folder.Names();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"MySWPnotes.txt", "SWP12.TMP.bak", "swp12.tmp"}));
  }
  UCVirtualMemory vm;
  vm.Create(kMiB, folder.Path().c_str(), 0);
  EXPECT_EQ(folder.Names().size(), 3u);
}

TEST(VirtualMemoryCreate, MissingFolderThrowsThePathError) {
  UCVirtualMemory vm;
  try {
    vm.Create(kMiB, "/nonexistent-folder-for-swap/x", 1);
    FAIL();
  } catch (const UCException &e) {
    EXPECT_EQ(e.GetErrorCode(), UC_ERR_SWAP_PATH);
  }
  EXPECT_FALSE(vm.IsCreated());
}

TEST(VirtualMemoryBudget, PercentRules) {
  const uint64_t total = 1000000050;
  EXPECT_EQ(ucGetAllocateMemorySizeOf(total, 0, 0), 500000025u);
  // The percentage works on whole hundredths: 1000000050 / 100 = 10000000, times 50 is 500000000,
  // which is 25 less than the exact half of mode 0. Below, 10 is raised to 20 and 95 lowered to
  // 80.
  EXPECT_EQ(ucGetAllocateMemorySizeOf(total, 1, 50), 500000000u);
  EXPECT_EQ(ucGetAllocateMemorySizeOf(total, 1, 10), 200000000u);
  EXPECT_EQ(ucGetAllocateMemorySizeOf(total, 1, 95), 800000000u);
  EXPECT_EQ(ucGetAllocateMemorySizeOf(total, 2, 50), 0u);
  EXPECT_EQ(ucGetAllocateMemorySizeOf(uint64_t(64) << 30, 0, 0), 2147483647u);
  EXPECT_EQ(ucGetMinVMAllocationPercent(), 20);
  EXPECT_EQ(ucGetMaxVMAllocationPercent(), 80);
  EXPECT_EQ(ucGetDefaultVMAllocationPercent(), 50);
}

TEST(UCSwap, BlocksAreWholeSectorsAndTheFileGrowsByItsInitialSize) {
  TempFolder folder;
  UCSwap swap;
  unsigned size = 100000;
  ASSERT_EQ(swap.Create(&size, (folder.Path() + "/SWP1.TMP").c_str(), 1), 1);
  uint32_t sector = swap.GetSectorSize();
  EXPECT_EQ(size % sector, 0u);
  EXPECT_GE(size, 100000u);
  UCSwapBlock *small = swap.Allocate(1000);
  EXPECT_EQ(small->GetSize(), (1000 + sector - 1) / sector * sector);
  UCSwapBlock *whole = swap.Allocate(size);
  // Three steps long because big rounds up to two steps plus a sector, and Write takes the block's
  // full size from the buffer.
  std::vector<unsigned char> buf(size * 3, 0x5A);
  EXPECT_EQ(swap.Read(buf.data(), whole), 0);  // never written
  EXPECT_EQ(swap.Write(buf.data(), whole), 1);  // uses the single free extent exactly
  EXPECT_EQ(swap.GetSwapSize(), size);
  EXPECT_EQ(swap.Write(buf.data(), small), 1);
  EXPECT_EQ(swap.GetSwapSize(), uint64_t(size) * 2);
  // One byte over two steps needs three, so the file goes from 2 to 5 times size. The free space
  // left behind small does not reduce that growth.
  UCSwapBlock *big = swap.Allocate(size * 2 + 1);
  EXPECT_EQ(swap.Write(buf.data(), big), 1);
  EXPECT_EQ(swap.GetSwapSize(), uint64_t(size) * 5);  // smallest multiple of the step that holds it
  std::vector<unsigned char> back(size, 0);
  EXPECT_EQ(swap.Read(back.data(), whole), 1);
  EXPECT_EQ(back, std::vector<unsigned char>(size, 0x5A));
  swap.Deallocate(small);
  swap.Deallocate(whole);
  swap.Deallocate(big);
  EXPECT_EQ(swap.GetUsedTotalSize(), 0u);
  // The extents were given back out of file order and must still merge into one.
  EXPECT_EQ(swap.GetGarbage()->GetFreeExtents().size(), 1u);
}

}  // namespace
