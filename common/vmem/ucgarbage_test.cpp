/*
 * Drives the free list through its public calls and compares the positions answered, the extents
 * left and their order in the list. Extents is the shared reader, and it also checks on each call
 * that size equals end minus begin.
 */
#include "common/vmem/ucgarbage.h"

#include <gtest/gtest.h>

namespace {

struct Extent {
  uint64_t begin, end;
};

std::vector<Extent> Extents(const UCGarbage &g) {
  std::vector<Extent> out;
  for (const UCGarbageBlock *b : g.GetFreeExtents()) {
    EXPECT_EQ(b->GetEndPos() - b->GetBeginPos(), b->GetSize());
    out.push_back({b->GetBeginPos(), b->GetEndPos()});
  }
  return out;
}

TEST(UCGarbage, RequestSplitsFirstFitAndUsesUpExactExtents) {
  UCGarbage g;
  g.Create(4096);
  uint64_t pos = 99;
  EXPECT_EQ(g.Request(&pos, 1024), 1);
  EXPECT_EQ(pos, 0u);
  EXPECT_EQ(g.Request(&pos, 3072), 1);
  EXPECT_EQ(pos, 1024u);
  EXPECT_TRUE(g.GetFreeExtents().empty());
  // The list is empty by now, so this fails and pos must keep its last value.
  EXPECT_EQ(g.Request(&pos, 512), 0);
  EXPECT_EQ(pos, 1024u);
}

TEST(UCGarbage, GivenBackExtentMergesWithBothNeighboursAndGoesLast) {
  UCGarbage h;
  h.Create(10000);
  uint64_t a, b, c, d;
  h.Request(&a, 1000);
  h.Request(&b, 1000);
  h.Request(&c, 1000);
  h.Request(&d, 1000);
  // free: [4000, 10000)
  h.Add(a, a + 1000, 1000);  // [0, 1000) unmerged
  h.Add(c, c + 1000, 1000);  // [2000, 3000): its neighbours b and d are in use
  ASSERT_EQ(Extents(h).size(), 3u);
  h.Add(b, b + 1000, 1000);  // touches [0,1000) before and [2000,3000) after
  std::vector<Extent> e = Extents(h);
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[0].begin, 4000u);
  EXPECT_EQ(e[1].begin, 0u);
  EXPECT_EQ(e[1].end, 3000u);
  // [3000, 4000) closes the gap between [0, 3000) and [4000, 10000).
  h.Add(d, d + 1000, 1000);
  e = Extents(h);
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].begin, 0u);
  EXPECT_EQ(e[0].end, 10000u);
}

TEST(UCGarbage, EnlargeGrowsTheLastExtentOrAppendsOne) {
  UCGarbage g;
  g.Create(4096);
  g.Enlarge(4096, 4096);
  std::vector<Extent> e = Extents(g);
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].end, 8192u);
  uint64_t pos;
  // Uses up the whole extent, so the next Enlarge finds none ending at 8192 and has to append
  // [8192, 12288).
  g.Request(&pos, 8192);
  g.Enlarge(4096, 8192);
  e = Extents(g);
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].begin, 8192u);
  EXPECT_EQ(e[0].end, 12288u);
}

TEST(UCGarbage, RecordsAreReusedPastOneGroup) {
  UCGarbage g;
  g.Create(1000000);
  std::vector<uint64_t> pos(600);
  for (auto &p : pos) ASSERT_EQ(g.Request(&p, 1000), 1);
  // Every second extent goes back and none touches another: 300 of them plus the remainder
  // [600000, 1000000) make 301, more than one group of 256 records holds.
  for (size_t i = 0; i < pos.size(); i += 2) g.Add(pos[i], pos[i] + 1000, 1000);
  EXPECT_EQ(g.GetFreeExtents().size(), 301u);
  // Each of these touches a free extent on both sides, so each lowers the count by one, from 301
  // down to 1.
  for (size_t i = 1; i < pos.size(); i += 2) g.Add(pos[i], pos[i] + 1000, 1000);
  std::vector<Extent> e = Extents(g);
  uint64_t total = 0;
  for (const Extent &x : e) total += x.end - x.begin;
  EXPECT_EQ(total, 1000000u);
  EXPECT_EQ(e.size(), 1u);
}

}  // namespace
