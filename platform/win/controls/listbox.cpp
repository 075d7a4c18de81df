// The list box: its items, single and multiple selection, item data, scrolling by the top index, the
// selection notifications, and a plain drawing of one text line per item.
#include <algorithm>
#include <cstring>

#include "platform/win/controls/controls_p.h"
#include "platform/win/controls/listbox_p.h"

namespace qvw {

namespace {

int compareText(const std::string &a, const char *b, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    int x = static_cast<unsigned char>(i < a.size() ? a[i] : 0), y = static_cast<unsigned char>(b[i]);
    if (x < 0x80) x = std::tolower(x);
    if (y < 0x80) y = std::tolower(y);
    if (x != y) return x < y ? -1 : 1;
    if (!x) return 0;
  }
  return 0;
}

}  // namespace

int ListModel::place(int index, ListItem item) {
  if (index < -1 || index > count()) return -1;
  size_t at = index == -1 ? items_.size() : static_cast<size_t>(index);
  items_.insert(items_.begin() + static_cast<ptrdiff_t>(at), std::move(item));
  return static_cast<int>(at);
}

LRESULT ListModel::copyData(WPARAM i, LPARAM buffer) const {
  if (!valid(i)) return -1;
  if (buffer) std::memcpy(reinterpret_cast<char *>(buffer), &at(i).data, sizeof(LPARAM));
  return static_cast<LRESULT>(sizeof(LPARAM));
}

int ListModel::findData(int start, LPARAM value) const {
  const int c = count();
  int from = start < 0 || start >= c ? 0 : start + 1;
  for (int k = 0; k < c; ++k) {
    int i = (from + k) % c;
    if (items_[static_cast<size_t>(i)].data == value) return i;
  }
  return -1;
}

OwnerDraw OwnerDraw::of(HWND control, UINT type, DWORD style, DWORD fixed, DWORD variable, DWORD hasStrings) {
  OwnerDraw o;
  o.control = control;
  o.type = type;
  o.variable = (style & variable) != 0;
  o.on = o.variable || (style & fixed) != 0;
  o.strings = !o.on || (style & hasStrings) != 0;
  return o;
}

ListItem OwnerDraw::make(LPARAM value) const {
  ListItem it;
  if (strings) {
    const char *t = reinterpret_cast<const char *>(value);
    it.text = t ? t : "";
  } else {
    it.data = value;
  }
  return it;
}

int OwnerDraw::measure(int id, LPARAM data, int fallback) const {
  HWND owner = GetParent(control);
  MEASUREITEMSTRUCT m{type, static_cast<UINT>(GetDlgCtrlID(control)), static_cast<UINT>(id), 0,
                      static_cast<UINT>(fallback), static_cast<ULONG_PTR>(data)};
  if (owner) SendMessageA(owner, WM_MEASUREITEM, m.CtlID, reinterpret_cast<LPARAM>(&m));
  return m.itemHeight ? static_cast<int>(std::min<UINT>(m.itemHeight, 255)) : fallback;
}

void OwnerDraw::draw(HDC dc, int id, UINT action, UINT state, const RECT &rect, LPARAM data) const {
  HWND owner = GetParent(control);
  DRAWITEMSTRUCT d{type, static_cast<UINT>(GetDlgCtrlID(control)), static_cast<UINT>(id), action, state, control, dc, rect,
                   static_cast<ULONG_PTR>(data)};
  if (owner) SendMessageA(owner, WM_DRAWITEM, d.CtlID, reinterpret_cast<LPARAM>(&d));
}

void OwnerDraw::removed(int id, LPARAM data) const {
  if (!on && !data) return;
  HWND owner = GetParent(control);
  DELETEITEMSTRUCT d{type, static_cast<UINT>(GetDlgCtrlID(control)), static_cast<UINT>(id), control,
                     static_cast<ULONG_PTR>(data)};
  if (owner) SendMessageA(owner, WM_DELETEITEM, d.CtlID, reinterpret_cast<LPARAM>(&d));
}

void OwnerDraw::removedAll(const ListModel &items) const {
  // From the last, so that every id the owner sees is still the item's index.
  for (int i = items.count() - 1; i >= 0; --i) removed(i, items.at(static_cast<WPARAM>(i)).data);
}

int OwnerDraw::add(ListModel &items, int index, LPARAM value, bool sorted, int fallbackHeight) const {
  ListItem it = make(value);
  if (sorted) index = sortedPosition(items, it);
  if (index < -1 || index > items.count()) return -1;
  if (variable) it.height = measure(index == -1 ? items.count() : index, it.data, fallbackHeight);
  return items.place(index, std::move(it));
}

int OwnerDraw::heightOf(const ListModel &items, int i, int fixedHeight) const {
  if (variable && items.valid(static_cast<WPARAM>(i))) return std::max(1, items.at(static_cast<WPARAM>(i)).height);
  return std::max(1, fixedHeight);
}

int OwnerDraw::sortedPosition(const ListModel &items, const ListItem &item) const {
  int at = 0;
  if (strings) {
    while (at < items.count() &&
           compareText(items.at(static_cast<WPARAM>(at)).text, item.text.c_str(), item.text.size() + 1) <= 0)
      ++at;
    return at;
  }
  HWND owner = GetParent(control);
  while (at < items.count()) {
    COMPAREITEMSTRUCT c{type, static_cast<UINT>(GetDlgCtrlID(control)), control, static_cast<UINT>(at),
                        static_cast<ULONG_PTR>(items.at(static_cast<WPARAM>(at)).data), static_cast<UINT>(-1),
                        static_cast<ULONG_PTR>(item.data), 0};
    LRESULT r = owner ? SendMessageA(owner, WM_COMPAREITEM, c.CtlID, reinterpret_cast<LPARAM>(&c)) : 0;
    if (r > 0) break;
    ++at;
  }
  return at;
}

int ListModel::remove(WPARAM index) {
  if (!valid(index)) return -1;
  items_.erase(items_.begin() + static_cast<ptrdiff_t>(index));
  return count();
}

int ListModel::find(int start, const char *text, bool exact) const {
  if (!text) return -1;
  const size_t n = std::strlen(text);
  const int c = count();
  int from = start < 0 || start >= c ? 0 : start + 1;
  for (int k = 0; k < c; ++k) {
    int i = (from + k) % c;
    const std::string &s = items_[static_cast<size_t>(i)].text;
    if (exact ? (s.size() == n && compareText(s, text, n) == 0) : (s.size() >= n && compareText(s, text, n) == 0))
      return i;
  }
  return -1;
}

LRESULT ListModel::copyText(WPARAM i, LPARAM buffer) const {
  if (!valid(i)) return -1;
  const std::string &s = at(i).text;
  if (buffer) {
    std::memcpy(reinterpret_cast<char *>(buffer), s.c_str(), s.size() + 1);
  }
  return static_cast<LRESULT>(s.size());
}

void notifyCommand(HWND control, WORD code) {
  HWND parent = GetParent(control);
  if (parent)
    SendMessageA(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(control)), code),
                 reinterpret_cast<LPARAM>(control));
}

HFONT controlFont(HFONT font) { return font ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

namespace {

struct ListBoxState {
  ListModel items;
  int current = -1;  // the selection of a single-selection box; the caret of a multiple one
  int top = 0;
  int itemHeight = 16;
  HFONT font = nullptr;
  OwnerDraw owner;
  bool scrollBar = false;  // made with WS_VSCROLL: the bar comes and goes with the items
};

ListBoxState *stateOf(HWND hwnd) { return reinterpret_cast<ListBoxState *>(GetWindowLongPtrA(hwnd, 0)); }
DWORD styleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE)); }
bool multiple(HWND hwnd) { return (styleOf(hwnd) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }

int heightOf(const ListBoxState &s, int i) { return s.owner.heightOf(s.items, i, s.itemHeight); }

// The y of item i's top edge, measured from the first shown item.
int rowTop(const ListBoxState &s, int i) {
  int y = 0;
  for (int k = s.top; k < i; ++k) y += heightOf(s, k);
  for (int k = i; k < s.top; ++k) y -= heightOf(s, k);
  return y;
}

int hitItem(const ListBoxState &s, int y) {
  if (y < 0) return -1;
  for (int i = s.top, top = 0; i < s.items.count(); ++i) {
    top += heightOf(s, i);
    if (y < top) return i;
  }
  return -1;
}

int clientHeight(HWND hwnd) {
  RECT r;
  GetClientRect(hwnd, &r);
  return static_cast<int>(r.bottom - r.top);
}

int visibleRows(HWND hwnd, const ListBoxState &s) {
  return std::max(1, clientHeight(hwnd) / std::max(1, s.itemHeight));
}

// The first shown item that still fills the box to its bottom, if it can be filled.
int lastTop(HWND hwnd, const ListBoxState &s) {
  int top = s.items.count(), room = clientHeight(hwnd);
  while (top > 0 && room - heightOf(s, top - 1) >= 0) room -= heightOf(s, --top);
  return std::min(top, std::max(0, s.items.count() - 1));
}

// A box with a scroll bar shows it while its items do not fit.
void fitScrollBar(HWND hwnd, ListBoxState &s) {
  s.top = std::clamp(s.top, 0, std::max(0, lastTop(hwnd, s)));
  if (!s.scrollBar) return;
  const int shown = std::max(1, s.items.count() - lastTop(hwnd, s));
  const int last = std::max(0, s.items.count() - 1);
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, last, static_cast<UINT>(shown), s.top, 0};
  SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
}

void scrollTo(HWND hwnd, ListBoxState &s, int top) {
  top = std::clamp(top, 0, lastTop(hwnd, s));
  if (top == s.top) return;
  s.top = top;
  fitScrollBar(hwnd, s);
  InvalidateRect(hwnd, nullptr, TRUE);
}

void ensureVisible(HWND hwnd, ListBoxState &s, int i) {
  if (i < 0) return;
  if (i < s.top) {
    s.top = i;
  } else {
    const int h = clientHeight(hwnd);
    while (s.top < i && rowTop(s, i) + heightOf(s, i) > h) ++s.top;
  }
  fitScrollBar(hwnd, s);
}

// A new item: measured by the owner of a variable list, then put in its place.
int addItem(HWND hwnd, ListBoxState &s, int index, LPARAM value, bool sorted) {
  int i = s.owner.add(s.items, index, value, sorted, s.itemHeight);
  if (i < 0) return -1;
  if (s.current >= i) ++s.current;
  fitScrollBar(hwnd, s);
  if (!(styleOf(hwnd) & LBS_NOREDRAW)) InvalidateRect(hwnd, nullptr, TRUE);
  return i;
}

void selectIndex(HWND hwnd, ListBoxState &s, int i, bool notify);

// The owner's answer to WM_VKEYTOITEM or WM_CHARTOITEM: -2 it handled the key, -1 the box does, or an item.
bool askOwner(HWND hwnd, ListBoxState &s, UINT msg, WPARAM key) {
  HWND parent = GetParent(hwnd);
  if (!parent) return false;
  LRESULT r = SendMessageA(parent, msg, MAKEWPARAM(static_cast<WORD>(key), static_cast<WORD>(std::max(0, s.current))),
                           reinterpret_cast<LPARAM>(hwnd));
  if (r == -2) return true;
  if (r >= 0 && r < s.items.count()) {
    if (!multiple(hwnd)) selectIndex(hwnd, s, static_cast<int>(r), true);
    return true;
  }
  return false;
}

void paint(HWND hwnd, ListBoxState &s) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT r;
  GetClientRect(hwnd, &r);
  HBRUSH bg = GetSysColorBrush(COLOR_WINDOW);
  if (HWND p = GetParent(hwnd)) {
    LRESULT b = SendMessageA(p, WM_CTLCOLORLISTBOX, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd));
    if (b) bg = reinterpret_cast<HBRUSH>(b);
  }
  FillRect(dc, &r, bg);
  HGDIOBJ old = SelectObject(dc, controlFont(s.font));
  SetBkMode(dc, TRANSPARENT);
  const bool multi = multiple(hwnd);
  for (int i = s.top, y = 0; i < s.items.count() && y < r.bottom; y += heightOf(s, i), ++i) {
    RECT row{0, y, r.right, y + heightOf(s, i)};
    bool sel = multi ? s.items.at(static_cast<WPARAM>(i)).selected : i == s.current;
    if (s.owner.on) {
      UINT state = 0;
      if (sel) state |= ODS_SELECTED;
      if (!IsWindowEnabled(hwnd)) state |= ODS_DISABLED;
      if (GetFocus() == hwnd && i == s.current) state |= ODS_FOCUS;
      s.owner.draw(dc, i, ODA_DRAWENTIRE, state, row, s.items.at(static_cast<WPARAM>(i)).data);
      // Over what the owner drew, as the owners here leave the focus to the list.
      if (GetFocus() == hwnd && (i == s.current || (s.current < 0 && i == s.top))) paintFocusFrame(dc, row);
      continue;
    }
    if (sel) FillRect(dc, &row, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(dc, GetSysColor(sel ? COLOR_HIGHLIGHTTEXT : IsWindowEnabled(hwnd) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    RECT t{row.left + 2, row.top, row.right, row.bottom};
    const std::string &text = s.items.at(static_cast<WPARAM>(i)).text;
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    // The row the keys act on, or the first one while none is, shows the focus.
    if (GetFocus() == hwnd && (i == s.current || (s.current < 0 && i == s.top))) paintFocusFrame(dc, row);
  }
  // An empty list frames its first row.
  if (GetFocus() == hwnd && s.items.count() == 0) paintFocusFrame(dc, RECT{0, 0, r.right, std::min<LONG>(r.bottom, s.itemHeight)});
  SelectObject(dc, old);
  EndPaint(hwnd, &ps);
}

void selectIndex(HWND hwnd, ListBoxState &s, int i, bool notify) {
  if (i < 0 || i >= s.items.count()) return;
  if (multiple(hwnd)) {
    ListItem &it = s.items.at(static_cast<WPARAM>(i));
    it.selected = !it.selected;
  }
  bool changed = s.current != i || multiple(hwnd);
  s.current = i;
  ensureVisible(hwnd, s, i);
  InvalidateRect(hwnd, nullptr, TRUE);
  if (changed && notify && (styleOf(hwnd) & LBS_NOTIFY)) notifyCommand(hwnd, LBN_SELCHANGE);
}

LRESULT listBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  ListBoxState *s = stateOf(hwnd);
  if (!s && msg != WM_NCCREATE) return DefWindowProcA(hwnd, msg, wParam, lParam);
  auto changed = [&] {
    fitScrollBar(hwnd, *s);
    if (!(styleOf(hwnd) & LBS_NOREDRAW)) InvalidateRect(hwnd, nullptr, TRUE);
  };
  switch (msg) {
    case WM_NCCREATE: {
      auto *st = new ListBoxState;
      const auto *cs = reinterpret_cast<const CREATESTRUCTA *>(lParam);
      st->owner = OwnerDraw::of(hwnd, ODT_LISTBOX, static_cast<DWORD>(cs->style), LBS_OWNERDRAWFIXED,
                                LBS_OWNERDRAWVARIABLE, LBS_HASSTRINGS);
      st->scrollBar = cs->style & WS_VSCROLL;
      SetWindowLongPtrA(hwnd, 0, reinterpret_cast<LONG_PTR>(st));
      break;
    }
    case WM_CREATE:
      if (s->owner.on && !s->owner.variable) s->itemHeight = s->owner.measure(0, 0, s->itemHeight);
      break;
    case WM_DESTROY:
      s->owner.removedAll(s->items);
      s->items.clear();
      break;
    case WM_NCDESTROY:
      delete s;
      SetWindowLongPtrA(hwnd, 0, 0);
      return 0;
    case WM_PAINT: paint(hwnd, *s); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_SETFONT:
      s->font = reinterpret_cast<HFONT>(wParam);
      if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s->font);
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case LB_ADDSTRING: return addItem(hwnd, *s, -1, lParam, (styleOf(hwnd) & LBS_SORT) != 0);
    case LB_INSERTSTRING: {
      int i = addItem(hwnd, *s, static_cast<int>(wParam), lParam, false);
      return i < 0 ? LB_ERR : i;
    }
    case LB_DELETESTRING: {
      if (!s->items.valid(wParam)) return LB_ERR;
      s->owner.removed(static_cast<int>(wParam), s->items.at(wParam).data);
      int n = s->items.remove(wParam);
      int i = static_cast<int>(wParam);
      if (s->current == i) s->current = -1;
      else if (s->current > i) --s->current;
      s->top = std::min(s->top, std::max(0, n - 1));
      changed();
      return n;
    }
    case LB_RESETCONTENT:
      s->owner.removedAll(s->items);
      s->items.clear();
      s->current = -1;
      s->top = 0;
      changed();
      return 0;
    case LB_GETCOUNT: return s->items.count();
    case LB_GETCURSEL: return s->current;
    case LB_SETCURSEL:
      if (multiple(hwnd)) return LB_ERR;
      if (static_cast<int>(wParam) == -1 || !s->items.valid(wParam)) {
        s->current = -1;
        InvalidateRect(hwnd, nullptr, TRUE);
        return LB_ERR;  // also for -1, which clears it
      }
      s->current = static_cast<int>(wParam);
      ensureVisible(hwnd, *s, s->current);
      InvalidateRect(hwnd, nullptr, TRUE);
      return s->current;
    case LB_SETSEL: {
      if (!multiple(hwnd)) return LB_ERR;
      int i = static_cast<int>(lParam);
      for (int k = 0; k < s->items.count(); ++k)
        if (i == -1 || k == i) s->items.at(static_cast<WPARAM>(k)).selected = wParam != 0;
      if (i != -1 && !s->items.valid(static_cast<WPARAM>(i))) return LB_ERR;
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    }
    case LB_GETSEL:
      if (!s->items.valid(wParam)) return LB_ERR;
      return multiple(hwnd) ? s->items.at(wParam).selected : static_cast<int>(wParam) == s->current;
    case LB_GETSELCOUNT: {
      if (!multiple(hwnd)) return LB_ERR;
      int n = 0;
      for (int k = 0; k < s->items.count(); ++k) n += s->items.at(static_cast<WPARAM>(k)).selected;
      return n;
    }
    case LB_GETTEXT: return s->owner.strings ? s->items.copyText(wParam, lParam) : s->items.copyData(wParam, lParam);
    case LB_GETTEXTLEN:
      if (!s->items.valid(wParam)) return LB_ERR;
      return s->owner.strings ? static_cast<LRESULT>(s->items.at(wParam).text.size()) : static_cast<LRESULT>(sizeof(LPARAM));
    case LB_GETITEMDATA: return s->items.valid(wParam) ? s->items.at(wParam).data : LB_ERR;
    case LB_SETITEMDATA:
      if (!s->items.valid(wParam)) return LB_ERR;
      s->items.at(wParam).data = lParam;
      return 0;
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
      if (!s->owner.strings) return s->items.findData(static_cast<int>(wParam), lParam);
      return s->items.find(static_cast<int>(wParam), reinterpret_cast<const char *>(lParam), msg == LB_FINDSTRINGEXACT);
    case LB_SELECTSTRING: {
      int i = s->items.find(static_cast<int>(wParam), reinterpret_cast<const char *>(lParam), false);
      if (i < 0 || multiple(hwnd)) return LB_ERR;
      s->current = i;
      ensureVisible(hwnd, *s, i);
      InvalidateRect(hwnd, nullptr, TRUE);
      return i;
    }
    case LB_GETTOPINDEX: return s->top;
    case LB_SETTOPINDEX:
      if (!s->items.valid(wParam)) return LB_ERR;
      s->top = static_cast<int>(wParam);
      fitScrollBar(hwnd, *s);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case LB_GETITEMHEIGHT:
      if (s->owner.variable) return s->items.valid(wParam) ? heightOf(*s, static_cast<int>(wParam)) : LB_ERR;
      return s->itemHeight;
    case LB_SETITEMHEIGHT:
      if (LOWORD(static_cast<uintptr_t>(lParam)) == 0) return LB_ERR;
      if (s->owner.variable) {
        if (!s->items.valid(wParam)) return LB_ERR;
        s->items.at(wParam).height = LOWORD(static_cast<uintptr_t>(lParam));
      } else {
        s->itemHeight = LOWORD(static_cast<uintptr_t>(lParam));
      }
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case LB_GETITEMRECT: {
      if (!s->items.valid(wParam) || !lParam) return LB_ERR;
      RECT c;
      GetClientRect(hwnd, &c);
      int y = rowTop(*s, static_cast<int>(wParam));
      *reinterpret_cast<RECT *>(lParam) = RECT{0, y, c.right, y + heightOf(*s, static_cast<int>(wParam))};
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      SetFocus(hwnd);
      int i = hitItem(*s, GET_Y_LPARAM(lParam));
      if (i >= 0) {
        selectIndex(hwnd, *s, i, true);
        if (msg == WM_LBUTTONDBLCLK && (styleOf(hwnd) & LBS_NOTIFY)) notifyCommand(hwnd, LBN_DBLCLK);
      }
      return 0;
    }
    case WM_KEYDOWN: {
      if ((styleOf(hwnd) & LBS_WANTKEYBOARDINPUT) && askOwner(hwnd, *s, WM_VKEYTOITEM, wParam)) return 0;
      int i = s->current, n = s->items.count(), rows = visibleRows(hwnd, *s);
      switch (wParam) {
        case VK_UP: i = std::max(0, i - 1); break;
        case VK_DOWN: i = std::min(n - 1, i + 1); break;
        case VK_PRIOR: i = std::max(0, i - rows); break;
        case VK_NEXT: i = std::min(n - 1, i + rows); break;
        case VK_HOME: i = 0; break;
        case VK_END: i = n - 1; break;
        default: return 0;
      }
      if (n > 0 && !multiple(hwnd) && i != s->current) selectIndex(hwnd, *s, i, true);
      return 0;
    }
    case WM_CHAR: {
      if (!s->owner.strings) {
        if (styleOf(hwnd) & LBS_WANTKEYBOARDINPUT) askOwner(hwnd, *s, WM_CHARTOITEM, wParam);
        return 0;
      }
      if ((styleOf(hwnd) & LBS_WANTKEYBOARDINPUT) && askOwner(hwnd, *s, WM_CHARTOITEM, wParam)) return 0;
      // A typed character moves to the next item that starts with it.
      const char prefix[2] = {static_cast<char>(wParam), 0};
      int i = s->items.find(s->current, prefix, false);
      if (i >= 0 && !multiple(hwnd) && i != s->current) selectIndex(hwnd, *s, i, true);
      return 0;
    }
    case WM_MOUSEWHEEL:
      scrollTo(hwnd, *s, s->top - 3 * GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA);
      return 0;
    case WM_VSCROLL: {
      SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
      GetScrollInfo(hwnd, SB_VERT, &si);
      const int page = visibleRows(hwnd, *s);
      switch (LOWORD(wParam)) {
        case SB_LINEUP: scrollTo(hwnd, *s, s->top - 1); break;
        case SB_LINEDOWN: scrollTo(hwnd, *s, s->top + 1); break;
        case SB_PAGEUP: scrollTo(hwnd, *s, s->top - page); break;
        case SB_PAGEDOWN: scrollTo(hwnd, *s, s->top + page); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: scrollTo(hwnd, *s, si.nTrackPos); break;
        case SB_TOP: scrollTo(hwnd, *s, 0); break;
        case SB_BOTTOM: scrollTo(hwnd, *s, s->items.count()); break;
      }
      return 0;
    }
    case WM_SIZE: fitScrollBar(hwnd, *s); break;
    case WM_SETFOCUS:
      InvalidateRect(hwnd, nullptr, TRUE);
      if (styleOf(hwnd) & LBS_NOTIFY) notifyCommand(hwnd, LBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      InvalidateRect(hwnd, nullptr, TRUE);
      if (styleOf(hwnd) & LBS_NOTIFY) notifyCommand(hwnd, LBN_KILLFOCUS);
      return 0;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

}  // namespace

void registerListBox() { registerControlClass("ListBox", listBoxProc, CS_DBLCLKS, 1, IDC_ARROW); }

}  // namespace qvw
