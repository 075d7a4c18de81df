/*
 * Opens the popup list from a button in a parent window and checks its layout, a choice, the ways
 * to leave it and its place near the monitor's lower edge. The choice is sent directly as
 * WM_COMMAND, while the focus and key steps run Pump before their results are checked.
 */
#include "app/controls/buttonpopuplist.h"

#include <gtest/gtest.h>

#include <string>

#include "app/controls/testsupport/buttonparent.h"

namespace {

class ButtonPopupList : public ::testing::Test {
 protected:
  // A failed ASSERT in here ends only this helper, not the test that called it. SetToolTip is what
  // creates the entries, even when the text is empty.
  void make(int x, int y, int entries, int current, bool texts) {
    ASSERT_TRUE(parent.Open(x, y, 200, 100));
    ASSERT_TRUE(button.Create(parent, 10, 40, 40, 24, WS_CHILD | WS_VISIBLE, 0, 7));
    for (int i = 0; i < entries; ++i) button.SetToolTip(texts ? ("entry " + std::to_string(i)).c_str() : "", i);
    button.SetValue(current, 0);
    button.OpenPopupList();
    ASSERT_NE(button.GetPopupList(), nullptr);
  }
  HWND popup() { return reinterpret_cast<UCWindow &>(*button.GetPopupList()); }
  RECT rectOf(HWND w) {
    RECT r;
    GetWindowRect(w, &r);
    return r;
  }
  // Declared before the button, so it is destroyed after it.
  QvButtonParent parent;
  UCWFlatButton button{UCWFB_POPUPLIST};
};

TEST_F(ButtonPopupList, TheCurrentItemLiesOverTheOwnerAndIsChecked) {
  make(100, 100, 5, 2, true);
  UCWButtonPopupList &list = *button.GetPopupList();
  ASSERT_EQ(list.GetItemCount(), 5);
  const RECT owner = rectOf(button), third = rectOf(*list.GetItem(2)), whole = rectOf(popup());
  EXPECT_EQ(third.left, owner.left);
  EXPECT_EQ(third.top, owner.top);
  EXPECT_EQ(list.GetItem(2)->GetCheck(), 1);
  EXPECT_EQ(list.GetItem(1)->GetCheck(), 0);
  const int by = GetSystemMetrics(SM_CYDLGFRAME);
  EXPECT_EQ(whole.top, owner.top - 2 * (24 + 2) - by);  // two items above
  EXPECT_EQ(whole.bottom - whole.top, 5 * 26 - 2 + 2 * by);
  EXPECT_GT(third.right - third.left, 40 + 10);  // the widest caption widens every item
  // Choosing the fourth item makes it current and tells the owner's parent.
  SendMessageA(popup(), WM_COMMAND, MAKEWPARAM(4, 0), reinterpret_cast<LPARAM>(static_cast<HWND>(*list.GetItem(3))));
  // Command id 4 stands for index 3, as ids start at 1.
  EXPECT_EQ(button.GetValue(), 3);
  ASSERT_EQ(parent.commands.size(), 1u);
  EXPECT_EQ(parent.commands[0].id, 7);
  EXPECT_EQ(parent.commands[0].code, UCWFB_NOTIFY_POPUPLIST);
  EXPECT_FALSE(IsWindow(popup()));
}

TEST_F(ButtonPopupList, NoTextsGiveTheNarrowListAndLeavingItOrEscapeChoosesNothing) {
  make(100, 100, 3, 0, false);
  UCWButtonPopupList &list = *button.GetPopupList();
  const RECT item = rectOf(*list.GetItem(0));
  // Without captions only the owner's width and the fixed 10 pixels remain.
  EXPECT_EQ(item.right - item.left, 40 + 10);
  SetFocus(popup());
  SetFocus(parent);  // a click outside takes the focus
  QvButtonParent::Pump();
  EXPECT_FALSE(IsWindow(popup()));
  EXPECT_TRUE(parent.commands.empty());
  EXPECT_EQ(button.GetValue(), 0);

  button.OpenPopupList();
  ASSERT_TRUE(IsWindow(popup()));
  // Key input goes to the window with the focus, so the list must hold it before Escape is
  // injected.
  ASSERT_EQ(GetFocus(), popup());
  winInjectKey(VK_ESCAPE, true);
  winInjectKey(VK_ESCAPE, false);
  QvButtonParent::Pump();
  EXPECT_FALSE(IsWindow(popup()));
  EXPECT_TRUE(parent.commands.empty());
  EXPECT_EQ(button.GetValue(), 0);
}

TEST_F(ButtonPopupList, NearTheBottomOfTheMonitorItMovesUp) {
  // Five entries of 26 pixels less the last gap take 128, more than the 30 or fewer left below the
  // button's top at 1010 or lower.
  make(100, 1040 - 70, 5, 0, true);  // the default work area ends at 1040
  const RECT owner = rectOf(button), whole = rectOf(popup());
  EXPECT_EQ(whole.bottom, 1040);
  EXPECT_LT(whole.top, owner.top);
}

}  // namespace
