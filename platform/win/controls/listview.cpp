// The list view: items with a text, an image, a state and a data word, in four views (large icons, small
// icons, a list, a report with columns). Texts and images may come from the parent on demand; items can
// be sorted by the parent's rule, edited in place and dragged away.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/win/controls/controls_p.h"
#include "platform/win/dialog/windialog.h"
#include "platform/win/wincommctl.h"

namespace qvw {

namespace {

// Marks "no colour set". backgroundOf replaces it with the window colour at each use, so a change
// of the system colours shows at the next paint.
constexpr COLORREF kSystemColor = static_cast<COLORREF>(-1);
constexpr UINT_PTR kEditTimer = 1;
// Milliseconds between a click on a chosen label and the start of editing; a double click in that
// time cancels it.
constexpr UINT kEditDelay = 500;
// The side of a check box in pixels. The tick in drawCheck has fixed offsets that fit this size.
constexpr int kCheckBox = 13;

// One row or icon. Items are known by their index in View::items, so whatever inserts, erases or
// sorts them must also put right the indexes kept in View.
struct Item {
  std::string text;
  // For the item's own text only. A sub-item whose text the parent supplies holds the
  // one-character text "\x01" instead; setTextField writes it and columnText looks for it.
  bool textCallback = false;
  // An index into the image list of the current view, or I_IMAGECALLBACK to have imageOf ask the
  // parent.
  int image = 0;
  // LVIS_ bits. The LVIS_STATEIMAGEMASK part holds a number starting at bit 12: with check boxes 1
  // is unchecked, 2 is checked and 0 is no state yet.
  UINT state = 0;
  // The parent's own value. It goes out with item notifications and is all that the sort
  // comparison gets to see of an item.
  LPARAM param = 0;
  std::vector<std::string> sub;  // by sub-item index - 1
};

struct Column {
  int fmt = LVCFMT_LEFT;
  int cx = 60;
  std::string text;
  // Which text the column shows: 0 is the item's own, n is sub[n - 1]. Columns are matched by this
  // number and not by position, so they may stand in another order than the sub-items.
  int subItem = 0;
};

// Everything one list view window remembers. The window procedure gets it through controlState and
// passes it to the helpers beside the window handle, from which styles and client size are read
// afresh.
struct View {
  std::vector<Item> items;
  std::vector<Column> columns;
  // Indexed by LVSIL_NORMAL, LVSIL_SMALL and LVSIL_STATE. They are destroyed with the window
  // unless it has LVS_SHAREIMAGELISTS.
  HIMAGELIST lists[3] = {};
  DWORD exStyle = 0;
  COLORREF background = kSystemColor;
  HFONT font = nullptr;
  int spacingX = 0, spacingY = 0;  // 0: from the icon size
  // How far the content is scrolled, in pixels. boundsOf subtracts it, and updateScroll limits it
  // and keeps one of the two axes at 0.
  POINT origin{0, 0};
  // The fixed end of a Shift selection, -1 when there is none. Inserting and erasing shift it with
  // its item; sorting forgets it.
  int mark = -1;
  // Set only while a label is being edited, with editItem as the item's index. editProc compares
  // itself with this handle to learn whether the edit is still the current one.
  HWND edit = nullptr;
  int editItem = -1;
  // A press on an item: becomes a drag once the pointer travels, a click otherwise.
  bool pressed = false;
  POINT pressAt{};
  int pressItem = -1;
  // True when the press hit the label of an item that was already selected, without Ctrl or Shift;
  // only then does the release narrow the selection and perhaps start an edit.
  bool pressWasSelected = false;
};

View *viewOf(HWND h) { return reinterpret_cast<View *>(GetWindowLongPtrA(h, 0)); }
DWORD styleOf(HWND h) { return static_cast<DWORD>(GetWindowLongA(h, GWL_STYLE)); }
// The view type is a value inside the style and not a set of flags, so it has to be compared with
// ==.
DWORD viewType(HWND h) { return styleOf(h) & LVS_TYPEMASK; }
// Also used after notifications: the parent may delete items while it handles one, so an index
// that was good before a send has to be tested again.
bool valid(const View &v, int i) { return i >= 0 && i < static_cast<int>(v.items.size()); }

SIZE iconSize(HIMAGELIST list) {
  int cx = 0, cy = 0;
  // Without a usable image list the size is 0 by 0; icon rectangles then come out empty and no
  // room is kept for them.
  if (!ImageList_GetIconSize(list, &cx, &cy)) return SIZE{0, 0};
  return SIZE{cx, cy};
}

int textHeight(HWND h, const View &v) {
  HDC dc = GetDC(h);
  // With no font set, the device context's own font is measured, which is also the one paint then
  // draws with. The old font goes back before the context is released.
  HGDIOBJ old = v.font ? SelectObject(dc, v.font) : nullptr;
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  if (old) SelectObject(dc, old);
  ReleaseDC(h, dc);
  return tm.tmHeight;
}

int textWidth(HWND h, const View &v, const std::string &s) {
  HDC dc = GetDC(h);
  HGDIOBJ old = v.font ? SelectObject(dc, v.font) : nullptr;
  SIZE size{};
  GetTextExtentPoint32A(dc, s.c_str(), static_cast<int>(s.size()), &size);
  if (old) SelectObject(dc, old);
  ReleaseDC(h, dc);
  return size.cx;
}

NMHDR header(HWND h, UINT code) { return NMHDR{h, static_cast<UINT_PTR>(GetDlgCtrlID(h)), code}; }

// Takes any notification structure, as long as its first member is the NMHDR. The parent runs
// before this returns and may call back into the list. Without a parent the answer is 0, which
// callers read as "no objection" to a state change and as "not accepted" for an edited label.
LRESULT send(HWND h, void *nm) {
  HWND parent = GetParent(h);
  if (!parent) return 0;
  const auto *hdr = static_cast<NMHDR *>(nm);
  return SendMessageA(parent, WM_NOTIFY, hdr->idFrom, reinterpret_cast<LPARAM>(nm));
}

LRESULT notifyItem(HWND h, UINT code, int item, int sub = 0, UINT newState = 0, UINT oldState = 0, UINT changed = 0,
                   POINT at = {}) {
  NMLISTVIEW nm{};
  nm.hdr = header(h, code);
  nm.iItem = item;
  nm.iSubItem = sub;
  nm.uNewState = newState;
  nm.uOldState = oldState;
  nm.uChanged = changed;
  nm.ptAction = at;
  View *v = viewOf(h);
  // An index of -1, as for a click on empty ground or a column heading, is allowed and leaves
  // lParam 0.
  if (v && valid(*v, item)) nm.lParam = v->items[static_cast<size_t>(item)].param;
  return send(h, &nm);
}

// The parent's answer for a callback text or image; with LVIF_DI_SETITEM it is kept.
std::string textOf(HWND h, View &v, int i, int sub) {
  Item &it = v.items[static_cast<size_t>(i)];
  // Sub-items that were never set read as empty. A callback marker is not resolved here;
  // columnText does that before it comes here.
  if (sub > 0) return static_cast<size_t>(sub) <= it.sub.size() ? it.sub[static_cast<size_t>(sub - 1)] : "";
  if (!it.textCallback) return it.text;
  char buffer[260] = {};
  NMLVDISPINFOA nm{};
  nm.hdr = header(h, LVN_GETDISPINFOA);
  nm.item.mask = LVIF_TEXT;
  nm.item.iItem = i;
  nm.item.iSubItem = sub;
  nm.item.lParam = it.param;
  nm.item.pszText = buffer;
  nm.item.cchTextMax = sizeof buffer;
  send(h, &nm);
  // The parent may have deleted or added items, which can move the vector's storage. From here on
  // the item is looked up by index again and the earlier reference is not used.
  if (!valid(v, i)) return "";
  // The parent may fill the buffer or point pszText at a string of its own, so the pointer is read
  // back and the text copied at once.
  std::string text = nm.item.pszText && nm.item.pszText != LPSTR_TEXTCALLBACKA ? nm.item.pszText : "";
  // With this flag the parent hands the text over for good: it is stored and later calls no longer
  // ask.
  if (nm.item.mask & LVIF_DI_SETITEM) {
    v.items[static_cast<size_t>(i)].text = text;
    v.items[static_cast<size_t>(i)].textCallback = false;
  }
  return text;
}

// Sub-item texts of a report column that the parent supplies (sub-item texts set to the callback).
std::string columnText(HWND h, View &v, int i, int column) {
  // Translates a column's position into its sub-item number. A view without columns shows the
  // item's own text; otherwise the column must exist.
  const int sub = v.columns.empty() ? 0 : v.columns[static_cast<size_t>(column)].subItem;
  if (sub == 0) return textOf(h, v, i, 0);
  const Item &it = v.items[static_cast<size_t>(i)];
  const bool callback = static_cast<size_t>(sub) <= it.sub.size() && it.sub[static_cast<size_t>(sub - 1)] == "\x01";
  if (!callback) return textOf(h, v, i, sub);
  char buffer[260] = {};
  // Unlike the item's own text, this answer is not kept; the parent is asked again each time the
  // cell is needed.
  NMLVDISPINFOA nm{};
  nm.hdr = header(h, LVN_GETDISPINFOA);
  nm.item.mask = LVIF_TEXT;
  nm.item.iItem = i;
  nm.item.iSubItem = sub;
  nm.item.lParam = it.param;
  nm.item.pszText = buffer;
  nm.item.cchTextMax = sizeof buffer;
  send(h, &nm);
  return nm.item.pszText && nm.item.pszText != LPSTR_TEXTCALLBACKA ? nm.item.pszText : "";
}

int imageOf(HWND h, View &v, int i) {
  Item &it = v.items[static_cast<size_t>(i)];
  if (it.image != I_IMAGECALLBACK) return it.image;
  NMLVDISPINFOA nm{};
  nm.hdr = header(h, LVN_GETDISPINFOA);
  nm.item.mask = LVIF_IMAGE;
  nm.item.iItem = i;
  nm.item.lParam = it.param;
  // Preset to 0, so a parent that does not answer gets the first image.
  nm.item.iImage = 0;
  send(h, &nm);
  if (valid(v, i) && (nm.item.mask & LVIF_DI_SETITEM)) v.items[static_cast<size_t>(i)].image = nm.item.iImage;
  return nm.item.iImage;
}

// Geometry. Item rectangles are in client coordinates with the scroll origin taken off.
struct Cell {
  // The size of one item's cell, and the height of the column heading band, which is 0 outside the
  // report and with LVS_NOCOLUMNHEADER.
  int w, h, header;
};

// The base of all geometry. In the list and small icon views it measures the text of every item
// and may ask the parent for them, so callers work it out once and pass it on to boundsOf and
// partsOf.
Cell cellOf(HWND h, View &v) {
  const int th = textHeight(h, v);
  const SIZE large = iconSize(v.lists[LVSIL_NORMAL]);
  const SIZE small = iconSize(v.lists[LVSIL_SMALL]);
  const bool checks = v.exStyle & LVS_EX_CHECKBOXES;
  switch (viewType(h)) {
    case LVS_ICON: {
      // Without a set spacing the cell leaves 44 beside the icon and room for two lines of text
      // below it. A 32-pixel icon with text 16 high gives 76 by 74.
      const int w = v.spacingX > 0 ? v.spacingX : std::max<int>(large.cx + 44, 64);
      const int hh = v.spacingY > 0 ? v.spacingY : static_cast<int>(large.cy) + 2 * th + 10;
      return Cell{w, hh, 0};
    }
    case LVS_REPORT: {
      int w = 0;
      for (const Column &c : v.columns) w += c.cx;
      // The tallest of text, icon and check box decides. Text 13 high with 16-pixel icons and
      // check boxes gives max(15, 17, 15) = 17.
      const int rh = std::max<int>(th + 2, std::max<int>(small.cy + 1, checks ? kCheckBox + 2 : 0));
      return Cell{w, rh, (styleOf(h) & LVS_NOCOLUMNHEADER) ? 0 : th + 6};
    }
    default: {
      int widest = 0;
      for (size_t i = 0; i < v.items.size(); ++i)
        widest = std::max(widest, textWidth(h, v, textOf(h, v, static_cast<int>(i), 0)));
      const int lead = (checks ? kCheckBox + 4 : 0) + (small.cx ? small.cx + 4 : 0);
      const int rh = std::max<int>(th + 2, std::max<int>(small.cy + 2, checks ? kCheckBox + 2 : 0));
      // All cells are as wide as the widest text needs, up to 300. Check boxes and 16-pixel icons
      // take 17 + 20 = 37, so a widest text of 100 makes the cell 149 wide.
      return Cell{std::min(lead + widest + 12, 300), rh, 0};
    }
  }
}

RECT clientOf(HWND h) {
  RECT c;
  GetClientRect(h, &c);
  return c;
}

// Turns an index into a place: the report stacks rows under its heading, the list fills columns
// from top to bottom, and the icon views fill rows from left to right. It sends nothing to the
// parent, so it can be called in loops.
RECT boundsOf(HWND h, const View &v, const Cell &cell, int i) {
  const RECT c = clientOf(h);
  int x = 0, y = 0;
  switch (viewType(h)) {
    case LVS_REPORT: y = cell.header + i * cell.h; break;
    case LVS_LIST: {
      // At least one, so that a window lower than a single row neither divides by zero nor loses
      // its items.
      const int perColumn = std::max(1, static_cast<int>(c.bottom) / cell.h);
      x = (i / perColumn) * cell.w;
      y = (i % perColumn) * cell.h;
      break;
    }
    default: {
      // A client 400 wide with cells of 76 holds 5 per row, so item 7 stands in row 1, column 2,
      // at x = 152.
      const int perRow = std::max(1, static_cast<int>(c.right) / cell.w);
      x = (i % perRow) * cell.w;
      y = (i / perRow) * cell.h;
    }
  }
  return RECT{x - v.origin.x, y - v.origin.y, x - v.origin.x + cell.w, y - v.origin.y + cell.h};
}

// Where the pieces of one item lie. Drawing, hit testing, label editing and drag images all use
// these, so what is seen and what reacts to the mouse agree. The check rectangle stays empty
// without check boxes.
struct Parts {
  RECT bounds, check, icon, label;
};

Parts partsOf(HWND h, View &v, const Cell &cell, int i) {
  Parts p{};
  p.bounds = boundsOf(h, v, cell, i);
  const RECT &b = p.bounds;
  const bool checks = v.exStyle & LVS_EX_CHECKBOXES;
  if (viewType(h) == LVS_ICON) {
    const SIZE large = iconSize(v.lists[LVSIL_NORMAL]);
    const int left = b.left + (cell.w - large.cx) / 2;
    p.icon = RECT{left, b.top + 2, left + large.cx, b.top + 2 + large.cy};
    if (checks) p.check = RECT{p.icon.left - kCheckBox - 2, p.icon.top, p.icon.left - 2, p.icon.top + kCheckBox};
    // The label is as wide as its text plus 4, limited to the cell less 4, and centred under the
    // icon.
    const int tw = std::min<int>(textWidth(h, v, textOf(h, v, i, 0)) + 4, cell.w - 4);
    const int mid = b.left + cell.w / 2;
    p.label = RECT{mid - tw / 2, p.icon.bottom + 2, mid - tw / 2 + tw, b.bottom - 2};
    return p;
  }
  const SIZE small = iconSize(v.lists[LVSIL_SMALL]);
  int x = b.left + 2;
  if (checks) {
    const int top = b.top + (cell.h - kCheckBox) / 2;
    p.check = RECT{x, top, x + kCheckBox, top + kCheckBox};
    x += kCheckBox + 4;
  }
  p.icon = RECT{x, b.top + (cell.h - small.cy) / 2, x + small.cx, b.top + (cell.h - small.cy) / 2 + small.cy};
  if (small.cx) x += small.cx + 4;
  int right = b.right;
  if (viewType(h) == LVS_REPORT) {
    right = b.left + (v.columns.empty() ? cell.w : v.columns[0].cx);
    // Without full row selection the label ends shortly after the text, so a click in the empty
    // rest of the first column misses the item.
    if (!(v.exStyle & LVS_EX_FULLROWSELECT))
      right = std::min<int>(right, x + textWidth(h, v, textOf(h, v, i, 0)) + 6);
  } else {
    right = std::min<int>(right, x + textWidth(h, v, textOf(h, v, i, 0)) + 6);
  }
  // A first column narrower than the check box and icon would put right before x; the maximum
  // makes the label empty instead of inverted.
  p.label = RECT{x, b.top, std::max(x, right), b.bottom};
  if (viewType(h) == LVS_REPORT) p.bounds.right = b.left + cell.w;
  return p;
}

// The right and bottom edges do not belong to the rectangle, so a point between two touching cells
// hits just one.
bool inside(const RECT &r, POINT pt) { return pt.x >= r.left && pt.x < r.right && pt.y >= r.top && pt.y < r.bottom; }

LVHITTESTINFO hitTest(HWND h, View &v, POINT pt) {
  LVHITTESTINFO info{pt, LVHT_NOWHERE, -1, 0};
  const Cell cell = cellOf(h, v);
  // Rows scrolled up lie behind the heading band and must not be hit through it.
  if (viewType(h) == LVS_REPORT && pt.y < cell.header) return info;
  for (int i = 0; i < static_cast<int>(v.items.size()); ++i) {
    const Parts p = partsOf(h, v, cell, i);
    if (!inside(p.bounds, pt)) continue;
    // The order decides where parts meet: check box, icon, then label. A point inside the cell but
    // on none of them counts as a miss, unless full row selection in a report makes the whole row
    // count as label.
    if ((v.exStyle & LVS_EX_CHECKBOXES) && inside(p.check, pt)) info.flags = LVHT_ONITEMSTATEICON;
    else if (inside(p.icon, pt)) info.flags = LVHT_ONITEMICON;
    else if (inside(p.label, pt)) info.flags = LVHT_ONITEMLABEL;
    else if (viewType(h) == LVS_REPORT && (v.exStyle & LVS_EX_FULLROWSELECT)) info.flags = LVHT_ONITEMLABEL;
    else continue;
    info.iItem = i;
    if (viewType(h) == LVS_REPORT) {
      int x = p.bounds.left;
      // x is the left edge of column c; in the loop header it has to grow by the width of c before
      // c moves on.
      for (size_t c = 0; c < v.columns.size(); x += v.columns[c].cx, ++c)
        if (pt.x >= x && pt.x < x + v.columns[c].cx) info.iSubItem = v.columns[c].subItem;
    }
    return info;
  }
  return info;
}

// The extent of all items, for the scroll bars.
SIZE contentOf(HWND h, View &v) {
  const Cell cell = cellOf(h, v);
  if (v.items.empty()) return SIZE{0, 0};
  // boundsOf takes the scroll position off, so it is set to zero for the measuring and put back
  // afterwards. The cell is computed first because that can call the parent, which must not see
  // the list in between.
  const POINT keep = v.origin;
  v.origin = POINT{0, 0};
  RECT all = boundsOf(h, v, cell, 0);
  for (int i = 1; i < static_cast<int>(v.items.size()); ++i) {
    const RECT r = boundsOf(h, v, cell, i);
    all.right = std::max(all.right, r.right);
    all.bottom = std::max(all.bottom, r.bottom);
  }
  v.origin = keep;
  return SIZE{all.right, all.bottom};
}

void updateScroll(HWND h, View &v) {
  const RECT c = clientOf(h);
  const SIZE content = contentOf(h, v);
  // Only the list view scrolls sideways; the other views scroll down. In a report the extent
  // includes the heading, since the rows start below it, and the page is the whole client height
  // to match.
  const bool horizontal = viewType(h) == LVS_LIST;
  const int extent = horizontal ? content.cx : content.cy;
  const int page = horizontal ? c.right : c.bottom;
  LONG &pos = horizontal ? v.origin.x : v.origin.y;
  // Keeps the last page full: with an extent of 500 and a page of 200 a position of 400 becomes
  // 300. Content shorter than the page gives a negative limit, which the maximum turns into 0.
  pos = std::max(0, std::min<int>(pos, extent - page));
  (horizontal ? v.origin.y : v.origin.x) = 0;
  // The upper end of a scroll range is inclusive, hence extent - 1.
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, extent - 1), static_cast<UINT>(std::max(0, page)),
                static_cast<int>(pos), 0};
  SetScrollInfo(h, horizontal ? SB_HORZ : SB_VERT, &si, TRUE);
  ShowScrollBar(h, horizontal ? SB_VERT : SB_HORZ, FALSE);
  ShowScrollBar(h, horizontal ? SB_HORZ : SB_VERT, extent > page);
}

// To be called after whatever alters the number of items, their sizes or the view. The scroll
// position is corrected first so that the repaint uses the right one.
void changed(HWND h, View &v) {
  updateScroll(h, v);
  InvalidateRect(h, nullptr, TRUE);
}

void ensureVisible(HWND h, View &v, int i) {
  if (!valid(v, i)) return;
  const Cell cell = cellOf(h, v);
  const RECT c = clientOf(h);
  const RECT b = boundsOf(h, v, cell, i);
  if (viewType(h) == LVS_LIST) {
    // b already has the scroll position taken off, so a negative left edge is exactly the distance
    // to scroll back.
    if (b.left < 0) v.origin.x += b.left;
    else if (b.right > c.right) v.origin.x += std::min<LONG>(b.left, b.right - c.right);
  } else {
    // In a report the visible area begins below the heading. With a client height of 100, a
    // heading of 20 and a row from 95 to 112, the view moves by min(75, 12) = 12; the first value
    // keeps the top of an oversized item in view.
    const int top = viewType(h) == LVS_REPORT ? cell.header : 0;
    if (b.top < top) v.origin.y -= top - b.top;
    else if (b.bottom > c.bottom) v.origin.y += std::min<LONG>(b.top - top, b.bottom - c.bottom);
  }
  changed(h, v);
}

// One item's state change, asked of the parent first; false when refused.
bool applyState(HWND h, View &v, int i, UINT state, UINT mask) {
  if (!valid(v, i)) return false;
  const UINT old = v.items[static_cast<size_t>(i)].state;
  // Only the bits in mask change: a selected and focused item given state 0 with mask
  // LVIS_SELECTED stays focused.
  const UINT next = (old & ~mask) | (state & mask);
  // No change means no notification, and it counts as success.
  if (next == old) return true;
  if (notifyItem(h, LVN_ITEMCHANGING, i, 0, next, old, LVIF_STATE)) return false;
  // The parent may have deleted the item while it was asked.
  if (!valid(v, i)) return false;
  v.items[static_cast<size_t>(i)].state = next;
  // Sent after the state is stored, so a parent that reads the item now sees the new state.
  notifyItem(h, LVN_ITEMCHANGED, i, 0, next, old, LVIF_STATE);
  InvalidateRect(h, nullptr, TRUE);
  return true;
}

// Keeps one focused item, and one selected item under LVS_SINGLESEL.
bool setState(HWND h, View &v, int i, UINT state, UINT mask) {
  // -1 addresses every item. Focus is taken out of the mask because several items must not get it
  // at once; &= without short circuit goes on to the remaining items after a refusal.
  if (i == -1) {
    bool all = true;
    for (int k = 0; k < static_cast<int>(v.items.size()); ++k) all &= applyState(h, v, k, state, mask & ~UINT{LVIS_FOCUSED});
    return all;
  }
  if (!valid(v, i)) return false;
  // The other items lose the focus before this one gets it, so the parent hears of the loss first.
  if ((mask & state & LVIS_FOCUSED))
    for (int k = 0; k < static_cast<int>(v.items.size()); ++k)
      if (k != i) applyState(h, v, k, 0, LVIS_FOCUSED);
  if ((mask & state & LVIS_SELECTED) && (styleOf(h) & LVS_SINGLESEL))
    for (int k = 0; k < static_cast<int>(v.items.size()); ++k)
      if (k != i) applyState(h, v, k, 0, LVIS_SELECTED);
  return applyState(h, v, i, state, mask);
}

// Clears the other items first and then selects and focuses this one. With an invalid index it
// just clears the selection, leaving the focus alone.
void selectOnly(HWND h, View &v, int i) {
  for (int k = 0; k < static_cast<int>(v.items.size()); ++k)
    if (k != i) applyState(h, v, k, 0, LVIS_SELECTED);
  if (valid(v, i)) setState(h, v, i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

// Replaces the selection by the span between the two items, in either direction, and focuses the
// far end. The mark is left to the caller, so repeated Shift clicks all turn on the same item.
void selectRange(HWND h, View &v, int from, int to) {
  if (from < 0) from = to;
  const int lo = std::min(from, to), hi = std::max(from, to);
  for (int k = 0; k < static_cast<int>(v.items.size()); ++k)
    applyState(h, v, k, (k >= lo && k <= hi) ? UINT{LVIS_SELECTED} : 0u, LVIS_SELECTED);
  setState(h, v, to, LVIS_FOCUSED, LVIS_FOCUSED);
}

int findNext(const View &v, int start, UINT flags) {
  // The LVNI_ bits have the same values as the LVIS_ bits, so they can be compared with the item's
  // state directly. All requested bits must be set; with none requested the very next item
  // matches.
  const UINT want = flags & (LVNI_FOCUSED | LVNI_SELECTED | LVNI_CUT | LVNI_DROPHILITED);
  // The search begins after start, so -1 looks at item 0 first.
  for (int i = std::max(0, start + 1); i < static_cast<int>(v.items.size()); ++i)
    if ((v.items[static_cast<size_t>(i)].state & want) == want) return i;
  return -1;
}

// In-place label editing: an edit over the label; Enter or losing the focus accepts, Escape refuses.
void endEdit(HWND h, View &v, bool accept) {
  HWND e = v.edit;
  if (!e) return;
  // Cleared before anything else happens: destroying the edit takes the focus from it, and
  // editProc would then end the same edit a second time.
  v.edit = nullptr;
  const int i = v.editItem;
  v.editItem = -1;
  std::string text(static_cast<size_t>(GetWindowTextLengthA(e)) + 1, '\0');
  GetWindowTextA(e, text.data(), static_cast<int>(text.size()));
  // The string was made one longer for the terminating zero; this cuts it back to the text really
  // read.
  text.resize(std::strlen(text.c_str()));
  // Has to be asked before the edit is destroyed. The list takes the focus back only if the edit
  // had it, so a click on another control is not undone.
  const bool hadFocus = GetFocus() == e;
  if (valid(v, i)) {
    NMLVDISPINFOA nm{};
    nm.hdr = header(h, LVN_ENDLABELEDITA);
    nm.item.mask = LVIF_TEXT;
    nm.item.iItem = i;
    nm.item.lParam = v.items[static_cast<size_t>(i)].param;
    // A null text tells the parent that the edit was cancelled.
    nm.item.pszText = accept ? text.data() : nullptr;
    nm.item.cchTextMax = static_cast<int>(text.size() + 1);
    const LRESULT keep = send(h, &nm);
    // The new text is stored only if the parent agrees. A callback item keeps no text here, so the
    // parent has to remember the new one itself.
    if (keep && accept && valid(v, i) && !v.items[static_cast<size_t>(i)].textCallback)
      v.items[static_cast<size_t>(i)].text = text;
  }
  DestroyWindow(e);
  if (hadFocus) SetFocus(h);
  changed(h, v);
}

// Stands in front of the edit control's own procedure, which editLabel keeps in the edit's user
// data, and turns Enter, Escape and loss of focus into endEdit.
LRESULT editProc(HWND e, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto old = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(e, GWLP_USERDATA));
  HWND list = GetParent(e);
  View *v = list ? viewOf(list) : nullptr;
  const bool editing = v && v->edit == e;
  switch (msg) {
    // Otherwise a dialog would take Enter and Escape for its default and cancel buttons.
    case WM_GETDLGCODE: return DLGC_WANTALLKEYS;
    case WM_KEYDOWN:
      if (editing && (wParam == VK_RETURN || wParam == VK_ESCAPE)) {
        // endEdit destroys this very window, so the key must not be passed on to the old procedure
        // afterwards.
        endEdit(list, *v, wParam == VK_RETURN);
        return 0;
      }
      break;
    case WM_CHAR:
      // The characters that belong to the Enter and Escape keystrokes; passed on, a single-line
      // edit would answer them with a beep.
      if (wParam == '\r' || wParam == 0x1B) return 0;
      break;
    case WM_KILLFOCUS: {
      // The control finishes its own handling first, because endEdit destroys the window.
      const LRESULT r = CallWindowProcA(old, e, msg, wParam, lParam);
      if (editing) endEdit(list, *v, true);
      return r;
    }
  }
  return CallWindowProcA(old, e, msg, wParam, lParam);
}

HWND editLabel(HWND h, View &v, int i) {
  // A running edit is accepted before another begins, as there is one edit per list.
  endEdit(h, v, true);
  if (!valid(v, i)) return nullptr;
  KillTimer(h, kEditTimer);
  NMLVDISPINFOA nm{};
  nm.hdr = header(h, LVN_BEGINLABELEDITA);
  std::string text = textOf(h, v, i, 0);
  nm.item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_STATE;
  nm.item.iItem = i;
  nm.item.lParam = v.items[static_cast<size_t>(i)].param;
  nm.item.state = v.items[static_cast<size_t>(i)].state;
  nm.item.pszText = text.data();
  // A nonzero answer from the parent forbids the edit.
  if (send(h, &nm) || !valid(v, i)) return nullptr;
  // Scrolling has to come before the label's rectangle is taken, or the edit would open at the old
  // place.
  ensureVisible(h, v, i);
  const Cell cell = cellOf(h, v);
  const Parts p = partsOf(h, v, cell, i);
  RECT r = p.label;
  // Icon labels get the full cell width, the other views at least 80 pixels, so that short texts
  // leave room to type.
  if (viewType(h) == LVS_ICON) r = RECT{p.bounds.left, p.label.top, p.bounds.right, p.label.top + textHeight(h, v) + 6};
  else r.right = std::max<LONG>(r.right, r.left + 80);
  HWND e = CreateWindowExA(0, "Edit", text.c_str(), WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, r.left, r.top,
                           r.right - r.left, std::max<LONG>(r.bottom - r.top, textHeight(h, v) + 6), h, nullptr, nullptr,
                           nullptr);
  if (!e) return nullptr;
  if (v.font) SendMessageA(e, WM_SETFONT, reinterpret_cast<WPARAM>(v.font), FALSE);
  // The old procedure is stored before it is replaced, since editProc reads it for the very next
  // message.
  SetWindowLongPtrA(e, GWLP_USERDATA, GetWindowLongPtrA(e, GWLP_WNDPROC));
  SetWindowLongPtrA(e, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&editProc));
  v.edit = e;
  v.editItem = i;
  // With everything selected, typing replaces the old text.
  SendMessageA(e, EM_SETSEL, 0, -1);
  SetFocus(e);
  return e;
}

void eraseItem(HWND h, View &v, int i) {
  // An edit of the item that goes away is cancelled, not accepted.
  if (v.editItem == i) endEdit(h, v, false);
  // The parent hears of it while the item still exists, so the notification can carry its data
  // word and the parent can release what belongs to it.
  notifyItem(h, LVN_DELETEITEM, i);
  if (!valid(v, i)) return;
  v.items.erase(v.items.begin() + i);
  // Indexes behind the erased item move down by one; a mark on the item itself is dropped.
  if (v.mark == i) v.mark = -1;
  else if (v.mark > i) --v.mark;
  if (v.editItem > i) --v.editItem;
}

void eraseAll(HWND h, View &v) {
  endEdit(h, v, false);
  // A nonzero answer here means the parent does not want to hear of the items one by one.
  const bool quiet = notifyItem(h, LVN_DELETEALLITEMS, -1) != 0;
  if (!quiet)
    while (!v.items.empty()) {
      notifyItem(h, LVN_DELETEITEM, 0);
      // The parent may have deleted items itself during the notification, so the list is checked
      // for being empty once more.
      if (!v.items.empty()) v.items.erase(v.items.begin());
    }
  v.items.clear();
  v.mark = -1;
  v.origin = POINT{0, 0};
}

void setTextField(Item &it, int sub, LPSTR text) {
  if (sub == 0) {
    // The callback value is a special pointer and not a string, so it must be compared before the
    // text is read.
    it.textCallback = text == LPSTR_TEXTCALLBACKA;
    it.text = it.textCallback || !text ? "" : text;
    return;
  }
  // The vector grows as far as needed: setting sub-item 3 of a bare item makes three entries, the
  // first two empty.
  if (it.sub.size() < static_cast<size_t>(sub)) it.sub.resize(static_cast<size_t>(sub));
  it.sub[static_cast<size_t>(sub - 1)] = text == LPSTR_TEXTCALLBACKA ? "\x01" : (text ? text : "");
}

int insertItem(HWND h, View &v, const LVITEMA &in) {
  if (in.iSubItem != 0) return -1;
  Item it;
  if (in.mask & LVIF_TEXT) setTextField(it, 0, in.pszText);
  if (in.mask & LVIF_IMAGE) it.image = in.iImage;
  if (in.mask & LVIF_PARAM) it.param = in.lParam;
  const UINT state = (in.mask & LVIF_STATE) ? in.state & in.stateMask : 0;
  // Selection and focus are held back and applied through setState further down, so the parent is
  // told and the rules for a single focus and LVS_SINGLESEL hold.
  it.state = state & ~UINT{LVIS_SELECTED | LVIS_FOCUSED};
  // With check boxes a new item without a state of its own starts unchecked.
  if ((v.exStyle & LVS_EX_CHECKBOXES) && !(it.state & LVIS_STATEIMAGEMASK)) it.state |= INDEXTOSTATEIMAGEMASK(1);
  // An index beyond the end appends and a negative one goes to the front.
  int at = std::clamp(in.iItem, 0, static_cast<int>(v.items.size()));
  if (styleOf(h) & LVS_SORTASCENDING) {
    // A sorted list ignores the requested index. The new item goes behind those with an equal
    // text; the comparison is by stored text and byte values, so capitals come before small
    // letters.
    at = 0;
    while (at < static_cast<int>(v.items.size()) && v.items[static_cast<size_t>(at)].text <= it.text) ++at;
  }
  v.items.insert(v.items.begin() + at, std::move(it));
  // Items from the new place on have moved up by one, and so must the mark and the item being
  // edited. The value -1 is not affected, because at is at least 0.
  if (v.mark >= at) ++v.mark;
  if (v.editItem >= at) ++v.editItem;
  notifyItem(h, LVN_INSERTITEM, at);
  if (state & (LVIS_SELECTED | LVIS_FOCUSED)) setState(h, v, at, state, LVIS_SELECTED | LVIS_FOCUSED);
  changed(h, v);
  return at;
}

BOOL getItem(HWND h, View &v, LVITEMA &io) {
  if (!valid(v, io.iItem)) return FALSE;
  const Item &it = v.items[static_cast<size_t>(io.iItem)];
  if (io.mask & LVIF_TEXT) {
    // A callback text is reported as such instead of being fetched; LVM_GETITEMTEXTA is the way to
    // the real text.
    if (io.iSubItem == 0 && it.textCallback) {
      io.pszText = LPSTR_TEXTCALLBACKA;
    } else if (io.pszText && io.cchTextMax > 0) {
      const std::string text = textOf(h, v, io.iItem, io.iSubItem);
      // One place is kept for the terminating zero: a buffer of 5 receives at most 4 characters.
      const size_t len = std::min(text.size(), static_cast<size_t>(io.cchTextMax - 1));
      text.copy(io.pszText, len);
      io.pszText[len] = '\0';
    }
  }
  if (io.mask & LVIF_IMAGE) io.iImage = it.image;
  if (io.mask & LVIF_PARAM) io.lParam = it.param;
  if (io.mask & LVIF_STATE) io.state = it.state & io.stateMask;
  return TRUE;
}

BOOL setItem(HWND h, View &v, const LVITEMA &in) {
  if (!valid(v, in.iItem)) return FALSE;
  Item &it = v.items[static_cast<size_t>(in.iItem)];
  // Sub-items have nothing but a text, so the image, data and state of the request are not looked
  // at.
  if (in.iSubItem > 0) {
    if (in.mask & LVIF_TEXT) setTextField(it, in.iSubItem, in.pszText);
    InvalidateRect(h, nullptr, TRUE);
    return TRUE;
  }
  if (in.mask & LVIF_TEXT) setTextField(it, 0, in.pszText);
  if (in.mask & LVIF_IMAGE) it.image = in.iImage;
  if (in.mask & LVIF_PARAM) it.param = in.lParam;
  // The state comes last because it notifies the parent, which may alter the items; the reference
  // it is not used after this.
  if (in.mask & LVIF_STATE) setState(h, v, in.iItem, in.state, in.stateMask);
  changed(h, v);
  return TRUE;
}

COLORREF backgroundOf(const View &v) { return v.background == kSystemColor ? GetSysColor(COLOR_WINDOW) : v.background; }

void drawCheck(HDC dc, const RECT &r, bool checked) {
  FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOW));
  FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWTEXT));
  if (!checked) return;
  HPEN pen = CreatePen(PS_SOLID, 2, GetSysColor(COLOR_WINDOWTEXT));
  HGDIOBJ old = SelectObject(dc, pen);
  MoveToEx(dc, r.left + 3, r.top + 6, nullptr);
  LineTo(dc, r.left + 5, r.top + 9);
  LineTo(dc, r.left + 10, r.top + 3);
  SelectObject(dc, old);
  DeleteObject(pen);
}

void drawItem(HWND h, View &v, HDC dc, const Cell &cell, int i, bool focused) {
  const Parts p = partsOf(h, v, cell, i);
  const Item &it = v.items[static_cast<size_t>(i)];
  const bool report = viewType(h) == LVS_REPORT;
  // A selection is highlighted only while the list has the focus, or with LVS_SHOWSELALWAYS;
  // otherwise it is shown in grey. A drop target is highlighted in either case.
  const bool lit = (it.state & LVIS_DROPHILITED) || ((it.state & LVIS_SELECTED) &&
                                                      (focused || (styleOf(h) & LVS_SHOWSELALWAYS)));
  const bool dim = (it.state & LVIS_SELECTED) && !lit;
  const UINT check = (it.state & LVIS_STATEIMAGEMASK) >> 12;
  if (v.exStyle & LVS_EX_CHECKBOXES) {
    RECT r = p.check;
    // State numbers start at 1 and image lists at 0, hence check - 1. Without a state image list
    // the box is drawn by hand.
    if (v.lists[LVSIL_STATE] && check > 0) ImageList_Draw(v.lists[LVSIL_STATE], static_cast<int>(check - 1), dc, r.left, r.top, ILD_TRANSPARENT);
    else drawCheck(dc, r, check == 2);
  }
  HIMAGELIST images = v.lists[viewType(h) == LVS_ICON ? LVSIL_NORMAL : LVSIL_SMALL];
  if (images)
    ImageList_Draw(images, imageOf(h, v, i), dc, p.icon.left, p.icon.top,
                   (it.state & LVIS_CUT) ? UINT{ILD_BLEND50} : UINT{ILD_TRANSPARENT});
  RECT label = p.label;
  if (report && (v.exStyle & LVS_EX_FULLROWSELECT)) label.right = p.bounds.right;
  if (lit || dim) {
    FillRect(dc, &label, GetSysColorBrush(lit ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
    SetTextColor(dc, GetSysColor(lit ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  } else {
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  }
  const UINT single = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
  std::string text = textOf(h, v, i, 0);
  if (!valid(v, i)) return;
  // The text may use the whole first column, even where the highlighted label ends earlier.
  RECT t = p.label;
  if (report) t.right = p.bounds.left + (v.columns.empty() ? cell.w : v.columns[0].cx);
  InflateRect(&t, -2, 0);
  // Icon labels wrap under the icon. In the other views the text of the item being edited is left
  // out, so that it does not show beside the edit.
  if (viewType(h) == LVS_ICON) DrawTextA(dc, text.c_str(), -1, &t, DT_CENTER | DT_TOP | DT_WORDBREAK | DT_NOPREFIX | DT_END_ELLIPSIS);
  else if (v.edit == nullptr || v.editItem != i) DrawTextA(dc, text.c_str(), -1, &t, DT_LEFT | single);
  if (report) {
    int x = p.bounds.left + (v.columns.empty() ? 0 : v.columns[0].cx);
    for (size_t c = 1; c < v.columns.size(); ++c) {
      RECT r{x + 4, p.bounds.top, x + v.columns[c].cx - 4, p.bounds.bottom};
      const UINT align = v.columns[c].fmt == LVCFMT_RIGHT ? DT_RIGHT : v.columns[c].fmt == LVCFMT_CENTER ? DT_CENTER : DT_LEFT;
      // Without full row selection the highlight covers the first column only, so the other cells
      // go back to the normal text colour.
      if (!(lit && (v.exStyle & LVS_EX_FULLROWSELECT))) SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
      const std::string s = columnText(h, v, i, static_cast<int>(c));
      DrawTextA(dc, s.c_str(), -1, &r, align | single);
      x += v.columns[c].cx;
    }
  }
  // Drawn last, so that neither the highlight nor the texts cover it.
  if ((it.state & LVIS_FOCUSED) && focused) FrameRect(dc, &label, GetSysColorBrush(COLOR_WINDOWTEXT));
}

void paint(HWND h, View &v) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  const RECT c = clientOf(h);
  // The whole client area is filled here because WM_ERASEBKGND leaves the erasing to this
  // function.
  HBRUSH ground = CreateSolidBrush(backgroundOf(v));
  FillRect(dc, &c, ground);
  DeleteObject(ground);
  HGDIOBJ oldFont = v.font ? SelectObject(dc, v.font) : nullptr;
  SetBkMode(dc, TRANSPARENT);
  const Cell cell = cellOf(h, v);
  const bool focused = GetFocus() == h;
  for (int i = 0; i < static_cast<int>(v.items.size()); ++i) {
    const RECT b = boundsOf(h, v, cell, i);
    // Skips items outside the window, and rows that lie wholly behind the heading.
    if (b.bottom <= cell.header || b.top >= c.bottom || b.right <= 0 || b.left >= c.right) continue;
    drawItem(h, v, dc, cell, i, focused);
  }
  // Without a focused item the focus still shows: on the first selected item, else the first one, else
  // around the empty list.
  if (focused && std::none_of(v.items.begin(), v.items.end(), [](const Item &it) { return it.state & LVIS_FOCUSED; })) {
    const auto selected = std::find_if(v.items.begin(), v.items.end(), [](const Item &it) { return it.state & LVIS_SELECTED; });
    const int at = selected != v.items.end() ? static_cast<int>(selected - v.items.begin()) : v.items.empty() ? -1 : 0;
    if (at >= 0 && valid(v, at)) {
      RECT label = partsOf(h, v, cell, at).label;
      if (viewType(h) == LVS_REPORT && (v.exStyle & LVS_EX_FULLROWSELECT)) label.right = boundsOf(h, v, cell, at).right;
      paintFocusFrame(dc, label);
    } else if (at < 0) {
      paintFocusFrame(dc, RECT{c.left, c.top + cell.header, c.right, c.bottom});
    }
  }
  // The heading is painted after the rows so that it covers a row scrolled partly under it.
  if (viewType(h) == LVS_REPORT && cell.header > 0) {
    int x = -v.origin.x;
    RECT band{0, 0, c.right, cell.header};
    FillRect(dc, &band, GetSysColorBrush(COLOR_BTNFACE));
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    for (const Column &col : v.columns) {
      RECT r{x, 0, x + col.cx, cell.header};
      DrawEdge(dc, &r, EDGE_RAISED, BF_RECT);
      InflateRect(&r, -4, 0);
      DrawTextA(dc, col.text.c_str(), -1, &r, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
      x += col.cx;
    }
  }
  if (oldFont) SelectObject(dc, oldFont);
  EndPaint(h, &ps);
}

// The item's icon and label on a transparent ground, as one image.
HIMAGELIST dragImage(HWND h, View &v, int i, POINT *corner) {
  if (!valid(v, i)) return nullptr;
  const Cell cell = cellOf(h, v);
  const Parts p = partsOf(h, v, cell, i);
  RECT all = p.icon;
  // Without images the icon is empty and the label alone gives the picture its size.
  if (all.right <= all.left) all = p.label;
  UnionRect(&all, &all, &p.label);
  const int w = all.right - all.left, hh = all.bottom - all.top;
  if (w <= 0 || hh <= 0) return nullptr;
  // The ground of the picture; ImageList_AddMasked makes pixels of exactly this colour
  // transparent.
  constexpr COLORREF kKey = RGB(255, 0, 255);
  HDC screen = GetDC(h);
  HDC mem = CreateCompatibleDC(screen);
  BITMAPINFO bi = topDown32(w, hh);
  void *bits = nullptr;
  HBITMAP picture = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  ReleaseDC(h, screen);
  if (!picture) {
    DeleteDC(mem);
    return nullptr;
  }
  HGDIOBJ old = SelectObject(mem, picture);
  RECT whole{0, 0, w, hh};
  HBRUSH key = CreateSolidBrush(kKey);
  FillRect(mem, &whole, key);
  DeleteObject(key);
  HIMAGELIST images = v.lists[viewType(h) == LVS_ICON ? LVSIL_NORMAL : LVSIL_SMALL];
  // The item is drawn as in the window, shifted so that the corner of the joined rectangle falls
  // on (0, 0).
  if (images) ImageList_Draw(images, imageOf(h, v, i), mem, p.icon.left - all.left, p.icon.top - all.top, ILD_TRANSPARENT);
  HGDIOBJ oldFont = v.font ? SelectObject(mem, v.font) : nullptr;
  SetBkMode(mem, TRANSPARENT);
  SetTextColor(mem, GetSysColor(COLOR_WINDOWTEXT));
  RECT t{p.label.left - all.left + 2, p.label.top - all.top, p.label.right - all.left - 2, p.label.bottom - all.top};
  const std::string text = textOf(h, v, i, 0);
  DrawTextA(mem, text.c_str(), -1, &t,
            (viewType(h) == LVS_ICON ? DT_CENTER | DT_TOP : DT_LEFT | DT_VCENTER | DT_SINGLELINE) | DT_NOPREFIX);
  if (oldFont) SelectObject(mem, oldFont);
  // The bitmap has to leave the device context before the image list can read it.
  SelectObject(mem, old);
  DeleteDC(mem);
  HIMAGELIST list = ImageList_Create(w, hh, ILC_COLOR32 | ILC_MASK, 1, 0);
  if (list && ImageList_AddMasked(list, picture, kKey) < 0) {
    ImageList_Destroy(list);
    list = nullptr;
  }
  // The image list holds a copy, so the bitmap goes in either case.
  DeleteObject(picture);
  // The corner is in client coordinates of the list, so the caller can place the image exactly
  // over the item. The image list itself is handed over; nothing here keeps it.
  if (list && corner) *corner = POINT{all.left, all.top};
  return list;
}

// Keyboard moves: the neighbour of the focused item in the view's own order.
int neighbour(HWND h, View &v, int from, WPARAM key) {
  const int n = static_cast<int>(v.items.size());
  if (n == 0) return -1;
  // With no focused item yet, the move begins at the first one.
  if (from < 0) return 0;
  const Cell cell = cellOf(h, v);
  const RECT c = clientOf(h);
  // Index steps for a move sideways and a move up or down. A report has no sideways step; in the
  // list a sideways step is a whole column, in the icon views a vertical step is a whole row. With
  // 10 items per column, Right goes from 3 to 13.
  int across = 1, down = 1;
  switch (viewType(h)) {
    case LVS_REPORT: across = 0; break;
    case LVS_LIST: across = std::max(1, static_cast<int>(c.bottom) / cell.h); break;
    default: across = 1; down = std::max(1, static_cast<int>(c.right) / cell.w);
  }
  int to = from;
  switch (key) {
    case VK_UP: to = from - down; break;
    case VK_DOWN: to = from + down; break;
    case VK_LEFT: to = across ? from - across : from; break;
    case VK_RIGHT: to = across ? from + across : from; break;
    case VK_HOME: to = 0; break;
    case VK_END: to = n - 1; break;
    case VK_PRIOR: to = from - std::max(1, static_cast<int>(c.bottom) / cell.h); break;
    case VK_NEXT: to = from + std::max(1, static_cast<int>(c.bottom) / cell.h); break;
    default: return -1;
  }
  // A move past either end stops at the last or first item: with 5 per row and 9 items, Down from
  // 7 would be 12 and becomes 8.
  return std::clamp(to, 0, n - 1);
}

void scrollBy(HWND h, View &v, int bar, WPARAM code) {
  const Cell cell = cellOf(h, v);
  const RECT c = clientOf(h);
  // A reference into the scroll position, so the cases below may overshoot; changed brings it back
  // into range.
  LONG &pos = bar == SB_HORZ ? v.origin.x : v.origin.y;
  const int line = bar == SB_HORZ ? cell.w : cell.h;
  const int page = bar == SB_HORZ ? c.right : c.bottom;
  switch (LOWORD(code)) {
    case SB_LINEUP: pos -= line; break;
    case SB_LINEDOWN: pos += line; break;
    case SB_PAGEUP: pos -= page; break;
    case SB_PAGEDOWN: pos += page; break;
    case SB_THUMBTRACK:
    // The thumb's place arrives in the high word as a signed 16-bit number.
    case SB_THUMBPOSITION: pos = static_cast<SHORT>(HIWORD(code)); break;
    default: return;
  }
  changed(h, v);
}

LRESULT listProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  View *v = controlState<View>(h, msg);
  // Without a state for the window there is nothing to work on, so the message gets the default
  // treatment.
  if (!v) return DefWindowProcA(h, msg, wParam, lParam);
  switch (msg) {
    case WM_DESTROY:
      KillTimer(h, kEditTimer);
      // The items are removed while the window still exists, so the parent can release what
      // belongs to them.
      eraseAll(h, *v);
      if (!(styleOf(h) & LVS_SHAREIMAGELISTS))
        for (HIMAGELIST &l : v->lists) {
          if (l) ImageList_Destroy(l);
          l = nullptr;
        }
      break;
    case WM_PAINT: paint(h, *v); return 0;
    // Claims the erasing is done, which avoids flicker; paint fills the ground itself.
    case WM_ERASEBKGND: return 1;
    case WM_SIZE:
    case WM_STYLECHANGED: changed(h, *v); break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: InvalidateRect(h, nullptr, TRUE); return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFONT:
    case WM_GETFONT: return fontMessage(h, v->font, msg, wParam, lParam);
    case WM_VSCROLL:
    case WM_HSCROLL: scrollBy(h, *v, msg == WM_VSCROLL ? SB_VERT : SB_HORZ, wParam); return 0;
    case WM_MOUSEWHEEL:
      // Each wheel message moves three lines; only the sign of the turn counts, not its size.
      for (int k = 0; k < 3; ++k)
        scrollBy(h, *v, viewType(h) == LVS_LIST ? SB_HORZ : SB_VERT,
                 static_cast<SHORT>(HIWORD(wParam)) > 0 ? SB_LINEUP : SB_LINEDOWN);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: {
      // A new press calls off a label edit that was still waiting. Taking the focus also ends an
      // open one, since its edit accepts on losing it.
      KillTimer(h, kEditTimer);
      SetFocus(h);
      const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      const Cell cell = cellOf(h, *v);
      if (viewType(h) == LVS_REPORT && pt.y < cell.header) {
        if (msg != WM_LBUTTONDOWN) return 0;
        int x = -v->origin.x;
        // Reports the column's position, not its sub-item number. Sorting is left to the parent.
        for (size_t c = 0; c < v->columns.size(); x += v->columns[c].cx, ++c)
          if (pt.x >= x && pt.x < x + v->columns[c].cx) notifyItem(h, LVN_COLUMNCLICK, -1, static_cast<int>(c));
        return 0;
      }
      const LVHITTESTINFO hit = hitTest(h, *v, pt);
      const bool ctrl = wParam & MK_CONTROL, shift = wParam & MK_SHIFT;
      const bool multi = !(styleOf(h) & LVS_SINGLESEL);
      if (hit.iItem < 0) {
        // A press on empty ground clears the selection, but with Ctrl it is kept, so a missed Ctrl
        // click costs nothing.
        if (!ctrl) setState(h, *v, -1, 0, LVIS_SELECTED);
        return 0;
      }
      const int i = hit.iItem;
      if (msg == WM_LBUTTONDOWN && hit.flags == LVHT_ONITEMSTATEICON) {
        const UINT check = (v->items[static_cast<size_t>(i)].state & LVIS_STATEIMAGEMASK) >> 12;
        // Switches between 1 and 2; an item without a state becomes checked. Selection and focus
        // stay as they are.
        setState(h, *v, i, INDEXTOSTATEIMAGEMASK(check == 2 ? 1 : 2), LVIS_STATEIMAGEMASK);
        return 0;
      }
      const bool wasSelected = v->items[static_cast<size_t>(i)].state & LVIS_SELECTED;
      if (msg == WM_RBUTTONDOWN) {
        // A right press on a selected item keeps the whole selection, so a menu can act on all of
        // it.
        if (!wasSelected) selectOnly(h, *v, i);
        return 0;
      }
      if (ctrl && multi) {
        setState(h, *v, i, (wasSelected ? 0u : UINT{LVIS_SELECTED}) | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        v->mark = i;
      } else if (shift && multi) {
        selectRange(h, *v, v->mark, i);
      } else if (!wasSelected) {
        selectOnly(h, *v, i);
        v->mark = i;
      } else {
        // The selection is left alone for now: this may be the start of dragging several items.
        // The release narrows it if it was only a click.
        setState(h, *v, i, LVIS_FOCUSED, LVIS_FOCUSED);
      }
      v->pressed = true;
      v->pressAt = pt;
      v->pressItem = i;
      v->pressWasSelected = wasSelected && !ctrl && !shift && hit.flags == LVHT_ONITEMLABEL;
      // With the capture the release arrives even when the pointer has left the window.
      SetCapture(h);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (v->pressed && (wParam & MK_LBUTTON)) {
        const int dx = GET_X_LPARAM(lParam) - v->pressAt.x, dy = GET_Y_LPARAM(lParam) - v->pressAt.y;
        // Small movements within the system's drag distance still count as a click.
        if (std::abs(dx) > GetSystemMetrics(SM_CXDRAG) || std::abs(dy) > GetSystemMetrics(SM_CYDRAG)) {
          // Ends the press before the parent starts its drag, so the release to come is not taken
          // for a click.
          v->pressed = false;
          ReleaseCapture();
          notifyItem(h, LVN_BEGINDRAG, v->pressItem, 0, 0, 0, 0, v->pressAt);
        }
      }
      return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: {
      const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      if (msg == WM_RBUTTONUP) {
        notifyItem(h, NM_RCLICK, hitTest(h, *v, pt).iItem, 0, 0, 0, 0, pt);
        return 0;
      }
      // The release after a drag, a double click or a press on empty ground has no press to
      // complete.
      if (!v->pressed) return 0;
      v->pressed = false;
      ReleaseCapture();
      const int i = v->pressItem;
      if (v->pressWasSelected) {
        // A click on the label of the one chosen item edits it, once no double click followed.
        const bool alone = SendMessageA(h, LVM_GETSELECTEDCOUNT, 0, 0) == 1;
        selectOnly(h, *v, i);
        if (alone && (styleOf(h) & LVS_EDITLABELS)) SetTimer(h, kEditTimer, kEditDelay, nullptr);
      }
      notifyItem(h, NM_CLICK, i, 0, 0, 0, 0, pt);
      return 0;
    }
    case WM_TIMER:
      if (wParam != kEditTimer) break;
      // A timer repeats until it is stopped, and one edit is wanted.
      KillTimer(h, kEditTimer);
      if (const int f = findNext(*v, -1, LVNI_FOCUSED); f >= 0) editLabel(h, *v, f);
      return 0;
    case WM_LBUTTONDBLCLK: {
      // The second click of a double click arrives here and not as a press, so the edit the first
      // click may have planned is called off here.
      KillTimer(h, kEditTimer);
      const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      const LVHITTESTINFO hit = hitTest(h, *v, pt);
      if (hit.iItem >= 0 && hit.flags != LVHT_ONITEMSTATEICON) selectOnly(h, *v, hit.iItem);
      notifyItem(h, NM_DBLCLK, hit.iItem, hit.iSubItem, 0, 0, 0, pt);
      return 0;
    }
    case WM_KEYDOWN: {
      NMLVKEYDOWN nm{header(h, LVN_KEYDOWN), static_cast<WORD>(wParam), 0};
      // The parent hears of every key first; its answer is not used. The focused item is looked up
      // afterwards, as the parent may have changed it.
      send(h, &nm);
      if (wParam == VK_F2) {
        if (styleOf(h) & LVS_EDITLABELS) editLabel(h, *v, findNext(*v, -1, LVNI_FOCUSED));
        return 0;
      }
      const int from = findNext(*v, -1, LVNI_FOCUSED);
      if (wParam == VK_SPACE && from >= 0) {
        if (v->exStyle & LVS_EX_CHECKBOXES) {
          const UINT check = (v->items[static_cast<size_t>(from)].state & LVIS_STATEIMAGEMASK) >> 12;
          // Space does what a click on the check box does; without check boxes it selects the
          // focused item.
          setState(h, *v, from, INDEXTOSTATEIMAGEMASK(check == 2 ? 1 : 2), LVIS_STATEIMAGEMASK);
        } else {
          setState(h, *v, from, LVIS_SELECTED, LVIS_SELECTED);
        }
        return 0;
      }
      const int to = neighbour(h, *v, from, wParam);
      if (to < 0) return 0;
      const bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
      const bool multi = !(styleOf(h) & LVS_SINGLESEL);
      if (shift && multi) {
        selectRange(h, *v, v->mark < 0 ? from : v->mark, to);
      } else if (ctrl && multi) {
        // Ctrl moves the focus alone, so that Space can then add items to the selection one by
        // one.
        setState(h, *v, to, LVIS_FOCUSED, LVIS_FOCUSED);
      } else {
        selectOnly(h, *v, to);
        v->mark = to;
      }
      ensureVisible(h, *v, to);
      return 0;
    }
    case LVM_GETITEMCOUNT: return static_cast<LRESULT>(v->items.size());
    case LVM_INSERTITEMA: {
      const auto *in = reinterpret_cast<const LVITEMA *>(lParam);
      return in ? insertItem(h, *v, *in) : -1;
    }
    case LVM_DELETEITEM: {
      const int i = static_cast<int>(wParam);
      if (!valid(*v, i)) return FALSE;
      eraseItem(h, *v, i);
      changed(h, *v);
      return TRUE;
    }
    case LVM_DELETEALLITEMS:
      eraseAll(h, *v);
      changed(h, *v);
      return TRUE;
    case LVM_GETITEMA: {
      auto *io = reinterpret_cast<LVITEMA *>(lParam);
      return io ? getItem(h, *v, *io) : FALSE;
    }
    case LVM_SETITEMA: {
      const auto *in = reinterpret_cast<const LVITEMA *>(lParam);
      return in ? setItem(h, *v, *in) : FALSE;
    }
    case LVM_GETITEMTEXTA: {
      auto *io = reinterpret_cast<LVITEMA *>(lParam);
      const int i = static_cast<int>(wParam);
      if (!io || !valid(*v, i) || !io->pszText || io->cchTextMax <= 0) return 0;
      // columnText wants a column's position, so the sub-item number is looked up among the
      // columns; if none shows it, the first column is used.
      const std::string text = io->iSubItem > 0 ? columnText(h, *v, i, [&] {
        for (size_t c = 0; c < v->columns.size(); ++c)
          if (v->columns[c].subItem == io->iSubItem) return static_cast<int>(c);
        return 0;
      }()) : textOf(h, *v, i, 0);
      const size_t len = std::min(text.size(), static_cast<size_t>(io->cchTextMax - 1));
      text.copy(io->pszText, len);
      io->pszText[len] = '\0';
      return static_cast<LRESULT>(len);
    }
    case LVM_SETITEMTEXTA: {
      const auto *in = reinterpret_cast<const LVITEMA *>(lParam);
      const int i = static_cast<int>(wParam);
      if (!in || !valid(*v, i)) return FALSE;
      setTextField(v->items[static_cast<size_t>(i)], in->iSubItem, in->pszText);
      changed(h, *v);
      return TRUE;
    }
    case LVM_SETITEMSTATE: {
      const auto *in = reinterpret_cast<const LVITEMA *>(lParam);
      return in ? setState(h, *v, static_cast<int>(wParam), in->state, in->stateMask) : FALSE;
    }
    case LVM_GETITEMSTATE: {
      const int i = static_cast<int>(wParam);
      return valid(*v, i) ? static_cast<LRESULT>(v->items[static_cast<size_t>(i)].state & static_cast<UINT>(lParam)) : 0;
    }
    case LVM_GETNEXTITEM: return findNext(*v, static_cast<int>(wParam), static_cast<UINT>(lParam));
    case LVM_GETSELECTEDCOUNT: {
      LRESULT n = 0;
      for (const Item &it : v->items) n += (it.state & LVIS_SELECTED) ? 1 : 0;
      return n;
    }
    case LVM_GETITEMRECT: {
      auto *r = reinterpret_cast<RECT *>(lParam);
      const int i = static_cast<int>(wParam);
      if (!r || !valid(*v, i)) return FALSE;
      const Parts p = partsOf(h, *v, cellOf(h, *v), i);
      // The caller says in the left field which part it wants, so it must be read before the
      // rectangle is overwritten.
      switch (r->left) {
        case LVIR_ICON: *r = p.icon; break;
        case LVIR_LABEL: *r = p.label; break;
        default: *r = p.bounds;
      }
      return TRUE;
    }
    case LVM_HITTEST: {
      auto *info = reinterpret_cast<LVHITTESTINFO *>(lParam);
      if (!info) return -1;
      *info = hitTest(h, *v, info->pt);
      return info->iItem;
    }
    case LVM_ENSUREVISIBLE:
      if (!valid(*v, static_cast<int>(wParam))) return FALSE;
      ensureVisible(h, *v, static_cast<int>(wParam));
      return TRUE;
    case LVM_REDRAWITEMS: InvalidateRect(h, nullptr, TRUE); return TRUE;
    case LVM_GETTOPINDEX: {
      const Cell cell = cellOf(h, *v);
      for (int i = 0; i < static_cast<int>(v->items.size()); ++i) {
        const RECT b = boundsOf(h, *v, cell, i);
        // The first item that is at least partly in view, past the heading and the left edge.
        if (b.bottom > cell.header && b.right > 0) return i;
      }
      return 0;
    }
    case LVM_GETORIGIN: {
      auto *pt = reinterpret_cast<POINT *>(lParam);
      if (pt) *pt = v->origin;
      return TRUE;
    }
    case LVM_EDITLABELA: return reinterpret_cast<LRESULT>(editLabel(h, *v, static_cast<int>(wParam)));
    case LVM_GETEDITCONTROL: return reinterpret_cast<LRESULT>(v->edit);
    case LVM_INSERTCOLUMNA: {
      const auto *in = reinterpret_cast<const LVCOLUMNA *>(lParam);
      if (!in) return -1;
      Column c;
      // The number of columns so far: the first column shows the item's own text and the next ones
      // the sub-items, unless the caller names one.
      c.subItem = static_cast<int>(v->columns.size());
      if (in->mask & LVCF_FMT) c.fmt = in->fmt;
      if (in->mask & LVCF_WIDTH) c.cx = in->cx;
      if ((in->mask & LVCF_TEXT) && in->pszText) c.text = in->pszText;
      if (in->mask & LVCF_SUBITEM) c.subItem = in->iSubItem;
      const int at = std::clamp(static_cast<int>(wParam), 0, static_cast<int>(v->columns.size()));
      v->columns.insert(v->columns.begin() + at, std::move(c));
      changed(h, *v);
      return at;
    }
    case LVM_DELETECOLUMN: {
      const int at = static_cast<int>(wParam);
      if (at < 0 || at >= static_cast<int>(v->columns.size())) return FALSE;
      // Only the column goes; the items keep their sub-item texts.
      v->columns.erase(v->columns.begin() + at);
      changed(h, *v);
      return TRUE;
    }
    case LVM_GETCOLUMNA:
    case LVM_SETCOLUMNA: {
      auto *io = reinterpret_cast<LVCOLUMNA *>(lParam);
      const int at = static_cast<int>(wParam);
      if (!io || at < 0 || at >= static_cast<int>(v->columns.size())) return FALSE;
      Column &c = v->columns[static_cast<size_t>(at)];
      if (msg == LVM_SETCOLUMNA) {
        if (io->mask & LVCF_FMT) c.fmt = io->fmt;
        if (io->mask & LVCF_WIDTH) c.cx = io->cx;
        if ((io->mask & LVCF_TEXT) && io->pszText) c.text = io->pszText;
        if (io->mask & LVCF_SUBITEM) c.subItem = io->iSubItem;
        changed(h, *v);
        return TRUE;
      }
      if (io->mask & LVCF_FMT) io->fmt = c.fmt;
      if (io->mask & LVCF_WIDTH) io->cx = c.cx;
      if (io->mask & LVCF_SUBITEM) io->iSubItem = c.subItem;
      if ((io->mask & LVCF_TEXT) && io->pszText && io->cchTextMax > 0) {
        const size_t len = std::min(c.text.size(), static_cast<size_t>(io->cchTextMax - 1));
        c.text.copy(io->pszText, len);
        io->pszText[len] = '\0';
      }
      return TRUE;
    }
    case LVM_GETCOLUMNWIDTH: {
      const int at = static_cast<int>(wParam);
      // In the list view this is the width all columns share, whatever index was asked for.
      if (viewType(h) == LVS_LIST) return cellOf(h, *v).w;
      return at >= 0 && at < static_cast<int>(v->columns.size()) ? v->columns[static_cast<size_t>(at)].cx : 0;
    }
    case LVM_SETCOLUMNWIDTH: {
      const int at = static_cast<int>(wParam);
      if (at < 0 || at >= static_cast<int>(v->columns.size())) return FALSE;
      int cx = static_cast<SHORT>(LOWORD(lParam));
      // A negative width asks for a fit: the widest of the heading and all texts of the column,
      // plus 12. The low word is read as signed above so that this shows.
      if (cx < 0) {
        cx = textWidth(h, *v, v->columns[static_cast<size_t>(at)].text) + 12;
        for (int i = 0; i < static_cast<int>(v->items.size()); ++i)
          cx = std::max(cx, textWidth(h, *v, columnText(h, *v, i, at)) + 12);
      }
      v->columns[static_cast<size_t>(at)].cx = cx;
      changed(h, *v);
      return TRUE;
    }
    case LVM_CREATEDRAGIMAGE:
      return reinterpret_cast<LRESULT>(dragImage(h, *v, static_cast<int>(wParam), reinterpret_cast<POINT *>(lParam)));
    case LVM_SORTITEMS: {
      auto compare = reinterpret_cast<PFNLVCOMPARE>(lParam);
      if (!compare) return FALSE;
      // Sorting moves items to new indexes, so an open edit would end up on another item; it is
      // cancelled.
      endEdit(h, *v, false);
      // Items the parent calls equal keep their order, so sorting by one column and then another
      // gives a combined order. The comparison gets the data words, not indexes or texts.
      std::stable_sort(v->items.begin(), v->items.end(),
                       [&](const Item &a, const Item &b) { return compare(a.param, b.param, static_cast<LPARAM>(wParam)) < 0; });
      v->mark = -1;
      changed(h, *v);
      return TRUE;
    }
    case LVM_SETICONSPACING: {
      // The old cell size is read before the change and returned packed, width in the low word and
      // height in the high word.
      const LRESULT old = MAKELONG(static_cast<WORD>(cellOf(h, *v).w), static_cast<WORD>(cellOf(h, *v).h));
      const int cx = static_cast<SHORT>(LOWORD(lParam)), cy = static_cast<SHORT>(HIWORD(lParam));
      // Zero or a negative value returns to the spacing worked out from the icon size.
      v->spacingX = cx > 0 ? cx : 0;
      v->spacingY = cy > 0 ? cy : 0;
      changed(h, *v);
      return old;
    }
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
      const DWORD old = v->exStyle;
      // A mask of 0 stands for all bits, so the new styles replace the old ones entirely;
      // otherwise bits outside the mask stay.
      const DWORD mask = wParam ? static_cast<DWORD>(wParam) : ~DWORD{0};
      v->exStyle = (old & ~mask) | (static_cast<DWORD>(lParam) & mask);
      // When check boxes are switched on, items without a state start unchecked; those that
      // already have one keep it.
      if ((v->exStyle & LVS_EX_CHECKBOXES) && !(old & LVS_EX_CHECKBOXES))
        for (Item &it : v->items)
          if (!(it.state & LVIS_STATEIMAGEMASK)) it.state |= INDEXTOSTATEIMAGEMASK(1);
      changed(h, *v);
      return static_cast<LRESULT>(old);
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE: return static_cast<LRESULT>(v->exStyle);
    case LVM_SETBKCOLOR:
      v->background = static_cast<COLORREF>(lParam);
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    // Answers the colour really in use, even when none was set.
    case LVM_GETBKCOLOR: return static_cast<LRESULT>(backgroundOf(*v));
    case LVM_SETIMAGELIST: {
      // lists has three entries, and this is the highest valid index.
      if (wParam > LVSIL_STATE) return 0;
      // The former list is returned and not destroyed, so it is the caller's again.
      HIMAGELIST old = v->lists[wParam];
      v->lists[wParam] = reinterpret_cast<HIMAGELIST>(lParam);
      changed(h, *v);
      return reinterpret_cast<LRESULT>(old);
    }
    case LVM_GETIMAGELIST: return wParam <= LVSIL_STATE ? reinterpret_cast<LRESULT>(v->lists[wParam]) : 0;
  }
  return DefWindowProcA(h, msg, wParam, lParam);
}

}  // namespace

// CS_DBLCLKS is needed for WM_LBUTTONDBLCLK to arrive at all; without it a double click would be
// two presses.
void registerListView() { registerControlClass(WC_LISTVIEWA, listProc, CS_DBLCLKS, 1, IDC_ARROW); }

}  // namespace qvw
