/*
 * Exercises block ownership, lock counting, copying and error reporting of the memory wrappers.
 * Whether a block was freed is judged by asking the library for its size through Alive, not by
 * looking at the wrapper. Failed allocations are forced with the library's test countdown, which
 * is set before each expected failure and switched back at the end.
 */
#include "common/memory/uchandle.h"

#include <gtest/gtest.h>

#include <cstring>

#include "common/base/ucexception.h"
#include "common/memory/ucpointer.h"

namespace {

// Whether the utility library still holds h as a live block.
bool Alive(ULHANDLE h) { return ulGetHandleSize(h) != 0; }

// Runs f and gives the code of the exception it threw, or 0 if it returned normally. The plain
// function pointer accepts only lambdas without captures, so each one builds its own objects.
int CodeOf(void (*f)()) {
  try {
    f();
  } catch (const UCException &e) {
    EXPECT_TRUE(e.IsSystemError());
    return e.GetErrorCode();
  }
  return 0;
}

TEST(UCHandle, BorrowedBlockOutlivesTheWrapper) {
  ULHANDLE raw = ulAlloc(64, 0, nullptr);
  { UCHandle borrowed(raw, 64, 0); }
  // Purge flag 0 made the first wrapper a borrower, so the block is still there for the second
  // one, which frees it.
  EXPECT_TRUE(Alive(raw));
  { UCHandle owner(raw, 64, 1); }
  EXPECT_FALSE(Alive(raw));
}

TEST(UCHandle, LocksNestAndDetachForgetsWithoutFreeing) {
  ULHANDLE raw = nullptr;
  {
    UCHandle h;
    h.Alloc(32);
    EXPECT_EQ(h.Lock(), h.GetHandle());
    h.Lock();
    h.Unlock();
    // Two locks and one unlock leave one; the block is unlocked in the library only at zero.
    EXPECT_EQ(h.GetLockCount(), 1);
    h.Unlock();
    EXPECT_EQ(h.GetLockCount(), 0);

    raw = h.Detach();
    EXPECT_FALSE(h.IsValid());
    EXPECT_EQ(h.GetMemSize(), 0u);
    EXPECT_EQ(h.GetPurgeFlag(), 1);
  }
  // The wrapper has been destroyed by now, so the block survives only because Detach made it
  // forget the handle.
  EXPECT_TRUE(Alive(raw));
  ulFree(raw);
}

TEST(UCHandle, AssignmentCopiesBytesOrReleases) {
  UCHandle a, b;
  a.Alloc(16);
  std::memcpy(a.GetHandle(), "0123456789abcdef", 16);
  b = a;
  ASSERT_TRUE(b.IsValid());
  // A different address shows that b received its own block and not a shared one.
  EXPECT_NE(b.GetHandle(), a.GetHandle());
  EXPECT_EQ(std::memcmp(b.GetHandle(), "0123456789abcdef", 16), 0);
  EXPECT_EQ(b.GetMemSize(), 16u);

  ULHANDLE old = b.GetHandle();
  b = UCHandle();  // an empty wrapper frees the full one's block
  EXPECT_FALSE(b.IsValid());
  EXPECT_FALSE(Alive(old));
}

TEST(UCHandle, CopiesAndMovesBytes) {
  UCHandle h;
  h.Alloc(8);
  h.Copy(static_cast<const void *>("abcdefgh"), 8);
  // Moves "abcd" to offset 2 within the same block: "abcdefgh" becomes "ababcdgh", which needs
  // memmove semantics.
  h.BlockMove(4, 2, 0);  // overlapping
  EXPECT_EQ(std::memcmp(h.GetHandle(), "ababcdgh", 8), 0);

  UCPointer p;
  p.Alloc(8);
  p.Copy(h, 0);  // 0: the source's whole size
  EXPECT_EQ(std::memcmp(p.GetPointer(), "ababcdgh", 8), 0);
  EXPECT_EQ(h.GetLockCount(), 0) << "the source is unlocked after the copy";
  // Puts the first two bytes, "ab", at offset 6 and so replaces "gh".
  h.Copy(p, 2, 6, 0);
  EXPECT_EQ(std::memcmp(h.GetHandle(), "ababcdab", 8), 0);

  UCTHandle<int32_t> t;
  t.Alloc(4);
  // Four elements of 4 bytes each: Alloc counts elements while GetMemSize reports bytes.
  EXPECT_EQ(t.GetMemSize(), 16u);
  for (int i = 0; i < 4; ++i) t.GetData()[i] = i + 1;
  // Count and indexes are elements, so 1 2 3 4 becomes 3 4 3 4.
  t.BlockMove(2, 0, 2);
  EXPECT_EQ(t.GetData()[0], 3);
  EXPECT_EQ(t.GetData()[1], 4);
  UCTHandle<int32_t> u;
  u.Alloc(4);
  // Takes elements 0 and 1 of t, now 3 and 4, to indexes 1 and 2 of u.
  u.Copy(t, 2, 1, 0);
  EXPECT_EQ(u.GetData()[1], 3);
  EXPECT_EQ(u.GetData()[2], 4);
  // Copying allocates by the source's 16 bytes; counting those as elements would give 16 instead
  // of 4.
  UCTHandle<int32_t> copy(t);
  EXPECT_EQ(copy.GetCount(), 4u);
  EXPECT_EQ(copy.GetData()[3], 4);
}

TEST(UCHandle, MisuseRaisesIncorrectParameter) {
  EXPECT_EQ(CodeOf([] { UCHandle().Lock(); }), UC_ERR_PARAMETER);
  EXPECT_EQ(CodeOf([] { UCHandle().Unlock(); }), UC_ERR_PARAMETER);
  EXPECT_EQ(CodeOf([] {
              UCHandle h;
              h.Alloc(4);
              // The cast picks the raw handle form, which refuses null by itself.
              h.Copy(static_cast<ULHANDLE>(nullptr), 4);
            }),
            UC_ERR_PARAMETER);
}

TEST(UCHandle, FailedAllocationRaisesError8) {
  UCHandle h;
  h.Alloc(8);
  std::memcpy(h.GetHandle(), "keepkeep", 8);
  // Countdown 0 makes the next allocation fail.
  ulSetAllocFailureCountdownForTest(0);
  try {
    h.ReAlloc(1 << 20);
    ADD_FAILURE();
  } catch (const UCException &e) {
    EXPECT_EQ(e.GetErrorCode(), 8);
    EXPECT_EQ(e.GetAlertID(), 8u) << "thrown with alert id -1";
  }
  // A failed ReAlloc must keep the old block, its size and its bytes.
  ASSERT_TRUE(h.IsValid());
  EXPECT_EQ(h.GetMemSize(), 8u);
  EXPECT_EQ(std::memcmp(h.GetHandle(), "keepkeep", 8), 0);

  ulSetAllocFailureCountdownForTest(0);
  EXPECT_EQ(CodeOf([] {
              UCPointer p;
              p.Alloc(8);
            }),
            8);
  ulSetAllocFailureCountdownForTest(0);
  try {
    h.Alloc(16);
    ADD_FAILURE();
  } catch (const UCException &e) {
    EXPECT_EQ(e.GetErrorCode(), 8);
  }
  // Unlike ReAlloc, Alloc releases the old block before asking for a new one, so failure leaves
  // nothing held.
  EXPECT_FALSE(h.IsValid());
  // Ends the forced failures so that later tests can allocate.
  ulSetAllocFailureCountdownForTest(-1);
}

TEST(UCPointer, AttachTakesTheBlockSize) {
  void *raw = ulAllocPtr(40, 0, nullptr);
  UCPointer p;
  // The size passed is 0, yet the wrapper reports the 40 bytes the block really has.
  p.Attach(raw, 0, 1);
  EXPECT_EQ(p.GetMemSize(), 40u);
  UCPointer q(p);
  EXPECT_NE(q.GetPointer(), raw);
  EXPECT_EQ(q.GetMemSize(), 40u);
  // Detach hands ownership back, so the test has to free raw itself.
  EXPECT_EQ(p.Detach(), raw);
  EXPECT_EQ(ulGetPtrSize(raw), 40u);
  ulFreePtr(raw);
}

TEST(UCAutoBlocks, FreeAtTheEndOfTheScope) {
  ULHANDLE first = ulAlloc(8, 0, nullptr);
  ULHANDLE second = ulAlloc(8, 0, nullptr);
  {
    UCAutoHandle a(first);
    EXPECT_EQ(static_cast<void *>(a), first);
    // Assigning the second handle frees the first at once, not at the end of the scope.
    EXPECT_EQ(a = second, second);
    EXPECT_FALSE(Alive(first));
  }
  EXPECT_FALSE(Alive(second));

  void *p = ulAllocPtr(8, 0, nullptr);
  { UCAutoPointer a(p); }
  void *q = ulAllocPtr(8, 0, nullptr);
  {
    UCAutoPointer a;
    EXPECT_EQ(a = q, q);
    EXPECT_EQ(static_cast<void *>(a), q);
  }
}

}  // namespace
