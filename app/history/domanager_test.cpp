/*
 * Checks the history's own rules on histories without an owner: cutting the redo tail, merging,
 * the count and memory limits, and where the position stands after steps and failures. LogItem
 * records write to a shared log, where u means undone, r redone and ~ destroyed, followed by the
 * name. Comparing the log with the expected strings therefore proves the order of calls as well as
 * the deletions. A last table test checks the update code computed from a report.
 */
#include "app/history/domanager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/history/testsupport/logitem.h"

namespace {

// 64 bits wide like the reported memory; the budget of 0x10000000 bytes is 256 of these.
constexpr uint64_t kMiB = 1024 * 1024;

std::string Name(int i) { return "s" + std::to_string(i); }

// Lists undone entries too, since GetCount covers the whole array and not just the part below the
// position.
std::vector<std::string> Names(const CDoManager &h) {
  std::vector<std::string> out;
  for (int i = 0; i < h.GetCount(); ++i) out.push_back(static_cast<const char *>(h.GetItem(i)->GetName()));
  return out;
}

TEST(DoManager, AddingCutsTheRedoTail) {
  std::vector<std::string> log;
  CDoManager h(nullptr);
  for (int i = 0; i < 5; ++i) h.AddItem(new LogItem(&log, Name(i).c_str()));
  h.Undo(nullptr, 1);
  h.Undo(nullptr, 1);
  ASSERT_EQ(h.GetPosition(), 3);
  CDoManager::_DOITEMENTRY entry{};
  ASSERT_EQ(h.GetRedoEntry(entry), 1);
  // Two undos from 5 leave the position at 3, which is also the index of the next record to redo.
  EXPECT_EQ(entry.record, h.GetItem(3));
  log.clear();
  h.AddItem(new LogItem(&log, "n"));
  // The tail is deleted from the position upward, so s3 goes before s4, the opposite of the order
  // in Clear.
  EXPECT_EQ(log, (std::vector<std::string>{"~s3", "~s4"}));
  EXPECT_EQ(Names(h), (std::vector<std::string>{"s0", "s1", "s2", "n"}));
  EXPECT_EQ(h.GetPosition(), 4);
  EXPECT_EQ(h.GetRedoEntry(entry), 0);
}

TEST(DoManager, DroppedUndoneStepsLeaveNothingToRedo) {
  std::vector<std::string> log;
  CDoManager h(nullptr);
  for (int i = 0; i < 3; ++i) h.AddItem(new LogItem(&log, Name(i).c_str()));
  // The position is at the end here, so the call returns without touching the entries.
  h.DropUndone();
  EXPECT_EQ(h.GetCount(), 3) << "nothing was undone";
  h.Undo(nullptr, 1);
  log.clear();
  h.DropUndone();
  EXPECT_EQ(log, (std::vector<std::string>{"~s2"}));
  EXPECT_EQ(Names(h), (std::vector<std::string>{"s0", "s1"}));
  CDoManager::_DOITEMENTRY entry{};
  EXPECT_EQ(h.GetRedoEntry(entry), 0);
  log.clear();
  h.Redo(nullptr, 1);
  EXPECT_TRUE(log.empty()) << "a redo has nothing to do";
  EXPECT_EQ(h.GetPosition(), 2);
}

TEST(DoManager, TheCountLimitDropsTheOldestIntoTheBaseName) {
  CDoManager h(nullptr);
  ASSERT_EQ(h.GetLimit(), 30);
  for (int i = 0; i < 31; ++i) h.AddItem(new LogItem(nullptr, Name(i).c_str()));
  EXPECT_EQ(h.GetCount(), 30);
  EXPECT_EQ(h.GetPosition(), 30);
  // Adding s30 makes 31 entries for a moment; s0 is then dropped and lends its name to the state
  // before the first entry.
  EXPECT_EQ(h.GetBaseName(), "s0");
  EXPECT_EQ(h.GetItem(0)->GetName(), "s1");
}

TEST(DoManager, TheMemoryBudgetKeepsTheNewestEntry) {
  struct Case {
    std::vector<uint64_t> mib;
    std::vector<std::string> kept;
    const char *baseName;
  } cases[] = {
      {{200, 100}, {"s1"}, "s0"},
      {{100, 100, 50}, {"s0", "s1", "s2"}, ""},
      {{100, 100, 57}, {"s1", "s2"}, "s0"},
      {{300}, {"s0"}, ""},
      {{10, 300}, {"s1"}, "s0"},
  };
  // 200 and 100 add up to 300, over 256, so s0 goes. 100, 100 and 50 make 250 and all stay, while
  // 57 as the last makes 257 and costs s0. A single 300 stays because the last entry is never
  // dropped.
  for (const Case &c : cases) {
    CDoManager h(nullptr);
    for (size_t i = 0; i < c.mib.size(); ++i)
      h.AddItem(new LogItem(nullptr, Name(int(i)).c_str(), 0, -1, c.mib[i] * kMiB));
    EXPECT_EQ(Names(h), c.kept) << c.mib.size();
    EXPECT_EQ(h.GetPosition(), h.GetCount());
    EXPECT_EQ(h.GetBaseName(), c.baseName);
  }
}

TEST(DoManager, ConsecutiveMovesBecomeOneMergerNamedAsTheNewest) {
  std::vector<std::string> log;
  CDoManager h(nullptr);
  h.AddItem(new LogItem(&log, "paint"));
  h.AddItem(new LogItem(&log, "move1", 4, 7));
  // Same kind and same layer as move1, so both move into a merger that takes the place of move1 at
  // index 1.
  h.AddItem(new LogItem(&log, "move2", 4, 7));
  ASSERT_EQ(h.GetCount(), 2);
  CDoItem *merged = h.GetItem(1);
  EXPECT_EQ(merged->GetKind(), DOITEM_KIND_MERGER);
  EXPECT_EQ(merged->GetName(), "move2");
  h.AddItem(new LogItem(&log, "move3", 4, 7));
  ASSERT_EQ(h.GetCount(), 2);
  EXPECT_EQ(h.GetItem(1), merged);
  EXPECT_EQ(static_cast<CDoItemMulti *>(merged)->GetChildCount(), 3);
  EXPECT_EQ(merged->GetName(), "move2");  // appending keeps the merger's name
  EXPECT_EQ(h.GetPosition(), 2);
  log.clear();
  h.Undo(nullptr, 1);
  // The merger undoes its children from newest to oldest.
  EXPECT_EQ(log, (std::vector<std::string>{"umove3", "umove2", "umove1"}));
  // The undone merger is cut as redo tail first, so the record before move4 is paint and the count
  // stays 2.
  h.AddItem(new LogItem(&log, "move4", 4, 8));  // another layer
  EXPECT_EQ(h.GetCount(), 2);
  EXPECT_EQ(h.GetItem(1)->GetName(), "move4");
}

TEST(DoManager, MergingAtTheLimitKeepsTheCount) {
  CDoManager h(nullptr);
  // Each record has its own layer number, so none merge and the history fills up to its limit.
  for (int i = 0; i < 30; ++i) h.AddItem(new LogItem(nullptr, Name(i).c_str(), 4, i));
  h.AddItem(new LogItem(nullptr, "again", 4, 29));
  EXPECT_EQ(h.GetCount(), 30);
  EXPECT_EQ(h.GetBaseName(), "");
  EXPECT_EQ(h.GetItem(29)->GetKind(), DOITEM_KIND_MERGER);
}

TEST(DoManager, ADummyIsReplacedAlsoWhenTheNewRecordMergesPastIt) {
  std::vector<std::string> log;
  CDoManager h(nullptr);
  h.AddItem(new LogItem(&log, "move1", 4, 1));
  auto *dummy = new CDoItemDummy(nullptr);
  dummy->SetName("float");
  h.AddItem(dummy);
  ASSERT_EQ(h.GetCount(), 2);
  // The dummy is deleted and the position falls to 1, so move2 meets move1 and both become one
  // merger, leaving a single entry.
  h.AddItem(new LogItem(&log, "move2", 4, 1));
  ASSERT_EQ(h.GetCount(), 1);
  EXPECT_EQ(h.GetItem(0)->GetKind(), DOITEM_KIND_MERGER);
  EXPECT_EQ(h.GetPosition(), 1);

  CDoManager plain(nullptr);
  plain.AddItem(new LogItem(&log, "a"));
  plain.AddItem(new CDoItemDummy(nullptr));
  plain.AddItem(new LogItem(&log, "b"));
  EXPECT_EQ(Names(plain), (std::vector<std::string>{"a", "b"}));
}

TEST(DoManager, UndoRedoAndJumpWalkTheRecordsInOrder) {
  std::vector<std::string> log;
  CDoManager h(nullptr);
  for (int i = 0; i < 5; ++i) h.AddItem(new LogItem(&log, Name(i).c_str()));
  h.JumpTo(nullptr, 0, 1);
  EXPECT_EQ(log, (std::vector<std::string>{"us4", "us3", "us2", "us1", "us0"}));
  EXPECT_EQ(h.GetPosition(), 0);
  log.clear();
  h.Undo(nullptr, 1);  // nothing left to undo
  // Only 0 to 5 are positions of five records; 6 and -1 return before any record runs.
  h.JumpTo(nullptr, 6, 1);
  h.JumpTo(nullptr, -1, 1);
  EXPECT_TRUE(log.empty());
  h.Redo(nullptr, 1);
  // The redo left the position at 1, so reaching 3 redoes s1 and s2 only.
  h.JumpTo(nullptr, 3, 1);
  EXPECT_EQ(log, (std::vector<std::string>{"rs0", "rs1", "rs2"}));
  log.clear();
  h.JumpTo(nullptr, 5, 1);
  h.Redo(nullptr, 1);  // at the end
  EXPECT_EQ(log, (std::vector<std::string>{"rs3", "rs4"}));
}

TEST(DoManager, ARecordThatThrowsKeepsThePosition) {
  std::vector<std::string> log;
  CDoManager h(nullptr);
  for (int i = 0; i < 3; ++i) h.AddItem(new LogItem(&log, Name(i).c_str()));
  // The history keeps its records through undo and redo, so this pointer stays valid for the whole
  // test.
  auto *bad = static_cast<LogItem *>(h.GetItem(1));
  h.Undo(nullptr, 1);
  bad->throwOnUndo = true;
  EXPECT_THROW(h.Undo(nullptr, 1), int);
  EXPECT_EQ(h.GetPosition(), 2);
  // The jump starts at 2 and fails on its first record, s1, so the position does not move.
  EXPECT_THROW(h.JumpTo(nullptr, 0, 1), int);
  EXPECT_EQ(h.GetPosition(), 2);
  bad->throwOnUndo = false;
  h.JumpTo(nullptr, 0, 1);
  EXPECT_EQ(h.GetPosition(), 0);
  bad->throwOnRedo = true;
  h.Redo(nullptr, 1);
  EXPECT_THROW(h.Redo(nullptr, 1), int);
  EXPECT_EQ(h.GetPosition(), 1);
  // From position 1 the next record is s1 again, which throws before s2 is reached.
  EXPECT_THROW(h.JumpTo(nullptr, 3, 1), int);
  EXPECT_EQ(h.GetPosition(), 1);
}

TEST(DoManager, ClearKeepsTheNewestNameAsBase) {
  std::vector<std::string> log;
  CDoManager h(nullptr);
  for (int i = 0; i < 3; ++i) h.AddItem(new LogItem(&log, Name(i).c_str()));
  h.Undo(nullptr, 1);
  log.clear();
  h.Clear();
  EXPECT_EQ(log, (std::vector<std::string>{"~s2", "~s1", "~s0"}));
  // s2 was undone but is still the last entry, and the base name is taken from there and not from
  // the position.
  EXPECT_EQ(h.GetBaseName(), "s2");
  EXPECT_EQ(h.GetCount(), 0);
  EXPECT_EQ(h.GetPosition(), 0);
  h.Clear();
  // Clearing an empty history replaces the old base name with an empty one.
  EXPECT_EQ(h.GetBaseName(), "");
}

TEST(DoManager, DelayedRefreshesHoldEachPairOnce) {
  CDoManager h(nullptr);
  // A made-up address is enough, because the list only compares the pointers and the test never
  // runs a step that would use them.
  auto *layer = reinterpret_cast<QVLayer *>(0x10);
  h.AddDelayedRefresh(layer, 4);
  h.AddDelayedRefresh(layer, 4);
  h.AddDelayedRefresh(layer, 13);
  EXPECT_EQ(h.GetDelayedRefreshes().GetSize(), 2);
}

}  // namespace

namespace {

TEST(DoManager, TheReportFlagsChooseTheViewsUpdate) {
  struct Case {
    uint32_t flags;
    UCRect rect;
    int selected;
    int32_t code;
    int whole;
  } cases[] = {
      {0, {}, 0, 0, 1},
      {UNDO_LAYER_DISPLAY, {}, 0, 0x10000, 1},
      {UNDO_RECT_CONTENT, {1, 2, 3, 4}, 0, 0x20000, 0},
      {UNDO_RECT_CONTENT, {}, 0, 0x20000, 1},  // an empty rectangle means the whole view
      {UNDO_PAGE_CONTENT | UNDO_RECT_CONTENT, {1, 2, 3, 4}, 0, 0x20000, 1},
      {UNDO_LAYER_DISPLAY | UNDO_RECT_CONTENT, {1, 2, 3, 4}, 0, 0x30000, 0},
      {0, {1, 2, 3, 4}, 1, 0x20000, 0},  // strokes the selection picked up again
      {UNDO_LAYER_LIST | UNDO_LAYER_PROPERTY | UNDO_RESET_VIEWS, {}, 0, 0, 1},
  };
  for (const Case &c : cases) {
    UNDO_REPORT report;
    report.flags = c.flags;
    report.rect = c.rect;
    // Starts at a value the function never gives, so a call that left it unset would fail the
    // check.
    int whole = -1;
    EXPECT_EQ(UndoReportUpdateCode(report, c.selected, whole), c.code) << std::hex << c.flags;
    EXPECT_EQ(whole, c.whole) << std::hex << c.flags;
  }
}

}  // namespace
