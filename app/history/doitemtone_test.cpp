/*
 * Drives the tone records through undo and redo on a test page and compares the layer with what it
 * held before and after the edit. Some tests call a record directly to read its report; others go
 * through the page's history. In each, the record is made between the old state and the edit,
 * because its constructor reads the layer.
 */
#include "app/history/doitemtone.h"

#include <gtest/gtest.h>

#include "app/history/testsupport/historypage.h"
#include "common/image/ucvoffscreen.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/tones/qvtonelayer.h"

namespace {

QVToneLayer *AddTone(HistoryPage &p, const char *name) {
  return static_cast<QVToneLayer *>(p.Add(QVKIND_TONE, 8, name));
}

TEST(ToneUndo, ALineCountEditComesBackWithPlacementAndSwitches) {
  // Both modes run the same edit, so the name and the report flags are the expected differences.
  for (int rename : {0, 1}) {
    HistoryPage p;
    QVToneLayer *t = AddTone(p, "dots 60");
    t->GetTone().SetLine(60);
    t->SetToneOffset(UCPointD(1, 2));
    t->SetToneAnglePoint(UCPointD(3, 4));
    t->SetDistortSpot(1);
    // Line count 60 and the first placement are captured here; what follows is the edit to be
    // undone.
    auto *record = new CDoItemToneLayer(&p.handler, t);
    t->GetTone().SetLine(85);
    t->SetToneOffset(UCPointD(5, 6));
    t->SetToneAnglePoint(UCPointD(7, 8));
    t->SetEnableDistortion(1, 0);
    t->SetDistortSpot(0);
    t->SetName("dots 85");
    record->SetRename(rename);
    UNDO_REPORT report;
    record->Undo(report);
    EXPECT_EQ(t->GetTone().GetLine(), 60);
    EXPECT_EQ(t->GetToneOffset(), UCPointD(1, 2));
    EXPECT_EQ(t->GetToneAnglePoint(), UCPointD(3, 4));
    EXPECT_EQ(t->IsDistortion(), 0);
    EXPECT_EQ(t->IsDistortSpot(), 1);
    // Without rename the record leaves the edited name alone, even though it has saved the old
    // one.
    EXPECT_EQ(t->GetName(), UCString(rename ? "dots 60" : "dots 85")) << rename;
    EXPECT_EQ(report.flags, rename ? 0x30002u : 0x2u);
    record->Redo(report);
    EXPECT_EQ(t->GetTone().GetLine(), 85);
    EXPECT_EQ(t->IsDistortion(), 1);
    EXPECT_EQ(t->GetName(), UCString("dots 85"));
    // This record was not handed to a history, so the test deletes it.
    delete record;
  }
}

TEST(ToneUndo, TheMemoryOfASettingsRecordCountsEachToneOnce) {
  HistoryPage p;
  QVToneLayer *t = AddTone(p, "T");
  // A pattern tone, so that the tone holds memory of its own.
  UCVOffscreen *pattern = UCVOffscreen::CreateOffscreen(8);
  pattern->Create(ucGetVirtualMemory(), 40, 30, 600);
  Paint(pattern, UCRect(0, 0, 40, 30), 3);
  t->GetTone().SetPatternOffscreen(pattern, nullptr);
  const uint64_t one = t->GetTone().GetUsedMemory(0);
  // With 0 bytes the sums below would hold even if nothing were counted.
  ASSERT_GT(one, 0u);
  CDoItemToneLayer record(&p.handler, t);
  EXPECT_EQ(record.GetUsedMemory(0), one);
  UNDO_REPORT report;
  record.Undo(report);
  // The undo has added the after state, which holds an equal pattern: one tone before it, two
  // after it.
  EXPECT_EQ(record.GetUsedMemory(0), 2 * one);
  record.ReleaseData();
  EXPECT_EQ(record.GetUsedMemory(0), 0u);
}

TEST(ToneUndo, AnExchangedToneBringsItsNameBack) {
  HistoryPage p;
  QVToneLayer *t = AddTone(p, "dots");
  t->GetTone().SetName("dots");
  const int type = t->GetToneType();
  p.history.AddItem(new CDoItemSwapTone(&p.handler, t));
  // The tone's own name is changed as well as the layer's, since the record names the layer from
  // the tone it puts back.
  t->GetTone().SetName("lines");
  t->GetTone().SetToneType(1);
  t->SetName("lines");
  p.history.Undo(nullptr, 0);
  EXPECT_EQ(t->GetTone().GetName(), UCString("dots"));
  EXPECT_EQ(t->GetName(), UCString("dots"));
  EXPECT_EQ(t->GetToneType(), type);
  p.history.Redo(nullptr, 0);
  EXPECT_EQ(t->GetName(), UCString("lines"));
  EXPECT_EQ(t->GetToneType(), 1);
}

TEST(ToneUndo, TheFirstDistortionIsUndoneByTurningDistortionOff) {
  HistoryPage p;
  QVToneLayer *t = AddTone(p, "T");
  const UCRect r(10, 10, 40, 30);
  // The layer has no map yet, so the before state has a null image and undo has to switch
  // distortion off.
  CDoItemToneDistortion record(&p.handler, t, r, 0, nullptr);
  t->SetEnableDistortion(1, 0);
  ASSERT_NE(t->GetDistortionOffscreen(), nullptr);
  Paint(t->GetDistortionOffscreen(), r, 9);
  const std::vector<uint32_t> painted = Pixels(t->GetDistortionOffscreen());
  UNDO_REPORT undo;
  record.Undo(undo);
  EXPECT_EQ(t->IsDistortion(), 0);
  EXPECT_EQ(t->GetDistortionOffscreen(), nullptr);
  EXPECT_EQ(undo.flags, 0x4u);
  // The layer is visible, so the report holds just the changed rectangle, in page coordinates.
  EXPECT_EQ(undo.rect, t->LayerToPage(r));
  UNDO_REPORT redo;
  record.Redo(redo);
  EXPECT_EQ(t->IsDistortion(), 1);
  ASSERT_NE(t->GetDistortionOffscreen(), nullptr);
  // The whole map is compared: redo makes a new map and copies the rectangle in, and the rest must
  // match too.
  EXPECT_EQ(Pixels(t->GetDistortionOffscreen()), painted);
}

TEST(ToneUndo, ADistortionUndoOnAHiddenLayerShowsAndRedrawsAllOfIt) {
  HistoryPage p;
  QVToneLayer *t = AddTone(p, "T");
  t->SetEnableDistortion(1, 0);
  const UCRect r(0, 0, 20, 20);
  Paint(t->GetDistortionOffscreen(), r, 1);
  const std::vector<uint32_t> before = Pixels(t->GetDistortionOffscreen());
  CDoItemToneDistortion record(&p.handler, t, r, 0, nullptr);
  Paint(t->GetDistortionOffscreen(), r, 2);
  // Hidden after the record is made; the undo looks at visibility when it runs.
  t->SetVisibility(0);
  UNDO_REPORT report;
  record.Undo(report);
  EXPECT_EQ(t->IsVisibility(), 1);
  EXPECT_EQ(report.rect, t->LayerToPage(UCRect(0, 0, t->GetWidth(), t->GetHeight())));
  EXPECT_EQ(Pixels(t->GetDistortionOffscreen()), before);
  EXPECT_EQ(p.Layers()->GetCurrentLayer(), t);
  EXPECT_GT(record.GetUsedMemory(0), 0u);
}

TEST(ToneUndo, ADistortionStepMakesTheToneCurrentWithItsBackup) {
  HistoryPage p;
  QVToneLayer *t = AddTone(p, "T");
  QVLayer *raster = p.Add(QVKIND_RASTER_V3, 8, "R");
  ASSERT_NE(t->GetOffscreenImage(), nullptr);
  ASSERT_NE(raster->GetOffscreenImage(), nullptr);
  // Different values in the two layers let a backup of the wrong one show up as a mismatch.
  Paint(t->GetOffscreenImage(), UCRect(0, 0, 50, 50), 4);
  Paint(raster->GetOffscreenImage(), UCRect(0, 0, 50, 50), 5);
  t->SetEnableDistortion(1, 0);
  const UCRect r(0, 0, 20, 20);
  p.history.AddItem(new CDoItemToneDistortion(&p.handler, t, r, 0, nullptr));
  Paint(t->GetDistortionOffscreen(), r, 2);
  // Editing moves to the raster layer, so undo must first make the tone layer current again.
  p.Edit(raster);
  ExpectBackupInStepThroughUndoAndRedo(p, t);
  EXPECT_EQ(p.Layers()->GetCurrentLayer(), t);
}

}  // namespace
