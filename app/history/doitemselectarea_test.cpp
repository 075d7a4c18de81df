/*
 * Drives selection changes on a real page view and checks that undo and redo bring back mask
 * pixels, bounds, depth and state. SelPage supplies the page, its selection area and the history;
 * its Record helper brackets one change between Begin and End and hands back the finished record.
 * A test then either gives that record to the history, which steps through it with Undo and Redo,
 * or calls the record directly with its own UNDO_REPORT and deletes it. Pixels are compared as
 * flat colour lists, over the mask image itself or over a fixed page rectangle.
 */
#include "app/history/doitemselectarea.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/history/domanager.h"
#include "app/history/testsupport/historypage.h"
#include "app/view/selectarea.h"
#include "app/view/testsupport/pageviewtest.h"
#include "core/documents/qvmain.h"

namespace {

// The member initializers below read handler, which works because the TestPage base is constructed
// first. The constructor creates the mask layers, so index 0 is there for Bounds, Mask and OnPage.
struct SelPage : TestPage {
  CSelectArea *area = handler->GetSelectArea();
  CDoManager &history = *handler->GetDoManager();
  SelPage() : TestPage(300, 300) { EXPECT_TRUE(area->CreateMaskLayers(1)); }
  UCRect Bounds() {
    UCRect r;
    area->GetRect(r, 0);
    return r;
  }
  // Reads the image in its own coordinates, so a mask that was merely shifted on the page gives
  // the same list; OnPage is the one that sees a shift.
  std::vector<uint32_t> Mask() { return Pixels(area->GetOffscreen(0)); }
  // The mask over a page rectangle, wherever the mask layer's image lies.
  std::vector<uint32_t> OnPage(const UCRect &r) {
    UCVOffscreen *img = area->GetOffscreen(0);
    // Page pixels become image pixels by subtracting the layer's offset: with the offset at (20,
    // 30), page pixel (25, 40) is read at image position (5, 10).
    const UCPoint o = area->GetLayer(0)->GetRealOffset();
    UCVOffscreenAutoLock lock(img, 0);
    std::vector<uint32_t> out;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) {
        img->MoveCursor(x - o.x, y - o.y);
        out.push_back(img->GetColor());
      }
    return out;
  }
  // The change is a plain function pointer, so it can be a free function such as Ellipse or a
  // lambda without captures. End must answer 1, meaning that something was recorded, and must
  // detach the record from the area. The caller owns the returned record until it passes it to the
  // history or deletes it.
  CDoItemSelectArea *Record(void (*change)(SelPage &)) {
    auto *record = new CDoItemSelectArea(handler);
    record->Begin(area);
    change(*this);
    EXPECT_EQ(record->End(area), 1);
    EXPECT_EQ(area->GetRecord(), nullptr);
    return record;
  }
};

// A free function, so that it serves both as a direct starting step and as the change passed to
// Record.
void Ellipse(SelPage &s) { s.area->SelectEllipse(&s.view, UCRect(20, 30, 120, 90), SELECT_NEW, 0, 0); }

TEST(SelectionUndo, SelectAllOverAShapeComesBackExactly) {
  SelPage s;
  Ellipse(s);
  const std::vector<uint32_t> shape = s.Mask();
  const UCRect bounds = s.Bounds();
  ASSERT_EQ(s.area->GetState(), uint32_t(SELECTAREA_SHAPE));
  s.history.AddItem(s.Record([](SelPage &t) { t.area->SelectAll(&t.view); }));
  // Taken before the undo, because the redo below is compared with this mask.
  const std::vector<uint32_t> all = s.Mask();
  s.history.Undo(&s.view, 0);
  EXPECT_EQ(s.area->GetState(), uint32_t(SELECTAREA_SHAPE));
  EXPECT_EQ(s.Bounds(), bounds);
  EXPECT_EQ(s.Mask(), shape);
  s.history.Redo(&s.view, 0);
  EXPECT_EQ(s.area->GetState(), uint32_t(SELECTAREA_ALL));
  EXPECT_EQ(s.Mask(), all);
  // A second undo shows that going through redo did not damage the saved before state.
  s.history.Undo(&s.view, 0);
  EXPECT_EQ(s.Mask(), shape);
}

// When the selection starts as nothing or as the whole page, the state word alone is enough to
// restore it, so the record holds no before image and reports zero memory.
TEST(SelectionUndo, NothingOrTheWholePageKeepsNoImage) {
  struct Case {
    void (*start)(SelPage &);
    uint32_t state;
  } cases[] = {
      {[](SelPage &) {}, SELECTAREA_NONE},
      {[](SelPage &s) { s.area->SelectAll(&s.view); }, SELECTAREA_ALL},
  };
  for (const Case &c : cases) {
    SelPage s;
    c.start(s);
    ASSERT_EQ(s.area->GetState(), c.state);
    CDoItemSelectArea *record = s.Record(Ellipse);
    EXPECT_EQ(record->GetBefore().image, nullptr);
    EXPECT_EQ(record->GetUsedMemory(0), 0u);
    s.history.AddItem(record);
    s.history.Undo(&s.view, 0);
    EXPECT_EQ(s.area->GetState(), c.state);
    // The ellipse must come back although the record used no memory when it was made: its mask is
    // picked up during the undo.
    s.history.Redo(&s.view, 0);
    EXPECT_EQ(s.area->GetState(), uint32_t(SELECTAREA_SHAPE));
  }
}

// Two subtractions overlap in the square from (40, 40) to (60, 60), and undo must still give the
// full 200 by 200 selection.
TEST(SelectionUndo, AnOverlappingReportKeepsWhatWasSavedFirst) {
  SelPage s;
  s.area->SelectRect(&s.view, UCRect(0, 0, 200, 200), SELECT_NEW, 0, 0);
  const std::vector<uint32_t> before = s.Mask();
  // The second change reports a rectangle over pixels the first one changed already: saving them again
  // would keep the changed pixels as the old ones.
  CDoItemSelectArea *record = s.Record([](SelPage &t) {
    t.area->SelectRect(&t.view, UCRect(10, 10, 60, 60), SELECT_SUBTRACT, 0, 0);
    t.area->SelectRect(&t.view, UCRect(40, 40, 120, 120), SELECT_SUBTRACT, 0, 0);
  });
  UCRect covered = record->GetArea();
  const UCRect both(10, 10, 120, 120);
  // If the union with the rectangle around both changes leaves the area as it was, the recorded
  // area already contains that rectangle. The test allows the area to be larger.
  covered.UnionRect(&both);
  EXPECT_EQ(covered, record->GetArea());
  // The record is undone without the history here, so the report is filled by hand and the test
  // deletes the record itself.
  UNDO_REPORT report;
  report.view = &s.view;
  record->Undo(report);
  EXPECT_EQ(s.Mask(), before);
  delete record;
}

// An undo normally saves the after state for a later redo, which shows as growing memory. With
// extra set to 2 the memory must stay exactly at the size of the before state.
TEST(SelectionUndo, AnUndoAskedWithoutAfterStateTakesNone) {
  for (int word : {0, 2}) {
    SelPage s;
    Ellipse(s);
    CDoItemSelectArea *record = s.Record([](SelPage &t) { t.area->SelectRect(&t.view, UCRect(0, 0, 50, 50), SELECT_ADD, 0, 0); });
    const uint64_t beforeOnly = record->GetUsedMemory(0);
    // Without a before image, the comparisons below would not tell the two cases apart from a
    // record that saves nothing.
    ASSERT_GT(beforeOnly, 0u);
    UNDO_REPORT report;
    report.view = &s.view;
    report.extra = word;
    record->Undo(report);
    if (word)
      EXPECT_EQ(record->GetUsedMemory(0), beforeOnly);
    else
      EXPECT_GT(record->GetUsedMemory(0), beforeOnly);
    delete record;
  }
}

// The ellipse gives a 1-bit mask and the added rectangle turns it into an 8-bit one. Undo must
// restore the depth of both the image and the layer, not just write old pixels into the deeper
// mask.
TEST(SelectionUndo, AMaskOfTheOtherDepthComesBackInTheSavedDepth) {
  SelPage s;
  Ellipse(s);
  const std::vector<uint32_t> shape = s.Mask();
  s.history.AddItem(s.Record([](SelPage &t) { t.area->SelectRect(&t.view, UCRect(150, 150, 200, 200), SELECT_ADD, 1, 0); }));
  ASSERT_EQ(s.area->GetOffscreen(0)->GetBitCount(), 8);
  s.history.Undo(&s.view, 0);
  EXPECT_EQ(s.area->GetOffscreen(0)->GetBitCount(), 1);
  EXPECT_EQ(s.area->GetLayer(0)->GetBitCount(), 1);
  EXPECT_EQ(s.Mask(), shape);
  s.history.Redo(&s.view, 0);
  EXPECT_EQ(s.area->GetOffscreen(0)->GetBitCount(), 8);
}

// The three steps add up to (2, 3), and the history must hold them as a single item.
TEST(SelectionUndo, MovesMergeIntoOneStepAndReportTheSelection) {
  for (int colored : {0, 1}) {
    SelPage s;
    ASSERT_NE(QVMain::GetMain(), nullptr);
    QVMain::GetMain()->m_colorSelectArea = colored;
    Ellipse(s);
    // Reaches 10 pixels beyond the ellipse's rectangle on each side, so the mask shifted by (2, 3)
    // still lies inside the compared region.
    const UCRect look(10, 20, 130, 100);
    const std::vector<uint32_t> start = s.OnPage(look);
    for (const UCPoint step : {UCPoint(3, 0), UCPoint(0, 4), UCPoint(-1, -1)}) {
      auto *move = new CDoItemMoveSelectArea(s.handler);
      move->Begin(s.area);
      move->Move(step);
      // Move tells the record about the step; the layer itself is shifted here, before End.
      s.area->GetLayer(0)->OffsetOffset(step);
      ASSERT_EQ(move->End(s.area), 1);
      s.history.AddItem(move);
    }
    EXPECT_EQ(s.history.GetCount(), 1);
    CDoItemMoveSelectArea back(s.handler);
    back.Move(UCPoint(2, 2));
    // The two steps cancel to (0, 0), so End answers 0: there is nothing worth recording.
    back.Move(UCPoint(-2, -2));
    EXPECT_EQ(back.End(s.area), 0);

    const std::vector<uint32_t> moved = s.OnPage(look);
    ASSERT_NE(moved, start);
    // Undone through the item rather than the history, so that the flags in the report can be
    // read.
    CDoItem *step = s.history.GetItem(0);
    UNDO_REPORT report;
    step->Undo(report);
    EXPECT_EQ(s.OnPage(look), start);
    // With coloured selection display on, the report carries 0x2 in addition to 0x40.
    EXPECT_EQ(report.flags, colored ? 0x42u : 0x40u);
    step->Redo(report);
    EXPECT_EQ(s.OnPage(look), moved);
    // The setting belongs to the shared QVMain object, so it is put back for whatever runs next.
    QVMain::GetMain()->m_colorSelectArea = 0;
  }
}

}  // namespace
