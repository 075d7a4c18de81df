#include "platform/ulw/ulmem.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/ulw/ulerror.h"

namespace {

bool AllZero(const void *p, size_t n) {
  const auto *b = static_cast<const unsigned char *>(p);
  for (size_t i = 0; i < n; ++i)
    if (b[i]) return false;
  return true;
}

TEST(UlMem, MovableBlocksAreAlignedZeroedAndTheirOwnAddress) {
  for (size_t size : {size_t{0}, size_t{1}, size_t{1000}, size_t{4096}, size_t{196608}}) {
    DWORD error = 77;
    ULHANDLE h = ulAlloc(size, 0, &error);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(error, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(h) % 4096, 0u) << size;
    EXPECT_EQ(ulLock(h), h);
    EXPECT_TRUE(AllZero(h, size));
    EXPECT_EQ(ulGetHandleSize(h), size);
    ulUnlock(h);
    ulFree(h);
  }
}

TEST(UlMem, ReAllocKeepsContentsAndZeroesTheGrowth) {
  ULHANDLE h = ulAlloc(100, 0, nullptr);
  std::memset(h, 0xAB, 100);
  ULHANDLE g = ulReAlloc(h, 10000, 0, nullptr);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(g) % 4096, 0u);
  EXPECT_EQ(static_cast<unsigned char *>(g)[99], 0xAB);
  EXPECT_TRUE(AllZero(static_cast<unsigned char *>(g) + 100, 9900));
  EXPECT_EQ(ulGetHandleSize(g), 10000u);
  ulFree(g);

  void *p = ulAllocPtr(3, 0, nullptr);
  std::memset(p, 0x11, 3);
  p = ulReAllocPtr(p, 64, 0, nullptr);
  EXPECT_EQ(static_cast<unsigned char *>(p)[2], 0x11);
  EXPECT_TRUE(AllZero(static_cast<unsigned char *>(p) + 3, 61));
  EXPECT_EQ(ulGetPtrSize(p), 64u);
  ulFreePtr(p);
}

TEST(UlMem, GrowingInSmallStepsDoublesTheRoomAndZeroesWhatComesBack) {
  const size_t before = ulGetBlocksMadeForTest();
  ULHANDLE h = ulAlloc(4096, 0, nullptr);
  for (size_t size = 8192; size <= (size_t(64) << 20); size += 4096) {
    h = ulReAlloc(h, size, 0, nullptr);
    ASSERT_NE(h, nullptr);
    static_cast<unsigned char *>(h)[size - 1] = 0xEE;
  }
  EXPECT_EQ(reinterpret_cast<uintptr_t>(h) % 4096, 0u);
  EXPECT_LE(ulGetBlocksMadeForTest() - before, 16u);  // 16383 growths, about log2(16384) moves
  // Bytes given up by a shrink are zero again when the block grows back into its room.
  h = ulReAlloc(h, 4096, 0, nullptr);
  EXPECT_EQ(ulGetHandleSize(h), 4096u);
  h = ulReAlloc(h, 3 * 4096, 0, nullptr);
  EXPECT_TRUE(AllZero(static_cast<unsigned char *>(h) + 4096, 2 * 4096));
  ulFree(h);
}

TEST(UlMem, ABlockThatShrankGrowsBackInPlaceWithZeros) {
  ULHANDLE h = ulAlloc(1000, 0, nullptr);
  std::memset(h, 0xCD, 1000);
  ASSERT_EQ(ulReAlloc(h, 10, 0, nullptr), h);
  EXPECT_EQ(ulGetHandleSize(h), 10u);
  ASSERT_EQ(ulReAlloc(h, 1000, 0, nullptr), h);
  EXPECT_EQ(static_cast<unsigned char *>(h)[9], 0xCD);
  EXPECT_TRUE(AllZero(static_cast<unsigned char *>(h) + 10, 990));
  ULHANDLE g = ulReAlloc(h, 1001, 0, nullptr);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(ulGetHandleSize(g), 1001u);
  ulFree(g);
}

TEST(UlMem, AFreedLargeBlockServesTheNextOfItsSizeClearedWhenAskedAndStillFailsOnCue) {
  constexpr size_t kSize = size_t{3} << 20;
  ULHANDLE h = ulAllocUncleared(kSize, 0, nullptr);
  ASSERT_NE(h, nullptr);
  std::memset(h, 0xAB, kSize);
  ulFree(h);
  ULHANDLE again = ulAlloc(kSize, 0, nullptr);
  EXPECT_EQ(again, h);
  EXPECT_TRUE(AllZero(again, kSize));
  EXPECT_EQ(ulGetHandleSize(again), kSize);
  ulFree(again);
  ULHANDLE other = ulAlloc(kSize + 4096, 0, nullptr);  // another size takes new memory
  EXPECT_NE(other, h);
  EXPECT_TRUE(AllZero(other, kSize + 4096));
  ulFree(other);
  ulSetAllocFailureCountdownForTest(0);
  EXPECT_EQ(ulAllocUncleared(kSize, 0, nullptr), nullptr);
  ulSetAllocFailureCountdownForTest(-1);
  ulFree(ulAllocUncleared(kSize, 0, nullptr));
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
constexpr bool kAddressSanitizer = __has_feature(address_sanitizer);
#else
constexpr bool kAddressSanitizer = false;
#endif

// Fills the reuse cache, caps the address space a little above what is mapped, and asks for more than
// the cap leaves: the exit status is 0 when the cache went back and the block was had.
[[noreturn]] void AllocateUnderACap() {
  std::vector<ULHANDLE> blocks;
  for (int i = 0; i < 96; ++i) blocks.push_back(ulAllocUncleared(size_t{1} << 20, 0, nullptr));
  for (ULHANDLE h : blocks) ulFree(h);
  long pages = 0;
  if (FILE *f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
    std::fclose(f);
  }
  const rlim_t cap = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t{48} << 20);
  const rlimit limit{cap, cap};
  if (pages <= 0 || setrlimit(RLIMIT_AS, &limit) != 0) _exit(2);
  DWORD error = 0;
  ULHANDLE big = ulAllocUncleared(size_t{64} << 20, 0, &error);
  _exit(big && error == 0 ? 0 : 1);
}

// Freed blocks kept for reuse must not make an allocation fail: with the address space capped, a size
// that none of them serves is had once they go back. In a child, whose cap ends with it. Under
// AddressSanitizer a freed block waits in its quarantine instead of being unmapped, so the child is
// this program started again without a quarantine.
TEST(UlMem, BlocksKeptForReuseGoBackBeforeAnAllocationIsRefused) {
  if (std::getenv("QV_ULMEM_CAPPED_CHILD")) AllocateUnderACap();
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (!kAddressSanitizer) AllocateUnderACap();
    const char *options = std::getenv("ASAN_OPTIONS");
    const std::string asan = std::string(options && *options ? options : "verbosity=0") +
                             ":quarantine_size_mb=0:thread_local_quarantine_size_kb=0";
    setenv("ASAN_OPTIONS", asan.c_str(), 1);
    setenv("QV_ULMEM_CAPPED_CHILD", "1", 1);
    const char *filter = "--gtest_filter=UlMem.BlocksKeptForReuseGoBackBeforeAnAllocationIsRefused";
    execl("/proc/self/exe", "/proc/self/exe", filter, static_cast<char *>(nullptr));
    _exit(3);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(UlMem, FailedAllocationsSetError8AndKeepTheOldBlock) {
  ULHANDLE h = ulAlloc(16, 0, nullptr);
  void *p = ulAllocPtr(16, 0, nullptr);
  std::memset(h, 7, 16);

  ulSetAllocFailureCountdownForTest(0);
  DWORD error = 0;
  ulSetLastError(0);
  EXPECT_EQ(ulReAlloc(h, 1 << 20, 0, &error), nullptr);
  EXPECT_EQ(error, 8u);
  EXPECT_EQ(ulGetLastError(), 8u);
  EXPECT_EQ(static_cast<unsigned char *>(h)[15], 7);  // still valid
  EXPECT_EQ(ulGetHandleSize(h), 16u);

  ulSetAllocFailureCountdownForTest(1);  // one more succeeds, then one fails
  void *q = ulAllocPtr(8, 0, nullptr);
  EXPECT_NE(q, nullptr);
  ulSetLastError(0);
  EXPECT_EQ(ulReAllocPtr(p, 100, 0, &error), nullptr);
  EXPECT_EQ(ulGetLastError(), 8u);
  EXPECT_EQ(ulGetPtrSize(p), 16u);
  void *r = ulAllocPtr(8, 0, nullptr);  // the failure happens once
  EXPECT_NE(r, nullptr);
  ulFreePtr(r);

  ulSetAllocFailureCountdownForTest(-1);
  ulFreePtr(q);
  ulFreePtr(p);
  ulFree(h);
}

TEST(UlMem, AnImpossibleSizeFailsWithError8) {
  DWORD error = 0;
  EXPECT_EQ(ulAlloc(SIZE_MAX / 2, 0, &error), nullptr);
  EXPECT_EQ(error, 8u);
  EXPECT_EQ(ulAllocPtr(SIZE_MAX, 0, &error), nullptr);
  EXPECT_EQ(error, 8u);
}

}  // namespace
