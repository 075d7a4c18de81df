/*
 * Drives the tree view control, image lists and the shell's file icon lookup through their Win32
 * messages and functions, and checks what comes back. The tree tests build a parent window that
 * owns the tree and logs its notifications, then send messages or inject keys, wheel turns and
 * characters and compare the log, the item states and the handles found by walking. Injected input
 * only waits in the queue, so a test has to pump messages before it looks at the result. The
 * window procedures are captureless lambdas, so their logs and switches are static and shared by
 * whatever parent is alive. The image tests draw into bitmaps whose memory they can read and
 * compare single pixels.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/win/windows.h"
#include "platform/win/windriver.h"

namespace treeview_test {

namespace {

// Holds one parent window with a tree in it. The static members and the fixed class name allow
// just one live instance at a time.
struct Parent {
  HWND hwnd;
  static inline std::vector<std::pair<UINT, LPARAM>> heard;  // code, the item's data word
  static inline bool refuseExpand = false;
  static inline HWND tree = nullptr;
  static inline HTREEITEM addOnExpand = nullptr;
  Parent() {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpszClassName = "QvTreeParent";
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
      if (m != WM_NOTIFY) return DefWindowProcA(h, m, w, l);
      const auto *nm = reinterpret_cast<const NMTREEVIEWA *>(l);
      const bool old = nm->hdr.code == TVN_DELETEITEMA;
      // A delete notification carries the item in itemOld, the other tree notifications read here
      // carry it in itemNew. The data word is logged rather than the handle, so a test can still
      // tell which item it was after the item is gone.
      heard.emplace_back(nm->hdr.code, old ? nm->itemOld.lParam : nm->itemNew.lParam);
      // Inserts a child from inside the notification, while the tree is still in the middle of
      // expanding that item. The action check keeps a collapse from adding one too.
      if (nm->hdr.code == TVN_ITEMEXPANDINGA && nm->itemNew.hItem == addOnExpand && nm->action == TVE_EXPAND) {
        TVINSERTSTRUCTA in{addOnExpand, TVI_LAST, {}};
        in.item.mask = TVIF_TEXT;
        in.item.pszText = const_cast<char *>("late");
        SendMessageA(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&in));
      }
      // A nonzero answer to the expanding notification vetoes the change; other notifications get
      // 0.
      return nm->hdr.code == TVN_ITEMEXPANDINGA && refuseExpand;
    };
    RegisterClassExA(&wc);
    hwnd = CreateWindowExA(0, "QvTreeParent", "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300, nullptr, nullptr, nullptr,
                           nullptr);
    tree = CreateWindowExA(0, WC_TREEVIEWA, "", WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_LINESATROOT, 0, 0, 300,
                           300, hwnd, nullptr, nullptr, nullptr);
    // The log and the switches are static and outlive an instance, so each new one starts by
    // wiping what an earlier test or the window creation left there.
    heard.clear();
    refuseExpand = false;
    addOnExpand = nullptr;
  }
  ~Parent() {
    // Destroying the parent takes its child tree along. It has to come first, because a class
    // cannot be unregistered while a window of it exists.
    DestroyWindow(hwnd);
    UnregisterClassA("QvTreeParent", nullptr);
  }
  // The children argument is the count the item claims, not what it has: 1 with nothing inserted
  // below makes an item that can be asked to expand and be filled then.
  HTREEITEM add(HTREEITEM parent, const char *text, LPARAM data, HTREEITEM after = TVI_LAST, int children = 0) {
    TVINSERTSTRUCTA in{parent, after, {}};
    in.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_CHILDREN;
    in.item.pszText = const_cast<char *>(text);
    in.item.lParam = data;
    in.item.cChildren = children;
    return reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&in)));
  }
  // Wraps the one message behind all walking. Relations such as the caret or the first visible row
  // do not start from an item, so callers pass null for those.
  HTREEITEM next(UINT how, HTREEITEM item) const {
    return reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, how, reinterpret_cast<LPARAM>(item)));
  }
  // Gives "?" when the tree rejects the handle, which lets a test check that a handle is dead. The
  // buffer holds 31 characters and the terminator.
  std::string text(HTREEITEM item) const {
    char buffer[32] = {};
    TVITEMA it{};
    it.mask = TVIF_TEXT;
    it.hItem = item;
    it.pszText = buffer;
    it.cchTextMax = sizeof buffer;
    return SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&it)) ? buffer : "?";
  }
  // Puts a space after each name, the last one included, so expected strings end in a space. It
  // goes one level deep.
  std::string children(HTREEITEM parent) const {
    std::string s;
    for (HTREEITEM c = next(TVGN_CHILD, parent); c; c = next(TVGN_NEXT, c)) s += text(c) + " ";
    return s;
  }
  UINT state(HTREEITEM item) const {
    TVITEMA it{};
    it.mask = TVIF_STATE;
    it.hItem = item;
    // Asks for the low 16 bits of the state word; callers mask out the flags they care about.
    it.stateMask = 0xFFFF;
    SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&it));
    return it.state;
  }
};

TEST(TreeView, ItemsInsertWalkSortAndDelete) {
  Parent p;
  HTREEITEM a = p.add(TVI_ROOT, "a", 1);
  HTREEITEM c = p.add(TVI_ROOT, "c", 3);
  // Inserting after a puts b between a and c although it was added last.
  HTREEITEM b = p.add(TVI_ROOT, "b", 2, a);
  p.add(TVI_ROOT, "first", 0, TVI_FIRST);
  EXPECT_EQ(p.children(TVI_ROOT), "first a b c ");
  HTREEITEM a1 = p.add(a, "a1", 11);
  p.add(a, "a0", 10, TVI_FIRST);
  EXPECT_EQ(p.next(TVGN_PARENT, a1), a);
  EXPECT_EQ(p.next(TVGN_PARENT, a), nullptr);
  EXPECT_EQ(p.next(TVGN_PREVIOUS, b), a);
  EXPECT_EQ(p.next(TVGN_NEXT, c), nullptr);
  // Four items at the root and two below a.
  EXPECT_EQ(SendMessageA(p.tree, TVM_GETCOUNT, 0, 0), 6);

  // The last member is handed to the callback as its third argument; 1 here picks descending
  // order. For data 3 and 1 the callback gives 1 - 3 = -2, so 3 sorts first and the rows end up as
  // 3, 2, 1, 0.
  TVSORTCB sort{TVI_ROOT, [](LPARAM x, LPARAM y, LPARAM descending) {
                  return static_cast<int>(descending ? y - x : x - y);
                }, 1};
  ASSERT_TRUE(SendMessageA(p.tree, TVM_SORTCHILDRENCB, 0, reinterpret_cast<LPARAM>(&sort)));
  EXPECT_EQ(p.children(TVI_ROOT), "c b a first ");
  EXPECT_EQ(p.children(a), "a0 a1 ");  // not recursive

  // Drops the notifications of the earlier steps, so that what follows holds just those of this
  // deletion.
  p.heard.clear();
  ASSERT_TRUE(SendMessageA(p.tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(a)));
  std::vector<LPARAM> freed;
  for (auto &[code, data] : p.heard)
    if (code == TVN_DELETEITEMA) freed.push_back(data);
  EXPECT_EQ(freed, (std::vector<LPARAM>{10, 11, 1}));  // children first
  EXPECT_EQ(p.text(a1), "?");  // a deleted item's handle is dead
  EXPECT_FALSE(SendMessageA(p.tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(a)));
  // A new item must not get a handle that was just freed, or a stale handle kept by a caller would
  // silently name the wrong item.
  HTREEITEM again = p.add(TVI_ROOT, "again", 4);
  EXPECT_NE(again, a);
  EXPECT_NE(again, a1);
}

TEST(TreeView, ExpandingAsksTheParentOnceAndKeepsTheExpandedOnceState) {
  Parent p;
  // Claims a child without having one, which is how a caller fills a branch on demand.
  HTREEITEM lazy = p.add(TVI_ROOT, "lazy", 7, TVI_LAST, 1);
  HTREEITEM leaf = p.add(TVI_ROOT, "leaf", 8);
  p.refuseExpand = true;
  EXPECT_FALSE(SendMessageA(p.tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(lazy)));
  EXPECT_EQ(p.state(lazy) & TVIS_EXPANDED, 0u);
  p.refuseExpand = false;
  p.addOnExpand = lazy;
  // Clears the refused attempt out of the log, so that front() below is the first notification of
  // this expansion.
  p.heard.clear();
  EXPECT_TRUE(SendMessageA(p.tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(lazy)));
  EXPECT_EQ(p.children(lazy), "late ");
  EXPECT_EQ(p.state(lazy) & (TVIS_EXPANDED | TVIS_EXPANDEDONCE), UINT{TVIS_EXPANDED | TVIS_EXPANDEDONCE});
  EXPECT_EQ(p.heard.front().first, TVN_ITEMEXPANDINGA);
  EXPECT_EQ(p.heard.front().second, 7);
  SendMessageA(p.tree, TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(lazy));
  // Collapsing drops the expanded flag but leaves the expanded-once flag, and that one decides
  // whether the parent is asked again.
  EXPECT_EQ(p.state(lazy) & (TVIS_EXPANDED | TVIS_EXPANDEDONCE), UINT{TVIS_EXPANDEDONCE});
  p.heard.clear();
  // The handler would still insert another "late" if it were asked. No expanding notification and
  // a single child afterwards show that the second opening skips the question.
  EXPECT_TRUE(SendMessageA(p.tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(lazy)));
  for (auto &[code, data] : p.heard) EXPECT_NE(code, TVN_ITEMEXPANDINGA);
  EXPECT_EQ(p.children(lazy), "late ");
  EXPECT_FALSE(SendMessageA(p.tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(leaf)));  // nothing below

  // The state word keeps what the caller sets, except the selection.
  TVITEMA set{};
  set.mask = TVIF_STATE | TVIF_CHILDREN;
  set.hItem = leaf;
  // Both flags are in the mask, yet only the first is read back: the selection is changed by
  // selecting an item, not by writing its state.
  set.state = TVIS_EXPANDEDONCE | TVIS_SELECTED;
  set.stateMask = TVIS_EXPANDEDONCE | TVIS_SELECTED;
  set.cChildren = 1;
  ASSERT_TRUE(SendMessageA(p.tree, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&set)));
  EXPECT_EQ(p.state(leaf), UINT{TVIS_EXPANDEDONCE});
  TVITEMA got{};
  got.mask = TVIF_CHILDREN;
  got.hItem = leaf;
  SendMessageA(p.tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&got));
  // The claimed count is returned as set, although nothing was inserted below the leaf.
  EXPECT_EQ(got.cChildren, 1);
}

TEST(TreeView, ClicksSelectOrToggleAndHitTestsNameTheParts) {
  Parent p;
  HTREEITEM top = p.add(TVI_ROOT, "top", 1, TVI_LAST, 1);
  HTREEITEM second = p.add(TVI_ROOT, "second", 2);
  p.add(top, "inner", 3);
  RECT row{};
  // The message takes the item handle in the first bytes of the rectangle that it then overwrites
  // with the answer. Copying the bytes avoids writing through a pointer of the wrong type.
  std::memcpy(&row, &second, sizeof second);
  ASSERT_TRUE(SendMessageA(p.tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&row)));
  // Two pixels inside the label and halfway down the row, so the point cannot fall on an edge.
  TVHITTESTINFO hit{{row.left + 2, (row.top + row.bottom) / 2}, 0, nullptr};
  EXPECT_EQ(reinterpret_cast<HTREEITEM>(SendMessageA(p.tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit))), second);
  EXPECT_EQ(hit.flags, UINT{TVHT_ONITEMLABEL});
  // Fifty pixels below the last row, where the tree has no item.
  hit = TVHITTESTINFO{{10, row.bottom + 50}, 0, nullptr};
  SendMessageA(p.tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
  EXPECT_EQ(hit.hItem, nullptr);
  EXPECT_EQ(hit.flags, UINT{TVHT_NOWHERE});

  p.heard.clear();
  SendMessageA(p.tree, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(static_cast<WORD>(row.left + 2), static_cast<WORD>(row.top + 2)));
  EXPECT_EQ(p.next(TVGN_CARET, nullptr), second);
  EXPECT_TRUE(p.state(second) & TVIS_SELECTED);
  // One click gives two notifications; the second is the completed change and carries the data
  // word of the newly selected item.
  ASSERT_EQ(p.heard.size(), 2u);
  EXPECT_EQ(p.heard[1], (std::pair<UINT, LPARAM>{TVN_SELCHANGEDA, 2}));

  // The button of the first row opens it; the inner item then comes before the second.
  TVHITTESTINFO button{{5, row.top - (row.bottom - row.top) / 2}, 0, nullptr};
  // The point is half a row height above the second row, which is the middle of the first: with a
  // row from 16 to 32 it gives y = 8. Its x of 5 lies in the button column left of the label.
  SendMessageA(p.tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&button));
  EXPECT_EQ(button.hItem, top);
  EXPECT_EQ(button.flags, UINT{TVHT_ONITEMBUTTON});
  SendMessageA(p.tree, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(static_cast<WORD>(button.pt.x), static_cast<WORD>(button.pt.y)));
  EXPECT_TRUE(p.state(top) & TVIS_EXPANDED);
  EXPECT_EQ(p.text(p.next(TVGN_NEXTVISIBLE, top)), "inner");
  EXPECT_TRUE(SendMessageA(p.tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(top)));
  EXPECT_FALSE(p.state(second) & TVIS_SELECTED);
  // The call returns the previous colour, and -1 means that none had been set and the system
  // colour was in use.
  EXPECT_EQ(SendMessageA(p.tree, TVM_SETBKCOLOR, 0, 0x00FFFFFF), -1);
  EXPECT_EQ(SendMessageA(p.tree, TVM_GETBKCOLOR, 0, 0), 0x00FFFFFF);
  // Forces a paint now, so the drawing code runs with an open branch and a selection; no pixels
  // are compared.
  UpdateWindow(p.hwnd);
}

// Presses the keys in order and releases them in reverse, as a hand does with a chord. The events
// stay queued until pump() runs.
void press(const std::vector<int> &keys) {
  for (int k : keys) winInjectKey(k, true);
  for (auto k = keys.rbegin(); k != keys.rend(); ++k) winInjectKey(*k, false);
}

// Empties the queue without waiting for more. Translating is needed for key presses to yield
// characters as well.
void pump() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
}

// Forty folders under one root, in a tree that shows about ten rows.
struct LongTree : Parent {
  HTREEITEM root;
  std::vector<HTREEITEM> folders;
  LongTree() {
    SetWindowPos(tree, nullptr, 0, 0, 150, 12 * 16, SWP_NOZORDER | SWP_NOMOVE);
    root = add(TVI_ROOT, "root", 0, TVI_LAST, 1);
    for (int i = 0; i < 40; ++i) {
      // The first letter repeats after 26 folders, so type-ahead has two candidates for some
      // letters: 10 and 36 both give k, as 36 % 26 = 10.
      const std::string name = std::string(1, static_cast<char>('a' + i % 26)) + "folder" + std::to_string(i);
      // Data words start at 1 because the root uses 0. The last folder alone claims a child, which
      // is added after the loop.
      folders.push_back(add(root, name.c_str(), i + 1, TVI_LAST, i == 39 ? 1 : 0));
    }
    add(folders.back(), "deep", 99);
    SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(root));
    // Injected keys and characters go to the focused window, so the tree needs the focus before
    // any test presses one.
    SetFocus(tree);
  }
  HTREEITEM firstShown() const { return next(TVGN_FIRSTVISIBLE, nullptr); }
  HTREEITEM selected() const { return next(TVGN_CARET, nullptr); }
  // True only when the whole row fits in the client area. An item hidden under a closed parent has
  // no rectangle, so the message fails and the answer is false.
  bool inView(HTREEITEM item) const {
    RECT r{}, c{};
    std::memcpy(&r, &item, sizeof item);
    GetClientRect(tree, &c);
    return SendMessageA(tree, TVM_GETITEMRECT, FALSE, reinterpret_cast<LPARAM>(&r)) && r.top >= 0 && r.bottom <= c.bottom;
  }
};

TEST(TreeView, RowsThatDoNotFitScrollByBarWheelAndEnsureVisible) {
  LongTree t;
  SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
  ASSERT_TRUE(GetScrollInfo(t.tree, SB_VERT, &si));
  // The range is 0 to 40, that is 41 rows; "deep" does not count while its folder is closed.
  EXPECT_EQ(si.nMax, 40);  // the root and its forty folders
  EXPECT_GT(si.nPage, 5u);
  EXPECT_LT(si.nPage, 41u);
  EXPECT_TRUE(GetWindowLongA(t.tree, GWL_STYLE) & WS_VSCROLL);

  SendMessageA(t.tree, WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(t.firstShown(), t.folders[0]);
  POINT centre{40, 40};
  ClientToScreen(t.tree, &centre);
  // Row 0 is the root, so row n is folder n - 1. One notch down moves three rows, from row 1 to
  // row 4, which is folder 3. The wheel position is in screen coordinates, hence the conversion
  // above.
  winInjectMouseWheel(-WHEEL_DELTA, centre, false);
  pump();
  EXPECT_EQ(t.firstShown(), t.folders[3]);
  // Two notches up would be six rows from row 4, so this runs into the top and must stop at row 0.
  winInjectMouseWheel(2 * WHEEL_DELTA, centre, false);
  pump();
  EXPECT_EQ(t.firstShown(), t.root);  // never above the first row
  SendMessageA(t.tree, WM_VSCROLL, SB_BOTTOM, 0);
  EXPECT_TRUE(t.inView(t.folders.back()));

  SendMessageA(t.tree, WM_VSCROLL, SB_TOP, 0);
  // The item sits under a closed folder at the far end, so making it visible has to open the
  // folder as well as scroll.
  HTREEITEM deep = t.next(TVGN_CHILD, t.folders.back());
  EXPECT_TRUE(SendMessageA(t.tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(deep)));
  EXPECT_TRUE(t.state(t.folders.back()) & TVIS_EXPANDED);
  EXPECT_TRUE(t.inView(deep));
  EXPECT_FALSE(t.inView(t.root));
  // Selecting an item scrolls it into view too; clicks land on the rows shown.
  SendMessageA(t.tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(t.folders[2]));
  EXPECT_TRUE(t.inView(t.folders[2]));
  RECT r{};
  std::memcpy(&r, &t.folders[5], sizeof(HTREEITEM));
  SendMessageA(t.tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r));
  SendMessageA(t.tree, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(static_cast<WORD>(r.left + 2), static_cast<WORD>(r.top + 2)));
  EXPECT_EQ(t.selected(), t.folders[5]);
  UpdateWindow(t.hwnd);
}

TEST(TreeView, KeysMoveTheSelectionOpenAndCloseAndTypeAheadFindsByFirstLetters) {
  LongTree t;
  SendMessageA(t.tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(t.root));
  // Each inner list is one chord, and a case presses its chords in turn. The cases are not
  // independent: each starts from the selection the one before it left, so their order matters.
  struct Case {
    std::vector<std::vector<int>> keys;
    int expected;  // a folder's index, -1 the root
  };
  const Case cases[] = {
      {{{VK_DOWN}}, 0},
      {{{VK_DOWN}, {VK_DOWN}, {VK_UP}}, 1},
      {{{VK_END}}, 39},
      {{{VK_HOME}}, -1},
      {{{VK_NEXT}}, -2},  // a page down: checked below
      {{{VK_HOME}, {VK_RIGHT}}, 0},  // the open root hands the selection to its first child
      {{{VK_LEFT}}, -1},  // a closed folder hands it to its parent
  };
  for (const Case &c : cases) {
    for (const auto &k : c.keys) press(k);
    pump();
    // Both -1 and real indices name an exact row. The -2 of the page-down case gives null, and
    // then it is only checked that the selection left the root, since the page size depends on the
    // row height.
    HTREEITEM want = c.expected == -1 ? t.root : c.expected >= 0 ? t.folders[static_cast<size_t>(c.expected)] : nullptr;
    if (want) EXPECT_EQ(t.selected(), want) << c.expected;
    else EXPECT_NE(t.selected(), t.root);
    EXPECT_TRUE(t.inView(t.selected())) << c.expected;
  }
  // Left on the open root closes it; Right opens it again.
  press({VK_LEFT});
  pump();
  EXPECT_FALSE(t.state(t.root) & TVIS_EXPANDED);
  SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
  GetScrollInfo(t.tree, SB_VERT, &si);
  EXPECT_FALSE(GetWindowLongA(t.tree, GWL_STYLE) & WS_VSCROLL);  // one row fits
  press({VK_RIGHT});
  pump();
  EXPECT_TRUE(t.state(t.root) & TVIS_EXPANDED);

  // Type-ahead depends on the time between characters, so the test takes over the clock and moves
  // it by hand instead of sleeping.
  winDriverUseTestClock(true);
  winInjectChars("k");
  pump();
  EXPECT_EQ(t.text(t.selected()), "kfolder10");
  winDriverAdvanceClock(100);
  winInjectChars("k");  // the same letter again: the next row that starts with it
  pump();
  EXPECT_EQ(t.text(t.selected()), "kfolder36");
  // A long enough pause ends the old search text, so "cf" starts afresh instead of being added to
  // the earlier letters. The match lies above the current row, so the search must cover the rows
  // before it too.
  winDriverAdvanceClock(2000);
  winInjectChars("cf");  // letters together spell a prefix
  pump();
  EXPECT_EQ(t.text(t.selected()), "cfolder2");
  EXPECT_TRUE(t.inView(t.selected()));
  // Gives the real clock back so that later tests are not left with a stopped one.
  winDriverUseTestClock(false);
}

TEST(TreeView, DropHighlightStandsApartFromTheSelection) {
  Parent p;
  HTREEITEM a = p.add(TVI_ROOT, "a", 1);
  HTREEITEM b = p.add(TVI_ROOT, "b", 2);
  SendMessageA(p.tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(a));
  p.heard.clear();
  ASSERT_TRUE(SendMessageA(p.tree, TVM_SELECTITEM, TVGN_DROPHILITE, reinterpret_cast<LPARAM>(b)));
  EXPECT_TRUE(p.heard.empty());  // not a selection change
  EXPECT_EQ(p.next(TVGN_DROPHILITE, nullptr), b);
  EXPECT_EQ(p.next(TVGN_CARET, nullptr), a);
  EXPECT_TRUE(p.state(b) & TVIS_DROPHILITED);
  // Paints while the highlight and the selection are on different rows, so both are drawn in one
  // pass.
  UpdateWindow(p.hwnd);
  ASSERT_TRUE(SendMessageA(p.tree, TVM_SELECTITEM, TVGN_DROPHILITE, reinterpret_cast<LPARAM>(a)));
  // There is one highlight at a time: giving it to a takes it from b.
  EXPECT_FALSE(p.state(b) & TVIS_DROPHILITED);
  // Deleting the highlighted item must also clear the highlight, or the tree would keep a dead
  // handle.
  SendMessageA(p.tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(a));
  EXPECT_EQ(p.next(TVGN_DROPHILITE, nullptr), nullptr);
  SendMessageA(p.tree, TVM_SELECTITEM, TVGN_DROPHILITE, reinterpret_cast<LPARAM>(b));
  // A null item is a valid request here: it removes the highlight and still reports success.
  EXPECT_TRUE(SendMessageA(p.tree, TVM_SELECTITEM, TVGN_DROPHILITE, 0));
  EXPECT_EQ(p.next(TVGN_DROPHILITE, nullptr), nullptr);
}

// A parent that answers the tree's custom draw: item drawing asked for, and no image for one item.
struct DrawParent {
  static inline std::vector<std::pair<DWORD, LPARAM>> stages;  // stage, the item's data word
  static inline LPARAM noImageFor = 0;
  static inline bool perItem = true;
  static inline RECT lastRect{};
  HWND hwnd, tree;
  DrawParent() {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpszClassName = "QvTreeDrawParent";
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
      if (m != WM_NOTIFY || reinterpret_cast<const NMHDR *>(l)->code != NM_CUSTOMDRAW) return DefWindowProcA(h, m, w, l);
      const auto *cd = reinterpret_cast<const NMTVCUSTOMDRAW *>(l);
      stages.emplace_back(cd->nmcd.dwDrawStage, cd->nmcd.lItemlParam);
      // The answer to the first stage decides whether the tree sends the per-item stages at all.
      if (cd->nmcd.dwDrawStage == CDDS_PREPAINT) return perItem ? CDRF_NOTIFYITEMDRAW : CDRF_DODEFAULT;
      if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
        // Overwritten by each item, so after a paint it holds the rectangle of the last row drawn.
        lastRect = cd->nmcd.rc;
        if (cd->nmcd.lItemlParam == noImageFor) return TVCDRF_NOIMAGES;
      }
      return CDRF_DODEFAULT;
    };
    RegisterClassExA(&wc);
    hwnd = CreateWindowExA(0, "QvTreeDrawParent", "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr, nullptr,
                           nullptr);
    tree = CreateWindowExA(0, WC_TREEVIEWA, "", WS_CHILD | WS_VISIBLE, 0, 0, 200, 100, hwnd, nullptr, nullptr, nullptr);
    // Only the log is reset here. The two switches keep their values between instances, so a test
    // that changes them has to put them back.
    stages.clear();
  }
  ~DrawParent() {
    DestroyWindow(hwnd);
    UnregisterClassA("QvTreeDrawParent", nullptr);
  }
};

// Pixels of a 32-bit top-down DIB section, and the section.
HBITMAP section(int w, int h, uint32_t **px) {
  BITMAPINFO bi{};
  bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  return CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, reinterpret_cast<void **>(px), nullptr, 0);
}

TEST(TreeView, CustomDrawAsksForEveryShownItemAndCanLeaveItsImageOut) {
  DrawParent p;
  HIMAGELIST list = ImageList_Create(8, 8, ILC_COLOR32, 1, 1);
  uint32_t *px = nullptr;
  HBITMAP red = section(8, 8, &px);
  for (int i = 0; i < 64; ++i) px[i] = 0x00FF0000;
  ImageList_Add(list, red, nullptr);
  SendMessageA(p.tree, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(list));
  HTREEITEM rows[2] = {};
  for (LPARAM data : {1, 2}) {
    TVINSERTSTRUCTA in{TVI_ROOT, TVI_LAST, {}};
    in.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE;
    in.item.pszText = const_cast<char *>("row");
    in.item.lParam = data;
    rows[data - 1] = reinterpret_cast<HTREEITEM>(SendMessageA(p.tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&in)));
  }
  // Where a row's image stands: just left of its text.
  auto imageShown = [&](int row) {
    RECT text{};
    std::memcpy(&text, &rows[row], sizeof rows[row]);
    SendMessageA(p.tree, TVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&text));
    WinSurfacePixels shot;
    EXPECT_TRUE(winDriverSurface(p.hwnd, &shot));
    const int y = (text.top + text.bottom) / 2;
    for (int x = std::max(0, static_cast<int>(text.left) - 12); x < text.left; ++x)
      if ((shot.pixels[static_cast<size_t>(y) * shot.width + x] & 0xFFFFFF) == 0xFF0000) return true;
    return false;
  };
  p.noImageFor = 2;
  InvalidateRect(p.tree, nullptr, TRUE);
  UpdateWindow(p.hwnd);
  // One notice for the whole paint with data word 0, then one per row from top to bottom. No
  // after-paint stage shows up because the handler does not ask for any.
  EXPECT_EQ(p.stages, (std::vector<std::pair<DWORD, LPARAM>>{{CDDS_PREPAINT, 0}, {CDDS_ITEMPREPAINT, 1},
                                                            {CDDS_ITEMPREPAINT, 2}}));
  EXPECT_TRUE(imageShown(0));
  EXPECT_FALSE(imageShown(1)) << "the answer did not leave the image out";
  EXPECT_GT(p.lastRect.top, 0);
  // Without item drawing asked for, only the paint as a whole is told.
  p.stages.clear();
  p.perItem = false;
  InvalidateRect(p.tree, nullptr, TRUE);
  UpdateWindow(p.hwnd);
  EXPECT_EQ(p.stages, (std::vector<std::pair<DWORD, LPARAM>>{{CDDS_PREPAINT, 0}}));
  EXPECT_TRUE(imageShown(1));
  // Restores the static switches, which the constructor leaves alone.
  p.perItem = true;
  p.noImageFor = 0;
  ImageList_Destroy(list);
  DeleteObject(red);
}

TEST(ImageList, ImagesKeepTheirTransparencyWhenDrawn) {
  HIMAGELIST list = ImageList_Create(4, 4, ILC_COLOR32 | ILC_MASK, 2, 2);
  ASSERT_TRUE(list);
  uint32_t *px = nullptr;
  HBITMAP strip = section(8, 4, &px);
  // The strip is 8 wide and the list's images are 4, so one call adds two images: the left half
  // red, the right half entirely the key colour.
  for (int i = 0; i < 32; ++i) px[i] = (i % 8) < 4 ? 0x00FF0000 : 0x00FF00FF;  // red, then magenta
  px[0] = 0x00FF00FF;
  EXPECT_EQ(ImageList_AddMasked(list, strip, RGB(255, 0, 255)), 0);
  EXPECT_EQ(ImageList_GetImageCount(list), 2);
  uint32_t *mpx = nullptr;
  HBITMAP mask = section(4, 4, &mpx);
  // White in the mask means transparent, black means drawn. Pixels 0 to 7 are the first two rows
  // of four.
  for (int i = 0; i < 16; ++i) mpx[i] = i < 8 ? 0xFFFFFF : 0;  // top half transparent
  EXPECT_EQ(ImageList_Add(list, strip, mask), 2);  // two more from the strip
  EXPECT_EQ(ImageList_GetImageCount(list), 4);

  uint32_t *dst = nullptr;
  HBITMAP target = section(8, 4, &dst);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, target);
  for (int i = 0; i < 32; ++i) dst[i] = 0x000000FF;  // blue
  EXPECT_TRUE(ImageList_Draw(list, 0, dc, 0, 0, ILD_TRANSPARENT));
  EXPECT_TRUE(ImageList_Draw(list, 2, dc, 4, 0, ILD_TRANSPARENT));
  // The list has images 0 to 3, so 4 is just past the end and nothing is drawn.
  EXPECT_FALSE(ImageList_Draw(list, 4, dc, 0, 0, ILD_TRANSPARENT));
  // GDI may batch drawing calls, so they have to be flushed before the bitmap's memory is read
  // directly.
  GdiFlush();
  EXPECT_EQ(dst[0] & 0xFFFFFF, 0x0000FFu);       // the keyed pixel
  EXPECT_EQ(dst[1] & 0xFFFFFF, 0xFF0000u);       // red
  EXPECT_EQ(dst[4] & 0xFFFFFF, 0x0000FFu);       // masked
  // Row 3, column 1 of the image drawn at x = 4, in the half the mask leaves solid.
  EXPECT_EQ(dst[3 * 8 + 5] & 0xFFFFFF, 0xFF0000u);
  SelectObject(dc, old);
  DeleteDC(dc);

  // An icon replaces an image or is appended.
  ICONINFO ii{TRUE, 0, 0, mask, strip};
  HICON icon = CreateIconIndirect(&ii);
  EXPECT_EQ(ImageList_ReplaceIcon(list, 1, icon), 1);
  // Index -1 appends, and the new image gets index 4 after the four existing ones. An index past
  // the end, as in the next call, is refused.
  EXPECT_EQ(ImageList_ReplaceIcon(list, -1, icon), 4);
  EXPECT_EQ(ImageList_ReplaceIcon(list, 9, icon), -1);
  DestroyIcon(icon);
  EXPECT_TRUE(ImageList_Destroy(list));
  // A destroyed list's handle is recognised as dead by this call and the next.
  EXPECT_FALSE(ImageList_Destroy(list));
  EXPECT_EQ(ImageList_AddMasked(list, strip, 0), -1);
  DeleteObject(strip);
  DeleteObject(mask);
  DeleteObject(target);
}

TEST(ImageList, AnOverlayIsDrawnOverTheImageAndAnUnsetOneLeavesItAlone) {
  HIMAGELIST list = ImageList_Create(4, 4, ILC_COLOR32 | ILC_MASK, 2, 2);
  uint32_t *px = nullptr;
  HBITMAP strip = section(8, 4, &px);
  // Image 0 red all over; image 1 green in its first column, keyed elsewhere.
  for (int i = 0; i < 32; ++i) px[i] = (i % 8) < 4 ? 0x00FF0000 : ((i % 8) == 4 ? 0x0000FF00 : 0x00FF00FF);
  ASSERT_EQ(ImageList_AddMasked(list, strip, RGB(255, 0, 255)), 0);
  // Slot 5 is refused, and so is image 2 in the next call, because the list holds only images 0
  // and 1. The third call puts image 1 in slot 2.
  EXPECT_FALSE(ImageList_SetOverlayImage(list, 1, 5));
  EXPECT_FALSE(ImageList_SetOverlayImage(list, 2, 1));
  EXPECT_TRUE(ImageList_SetOverlayImage(list, 1, 2));

  uint32_t *dst = nullptr;
  HBITMAP target = section(4, 4, &dst);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, target);
  IMAGELISTDRAWPARAMS p{};
  p.cbSize = sizeof p;
  p.himl = list;
  p.i = 0;
  p.hdcDst = dc;
  // Slot 1 was left unset, so the red image comes out unchanged. With slot 2 the first column
  // turns green, while the keyed rest of the overlay lets the red through.
  for (UINT overlay : {1u, 2u}) {
    for (int i = 0; i < 16; ++i) dst[i] = 0x000000FF;
    p.fStyle = ILD_TRANSPARENT | INDEXTOOVERLAYMASK(static_cast<int>(overlay));
    EXPECT_TRUE(ImageList_DrawIndirect(&p));
    GdiFlush();
    EXPECT_EQ(dst[0] & 0xFFFFFF, overlay == 2 ? 0x00FF00u : 0xFF0000u) << overlay;
    EXPECT_EQ(dst[1] & 0xFFFFFF, 0xFF0000u) << overlay;
  }
  // The structure size is checked first, so an otherwise good request is turned down.
  p.cbSize = 0;
  EXPECT_FALSE(ImageList_DrawIndirect(&p));
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(target);
  DeleteObject(strip);
  ImageList_Destroy(list);
}

TEST(ImageList, MergedImagesAndTheDragImageFollowingTheCursor) {
  uint32_t *px = nullptr;
  HBITMAP red = section(4, 4, &px);
  for (int i = 0; i < 16; ++i) px[i] = 0x00FF0000;
  HIMAGELIST a = ImageList_Create(4, 4, ILC_COLOR32, 1, 0);
  HIMAGELIST b = ImageList_Create(4, 4, ILC_COLOR32 | ILC_MASK, 1, 0);
  ImageList_Add(a, red, nullptr);
  uint32_t *mpx = nullptr;
  HBITMAP mask = section(4, 4, &mpx);
  for (int i = 0; i < 16; ++i) mpx[i] = (i % 4) < 2 ? 0xFFFFFF : 0;  // left half transparent
  // The first list already has its own copy of the red pixels, so the same bitmap can be refilled
  // with blue for the second.
  for (int i = 0; i < 16; ++i) px[i] = 0x000000FF;
  ImageList_Add(b, red, mask);
  // b over a, 3 to the right and 2 down: a 7 x 6 image.
  HIMAGELIST m = ImageList_Merge(a, 0, b, 0, 3, 2);
  ASSERT_TRUE(m);
  int cx = 0, cy = 0;
  ImageList_GetIconSize(m, &cx, &cy);
  EXPECT_EQ(cx, 7);
  EXPECT_EQ(cy, 6);
  // The first list has only image 0, so index 1 gives no merged list.
  EXPECT_FALSE(ImageList_Merge(a, 1, b, 0, 0, 0));
  uint32_t *dst = nullptr;
  HBITMAP target = section(7, 6, &dst);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, target);
  for (int i = 0; i < 42; ++i) dst[i] = 0x0000FF00;  // green
  ImageList_Draw(m, 0, dc, 0, 0, ILD_TRANSPARENT);
  GdiFlush();
  EXPECT_EQ(dst[0] & 0xFFFFFF, 0xFF0000u);           // a alone
  EXPECT_EQ(dst[2 * 7 + 3] & 0xFFFFFF, 0xFF0000u);   // b's transparent half shows a
  EXPECT_EQ(dst[2 * 7 + 5] & 0xFFFFFF, 0x0000FFu);   // b's solid half
  EXPECT_EQ(dst[5 * 7 + 0] & 0xFFFFFF, 0x00FF00u);   // neither
  SelectObject(dc, old);
  DeleteDC(dc);

  HWND lock = CreateWindowExA(0, "Static", "", WS_POPUP | WS_VISIBLE, 50, 40, 100, 100, nullptr, nullptr, nullptr, nullptr);
  EXPECT_FALSE(ImageList_DragEnter(lock, 0, 0));  // no drag begun
  // The hot spot (2, 1) is the point of the image held under the cursor and is subtracted from
  // each position below.
  ASSERT_TRUE(ImageList_BeginDrag(m, 0, 2, 1));
  EXPECT_EQ(ImageList_GetDragWindow(), nullptr);
  ASSERT_TRUE(ImageList_DragEnter(lock, 10, 20));
  HWND shown = ImageList_GetDragWindow();
  ASSERT_TRUE(shown);
  RECT r;
  GetWindowRect(shown, &r);
  // Positions count from the lock window's corner: 50 + 10 - 2 = 58 across and 40 + 20 - 1 = 59
  // down.
  EXPECT_EQ(r.left, 50 + 10 - 2);
  EXPECT_EQ(r.top, 40 + 20 - 1);
  EXPECT_EQ(r.right - r.left, 7);
  EXPECT_TRUE(GetWindowLongA(shown, GWL_EXSTYLE) & WS_EX_TRANSPARENT);  // the drop target stays under the pointer
  ImageList_DragMove(30, 30);
  GetWindowRect(shown, &r);
  EXPECT_EQ(r.left, 50 + 30 - 2);
  ImageList_DragLeave(lock);
  EXPECT_EQ(ImageList_GetDragWindow(), nullptr);
  // Without a lock window nothing is added, so x is 5 - 2 = 3.
  ImageList_DragEnter(nullptr, 5, 5);  // screen coordinates
  GetWindowRect(ImageList_GetDragWindow(), &r);
  EXPECT_EQ(r.left, 3);
  ImageList_EndDrag();
  EXPECT_FALSE(IsWindow(shown));
  EXPECT_FALSE(ImageList_DragMove(1, 1));
  DestroyWindow(lock);
  for (HIMAGELIST l : {a, b, m}) ImageList_Destroy(l);
  for (HBITMAP bm : {red, mask, target}) DeleteObject(bm);
}

TEST(ShellFileInfo, FoldersAndFilesGetTheirSmallImages) {
  // mkdtemp writes the unique name over the X characters, so this must be a writable array and not
  // a pointer to a literal.
  char folder[] = "/tmp/qvinfoXXXXXX";
  ASSERT_TRUE(mkdtemp(folder));
  const std::string file = std::string(folder) + "/page.txt";
  std::FILE *f = std::fopen(file.c_str(), "w");
  std::fclose(f);
  SHFILEINFOA info{};
  const UINT small = SHGFI_SYSICONINDEX | SHGFI_SMALLICON;
  // With the system index flag the return value is the shared image list itself, and the caller
  // does not destroy it. The picture's index arrives in info, which the later calls reuse, so each
  // index is copied out at once.
  const DWORD_PTR list = SHGetFileInfoA(folder, 0, &info, sizeof info, small);
  ASSERT_NE(list, 0u);
  const int closed = info.iIcon;
  EXPECT_EQ(SHGetFileInfoA(folder, 0, &info, sizeof info, small | SHGFI_OPENICON), list);
  const int open = info.iIcon;
  EXPECT_EQ(SHGetFileInfoA(file.c_str(), 0, &info, sizeof info, small), list);
  const int plain = info.iIcon;
  EXPECT_NE(closed, open);
  EXPECT_NE(closed, plain);
  EXPECT_NE(open, plain);
  EXPECT_EQ(ImageList_GetImageCount(reinterpret_cast<HIMAGELIST>(list)), 5) << "three pictures and the shared and shortcut marks";
  EXPECT_EQ(SHGetFileInfoA((std::string(folder) + "/gone").c_str(), 0, &info, sizeof info, small), 0u);
  // With this flag the attributes given are believed and the path is not looked up, so a name that
  // does not exist still gets the closed folder's picture.
  EXPECT_EQ(SHGetFileInfoA("anything", FILE_ATTRIBUTE_DIRECTORY, &info, sizeof info, small | SHGFI_USEFILEATTRIBUTES),
            list);
  EXPECT_EQ(info.iIcon, closed);
  // The file has to go first, as rmdir removes only an empty folder.
  std::remove(file.c_str());
  rmdir(folder);
}

}  // namespace

}  // namespace treeview_test
