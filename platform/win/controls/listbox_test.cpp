/*
 * Drives list boxes, combo boxes and buttons from the outside, by window messages and injected
 * input, and checks their answers, their notifications and the questions they put to their owner.
 * Most tests build a Host first: its window procedure logs into the globals g_notes, g_asked and
 * g_colours, and its constructor empties them. A test then creates child controls, often clears a
 * log just before the step it looks at, acts, and compares the log as a whole. Injected keys and
 * mouse input are followed by pumpAll before anything is checked, while SendMessageA takes effect
 * before it returns.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/win/windows.h"
#include "platform/win/windriver.h"

namespace {

// The whole wParam of each WM_COMMAND the host receives: the control's id in the low word, the
// notification code in the high word. Expected values are therefore built with MAKEWPARAM(id,
// code).
std::vector<WPARAM> g_notes;

// What the owner of an owner-drawn list is asked, one line per message.
std::vector<std::string> g_asked;
// What the host replies to WM_VKEYTOITEM and WM_CHARTOITEM. Host resets it to -1, so a value left
// by one test does not reach the next.
LRESULT g_keyAnswer = -1;
std::vector<UINT> g_colours;

// The id is printed as a signed number, so the id of a combo box's selection field reads -1
// instead of a huge unsigned value. Columns a message does not fill print as 0, which is why a
// deletion reads "delete 0 4 0".
std::string line(const char *what, UINT id, UINT a = 0, UINT b = 0) {
  return std::string(what) + " " + std::to_string(static_cast<int>(id)) + " " + std::to_string(a) + " " +
         std::to_string(b);
}

// Answers true when the message was one of the owner's questions, with the reply in r. False
// leaves the message to the default procedure, and r then stays as the caller set it.
bool recordOwnerMessage(UINT m, WPARAM w, LPARAM l, LRESULT &r) {
  switch (m) {
    case WM_MEASUREITEM: {
      // The height depends on the item's data so that tests can predict layouts: data 4, 2 and 6
      // give rows of 14, 12 and 16. A question that carries no item has data 0 and gets 10.
      auto *mi = reinterpret_cast<MEASUREITEMSTRUCT *>(l);
      mi->itemHeight = 10 + static_cast<UINT>(mi->itemData);  // variable lists: data 0..n gives 10..
      g_asked.push_back(line("measure", mi->itemID, static_cast<UINT>(mi->itemData), mi->CtlType));
      r = TRUE;
      return true;
    }
    case WM_DRAWITEM: {
      auto *d = reinterpret_cast<DRAWITEMSTRUCT *>(l);
      // The last column is the top of the item's rectangle, so one line proves both the state and
      // the vertical place.
      g_asked.push_back(line("draw", d->itemID, d->itemState, static_cast<UINT>(d->rcItem.top)));
      r = TRUE;
      return true;
    }
    case WM_DELETEITEM: {
      auto *d = reinterpret_cast<DELETEITEMSTRUCT *>(l);
      // The data is logged beside the index because indexes shift as items go; the data tells
      // which item it was.
      g_asked.push_back(line("delete", d->itemID, static_cast<UINT>(d->itemData)));
      r = TRUE;
      return true;
    }
    case WM_COMPAREITEM: {
      // Ascending by data, with 0 for equal items. Comparisons are not logged, so sorting adds no
      // lines to g_asked.
      auto *c = reinterpret_cast<COMPAREITEMSTRUCT *>(l);
      r = c->itemData1 < c->itemData2 ? -1 : c->itemData1 > c->itemData2 ? 1 : 0;
      return true;
    }
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSTATIC:
      g_colours.push_back(m);
      r = 0;
      return true;
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
      // The low word is the key or character, the high word the caret's index at the time of the
      // question.
      g_asked.push_back(line(m == WM_VKEYTOITEM ? "vkey" : "char", LOWORD(w), HIWORD(w)));
      r = g_keyAnswer;
      return true;
  }
  return false;
}

// The parent window that records what its controls send. Destroying it destroys the controls made
// through child as well, so tests need not clean up.
struct Host {
  HWND hwnd;
  Host() {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpszClassName = "QvListHost";
    // A lambda must capture nothing to serve as a window procedure, which is why the logs are
    // globals.
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
      // Only noted, not answered: recordOwnerMessage does not know WM_COMMAND, so it still goes on
      // to the default procedure.
      if (m == WM_COMMAND) g_notes.push_back(w);
      LRESULT r = 0;
      if (recordOwnerMessage(m, w, l, r)) return r;
      return DefWindowProcA(h, m, w, l);
    };
    RegisterClassExA(&wc);
    hwnd = CreateWindowExA(0, "QvListHost", "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300, nullptr, nullptr, nullptr, nullptr);
    // Cleared after the window exists, so neither an earlier test nor the creation itself leaves
    // anything in the logs.
    g_notes.clear();
    g_asked.clear();
    g_keyAnswer = -1;
    g_colours.clear();
  }
  ~Host() { DestroyWindow(hwnd); }
  // Each control is 120 by 100 at (10, 10). For a child window the menu argument carries its id,
  // which comes back in the low word of its notifications.
  HWND child(const char *cls, DWORD style, int id) {
    return CreateWindowExA(0, cls, "", WS_CHILD | WS_VISIBLE | style, 10, 10, 120, 100, hwnd,
                           reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), nullptr, nullptr);
  }
};

LPARAM text(const char *s) { return reinterpret_cast<LPARAM>(s); }

TEST(ListBox, ItemsSelectionDataAndNotifications) {
  Host h;
  HWND lb = h.child("LISTBOX", LBS_NOTIFY | LBS_SORT, 7);
  ASSERT_TRUE(lb);
  // An add answers the index the item got: "pear" 0, "Apple" in front of it 0, "fig" between them
  // 1. The later checks rely on the order Apple, fig, pear.
  EXPECT_EQ(SendMessageA(lb, LB_ADDSTRING, 0, text("pear")), 0);
  EXPECT_EQ(SendMessageA(lb, LB_ADDSTRING, 0, text("Apple")), 0);  // sorted, case-blind
  EXPECT_EQ(SendMessageA(lb, LB_ADDSTRING, 0, text("fig")), 1);
  EXPECT_EQ(SendMessageA(lb, LB_GETCOUNT, 0, 0), 3);
  EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), LB_ERR);
  EXPECT_EQ(SendMessageA(lb, LB_SETCURSEL, 2, 0), 2);
  EXPECT_EQ(SendMessageA(lb, LB_SETCURSEL, 9, 0), LB_ERR);  // a bad index clears the selection
  EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), LB_ERR);
  SendMessageA(lb, LB_SETCURSEL, 2, 0);
  EXPECT_EQ(SendMessageA(lb, LB_SETITEMDATA, 1, 0x55), 0);
  EXPECT_EQ(SendMessageA(lb, LB_GETITEMDATA, 1, 0), 0x55);
  EXPECT_EQ(SendMessageA(lb, LB_GETITEMDATA, 3, 0), LB_ERR);
  char buf[16];
  // The answer is the length without the terminating zero.
  EXPECT_EQ(SendMessageA(lb, LB_GETTEXT, 2, reinterpret_cast<LPARAM>(buf)), 4);
  EXPECT_STREQ(buf, "pear");
  EXPECT_EQ(SendMessageA(lb, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), text("FIG")), 1);
  EXPECT_EQ(SendMessageA(lb, LB_FINDSTRING, static_cast<WPARAM>(-1), text("pe")), 2);
  // Deleting before the selection moves it; deleting it clears it.
  EXPECT_EQ(SendMessageA(lb, LB_DELETESTRING, 0, 0), 2);
  EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), 1);
  // The selected "pear" has moved to index 1 by now; removing it leaves one item, "fig", for the
  // click below.
  EXPECT_EQ(SendMessageA(lb, LB_DELETESTRING, 1, 0), 1);
  EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), LB_ERR);
  EXPECT_TRUE(g_notes.empty());  // the program's own changes send nothing
  // A click selects and notifies.
  SendMessageA(lb, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 3));
  EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), 0);
  ASSERT_FALSE(g_notes.empty());
  EXPECT_EQ(g_notes.back(), MAKEWPARAM(7, LBN_SELCHANGE));
  SendMessageA(lb, LB_RESETCONTENT, 0, 0);
  EXPECT_EQ(SendMessageA(lb, LB_GETCOUNT, 0, 0), 0);
}

TEST(ComboBox, DropDownListSelectionAndTheEditOfADropDown) {
  Host h;
  HWND cb = h.child("COMBOBOX", static_cast<DWORD>(CBS_DROPDOWNLIST) | WS_VSCROLL, 8);
  ASSERT_TRUE(cb);
  for (const char *s : {"Small", "Medium", "Large"}) SendMessageA(cb, CB_ADDSTRING, 0, text(s));
  // An insertion goes where it is told, so the list is now Tiny, Small, Medium, Large and index 2
  // is "Medium".
  EXPECT_EQ(SendMessageA(cb, CB_INSERTSTRING, 0, text("Tiny")), 0);
  EXPECT_EQ(SendMessageA(cb, CB_GETCOUNT, 0, 0), 4);
  EXPECT_EQ(SendMessageA(cb, CB_SETCURSEL, 2, 0), 2);
  char buf[16];
  GetWindowTextA(cb, buf, sizeof buf);
  EXPECT_STREQ(buf, "Medium");
  SendMessageA(cb, CB_SETITEMDATA, 2, 42);
  EXPECT_EQ(SendMessageA(cb, CB_GETITEMDATA, 2, 0), 42);
  // Clearing the selection with -1 answers CB_ERR although it succeeds, so the following check is
  // what proves the effect.
  EXPECT_EQ(SendMessageA(cb, CB_SETCURSEL, static_cast<WPARAM>(-1), 0), CB_ERR);
  EXPECT_EQ(SendMessageA(cb, CB_GETCURSEL, 0, 0), CB_ERR);
  // The closed box is one line high; dropping it down notifies and grows it.
  RECT r;
  GetWindowRect(cb, &r);
  // The height of 100 given at creation is not the height of the closed box.
  EXPECT_LT(r.bottom - r.top, 100);
  g_notes.clear();
  SendMessageA(cb, CB_SHOWDROPDOWN, TRUE, 0);
  EXPECT_TRUE(SendMessageA(cb, CB_GETDROPPEDSTATE, 0, 0));
  ASSERT_FALSE(g_notes.empty());
  EXPECT_EQ(g_notes.front(), MAKEWPARAM(8, CBN_DROPDOWN));
  g_notes.clear();
  SendMessageA(cb, WM_KEYDOWN, VK_DOWN, 0);
  // Nothing was selected before, so the first Down lands on item 0.
  EXPECT_EQ(SendMessageA(cb, CB_GETCURSEL, 0, 0), 0);
  ASSERT_FALSE(g_notes.empty());
  EXPECT_EQ(g_notes.front(), MAKEWPARAM(8, CBN_SELCHANGE));

  HWND dd = h.child("COMBOBOX", CBS_DROPDOWN, 9);
  // The edit field is a child of the combo box and is found by its id, 1001.
  HWND edit = GetDlgItem(dd, 1001);
  ASSERT_TRUE(edit);
  SendMessageA(dd, CB_ADDSTRING, 0, text("one"));
  SendMessageA(dd, CB_SETCURSEL, 0, 0);
  GetWindowTextA(edit, buf, sizeof buf);
  EXPECT_STREQ(buf, "one");
  // Text set on the box itself must read back through the box: "typed" has 5 characters.
  SetWindowTextA(dd, "typed");
  EXPECT_EQ(GetWindowTextLengthA(dd), 5);
}

// A typed letter goes to the next item that begins with it, from the end round to the start.
TEST(ComboBox, ATypedLetterChoosesTheNextItemBeginningWithIt) {
  Host h;
  HWND cb = h.child("COMBOBOX", static_cast<DWORD>(CBS_DROPDOWNLIST) | WS_VSCROLL, 8);
  ASSERT_TRUE(cb);
  for (const char *s : {"EPS", "Targa", "TIFF", "PNG"}) SendMessageA(cb, CB_ADDSTRING, 0, text(s));
  // The cases build on each other, starting with no selection. 't' finds Targa (1), 'T' goes on to
  // TIFF (2), 't' wraps round to Targa, 'e' finds EPS (0), and 'x' matches nothing and leaves 0
  // chosen.
  for (const auto &[typed, chosen] : {std::pair{'t', 1}, std::pair{'T', 2}, std::pair{'t', 1}, std::pair{'e', 0},
                                      std::pair{'x', 0}}) {
    SendMessageA(cb, WM_CHAR, static_cast<WPARAM>(typed), 0);
    EXPECT_EQ(SendMessageA(cb, CB_GETCURSEL, 0, 0), chosen) << typed;
  }
}

// Empties the message queue. TranslateMessage is needed for key presses to yield characters as
// well.
void pumpAll() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
}

// Presses the keys in order and lets them go in reverse, so {VK_MENU, VK_DOWN} is Down while Alt
// is held. One key in the list is a plain keystroke.
void press(std::initializer_list<int> keys) {
  for (int k : keys) winInjectKey(k, true);
  for (auto k = std::rbegin(keys); k != std::rend(keys); ++k) winInjectKey(*k, false);
  pumpAll();
}

TEST(ListBox, ItemsThatDoNotFitScrollByBarWheelAndKeys) {
  Host h;
  HWND lb = h.child("LISTBOX", static_cast<DWORD>(LBS_NOTIFY) | WS_VSCROLL, 7);  // six items of 16 shown
  for (int i = 0; i < 30; ++i) SendMessageA(lb, LB_ADDSTRING, 0, text(("item " + std::to_string(i)).c_str()));
  SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
  ASSERT_TRUE(GetScrollInfo(lb, SB_VERT, &si));
  // The bar counts items, not pixels: 30 items give a last position of 29. The page is only
  // bounded, since it depends on the row height.
  EXPECT_EQ(si.nMax, 29);
  EXPECT_GT(si.nPage, 3u);
  EXPECT_LT(si.nPage, 10u);
  SetFocus(lb);
  POINT centre{40, 40};
  ClientToScreen(lb, &centre);
  // Two notches towards the user move six rows, three for each notch. The point is in screen
  // coordinates, hence the conversion above.
  winInjectMouseWheel(-2 * WHEEL_DELTA, centre, false);
  pumpAll();
  EXPECT_EQ(SendMessageA(lb, LB_GETTOPINDEX, 0, 0), 6);
  SendMessageA(lb, WM_VSCROLL, SB_LINEUP, 0);
  EXPECT_EQ(SendMessageA(lb, LB_GETTOPINDEX, 0, 0), 5);
  EXPECT_EQ(GetScrollPos(lb, SB_VERT), 5);
  SendMessageA(lb, WM_VSCROLL, SB_BOTTOM, 0);
  const LRESULT last = SendMessageA(lb, LB_GETTOPINDEX, 0, 0);
  EXPECT_GT(last, 20);
  winInjectMouseWheel(-WHEEL_DELTA, centre, false);
  pumpAll();
  EXPECT_EQ(SendMessageA(lb, LB_GETTOPINDEX, 0, 0), last);  // never past the last full page
  // A click picks the item shown under it; the keys keep the selection in view.
  SendMessageA(lb, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 3));
  // The click at y = 3 hits the first row shown, so the index picked must equal the top index and
  // not 0.
  EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), last);
  press({VK_HOME});
  EXPECT_EQ(SendMessageA(lb, LB_GETTOPINDEX, 0, 0), 0);
  press({VK_NEXT});
  press({VK_NEXT});
  const LRESULT at = SendMessageA(lb, LB_GETCURSEL, 0, 0);
  EXPECT_GT(at, 6);
  EXPECT_GE(at, SendMessageA(lb, LB_GETTOPINDEX, 0, 0));
  EXPECT_EQ(GetScrollPos(lb, SB_VERT), SendMessageA(lb, LB_GETTOPINDEX, 0, 0));
}

TEST(ComboBox, TheOpenListLiesOverEveryControlOpensByClickOrAltDownAndScrolls) {
  Host h;
  // With the scroll bar style every template gives its boxes.
  HWND cb = CreateWindowExA(0, "COMBOBOX", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST | WS_TABSTOP, 10, 10, 120, 150,
                            h.hwnd, reinterpret_cast<HMENU>(8), nullptr, nullptr);
  // A control under the list, as the next field of a dialog is, and the edge of the dialog close below.
  HWND below = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE | SS_NOTIFY, 10, 40, 120, 40, h.hwnd, nullptr,
                               nullptr, nullptr);
  // The host shrinks to a height of 60, so the open list has to reach beyond its bottom edge as
  // well as over the static control.
  SetWindowPos(h.hwnd, nullptr, 0, 0, 300, 60, SWP_NOMOVE | SWP_NOZORDER);
  for (int i = 0; i < 20; ++i) SendMessageA(cb, CB_ADDSTRING, 0, text(("choice " + std::to_string(i)).c_str()));
  SendMessageA(cb, CB_SETCURSEL, 0, 0);
  SetFocus(cb);
  RECT box;
  GetWindowRect(cb, &box);
  const POINT onBox{box.left + 20, (box.top + box.bottom) / 2};
  // Screen points taken from the closed box: inList lies 30 below it, where the list opens, and
  // outside lies to the right of both.
  const POINT inList{box.left + 20, box.bottom + 30}, outside{box.right + 60, box.top + 5};
  auto click = [](POINT p) {
    winInjectMouseButton(VK_LBUTTON, true, p);
    winInjectMouseButton(VK_LBUTTON, false, p);
    pumpAll();
  };
  click(onBox);
  ASSERT_TRUE(SendMessageA(cb, CB_GETDROPPEDSTATE, 0, 0));
  // The window on top at that point is the list itself; its handle is kept to check later that
  // closing destroys it.
  HWND list = WindowFromPoint(inList);
  char cls[32] = "";
  GetClassNameA(list, cls, sizeof cls);
  EXPECT_STREQ(cls, "ComboLBox");  // over the control below and past the dialog's edge
  EXPECT_NE(list, below);
  click(outside);  // a press elsewhere closes it and chooses nothing
  EXPECT_FALSE(SendMessageA(cb, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(SendMessageA(cb, CB_GETCURSEL, 0, 0), 0);

  press({VK_MENU, VK_DOWN});
  ASSERT_TRUE(SendMessageA(cb, CB_GETDROPPEDSTATE, 0, 0));
  // Keys keep the current item in the list; the wheel scrolls it; a press takes the item under it.
  for (int i = 0; i < 12; ++i) press({VK_DOWN});
  EXPECT_EQ(SendMessageA(cb, CB_GETCURSEL, 0, 0), 12);
  winInjectMouseWheel(WHEEL_DELTA, inList, false);
  pumpAll();
  g_notes.clear();
  click(inList);
  EXPECT_FALSE(SendMessageA(cb, CB_GETDROPPEDSTATE, 0, 0));
  const LRESULT chosen = SendMessageA(cb, CB_GETCURSEL, 0, 0);
  // A range and not one index, because the item under the pointer depends on the row height. It
  // must be below 12, which shows that the press took the item under it and not the current one.
  EXPECT_GE(chosen, 2);
  EXPECT_LT(chosen, 12);
  // Searched for in the whole log, since its place among the other notifications is not what is
  // tested.
  EXPECT_NE(std::find(g_notes.begin(), g_notes.end(), MAKEWPARAM(8, CBN_SELENDOK)), g_notes.end());
  EXPECT_FALSE(IsWindow(list));
  press({VK_MENU, VK_DOWN});
  EXPECT_TRUE(SendMessageA(cb, CB_GETDROPPEDSTATE, 0, 0));
  press({VK_MENU, VK_UP});
  EXPECT_FALSE(SendMessageA(cb, CB_GETDROPPEDSTATE, 0, 0));
  const POINT arrow{box.right - 4, (box.top + box.bottom) / 2};
  click(arrow);
  EXPECT_TRUE(SendMessageA(cb, CB_GETDROPPEDSTATE, 0, 0));
  // Twenty items in a list of eight: its bar's thumb stands for the rows shown, and a press on the bar's
  // lower arrow scrolls the list a row and leaves it open.
  list = WindowFromPoint(inList);
  SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
  ASSERT_TRUE(GetScrollInfo(list, SB_VERT, &si));
  EXPECT_EQ(si.nMax, 19);
  EXPECT_EQ(si.nPage, 8u);
  const int before = si.nPos;
  RECT lr;
  GetWindowRect(list, &lr);
  // Half a bar's width in from the right and from the bottom is the middle of the lower arrow
  // button.
  click(POINT{lr.right - 1 - GetSystemMetrics(SM_CXVSCROLL) / 2, lr.bottom - 1 - GetSystemMetrics(SM_CXVSCROLL) / 2});
  ASSERT_TRUE(SendMessageA(cb, CB_GETDROPPEDSTATE, 0, 0)) << "a press on the list's bar closed it";
  GetScrollInfo(list, SB_VERT, &si);
  EXPECT_EQ(si.nPos, before + 1);
  // The list must still hold the capture after its bar was used, so that it goes on receiving
  // presses made outside it.
  EXPECT_EQ(GetCapture(), list);
  click(arrow);
  EXPECT_FALSE(SendMessageA(cb, CB_GETDROPPEDSTATE, 0, 0));
}

using Lines = std::vector<std::string>;

TEST(OwnerDrawnListBox, VariableHeightsAreMeasuredPerItemAndDrawnWithTheirState) {
  Host h;
  HWND lb = h.child("LISTBOX", LBS_OWNERDRAWVARIABLE | LBS_NOTIFY, 5);
  ASSERT_TRUE(lb);
  EXPECT_TRUE(g_asked.empty());  // a variable list measures nothing until it has items
  for (LPARAM d : {4, 2, 6}) SendMessageA(lb, LB_ADDSTRING, 0, d);
  // Each item is measured once, as it is added; the columns are index, data and control type.
  EXPECT_EQ(g_asked, (Lines{"measure 0 4 2", "measure 1 2 2", "measure 2 6 2"}));
  EXPECT_EQ(SendMessageA(lb, LB_GETITEMDATA, 1, 0), 2);  // without texts the added value is the data
  EXPECT_EQ(SendMessageA(lb, LB_GETITEMHEIGHT, 2, 0), 16);
  RECT r;
  SendMessageA(lb, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&r));
  // Rows of 14, 12 and 16 lie on top of each other: item 2 starts at 14 + 12 = 26 and ends at 26 +
  // 16 = 42.
  EXPECT_EQ(r.top, 26);
  EXPECT_EQ(r.bottom, 42);
  // A click lands on the item under it, by the measured heights.
  SendMessageA(lb, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 25));
  // y = 25 lies between 14 and 26, inside item 1. Equal rows of another height could give a
  // different item.
  EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), 1);
  g_asked.clear();
  InvalidateRect(lb, nullptr, TRUE);
  UpdateWindow(lb);
  EXPECT_EQ(g_asked, (Lines{"draw 0 0 0", "draw 1 " + std::to_string(ODS_SELECTED | ODS_FOCUS) + " 14", "draw 2 0 26"}));
  EnableWindow(lb, FALSE);
  g_asked.clear();
  InvalidateRect(lb, nullptr, TRUE);
  UpdateWindow(lb);
  ASSERT_EQ(g_asked.size(), 3u);
  // Only item 0 is compared whole, because item 1 is still selected and its state holds more than
  // the disabled bit.
  EXPECT_EQ(g_asked[0], "draw 0 " + std::to_string(ODS_DISABLED) + " 0");
  // Removing items tells the owner, last first when the whole list goes.
  g_asked.clear();
  SendMessageA(lb, LB_DELETESTRING, 0, 0);
  SendMessageA(lb, LB_RESETCONTENT, 0, 0);
  // The first line is the single deletion. It leaves data 2 and 6 at indexes 0 and 1, and the
  // reset then reports index 1 before index 0.
  EXPECT_EQ(g_asked, (Lines{"delete 0 4 0", "delete 1 6 0", "delete 0 2 0"}));
}

TEST(OwnerDrawnListBox, FixedHeightSortedByTheOwnerAndDeletedOnDestroy) {
  Host h;
  HWND lb = h.child("LISTBOX", LBS_OWNERDRAWFIXED | LBS_SORT, 6);
  EXPECT_EQ(g_asked, (Lines{"measure 0 0 2"}));  // once, when created
  EXPECT_EQ(SendMessageA(lb, LB_GETITEMHEIGHT, 0, 0), 10);
  for (LPARAM d : {30, 10, 20, 10}) SendMessageA(lb, LB_ADDSTRING, 0, d);
  std::vector<LRESULT> order;
  for (WPARAM i = 0; i < 4; ++i) order.push_back(SendMessageA(lb, LB_GETITEMDATA, i, 0));
  // Both items with data 10 stay; equal items are not merged.
  EXPECT_EQ(order, (std::vector<LRESULT>{10, 10, 20, 30}));
  EXPECT_EQ(SendMessageA(lb, LB_FINDSTRING, static_cast<WPARAM>(-1), 20), 2);  // by data
  g_asked.clear();
  DestroyWindow(lb);
  EXPECT_EQ(g_asked, (Lines{"delete 3 30 0", "delete 2 20 0", "delete 1 10 0", "delete 0 10 0"}));

  // A text list tells the owner only of items that carry data.
  HWND plain = h.child("LISTBOX", 0, 7);
  SendMessageA(plain, LB_ADDSTRING, 0, text("a"));
  SendMessageA(plain, LB_ADDSTRING, 0, text("b"));
  SendMessageA(plain, LB_SETITEMDATA, 1, 9);
  g_asked.clear();
  SendMessageA(plain, LB_RESETCONTENT, 0, 0);
  // "a" has data 0 and is dropped without a word; "b" carries 9 and is reported.
  EXPECT_EQ(g_asked, (Lines{"delete 1 9 0"}));
}

TEST(OwnerDrawnListBox, KeysGoToTheOwnerFirst) {
  Host h;
  HWND lb = h.child("LISTBOX", LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_WANTKEYBOARDINPUT, 8);
  for (const char *t : {"alpha", "beta", "gamma"}) SendMessageA(lb, LB_ADDSTRING, 0, text(t));
  char buf[8];
  EXPECT_EQ(SendMessageA(lb, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(buf)), 4);
  EXPECT_STREQ(buf, "beta");
  SendMessageA(lb, LB_SETCURSEL, 0, 0);
  struct Case {
    LRESULT answer;
    WPARAM key;
    bool isChar;
    int selected;
  };
  // -1: the box handles the key itself; -2: the owner did; an index: the owner chose that item.
  for (Case c : {Case{-1, VK_DOWN, false, 1}, Case{-2, VK_DOWN, false, 1}, Case{0, VK_DOWN, false, 0},
                 Case{-1, 'g', true, 2}, Case{-2, 'a', true, 2}, Case{1, 'a', true, 1}}) {
    // Each case starts from the selection the previous one left, so their order matters: 0 goes to
    // 1, stays 1, back to 0, then 'g' finds "gamma" at 2, stays 2, and the owner's answer 1 picks
    // "beta".
    g_keyAnswer = c.answer;
    // Read before the key is sent, because the owner is told where the caret was before the key
    // had any effect.
    int caret = static_cast<int>(SendMessageA(lb, LB_GETCURSEL, 0, 0));
    g_asked.clear();
    SendMessageA(lb, c.isChar ? WM_CHAR : WM_KEYDOWN, c.key, 0);
    EXPECT_EQ(g_asked, (Lines{line(c.isChar ? "char" : "vkey", static_cast<UINT>(c.key), static_cast<UINT>(caret))}))
        << c.key;
    EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), c.selected) << c.key << " " << c.answer;
  }
}

// The default procedure replies -1 to both key questions, so LBS_WANTKEYBOARDINPUT under such a
// parent must leave the arrows and letters working.
TEST(OwnerDrawnListBox, AParentLeavingKeysToTheDefaultLetsTheBoxHandleThem) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpszClassName = "QvPlainListParent";
  wc.lpfnWndProc = DefWindowProcA;
  RegisterClassExA(&wc);
  HWND parent = CreateWindowExA(0, "QvPlainListParent", "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr,
                                nullptr, nullptr);
  HWND lb = CreateWindowExA(0, "LISTBOX", "", WS_CHILD | WS_VISIBLE | LBS_WANTKEYBOARDINPUT, 0, 0, 100, 100, parent,
                            reinterpret_cast<HMENU>(static_cast<intptr_t>(3)), nullptr, nullptr);
  for (const char *t : {"alpha", "beta", "gamma"}) SendMessageA(lb, LB_ADDSTRING, 0, text(t));
  SendMessageA(lb, LB_SETCURSEL, 0, 0);
  SendMessageA(lb, WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), 1);
  SendMessageA(lb, WM_CHAR, 'g', 0);
  EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), 2);
  DestroyWindow(parent);
}

TEST(OwnerDrawnComboBox, MeasuresItsFieldAndDrawsFieldAndList) {
  Host h;
  HWND cb = h.child("COMBOBOX", static_cast<DWORD>(CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE | CBS_SORT), 9);
  ASSERT_TRUE(cb);
  // Only the selection field is measured at creation. The list's rows have variable heights and
  // wait for their items.
  EXPECT_EQ(g_asked, (Lines{"measure -1 0 3"}));
  EXPECT_EQ(SendMessageA(cb, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0), 16);
  for (LPARAM d : {5, 1}) SendMessageA(cb, CB_ADDSTRING, 0, d);
  EXPECT_EQ(SendMessageA(cb, CB_GETITEMDATA, 0, 0), 1);  // sorted by the owner's comparison
  SendMessageA(cb, CB_SETCURSEL, 1, 0);
  g_asked.clear();
  InvalidateRect(cb, nullptr, TRUE);
  UpdateWindow(cb);
  // The field draws the chosen item under its list index, marked ODS_COMBOBOXEDIT so that the
  // owner can tell it from a row in the list.
  EXPECT_EQ(g_asked, (Lines{"draw 1 " + std::to_string(ODS_COMBOBOXEDIT) + " 1"}));
  SendMessageA(cb, CB_SHOWDROPDOWN, TRUE, 0);
  RECT box;
  GetWindowRect(cb, &box);
  HWND list = WindowFromPoint(POINT{box.left + 5, box.bottom + 5});
  ASSERT_NE(list, cb);
  g_asked.clear();
  UpdateWindow(list);
  // Data 1 gives the first row a height of 11, so the second starts at 11.
  EXPECT_EQ(g_asked, (Lines{"draw 0 0 0", "draw 1 " + std::to_string(ODS_SELECTED) + " 11"}));
  // A click on the second row of the open list (heights 11 and 15) picks it.
  SendMessageA(cb, CB_SETCURSEL, 0, 0);
  SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 12));
  EXPECT_EQ(SendMessageA(cb, CB_GETCURSEL, 0, 0), 1);
  EXPECT_FALSE(SendMessageA(cb, CB_GETDROPPEDSTATE, 0, 0));
  g_asked.clear();
  SendMessageA(cb, CB_RESETCONTENT, 0, 0);
  EXPECT_EQ(g_asked, (Lines{"delete 1 5 0", "delete 0 1 0"}));
}

TEST(OwnerDrawnButton, TheOwnerDrawsItPushedFocusedOrDisabled) {
  Host h;
  HWND b = h.child("BUTTON", BS_OWNERDRAW, 10);
  ASSERT_TRUE(b);
  struct Case {
    bool pushed, focused, enabled;
    UINT state;
  };
  for (Case c : {Case{false, false, true, 0}, Case{true, false, true, ODS_SELECTED}, Case{false, true, true, ODS_FOCUS},
                 Case{false, false, false, ODS_DISABLED}}) {
    SendMessageA(b, BM_SETSTATE, c.pushed, 0);
    SetFocus(c.focused ? b : h.hwnd);
    EnableWindow(b, c.enabled);
    InvalidateRect(b, nullptr, TRUE);
    // Cleared only after the state, focus and enabling have changed, so that drawing those calls
    // cause is not counted and UpdateWindow must give exactly one line.
    g_asked.clear();
    UpdateWindow(b);
    EXPECT_EQ(g_asked, (Lines{line("draw", 0, c.state, 0)})) << c.state;
  }
}

TEST(ComboBox, ASimpleBoxKeepsItsListShown) {
  Host h;
  HWND cb = h.child("COMBOBOX", CBS_SIMPLE, 11);
  ASSERT_TRUE(cb);
  RECT r;
  GetWindowRect(cb, &r);
  EXPECT_EQ(r.bottom - r.top, 100);  // not shrunk to its edit line
  HWND edit = GetDlgItem(cb, 1001);
  ASSERT_TRUE(edit);
  for (const char *s : {"red", "green", "blue"}) SendMessageA(cb, CB_ADDSTRING, 0, text(s));
  SendMessageA(cb, CB_SHOWDROPDOWN, TRUE, 0);
  // The list of a simple box is part of the box, so asking it to drop down leaves it reporting
  // "not dropped".
  EXPECT_FALSE(SendMessageA(cb, CB_GETDROPPEDSTATE, 0, 0));
  int field = static_cast<int>(SendMessageA(cb, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
  g_notes.clear();
  // The rows begin under the field and are 16 high: 18 below the field is row 1, "green", and 2
  // below it is row 0, "red".
  SendMessageA(cb, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, field + 16 + 2));
  EXPECT_EQ(SendMessageA(cb, CB_GETCURSEL, 0, 0), 1);
  char buf[16];
  GetWindowTextA(edit, buf, sizeof buf);
  EXPECT_STREQ(buf, "green");
  SendMessageA(cb, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, field + 2));
  EXPECT_EQ(SendMessageA(cb, CB_GETCURSEL, 0, 0), 0);
  std::vector<WORD> codes;
  for (WPARAM w : g_notes)
    if (HIWORD(w) != CBN_EDITCHANGE && HIWORD(w) != CBN_EDITUPDATE) codes.push_back(HIWORD(w));
  // The first click gives a change and an acceptance; the double click gives the same pair for its
  // own item and then CBN_DBLCLK. Edit notifications are filtered out, as choosing also rewrites
  // the edit's text.
  EXPECT_EQ(codes, (std::vector<WORD>{CBN_SELCHANGE, CBN_SELENDOK, CBN_SELCHANGE, CBN_SELENDOK, CBN_DBLCLK}));
  GetWindowRect(cb, &r);
  EXPECT_EQ(r.bottom - r.top, 100);  // choosing never closes it
  // The arrows in its edit field work the list.
  g_notes.clear();
  SendMessageA(edit, WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(SendMessageA(cb, CB_GETCURSEL, 0, 0), 1);
  GetWindowTextA(edit, buf, sizeof buf);
  EXPECT_STREQ(buf, "green");
  ASSERT_FALSE(g_notes.empty());
  EXPECT_EQ(g_notes.back(), MAKEWPARAM(11, CBN_SELCHANGE));
}

TEST(Controls, ListBoxesAndButtonsAskTheirParentForColours) {
  Host h;
  HWND lb = h.child("LISTBOX", 0, 12);
  HWND push = h.child("BUTTON", BS_PUSHBUTTON, 13);
  HWND check = h.child("BUTTON", BS_AUTOCHECKBOX, 14);
  HWND drawn = h.child("BUTTON", BS_OWNERDRAW, 15);
  g_colours.clear();
  for (HWND c : {lb, push, check, drawn}) {
    InvalidateRect(c, nullptr, TRUE);
    UpdateWindow(c);
  }
  // Four controls but three messages: the owner-drawn button asks for no colour. The check box
  // asks as a static control, the push button as a button.
  EXPECT_EQ(g_colours, (std::vector<UINT>{WM_CTLCOLORLISTBOX, WM_CTLCOLORBTN, WM_CTLCOLORSTATIC}));
}

}  // namespace
