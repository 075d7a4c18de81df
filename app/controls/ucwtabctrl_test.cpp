/*
 * Tests the tab control's pages and the hyperlink control under a parent that reflects
 * notifications back to its children. The tab test inserts pages out of order, then selects by
 * call and by click and looks at which page is visible. The link tests send mouse messages
 * straight to the control, counting recorded launches and the owner drawing that reaches the
 * parent.
 */
#include "app/controls/ucwtabctrl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/controls/hyperlink.h"
#include "app/controls/testsupport/reflectingparent.h"
#include "platform/win/windriver.h"

namespace {

using Parent = QvReflectingParent;

void clickTab(HWND tab, int index) {
  RECT r{};
  SendMessageA(tab, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
  // Two pixels in from the corner lands inside the tab. The control then notifies its parent,
  // whose reflection brings the change back to the wrapper.
  SendMessageA(tab, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(static_cast<WORD>(r.left + 2), static_cast<WORD>(r.top + 2)));
}

TEST(TabPages, PagesFollowTheirTabsAndOnlyTheSelectedOneShows) {
  Parent p;
  UCWTabCtrl tabs;
  ASSERT_TRUE(tabs.Create(p.hwnd, 10, 20, 300, 200, WS_CHILD | WS_VISIBLE, 0, 5));
  const HWND a = p.page(), b = p.page(), c = p.page(), d = p.page(), first = p.page();
  ASSERT_EQ(tabs.InsertPage(a, "a", -1), 1);
  ASSERT_EQ(tabs.InsertPage(b, "b", -1), 1);
  ASSERT_EQ(tabs.InsertPage(c, "c", -1), 1);
  ASSERT_EQ(tabs.InsertPage(d, "d", -1), 1);  // the fourth of four
  EXPECT_EQ(tabs.GetPage(3), d);
  ASSERT_EQ(tabs.InsertPage(first, "first", 0), 1);
  ASSERT_EQ(tabs.InsertPage(nullptr, "none", 2), 1);
  // From a, b, c, d, inserting at 0 gives first, a, b, c, d; inserting the pageless tab at 2 then
  // pushes b, c and d one place on.
  const std::vector<HWND> order{first, a, nullptr, b, c, d};
  ASSERT_EQ(tabs.GetPageCount(), 6);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(tabs.GetPage(i), order[i]) << i;
  EXPECT_EQ(SendMessageA(tabs, TCM_GETITEMCOUNT, 0, 0), 6);

  // The page lies on the display area, in its parent's coordinates.
  RECT area;
  GetClientRect(tabs, &area);
  SendMessageA(tabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
  RECT placed;
  GetWindowRect(a, &placed);
  // GetWindowRect gives screen coordinates, so they are brought into the tab control's own before
  // the comparison.
  MapWindowPoints(nullptr, tabs, reinterpret_cast<POINT *>(&placed), 2);
  EXPECT_TRUE(EqualRect(&placed, &area));

  tabs.SetCurSel(3);
  EXPECT_EQ(SendMessageA(tabs, TCM_GETCURSEL, 0, 0), 3);
  for (int i = 0; i < 6; ++i)
    if (order[i]) {
      EXPECT_EQ(IsWindowVisible(order[i]) != 0, i == 3) << i;
    }
  clickTab(tabs, 1);
  EXPECT_TRUE(IsWindowVisible(a));
  EXPECT_FALSE(IsWindowVisible(b));
  // The tab without a page: every page hidden, none touched but those.
  clickTab(tabs, 2);
  EXPECT_EQ(SendMessageA(tabs, TCM_GETCURSEL, 0, 0), 2);
  for (HWND page : order)
    if (page) {
      EXPECT_FALSE(IsWindowVisible(page));
    }
  // Pages are hidden, not destroyed, when another tab is chosen.
  EXPECT_TRUE(IsWindow(a));
}

class HyperLink : public ::testing::Test {
 protected:
  void SetUp() override {
    // Launches are recorded instead of opening a browser.
    winDriverRecordShellExecute(true);
    hwnd = CreateWindowExA(0, "Static", "https://example.org/manual", WS_CHILD | WS_VISIBLE | SS_RIGHT, 20, 20, 200,
                           20, p.hwnd, nullptr, nullptr, nullptr);
    link.Attach(hwnd);
  }
  void TearDown() override { winDriverRecordShellExecute(false); }
  Parent p;
  HWND hwnd = nullptr;
  UCWHyperLink link;
};

TEST_F(HyperLink, BecomesOwnerDrawnAndOpensItsTextOrItsTarget) {
  const DWORD style = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
  // SS_RIGHT from creation lies within the type mask, so the owner-draw type has to replace it,
  // not be added to it.
  EXPECT_EQ(style & SS_TYPEMASK, DWORD{SS_OWNERDRAW});
  EXPECT_TRUE(style & SS_NOTIFY);
  SendMessageA(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  // A set target takes precedence over the window text, which served the first click.
  link.SetURL("https://example.org/other");
  SendMessageA(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  ASSERT_EQ(winDriverShellExecuteCount(), 2);
  EXPECT_STREQ(winDriverShellExecuteTarget(0), "https://example.org/manual");
  EXPECT_STREQ(winDriverShellExecuteTarget(1), "https://example.org/other");
  // TRUE tells the system that the link has set the cursor itself.
  EXPECT_EQ(SendMessageA(hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd), HTCLIENT), TRUE);
}

TEST_F(HyperLink, RepaintsOnHoverOnlyWhenEnabled) {
  UpdateWindow(p.hwnd);
  EXPECT_GE(p.draws, 1);
  for (bool enabled : {false, true}) {
    EnableWindow(hwnd, enabled);
    // Each round starts outside the link, and the pending painting is flushed before the counter
    // is cleared, so only the hover is counted.
    SendMessageA(hwnd, WM_MOUSELEAVE, 0, 0);
    UpdateWindow(p.hwnd);
    p.draws = 0;
    SendMessageA(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    UpdateWindow(p.hwnd);
    EXPECT_EQ(p.draws, enabled ? 1 : 0) << enabled;
    SendMessageA(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(6, 5));  // already hovering
    UpdateWindow(p.hwnd);
    // A second move within the link must not add a draw.
    EXPECT_EQ(p.draws, enabled ? 1 : 0) << enabled;
  }
}

}  // namespace
