/*
 * Checks the layer setting records by changing a layer, undoing and redoing, and reading the
 * setting back. Tests that look at report flags or at missing layers call the record directly;
 * those that look at merging or at whole steps go through the page's history, which takes over the
 * records added to it. The last test runs one table of layer kinds through the same undo, redo,
 * undo sequence, comparing text fingerprints of the setting.
 */
#include "app/history/doitemsetting.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "app/history/testsupport/historypage.h"
#include "app/view/pageview.h"
#include "core/layers/qvbitmaplayer.h"
#include "core/plugins/qvfilter.h"
#include "core/layers/qvfolderlayer.h"
#include "core/layers/qvframefolderlayer.h"
#include "core/layers/qvrasterv3layer.h"
#include "core/tones/qvtonelayer.h"
#include "platform/ulw/ulmath.h"

namespace doitemsetting_test {

namespace {

TEST(LayerSettingUndo, ATransparencyChangeWritesOnlyTheTransparencyOnTheByteScale) {
  HistoryPage p;
  QVLayer *l = p.Add(QVKIND_RASTER_V3, 32, "A");
  // The second argument selects the percent scale; reading without it, as below, gives the 256
  // scale.
  l->SetTransparency(50, 1);
  l->SetMainColor(0x123456);
  CDoItemLayerProperty record(&p.handler, l);
  l->SetTransparency(60, 1);
  UNDO_REPORT undo;
  record.Undo(undo);
  EXPECT_EQ(undo.flags, 0x30002u);
  EXPECT_EQ(l->GetTransparency(), ulMulDiv(50, 256, 100));
  // The undo has already stored 0x123456 in the after state, so this different colour gives the
  // redo a second field to write.
  l->SetMainColor(0x654321);  // not the record's: redo leaves it
  UNDO_REPORT redo;
  record.Redo(redo);
  // Opacity and main colour both differ now, so both sets of bits are reported; combined they are
  // 0x230002.
  EXPECT_EQ(redo.flags, 0x30002u | 0x230002u);
  // 60 * 256 / 100 is 153.6, so the expected value goes through the same ulMulDiv call and gets
  // the same rounding.
  EXPECT_EQ(l->GetTransparency(), ulMulDiv(60, 256, 100));
  EXPECT_EQ(l->GetMainColor(), 0x123456u);  // the after state holds the colour of the moment of the undo
  EXPECT_EQ(l->GetName(), UCString("A"));
}

// Entering trace type 3 sets the gray tone type as a side effect, and leaving it does not take
// that back.
TEST(LayerSettingUndo, TheToneTraceTypeMakesAGrayToneAndUndoKeepsIt) {
  HistoryPage p;
  auto *l = static_cast<QVRasterV3Layer *>(p.Add(QVKIND_RASTER_V3, 8, "gray"));
  l->SetMonoTraceType(0, 100);
  CDoItemLayerProperty record(&p.handler, l);
  l->SetMonoTraceType(3, 100);
  UNDO_REPORT undo;
  record.Undo(undo);
  EXPECT_EQ(l->GetMonoTraceType(), 0u);
  EXPECT_EQ(l->GetToneType(), QVTONE_TYPE_GRAY);
  // Masked, because the test cares that these bits are present and not which others come with
  // them.
  EXPECT_EQ(undo.flags & 0x20002u, 0x20002u);
  // Clears the tone type so that the gray value checked after the redo can come from the redo
  // alone.
  l->SetToneType(0);
  UNDO_REPORT redo;
  record.Redo(redo);
  EXPECT_EQ(l->GetMonoTraceType(), 3u);
  EXPECT_EQ(l->GetToneType(), QVTONE_TYPE_GRAY);
}

// Runs once with the layer present and once with it deleted before the undo, since switching off
// must not depend on it.
TEST(LayerSettingUndo, UndoingASeparateFrameClearsTheReferenceAlsoWithoutTheLayer) {
  for (int gone : {0, 1}) {
    HistoryPage p;
    auto *folder = static_cast<QVFrameFolderLayer *>(p.Add(QVKIND_FRAME_FOLDER, 2, "frame"));
    QVLayer *layer = p.Add(QVKIND_RASTER_V3, 8, "inside");
    CDoItemFrameSeparate record(&p.handler, 1);
    record.SetLayers(folder, layer);
    UNDO_REPORT redo;
    // The record itself makes the change here: Redo with value 1 switches the separate frame on
    // and sets the reference.
    record.Redo(redo);
    EXPECT_EQ(folder->IsSeparateFrame(), 1);
    EXPECT_TRUE(folder->GetFrameLayerID() == layer->GetAliasID());
    EXPECT_EQ(redo.flags, 0x10003u);
    // The layer pointer is not used after this; the record finds layers by ID.
    if (gone) p.Layers()->ForceDelete(layer, 1);
    UNDO_REPORT undo;
    record.Undo(undo);
    EXPECT_EQ(folder->IsSeparateFrame(), 0) << gone;
    EXPECT_FALSE(folder->GetFrameLayerID().IsCreatedID()) << gone;
    if (gone) {  // turning it on again needs the layer
      record.Redo(redo);
      EXPECT_EQ(folder->IsSeparateFrame(), 0);
    }
  }
}

// The record stores the value 1, so undo sets 0 and redo sets 1.
TEST(LayerSettingUndo, TheInvisibleFrameFlipsAndReportsAlsoWithoutTheFolder) {
  HistoryPage p;
  auto *folder = static_cast<QVFrameFolderLayer *>(p.Add(QVKIND_FRAME_FOLDER, 2, "frame"));
  CDoItemFrameInvisible record(&p.handler, folder, 1);
  folder->SetInvisibleFrame(1);
  UNDO_REPORT undo;
  record.Undo(undo);
  EXPECT_EQ(folder->IsInvisibleFrame(), 0);
  record.Redo(undo);
  EXPECT_EQ(folder->IsInvisibleFrame(), 1);
  p.Layers()->ForceDelete(folder, 1);
  UNDO_REPORT gone;
  record.Undo(gone);
  // With the folder deleted there is nothing to change, but the flags are reported all the same.
  EXPECT_EQ(gone.flags, 0x10003u);
}

TEST(LayerSettingUndo, GuidesAreRecordedOnlyWhenChanged) {
  HistoryPage p;
  auto *guides = static_cast<QVGuideLayer *>(p.Add(QVKIND_GUIDE, 8, "guides"));
  QVGuideLayer::_tagGUIDEDATA g;
  g.position = UCLength(10, 0);
  g.orientation = 1;
  guides->AddGuide(g);
  CDoItemGuide same(&p.handler, guides);
  // Nothing was edited between construction and this call, so both lists hold the same single
  // guide.
  EXPECT_EQ(same.IsChanged(), 0);

  auto record = std::make_unique<CDoItemGuide>(&p.handler, guides);
  g.position = UCLength(20, 0);
  g.orientation = 0;
  guides->AddGuide(g);
  // Both the count and guide 0 differ from the before state now, so the undo must remove a guide
  // and also restore the old position and orientation.
  guides->SetGuideData(g, 0);
  ASSERT_EQ(record->IsChanged(), 1);
  // IsChanged has already captured the after state. release() gives up ownership, and the history
  // holds the record from here on.
  p.history.AddItem(record.release());
  p.history.Undo(nullptr, 0);
  ASSERT_EQ(guides->GetGuideCount(), 1);
  QVGuideLayer::_tagGUIDEDATA back;
  guides->GetGuideData(back, 0);
  EXPECT_TRUE(back.position == UCLength(10, 0));
  EXPECT_EQ(back.orientation, 1);
  p.history.Redo(nullptr, 0);
  EXPECT_EQ(guides->GetGuideCount(), 2);
}

// Two edits move the left edge from 10 to 20 and then to 30; the history must keep one step that
// goes straight between 10 and 30.
TEST(LayerSettingUndo, FrameAreaChangesOfOneLayerAreOneStep) {
  HistoryPage p;
  auto *l = static_cast<QVBitmapLayer *>(p.Add(QVKIND_RASTER_V3, 8, "A"));
  const UCRect first(10, 10, 100, 100);
  l->SetFrameArea(first);
  for (int step = 0; step < 2; ++step) {
    // Constructed before SetFrameArea, because the constructor reads the before area.
    auto *record = new CDoItemLayerFrameArea(&p.handler, l);
    l->SetFrameArea(UCRect(20 + step * 10, 20, 120, 120));
    p.history.AddItem(record);
  }
  EXPECT_EQ(p.history.GetCount(), 1);
  p.history.Undo(nullptr, 0);
  EXPECT_EQ(l->GetFrameArea(), first);
  p.history.Redo(nullptr, 0);
  EXPECT_EQ(l->GetFrameArea(), UCRect(30, 20, 120, 120));

  // Outside the history's step the frame folder refresh is still waiting.
  CDoItemLayerFrameArea alone(&p.handler, l);
  l->SetFrameArea(first);
  UNDO_REPORT report;
  alone.Undo(report);
  EXPECT_EQ(report.flags, 0x3u);
  // Exactly one entry is waiting, the one from this direct call; the undo and redo made through
  // the history left none behind.
  ASSERT_EQ(p.history.GetDelayedRefreshes().GetSize(), 1);
  EXPECT_EQ(p.history.GetDelayedRefreshes()[0].kind, DOITEM_KIND_LAYERFRAMEAREA);
  EXPECT_EQ(p.history.GetDelayedRefreshes()[0].layer, l);
}

// The frame area is set through SetFrameArea alone, so a matching layout frame after the undo
// shows that the record wrote it too.
TEST(LayerSettingUndo, AFrameAreaOfALayoutFolderAlsoSetsItsLayoutFrame) {
  HistoryPage p;
  auto *folder = static_cast<QVFolderLayer *>(p.Add(QVKIND_FOLDER, 8, "layout"));
  folder->SetExtraDataType(QVFolderLayer::EXTRA_3DLT);
  const UCRect first(5, 6, 70, 80);
  folder->SetFrameArea(first);
  CDoItemLayerFrameArea record(&p.handler, folder);
  // Moves the area away, so that the undo has something to restore.
  folder->SetFrameArea(UCRect(0, 0, 10, 10));
  UNDO_REPORT report;
  record.Undo(report);
  EXPECT_EQ(folder->GetFrameArea(), first);
  EXPECT_EQ(folder->Get3DLTLayerInfo().GetFrame(), first);
}

// Each row: the layer kind, the change, and a fingerprint of the setting that must come and go back.
TEST(LayerSettingUndo, SettingsRoundTrip) {
  // The record callback runs before the change callback, and print must give different text before
  // and after the change.
  struct Row {
    const char *what;
    uint32_t kind;
    int bits;
    std::function<CDoItem *(HistoryPage &, QVLayer *)> record;
    std::function<void(QVLayer *)> change;
    std::function<std::string(QVLayer *)> print;
  };
  // Shows the filter type and whether the filter points back at this layer: "+" if so, "-" if not.
  // A restored copy that was not tied to the layer would therefore fail the comparison.
  auto filterPrint = [](QVLayer *l) {
    QVFilter *f = static_cast<QVBitmapLayer *>(l)->GetFilter();
    return f ? std::to_string(f->GetType()) + (f->GetLayer() == l ? "+" : "-") : std::string("none");
  };
  const Row rows[] = {
      {"grid", QVKIND_GRID, 8,
       [](HistoryPage &p, QVLayer *l) { return new CDoItemGridLayer(&p.handler, static_cast<QVGridLayer *>(l)); },
       [](QVLayer *l) {
         QVGridLayer::_GRIDINFO g;
         // Reads the full grid first, so that the change touches the divisions and nothing else.
         static_cast<QVGridLayer *>(l)->GetGridInfo(g);
         g.divisions = 7;
         static_cast<QVGridLayer *>(l)->SetGridInfo(g);
       },
       [](QVLayer *l) {
         QVGridLayer::_GRIDINFO g;
         static_cast<QVGridLayer *>(l)->GetGridInfo(g);
         return std::to_string(g.divisions);
       }},
      {"filter", QVKIND_RASTER_V3, 8,
       [](HistoryPage &p, QVLayer *l) { return new CDoItemLayerFilter(&p.handler, static_cast<QVBitmapLayer *>(l)); },
       [](QVLayer *l) {
         QVFilter *f = QVFilter::CreateFilter(QVFILTER_SPEED_LINE);
         f->SetLayer(static_cast<QVBitmapLayer *>(l));
         static_cast<QVBitmapLayer *>(l)->SetFilter(f);
       },
       filterPrint},
      {"attribute", QVKIND_RASTER_V3, 8,
       [](HistoryPage &p, QVLayer *l) { return new CDoItemLayerAttribute(&p.handler, l); },
       [](QVLayer *l) {
         // Turns the fingerprint into "5/1", so losing either the attribute or the refer flag is
         // noticed.
         l->SetSpecialAttribute(5);
         l->SetReferLayer(1);
       },
       [](QVLayer *l) { return std::to_string(l->GetSpecialAttribute()) + "/" + std::to_string(l->IsReferLayer()); }},
      {"tone", QVKIND_TONE, 8,
       [](HistoryPage &p, QVLayer *l) { return new CDoItemToneLayerSetting(&p.handler, l); },
       [](QVLayer *l) {
         // Changes both fields of the tone state; the fingerprint becomes "2/1".
         static_cast<QVToneLayer *>(l)->GetTone().SetViewType(2);
         l->SetVisibleMaskArea(1);
       },
       [](QVLayer *l) {
         return std::to_string(static_cast<QVToneLayer *>(l)->GetTone().GetViewType()) + "/" +
                std::to_string(l->IsVisibleMaskArea());
       }},
      {"text", QVKIND_TEXT, 8,
       [](HistoryPage &p, QVLayer *l) {
         auto *r = new CDoItemTextLayerSetting(&p.handler, l);
         // Needed because the text record's constructor does not capture the before state.
         r->SaveBefore(l);
         return r;
       },
       [](QVLayer *l) {
         static_cast<QVTextLayer *>(l)->SetString("after");
         // Moves the layer as well, giving "after@7,9", so that text and offset are both checked.
         l->SetOffset(UCPoint(7, 9));
       },
       [](QVLayer *l) {
         return std::string(static_cast<const char *>(static_cast<QVTextLayer *>(l)->GetString())) + "@" +
                std::to_string(l->GetOffset().x) + "," + std::to_string(l->GetOffset().y);
       }},
  };
  for (const Row &row : rows) {
    HistoryPage p;
    QVLayer *l = p.Add(row.kind, row.bits, row.what);
    ASSERT_NE(l, nullptr) << row.what;
    const std::string before = row.print(l);
    // Added before the change is made, which works because these records read the after state at
    // the first undo.
    p.history.AddItem(row.record(p, l));
    row.change(l);
    const std::string after = row.print(l);
    // A change that did not show in the fingerprint would let the checks below pass without
    // proving anything.
    ASSERT_NE(before, after) << row.what;
    p.history.Undo(nullptr, 0);
    EXPECT_EQ(row.print(l), before) << row.what;
    p.history.Redo(nullptr, 0);
    EXPECT_EQ(row.print(l), after) << row.what;
    // The second undo shows that the before state can be applied more than once.
    p.history.Undo(nullptr, 0);
    EXPECT_EQ(row.print(l), before) << row.what;
  }
}

}  // namespace

}  // namespace doitemsetting_test
