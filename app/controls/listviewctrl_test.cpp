/*
 * Two tests drive a real list view, created as the child of a plain popup window, through the
 * wrapper and read back what the control then holds. The first follows item data through a sort, a
 * change of view and a drag image; the second turns check boxes through the wrapper, the space key
 * and a click. Input is sent straight to the control with SendMessageA, so no message loop is
 * needed and a result can be read at once.
 */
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
  // The control passes the compare function the items' data words, not their indexes. The values
  // 3, 1, 2 sort to b, c, a, which is why b is expected at 0 and a at 2.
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
  // Attach hands the new image list to the wrapper, whose destructor destroys it at the end of the
  // test.
  drag.Attach(list.CreateDragImage(2, corner));
  EXPECT_EQ(drag.GetImageCount(), 1);
  EXPECT_EQ(list.SetExtendedStyle(LVS_EX_CHECKBOXES, LVS_EX_CHECKBOXES), 0u);
  EXPECT_EQ(list.GetItemState(0, LVIS_STATEIMAGEMASK), INDEXTOSTATEIMAGEMASK(1));
  DestroyWindow(parent);
}

// The check state reads the state image less one; the box turns by a click on it and by the space key.
TEST(ListViewCtrl, CheckStatesReadAndSetAndTurnByClickAndSpace) {
  HWND parent = CreateWindowExA(0, "Static", "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
  UCWListViewCtrl list;
  ASSERT_TRUE(list.Create(parent, 0, 0, 300, 200, WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, 5));
  list.InsertColumn(-1, "Name", 200);
  for (int i = 0; i < 3; ++i) list.InsertItem(-1, "row", 0, i);
  EXPECT_EQ(list.GetCheckState(0), -1) << "no check boxes yet";
  list.SetExtendedStyle(LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
  EXPECT_EQ(list.GetCheckState(0), 0);
  for (int checked : {1, 0, 1}) {
    ASSERT_TRUE(list.SetCheckState(2, checked));
    EXPECT_EQ(list.GetCheckState(2), checked);
  }
  EXPECT_EQ(list.GetCheckState(1), 0) << "only the item asked for";

  // The space key turns the focused item's box.
  list.SetItemState(1, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
  SendMessageA(list, WM_KEYDOWN, VK_SPACE, 0);
  EXPECT_EQ(list.GetCheckState(1), 1);
  SendMessageA(list, WM_KEYDOWN, VK_SPACE, 0);
  EXPECT_EQ(list.GetCheckState(1), 0);
  // A click on the box turns it.
  RECT row;
  ASSERT_TRUE(list.GetItemRect(0, row, LVIR_BOUNDS));
  POINT box{row.left, (row.top + row.bottom) / 2};
  UINT flags = 0;
  // Step right from the row's left edge until the hit test reports the state icon of item 0; the
  // break keeps box on that pixel for the click below.
  for (; box.x < row.left + 30; ++box.x)
    if (list.HitTest(box, &flags) == 0 && flags == LVHT_ONITEMSTATEICON) break;
  ASSERT_EQ(flags, UINT{LVHT_ONITEMSTATEICON});
  SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(box.x, box.y));
  SendMessageA(list, WM_LBUTTONUP, 0, MAKELPARAM(box.x, box.y));
  EXPECT_EQ(list.GetCheckState(0), 1);
  DestroyWindow(parent);
}

}  // namespace listviewctrl_test
