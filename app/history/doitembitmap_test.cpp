#include "app/history/doitembitmap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/history/docheck.h"

#include "app/history/testsupport/historypage.h"
#include "app/view/pageview.h"
#include "common/base/ucexception.h"
#include "common/base/ucmessagebox.h"
#include "core/layers/qvbitmaplayer.h"
#include "core/plugins/qvlpimodule.h"

namespace {

// Records an edit of rect as a tool does: the layer changes, then the record takes its before pixels
// from the backup and brings the backup up to date.
CDoItemBitmapLayer *RecordEdit(HistoryPage &p, QVLayer *layer, const UCRect &rect, uint32_t seed) {
  Paint(layer->GetOffscreenImage(), rect, seed);
  auto *record = new CDoItemBitmapLayer(&p.handler, layer);
  EXPECT_EQ(record->RecordArea(rect), 1);
  EXPECT_TRUE(DoBackupMatchesLayer(&p.handler, layer, layer->GetOffscreenImage()->GetRect()));
  return record;
}

TEST(BitmapUndo, RectanglesWidenToWholeBytes) {
  struct Case {
    int bits;
    UCRect stored;
  } cases[] = {{1, {0, 0, 16, 5}}, {2, {0, 0, 12, 5}}, {8, {3, 0, 10, 5}}};
  for (const Case &c : cases) {
    HistoryPage p;
    QVLayer *layer = p.Add(QVKIND_RASTER_V3, c.bits);
    p.Edit(layer);
    CDoItemBitmapLayer *record = RecordEdit(p, layer, UCRect(3, 0, 10, 5), 1);
    EXPECT_EQ(record->GetBefore().rect, c.stored) << c.bits;
    delete record;
  }
}

TEST(BitmapUndo, UndoAndRedoAreByteExact) {
  for (int bits : {1, 8, 32}) {
    SCOPED_TRACE(bits);
    HistoryPage p;
    QVLayer *layer = p.Add(QVKIND_RASTER_V3, bits);
    UCVOffscreen *image = layer->GetOffscreenImage();
    ASSERT_EQ(image->GetBitCount(), bits);
    Paint(image, UCRect(0, 0, 300, 300), 7);
    p.Edit(layer);
    const std::vector<uint32_t> before = Pixels(image);
    // Across block edges, twice, so that the second record's before is the first one's after.
    p.history.AddItem(RecordEdit(p, layer, UCRect(250, 20, 270, 280), 11));
    const std::vector<uint32_t> middle = Pixels(image);
    p.history.AddItem(RecordEdit(p, layer, UCRect(100, 250, 299, 299), 12));
    const std::vector<uint32_t> after = Pixels(image);
    ASSERT_NE(before, middle);
    p.history.Undo(nullptr, 1);
    EXPECT_EQ(Pixels(image), middle);
    EXPECT_TRUE(DoBackupMatchesLayer(&p.handler, layer, image->GetRect()));
    p.history.Undo(nullptr, 1);
    EXPECT_EQ(Pixels(image), before);
    p.history.JumpTo(nullptr, 2, 1);
    EXPECT_EQ(Pixels(image), after);
    EXPECT_TRUE(DoBackupMatchesLayer(&p.handler, layer, image->GetRect()));
  }
}

// A 32-bit block never made reads 0, one a stroke makes reads transparent white around its dabs; the
// backup and the undo must not turn the one into the other inside the recorded rectangle.
TEST(BitmapUndo, AStrokeOnAnEmpty32BitLayerComesBackAsItRead) {
  HistoryPage p(1200, 900);
  QVLayer *layer = p.Add(QVKIND_RASTER_V3, 32);
  UCVOffscreen *image = layer->GetOffscreenImage();
  ASSERT_EQ(image->GetWidth(), 1200);
  p.Edit(layer);
  const std::vector<uint32_t> before = Pixels(image);
  // Dabs along a diagonal: the blocks they reach are made on the way, the others of the rectangle stay
  // missing, and the rectangle cuts blocks of both sorts.
  const UCRect stroke(84, 84, 1100, 820);
  for (int i = 0; i < 8; ++i) {
    const int x = 84 + i * 127, y = 84 + i * 92;
    Paint(image, UCRect(x, y, x + 30, y + 30), 20 + uint32_t(i));
  }
  auto *first = new CDoItemBitmapLayer(&p.handler, layer);
  ASSERT_EQ(first->RecordAreaChecked(stroke), 1);
  EXPECT_TRUE(DoBackupMatchesLayer(&p.handler, layer, stroke));
  p.history.AddItem(first);
  const std::vector<uint32_t> middle = Pixels(image);
  // A second stroke over the first one's made and missing blocks.
  const UCRect second(300, 600, 900, 650);
  Paint(image, UCRect(300, 600, 330, 630), 40);
  Paint(image, UCRect(870, 610, 900, 640), 41);
  auto *next = new CDoItemBitmapLayer(&p.handler, layer);
  ASSERT_EQ(next->RecordAreaChecked(second), 1);
  p.history.AddItem(next);
  const std::vector<uint32_t> after = Pixels(image);
  // Each step reads as the state it restores inside its rectangle and leaves the rest as it was: blocks a
  // stroke made keep reading transparent white around the rectangle.
  std::vector<uint32_t> now = after;
  auto step = [&](const UCRect &r, const std::vector<uint32_t> &want) {
    const std::vector<uint32_t> read = Pixels(image);
    size_t wrong = 0;
    for (size_t i = 0; i < read.size(); ++i)
      if (read[i] != (r.PtInRect(UCPoint(int(i % 1200), int(i / 1200))) ? want[i] : now[i])) ++wrong;
    now = read;
    EXPECT_TRUE(DoBackupMatchesLayer(&p.handler, layer, r));
    return wrong;
  };
  p.history.Undo(nullptr, 1);
  EXPECT_EQ(step(second, middle), 0u);
  // The first record takes its after state now, with the second stroke's new blocks in it.
  const std::vector<uint32_t> taken = now;
  p.history.Undo(nullptr, 1);
  EXPECT_EQ(step(stroke, before), 0u);
  p.history.Redo(nullptr, 1);
  EXPECT_EQ(step(stroke, taken), 0u);
  p.history.Redo(nullptr, 1);
  EXPECT_EQ(Pixels(image), after);
}

TEST(BitmapUndo, AMovedLayerIsRestoredAtTheSamePagePlace) {
  HistoryPage p;
  QVLayer *layer = p.Add(QVKIND_RASTER_V3, 8);
  UCVOffscreen *image = layer->GetOffscreenImage();
  Paint(image, UCRect(0, 0, 300, 300), 2);
  p.Edit(layer);
  const std::vector<uint32_t> blank = Pixels(image);
  CDoItemBitmapLayer *record = RecordEdit(p, layer, UCRect(50, 50, 60, 60), 3);
  p.history.AddItem(record);
  const UCPoint real = layer->GetRealOffset();
  const int step = static_cast<int>(10 * layer->GetOffsetResolution() / layer->GetResolution());
  layer->SetOffset(UCPoint(layer->GetOffset().x + step, layer->GetOffset().y));
  ASSERT_EQ(layer->GetRealOffset().x, real.x + 10);
  // The edit's page place now lies 10 pixels to the left in layer coordinates; undo clears it there.
  UNDO_REPORT report;
  record->Undo(report);
  EXPECT_EQ(record->GetAfter().rect, UCRect(40, 50, 50, 60));
  EXPECT_EQ(report.rect, layer->LayerToPage(UCRect(40, 50, 50, 60)));
  std::vector<uint32_t> now = Pixels(image);
  for (int y = 50; y < 60; ++y)
    for (int x = 40; x < 50; ++x) EXPECT_EQ(now[y * 300 + x], blank[y * 300 + x + 10]) << x << "," << y;
}

TEST(BitmapUndo, UndoOnAHiddenLayerShowsItAndRendersTheWholeLayer) {
  HistoryPage p;
  QVLayer *layer = p.Add(QVKIND_RASTER_V3, 8);
  p.Edit(layer);
  CDoItemBitmapLayer *record = RecordEdit(p, layer, UCRect(5, 5, 9, 9), 4);
  layer->SetVisibility(0);
  UNDO_REPORT report;
  record->Undo(report);
  EXPECT_TRUE(layer->IsVisibility());
  EXPECT_EQ(report.rect, layer->LayerToPage(UCRect(0, 0, 300, 300)));
  EXPECT_EQ(report.flags, uint32_t(UNDO_RECT_CONTENT));
  delete record;
}

TEST(BitmapUndo, ASmallRecordOnALargeLayerReportsOneTile) {
  HistoryPage p(4000, 4000);
  QVLayer *layer = p.Add(QVKIND_RASTER_V3, 8);
  Paint(layer->GetOffscreenImage(), UCRect(1000, 1000, 1010, 1010), 6);
  p.Edit(layer);
  CDoItemBitmapLayer *record = RecordEdit(p, layer, UCRect(1000, 1000, 1010, 1010), 5);
  const uint64_t tile = record->GetBefore().image->GetBlockBytes();
  EXPECT_EQ(record->GetUsedMemory(0), tile);
  UNDO_REPORT report;
  record->Undo(report);
  EXPECT_EQ(record->GetUsedMemory(0), 2 * tile);
  delete record;
}

TEST(BitmapUndo, RecordsWithoutARasterLayerDoNothing) {
  HistoryPage p;
  CDoItemBitmapLayer record(&p.handler, nullptr);
  EXPECT_EQ(record.RecordArea(UCRect(0, 0, 5, 5)), 0);
  UNDO_REPORT report;
  record.Undo(report);
  record.Redo(report);
  EXPECT_EQ(report.flags, 0u);
}

TEST(BitmapUndo, AWholeImageOfAnotherSizeReplacesImageAndOffset) {
  HistoryPage p;
  QVLayer *layer = p.Add(QVKIND_RASTER_V3, 8);
  Paint(layer->GetOffscreenImage(), UCRect(0, 0, 300, 300), 9);
  const std::vector<uint32_t> before = Pixels(layer->GetOffscreenImage());
  const UCPoint offset = layer->GetOffset();
  CDoItemBitmapImage record(&p.handler, layer->GetLayerID());
  record.SaveBefore(layer);
  // A transform leaves a larger image at another place.
  UCVOffscreen *grown = qvNewTestImage(8, 400, 200, layer->GetResolution());
  Paint(grown, UCRect(0, 0, 400, 200), 10);
  UCVOffscreen::DeleteOffscreen(layer->GetOffscreenImage());
  layer->SetOffscreenImage(grown);
  layer->SetWidth(400);
  layer->SetHeight(200);
  layer->SetOffset(UCPoint(offset.x - 50, offset.y + 20));
  const std::vector<uint32_t> after = Pixels(grown);
  record.AddArea(UCRect(0, 0, 400, 200));
  EXPECT_EQ(record.SaveAfter(layer), 1);
  UNDO_REPORT report;
  record.Undo(report);
  EXPECT_EQ(layer->GetWidth(), 300);
  EXPECT_EQ(layer->GetOffscreenImage()->GetWidth(), 300);
  EXPECT_EQ(layer->GetOffset(), offset);
  EXPECT_EQ(Pixels(layer->GetOffscreenImage()), before);
  EXPECT_EQ(report.flags, uint32_t(UNDO_LAYER_LIST | UNDO_PAGE_CONTENT));
  record.Redo(report);
  EXPECT_EQ(layer->GetHeight(), 200);
  EXPECT_EQ(Pixels(layer->GetOffscreenImage()), after);
  // Of the same size the pixels are copied over.
  UNDO_REPORT same;
  record.Undo(same);
  record.Redo(same);
  EXPECT_EQ(Pixels(layer->GetOffscreenImage()), after);
}

TEST(BitmapUndo, AWholeImageRecordSkipsALayerThatLeftThePage) {
  HistoryPage p;
  QVLayer *layer = p.Add(QVKIND_RASTER_V3, 8);
  CDoItemBitmapImage record(&p.handler, layer->GetLayerID() + 1000);
  record.SaveBefore(layer);
  record.SaveAfter(layer);
  UNDO_REPORT report;
  record.Undo(report);
  EXPECT_EQ(report.flags, 0u);
}

// A plug-in module with the flags of its information.
struct TestModule : QVLPIModule {
  TestModule(int noAttach, int settings)
      : QVLPIModule(7, (noAttach ? QVLPI_NO_ATTACH_LAYER : 0u) | (settings ? QVLPI_USE_SETTING_PARAM : 0u)) {}
};

TEST(BitmapUndo, ThePlugInRecordPutsTheAttachedModuleBack) {
  HistoryPage p;
  auto *layer = static_cast<QVBitmapLayer *>(p.Add(QVKIND_RASTER_V3, 8));
  TestModule module(0, 1);
  CDoItemFilterPlugIn record(&p.handler, layer);
  UCHandle settings;
  settings.Alloc(4);
  static_cast<unsigned char *>(settings)[0] = 42;
  layer->SetLPIFilter(&module, settings);
  UNDO_REPORT report;
  record.Undo(report);
  EXPECT_EQ(layer->GetLPIModule(), nullptr);
  EXPECT_EQ(report.flags, uint32_t(UNDO_LAYER_LIST | UNDO_LAYER_PROPERTY | UNDO_PAGE_CONTENT));
  record.Redo(report);
  EXPECT_EQ(layer->GetLPIModule(), &module);
  ASSERT_TRUE(layer->GetLPISettingParam().IsValid());
  EXPECT_EQ(static_cast<unsigned char *>(layer->GetLPISettingParam())[0], 42);
  // A module that never attaches is left alone.
  TestModule loose(1, 0);
  layer->SetLPIFilter(&loose);
  CDoItemFilterPlugIn untouched(&p.handler, layer);
  layer->SetLPIFilter(&module);
  untouched.Undo(report);
  EXPECT_EQ(layer->GetLPIModule(), &module);
}

}  // namespace

namespace {

TEST(BitmapUndo, TheOneCallFormsRecordIntoTheViewsPage) {
  HistoryPage p;
  QVLayer *layer = p.Add(QVKIND_RASTER_V3, 8);
  p.Edit(layer);
  CPageView view;
  view.AttachDocHandler(&p.handler);
  Paint(layer->GetOffscreenImage(), UCRect(0, 0, 8, 8), 3);
  const int modified = layer->GetModifyCount();
  CDoItemBitmapLayer::Record(&view, layer, UCRect(0, 0, 8, 8), 5001);
  ASSERT_EQ(p.history.GetCount(), 1);
  EXPECT_EQ(layer->GetModifyCount(), modified + 1);
  CDoItemBitmapLayer::RecordSelection(&view, layer, 5001);  // nothing selected: the whole layer
  ASSERT_EQ(p.history.GetCount(), 2);
  EXPECT_EQ(static_cast<CDoItemBitmapLayer *>(p.history.GetItem(1))->GetBefore().rect, UCRect(0, 0, 300, 300));
  CDoItemBitmapLayer::RecordDelayed(&view, layer, UCRect(0, 0, 4, 4), 5001);
  EXPECT_TRUE(p.history.HasPendingChange());
  CDoItemMulti group(&p.handler);
  CDoItemBitmapLayer::RecordInto(&group, layer, UCRect());
  CDoItemBitmapLayer::RecordInto(&group, layer, UCRect(0, 0, 4, 4));
  EXPECT_EQ(group.GetChildCount(), 1);
  view.DetachDocHandler();
}

}  // namespace

namespace {

struct SeenAlerts {
  static inline std::vector<std::string> texts;
  static int Box(HWND, const char *text, const char *, UINT) {
    texts.emplace_back(text ? text : "");
    return IDOK;
  }
  UCMessageBoxProc kept = ucSetMessageBoxProc(&Box);
  SeenAlerts() { texts.clear(); }
  ~SeenAlerts() { ucSetMessageBoxProc(kept); }
};

// The behaviour of the program people run: a failed check refuses instead of stopping the program.
struct RefusingChecks {
  RefusingChecks() {
    DoCheckSetRefusing(true);
    DoCheckForceFailure(true);
  }
  ~RefusingChecks() {
    DoCheckForceFailure(false);
    DoCheckSetRefusing(false);
  }
};

}  // namespace

// A stroke whose record fails its check is taken back with the error alert: the page shows what it
// showed before the stroke, the history holds no step, and the next edit records soundly.
TEST(BitmapUndo, AFailedCheckRefusesTheStrokeAndKeepsThePage) {
  for (int bits : {1, 8, 32}) {
    SCOPED_TRACE(bits);
    HistoryPage p;
    QVLayer *layer = p.Add(QVKIND_RASTER_V3, bits);
    UCVOffscreen *image = layer->GetOffscreenImage();
    Paint(image, UCRect(0, 0, 300, 300), 3);
    p.Edit(layer);
    const std::vector<uint32_t> before = Pixels(image);
    {
      SeenAlerts alerts;
      RefusingChecks refusing;
      // The pen's way: gathered, then recorded when the next step begins.
      Paint(image, UCRect(40, 40, 90, 70), 5);
      p.history.DelayRecord(nullptr, layer, UCRect(40, 40, 90, 70), 0);
      p.history.FlushDelayed();
      EXPECT_EQ(alerts.texts.size(), 1u);
      EXPECT_EQ(p.history.GetCount(), 0);
      EXPECT_EQ(Pixels(image), before);
      // Records made directly (the shape tools, the bucket) pass the refusal on to the window's alert.
      Paint(image, UCRect(10, 10, 20, 20), 6);
      auto *record = new CDoItemBitmapLayer(&p.handler, layer);
      EXPECT_THROW(record->RecordArea(UCRect(10, 10, 20, 20)), UCException);
      delete record;
      EXPECT_EQ(Pixels(image), before);
    }
    EXPECT_TRUE(DoBackupMatchesLayer(&p.handler, layer, image->GetRect()));
    p.history.AddItem(RecordEdit(p, layer, UCRect(40, 40, 90, 70), 5));
    p.history.Undo(nullptr, 1);
    EXPECT_EQ(Pixels(image), before);
  }
}

// Undo whose check fails leaves the layer as undone and its backup taken again.
TEST(BitmapUndo, AFailedCheckInUndoRefusesWithTheBackupRetaken) {
  HistoryPage p;
  QVLayer *layer = p.Add(QVKIND_RASTER_V3, 8);
  UCVOffscreen *image = layer->GetOffscreenImage();
  p.Edit(layer);
  const std::vector<uint32_t> before = Pixels(image);
  p.history.AddItem(RecordEdit(p, layer, UCRect(40, 40, 90, 70), 5));
  {
    RefusingChecks refusing;
    EXPECT_THROW(p.history.Undo(nullptr, 1), UCException);
  }
  EXPECT_EQ(Pixels(image), before);
  EXPECT_TRUE(DoBackupMatchesLayer(&p.handler, layer, image->GetRect()));
}

// The check answers as a pixel-by-pixel reading would: one changed pixel anywhere in the rectangle is
// found, at a block edge, inside a packed byte or in a block the backup lacks; a rectangle beside it and
// stored bits that read alike both pass.
TEST(BitmapUndo, TheBackupCheckFindsEachChangedPixel) {
  struct Change {
    int x, y;
  } changes[] = {{0, 0}, {3, 7}, {255, 10}, {256, 10}, {511, 299}, {599, 299}, {300, 150}};
  for (int bits : {1, 2, 8, 32})
    for (const Change &c : changes) {
      SCOPED_TRACE(::testing::Message() << bits << " bits at " << c.x << "," << c.y);
      HistoryPage p(600, 300);
      QVLayer *layer = p.Add(QVKIND_RASTER_V3, bits);
      UCVOffscreen *image = layer->GetOffscreenImage();
      // The left blocks drawn, the right ones missing in both.
      Paint(image, UCRect(0, 0, 400, 300), 3);
      p.Edit(layer);
      ASSERT_TRUE(DoBackupMatchesLayer(&p.handler, layer, image->GetRect()));
      {
        UCVOffscreenAutoLock lock(image, 1);
        image->MoveCursor(c.x, c.y);
        const uint32_t was = image->GetColor();
        image->SetColor(bits == 32 ? was ^ 0x00010000u : was ? 0u : bits == 2 ? 3u : 255u);
      }
      EXPECT_FALSE(DoBackupMatchesLayer(&p.handler, layer, image->GetRect()));
      EXPECT_FALSE(DoBackupMatchesLayer(&p.handler, layer, UCRect(c.x, c.y, c.x + 1, c.y + 1)));
      const UCRect beside = c.y > 0 ? UCRect(0, 0, 400, c.y) : UCRect(0, 1, 400, 300);
      EXPECT_TRUE(DoBackupMatchesLayer(&p.handler, layer, beside));
    }
  // A 2-bit pixel stored as 1 reads as one stored as 0.
  HistoryPage p(600, 300);
  QVLayer *layer = p.Add(QVKIND_RASTER_V3, 2);
  UCVOffscreen *image = layer->GetOffscreenImage();
  Paint(image, UCRect(0, 0, 300, 300), 5);
  {
    UCVOffscreenAutoLock lock(image, 1);
    image->MoveCursor(10, 10);
    image->SetColor(0);
  }
  p.Edit(layer);
  {
    UCVOffscreenAutoLock lock(image, 1);
    image->MoveCursor(10, 10);
    unsigned char *byte = image->GetCurrentAddress();
    ASSERT_NE(byte, nullptr);
    const int shift = UCVOffscreen::cb2BitShift[10 % 4];
    *byte = static_cast<unsigned char>((*byte & ~(3 << shift)) | (1 << shift));
  }
  EXPECT_TRUE(DoBackupMatchesLayer(&p.handler, layer, image->GetRect()));
}
