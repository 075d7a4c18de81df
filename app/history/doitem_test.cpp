/*
 * Checks the merge rules, effective kinds, running order and ownership of undo records without a
 * document, since the records here get a null owner. LogItem stands in for real records: its kind,
 * key and memory size are chosen by the test, and it writes its undo, redo and destruction to a
 * log when given one. The ownership tests read that log to see what was deleted and when.
 */
#include "app/history/doitem.h"

#include <gtest/gtest.h>

#include "app/history/testsupport/logitem.h"

namespace {

// The group takes ownership, so the children must come from new; the caller deletes the group
// alone.
CDoItemMulti *Group(const char *name, std::initializer_list<CDoItem *> children) {
  auto *g = new CDoItemMulti(nullptr);
  g->SetName(name);
  for (CDoItem *c : children) g->AddChild(c);
  return g;
}

// Kinds 4, 5, 6, 7, 10 and 22 merge with their own kind and key only.
TEST(DoItem, MergeTable) {
  struct Case {
    int32_t kind, key, nextKind, nextKey, merges;
  } cases[] = {
      {4, 7, 4, 7, 1},  {4, 7, 4, 8, 0},  {4, 7, 5, 7, 0},  {5, 1, 5, 1, 1},   {6, 1, 6, 2, 0},
      {7, 3, 7, 3, 1},  {10, 0, 10, 0, 1}, {22, 9, 22, 9, 1}, {22, 9, 22, 1, 0}, {22, 9, 4, 9, 0},
  };
  for (const Case &c : cases) {
    LogItem a(nullptr, "a", c.kind, c.key), b(nullptr, "b", c.nextKind, c.nextKey);
    EXPECT_EQ(a.CanMerge(&b), c.merges) << c.kind << "/" << c.key << " with " << c.nextKind << "/" << c.nextKey;
  }
  // The base class refuses even another record of its own class.
  CDoItem base(nullptr);
  CDoItem other(nullptr);
  EXPECT_EQ(base.CanMerge(&other), 0);
}

TEST(DoItem, GroupsMergeWhenEveryChildFindsAPartner) {
  struct Case {
    const char *nameA, *nameB;
    bool swapped, extraChild, partnerless;
    int32_t merges;
  } cases[] = {
      {"move", "move", false, false, false, 1},
      {"move", "move", true, false, false, 1},  // partners in another order
      {"move", "other", false, false, false, 0},
      {"move", "move", false, true, false, 0},  // another number of children
      {"move", "move", false, false, true, 0},  // one child without a partner
  };
  for (const Case &c : cases) {
    CDoItemMulti *a = Group(c.nameA, {new LogItem(nullptr, "x", 4, 1), new LogItem(nullptr, "y", 4, 2)});
    CDoItemMulti *b = Group(c.nameB, {});
    // Plain cases get keys {1, 2}, the swapped one {2, 1} and the partnerless one {1, 3}, where
    // the child with key 2 finds no partner.
    const int32_t keys[2] = {c.swapped ? 2 : 1, c.partnerless ? 3 : (c.swapped ? 1 : 2)};
    for (int32_t k : keys) b->AddChild(new LogItem(nullptr, "z", 4, k));
    // The extra child repeats key 1, so each child of a still finds a partner and only the
    // differing count makes the merge fail.
    if (c.extraChild) b->AddChild(new LogItem(nullptr, "w", 4, 1));
    EXPECT_EQ(a->CanMerge(b), c.merges) << c.nameB << c.swapped << c.extraChild << c.partnerless;
    delete a;
    delete b;
  }
}

TEST(DoItem, MergersNeverMergeAsGroupsAndEmptyMergerTakesAnything) {
  CDoItemMerger empty(nullptr);
  LogItem any(nullptr, "a", 0);
  EXPECT_EQ(empty.CanMerge(&any), 1);
  CDoItemMerger merger(nullptr);
  merger.AddChild(new LogItem(nullptr, "m", 4, 1));
  LogItem same(nullptr, "n", 4, 1), other(nullptr, "n", 4, 2);
  EXPECT_EQ(merger.CanMerge(&same), 1);
  EXPECT_EQ(merger.CanMerge(&other), 0);
  CDoItemMulti group(nullptr);
  CDoItemMerger asNext(nullptr);
  // Both are empty and unnamed, so it is the kind word alone, merger instead of group, that
  // refuses here.
  EXPECT_EQ(group.CanMerge(&asNext), 0);
}

TEST(DoItem, EffectiveKind) {
  struct Case {
    std::vector<int32_t> kinds;  // 11 stands for a group of two vector records
    int32_t expected;
  } cases[] = {
      {{}, 0}, {{2}, 2}, {{2, 11}, 2}, {{11, 2}, 2}, {{2, 1}, 0}, {{11, 1}, 0}, {{1, 1}, 1},
  };
  for (const Case &c : cases) {
    CDoItemMulti g(nullptr);
    // For {2, 11} the nested group resolves to 2 and the whole gives 2; for {11, 1} the two
    // children resolve to 2 and 1, which gives 0.
    for (int32_t k : c.kinds)
      g.AddChild(k == 11 ? static_cast<CDoItem *>(Group("v", {new LogItem(nullptr, "a", 2), new LogItem(nullptr, "b", 2)}))
                         : new LogItem(nullptr, "c", k));
    EXPECT_EQ(g.GetEffectiveKind(), c.expected) << c.kinds.size();
  }
  LogItem single(nullptr, "s", 13);
  EXPECT_EQ(single.GetEffectiveKind(), 13);
}

TEST(DoItem, GroupRunsChildrenInOrderAndOwnsThem) {
  std::vector<std::string> log;
  {
    // The inner scope destroys the group before the log is compared, so that the deletions are in
    // it.
    CDoItemMulti g(nullptr);
    EXPECT_EQ(g.GetKind(), DOITEM_KIND_MULTI);
    g.AddChild(new LogItem(&log, "a", 0, -1, 10));
    g.AddChild(new LogItem(&log, "b", 0, -1, 32));
    UNDO_REPORT report;
    g.Undo(report);
    g.Redo(report);
    EXPECT_EQ(g.GetUsedMemory(0), 42u);
  }
  // Undo runs b before a, redo a before b, and the children are deleted in the order they were
  // added.
  EXPECT_EQ(log, (std::vector<std::string>{"ub", "ua", "ra", "rb", "~a", "~b"}));
  CDoItemMulti empty(nullptr);
  UNDO_REPORT report;
  empty.Undo(report);
  empty.Redo(report);
  EXPECT_EQ(report.flags, 0u);
  EXPECT_EQ(empty.GetUsedMemory(0), 0u);
}

TEST(DoItem, RemoveChildTakesTheLaterCopyAndGivesOwnershipBack) {
  // The log is declared before the group and so outlives it; the children still write to it when
  // the group deletes them.
  std::vector<std::string> log;
  auto *a = new LogItem(&log, "a");
  auto *b = new LogItem(&log, "b");
  CDoItemMulti g(nullptr);
  g.AddChild(a);
  g.AddChild(b);
  g.AddChild(a);
  // With a in the group twice, one copy must go before the group is destroyed, or the record would
  // be deleted twice.
  g.RemoveChild(a);
  ASSERT_EQ(g.GetChildCount(), 2);
  // Finding a still at index 0 shows that the copy at index 2 was the one removed.
  EXPECT_EQ(g.GetChild(0), a);
  EXPECT_EQ(g.GetChild(1), b);
  LogItem stranger(nullptr, "s");
  g.RemoveChild(&stranger);
  EXPECT_EQ(g.GetChildCount(), 2);
  // An empty log proves that removing a record did not delete it.
  EXPECT_TRUE(log.empty());
}

TEST(DoItem, FindChildFindsTheFirstManipulatorWhateverTheKey) {
  CDoItemMulti g(nullptr);
  auto *other = new LogItem(nullptr, "o", 4);
  auto *first = new LogItem(nullptr, "m1", 10);
  auto *second = new LogItem(nullptr, "m2", 10);
  g.AddChild(other);
  g.AddChild(first);
  g.AddChild(second);
  EXPECT_EQ(g.FindChild(10, 123), first);
  EXPECT_EQ(g.FindChild(4, 0), nullptr);  // other kinds never fit
}

TEST(DoItem, ReleaseDataEmptiesTheGroup) {
  std::vector<std::string> log;
  CDoItemMulti g(nullptr);
  g.AddChild(new LogItem(&log, "a"));
  g.ReleaseData();
  EXPECT_EQ(g.GetChildCount(), 0);
  // The record is deleted during the call, not later with the group.
  EXPECT_EQ(log, (std::vector<std::string>{"~a"}));
}

}  // namespace
