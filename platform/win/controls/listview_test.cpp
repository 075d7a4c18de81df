/*
 * Drives a real list view control through window messages and checks what it answers, what it
 * tells its parent and where it places its items. The parent window supplies callback texts and
 * images from the item's data word and records the other notifications in shared static storage,
 * which the tests read back. Creating a parent clears that storage and resets the answers it
 * gives, so what one parent recorded has to be checked before the next is made. Mouse and key
 * input is sent straight to the control, and the timed label edit runs on a test clock instead of
 * waiting.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/win/windows.h"
#include "platform/win/windriver.h"

namespace listview_test {

namespace {

// One notification, copied field by field because the structure behind lParam is valid only while
// the message is being sent.
struct Heard {
  UINT code;
  int item;
  LPARAM param;
  UINT newState, oldState;
  int sub;
};

// A parent that answers callback texts from the data word, and notes what the list tells it.
struct Parent {
  HWND hwnd;
  HWND list = nullptr;
  // Static because the window procedure is a lambda without captures and can't reach an instance.
  // Two parents alive at once therefore write into the same list.
  static inline std::vector<Heard> heard;
  // The answers to LVN_ITEMCHANGING, LVN_BEGINLABELEDIT and LVN_ENDLABELEDIT. A test flips one
  // just before the action it should influence; the constructor puts the defaults back.
  static inline bool refuseChange = false, refuseEdit = false, keepEdit = true;
  static inline std::vector<std::string> edited;  // "(null)" for a refused edit
  Parent(DWORD style, int width = 300, int height = 200) {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpszClassName = "QvListParent";
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
      if (m != WM_NOTIFY) return DefWindowProcA(h, m, w, l);
      const auto *hdr = reinterpret_cast<const NMHDR *>(l);
      // Data word 7 gives "item7.0" for the item and "item7.1" for its first subitem, so a text
      // read back proves which item and column were asked for.
      if (hdr->code == LVN_GETDISPINFOA) {
        auto *di = reinterpret_cast<NMLVDISPINFOA *>(l);
        if (di->item.mask & LVIF_TEXT)
          std::snprintf(di->item.pszText, static_cast<size_t>(di->item.cchTextMax), "item%d.%d",
                        static_cast<int>(di->item.lParam), di->item.iSubItem);
        if (di->item.mask & LVIF_IMAGE) di->item.iImage = static_cast<int>(di->item.lParam % 2);
        return 0;
      }
      // A nonzero answer stops the edit before an edit control is handed out.
      if (hdr->code == LVN_BEGINLABELEDITA) return refuseEdit;
      if (hdr->code == LVN_ENDLABELEDITA) {
        const auto *di = reinterpret_cast<const NMLVDISPINFOA *>(l);
        // The text pointer is null when the edit was cancelled; it is recorded as a word so that a
        // cancel still leaves an entry.
        edited.push_back(di->item.pszText ? di->item.pszText : "(null)");
        // True lets the list store the typed text, false leaves the item as it was.
        return keepEdit;
      }
      // This one carries a key structure, not an NMLISTVIEW, so it has to return before the cast
      // below.
      if (hdr->code == LVN_KEYDOWN) return 0;
      const auto *nm = reinterpret_cast<const NMLISTVIEW *>(l);
      // Click notifications arrive as NMITEMACTIVATE, whose fields match NMLISTVIEW up to the data
      // word, so one cast serves both.
      heard.push_back(Heard{hdr->code, nm->iItem, nm->lParam, nm->uNewState, nm->uOldState, nm->iSubItem});
      // Only LVN_ITEMCHANGING reads the answer as a veto; every other code recorded here gets 0.
      return hdr->code == LVN_ITEMCHANGING && refuseChange;
    };
    RegisterClassExA(&wc);
    hwnd = CreateWindowExA(0, "QvListParent", "", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr, nullptr, nullptr,
                           nullptr);
    list = CreateWindowExA(0, WC_LISTVIEWA, "", WS_CHILD | WS_VISIBLE | style, 0, 0, width, height, hwnd,
                           reinterpret_cast<HMENU>(7), nullptr, nullptr);
    // Comes after both windows exist, so that neither the list's creation nor an earlier test
    // leaves entries behind.
    heard.clear();
    edited.clear();
    refuseChange = refuseEdit = false;
    keepEdit = true;
  }
  ~Parent() {
    // Destroys the list as well, since it is a child. The window has to go first, because a class
    // can't be unregistered while a window of it exists.
    DestroyWindow(hwnd);
    UnregisterClassA("QvListParent", nullptr);
  }
  LRESULT send(UINT msg, WPARAM w = 0, LPARAM l = 0) const { return SendMessageA(list, msg, w, l); }
  // Returns the index the item got. The default position lies far beyond the item count, which
  // makes the list append. A null text stores the callback marker, and the image is always left to
  // the parent.
  int add(const char *text, LPARAM data, int at = 1 << 20) const {
    LVITEMA it{};
    it.mask = LVIF_TEXT | LVIF_PARAM | LVIF_IMAGE;
    it.iItem = at;
    it.pszText = text ? const_cast<char *>(text) : LPSTR_TEXTCALLBACKA;
    it.iImage = I_IMAGECALLBACK;
    it.lParam = data;
    return static_cast<int>(send(LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&it)));
  }
  void column(const char *text, int cx) const {
    LVCOLUMNA c{};
    c.mask = LVCF_TEXT | LVCF_WIDTH;
    c.pszText = const_cast<char *>(text);
    c.cx = cx;
    // An index past the last column appends, so columns stand in the order of the calls.
    send(LVM_INSERTCOLUMNA, 1 << 20, reinterpret_cast<LPARAM>(&c));
  }
  // Reads through LVM_GETITEMTEXT, which asks the parent for a callback text, where LVM_GETITEM
  // would return the marker. Texts are cut at 63 characters.
  std::string text(int i, int sub = 0) const {
    char buffer[64] = {};
    LVITEMA it{};
    it.iSubItem = sub;
    it.pszText = buffer;
    it.cchTextMax = sizeof buffer;
    send(LVM_GETITEMTEXTA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&it));
    return buffer;
  }
  // Every text is followed by a space, the last one too, so expected strings end in a space.
  std::string texts() const {
    std::string s;
    for (int i = 0; i < send(LVM_GETITEMCOUNT); ++i) s += text(i) + " ";
    return s;
  }
  UINT state(int i, UINT mask = 0xFFFF) const { return static_cast<UINT>(send(LVM_GETITEMSTATE, static_cast<WPARAM>(i), mask)); }
  // Changes only the bits in mask. Index -1 applies the change to all items. The result is false
  // when the parent refuses.
  bool setState(int i, UINT state, UINT mask) const {
    LVITEMA it{};
    it.state = state;
    it.stateMask = mask;
    return send(LVM_SETITEMSTATE, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&it));
  }
  std::vector<int> selected() const {
    std::vector<int> out;
    // The search starts after the given index, so -1 begins with item 0, and the -1 returned at
    // the end stops the loop. The indices come out ascending.
    for (int i = static_cast<int>(send(LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED)); i >= 0;
         i = static_cast<int>(send(LVM_GETNEXTITEM, static_cast<WPARAM>(i), LVNI_SELECTED)))
      out.push_back(i);
    return out;
  }
  RECT rect(int i, int part = LVIR_BOUNDS) const {
    // The message reads the wanted part from the left field before it overwrites the rectangle.
    RECT r{part, 0, 0, 0};
    send(LVM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
    return r;
  }
  // The centre of the rectangle, packed as a mouse message carries it: left 0, right 100, top 20,
  // bottom 40 gives x 50, y 30.
  static LPARAM at(const RECT &r) {
    return MAKELPARAM(static_cast<WORD>((r.left + r.right) / 2), static_cast<WORD>((r.top + r.bottom) / 2));
  }
  int count(UINT code) const {
    int n = 0;
    for (const Heard &h : heard) n += h.code == code;
    return n;
  }
  // Searches from the newest entry back and returns null if the code was never heard. The pointer
  // leads into the shared vector, so use it before more notifications arrive or the vector is
  // cleared.
  const Heard *last(UINT code) const {
    for (auto it = heard.rbegin(); it != heard.rend(); ++it)
      if (it->code == code) return &*it;
    return nullptr;
  }
};

TEST(ListView, ItemsTextsColumnsAndSorting) {
  Parent p(LVS_REPORT);
  p.column("Name", 100);
  p.column("Size", 80);
  EXPECT_EQ(p.add("b", 2), 0);
  EXPECT_EQ(p.add(nullptr, 7), 1);  // text from the parent
  // Inserting at 0 pushes the two earlier items down, so "b" is now item 1 and the callback item
  // is item 2.
  EXPECT_EQ(p.add("first", 1, 0), 0);
  EXPECT_EQ(p.texts(), "first b item7.0 ");
  LVITEMA sub{};
  sub.mask = LVIF_TEXT;
  sub.iItem = 1;
  sub.iSubItem = 1;
  sub.pszText = const_cast<char *>("12 KB");
  ASSERT_TRUE(p.send(LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&sub)));
  EXPECT_EQ(p.text(1, 1), "12 KB");
  sub.iItem = 2;
  sub.pszText = LPSTR_TEXTCALLBACKA;
  p.send(LVM_SETITEMTEXTA, 2, reinterpret_cast<LPARAM>(&sub));
  EXPECT_EQ(p.text(2, 1), "item7.1");
  // A callback item answers the marker itself; its text is asked for when drawn or read as text.
  char buffer[16] = {};
  LVITEMA get{};
  get.mask = LVIF_TEXT | LVIF_PARAM;
  get.iItem = 2;
  get.pszText = buffer;
  get.cchTextMax = sizeof buffer;
  ASSERT_TRUE(p.send(LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&get)));
  EXPECT_EQ(get.pszText, LPSTR_TEXTCALLBACKA);
  EXPECT_EQ(get.lParam, 7);

  // Marks "first" while it is item 0, to follow it through the sort.
  p.setState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  // The comparison gets the data words of two items and the WPARAM of the message as its third
  // argument. With 1 the order is descending: 7, 2, 1.
  ASSERT_TRUE(p.send(LVM_SORTITEMS, 1, reinterpret_cast<LPARAM>(+[](LPARAM a, LPARAM b, LPARAM descending) {
                       return static_cast<int>(descending ? b - a : a - b);
                     })));
  EXPECT_EQ(p.texts(), "item7.0 b first ");
  EXPECT_EQ(p.selected(), std::vector<int>{2});  // states travel with their items

  LVCOLUMNA col{};
  char name[16] = {};
  col.mask = LVCF_TEXT | LVCF_WIDTH;
  col.pszText = name;
  col.cchTextMax = sizeof name;
  ASSERT_TRUE(p.send(LVM_GETCOLUMNA, 1, reinterpret_cast<LPARAM>(&col)));
  EXPECT_EQ(std::string(name), "Size");
  EXPECT_EQ(col.cx, 80);
  p.send(LVM_SETCOLUMNWIDTH, 1, 120);
  EXPECT_EQ(p.send(LVM_GETCOLUMNWIDTH, 1), 120);

  p.heard.clear();
  // After the sort item 1 is "b", so the notification must carry data word 2.
  ASSERT_TRUE(p.send(LVM_DELETEITEM, 1));
  ASSERT_EQ(p.count(LVN_DELETEITEM), 1);
  EXPECT_EQ(p.last(LVN_DELETEITEM)->param, 2);
  // Two items are left, so index 5 fails, and it must send no notification or the count of 3 below
  // would be off.
  EXPECT_FALSE(p.send(LVM_DELETEITEM, 5));
  p.send(LVM_DELETEALLITEMS);
  EXPECT_EQ(p.count(LVN_DELETEITEM), 3);  // the parent did not answer DELETEALLITEMS, so it hears each
  EXPECT_EQ(p.send(LVM_GETITEMCOUNT), 0);

  Parent sorted(LVS_LIST | LVS_SORTASCENDING);
  // Each item asks for the far end, but the sorting style places it by its text.
  for (const char *t : {"m", "c", "x", "a"}) sorted.add(t, 0);
  EXPECT_EQ(sorted.texts(), "a c m x ");
}

TEST(ListView, StatesSelectionAndFocusAskTheParent) {
  Parent p(LVS_ICON);
  for (int i = 0; i < 4; ++i) p.add("x", i);
  // Index -1 selects all four items in one call.
  ASSERT_TRUE(p.setState(-1, LVIS_SELECTED, LVIS_SELECTED));
  EXPECT_EQ(p.selected(), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(p.send(LVM_GETSELECTEDCOUNT), 4);
  p.setState(1, LVIS_FOCUSED, LVIS_FOCUSED);
  p.setState(3, LVIS_FOCUSED | LVIS_CUT, LVIS_FOCUSED | LVIS_CUT);
  EXPECT_EQ(p.send(LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), 3);  // one focus only
  EXPECT_EQ(p.state(1, LVIS_FOCUSED), 0u);
  // Flags combine: all items are selected but only item 3 is also cut.
  EXPECT_EQ(p.send(LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_CUT | LVNI_SELECTED), 3);
  p.setState(2, LVIS_DROPHILITED, LVIS_DROPHILITED);
  EXPECT_EQ(p.send(LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_DROPHILITED), 2);

  const Heard *changed = p.last(LVN_ITEMCHANGED);
  ASSERT_TRUE(changed);
  EXPECT_EQ(changed->item, 2);
  // Masking out the old bits leaves those that were gained, here the drop highlight alone.
  EXPECT_EQ(changed->newState & ~changed->oldState, UINT{LVIS_DROPHILITED});
  p.refuseChange = true;
  // The veto makes the call fail, and the item must still be selected afterwards.
  EXPECT_FALSE(p.setState(0, 0, LVIS_SELECTED));
  EXPECT_TRUE(p.state(0) & LVIS_SELECTED);
  p.refuseChange = false;

  Parent single(LVS_ICON | LVS_SINGLESEL);
  for (int i = 0; i < 3; ++i) single.add("y", i);
  single.setState(0, LVIS_SELECTED, LVIS_SELECTED);
  // With single selection, choosing item 2 has to drop item 0.
  single.setState(2, LVIS_SELECTED, LVIS_SELECTED);
  EXPECT_EQ(single.selected(), std::vector<int>{2});
}

TEST(ListView, MouseSelectsClicksDragsAndTicks) {
  Parent p(LVS_REPORT);
  p.column("Name", 120);
  p.column("Size", 80);
  // Data words 0, 10, 20, 30 differ from the indices, so a check on the data word can't pass by
  // mistaking one for the other.
  for (int i = 0; i < 4; ++i) p.add("row", i * 10);
  p.send(WM_LBUTTONDOWN, MK_LBUTTON, Parent::at(p.rect(1, LVIR_LABEL)));
  p.send(WM_LBUTTONUP, 0, Parent::at(p.rect(1, LVIR_LABEL)));
  EXPECT_EQ(p.selected(), std::vector<int>{1});
  EXPECT_EQ(p.send(LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), 1);
  EXPECT_EQ(p.last(NM_CLICK)->item, 1);
  p.send(WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, Parent::at(p.rect(3, LVIR_LABEL)));
  p.send(WM_LBUTTONUP, 0, 0);
  EXPECT_EQ(p.selected(), (std::vector<int>{1, 3}));
  p.send(WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, Parent::at(p.rect(0, LVIR_LABEL)));
  p.send(WM_LBUTTONUP, 0, 0);
  EXPECT_EQ(p.selected(), (std::vector<int>{0, 1, 2, 3}));  // from the last ctrl-click
  const RECT last = p.rect(3);
  // 20 pixels below the last row there is no item, and a plain press there clears the selection.
  p.send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, static_cast<WORD>(last.bottom + 20)));
  EXPECT_TRUE(p.selected().empty());

  p.send(WM_LBUTTONDBLCLK, MK_LBUTTON, Parent::at(p.rect(2, LVIR_LABEL)));
  EXPECT_EQ(p.last(NM_DBLCLK)->item, 2);
  p.send(WM_RBUTTONDOWN, MK_RBUTTON, Parent::at(p.rect(0, LVIR_LABEL)));
  p.send(WM_RBUTTONUP, 0, Parent::at(p.rect(0, LVIR_LABEL)));
  EXPECT_EQ(p.last(NM_RCLICK)->item, 0);
  EXPECT_EQ(p.selected(), std::vector<int>{0});

  // A press that travels starts a drag of the pressed item; a header press sorts by its column.
  const RECT r = p.rect(2, LVIR_LABEL);
  p.send(WM_LBUTTONDOWN, MK_LBUTTON, Parent::at(r));
  // A move with the button still down, far enough from the press to count as a drag rather than a
  // click.
  p.send(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(static_cast<WORD>(r.left + 30), static_cast<WORD>(r.top + 30)));
  ASSERT_TRUE(p.last(LVN_BEGINDRAG));
  EXPECT_EQ(p.last(LVN_BEGINDRAG)->param, 20);
  // The list must have let go of the mouse by now, so that the parent can capture it for the drag.
  EXPECT_EQ(GetCapture(), nullptr);
  // The first column covers x 0 to 119, so x 130 falls in the second, and y 3 lies in the header.
  // The click reports column index 1.
  p.send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(130, 3));
  ASSERT_TRUE(p.last(LVN_COLUMNCLICK));
  EXPECT_EQ(p.last(LVN_COLUMNCLICK)->sub, 1);

  p.send(LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT,
         LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
  // State image 1 is the empty box and 2 the ticked one; turning checkboxes on gives existing
  // items image 1.
  EXPECT_EQ(p.state(1, LVIS_STATEIMAGEMASK), INDEXTOSTATEIMAGEMASK(1));
  LVHITTESTINFO hit{};
  const RECT row = p.rect(1);
  // Walks right one pixel at a time until the hit test reports the box, so the test needs no
  // knowledge of where it is drawn. If 30 pixels don't reach it, the assertion below fails.
  for (hit.pt = POINT{row.left, (row.top + row.bottom) / 2}; hit.pt.x < row.left + 30; ++hit.pt.x) {
    p.send(LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
    if (hit.flags == LVHT_ONITEMSTATEICON) break;
  }
  ASSERT_EQ(hit.flags, UINT{LVHT_ONITEMSTATEICON});
  p.send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(static_cast<WORD>(hit.pt.x), static_cast<WORD>(hit.pt.y)));
  EXPECT_EQ(p.state(1, LVIS_STATEIMAGEMASK), INDEXTOSTATEIMAGEMASK(2));
  // x 190 lies past the 120 pixels of the first column, hence subitem 1.
  hit.pt.x = row.left + 190;  // full-row selection: the empty part of the row hits the item
  EXPECT_EQ(p.send(LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), 1);
  EXPECT_EQ(hit.iSubItem, 1);
  UpdateWindow(p.hwnd);
}

TEST(ListView, LabelEditingAsksAndReportsTheText) {
  Parent p(LVS_LIST | LVS_EDITLABELS);
  p.add("old", 1);
  p.add("other", 2);
  p.refuseEdit = true;
  EXPECT_EQ(p.send(LVM_EDITLABELA, 0), 0);
  p.refuseEdit = false;
  auto edit = reinterpret_cast<HWND>(p.send(LVM_EDITLABELA, 0));
  ASSERT_TRUE(edit);
  EXPECT_EQ(reinterpret_cast<HWND>(p.send(LVM_GETEDITCONTROL)), edit);
  char buffer[16] = {};
  GetWindowTextA(edit, buffer, sizeof buffer);
  EXPECT_EQ(std::string(buffer), "old");
  SetWindowTextA(edit, "new");
  // Enter ends the edit within this call: the parent hears the text, the item takes it and the
  // edit control is destroyed.
  SendMessageA(edit, WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_EQ(p.edited, std::vector<std::string>{"new"});
  EXPECT_EQ(p.text(0), "new");
  EXPECT_FALSE(IsWindow(edit));

  edit = reinterpret_cast<HWND>(p.send(LVM_EDITLABELA, 1));
  SetWindowTextA(edit, "dropped");
  // Escape reports a null text and leaves the item alone.
  SendMessageA(edit, WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_EQ(p.edited.back(), "(null)");
  EXPECT_EQ(p.text(1), "other");

  // The parent may keep its own text; losing the focus accepts, as Enter does.
  p.keepEdit = false;
  edit = reinterpret_cast<HWND>(p.send(LVM_EDITLABELA, 1));
  SetWindowTextA(edit, "typed");
  SetFocus(p.hwnd);
  EXPECT_EQ(p.edited.back(), "typed");
  EXPECT_EQ(p.text(1), "other");
  EXPECT_EQ(p.send(LVM_GETEDITCONTROL), 0);

  // A slow second click on the chosen item's label edits it; F2 does at once.
  winDriverUseTestClock(true);
  const LPARAM label = Parent::at(p.rect(0, LVIR_LABEL));
  // The first click chooses the item; the second is sent as another plain press, not as a double
  // click, and starts the wait for the edit.
  p.send(WM_LBUTTONDOWN, MK_LBUTTON, label);
  p.send(WM_LBUTTONUP, 0, label);
  p.send(WM_LBUTTONDOWN, MK_LBUTTON, label);
  p.send(WM_LBUTTONUP, 0, label);
  // Moves the test clock past the double-click time, so the waiting edit falls due without a real
  // delay.
  winDriverAdvanceClock(600);
  // The edit is started by a timer, whose message has to be fetched and dispatched here.
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  winDriverUseTestClock(false);
  edit = reinterpret_cast<HWND>(p.send(LVM_GETEDITCONTROL));
  ASSERT_TRUE(edit);
  SendMessageA(edit, WM_KEYDOWN, VK_ESCAPE, 0);
  p.send(WM_KEYDOWN, VK_F2, 0);
  EXPECT_TRUE(p.send(LVM_GETEDITCONTROL));
}

// Every view: the rectangle of an item hits that item, the last item can be brought into view, and its
// drag image is the size of its icon and label.
TEST(ListView, ViewsHitTestScrollAndMakeDragImages) {
  // Both lists stay empty; only their icon sizes, 32 and 16, matter to the layout.
  HIMAGELIST large = ImageList_Create(32, 32, ILC_COLOR32, 2, 0);
  HIMAGELIST small = ImageList_Create(16, 16, ILC_COLOR32, 2, 0);
  for (DWORD view : {DWORD{LVS_ICON}, DWORD{LVS_SMALLICON}, DWORD{LVS_LIST}, DWORD{LVS_REPORT}}) {
    SCOPED_TRACE(view);
    // The share style keeps each view from destroying the lists, which the next turn of the loop
    // needs again.
    Parent p(view | LVS_SHAREIMAGELISTS, 200, 120);
    p.send(LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(large));
    p.send(LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(small));
    p.column("Name", 150);
    // Forty items overflow a client area of 200 by 120, so reaching the last one requires
    // scrolling.
    for (int i = 0; i < 40; ++i) p.add("name", i);
    for (int i : {0, 5}) {
      LVHITTESTINFO hit{};
      const RECT label = p.rect(i, LVIR_LABEL);
      hit.pt = POINT{(label.left + label.right) / 2, (label.top + label.bottom) / 2};
      EXPECT_EQ(p.send(LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), i);
      EXPECT_EQ(hit.flags, UINT{LVHT_ONITEMLABEL});
      const RECT icon = p.rect(i, LVIR_ICON);
      hit.pt = POINT{icon.left + 1, icon.top + 1};
      EXPECT_EQ(p.send(LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), i);
      EXPECT_EQ(hit.flags, UINT{LVHT_ONITEMICON});
    }
    ASSERT_TRUE(p.send(LVM_ENSUREVISIBLE, 39));
    RECT client;
    GetClientRect(p.list, &client);
    const RECT r = p.rect(39);
    EXPECT_GE(r.left, 0);
    EXPECT_GE(r.top, 0);
    // A report row is as wide as its columns and may pass the right edge, so that view gets 200
    // pixels of slack.
    EXPECT_LE(r.right, client.right + (view == LVS_REPORT ? 200 : 0));
    EXPECT_LE(r.bottom, client.bottom);
    // Nonzero only if the view really scrolled.
    EXPECT_GT(p.send(LVM_GETTOPINDEX), 0);

    POINT corner{};
    auto drag = reinterpret_cast<HIMAGELIST>(p.send(LVM_CREATEDRAGIMAGE, 39, reinterpret_cast<LPARAM>(&corner)));
    ASSERT_TRUE(drag);
    int cx = 0, cy = 0;
    ImageList_GetIconSize(drag, &cx, &cy);
    RECT both;
    const RECT icon = p.rect(39, LVIR_ICON), label = p.rect(39, LVIR_LABEL);
    // The image must cover both parts and any gap between them: an icon from x 0 to 16 and a label
    // from 18 to 58 make it 58 wide.
    UnionRect(&both, &icon, &label);
    EXPECT_EQ(cx, both.right - both.left);
    EXPECT_EQ(cy, both.bottom - both.top);
    EXPECT_EQ(corner.x, both.left);
    // The drag image belongs to the caller, whatever the sharing style.
    ImageList_Destroy(drag);
    UpdateWindow(p.hwnd);
  }
  // The icon spacing sets the grid of the icon view.
  Parent p(LVS_ICON | LVS_SHAREIMAGELISTS, 400, 300);
  p.send(LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(large));
  for (int i = 0; i < 3; ++i) p.add("n", i);
  // The low word is the horizontal step, the high word the vertical one. At 400 pixels wide, items
  // 0 and 1 share a row, so their left edges differ by exactly 100.
  p.send(LVM_SETICONSPACING, 0, MAKELPARAM(100, 90));
  EXPECT_EQ(p.rect(1).left - p.rect(0).left, 100);
  EXPECT_EQ(p.rect(1).bottom - p.rect(1).top, 90);
  // Shared lists outlive the view; its own lists die with it.
  EXPECT_EQ(ImageList_GetImageCount(large), 0);
  // A count of 0 alone wouldn't show that the list is still alive; reading its icon size does.
  int cx = 0, cy = 0;
  EXPECT_TRUE(ImageList_GetIconSize(large, &cx, &cy));
  {
    // Without the share style the view takes over the small list and destroys it at the end of
    // this block.
    Parent owner(LVS_ICON);
    owner.send(LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(small));
  }
  EXPECT_FALSE(ImageList_GetIconSize(small, &cx, &cy));
  // Only the large list is left to free; the small one went with its owner.
  ImageList_Destroy(large);
}

}  // namespace

}  // namespace listview_test
