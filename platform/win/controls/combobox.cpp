// The combo box: a drop-down list with or without an edit field. Its item list, selection, item data,
// text limit, dropped state and notifications are complete; the closed box draws plainly and the open
// list is a popup of its own below the box (above it where the screen ends), over every control.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/win/controls/controls_p.h"
#include "platform/win/controls/listbox_p.h"

namespace qvw {

namespace {

constexpr int kEditId = 1001;

struct ComboState {
  ListModel items;
  int current = -1;
  bool dropped = false;
  int itemHeight = 16;
  int closedHeight = 0;
  UINT limit = 0;
  HFONT font = nullptr;
  HWND edit = nullptr;
  OwnerDraw owner;
  HWND list = nullptr;  // the open list
  int top = 0;          // the first item it shows
};

constexpr int kListRows = 8;
constexpr const char *kListClass = "ComboLBox";

ComboState *stateOf(HWND hwnd) { return reinterpret_cast<ComboState *>(GetWindowLongPtrA(hwnd, 0)); }
DWORD kindOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE)) & 0x3; }

int heightOf(const ComboState &s, int i) { return s.owner.heightOf(s.items, i, s.itemHeight); }

// The height of the open list: up to eight items.
int listHeight(const ComboState &s) {
  int h = 0;
  for (int i = 0; i < std::min(s.items.count(), kListRows); ++i) h += heightOf(s, i);
  return std::max(h, s.itemHeight);
}

// The open list's bar, while more items than it shows: its thumb stands for the rows in view.
void fitListBar(const ComboState &s) {
  if (!s.list || !(GetWindowLongA(s.list, GWL_STYLE) & WS_VSCROLL)) return;
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, s.items.count() - 1, static_cast<UINT>(kListRows), s.top, 0};
  SetScrollInfo(s.list, SB_VERT, &si, TRUE);
}

// The open list scrolls by whole items; the current one is kept in it.
void scrollList(ComboState &s, int top) {
  top = std::clamp(top, 0, std::max(0, s.items.count() - kListRows));
  if (top == s.top) return;
  s.top = top;
  if (s.list) InvalidateRect(s.list, nullptr, TRUE);
  fitListBar(s);
}

void showCurrent(ComboState &s) {
  if (s.current < 0) return;
  if (s.current < s.top) scrollList(s, s.current);
  else if (s.current >= s.top + kListRows) scrollList(s, s.current - kListRows + 1);
}

// Where the open list goes on the screen: below the box, or above it when the screen ends first.
RECT listPlace(HWND hwnd, const ComboState &s) {
  RECT box;
  GetWindowRect(hwnd, &box);
  const int h = listHeight(s) + 2;
  MONITORINFO mi{sizeof mi, {}, {}, 0};
  GetMonitorInfoA(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &mi);
  const LONG top = box.top + s.closedHeight;
  if (top + h > mi.rcWork.bottom && box.top - h >= mi.rcWork.top) return RECT{box.left, box.top - h, box.right, box.top};
  return RECT{box.left, top, box.right, top + h};
}

int addItem(HWND hwnd, ComboState &s, int index, LPARAM value, bool sorted) {
  int i = s.owner.add(s.items, index, value, sorted, s.itemHeight);
  if (i < 0) return -1;
  if (s.current >= i) ++s.current;
  InvalidateRect(hwnd, nullptr, TRUE);
  return i;
}

void showText(HWND hwnd, ComboState &s) {
  if (s.edit)
    SetWindowTextA(s.edit, s.current >= 0 ? s.items.at(static_cast<WPARAM>(s.current)).text.c_str() : "");
  InvalidateRect(hwnd, nullptr, TRUE);
}

// A simple box shows its list all the time and never drops it.
bool isSimple(HWND hwnd) { return kindOf(hwnd) == CBS_SIMPLE; }

void setDropped(HWND hwnd, ComboState &s, bool on) {
  if (s.dropped == on || isSimple(hwnd)) return;
  if (on) notifyCommand(hwnd, CBN_DROPDOWN);
  s.dropped = on;
  if (on) {
    showCurrent(s);
    const RECT r = listPlace(hwnd, s);
    const DWORD bar = s.items.count() > kListRows ? DWORD{WS_VSCROLL} : 0;
    // The open list never takes the keyboard: the box (its edit) keeps it while an item is clicked.
    s.list = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, kListClass, "", WS_POPUP | WS_BORDER | bar,
                             r.left, r.top, r.right - r.left, r.bottom - r.top, GetAncestor(hwnd, GA_ROOT), nullptr,
                             nullptr, nullptr);
    if (s.list) {
      fitListBar(s);
      SetWindowLongPtrA(s.list, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(hwnd));
      ShowWindow(s.list, SW_SHOWNOACTIVATE);
      // A press anywhere goes to the list first: outside it, it closes the list.
      SetCapture(s.list);
    }
  } else if (HWND list = s.list) {
    s.list = nullptr;
    if (GetCapture() == list) ReleaseCapture();
    DestroyWindow(list);
  }
  if (!on) notifyCommand(hwnd, CBN_CLOSEUP);
  InvalidateRect(hwnd, nullptr, TRUE);
}

WNDPROC g_editProc = nullptr;

// The edit field passes the keys that work the list on to its box.
LRESULT comboEditProc(HWND edit, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_SYSKEYDOWN && (wParam == VK_DOWN || wParam == VK_UP))
    if (HWND box = GetParent(edit)) return SendMessageA(box, msg, wParam, lParam);
  if (msg == WM_KEYDOWN) {
    HWND box = GetParent(edit);
    const bool dropped = box && SendMessageA(box, CB_GETDROPPEDSTATE, 0, 0);
    if (box && (wParam == VK_UP || wParam == VK_DOWN || wParam == VK_F1 + 3 ||
                (dropped && (wParam == VK_RETURN || wParam == VK_ESCAPE))))
      return SendMessageA(box, WM_KEYDOWN, wParam, lParam);
  }
  return CallWindowProcA(g_editProc, edit, msg, wParam, lParam);
}

void choose(HWND hwnd, ComboState &s, int i) {
  if (i < 0 || i >= s.items.count() || i == s.current) return;
  s.current = i;
  showText(hwnd, s);
  if (s.list) {
    showCurrent(s);
    InvalidateRect(s.list, nullptr, TRUE);
  }
  notifyCommand(hwnd, CBN_SELCHANGE);
}

// The items from the first one given down, in the list's rectangle, framed in a simple box (the open
// list's window has a border of its own).
void paintItems(HDC dc, ComboState &s, const RECT &list, int first, bool framed) {
  FillRect(dc, &list, GetSysColorBrush(COLOR_WINDOW));
  if (framed) FrameRect(dc, &list, GetSysColorBrush(COLOR_WINDOWFRAME));
  const int inset = framed ? 1 : 0;
  for (int i = first, y = list.top; i < s.items.count() && y < list.bottom; y += heightOf(s, i), ++i) {
    RECT row{list.left + inset, y, list.right - inset, y + heightOf(s, i)};
    if (s.owner.on) {
      s.owner.draw(dc, i, ODA_DRAWENTIRE, i == s.current ? UINT{ODS_SELECTED} : 0u, row,
                   s.items.at(static_cast<WPARAM>(i)).data);
      continue;
    }
    if (i == s.current) FillRect(dc, &row, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(dc, GetSysColor(i == s.current ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    const std::string &t = s.items.at(static_cast<WPARAM>(i)).text;
    RECT tr{row.left + 2, row.top, row.right, row.bottom};
    DrawTextA(dc, t.c_str(), static_cast<int>(t.size()), &tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  }
}

// The item at a height in a list whose first shown item is given; the count when below the last.
int itemAt(const ComboState &s, int y, int first) {
  for (int k = first, bottom = 0; k < s.items.count(); ++k) {
    bottom += heightOf(s, k);
    if (y < bottom) return k;
  }
  return s.items.count();
}

void paint(HWND hwnd, ComboState &s) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT r;
  GetClientRect(hwnd, &r);
  RECT box{0, 0, r.right, s.closedHeight};
  FillRect(dc, &box, GetSysColorBrush(IsWindowEnabled(hwnd) ? COLOR_WINDOW : COLOR_BTNFACE));
  FrameRect(dc, &box, GetSysColorBrush(COLOR_BTNSHADOW));
  const bool simple = isSimple(hwnd);
  RECT arrow{simple ? r.right : r.right - s.closedHeight, 1, r.right - 1, s.closedHeight - 1};
  if (!simple) FillRect(dc, &arrow, GetSysColorBrush(COLOR_BTNFACE));
  HGDIOBJ old = SelectObject(dc, controlFont(s.font));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(IsWindowEnabled(hwnd) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
  if (!s.edit && s.owner.on) {
    UINT state = ODS_COMBOBOXEDIT;
    if (GetFocus() == hwnd) state |= ODS_SELECTED | ODS_FOCUS;
    if (!IsWindowEnabled(hwnd)) state |= ODS_DISABLED;
    RECT field{1, 1, arrow.left, s.closedHeight - 1};
    LPARAM data = s.current >= 0 ? s.items.at(static_cast<WPARAM>(s.current)).data : 0;
    s.owner.draw(dc, s.current, ODA_DRAWENTIRE, state, field, data);
  } else if (!s.edit && s.current >= 0) {
    const std::string &t = s.items.at(static_cast<WPARAM>(s.current)).text;
    RECT tr{3, 0, arrow.left, s.closedHeight};
    DrawTextA(dc, t.c_str(), static_cast<int>(t.size()), &tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  }
  // A box without an edit shows the focus on its field; one with an edit shows the edit's caret.
  if (!s.edit && GetFocus() == hwnd) paintFocusFrame(dc, RECT{2, 2, arrow.left - 1, s.closedHeight - 2});
  if (simple) paintItems(dc, s, RECT{0, s.closedHeight, r.right, r.bottom}, 0, true);
  SelectObject(dc, old);
  EndPaint(hwnd, &ps);
}

// The closed box is one line of its font and its frame, as tall as layouts spaced for it expect; the
// template's height is that of the open list.
void fitClosedHeight(HWND hwnd, ComboState &s) {
  HDC dc = GetDC(hwnd);
  HGDIOBJ old = SelectObject(dc, controlFont(s.font));
  TEXTMETRICA tm{};
  const bool measured = GetTextMetricsA(dc, &tm) && tm.tmHeight > 0;
  SelectObject(dc, old);
  ReleaseDC(hwnd, dc);
  if (!measured || tm.tmHeight + 8 == s.closedHeight) return;
  s.closedHeight = tm.tmHeight + 8;
  if (s.edit) {
    RECT r;
    GetClientRect(hwnd, &r);
    const int arrow = isSimple(hwnd) ? 0 : s.closedHeight;
    MoveWindow(s.edit, 2, 2, std::max(1, static_cast<int>(r.right) - arrow - 4), s.closedHeight - 4, TRUE);
  }
  if (isSimple(hwnd)) {
    InvalidateRect(hwnd, nullptr, TRUE);
    return;
  }
  RECT w;
  GetWindowRect(hwnd, &w);
  SetWindowPos(hwnd, nullptr, 0, 0, w.right - w.left, s.closedHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT comboProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  ComboState *s = stateOf(hwnd);
  if (!s && msg != WM_NCCREATE) return DefWindowProcA(hwnd, msg, wParam, lParam);
  switch (msg) {
    case WM_NCCREATE: {
      auto *st = new ComboState;
      const auto *cs = reinterpret_cast<const CREATESTRUCTA *>(lParam);
      st->owner = OwnerDraw::of(hwnd, ODT_COMBOBOX, static_cast<DWORD>(cs->style), CBS_OWNERDRAWFIXED,
                                CBS_OWNERDRAWVARIABLE, CBS_HASSTRINGS);
      SetWindowLongPtrA(hwnd, 0, reinterpret_cast<LONG_PTR>(st));
      // The scroll bar styles are the list's: a bar on the box itself would lie over its arrow and take
      // the click that opens it.
      if (const DWORD style = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE)); style & (WS_VSCROLL | WS_HSCROLL))
        SetWindowLongA(hwnd, GWL_STYLE, static_cast<LONG>(style & ~DWORD{WS_VSCROLL | WS_HSCROLL}));
      break;
    }
    case WM_CREATE: {
      RECT r;
      GetClientRect(hwnd, &r);
      // The template's height is that of the open box; the closed box is one line.
      s->closedHeight = std::min<int>(r.bottom, s->itemHeight + 6);
      if (s->owner.on) {
        // The selection field first, then (for a fixed list) the items.
        s->closedHeight = s->owner.measure(-1, 0, s->itemHeight) + 6;
        if (!s->owner.variable) s->itemHeight = s->owner.measure(0, 0, s->itemHeight);
      }
      if (kindOf(hwnd) == CBS_DROPDOWN || kindOf(hwnd) == CBS_SIMPLE) {
        const int arrow = isSimple(hwnd) ? 0 : s->closedHeight;
        s->edit = CreateWindowExA(0, "Edit", "", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 2, 2,
                                  std::max(1, static_cast<int>(r.right) - arrow - 4), s->closedHeight - 4,
                                  hwnd, reinterpret_cast<HMENU>(static_cast<uintptr_t>(kEditId)), nullptr, nullptr);
        if (s->edit) {
          auto previous = reinterpret_cast<WNDPROC>(
              SetWindowLongPtrA(s->edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(comboEditProc)));
          if (!g_editProc) g_editProc = previous;
        }
      }
      if (isSimple(hwnd)) return 0;  // the template's height holds the list
      RECT w;
      GetWindowRect(hwnd, &w);
      SetWindowPos(hwnd, nullptr, 0, 0, w.right - w.left, s->closedHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_DESTROY:
      if (HWND list = s->list) {
        s->list = nullptr;
        DestroyWindow(list);
      }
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
      if (s->edit) SendMessageA(s->edit, WM_SETFONT, wParam, lParam);
      if (!s->owner.on) fitClosedHeight(hwnd, *s);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s->font);
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS | (s->dropped ? LRESULT{DLGC_WANTALLKEYS} : LRESULT{0});
    case WM_COMMAND:
      // The edit field's changes are the box's.
      if (s->edit && reinterpret_cast<HWND>(lParam) == s->edit) {
        if (HIWORD(wParam) == EN_CHANGE) notifyCommand(hwnd, CBN_EDITCHANGE);
        if (HIWORD(wParam) == EN_UPDATE) notifyCommand(hwnd, CBN_EDITUPDATE);
        if (HIWORD(wParam) == EN_SETFOCUS) notifyCommand(hwnd, CBN_SETFOCUS);
        if (HIWORD(wParam) == EN_KILLFOCUS) notifyCommand(hwnd, CBN_KILLFOCUS);
      }
      return 0;
    case WM_SETTEXT:
      if (s->edit) return SendMessageA(s->edit, WM_SETTEXT, wParam, lParam);
      {
        int i = s->items.find(-1, reinterpret_cast<const char *>(lParam), true);
        if (i < 0) return CB_ERR;
        s->current = i;
        InvalidateRect(hwnd, nullptr, TRUE);
      }
      return TRUE;
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: {
      if (s->edit) return SendMessageA(s->edit, msg, wParam, lParam);
      std::string t = s->current >= 0 ? s->items.at(static_cast<WPARAM>(s->current)).text : std::string();
      if (msg == WM_GETTEXTLENGTH) return static_cast<LRESULT>(t.size());
      char *buf = reinterpret_cast<char *>(lParam);
      if (!buf || wParam == 0) return 0;
      size_t n = std::min(t.size(), static_cast<size_t>(wParam) - 1);
      std::memcpy(buf, t.data(), n);
      buf[n] = 0;
      return static_cast<LRESULT>(n);
    }
    case CB_ADDSTRING:
      return addItem(hwnd, *s, -1, lParam, (static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE)) & CBS_SORT) != 0);
    case CB_INSERTSTRING: {
      int i = addItem(hwnd, *s, static_cast<int>(wParam), lParam, false);
      return i < 0 ? CB_ERR : i;
    }
    case CB_DELETESTRING: {
      if (!s->items.valid(wParam)) return CB_ERR;
      s->owner.removed(static_cast<int>(wParam), s->items.at(wParam).data);
      int n = s->items.remove(wParam);
      int i = static_cast<int>(wParam);
      if (s->current == i) {
        s->current = -1;
        showText(hwnd, *s);
      } else if (s->current > i) {
        --s->current;
      }
      return n;
    }
    case CB_RESETCONTENT:
      s->owner.removedAll(s->items);
      s->items.clear();
      s->current = -1;
      showText(hwnd, *s);
      return CB_OKAY;
    case CB_GETCOUNT: return s->items.count();
    case CB_GETCURSEL: return s->current;
    case CB_SETCURSEL:
      // No notification: the program sets it.
      if (static_cast<int>(wParam) == -1 || !s->items.valid(wParam)) {
        s->current = -1;
        showText(hwnd, *s);
        return CB_ERR;
      }
      s->current = static_cast<int>(wParam);
      showText(hwnd, *s);
      return s->current;
    case CB_GETLBTEXT: return s->owner.strings ? s->items.copyText(wParam, lParam) : s->items.copyData(wParam, lParam);
    case CB_GETLBTEXTLEN:
      if (!s->items.valid(wParam)) return CB_ERR;
      return s->owner.strings ? static_cast<LRESULT>(s->items.at(wParam).text.size()) : static_cast<LRESULT>(sizeof(LPARAM));
    case CB_GETITEMDATA: return s->items.valid(wParam) ? s->items.at(wParam).data : CB_ERR;
    case CB_SETITEMDATA:
      if (!s->items.valid(wParam)) return CB_ERR;
      s->items.at(wParam).data = lParam;
      return CB_OKAY;
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT:
      if (!s->owner.strings) return s->items.findData(static_cast<int>(wParam), lParam);
      return s->items.find(static_cast<int>(wParam), reinterpret_cast<const char *>(lParam), msg == CB_FINDSTRINGEXACT);
    case CB_SELECTSTRING: {
      int i = s->items.find(static_cast<int>(wParam), reinterpret_cast<const char *>(lParam), false);
      if (i < 0) return CB_ERR;
      s->current = i;
      showText(hwnd, *s);
      return i;
    }
    case CB_LIMITTEXT:
      s->limit = static_cast<UINT>(wParam);
      if (s->edit) SendMessageA(s->edit, EM_LIMITTEXT, wParam, 0);
      return TRUE;
    case CB_GETEDITSEL: return s->edit ? SendMessageA(s->edit, EM_GETSEL, wParam, lParam) : CB_ERR;
    case CB_SETEDITSEL:
      if (!s->edit) return CB_ERR;
      SendMessageA(s->edit, EM_SETSEL, static_cast<WPARAM>(static_cast<SHORT>(LOWORD(static_cast<uintptr_t>(lParam)))),
                   static_cast<SHORT>(HIWORD(static_cast<uintptr_t>(lParam))));
      return TRUE;
    case CB_SHOWDROPDOWN: setDropped(hwnd, *s, wParam != 0); return TRUE;
    case CB_GETDROPPEDSTATE: return s->dropped;
    case CB_GETITEMHEIGHT:
      if (static_cast<int>(wParam) == -1) return s->closedHeight;
      if (s->owner.variable) return s->items.valid(wParam) ? heightOf(*s, static_cast<int>(wParam)) : CB_ERR;
      return s->itemHeight;
    case CB_SETITEMHEIGHT:
      if (LOWORD(static_cast<uintptr_t>(lParam)) == 0) return CB_ERR;
      if (static_cast<int>(wParam) == -1) s->closedHeight = LOWORD(static_cast<uintptr_t>(lParam));
      else if (!s->owner.variable) s->itemHeight = LOWORD(static_cast<uintptr_t>(lParam));
      else if (s->items.valid(wParam)) s->items.at(wParam).height = LOWORD(static_cast<uintptr_t>(lParam));
      else return CB_ERR;
      return 0;
    case CB_GETDROPPEDCONTROLRECT: {
      if (!lParam) return CB_ERR;
      RECT r;
      GetWindowRect(hwnd, &r);
      r.bottom = r.top + s->closedHeight + listHeight(*s);
      *reinterpret_cast<RECT *>(lParam) = r;
      return TRUE;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (msg == WM_LBUTTONDBLCLK && !isSimple(hwnd)) break;
      if (!s->edit) SetFocus(hwnd);
      int y = GET_Y_LPARAM(lParam);
      if (isSimple(hwnd) && y >= s->closedHeight) {
        const int i = itemAt(*s, y - s->closedHeight, 0);
        choose(hwnd, *s, i);
        notifyCommand(hwnd, CBN_SELENDOK);
        setDropped(hwnd, *s, false);
        if (isSimple(hwnd) && msg == WM_LBUTTONDBLCLK) notifyCommand(hwnd, CBN_DBLCLK);
      } else if (!isSimple(hwnd)) {
        setDropped(hwnd, *s, !s->dropped);
      }
      return 0;
    }
    case WM_KEYDOWN: {
      int i = s->current;
      switch (wParam) {
        case VK_UP: i = std::max(0, i - 1); break;
        case VK_DOWN: i = std::min(s->items.count() - 1, i + 1); break;
        case VK_HOME: i = 0; break;
        case VK_END: i = s->items.count() - 1; break;
        case VK_F1 + 3: setDropped(hwnd, *s, !s->dropped); return 0;
        case VK_RETURN:
        case VK_ESCAPE:
          if (s->dropped) {
            notifyCommand(hwnd, wParam == VK_RETURN ? CBN_SELENDOK : CBN_SELENDCANCEL);
            setDropped(hwnd, *s, false);
          }
          return 0;
        default: return 0;
      }
      choose(hwnd, *s, i);
      return 0;
    }
    case WM_CHAR: {
      // A typed character chooses the next item that begins with it, round from the end to the start.
      if (s->edit || wParam < 0x20 || s->items.count() == 0) break;
      const int n = s->items.count();
      const int typed = std::tolower(static_cast<unsigned char>(wParam));
      for (int k = 1; k <= n; ++k) {
        const int i = (s->current + k + n) % n;
        const std::string &t = s->items.at(static_cast<WPARAM>(i)).text;
        if (!t.empty() && std::tolower(static_cast<unsigned char>(t[0])) == typed) {
          choose(hwnd, *s, i);
          break;
        }
      }
      return 0;
    }
    case WM_SYSKEYDOWN:
      // Alt+Down and Alt+Up open and close the list, as F4 does.
      if (wParam != VK_DOWN && wParam != VK_UP) break;
      setDropped(hwnd, *s, !s->dropped);
      return 0;
    case WM_MOUSEWHEEL:
      if (!s->list) break;
      scrollList(*s, s->top - GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA * 3);
      return 0;
    case WM_KILLFOCUS:
      InvalidateRect(hwnd, nullptr, TRUE);
      if (s->dropped) setDropped(hwnd, *s, false);
      if (!s->edit) notifyCommand(hwnd, CBN_KILLFOCUS);
      return 0;
    case WM_SETFOCUS:
      InvalidateRect(hwnd, nullptr, TRUE);
      if (s->edit) SetFocus(s->edit);
      else notifyCommand(hwnd, CBN_SETFOCUS);
      return 0;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// The open list: drawn from its box's items; a press on an item chooses it, a press anywhere else
// (the list holds the mouse while it is open) closes it.
LRESULT listProc(HWND list, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND box = reinterpret_cast<HWND>(GetWindowLongPtrA(list, GWLP_USERDATA));
  ComboState *s = box ? stateOf(box) : nullptr;
  if (!s || s->list != list) return DefWindowProcA(list, msg, wParam, lParam);
  switch (msg) {
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(list, &ps);
      RECT r;
      GetClientRect(list, &r);
      HGDIOBJ old = SelectObject(dc, controlFont(s->font));
      SetBkMode(dc, TRANSPARENT);
      paintItems(dc, *s, r, s->top, false);
      SelectObject(dc, old);
      EndPaint(list, &ps);
      return 0;
    }
    case WM_LBUTTONDOWN: {
      const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      RECT r;
      GetClientRect(list, &r);
      // The list holds the mouse, so a press on its own bar comes here: the bar works as any other, and
      // the list stays open and keeps the mouse.
      if ((GetWindowLongA(list, GWL_STYLE) & WS_VSCROLL) && p.x >= r.right &&
          p.x < r.right + GetSystemMetrics(SM_CXVSCROLL) && p.y >= 0 && p.y < r.bottom) {
        POINT screen = p;
        ClientToScreen(list, &screen);
        DefWindowProcA(list, WM_NCLBUTTONDOWN, HTVSCROLL, MAKELPARAM(screen.x, screen.y));
        if (IsWindow(list) && GetCapture() != list) SetCapture(list);
        return 0;
      }
      const int i = PtInRect(&r, p) ? itemAt(*s, p.y, s->top) : s->items.count();
      if (i < s->items.count()) {
        choose(box, *s, i);
        notifyCommand(box, CBN_SELENDOK);
      } else {
        notifyCommand(box, CBN_SELENDCANCEL);
      }
      setDropped(box, *s, false);
      return 0;
    }
    case WM_MOUSEWHEEL: return SendMessageA(box, msg, wParam, lParam);
    case WM_VSCROLL: {
      int top = s->top;
      switch (LOWORD(wParam)) {
        case SB_LINEUP: --top; break;
        case SB_LINEDOWN: ++top; break;
        case SB_PAGEUP: top -= kListRows; break;
        case SB_PAGEDOWN: top += kListRows; break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: top = static_cast<SHORT>(HIWORD(wParam)); break;
        case SB_TOP: top = 0; break;
        case SB_BOTTOM: top = s->items.count(); break;
        default: return 0;
      }
      scrollList(*s, top);
      return 0;
    }
    case WM_CAPTURECHANGED:
      // Another window took the mouse: the list is done.
      if (reinterpret_cast<HWND>(lParam) != list) setDropped(box, *s, false);
      return 0;
  }
  return DefWindowProcA(list, msg, wParam, lParam);
}

}  // namespace

void registerComboBox() {
  registerControlClass("ComboBox", comboProc, CS_DBLCLKS, 1, IDC_ARROW);
  registerControlClass(kListClass, listProc, CS_DBLCLKS, 0, IDC_ARROW);
}

}  // namespace qvw
