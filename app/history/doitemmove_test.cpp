/*
 * Checks the move records on layers, tone patterns and the ruler manipulator: what counts as a
 * change, which records merge, and what undo and redo give back. The records do not carry out the
 * first move themselves, so a case either changes the target alongside the record or sets the
 * target to the state after the edit. Merging is tested through the page's history, where the step
 * count shows it; angles, sizes and report flags are tested by calling the record directly.
 */
#include "app/history/doitemmove.h"

#include <gtest/gtest.h>

#include "app/canvas/rulermanipulator.h"
#include "app/history/testsupport/historypage.h"
#include "app/view/pageview.h"
#include "core/tones/qvtonelayer.h"
#include "core/layers/qvvectorv4layer.h"

namespace {

// Gives a view a manipulator in the control slot that the record looks in, so undo and redo can
// find it.
struct ManipulatorView : CPageView {
  CRulerManipulator *Put() {
    auto *m = new CRulerManipulator;
    controlLayers[PAGEVIEW_CONTROL_RULER_MANIPULATOR] = m;
    return m;
  }
};

// Plays a drag as a tool would: each step moves the layer and is told to the record, and End
// closes it after the last step. The caller gets the record and must add it to a history or delete
// it.
CDoItemMoveLayer *Drag(HistoryPage &p, QVLayer *l, std::initializer_list<UCPoint> steps, int32_t *moved = nullptr) {
  auto *record = new CDoItemMoveLayer(&p.handler, l);
  record->Begin(l);
  for (const UCPoint &s : steps) {
    l->OffsetOffset(s);
    record->AddMove(s);
  }
  const int32_t r = record->End(l);
  if (moved) *moved = r;
  return record;
}

// The steps (5, 3) and (-5, -3) add up to zero, so End returns 0 and the record is deleted instead
// of added. The start value of -1 shows that the 0 came from End.
TEST(MoveUndo, ADragBackToTheStartRecordsNothing) {
  HistoryPage p;
  QVLayer *l = p.Add(QVKIND_RASTER_V3, 8, "A");
  int32_t moved = -1;
  delete Drag(p, l, {UCPoint(5, 3), UCPoint(-5, -3)}, &moved);
  EXPECT_EQ(moved, 0);
}

TEST(MoveUndo, MovesOfOneLayerMergeAndUndoToTheFirstPlace) {
  HistoryPage p;
  // Raster layers grow their image as they move; a text layer's offset is its place alone.
  QVLayer *l = p.Add(QVKIND_TEXT, 8, "A");
  QVLayer *other = p.Add(QVKIND_TEXT, 8, "B");
  const UCPoint start = l->GetOffset();
  p.history.AddItem(Drag(p, l, {UCPoint(5, 0)}));
  // The two steps sum to (1, 8). With the (5, 0) of the drag before, the merged history step moves
  // the layer by (6, 8).
  p.history.AddItem(Drag(p, l, {UCPoint(0, 7), UCPoint(1, 1)}));
  EXPECT_EQ(p.history.GetCount(), 1);
  p.history.AddItem(Drag(p, other, {UCPoint(2, 2)}));
  EXPECT_EQ(p.history.GetCount(), 2);
  // The first undo takes back the move of B, and the second takes back both drags of A at once.
  // The single redo then repeats both, giving 6 and 8.
  p.history.Undo(nullptr, 0);
  p.history.Undo(nullptr, 0);
  EXPECT_EQ(l->GetOffset().x, start.x);
  EXPECT_EQ(l->GetOffset().y, start.y);
  p.history.Redo(nullptr, 0);
  EXPECT_EQ(l->GetOffset().x, start.x + 6);
  EXPECT_EQ(l->GetOffset().y, start.y + 8);
}

TEST(MoveUndo, AHiddenVectorLayerComesBackThroughItsSizeAndStaysHidden) {
  HistoryPage p;
  auto *v = static_cast<QVVectorV4Layer *>(p.Add(QVKIND_VECTOR_V4, 32, "V"));
  // The layer notes its original offset and extent before it moves, because End reads them from
  // the layer to build the undo state.
  v->InitOrgOffset();
  const UCPoint start = v->GetOffset();
  const UCSize size = v->GetSize();
  auto *record = Drag(p, v, {UCPoint(12, -4)});
  v->SetVisibility(0);
  // The layer has already been moved by Drag, so this record is only told the offset and does not
  // move it again. It is closed while the layer is hidden, and its undo must therefore not show
  // the layer.
  CDoItemMoveLayer fresh(&p.handler, v);  // End reads the visibility at the end of the move
  fresh.Begin(v);
  fresh.AddMove(UCPoint(12, -4));
  ASSERT_EQ(fresh.End(v), 1);
  delete record;
  UNDO_REPORT report;
  fresh.Undo(report);
  EXPECT_EQ(v->GetOffset(), start);
  EXPECT_EQ(v->GetSize(), size);
  EXPECT_EQ(v->IsVisibility(), 0);
  EXPECT_EQ(report.flags, 0x3u);
  // The rectangle holds the layer's place before and after the undo, so it can't be empty.
  EXPECT_FALSE(report.rect.IsRectEmpty());
}

TEST(MoveUndo, ToneRotationWrapsAroundTheCircle) {
  HistoryPage p;
  auto *tone = static_cast<QVToneLayer *>(p.Add(QVKIND_TONE, 8, "T"));
  for (int type : {1, 2}) {
    QVTone &t = tone->GetTone();
    // A halftone turns its screen; every other tone turns its view.
    auto turned = [&] { return type == 1 ? t.GetScreeningAngle() : t.GetDefaultViewAngle(); };
    auto kept = [&] { return type == 1 ? t.GetDefaultViewAngle() : t.GetScreeningAngle(); };
    t.SetToneType(type);
    // The angle that should turn starts at 10, and the other gets 99 as a marker that must survive
    // both calls.
    t.SetScreeningAngle(type == 1 ? 10 : 99);
    t.SetDefaultViewAngle(type == 1 ? 99 : 10);
    CDoItemRotateToneLayer record(&p.handler, tone);
    record.SetBefore(UCPointD(1, 2), UCPointD(3, 4));
    ASSERT_EQ(record.SetAfter(tone, UCPointD(5, 6), UCPointD(7, 8), 30), 1);
    UNDO_REPORT report;
    // The tone's 10 degrees stand for the state after a turn of 30, so undo goes to 10 - 30 + 360
    // = 340. Redo passes 360 and comes back to 10.
    record.Undo(report);
    EXPECT_EQ(turned(), 340) << type;
    EXPECT_EQ(tone->GetToneOffset(), UCPointD(1, 2));
    EXPECT_EQ(tone->GetToneAnglePoint(), UCPointD(3, 4));
    record.Redo(report);
    EXPECT_EQ(turned(), 10) << type;
    EXPECT_EQ(kept(), 99) << type;
    EXPECT_EQ(tone->GetToneOffset(), UCPointD(5, 6));
    EXPECT_EQ(report.flags, 0x2u);
  }
  // A turn of 0 degrees is reported as no change.
  CDoItemRotateToneLayer none(&p.handler, tone);
  EXPECT_EQ(none.SetAfter(tone, UCPointD(), UCPointD(), 0), 0);
}

TEST(MoveUndo, ToneZoomGrowsTheSizeOfItsType) {
  HistoryPage p;
  auto *tone = static_cast<QVToneLayer *>(p.Add(QVKIND_TONE, 8, "T"));
  struct Case {
    double zoom;
    // The pairs lie on both sides of the limit: 5e-9 is too small in either direction, while 1e-8
    // itself counts.
    int changes;
  } cases[] = {{5e-9, 0}, {-5e-9, 0}, {1e-8, 1}, {-1e-8, 1}, {2.5, 1}};
  for (const Case &c : cases) {
    CDoItemZoomToneLayer record(&p.handler, tone);
    EXPECT_EQ(record.SetAfter(tone, UCPointD(), UCPointD(), c.zoom), c.changes) << c.zoom;
  }
  // Type 2 changes its repeat size from 10 to 7.5, type 3 its image resolution from 600 to 597.5,
  // and type 1 neither. These values are exact in binary, so the doubles can be compared with
  // EXPECT_EQ.
  for (int type : {1, 2, 3}) {
    tone->GetTone().SetToneType(type);
    tone->GetTone().SetRepeatSize(10);
    tone->GetTone().SetImageResolution(600);
    CDoItemZoomToneLayer record(&p.handler, tone);
    record.SetAfter(tone, UCPointD(), UCPointD(), 2.5);
    UNDO_REPORT report;
    record.Undo(report);
    EXPECT_EQ(tone->GetTone().GetRepeatSize(), type == 2 ? 7.5 : 10) << type;
    EXPECT_EQ(tone->GetTone().GetImageResolution(), type == 3 ? 597.5 : 600) << type;
  }
}

// Both records move the pattern by (1.5, -2) and merge, so a single undo goes from (3, -4) back to
// (0, 0).
TEST(MoveUndo, TonePatternMovesMergeAndShowTheLayer) {
  HistoryPage p;
  auto *tone = static_cast<QVToneLayer *>(p.Add(QVKIND_TONE, 8, "T"));
  for (int i = 0; i < 2; ++i) {
    auto *record = new CDoItemMoveToneLayer(&p.handler, tone);
    record->SetMove(UCPointD(1.5, -2));
    tone->SetToneOffset(tone->GetToneOffset() + UCPointD(1.5, -2));
    ASSERT_EQ(record->End(tone), 1);
    p.history.AddItem(record);
  }
  EXPECT_EQ(p.history.GetCount(), 1);
  // The tone was visible when both records were closed. Hiding it now shows that undo makes it
  // visible again.
  tone->SetVisibility(0);
  p.history.Undo(nullptr, 0);
  EXPECT_EQ(tone->GetToneOffset(), UCPointD(0, 0));
  EXPECT_EQ(tone->IsVisibility(), 1);
}

TEST(MoveUndo, ManipulatorRecordsAlwaysMerge) {
  HistoryPage p;
  ManipulatorView view;
  CRulerManipulator *m = view.Put();
  m->SetBody(UCPoint(1, 2));
  m->SetOffset(UCPoint(3, 4));
  // Each record starts where the last one ended, and the body goes through (10, 20), (11, 20) and
  // (12, 20). No key is set, so the three merge: undo returns to the first before state and redo
  // to the last after state.
  for (int i = 0; i < 3; ++i) {
    auto *record = new CDoItemManipulator(&p.handler);
    record->SetBefore(m);
    m->SetBody(UCPoint(10 + i, 20));
    record->SetAfter(m);
    ASSERT_EQ(record->IsChanged(), 1);
    p.history.AddItem(record);
  }
  EXPECT_EQ(p.history.GetCount(), 1);
  // The view has to be passed here, since the record reaches the manipulator through it.
  p.history.Undo(&view, 0);
  EXPECT_EQ(m->GetBody(), UCPoint(1, 2));
  EXPECT_EQ(m->GetOffset(), UCPoint(3, 4));
  p.history.Redo(&view, 0);
  EXPECT_EQ(m->GetBody(), UCPoint(12, 20));
  CDoItemManipulator still(&p.handler);
  still.SetBefore(m);
  still.SetAfter(m);
  EXPECT_EQ(still.IsChanged(), 0);
}

}  // namespace
