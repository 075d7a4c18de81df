#include "app/controls/listviewctrl.h"

#include <gtest/gtest.h>

namespace listviewctrl_test {

struct Record {
  int value;
};

TEST(ListViewCtrl, ItemsCarryTheirRecordsThroughSortsAndViews) {
  HWND parent = CreateWindowExA(0, "Static", "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
  UCWListViewCtrl list;
  ASSERT_TRUE(list.Create(parent, 0, 0, 300, 200, WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHAREIMAGELISTS, 0, 5));
  EXPECT_EQ(list.InsertColumn(-1, "Name", 150), 0);
  EXPECT_EQ(list.InsertColumn(-1, "Size", 80), 1);
  Record a{3}, b{1}, c{2};
  for (Record *r : {&a, &b, &c}) list.InsertItem(-1, "x", 0, reinterpret_cast<LPARAM>(r));
  ASSERT_TRUE(list.SortItems(
      [](LPARAM x, LPARAM y, LPARAM) {
        return reinterpret_cast<Record *>(x)->value - reinterpret_cast<Record *>(y)->value;
      },
      0));
  EXPECT_EQ(reinterpret_cast<Record *>(list.GetItemParam(0)), &b);
  EXPECT_EQ(reinterpret_cast<Record *>(list.GetItemParam(2)), &a);
  EXPECT_EQ(list.GetItemParam(9), 0);
  list.SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  EXPECT_EQ(list.GetNextItem(-1, LVNI_FOCUSED), 1);
  EXPECT_EQ(list.GetSelectedCount(), 1);
  list.SetView(LVS_LIST);
  EXPECT_EQ(list.GetView(), DWORD{LVS_LIST});
  RECT r;
  ASSERT_TRUE(list.GetItemRect(2, r, LVIR_LABEL));
  EXPECT_EQ(list.HitTest(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}), 2);
  POINT corner{};
  UCWImageList drag;
  drag.Attach(list.CreateDragImage(2, corner));
  EXPECT_EQ(drag.GetImageCount(), 1);
  EXPECT_EQ(list.SetExtendedStyle(LVS_EX_CHECKBOXES, LVS_EX_CHECKBOXES), 0u);
  EXPECT_EQ(list.GetItemState(0, LVIS_STATEIMAGEMASK), INDEXTOSTATEIMAGEMASK(1));
  DestroyWindow(parent);
}

}  // namespace listviewctrl_test
