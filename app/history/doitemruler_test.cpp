/*
 * Runs the ruler and balloon records against layers inserted into a test page. The usual course is
 * to build a layer, create the record, edit the layer, then undo and redo and compare the layer
 * with what it held at each point. Table cases pin down which edits count as a change, and further
 * tests cover layers without rulers, moved frame folders, lookup in a group and the layer backup.
 */
#include "app/history/doitemruler.h"

#include <gtest/gtest.h>

#include "app/history/doitemsetting.h"
#include "app/history/testsupport/historypage.h"
#include "core/layers/qvbitmaplayer.h"
#include "core/frames/qvruler.h"
#include "core/layers/qvrulerlayer.h"
#include "core/text/qvtextframev4layer.h"
#include "core/text/qvtextlayer.h"
#include "core/tones/qvtonelayer.h"

namespace {

// Records find their layer by id, so the layer needs one of its own and a place in the page's
// layers before a record is made for it.
template <class L>
L *Insert(HistoryPage &p, L *layer) {
  layer->SetLayerID(QVLayer::NextLayerID());
  layer->SetPageDocument(p.page);
  p.Layers()->SimpleInsert(layer, -1);
  return layer;
}

// Vertices lie on a slanted line: 3 of them give (0, 0), (100, 50) and (200, 100). Callers go on
// changing the returned ruler after it was added.
QVRulerObject *Polyline(QVRulerDataBase *data, int closed, int vertices) {
  auto *o = new QVRulerObject(0);
  o->SetClosed(closed);
  for (int v = 0; v < vertices; ++v) o->AddVertex(UCPointD(v * 100.0, v * 50.0));
  data->AddObject(o);
  return o;
}

TEST(RulerUndo, WhatCountsAsAChange) {
  struct Case {
    const char *what;
    int closed;
    void (*change)(QVRulerObject &, QVFrameLineLayer &);
    int changed, pointChanged;
  } cases[] = {
      {"nothing", 0, [](QVRulerObject &, QVFrameLineLayer &) {}, 0, 0},
      {"vertex moved", 0, [](QVRulerObject &o, QVFrameLineLayer &) { o.GetPointDirect(1)->x += 3; }, 1, 1},
      {"vertex selected", 0, [](QVRulerObject &o, QVFrameLineLayer &) { o.SelectVertex(2, 1); }, 1, 0},
      // A ruler starts with fill white on.
      {"fill white", 0, [](QVRulerObject &, QVFrameLineLayer &l) { l.SetFillWhite(0); }, 1, 0},
      // The line after the last vertex exists only on a closed ruler.
      {"last line of an open ruler", 0, [](QVRulerObject &o, QVFrameLineLayer &) { o.SelectLine(2, 1); }, 0, 0},
      {"last line of a closed ruler", 1, [](QVRulerObject &o, QVFrameLineLayer &) { o.SelectLine(2, 1); }, 1, 0},
      {"handle flag", 0,
       [](QVRulerObject &o, QVFrameLineLayer &) {
         // The handle is created after the record, so only the after state has one. That alone
         // makes IsPointChanged answer 1, although it ignores the corner flags.
         const UCPointD corners[4];
         o.CreateBoundHandle(corners);
         o.GetBoundHandle()[3].vertexSelected = 1;
       },
       1, 1},
  };
  for (const Case &c : cases) {
    HistoryPage p;
    auto *line = Insert(p, new QVFrameLineLayer);
    Polyline(line->GetRulerData(), c.closed, 3);
    CDoItemRuler record(&p.handler, line);
    EXPECT_EQ(record.GetOwnerWord(), 1);
    c.change(*line->GetRulerData()->GetObjectA(0), *line);
    // This first question copies the edited layer; the two that follow answer from the same copy.
    EXPECT_EQ(record.IsChanged(), c.changed) << c.what;
    EXPECT_EQ(record.IsPointChanged(), c.pointChanged) << c.what;
    EXPECT_EQ(record.IsObjectCountChanged(), 0) << c.what;
  }
}

TEST(RulerUndo, UndoPutsTheRulersAndTheFillBackAndShowsTheLayer) {
  HistoryPage p;
  auto *line = Insert(p, new QVFrameLineLayer);
  Polyline(line->GetRulerData(), 1, 4);
  auto *record = new CDoItemRuler(&p.handler, line);
  line->GetRulerData()->GetObjectA(0)->GetPointDirect(0)->y = 77;
  Polyline(line->GetRulerData(), 0, 2);
  line->SetFillWhite(0);
  // Asking also takes the after state: two rulers, the first vertex at y 77 and the fill off. Redo
  // brings back exactly this.
  ASSERT_EQ(record->IsObjectCountChanged(), 1);
  p.history.AddItem(record);
  // Hidden after both states were taken, so the visibility checked below can come only from the
  // undo itself.
  line->SetVisibility(0);
  UNDO_REPORT report;
  record->Undo(report);
  EXPECT_EQ(report.flags, 0x30001u);
  EXPECT_EQ(line->IsVisibility(), 1);
  ASSERT_EQ(line->GetRulerData()->GetObjectCount(), 1);
  EXPECT_EQ(line->GetRulerData()->GetObjectA(0)->GetPoint(0).y, 0);
  EXPECT_EQ(line->GetFillWhite(), 1);
  ASSERT_EQ(p.history.GetDelayedRefreshes().GetSize(), 1);
  EXPECT_EQ(p.history.GetDelayedRefreshes()[0].kind, DOITEM_KIND_RULER);
  record->Redo(report);
  EXPECT_EQ(line->GetRulerData()->GetObjectCount(), 2);
  EXPECT_EQ(line->GetFillWhite(), 0);

  p.Layers()->ForceDelete(line, 1);  // a layer gone makes both directions do nothing
  // Flags are added to a report and not cleared, so a fresh one is needed to see that nothing was
  // set.
  UNDO_REPORT none;
  record->Undo(none);
  EXPECT_EQ(none.flags, 0u);
}

TEST(RulerUndo, ALayerWithoutRulersCountsAsChanged) {
  HistoryPage p;
  QVLayer *raster = p.Add(QVKIND_RASTER_V3, 8, "R");
  // The constructor returns early for this layer and stores no id. Both comparisons then answer 1
  // for want of data, and Undo leaves the report at 0.
  CDoItemRuler record(&p.handler, raster);
  EXPECT_EQ(record.IsChanged(), 1);
  EXPECT_EQ(record.IsPointChanged(), 1);
  UNDO_REPORT report;
  record.Undo(report);
  EXPECT_EQ(report.flags, 0u);
}

TEST(RulerUndo, AFrameFolderAreaComesBackAtTheSamePagePlace) {
  HistoryPage p;
  QVLayer *folder = p.Add(QVKIND_FRAME_FOLDER, 2, "frame");
  auto *bitmap = dynamic_cast<QVBitmapLayer *>(folder);
  ASSERT_NE(bitmap, nullptr);
  bitmap->SetFrameArea(UCRect(10, 20, 110, 220));
  const UCRect onPage = folder->LayerToPage(folder->GetFrameArea());
  CDoItemRuler record(&p.handler, folder);
  bitmap->SetFrameArea(UCRect(0, 0, 50, 50));
  // IsChanged takes the after state here, before the folder moves.
  ASSERT_EQ(record.IsChanged(), 1);
  // After this move the old layer rectangle would lie elsewhere on the page. Undo has to convert
  // the kept page rectangle with the new offset to pass.
  folder->SetOffset(folder->GetOffset() + UCPoint(40, 30));
  UNDO_REPORT report;
  record.Undo(report);
  EXPECT_EQ(folder->LayerToPage(folder->GetFrameArea()), onPage);
}

TEST(RulerUndo, FindChildMatchesGuidesAndRulersByLayer) {
  HistoryPage p;
  auto *a = Insert(p, new QVFrameLineLayer);
  auto *b = Insert(p, new QVFrameLineLayer);
  auto *guides = static_cast<QVGuideLayer *>(p.Add(QVKIND_GUIDE, 8, "guides"));
  // A child is found only when both its kind and its layer id match: b has no record at all, and a
  // has one of another kind than the guide asked for.
  CDoItemMulti group(&p.handler);
  auto *ra = new CDoItemRuler(&p.handler, a);
  auto *guide = new CDoItemGuide(&p.handler, guides);
  group.AddChild(ra);
  group.AddChild(guide);
  EXPECT_EQ(group.FindChild(DOITEM_KIND_RULER, a->GetLayerID()), ra);
  EXPECT_EQ(group.FindChild(DOITEM_KIND_RULER, b->GetLayerID()), nullptr);
  EXPECT_EQ(group.FindChild(DOITEM_KIND_GUIDE, guides->GetLayerID()), guide);
  EXPECT_EQ(group.FindChild(DOITEM_KIND_GUIDE, a->GetLayerID()), nullptr);
}

// Undo and redo redraw the ruler image, which replaces the layer's pixels; a balloon moves as well.
TEST(RulerUndo, TheBackupOfTheCurrentLayerFollowsTheRulerImageRedrawnByUndoAndRedo) {
  for (int balloonCase : {0, 1}) {
    HistoryPage p;
    QVFrameLineLayer *line = nullptr;
    if (balloonCase) {
      auto *balloon = Insert(p, new QVTextFrameV4Layer);
      balloon->Create("balloon", 1, 0);
      line = balloon;
    } else {
      line = Insert(p, new QVFrameLineLayer);
    }
    // The ruler is given its draw mode before the refresh, and the check below makes sure there is
    // an image whose replacement can be followed.
    Polyline(line->GetRulerData(), 1, 4)->SetDrawMode(1);
    line->RefreshRulerImage();
    ASSERT_NE(line->GetOffscreenImage(), nullptr) << balloonCase;
    p.Edit(line);
    // The two record types have no common pointer type of their own, so one branch is cast to the
    // base class for the conditional to compile.
    CDoItem *record = balloonCase ? static_cast<CDoItem *>(new CDoItemTextFrame(&p.handler, line))
                                  : new CDoItemRuler(&p.handler, line);
    // Only the balloon is moved, because its record keeps the layer offset and the ruler record
    // doesn't.
    if (balloonCase) line->SetOffset(line->GetOffset() + UCPoint(30, 20));
    line->GetRulerData()->GetObjectA(0)->GetPointDirect(2)->x += 40;
    // Vertex 2 has gone from x 200 to 240. The image is redrawn before the backup is taken, so the
    // backup starts out matching the edited layer.
    line->RefreshRulerImage();
    p.handler.BackupLayer(line, 1);
    p.history.AddItem(record);
    SCOPED_TRACE(balloonCase ? "balloon" : "frame line");
    ExpectBackupInStepThroughUndoAndRedo(p, line);
  }
}

TEST(TextFrameUndo, ABalloonGetsItsTextColoursToneAndFramesBack) {
  HistoryPage p;
  auto *balloon = Insert(p, new QVTextFrameV4Layer);
  balloon->Create("balloon", 1, 0);
  static_cast<QVTextLayer *>(balloon->GetTextLayer())->SetString("before");
  balloon->GetToneLayer()->GetTone().SetName("dots 60");
  balloon->SetLineColor(0x112233);
  Polyline(balloon->GetRulerData(), 1, 5);
  // Sets the balloon's default width and that of its ruler together; both are checked after the
  // undo.
  balloon->SetAllRulerLineWidth(UCLength(0.5, 2, 600));
  QVLayer *frame = QVLayer::CreateLayer(QVKIND_RASTER_V3, 0, p.page, 0);
  ASSERT_NE(frame, nullptr);
  frame->SetName("raster frame");
  balloon->GetRasterFrames(0).Add(frame);

  auto *record = new CDoItemTextFrame(&p.handler, balloon);
  EXPECT_EQ(record->GetOwnerWord(), 1);
  static_cast<QVTextLayer *>(balloon->GetTextLayer())->SetString("after");
  balloon->GetToneLayer()->GetTone().SetName("lines 40");
  balloon->SetLineColor(0x445566);
  balloon->SetUseTone(1);
  balloon->SetAllRulerLineWidth(UCLength(1.5, 2, 600));
  // The original frame is gone from here on, so the one found after the undo must come from the
  // record's own copy.
  balloon->DeleteRasterFrames(0);
  balloon->GetRulerData()->ClearAllObjects();
  p.history.AddItem(record);
  // Visibility isn't among the saved values; undo turns it on whatever it was.
  balloon->SetVisibility(0);

  p.history.Undo(nullptr, 0);
  EXPECT_EQ(static_cast<QVTextLayer *>(balloon->GetTextLayer())->GetString(), UCString("before"));
  EXPECT_EQ(balloon->GetToneLayer()->GetTone().GetName(), UCString("dots 60"));
  EXPECT_EQ(balloon->GetLineColor(), 0x112233u);
  EXPECT_EQ(balloon->IsUseTone(), 0);
  ASSERT_EQ(balloon->GetRasterFrames(0).GetSize(), 1);
  EXPECT_EQ(balloon->GetRasterFrames(0)[0]->GetName(), UCString("raster frame"));
  EXPECT_EQ(balloon->GetRulerData()->GetObjectCount(), 1);
  // The width the file keeps, and the frame's own.
  EXPECT_DOUBLE_EQ(balloon->GetDefaultLineWidth().GetAs(2), 0.5);
  EXPECT_DOUBLE_EQ(balloon->GetRulerObject(0)->GetLineWidth().GetAs(2), 0.5);
  EXPECT_EQ(balloon->IsVisibility(), 1);
  p.history.Redo(nullptr, 0);
  EXPECT_EQ(static_cast<QVTextLayer *>(balloon->GetTextLayer())->GetString(), UCString("after"));
  // The after state holds no frames, and restoring it must still empty the balloon's array.
  EXPECT_EQ(balloon->GetRasterFrames(0).GetSize(), 0);
  EXPECT_EQ(balloon->GetLineColor(), 0x445566u);
  EXPECT_DOUBLE_EQ(balloon->GetDefaultLineWidth().GetAs(2), 1.5);
}

}  // namespace
