/*
 * Compares the generator with a separate 64-bit computation of the same formula and with known
 * first values, using new threads for unseeded state.
 */
#include "platform/ulw/ulrand.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// The sequence the linear congruential formula gives from seed 1.
std::vector<int32_t> Reference(uint32_t seed, int n) {
  std::vector<int32_t> out;
  uint64_t s = seed;
  for (int i = 0; i < n; ++i) {
    s = (s * 214013 + 2531011) % (1ull << 32);
    out.push_back(static_cast<int32_t>((s >> 16) & 0x7FFF));
  }
  return out;
}

TEST(UlRand, FirstValuesFromSeedOne) {
  std::vector<int32_t> got;
  // A new thread starts from state 1, whatever seeds other tests left on this one.
  std::thread([&] {
    for (int i = 0; i < 1000; ++i) got.push_back(ulRand());
  }).join();
  EXPECT_EQ(got, Reference(1, 1000));
  EXPECT_EQ(got[0], 41);
  EXPECT_EQ(got[1], 18467);
  EXPECT_EQ(got[2], 6334);
}

TEST(UlRand, ReseedRestartsAndThreadsAreIndependent) {
  ulSRand(7);
  int32_t a = ulRand();
  // Seeding this thread with 7 must not reach the new one.
  std::thread([] { EXPECT_EQ(ulRand(), 41); }).join();
  ulSRand(7);
  EXPECT_EQ(ulRand(), a);
  EXPECT_EQ(a, Reference(7, 1)[0]);
}

}  // namespace
