/*
 * Drives a keyword list inside a parent window that records its notices, with Shift and the mouse
 * under the test's control. Clicks run through the list's own message handling, so the input that
 * ends a press has to be queued before the press is sent. The cases check toggling, notices,
 * scrolling and what is drawn and hit past the last item.
 */
#include "app/assistant/keywordlistview.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/controls/testsupport/buttonparent.h"
#include "platform/ulw/ulhooks.h"
#include "platform/win/windriver.h"

namespace {

// Records the keyword list's notices.
class NoticeParent : public QvButtonParent {
 public:
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override {
    if (msg == WM_NOTIFY && lParam) {
      const auto *n = reinterpret_cast<const KEYWORDLISTNOTIFY *>(lParam);
      notices.push_back({n->code, n->index});
      EXPECT_EQ(static_cast<int>(wParam), n->code);
      // The notice is answered here and does not reach the base class.
      result = 0;
      return TRUE;
    }
    return QvButtonParent::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
  }
  std::vector<std::pair<int, int>> notices;
};

bool g_shift = false;
int KeyState(int key) { return key == VK_SHIFT && g_shift ? 1 : 0; }

struct List : ::testing::Test {
  NoticeParent parent;
  CKeywordListViewObject list;
  void SetUp() override {
    // Shift is read from g_shift instead of the keyboard; TearDown takes the hook out so that
    // later tests do not see it.
    ulSetKeyStateProc(KeyState);
    g_shift = false;
    ASSERT_TRUE(parent.Open(100, 100, 400, 300));
  }
  void TearDown() override {
    ulSetKeyStateProc(nullptr);
    QvButtonParent::Pump();
  }
  void Make(std::initializer_list<const char *> texts, int width = 240, int height = 100) {
    const RECT r{10, 10, 10 + width, 10 + height};
    list.Create(parent, &r);
    ::ShowWindow(list, SW_SHOW);
    for (const char *t : texts) list.AddItem(t);
  }
  std::string States() const {
    std::string s;
    for (int i = 0; i < list.GetItemCount(); ++i) s += list.GetItem(i)->state ? '1' : '0';
    return s;
  }
  POINT Cell(int index) const {
    const RECT area = list.GetItemsRect();
    // Cell 4 of a list 240 wide lies at column 1, row 1: x = 80 + 40 = 120, y = 20 + 10 = 30, less
    // 20 for each row scrolled away.
    const int w = (area.right - area.left) / list.m_columns;
    POINT p{area.left + (index % list.m_columns) * w + w / 2,
            (index / list.m_columns - list.GetFirstRow()) * KEYWORDLIST_ROW_HEIGHT + 10};
    ::ClientToScreen(list, &p);
    return p;
  }
  // A press on one cell, the pointer moved through the others given, and the release on the last.
  void Drag(int from, std::vector<int> through) {
    const POINT start = Cell(from);
    ::SetCursorPos(start.x, start.y);
    // The button must be down before WM_LBUTTONDOWN arrives, or the polling loop would end at once
    // and count as a click.
    winInjectMouseButton(VK_LBUTTON, true, start);
    POINT end = start;
    for (int to : through) {
      end = Cell(to);
      winDriverQueuePolledInput([end] { ::SetCursorPos(end.x, end.y); });
    }
    // The release is queued as well, because SendMessageA returns only after the polling loop has
    // seen the button go up.
    winDriverQueuePolledInput([end] { winInjectMouseButton(VK_LBUTTON, false, end); });
    POINT client = start;
    ::ScreenToClient(list, &client);
    ::SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(client.x, client.y));
    winDriverClearPolledInput();
  }
  void Click(int index) { Drag(index, {}); }
};

TEST_F(List, APlainClickKeepsOneOnShiftAddsAndAnExclusiveItemStandsAlone) {
  Make({"A", "B", "C"});
  list.GetItem(0)->flags = CKeywordListView::ITEM::kExclusive;
  list.GetItem(0)->state = 1;
  // B replaces the exclusive A, Shift adds C, A clears both, B with Shift still clears A, and a
  // plain click on C replaces B.
  const struct {
    int index;
    bool shift;
    const char *states;
  } steps[] = {{1, false, "010"}, {2, true, "011"}, {0, false, "100"}, {1, true, "010"}, {2, false, "001"}};
  for (const auto &s : steps) {
    g_shift = s.shift;
    parent.notices.clear();
    Click(s.index);
    EXPECT_EQ(States(), s.states) << s.index << (s.shift ? " with Shift" : "");
    EXPECT_EQ(parent.notices, (std::vector<std::pair<int, int>>{{KEYWORDLIST_NOTIFY_SWITCHED, s.index}}));
  }
  // The only keyword on stays on, and nothing is told.
  parent.notices.clear();
  Click(2);
  EXPECT_EQ(States(), "001");
  EXPECT_TRUE(parent.notices.empty());
  EXPECT_EQ(list.SetItemState(2, 0, 1), 0);
}

TEST_F(List, AClickIsOnlyAReleaseOnThePressedCellAndActionCellsNeverToggle) {
  Make({"A", "B", "Edit..."});
  list.GetItem(2)->flags = CKeywordListView::ITEM::kAction;
  Drag(0, {1});
  EXPECT_EQ(States(), "000");
  EXPECT_TRUE(parent.notices.empty()) << "moved off before the release";
  Drag(0, {1, 0});
  EXPECT_EQ(States(), "100") << "moving back completes the click";
  parent.notices.clear();
  // Action cells do not change state, so the second click is told just like the first.
  Click(2);
  Click(2);
  EXPECT_EQ(States(), "100");
  EXPECT_EQ(parent.notices, (std::vector<std::pair<int, int>>{{2, 2}, {2, 2}}));
  EXPECT_EQ(list.SetItemState(2, 1, 1), 0);
}

TEST_F(List, RowsThatDoNotFitShowTheBarAndScrollByTheWheel) {
  // Seven items in 3 columns make 3 rows, and 40 pixels show 2.
  Make({"1", "2", "3", "4", "5", "6", "7"}, 240, 40);
  ASSERT_EQ(list.GetVisibleRowCount(), 2);
  HWND bar = ::GetDlgItem(list, KEYWORDLIST_SCROLLBAR_ID);
  ASSERT_TRUE(bar);
  EXPECT_TRUE(::IsWindowVisible(bar));
  EXPECT_EQ(list.GetItemsRect().right, 240 - ::GetSystemMetrics(SM_CXVSCROLL));
  // Three notches down ask for row 3, but 3 rows less 2 visible stop at row 1.
  for (int i = 0; i < 3; ++i) list.OnMouseWheel(POINT{5, 5}, -1, 0, 0, 0, 1);
  EXPECT_EQ(list.GetFirstRow(), 1) << "three rows, two shown";
  list.OnMouseWheel(POINT{5, 5}, 1, 0, 0, 0, 1);
  EXPECT_EQ(list.GetFirstRow(), 0);
  // Wider than its rows need: no bar, the whole width for the cells.
  list.DeleteAllItems();
  list.AddItem("one");
  EXPECT_FALSE(::IsWindowVisible(bar));
  EXPECT_EQ(list.GetItemsRect().right, 240);
  // A hidden bar makes ScrollBy return 0 without moving.
  EXPECT_EQ(list.ScrollBy(1), 0);
}

TEST_F(List, CellsPastTheLastItemShowOnlyTheirFace) {
  Make({"A", "B", "C", "D"}, 240, 40);
  QvButtonParent::Pump();
  HDC dc = ::GetDC(list);
  // The second row's third cell holds no item: its upper half is the plain white face.
  const COLORREF empty = ::GetPixel(dc, 200, 24);
  // In cells 80 wide and 20 high, this point lies in cell 3, which holds D, while (200, 24) lies
  // in cell 5, which holds nothing.
  const COLORREF hoverless = ::GetPixel(dc, 40, 24);
  ::ReleaseDC(list, dc);
  EXPECT_EQ(empty & 0xFFFFFF, RGB(255, 255, 255));
  EXPECT_EQ(list.HitTest(POINT{200, 24}), -1);
  EXPECT_EQ(hoverless & 0xFFFFFF, RGB(255, 255, 255));
}

}  // namespace
