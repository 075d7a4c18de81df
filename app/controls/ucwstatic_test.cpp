/*
 * Checks the list box wrapper first with no window, where its calls must answer LB_ERR, and then
 * attached to a real list box.
 */
#include "app/controls/ucwstatic.h"

#include <gtest/gtest.h>

TEST(ListBoxWrapper, AnswersWhatTheListAnswersAndErrorsWithoutAWindow) {
  UCWListBox none;
  EXPECT_EQ(none.AddString("x"), LB_ERR);
  EXPECT_EQ(none.GetCurSel(), LB_ERR);
  EXPECT_EQ(none.SetItemData(0, 5), LB_ERR);

  HWND parent = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  HWND list = CreateWindowExA(0, "LISTBOX", "", WS_CHILD | static_cast<DWORD>(LBS_NOTIFY), 0, 0, 80, 80, parent, nullptr, nullptr, nullptr);
  ASSERT_TRUE(list);
  UCWListBox box;
  box.Attach(list);
  UCString cls;
  box.GetWndClassName(cls);
  EXPECT_STREQ(cls, "LISTBOX");
  EXPECT_EQ(box.GetCurSel(), LB_ERR);  // nothing selected yet
  EXPECT_EQ(box.AddString("first"), 0);
  EXPECT_EQ(box.AddString("second"), 1);
  // 0x20000 needs more than 16 bits, so a value cut to a word would come back as 0.
  EXPECT_EQ(box.SetItemData(1, 0x20000), LB_OKAY);
  // The list has two rows, so row 7 is refused.
  EXPECT_EQ(box.SetItemData(7, 1), LB_ERR);
  EXPECT_EQ(box.GetItemData(1), 0x20000);
  EXPECT_EQ(box.SetCurSel(1), 1);
  EXPECT_EQ(box.GetCurSel(), 1);
  EXPECT_EQ(box.GetCount(), 2);
  DestroyWindow(parent);
}
