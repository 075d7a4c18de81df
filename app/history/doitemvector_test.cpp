/*
 * Checks vector records on a page with three horizontal strokes, told apart by colour 1, 2 and 3,
 * so that a list of colours shows both which strokes exist and their order. The page takes its
 * backup after the strokes are drawn; a test then edits the layer and makes an area record, which
 * finds the old strokes in that backup. The whole-layer test makes its record before the edit
 * instead. The last tests cover visibility records and a record lost to lack of memory.
 */
#include "app/history/doitemvector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/history/testsupport/historypage.h"
#include "core/layers/qvvectorv4layer.h"
#include "core/vector/qvvec4database.h"
#include "core/vector/qvvec4search.h"
#include "platform/ulw/ulmem.h"
#include "platform/win/dialog/windialog.h"

namespace {

// A horizontal line 2 px wide through pixel row y from x0 to x1 (layer pixels), added on top.
QVVStroke *Line(QVVectorV4Layer *layer, int x0, int x1, int y, uint32_t colour) {
  QVVec4DataBase *store = layer->GetDataBase();
  PEN_HEAD_STRUCT ph{};
  ph.ratio = 1;
  // Coordinates are in 1/16 pixel, and the 8 puts the line through pixel centres: x 10 gives 168.
  const UCPoint a(x0 * 16 + 8, y * 16 + 8), b(x1 * 16 + 8, y * 16 + 8);
  QVVStroke *s = store->AddStroke(QVV_STRAIGHT | QVV_NO_LINESCALE, store->AddPenHead(&ph), 16, colour, nullptr);
  // The middle point lies on the line itself, so the curve is straight.
  s->AddCurve(a, (a + b) / 2);
  s->SetTailPoint(b);
  // The bound has to be up to date before the stroke is given to the search.
  s->RecalcRect();
  layer->GetSearch()->AddStrokeDirect(s);
  return s;
}

std::vector<uint32_t> Colours(QVVectorV4Layer *layer) {
  std::vector<uint32_t> out;
  for (QVVStroke *s = layer->GetDataBase()->GetStroke().GetHead(); s; s = s->Next()) out.push_back(s->Get32BitColor());
  return out;
}

void Remove(QVVectorV4Layer *layer, QVVStroke *stroke) {
  layer->GetSearch()->DeleteStroke(stroke);
  // The deletion takes effect when the edit is applied; the changed rectangle is not needed here.
  UCRect changed;
  layer->GetSearch()->ApplyEditStroke(changed, 0, 0);
}

struct VectorPage : HistoryPage {
  VectorPage() {
    layer = dynamic_cast<QVVectorV4Layer *>(Add(QVKIND_VECTOR_V4, 32, "vector"));
    first = Line(layer, 10, 40, 10, 1);
    second = Line(layer, 10, 40, 30, 2);
    third = Line(layer, 10, 40, 50, 3);
    // Comes after the lines, so that the backup holds all three strokes before a test edits the
    // layer.
    Edit(layer);
  }
  QVVectorV4Layer *Backup() { return dynamic_cast<QVVectorV4Layer *>(handler.GetBackupVectorLayer()); }
  QVVectorV4Layer *layer;
  QVVStroke *first, *second, *third;
};

TEST(VectorUndo, TheAreaGrowsByAPixelInVectorUnits) {
  VectorPage p;
  CDoItemVector record(&p.handler, p.layer);
  ASSERT_EQ(record.RecordArea(UCRect(10, 10, 20, 20)), 1);
  // 10 * 16 - 16 = 144 and (20 + 1) * 16 = 336.
  EXPECT_EQ(record.GetArea(), UCRect(144, 144, 336, 336));
  CDoItemVector none(&p.handler, nullptr);
  EXPECT_EQ(none.RecordArea(UCRect(0, 0, 5, 5)), 0);
  EXPECT_EQ(none.SaveAllStrokes(), 0);
}

TEST(VectorUndo, TheMiddleStrokeReturnsBetweenItsNeighbours) {
  VectorPage p;
  ASSERT_NE(p.Backup(), nullptr);
  Remove(p.layer, p.second);
  auto *record = new CDoItemVector(&p.handler, p.layer);
  // In 1/16 pixel the area runs from 384 to 576 in y. The removed stroke lies at 488, the others
  // at 168 and 808, so it alone is covered.
  ASSERT_EQ(record->RecordArea(UCRect(5, 25, 45, 35)), 1);
  // Recording has already brought the backup to the edited state, ready for the next edit.
  EXPECT_EQ(Colours(p.Backup()), (std::vector<uint32_t>{1, 3}));
  p.history.AddItem(record);
  p.history.Undo(nullptr, 1);
  EXPECT_EQ(Colours(p.layer), (std::vector<uint32_t>{1, 2, 3}));
  EXPECT_EQ(Colours(p.Backup()), (std::vector<uint32_t>{1, 2, 3}));
  p.history.Redo(nullptr, 1);
  EXPECT_EQ(Colours(p.layer), (std::vector<uint32_t>{1, 3}));
  EXPECT_TRUE(DoVectorBackupMatchesLayer(&p.handler, p.layer, *record));
}

TEST(VectorUndo, UndoAndRedoFromAnotherCurrentLayerKeepTheVectorBackupInStep) {
  VectorPage p;
  QVLayer *raster = p.Add(QVKIND_RASTER_V3, 8, "R");
  Remove(p.layer, p.second);
  auto *record = new CDoItemVector(&p.handler, p.layer);
  ASSERT_EQ(record->RecordArea(UCRect(5, 25, 45, 35)), 1);
  p.history.AddItem(record);
  // Another layer is being edited when the undo comes, so the record has to switch back to the
  // vector layer and its backup.
  p.Edit(raster);
  ExpectBackupInStepThroughUndoAndRedo(p, p.layer);
}

TEST(VectorUndo, AStrokeAcrossTheBorderIsUntouched) {
  VectorPage p;
  QVVStroke *across = Line(p.layer, 0, 200, 31, 9);  // crosses the area on both sides
  // Taken again so that the backup also holds the long stroke; the record would otherwise compare
  // against an older layer.
  p.Edit(p.layer);
  Remove(p.layer, p.second);
  CDoItemVector record(&p.handler, p.layer);
  ASSERT_EQ(record.RecordArea(UCRect(5, 25, 45, 35)), 1);
  UNDO_REPORT report;
  record.Undo(report);
  EXPECT_EQ(Colours(p.layer), (std::vector<uint32_t>{1, 2, 3, 9}));
  EXPECT_EQ(p.layer->GetDataBase()->GetStroke().GetTail(), across);  // the same stroke, never copied
  // The reported area includes the pixel added on each side: 5, 25, 45, 35 becomes 4, 24, 46, 36.
  EXPECT_EQ(report.rect, p.layer->LayerToPage(UCRect(4, 24, 46, 36)));
  EXPECT_TRUE(report.flags & UNDO_RECT_CONTENT);
}

TEST(VectorUndo, UndoOnAHiddenLayerShowsItAndRedrawsTheWholeLayer) {
  VectorPage p;
  Remove(p.layer, p.first);
  CDoItemVector record(&p.handler, p.layer);
  ASSERT_EQ(record.RecordArea(UCRect(5, 5, 45, 15)), 1);
  // Hidden after recording, so the undo itself has to show the layer and widen the redraw.
  p.layer->SetVisibility(0);
  UNDO_REPORT report;
  record.Undo(report);
  EXPECT_TRUE(p.layer->IsVisibility());
  EXPECT_EQ(report.rect, p.layer->LayerToPage(UCRect(0, 0, p.layer->GetWidth(), p.layer->GetHeight())));
}

TEST(VectorUndo, AWholeLayerRecordRestoresEveryStroke) {
  VectorPage p;
  CDoItemVector record(&p.handler, p.layer);
  // This record copies the layer itself, not the backup, so it must come before the strokes are
  // deleted.
  ASSERT_EQ(record.SaveAllStrokes(), 1);
  // A float move: every stroke replaced.
  p.layer->DeleteAllData(0);
  Line(p.layer, 100, 120, 100, 7);
  UNDO_REPORT report;
  record.Undo(report);
  EXPECT_EQ(Colours(p.layer), (std::vector<uint32_t>{1, 2, 3}));
  EXPECT_EQ(report.rect, p.layer->LayerToPage(UCRect(0, 0, p.layer->GetWidth(), p.layer->GetHeight())));
  record.Redo(report);
  // The single new stroke was captured by the undo, just before it put the old three back.
  EXPECT_EQ(Colours(p.layer), (std::vector<uint32_t>{7}));
}

TEST(VectorUndo, TheMemoryEstimateCountsPoolBlocksAndPositions) {
  VectorPage p;
  Remove(p.layer, p.second);
  CDoItemVector record(&p.handler, p.layer);
  ASSERT_EQ(record.RecordArea(UCRect(0, 0, 50, 60)), 1);  // the first and third strokes
  // One block of each of the six pools, and two positions.
  const uint64_t oneStore = 9088 + 98304 + 45056 + 229376 + 114688 + 65536;
  // The before state comes from the backup, which still had three strokes: 562048 + 12 = 562060
  // bytes.
  EXPECT_EQ(record.GetUsedMemory(0), oneStore + 3 * 4);  // before: 1, 2, 3
  // With a nonzero flag the record reports nothing.
  EXPECT_EQ(record.GetUsedMemory(1), 0u);
  UNDO_REPORT report;
  record.Undo(report);
  // The after state adds a second store with the two strokes left: 2 * 562048 + 12 + 8 = 1124116
  // bytes.
  EXPECT_EQ(record.GetUsedMemory(0), 2 * oneStore + 3 * 4 + 2 * 4);
}

TEST(VectorUndo, VisibilityRecordsInBothModes) {
  HistoryPage p;
  QVLayer *lower = p.Add(QVKIND_RASTER_V3, 8, "lower");
  QVLayer *upper = p.Add(QVKIND_RASTER_V3, 8, "upper");
  p.Layers()->SetCurrentLayer(upper, 0, 0);
  {
    CDoItemVisible record(&p.handler);
    // Keeping a before state is what lets the hidden layer stay current through undo and redo
    // below.
    record.KeepBefore(upper);
    upper->SetVisibility(0);
    record.KeepAfter(upper);
    UNDO_REPORT report;
    record.Undo(report);
    EXPECT_TRUE(upper->IsVisibility());
    EXPECT_EQ(p.Layers()->GetCurrentLayer(), upper);
    EXPECT_EQ(report.flags, uint32_t(UNDO_LAYER_LIST | UNDO_LAYER_DISPLAY | UNDO_PAGE_CONTENT));
    record.Redo(report);
    EXPECT_FALSE(upper->IsVisibility());
    EXPECT_EQ(p.Layers()->GetCurrentLayer(), upper);
  }
  upper->SetVisibility(1);
  {
    // Without its before state the layer array picks its default current layer again.
    CDoItemVisible record(&p.handler);
    upper->SetVisibility(0);
    record.KeepAfter(upper);
    // Shown again so that the redo has a change to make.
    upper->SetVisibility(1);
    UNDO_REPORT report;
    record.Redo(report);
    EXPECT_FALSE(upper->IsVisibility());
    // The upper layer is hidden again, and the choice falls on the lower one.
    EXPECT_EQ(p.Layers()->GetCurrentLayer(), lower);
  }
}

}  // namespace

namespace {

TEST(VectorUndo, AGatheredChangeThatRunsOutOfMemoryIsLostWithAnAlert) {
  VectorPage p;
  Remove(p.layer, p.second);
  // The change is only gathered here; its record is built when the history is flushed.
  p.history.DelayRecord(nullptr, p.layer, UCRect(5, 25, 45, 35), 5001);
  // Emptied first, so that the count below covers this flush alone.
  winDriverClearMessageBoxes();
  ulSetAllocFailureCountdownForTest(0);  // the record's stroke store cannot be had
  p.history.FlushDelayed();
  // Switched off before the checks, so that their own allocations do not fail.
  ulSetAllocFailureCountdownForTest(-1);
  EXPECT_EQ(p.history.GetCount(), 0);
  EXPECT_FALSE(p.history.HasPendingChange());
  ASSERT_EQ(winDriverMessageBoxes().size(), 1u);
  EXPECT_NE(winDriverMessageBoxes()[0].text.find("memory"), std::string::npos);
  EXPECT_EQ(Colours(p.layer), (std::vector<uint32_t>{1, 3}));  // the page keeps the change
}

}  // namespace
