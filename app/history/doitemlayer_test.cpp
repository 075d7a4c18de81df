/*
 * Checks that undo and redo of layer list changes give back the same order, indents, pixels and
 * current layer. Each case builds a HistoryPage, makes the change on the page itself, and then
 * lets a record take it back and repeat it. Some cases go through the page's history; others call
 * Undo and Redo on a record directly and read the UNDO_REPORT it fills. The order in which a
 * record is made and the page changed matters: a deletion is recorded before the layer is taken
 * out, an addition after the layer is in.
 */
#include "app/history/doitemlayer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/commands/testsupport/pagebytes.h"
#include "app/history/testsupport/historypage.h"
#include "app/view/pageview.h"
#include "common/file/testsupport/uctestfolder.h"
#include "core/layers/qvbitmapfolderlayer.h"
#include "core/layers/qvfolderlayer.h"
#include "platform/ulw/ulmem.h"

namespace {

// Reads the names from index 0 upwards, so the bottom layer comes first in every expected list
// below.
std::vector<std::string> Order(QVLayerArray *layers) {
  std::vector<std::string> out;
  for (int i = 0; i < layers->GetCount(); ++i) out.push_back(static_cast<const char *>(layers->GetLayer(i)->GetName()));
  return out;
}

// B is the middle one of three layers, so an undo that put it back at either end would fail the
// order check. Its pixels are copied out before the record is made, because CreateDeleted moves
// them to the file and leaves the layer without an offscreen image.
TEST(LayerListUndo, ADeletedLayerWaitsInItsTemporaryFileAndComesBackByteEqual) {
  HistoryPage p;
  QVLayer *a = p.Add(QVKIND_RASTER_V3, 8, "A");
  QVLayer *b = p.Add(QVKIND_RASTER_V3, 32, "B");
  p.Add(QVKIND_RASTER_V3, 8, "C");
  Paint(b->GetOffscreenImage(), UCRect(0, 0, 300, 300), 5);
  const std::vector<uint32_t> pixels = Pixels(b->GetOffscreenImage());
  // A is made current and is not the layer being deleted, so the undo has no reason to change the
  // current layer. The check after the undo relies on this.
  p.Layers()->SetCurrentLayer(a, 0, 0);
  CDoItemRestoreLayer *record = CDoItemRestoreLayer::CreateDeleted(&p.handler, b, "delete");
  EXPECT_EQ(b->GetOffscreenImage(), nullptr);
  // The record must exist before this call, as it notes the layer while it is still in the page.
  // Afterwards b stays a valid pointer, since the record now holds the layer.
  p.Layers()->ForceDelete(b, 0);
  p.history.AddItem(record);
  // While the layer is out of the page its memory counts towards the record. After the undo the
  // page has the layer again and the record reports 0, so the same layer is not counted twice.
  EXPECT_EQ(record->GetUsedMemory(0), b->GetUsedMemory(0));
  p.history.Undo(nullptr, 1);
  EXPECT_EQ(Order(p.Layers()), (std::vector<std::string>{"A", "B", "C"}));
  ASSERT_NE(b->GetOffscreenImage(), nullptr);
  EXPECT_EQ(Pixels(b->GetOffscreenImage()), pixels);
  EXPECT_EQ(p.Layers()->GetCurrentLayer(), a);  // the current layer stays
  EXPECT_EQ(record->GetUsedMemory(0), 0u);
  p.history.Redo(nullptr, 1);
  EXPECT_EQ(Order(p.Layers()), (std::vector<std::string>{"A", "C"}));
  EXPECT_EQ(record->IsRemoved(), 1);
  p.history.Clear();  // deletes the record, and with it the layer it holds
}

// The failure has to come before the layer loses anything: when the temporary file can't be made,
// CreateDeleted throws, no record exists, and the layer must still be in the page with its image.
TEST(LayerListUndo, AFailedTemporaryFileLeavesTheLayerWithItsData) {
  HistoryPage p;
  QVLayer *a = p.Add(QVKIND_RASTER_V3, 8, "A");
  Paint(a->GetOffscreenImage(), UCRect(0, 0, 10, 10), 1);
  const char *saved = getenv("TMPDIR");
  // The value is copied into a string because setenv may invalidate the pointer that getenv
  // returned.
  const std::string keep = saved ? saved : "";
  setenv("TMPDIR", "/nonexistent/history", 1);
  EXPECT_ANY_THROW(CDoItemRestoreLayer::CreateDeleted(&p.handler, a, "delete"));
  // The variable is restored before the remaining checks, so later cases can make temporary files
  // again. If it was not set at the start it is removed, as an empty value would not be the same
  // state.
  if (saved)
    setenv("TMPDIR", keep.c_str(), 1);
  else
    unsetenv("TMPDIR");
  EXPECT_NE(a->GetOffscreenImage(), nullptr);
  EXPECT_TRUE(p.Layers()->IsContainLayer(a));
}

// Undoing an addition takes the current layer out of the page, so another layer has to become
// current. The table covers the choice: a neighbour of the same sort, below before above, then the
// topmost layer. In the third row the raster L1 leaves and three guides stay, so L3 is expected
// although L0 and L2 are nearer.
TEST(LayerListUndo, TheLayerMadeCurrentWhenTheCurrentLayerLeaves) {
  constexpr uint32_t R = QVKIND_RASTER_V3;
  struct Case {
    std::vector<uint32_t> kinds;  // bottom first
    std::vector<int> indents;     // none: all 0
    int added;                    // the added layer, current when it is undone
    const char *expected;
  } cases[] = {
      {{R, R, R}, {}, 1, "L0"},                                           // the one below
      {{R, R, R}, {}, 0, "L1"},                                           // none below: the one above
      {{QVKIND_GUIDE, R, QVKIND_GUIDE, QVKIND_GUIDE}, {}, 1, "L3"},       // none of its kind: the topmost
      {{QVKIND_TOMBOW, R, QVKIND_GRID}, {}, 2, "L0"},                     // crop marks and grids go together
      {{R, R, QVKIND_FOLDER, R}, {0, 1, 0, 0}, 0, "L2"},                  // above, inside a closed folder
  };
  // In the last row L0 leaves and nothing lies below it. The layer above, L1, has indent 1 and
  // belongs to the folder L2 that follows it in the list. That folder is closed, so L2 becomes
  // current in place of the hidden L1.
  for (const Case &c : cases) {
    HistoryPage p;
    std::vector<QVLayer *> layers;
    for (size_t i = 0; i < c.kinds.size(); ++i)
      layers.push_back(p.Add(c.kinds[i], 8, ("L" + std::to_string(i)).c_str(), c.indents.empty() ? 0 : c.indents[i]));
    // Folders are closed after all layers are in the page and before the undo, because the
    // expected layer in the last row depends on the closed state.
    for (QVLayer *l : layers)
      if (l->IsFolderLayer()) static_cast<QVFolderLayer *>(l)->FolderClose(0);
    QVLayer *added = layers[c.added];
    p.Layers()->SetCurrentLayer(added, 0, 0);
    p.history.AddItem(CDoItemRestoreLayer::CreateAdded(&p.handler, added, "add"));
    p.history.Undo(nullptr, 1);
    // An assertion that stops the case, since the name of the current layer says nothing about the
    // choice if the added layer never left.
    ASSERT_FALSE(p.Layers()->IsContainLayer(added));
    EXPECT_EQ(std::string(static_cast<const char *>(p.Layers()->GetCurrentLayer()->GetName())), c.expected)
        << c.added;
    EXPECT_TRUE(p.Layers()->GetCurrentLayer()->IsSelected());
  }
}

// The group holds the records in the reverse of the list order, so child 0 is for added[1], the
// upper layer B. With addGroup 0 the group is not put into the history, and the case adds it
// itself.
TEST(LayerListUndo, RecordAddedLayersGroupsOneRecordPerLayer) {
  HistoryPage p;
  QVLayerPtrArray added;
  added.Add(p.Add(QVKIND_RASTER_V3, 8, "A"));
  added.Add(p.Add(QVKIND_RASTER_V3, 8, "B"));
  auto *group = new CDoItemMulti(&p.handler);
  CDoItemRestoreLayer::RecordAddedLayers(&p.handler, added, group, 0);
  ASSERT_EQ(group->GetChildCount(), 2);
  EXPECT_EQ(static_cast<CDoItemRestoreLayer *>(group->GetChild(0))->GetRestoreLayer(), added[1]);
  p.history.AddItem(group);
  p.history.Undo(nullptr, 1);
  EXPECT_EQ(p.Layers()->GetCount(), 0);
  p.history.Redo(nullptr, 1);
  EXPECT_EQ(Order(p.Layers()), (std::vector<std::string>{"A", "B"}));
}

// Layers added together between two others, handed over bottom first or top first: each redo puts every
// layer back into its own place, so undo and redo give the page's bytes back.
TEST(LayerListUndo, AddedLayersComeBackInOrderWhicheverWayTheyAreListed) {
  for (int count : {3, 4})
    for (int topFirst : {0, 1})
      for (int grouped : {1, 0}) {
        // Eight combinations run through the same body, and the trace names the failing one.
        SCOPED_TRACE(std::to_string(count) + (topFirst ? " top first" : " bottom first") +
                     (grouped ? "" : ", one step each"));
        HistoryPage p;
        QVLayer *a = p.Add(QVKIND_RASTER_V3, 8, "A");
        p.Add(QVKIND_RASTER_V3, 8, "B");
        // The current and selected state is set up before the first bytes are taken, so both
        // snapshots start from the same footing.
        p.Edit(a);
        a->Select(1);
        const UCTestFolder tmp;
        const std::string folder = tmp.Native("added_layers");
        const std::string before = PageBytes(p.page, folder);
        QVLayerPtrArray added;
        for (int i = 0; i < count; ++i) {
          QVLayer *l = p.page->CreateNewLayer(0, 0, 8, p.page->GetBaseResolution(), ("N" + std::to_string(i)).c_str(),
                                              QVKIND_RASTER_V3, 1);
          // Each layer gets its own square and its own paint value, so two layers that came back
          // in each other's place would change the page's bytes as well as the names.
          Paint(l->GetOffscreenImage(), UCRect(10 * i, 0, 10 * i + 10, 10), uint32_t(i + 1));
          // The layers go in at 1, 2, 3 and so on, which puts them between A and B: with three of
          // them the page reads A, N0, N1, N2, B.
          p.Layers()->SimpleInsert(l, 1 + i);
          added.Add(l);
        }
        // Turns only the list handed to the record round; the page keeps its order. With three
        // layers the list becomes N2, N1, N0.
        if (topFirst)
          for (int i = 0, j = count - 1; i < j; ++i, --j) std::swap(added[i], added[j]);
        const std::string after = PageBytes(p.page, folder);
        // If the two snapshots were equal, the comparisons in the rounds below would pass without
        // proving anything.
        ASSERT_NE(before, after);
        const std::vector<std::string> full = Order(p.Layers());
        auto *group = grouped ? new CDoItemMulti(&p.handler) : nullptr;
        // With addGroup 1 the call also puts the records into the history, as the count checked
        // below shows. A null group gives one history step for each layer, and a group gives one
        // step for all.
        CDoItemRestoreLayer::RecordAddedLayers(&p.handler, added, group, 1);
        const int steps = grouped ? 1 : count;
        ASSERT_EQ(p.history.GetCount(), steps);
        // The second round shows that the first undo and redo left the records in a state from
        // which they can run again.
        for (int round = 0; round < 2; ++round) {
          for (int i = 0; i < steps; ++i) p.history.Undo(nullptr, 1);
          EXPECT_EQ(Order(p.Layers()), (std::vector<std::string>{"A", "B"}));
          // The strings are compared inside EXPECT_TRUE so that a failure does not print the bytes
          // of the whole page.
          EXPECT_TRUE(PageBytes(p.page, folder) == before);
          for (int i = 0; i < steps; ++i) p.history.Redo(nullptr, 1);
          EXPECT_EQ(Order(p.Layers()), full);
          EXPECT_TRUE(PageBytes(p.page, folder) == after);
        }
      }
}

// Moving C to the bottom and changing two indents turns A0 B1 C2 into C0 A3 B1. Both captures read
// the live page, so the first must come before the change and the second after it.
TEST(LayerListUndo, AReorderComesBackWithItsIndents) {
  HistoryPage p;
  QVLayer *a = p.Add(QVKIND_RASTER_V3, 8, "A", 0);
  QVLayer *b = p.Add(QVKIND_RASTER_V3, 8, "B", 1);
  QVLayer *c = p.Add(QVKIND_RASTER_V3, 8, "C", 2);
  p.Layers()->SetCurrentLayer(b, 0, 0);
  auto *record = new CDoItemLayerOrder(&p.handler);
  record->CaptureBefore(p.Layers());
  p.Layers()->SimpleDelete(c, 0);
  p.Layers()->SimpleInsert(c, 0);
  a->SetPaletteIndent(3);
  c->SetPaletteIndent(0);
  p.Layers()->SetCurrentLayer(b, 0, 0);
  record->CaptureAfter(p.Layers());
  p.history.AddItem(record);
  p.history.Undo(nullptr, 1);
  EXPECT_EQ(Order(p.Layers()), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(std::vector<int>({a->GetPaletteIndent(), b->GetPaletteIndent(), c->GetPaletteIndent()}),
            (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(p.Layers()->GetCurrentLayer(), b);
  p.history.Redo(nullptr, 1);
  EXPECT_EQ(Order(p.Layers()), (std::vector<std::string>{"C", "A", "B"}));
  EXPECT_EQ(a->GetPaletteIndent(), 3);
  // A layer the arrays do not name stays, after the named ones.
  QVLayer *d = p.Add(QVKIND_RASTER_V3, 8, "D");
  // D is moved to the bottom first. Its place at the top after the undo then comes from the
  // record's rule and not from where it already stood.
  p.Layers()->SimpleDelete(d, 0);
  p.Layers()->SimpleInsert(d, 0);
  p.history.Undo(nullptr, 1);
  EXPECT_EQ(Order(p.Layers()), (std::vector<std::string>{"A", "B", "C", "D"}));
}

// The record takes its before data when it is made and its after data when it is first undone, so
// a change made between the two belongs to it. The first byte of the handle serves as a marker for
// the state.
TEST(LayerListUndo, TheLayoutHandleTakesItsAfterDataAtTheFirstUndo) {
  HistoryPage p;
  auto *folder = dynamic_cast<QVFolderLayer *>(p.Add(QVKIND_FOLDER, 8, "layout"));
  ASSERT_NE(folder, nullptr);
  folder->SetExtraDataType(QVFolderLayer::EXTRA_3DLT);
  auto setData = [&](unsigned char v) {
    UCHandle h;
    h.Alloc(8);
    static_cast<unsigned char *>(h)[0] = v;
    folder->Get3DLTLayerInfo().SetHandle(h);
  };
  auto data = [&] {
    UCHandle h;
    folder->Get3DLTLayerInfo().GetHandle(h);
    // An invalid handle reads as 0, which differs from the markers 1, 2 and 3.
    return h.IsValid() ? static_cast<unsigned char *>(h)[0] : 0;
  };
  setData(1);
  CDoItem3DLTHandle record(&p.handler, folder);
  setData(2);
  UNDO_REPORT report;
  // This undo finds marker 2 in the folder, keeps it as the after state and puts 1 back. The redo
  // further down gives 2 although the folder holds 3 by then.
  record.Undo(report);
  EXPECT_EQ(data(), 1);
  EXPECT_EQ(report.flags, uint32_t(UNDO_LAYER_PROPERTY | UNDO_LAYER_DISPLAY | UNDO_PAGE_CONTENT));
  setData(3);  // later changes are not the record's after state
  record.Redo(report);
  EXPECT_EQ(data(), 2);
  record.Undo(report);
  EXPECT_EQ(data(), 1);
}

// The earlier preview id is read before the new one is set and handed to the constructor, as the
// folder no longer has it by then. Undo takes the preview layer out and puts the earlier id back;
// redo reverses both.
TEST(LayerListUndo, TheLayoutCreateRecordPutsThePreviewIdBack) {
  HistoryPage p;
  auto *folder = dynamic_cast<QVFolderLayer *>(p.Add(QVKIND_FOLDER, 8, "layout"));
  folder->SetExtraDataType(QVFolderLayer::EXTRA_3DLT);
  QVLayer *preview = p.Add(QVKIND_RASTER_V3, 8, "preview");
  const QVAliasID before = folder->Get3DLTLayerInfo().GetPreviewLayerID();
  preview->CreateAliasID();
  folder->Get3DLTLayerInfo().SetPreviewLayerID(preview->GetAliasID());
  CDoItem3DLTCreateLayer record(&p.handler, preview, folder, 1, before);
  UNDO_REPORT report;
  record.Undo(report);
  EXPECT_FALSE(p.Layers()->IsContainLayer(preview));
  EXPECT_TRUE(folder->Get3DLTLayerInfo().GetPreviewLayerID() == before);
  EXPECT_EQ(folder->Get3DLTLayerInfo().IsModify(), 1);
  record.Redo(report);
  EXPECT_TRUE(p.Layers()->IsContainLayer(preview));
  EXPECT_TRUE(folder->Get3DLTLayerInfo().GetPreviewLayerID() == preview->GetAliasID());
}

}  // namespace

namespace {

// The order of the layers does not change here, just the ruler value, so the redo has to apply the
// value arrays even when the ids are equal on both sides.
TEST(LayerListUndo, AReorderSetsTheLayerizeRulerAndClosesTheFolder) {
  HistoryPage p;
  QVLayer *vector = p.Add(QVKIND_VECTOR_V4, 32, "V");
  ASSERT_TRUE(vector->IsBitmapFolderLayer());
  auto *folder = static_cast<QVBitmapFolderLayer *>(vector);
  folder->FolderOpen(0);
  CDoItemLayerOrder::Values ids, indents, rulers;
  CDoItemLayerOrder::CollectLayerOrder(p.Layers(), 1, ids, indents, rulers);
  EXPECT_EQ(rulers.GetAt(0), 0);
  CDoItemLayerOrder record(&p.handler);
  record.SetBefore(ids, indents, rulers);
  // The same array is changed and passed again. The undo below still gives 0, so SetBefore must
  // have kept its own copy of the values.
  rulers[0] = 1;
  record.SetAfter(ids, indents, rulers);
  UNDO_REPORT report;
  record.Redo(report);
  EXPECT_EQ(folder->GetLayerizeRuler(), 1);
  EXPECT_FALSE(folder->IsOpen());
  record.Undo(report);
  EXPECT_EQ(folder->GetLayerizeRuler(), 0);
}

}  // namespace

namespace {

// A redo that runs out of memory must leave the page and the report as they were, so that the same
// record can be redone later.
TEST(LayerListUndo, AReorderThatFailsKeepsTheOldOrder) {
  HistoryPage p;
  p.Add(QVKIND_RASTER_V3, 8, "A");
  p.Add(QVKIND_RASTER_V3, 8, "B");
  CDoItemLayerOrder record(&p.handler);
  record.CaptureBefore(p.Layers());
  CDoItemLayerOrder::Values ids, indents, rulers;
  CDoItemLayerOrder::CollectLayerOrder(p.Layers(), 0, ids, indents, rulers);
  std::swap(ids[0], ids[1]);
  record.SetAfter(ids, indents, rulers);
  UNDO_REPORT report;
  // The countdown of 0 makes the redo's allocation fail, and -1 turns the failure off again before
  // the order is read.
  ulSetAllocFailureCountdownForTest(0);
  EXPECT_ANY_THROW(record.Redo(report));
  ulSetAllocFailureCountdownForTest(-1);
  EXPECT_EQ(Order(p.Layers()), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(report.flags, 0u);
  // The same record succeeds now, so the failed attempt did not damage its stored arrays.
  record.Redo(report);
  EXPECT_EQ(Order(p.Layers()), (std::vector<std::string>{"B", "A"}));
}

}  // namespace
