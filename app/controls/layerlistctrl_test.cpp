/*
 * Checks how a layer list sorts its rows, answers the sort and view commands, builds a row's help
 * text and keeps thumbnails between draws. Fill loads the rows and then dates them, and Names
 * reads the resulting order back as plain strings to compare. The thumbnail test alone creates the
 * list's window, since it needs one to draw into a bitmap.
 */
#include "app/controls/layerlistctrl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/controls/testsupport/buttonparent.h"
#include "app/tools/toolparam.h"
#include "common/bitmap/ucbitmap.h"
#include "common/image/ucvoffscreenkinds.h"
#include "common/vmem/ucvirtualmemory.h"
#include "common/window/ucgdi.h"

namespace {

using LayerListWindow = CWThumbnailListCtrl<CLayerListCtrl>;

struct Row {
  const char *name;
  LONG date;
};

// The dates are written by position after SetItems, so the entries must still stand in the order
// of rows at that point. Call this before choosing a sort mode, as the sorting tests do.
void Fill(LayerListWindow &list, std::initializer_list<Row> rows) {
  std::vector<CLayerListCtrl::LAYERFILEINFO> records;
  for (const Row &r : rows) records.push_back(CLayerListCtrl::LAYERFILEINFO{r.name, {}, {}, nullptr});
  list.SetItems(records);
  int i = 0;
  for (const Row &r : rows) list.GetEntry(i++)->date = r.date;
}

std::vector<std::string> Names(LayerListWindow &list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.GetCount(); ++i) out.push_back(std::string(list.GetEntry(i)->name));
  return out;
}

TEST(LayerList, SortsByDateOrNameEitherWay) {
  struct Case {
    int sort;
    std::vector<std::string> order;
  } cases[] = {{LIST_SORT_DATE, {"b", "ABC", "abc", "c"}},
               {LIST_SORT_DATE | LIST_SORT_REVERSED, {"c", "abc", "ABC", "b"}},
               // Equal names are ordered by date.
               {LIST_SORT_NAME, {"ABC", "abc", "b", "c"}},
               {LIST_SORT_NAME | LIST_SORT_REVERSED, {"c", "b", "abc", "ABC"}}};
  for (const Case &c : cases) {
    LayerListWindow list;
    // By date this gives b 1000, ABC 2000, abc 3000, c 4000. By name, ABC and abc are equal
    // without regard to case, so their dates decide. Reversing turns the whole result round, ties
    // included, which puts abc before ABC.
    Fill(list, {{"c", 4000}, {"abc", 3000}, {"b", 1000}, {"ABC", 2000}});
    list.SetSortMode(c.sort, 0);
    EXPECT_EQ(Names(list), c.order) << c.sort;
  }
}

TEST(LayerList, SortCommandsKeepTheOtherHalfOfTheSortWord) {
  LayerListWindow list;
  Fill(list, {{"a", 1}, {"b", 2}});
  list.SetSortMode(LIST_SORT_DATE | LIST_SORT_REVERSED, 0);
  // The kind changes from date to name while the reversed bit stays; 45111 then flips only that
  // bit, and 45108 changes only the kind.
  EXPECT_EQ(list.OnCommand(45109), 1);
  EXPECT_EQ(list.GetSortKind(), LIST_SORT_NAME | LIST_SORT_REVERSED);
  EXPECT_EQ(list.OnCommand(45111), 1);
  EXPECT_EQ(list.GetSortKind(), LIST_SORT_NAME);
  EXPECT_EQ(list.OnCommand(45108), 1);
  EXPECT_EQ(list.GetSortKind(), LIST_SORT_DATE);
  EXPECT_EQ(list.OnCommand(45103), 1);
  EXPECT_EQ(list.GetViewMode(), 0x10);
  // An id that is neither a sort nor a view command is answered with 0.
  EXPECT_EQ(list.OnCommand(45110), 0);
}

TEST(LayerList, TheHelpTextIsTheDateThenTheName) {
  LayerListWindow list;
  Fill(list, {{"Sky", 86400 * 400}});
  UCString help, date;
  ASSERT_TRUE(list.GetItemHelp(help, 0));
  // The expected date goes through the same formatter, so the check does not depend on how a date
  // is written out.
  UCTime::GetTimeFormatedString(list.GetEntry(0)->date, date);
  EXPECT_EQ(std::string(help), std::string(date) + "  Sky");
  // With a lead row, index 0 is no longer a layer and has no help; the first record moves to index
  // 1, as the calls below expect.
  list.m_hasLead = 1;
  EXPECT_FALSE(list.GetItemHelp(help, 0));
  EXPECT_FALSE(list.GetItemHelp(help, -1));
  // A row without a readable file is dated now.
  std::vector<CLayerListCtrl::LAYERFILEINFO> records{{"gone", {}, {}, nullptr}};
  records[0].path = "/nonexistent/file.itp";
  list.SetItems(records);
  UCTime before;
  // The clock is read before the help is asked for, and the row's date must not be earlier than
  // this reading.
  before.GetTime();
  ASSERT_TRUE(list.GetItemHelp(help, 1));
  EXPECT_GE(UCTime::CompareTime(list.GetEntry(1)->date, before), 0);
  CLayerListCtrl::LAYERFILEINFO record;
  list.SetSelected(1);
  ASSERT_TRUE(list.GetSelectedInfo(record));
  EXPECT_EQ(std::string(record.name), "gone");
  // Index 5 is past the last row, so there is no record to hand out.
  list.SetSelected(5);
  EXPECT_FALSE(list.GetSelectedInfo(record));
}

TEST(LayerList, ThumbnailsAreMadeAgainForANewView) {
  QvButtonParent parent;
  ASSERT_TRUE(parent.Open(100, 100, 300, 300));
  // The virtual memory is shared by the whole process, so it is created only if nothing has done
  // so yet.
  if (!ucGetVirtualMemory()->IsCreated()) ucGetVirtualMemory()->Create(16u << 20, static_cast<const char *>(nullptr), 0);
  LayerListWindow list;
  std::vector<CLayerListCtrl::LAYERFILEINFO> records;
  for (int i = 0; i < 3; ++i) {
    auto *image = new UCVOffscreen24Bit;
    image->Create(ucGetVirtualMemory(), 40, 40, 72.0);
    records.push_back(CLayerListCtrl::LAYERFILEINFO{"layer", {}, {}, image});
  }
  list.SetItems(records);
  list.m_viewMode = 0x10;
  ASSERT_TRUE(list.Create(parent, WS_CHILD | WS_VISIBLE, 0, 5, "", 0, 0, 260, 260));
  UCBitmap screen;
  screen.Create(list, 260, 260, 32, 1);
  UCGdi *gdi = screen.GetGDI(list);
  ASSERT_NE(gdi, nullptr);
  list.Draw(gdi, nullptr);
  for (int i = 0; i < 3; ++i) {
    ASSERT_NE(list.GetEntry(i)->thumbnail, nullptr);
    EXPECT_EQ(list.GetEntry(i)->thumbnail->GetWidth(), 66);
  }
  // Only the address is compared: a second draw in the same view must reuse the bitmap, while the
  // change to view 0x20 below must replace the 66 pixel wide thumbnails with 42 pixel ones.
  UCBitmap *kept = list.GetEntry(0)->thumbnail.get();
  list.Draw(gdi, nullptr);
  EXPECT_EQ(list.GetEntry(0)->thumbnail.get(), kept);
  list.SetViewMode(0x20, 0);
  list.Draw(gdi, nullptr);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(list.GetEntry(i)->thumbnail->GetWidth(), 42);
  // A fresh image is white, and so is its thumbnail.
  EXPECT_EQ(GetPixel(*gdi, 20, 20) & 0xFFFFFF, 0xFFFFFFu);
  screen.ReleaseGDI(gdi);
}

}  // namespace
