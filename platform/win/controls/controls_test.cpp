/*
 * Exercises the window controls through Win32 calls, injected mouse input and focus changes, then
 * checks return values, WM_COMMAND notifications and painted pixels. Each test places its windows
 * or drawing in a fresh Parent, whose window procedure gathers the commands that the controls
 * send. Injected clicks are followed by pump, so that they are dispatched before a result is read.
 * Focus tests count pixels of the text colour before and after a focus change, because labels and
 * rows may already use that colour. The gathered commands are shared by all Parent objects, so
 * only one should be alive at a time.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/win/windows.h"
#include "platform/win/windriver.h"

namespace {

// Owns one top-level popup and its window class for the length of a scope. The class name is
// fixed, so the destructor has to free it before the next Parent registers it again.
struct Parent {
  HWND hwnd;
  // Static because the window procedure below is a lambda without captures, which is what lets it
  // convert to a WNDPROC; it has no object to reach.
  static inline std::vector<WPARAM> commands;
  Parent() {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpszClassName = "QvControlsParent";
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
      if (m == WM_COMMAND) commands.push_back(w);
      return DefWindowProcA(h, m, w, l);
    };
    RegisterClassExA(&wc);
    // A popup without a border at the screen's origin makes screen points equal client points, so
    // the same numbers serve for clicks and for child positions. Without WS_CLIPCHILDREN its
    // device context also covers the children, which the pixel checks need.
    hwnd = CreateWindowExA(0, "QvControlsParent", "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr,
                           nullptr, nullptr);
    // The list outlives each Parent, so commands left by an earlier test are dropped here.
    commands.clear();
  }
  ~Parent() {
    // The window goes first, taking its children with it: a class cannot be unregistered while a
    // window of it exists.
    DestroyWindow(hwnd);
    UnregisterClassA("QvControlsParent", nullptr);
  }
};

// Empties the thread's message queue and returns at once when nothing is left. It does not
// translate key messages, so no WM_CHAR would arise from key presses here.
void pump() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
}

TEST(Controls, ScrollInfoClampsToTheRangeAndPage) {
  Parent p;
  HWND sb = CreateWindowExA(0, "SCROLLBAR", "", WS_CHILD | WS_VISIBLE | SBS_VERT, 0, 0, 17, 100, p.hwnd,
                            reinterpret_cast<HMENU>(5), nullptr, nullptr);
  ASSERT_TRUE(sb);
  // The highest position is nMax - nPage + 1, here 99 - 10 + 1 = 90, so the requested 95 comes
  // back as 90.
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 95, 0};
  EXPECT_EQ(SetScrollInfo(sb, SB_CTL, &si, TRUE), 90);  // the last page starts at 90
  SCROLLINFO got{sizeof got, SIF_ALL, 0, 0, 0, 0, 0};
  ASSERT_TRUE(GetScrollInfo(sb, SB_CTL, &got));
  EXPECT_EQ(got.nMin, 0);
  EXPECT_EQ(got.nMax, 99);
  EXPECT_EQ(got.nPage, 10u);
  EXPECT_EQ(got.nPos, 90);
  // The return value is the position before the call, still 90; the new one, -5, is raised to the
  // minimum 0.
  EXPECT_EQ(SetScrollPos(sb, SB_CTL, -5, FALSE), 90);
  EXPECT_EQ(GetScrollPos(sb, SB_CTL), 0);
  // SIF_PAGE alone leaves the range at 0 to 99, which holds 99 - 0 + 1 = 100 positions, so a page
  // of 500 is cut to 100.
  SCROLLINFO big{sizeof big, SIF_PAGE, 0, 0, 500, 0, 0};
  SetScrollInfo(sb, SB_CTL, &big, FALSE);
  GetScrollInfo(sb, SB_CTL, &got);
  EXPECT_EQ(got.nPage, 100u);  // no page larger than the range
  EXPECT_TRUE(EnableScrollBar(sb, SB_CTL, ESB_DISABLE_BOTH));
  UpdateWindow(p.hwnd);
}

TEST(Controls, ButtonsKeepTheirCheckAndNotifyTheirParent) {
  Parent p;
  // Window class names ignore case, which the lower-case name here exercises. For a child window
  // the menu argument carries the control's id, which later appears in WM_COMMAND.
  HWND a = CreateWindowExA(0, "button", "A", WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, 0, 0, 60, 19, p.hwnd,
                           reinterpret_cast<HMENU>(11), nullptr, nullptr);
  HWND b = CreateWindowExA(0, "Button", "B", WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, 0, 20, 60, 19, p.hwnd,
                           reinterpret_cast<HMENU>(12), nullptr, nullptr);
  HWND c = CreateWindowExA(0, "Button", "C", WS_CHILD | WS_VISIBLE | WS_GROUP | BS_CHECKBOX, 0, 40, 60, 19, p.hwnd,
                           reinterpret_cast<HMENU>(13), nullptr, nullptr);
  // Each new child goes first in the sibling order, so C's group holds C, B and A; D, before it, keeps
  // its check.
  HWND d = CreateWindowExA(0, "Button", "D", WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, 0, 60, 60, 19, p.hwnd,
                           reinterpret_cast<HMENU>(14), nullptr, nullptr);
  SendMessageA(d, BM_SETCHECK, BST_CHECKED, 0);
  SendMessageA(a, BM_SETCHECK, BST_CHECKED, 0);
  // The point (5, 25) lies in B, which spans y 20 to 38, and (5, 45) lies in C, which spans 40 to
  // 58.
  winInjectMouseButton(VK_LBUTTON, true, POINT{5, 25});
  winInjectMouseButton(VK_LBUTTON, false, POINT{5, 25});
  winInjectMouseButton(VK_LBUTTON, true, POINT{5, 45});
  winInjectMouseButton(VK_LBUTTON, false, POINT{5, 45});
  pump();
  EXPECT_EQ(SendMessageA(a, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(SendMessageA(b, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(SendMessageA(c, BM_GETCHECK, 0, 0), BST_UNCHECKED);  // a plain check box leaves it to its owner
  EXPECT_EQ(SendMessageA(d, BM_GETCHECK, 0, 0), BST_CHECKED);
  // The low word is the control's id and the high word the notification code. Comparing the whole
  // list also proves that the BM_SETCHECK messages above notified nobody.
  EXPECT_EQ(Parent::commands, (std::vector<WPARAM>{MAKEWPARAM(12, BN_CLICKED), MAKEWPARAM(13, BN_CLICKED)}));
  // A press released outside the button is no click.
  winInjectMouseButton(VK_LBUTTON, true, POINT{5, 45});
  // The press lands in C but the release at (150, 90) is over no button, so the count stays at the
  // two earlier clicks.
  winInjectMouseButton(VK_LBUTTON, false, POINT{150, 90});
  pump();
  EXPECT_EQ(Parent::commands.size(), 2u);
  // Two quick clicks on a check box are two clicks, not one and a double-click it drops.
  Parent::commands.clear();
  // Both clicks are injected at one point before any pumping, so that the second can count as a
  // double-click.
  for (int i = 0; i < 2; ++i) {
    winInjectMouseButton(VK_LBUTTON, true, POINT{5, 45});
    winInjectMouseButton(VK_LBUTTON, false, POINT{5, 45});
  }
  pump();
  EXPECT_EQ(Parent::commands, (std::vector<WPARAM>{MAKEWPARAM(13, BN_CLICKED), MAKEWPARAM(13, BN_CLICKED)}));
  UpdateWindow(p.hwnd);
}

TEST(Controls, ARadioInsideAGroupBoxTakesItsClickAndShowsThrough) {
  Parent p;
  HWND radio = CreateWindowExA(0, "Button", "R", WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, 10, 20, 60, 19, p.hwnd,
                               reinterpret_cast<HMENU>(21), nullptr, nullptr);
  // Made last, the frame lies above the radio, as a template may order them.
  HWND group = CreateWindowExA(0, "Button", "Group", WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 0, 0, 150, 60, p.hwnd,
                               reinterpret_cast<HMENU>(20), nullptr, nullptr);
  ASSERT_TRUE(radio && group);
  // The point lies inside both windows: the radio covers x 10 to 69 and y 20 to 38, the frame x 0
  // to 149 and y 0 to 59.
  winInjectMouseButton(VK_LBUTTON, true, POINT{15, 29});
  winInjectMouseButton(VK_LBUTTON, false, POINT{15, 29});
  pump();
  EXPECT_EQ(SendMessageA(radio, BM_GETCHECK, 0, 0), BST_CHECKED) << "the frame lets the click through";
  EXPECT_EQ(Parent::commands, (std::vector<WPARAM>{MAKEWPARAM(21, BN_CLICKED)}));
  InvalidateRect(p.hwnd, nullptr, TRUE);
  // RDW_UPDATENOW paints before the call returns, so the pixel can be read without pumping.
  RedrawWindow(p.hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  HDC dc = GetDC(p.hwnd);
  // The radio's mark, in the middle of its box, is not painted over by the frame.
  EXPECT_EQ(GetPixel(dc, 10 + 6, 20 + 9), GetSysColor(COLOR_BTNTEXT));
  ReleaseDC(p.hwnd, dc);
  // A click on the frame's own empty inside goes to the dialog under it.
  winInjectMouseButton(VK_LBUTTON, true, POINT{120, 40});
  winInjectMouseButton(VK_LBUTTON, false, POINT{120, 40});
  pump();
  EXPECT_EQ(Parent::commands.size(), 1u);
}

// Pixels of the colour in the parent's rectangle, painted afresh.
int countColour(HWND parent, RECT r, COLORREF c) {
  // Repainting the parent and its children first makes the count reflect the present state instead
  // of pixels left from an earlier one.
  RedrawWindow(parent, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  HDC dc = GetDC(parent);
  int n = 0;
  // The right and bottom edges are excluded, so a rectangle such as {9, 11, 10, 12} tests the
  // single pixel (9, 11).
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) n += GetPixel(dc, x, y) == c;
  ReleaseDC(parent, dc);
  return n;
}

TEST(Controls, ATickedBoxShowsATickAndTheFocusShowsOnBoxesAndLists) {
  Parent p;
  HWND box = CreateWindowExA(0, "Button", "Keep", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 0, 0, 80, 19, p.hwnd,
                             reinterpret_cast<HMENU>(31), nullptr, nullptr);
  HWND list = CreateWindowExA(0, "ListBox", "", WS_CHILD | WS_VISIBLE, 100, 0, 90, 60, p.hwnd,
                              reinterpret_cast<HMENU>(32), nullptr, nullptr);
  HWND other = CreateWindowExA(0, "Button", "Other", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0, 70, 80, 24, p.hwnd,
                               reinterpret_cast<HMENU>(33), nullptr, nullptr);
  ASSERT_TRUE(box && list && other);
  SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("one"));
  SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("two"));
  SendMessageA(box, BM_SETCHECK, BST_CHECKED, 0);
  // Focus is parked on the third control so that the counts taken below hold no focus dots from
  // the box or the list.
  SetFocus(other);
  pump();
  // The 13-pixel box lies at the left, 3 pixels down: a tick leaves its lower right corner white.
  const RECT inside{1, 4, 12, 15};
  const COLORREF ink = GetSysColor(COLOR_BTNTEXT), paper = GetSysColor(COLOR_WINDOW);
  EXPECT_GT(countColour(p.hwnd, inside, ink), 8);
  EXPECT_EQ(countColour(p.hwnd, RECT{9, 11, 10, 12}, paper), 1) << "a filled square, not a tick";
  EXPECT_EQ(countColour(p.hwnd, RECT{3, 6, 4, 7}, paper), 1);
  // Focus: a dotted frame around the box's label, and around the list's row.
  const COLORREF dots = GetSysColor(COLOR_WINDOWTEXT);
  // The label area starts at x 14, just past the 13-pixel box, which keeps the tick out of the
  // count.
  const RECT label{14, 0, 80, 19}, rows{100, 0, 190, 60};
  const int labelBefore = countColour(p.hwnd, label, dots), rowsBefore = countColour(p.hwnd, rows, dots);
  SetFocus(box);
  pump();
  EXPECT_GT(countColour(p.hwnd, label, dots), labelBefore + 10);
  SetFocus(list);
  pump();
  // Exact equality is wanted here: once the list has the focus, not one dot may remain around the
  // box's label.
  EXPECT_EQ(countColour(p.hwnd, label, dots), labelBefore);
  EXPECT_GT(countColour(p.hwnd, rows, dots), rowsBefore + 20);
  SendMessageA(list, LB_SETCURSEL, 1, 0);
  pump();
  EXPECT_GT(countColour(p.hwnd, rows, dots), rowsBefore + 20);
  // And on a push button.
  const RECT face{0, 70, 80, 94};
  const int faceBefore = countColour(p.hwnd, face, dots);
  SetFocus(other);
  pump();
  EXPECT_GT(countColour(p.hwnd, face, dots), faceBefore + 20);
}

// Every kind of list shows the focus also where nothing marks an item as focused, and shows nothing more
// without it.
TEST(Controls, EveryKindOfListShowsTheFocus) {
  // One table row: the name identifies a failing case, the style is added to the common child
  // styles, and fill puts in the content. The fill lambdas capture nothing, so they convert to
  // plain function pointers.
  struct Case {
    const char *name;
    const char *className;
    DWORD style;
    void (*fill)(HWND);
  } cases[] = {
      {"empty list box", "ListBox", 0, [](HWND) {}},
      {"owner-drawn list box", "ListBox", LBS_OWNERDRAWFIXED | LBS_HASSTRINGS,
       [](HWND h) {
         // Parent handles no WM_DRAWITEM itself, so this case wants the focus shown even though
         // the owner adds no drawing of its own.
         SendMessageA(h, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("one"));
         SendMessageA(h, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("two"));
       }},
      {"list view with a selection but no focused item", WC_LISTVIEWA, LVS_REPORT | LVS_SHOWSELALWAYS,
       [](HWND h) {
         LVCOLUMNA c{};
         c.mask = LVCF_TEXT | LVCF_WIDTH;
         c.pszText = const_cast<char *>("Name");
         c.cx = 150;
         SendMessageA(h, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&c));
         for (const char *t : {"one", "two"}) {
           LVITEMA it{};
           it.mask = LVIF_TEXT;
           // An index far beyond the item count appends, which keeps the items in the order "one",
           // "two".
           it.iItem = 1 << 20;
           it.pszText = const_cast<char *>(t);
           SendMessageA(h, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&it));
         }
         LVITEMA sel{};
         // The mask names only the selected state, so the item at index 1 becomes selected without
         // also becoming the focused one.
         sel.stateMask = LVIS_SELECTED;
         sel.state = LVIS_SELECTED;
         SendMessageA(h, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&sel));
       }},
      {"empty list view", WC_LISTVIEWA, LVS_ICON, [](HWND) {}},
      {"tree whose selection always shows", WC_TREEVIEWA, TVS_SHOWSELALWAYS,
       [](HWND h) {
         HTREEITEM first = nullptr;
         for (const char *t : {"one", "two"}) {
           TVINSERTSTRUCTA in{TVI_ROOT, TVI_LAST, {}};
           in.item.mask = TVIF_TEXT;
           in.item.pszText = const_cast<char *>(t);
           auto *item = reinterpret_cast<HTREEITEM>(SendMessageA(h, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&in)));
           // Keeps the handle of "one", since a tree item is selected by handle and not by index.
           if (!first) first = item;
         }
         SendMessageA(h, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(first));
       }},
      {"empty tree", WC_TREEVIEWA, 0, [](HWND) {}},
      {"drop-down list", "ComboBox", CBS_DROPDOWNLIST,
       [](HWND h) {
         SendMessageA(h, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("one"));
         SendMessageA(h, CB_SETCURSEL, 0, 0);
       }},
      {"tabs", "SysTabControl32", 0,
       [](HWND h) {
         for (const char *t : {"One", "Two"}) {
           TCITEMA item{};
           item.mask = TCIF_TEXT;
           item.pszText = const_cast<char *>(t);
           // Index 9 is past the end, so each tab is appended.
           SendMessageA(h, TCM_INSERTITEMA, 9, reinterpret_cast<LPARAM>(&item));
         }
       }},
  };
  const COLORREF dots = GetSysColor(COLOR_WINDOWTEXT);
  for (const Case &c : cases) {
    // Made inside the loop, so each case gets an empty window and the previous control is gone
    // before the next takes the same place and id.
    Parent p;
    HWND h = CreateWindowExA(0, c.className, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | c.style, 10, 10, 180, 80, p.hwnd,
                             reinterpret_cast<HMENU>(40), nullptr, nullptr);
    ASSERT_TRUE(h) << c.name;
    c.fill(h);
    // The parent takes the focus for the baseline count, which then holds only text and selection
    // in the dots' colour.
    SetFocus(p.hwnd);
    pump();
    const RECT area{10, 10, 190, 90};
    const int without = countColour(p.hwnd, area, dots);
    SetFocus(h);
    pump();
    EXPECT_GT(countColour(p.hwnd, area, dots), without + 20) << c.name;
    SetFocus(p.hwnd);
    pump();
    // The count must return exactly to the baseline, so a frame that is drawn but not erased
    // fails.
    EXPECT_EQ(countColour(p.hwnd, area, dots), without) << c.name << ": the focus left something behind";
  }
}

TEST(Controls, ScrollDCMovesPixelsAndReportsWhatItUncovered) {
  Parent p;
  HDC dc = GetDC(p.hwnd);
  RECT all{0, 0, 20, 10};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  SetPixel(dc, 5, 5, RGB(255, 0, 0));
  // ScrollDC fills an existing region, so an empty one is made first; the test owns it and deletes
  // it at the end.
  HRGN upd = CreateRectRgn(0, 0, 0, 0);
  RECT ur;
  // Moving by (3, -2) takes the red pixel from (5, 5) to (8, 3). It uncovers columns 0 to 2 and
  // rows 8 and 9, an L shape whose bounding box is the whole 20 by 10 area.
  ASSERT_TRUE(ScrollDC(dc, 3, -2, &all, &all, upd, &ur));
  EXPECT_EQ(GetPixel(dc, 8, 3), RGB(255, 0, 0));
  EXPECT_EQ(ur, (RECT{0, 0, 20, 10}));
  EXPECT_TRUE(PtInRegion(upd, 1, 1));   // the left strip
  EXPECT_TRUE(PtInRegion(upd, 10, 9));  // the bottom strip
  // The point (10, 3) is in neither strip, which tells the true region from its bounding box.
  EXPECT_FALSE(PtInRegion(upd, 10, 3));
  DeleteObject(upd);
  ReleaseDC(p.hwnd, dc);
}

}  // namespace
