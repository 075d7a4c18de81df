/*
 * Checks the record against a real page: build it, change the page, undo, and read the settings
 * back. The first test runs the page-mode bits through a table, the second follows the ditch, the
 * page size and the modify count through an undo and a redo.
 */
#include "app/history/doitempageinfo.h"

#include <gtest/gtest.h>

#include "app/history/testsupport/historypage.h"
#include "core/documents/qvpageinfo.h"

namespace {

TEST(CropMarkUndo, PageModeBitsFollowTheStoredMode) {
  struct Case {
    uint32_t stored, current, expected;
  } cases[] = {
      {0x1 | 0x10, 0x2 | 0x20 | 0x4, 0x1 | 0x10 | 0x4},  // margin edge back to size edge
      {0x2 | 0x20, 0x1 | 0x10, 0x2 | 0x20},
      {0x1, 0x1 | 0x10 | 0x8, 0x1 | 0x40 | 0x8},  // neither 0x10 nor 0x20 stored: 0x40
      {0x1 | 0x20, 0x1 | 0x40, 0x1 | 0x20},
      {0x0 | 0x10, 0x2 | 0x30 | 0x100, 0x2 | 0x10 | 0x100},  // nothing stored of 0x1 and 0x2: the page's stays
  };
  for (const Case &c : cases) {
    HistoryPage p;
    QVPageInfo *info = p.page->GetPageInfo();
    info->SetPageMode(c.stored);
    // The constructor copies the page at the stored mode, so the next line changes only the page.
    CDoItemPageInfo record(&p.handler);
    info->SetPageMode(c.current);
    UNDO_REPORT report;
    record.Undo(report);
    EXPECT_EQ(info->GetPageMode(), c.expected) << std::hex << c.stored << " over " << c.current;
    EXPECT_EQ(report.flags, 0x1u);
  }
}

TEST(CropMarkUndo, TheDitchWithoutDimensionIsZeroAndThePageSizeStays) {
  HistoryPage p;
  QVPageInfo *info = p.page->GetPageInfo();
  info->EnableDimension(1);
  info->SetTombowDitch(UCLength(5, 2));
  info->EnableDimension(0);
  const int modify = p.page->GetModifyCount();
  // The copy is taken with the dimension off, when the getter answers 0 for the ditch of 5. Undo
  // therefore writes 0 over the page's 7.
  CDoItemPageInfo record(&p.handler);
  info->EnableDimension(1);
  info->SetTombowDitch(UCLength(7, 2));
  const UCLength width(300, 2), height(400, 2);
  info->SetPageSize(width, height);
  const double resolution = info->GetBaseResolution();
  UNDO_REPORT report;
  record.Undo(report);
  EXPECT_EQ(info->IsEnableDimension(), 0);
  EXPECT_EQ(p.page->GetModifyCount(), modify - 1);
  EXPECT_EQ(info->GetWidth().GetAs(2), 300);
  EXPECT_EQ(info->GetHeight().GetAs(2), 400);
  EXPECT_EQ(info->GetBaseResolution(), resolution);
  info->EnableDimension(1);  // shows the ditch that was written
  EXPECT_EQ(info->GetTombowDitch().GetAs(2), 0);
  EXPECT_EQ(info->GetTombowDitch().GetUnit(), 2);
  info->EnableDimension(0);
  // The first undo copied the page with the dimension on and a ditch of 7, so both return.
  record.Redo(report);
  EXPECT_EQ(info->IsEnableDimension(), 1);
  EXPECT_EQ(info->GetTombowDitch().GetAs(2), 7);
  EXPECT_EQ(p.page->GetModifyCount(), modify);
}

}  // namespace
