/*
 * Drives the index through a small fixture that owns the packet table and the tree, and checks
 * both the answers and the tree's inner links. Add registers a packet and indexes it, Find copies
 * a query's results out, and Check walks all nodes from the root. Fixed cases cover splitting,
 * merging, touching edges and equal IDs, and a long random run compares queries with a plain scan.
 */
#include "core/legacy/qvvectorsearch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "core/legacy/qvvectordata.h"

namespace {

// Its corner is at 0, so the extents stored in the nodes can be compared with absolute coordinates
// directly.
constexpr tagRECT kArea{0, 0, 4096, 4096};

struct Tree {
  QVVectorPacket table;
  QVVectorSearch tree;
  Tree() {
    table.Init();
    tree.Init(kArea);
  }
  // A negative id keeps the one NewPacket gave.
  int Add(const tagRECT &extent, int32_t id = -1) {
    const int p = table.NewPacket();
    table.SetPacketExtent(p, extent);
    if (id >= 0) table.SetPacketID(p, id);
    tree.InsertTree(&table, p);
    return p;
  }
  std::vector<int> Find(const tagRECT &r) {
    // The tree reuses its result list for each search, hence the copy.
    tree.SearchTree(&table, r);
    std::vector<int> out;
    for (int i = 0; i < tree.GetFindCount(); ++i) out.push_back(tree.GetFindPacket(i));
    return out;
  }
  // Every slot's owner points back at it, no node is over-full, and each parent slot covers its child.
  void Check() {
    // An empty tree passes. A failed assertion here leaves only Check, so a caller that must stop
    // as well has to wrap the call.
    const int root = tree.GetRootNode();
    if (!root) return;
    ASSERT_EQ(tree.GetNode(root).parent, root);
    std::vector<int> todo{root};
    while (!todo.empty()) {
      const int n = todo.back();
      todo.pop_back();
      const _VGDBNODE &node = tree.GetNode(n);
      // The 21st slot is in use only while an insertion is running, so it must never be seen from
      // outside.
      ASSERT_LE(node.count, 20) << n;
      for (int s = 0; s < node.count; ++s) {
        if (node.leaf) {
          ASSERT_EQ(table.GetPacketGDBNode(node.data[s]), n);
          ASSERT_EQ(table.GetPacketGDBSlot(node.data[s]), s);
          continue;
        }
        const _VGDBNODE &child = tree.GetNode(node.data[s]);
        ASSERT_EQ(child.parent, n);
        ASSERT_EQ(child.parentSlot, s);
        for (int c = 0; c < child.count; ++c) {
          const tagRECT &e = child.extent[c];
          // Inverted extents cover nothing, so the parent needn't contain them.
          if (e.right < e.left || e.bottom < e.top) continue;
          ASSERT_TRUE(e.left >= node.extent[s].left && e.right <= node.extent[s].right &&
                      e.top >= node.extent[s].top && e.bottom <= node.extent[s].bottom);
        }
        todo.push_back(node.data[s]);
      }
    }
  }
};

tagRECT Box(int x, int y, int w = 10, int h = 10) { return {x, y, x + w, y + h}; }

TEST(QVVectorSearch, TheRootSplitsAtTwentyOnePackets) {
  Tree t;
  std::vector<int> packets;
  for (int i = 0; i < 20; ++i) packets.push_back(t.Add(Box(i * 150, (i * 37) % 4000)));
  const int leaf = t.tree.GetRootNode();
  EXPECT_TRUE(t.tree.GetNode(leaf).leaf);
  // The first bisection is at x = 2048. Packets 0 to 13 have their centres left of it (the last at
  // 1955), while 14 to 19 and this one lie right of it. The 14 on the left are fewer than 15, so
  // they move to the new leaf and 7 stay.
  packets.push_back(t.Add(Box(4000, 4000)));
  const int root = t.tree.GetRootNode();
  ASSERT_NE(root, leaf);
  const _VGDBNODE &r = t.tree.GetNode(root);
  EXPECT_FALSE(r.leaf);
  ASSERT_EQ(r.count, 2);
  EXPECT_EQ(r.dz[1], 0u);  // the old node keeps the whole area
  EXPECT_EQ(r.data[1], leaf);
  EXPECT_EQ(t.tree.GetNode(r.data[0]).count + t.tree.GetNode(leaf).count, 21);
  t.Check();
  const std::vector<int> all = t.Find(kArea);
  EXPECT_EQ(all, packets);  // IDs 0..20 in order
}

// Lays 40 packets out in 8 columns and 5 rows, too many for one leaf, then deletes until a leaf is
// dissolved and finally until nothing is left.
TEST(QVVectorSearch, DeletionsMergeLeavesAndEmptyTheTree) {
  Tree t;
  std::vector<int> packets;
  for (int i = 0; i < 40; ++i) packets.push_back(t.Add(Box((i % 8) * 500, (i / 8) * 800)));
  t.Check();
  ASSERT_FALSE(t.tree.GetNode(t.tree.GetRootNode()).leaf);
  // Take packets from the leaf of the first one until it would hold 6.
  const int leaf = t.table.GetPacketGDBNode(packets[0]);
  // A root leaf is never merged, so the test needs one below the root.
  ASSERT_NE(leaf, t.tree.GetRootNode());
  while (t.tree.GetNode(leaf).count > 7) {
    // Slot 0 is read afresh each time because a deletion moves the others down.
    const int p = t.tree.GetNode(leaf).data[0];
    t.tree.DeleteTree(&t.table, p);
    packets.erase(std::find(packets.begin(), packets.end(), p));
  }
  const int p = t.tree.GetNode(leaf).data[0];
  const int stays = t.tree.GetNode(leaf).data[1];
  // Takes the leaf from 7 to 6, one below the minimum.
  t.tree.DeleteTree(&t.table, p);
  packets.erase(std::find(packets.begin(), packets.end(), p));
  // Left with 6, the leaf was dissolved into a sibling.
  EXPECT_GT(t.tree.GetNode(t.table.GetPacketGDBNode(stays)).count, 6);
  t.Check();
  std::vector<int> want = packets;
  EXPECT_EQ(t.Find(kArea), want);
  for (int q : packets) t.tree.DeleteTree(&t.table, q);
  // The last deletion frees the root itself, and the insertion below has to build a new one.
  EXPECT_EQ(t.tree.GetRootNode(), 0);
  EXPECT_TRUE(t.Find(kArea).empty());
  const int again = t.Add(Box(5, 5));
  EXPECT_NE(t.tree.GetRootNode(), 0);
  EXPECT_EQ(t.Find(kArea), std::vector<int>{again});
}

TEST(QVVectorSearch, TouchingIsNotMeetingAndResultsFollowTheIDs) {
  Tree t;
  // Its ID is higher than that of a packet added later, so the result order can't come from the
  // order of insertion.
  const int inside = t.Add(Box(100, 100), 9);
  t.Add({-50, -50, 0, 20});            // only touches the area's edge
  t.Add({5000, 5000, 6000, 6000});     // outside
  const int partly = t.Add({-50, 300, 50, 320}, 3);  // indexed with its clipped extent
  const int twin = t.Add(Box(100, 100), 9);
  // Equal IDs come in the order the search meets them: an equal cell goes before the slot there.
  EXPECT_EQ(t.Find({105, 100, 120, 110}), (std::vector<int>{twin, inside}));
  // The box spans 100 to 110, and a query ending at x = 100 shares no area with it.
  EXPECT_TRUE(t.Find({0, 100, 100, 110}).empty());    // shares only the left edge
  EXPECT_TRUE(t.Find({100, 110, 110, 120}).empty());  // and the bottom one
  EXPECT_EQ(t.Find({-100, -100, 4096, 4096}), (std::vector<int>{partly, twin, inside}));
  t.tree.Init({0, 0, 10, 10});  // a second Init keeps the first area
  EXPECT_EQ(t.tree.GetSearchRect().right, 4096);
  t.tree.Cleanup();
  EXPECT_TRUE(t.Find(kArea).empty());
}

TEST(QVVectorSearch, RandomEditsAgreeWithAScanOfTheExtents) {
  // The fixed seed makes a failure repeatable with the same standard library.
  std::mt19937 rng(158);
  auto coord = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  auto randomBox = [&] {
    // Boxes may lie partly or wholly outside the area or have no width or height, so some packets
    // never get indexed.
    const int x = coord(-300, 4200), y = coord(-300, 4200);
    return tagRECT{x, y, x + coord(0, 400), y + coord(0, 400)};
  };
  Tree t;
  std::vector<int> live;
  for (int step = 0; step < 3000; ++step) {
    const int op = coord(0, 9);
    // Half the steps add, three in ten move a packet and two in ten remove one, so the tree grows
    // by about 0.3 packets a step, to roughly 900. An empty list always adds.
    if (op < 5 || live.empty()) {
      // With only 51 possible IDs, equal ones are common.
      live.push_back(t.Add(randomBox(), coord(0, 50)));
    } else if (op < 8) {
      const int p = live[static_cast<size_t>(coord(0, static_cast<int>(live.size()) - 1))];
      // The packet leaves the index before its extent changes and goes back in afterwards, as its
      // cell may be a different one.
      t.tree.DeleteTree(&t.table, p);
      t.table.SetPacketExtent(p, randomBox());
      t.tree.InsertTree(&t.table, p);
    } else {
      const size_t k = static_cast<size_t>(coord(0, static_cast<int>(live.size()) - 1));
      // Has to come before DelPacket, since the tree finds the slot through the packet's record.
      t.tree.DeleteTree(&t.table, live[k]);
      t.table.DelPacket(live[k]);
      live.erase(live.begin() + static_cast<std::ptrdiff_t>(k));
    }
    if (step % 50) continue;
    ASSERT_NO_FATAL_FAILURE(t.Check()) << step;
    for (int q = 0; q < 5; ++q) {
      const tagRECT query = randomBox();
      std::vector<int> want;
      for (int p : live) {
        tagRECT clip, hit;
        // Clips to the area first, as the index does. A query that meets only the part of a packet
        // outside the area must not find it.
        if (QVVectorMath::IntersectRect(clip, t.table.GetPacketExtent(p), kArea) &&
            QVVectorMath::IntersectRect(hit, clip, query))
          want.push_back(p);
      }
      std::vector<int> got = t.Find(query);
      for (size_t i = 1; i < got.size(); ++i)
        ASSERT_LE(t.table.GetPacketID(got[i - 1]), t.table.GetPacketID(got[i])) << step;
      // Once the ID order is checked, both lists are sorted by packet number, because the scan
      // doesn't predict the order among equal IDs.
      std::sort(got.begin(), got.end());
      std::sort(want.begin(), want.end());
      ASSERT_EQ(got, want) << step;
    }
  }
}

}  // namespace
