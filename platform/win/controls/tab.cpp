// The tab control: tabs of text in a row along the top over a framed display area; a click selects a tab
// after asking the parent, which may refuse.
#include <string>
#include <vector>

#include "platform/win/controls/controls_p.h"
#include "platform/win/wincommctl.h"

namespace qvw {

namespace {

constexpr int kPadX = 6;
constexpr int kRaise = 2;  // how far the selected tab stands out

// The image index is stored and handed back on request, but painting and measuring use the text
// alone.
struct Item {
  std::string text;
  int image = -1;
  LPARAM param = 0;
};

// The current index is -1 exactly when there are no tabs. Inserting, deleting and selecting all
// keep it so, and every change to the items must do the same.
struct Tabs {
  std::vector<Item> items;
  int current = -1;
  HFONT font = nullptr;
};

// Text sizes depend on the font, so measuring outside WM_PAINT goes through here, with the
// control's font selected. The old font is put back before the DC is released.
template <class F>
void withDC(HWND h, const Tabs &t, F f) {
  HDC dc = GetDC(h);
  HGDIOBJ old = t.font ? SelectObject(dc, t.font) : nullptr;
  f(dc);
  if (old) SelectObject(dc, old);
  ReleaseDC(h, dc);
}

int rowHeight(HWND h, const Tabs &t) {
  int height = 0;
  withDC(h, t, [&](HDC dc) {
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    height = tm.tmHeight + 6;
  });
  return height;
}

// Measures the tabs afresh on each call. Painting, clicking and TCM_GETITEMRECT all use it, so
// they agree on where a tab is. Tabs touch one another: texts 30 and 20 wide give x 2 to 44 and 44
// to 76. The extra size of the selected tab is not included.
std::vector<RECT> tabRects(HWND h, const Tabs &t) {
  std::vector<RECT> rects;
  const int height = rowHeight(h, t);
  withDC(h, t, [&](HDC dc) {
    int x = kRaise;
    for (const Item &item : t.items) {
      SIZE s{};
      GetTextExtentPoint32A(dc, item.text.c_str(), static_cast<int>(item.text.size()), &s);
      const int width = s.cx + 2 * kPadX;
      rects.push_back(RECT{x, kRaise, x + width, kRaise + height});
      x += width;
    }
  });
  return rects;
}

// Converts between the control's rectangle and the display area inside it; the two branches are
// exact opposites. With a row height of 19, a control of (0, 0, 200, 100) has the display area (2,
// 23, 198, 98).
void adjust(HWND h, const Tabs &t, BOOL larger, RECT &r) {
  const int top = kRaise + rowHeight(h, t);
  if (larger) {
    r.left -= 2, r.right += 2, r.bottom += 2;
    r.top -= top + 2;
  } else {
    r.left += 2, r.right -= 2, r.bottom -= 2;
    r.top += top + 2;
  }
}

void paint(HWND h, const Tabs &t) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  RECT c;
  GetClientRect(h, &c);
  FillRect(dc, &c, GetSysColorBrush(COLOR_BTNFACE));
  RECT area = c;
  area.top = kRaise + rowHeight(h, t);
  // The frame is drawn before the tabs, so that the selected tab can cover part of its top line.
  DrawEdge(dc, &area, EDGE_RAISED, BF_RECT);
  HGDIOBJ old = t.font ? SelectObject(dc, t.font) : nullptr;
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  const std::vector<RECT> rects = tabRects(h, t);
  for (int i = 0; i < static_cast<int>(rects.size()); ++i) {
    RECT r = rects[i];
    // The selected tab grows by 2 px to each side and upwards, and 1 px down over the frame's top
    // line, which joins it to the display area.
    if (i == t.current) InflateRect(&r, kRaise, 0), r.top -= kRaise, r.bottom += 1;
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    // The bottom edge is left out, so a tab opens towards the display area.
    DrawEdge(dc, &r, EDGE_RAISED, BF_LEFT | BF_TOP | BF_RIGHT);
    DrawTextA(dc, t.items[i].text.c_str(), static_cast<int>(t.items[i].text.size()), &r,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    if (i == t.current && GetFocus() == h) paintFocusFrame(dc, RECT{r.left + 3, r.top + 3, r.right - 3, r.bottom - 2});
  }
  if (old) SelectObject(dc, old);
  EndPaint(h, &ps);
}

// Returns the parent's answer, which decides whether TCN_SELCHANGING goes through; without a
// parent the 0 means yes. The header lives on the stack, which works because SendMessageA returns
// after the parent has handled it.
LRESULT notify(HWND h, UINT code) {
  HWND parent = GetParent(h);
  if (!parent) return 0;
  NMHDR hdr{h, static_cast<UINT_PTR>(GetDlgCtrlID(h)), code};
  return SendMessageA(parent, WM_NOTIFY, hdr.idFrom, reinterpret_cast<LPARAM>(&hdr));
}

// Asks the parent, changes the selection, then reports it, in that order. A click on the selected
// tab or beside the tabs does nothing.
void click(HWND h, Tabs &t, POINT pt) {
  const std::vector<RECT> rects = tabRects(h, t);
  for (int i = 0; i < static_cast<int>(rects.size()); ++i) {
    if (!PtInRect(&rects[i], pt) || i == t.current) continue;
    // Any answer but zero refuses the change, and nothing has been altered yet.
    if (notify(h, TCN_SELCHANGING)) return;
    // Set before TCN_SELCHANGE goes out, so a parent that asks for the selection in its handler
    // gets the new tab.
    t.current = i;
    InvalidateRect(h, nullptr, TRUE);
    notify(h, TCN_SELCHANGE);
    return;
  }
}

void copyOut(const Item &item, TCITEMA &out) {
  if ((out.mask & TCIF_TEXT) && out.pszText && out.cchTextMax > 0) {
    // Leaves room for the terminator: "Settings" in a buffer of 5 comes back as "Sett". A buffer
    // size of 0 or less writes nothing.
    const size_t n = std::min(item.text.size(), static_cast<size_t>(out.cchTextMax - 1));
    item.text.copy(out.pszText, n);
    out.pszText[n] = '\0';
  }
  if (out.mask & TCIF_IMAGE) out.iImage = item.image;
  if (out.mask & TCIF_PARAM) out.lParam = item.param;
}

// Fields the mask doesn't name keep their values, so TCM_SETITEMA can change one alone and a new
// tab starts with the defaults. A null text pointer becomes empty text.
void copyIn(const TCITEMA &in, Item &item) {
  if (in.mask & TCIF_TEXT) item.text = in.pszText ? in.pszText : "";
  if (in.mask & TCIF_IMAGE) item.image = in.iImage;
  if (in.mask & TCIF_PARAM) item.param = in.lParam;
}

LRESULT tabProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  Tabs *t = controlState<Tabs>(h, msg);
  if (!t) return DefWindowProcA(h, msg, wParam, lParam);
  // Taken before the message is handled, so after an erase or insert it is still the old count.
  const int count = static_cast<int>(t->items.size());
  const int index = static_cast<int>(wParam);
  switch (msg) {
    case WM_PAINT: paint(h, *t); return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: InvalidateRect(h, nullptr, FALSE); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONDOWN: click(h, *t, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}); return 0;
    case TCM_GETITEMCOUNT: return count;
    case TCM_INSERTITEMA: {
      const auto *in = reinterpret_cast<const TCITEMA *>(lParam);
      if (!in || index < 0) return -1;
      // An index past the end appends the tab; the reply gives the place it really took.
      const int at = std::min(index, count);
      Item item;
      copyIn(*in, item);
      t->items.insert(t->items.begin() + at, item);
      // The first tab becomes the selected one, without a notification. Later, a tab put at or
      // before the selected one shifts the index so that the same tab stays selected: with 1
      // selected, inserting at 0 makes it 2.
      if (t->current < 0) t->current = 0;
      else if (at <= t->current) ++t->current;
      InvalidateRect(h, nullptr, TRUE);
      return at;
    }
    case TCM_GETITEMA:
    case TCM_SETITEMA: {
      auto *io = reinterpret_cast<TCITEMA *>(lParam);
      if (!io || index < 0 || index >= count) return FALSE;
      if (msg == TCM_GETITEMA) copyOut(t->items[index], *io);
      else copyIn(*io, t->items[index]), InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case TCM_DELETEITEM:
      if (index < 0 || index >= count) return FALSE;
      t->items.erase(t->items.begin() + index);
      // Removing a tab before the selected one moves the index down with it. When the selected tab
      // goes, the next one takes its place; if it was the last, count - 2 is the new last index,
      // which is -1 once no tab is left.
      if (index < t->current) --t->current;
      else if (index == t->current) t->current = std::min(t->current, count - 2);
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    case TCM_DELETEALLITEMS:
      t->items.clear();
      t->current = -1;
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    case TCM_GETITEMRECT: {
      auto *r = reinterpret_cast<RECT *>(lParam);
      if (!r || index < 0 || index >= count) return FALSE;
      *r = tabRects(h, *t)[index];
      return TRUE;
    }
    case TCM_GETCURSEL: return t->current;
    case TCM_SETCURSEL: {
      const int old = t->current;
      // A bad index is refused with -1 and leaves the selection alone.
      if (index < 0 || index >= count) return -1;
      // Selecting by message tells the parent nothing; the two notifications come from clicks.
      t->current = index;
      InvalidateRect(h, nullptr, TRUE);
      return old;
    }
    case TCM_ADJUSTRECT:
      if (auto *r = reinterpret_cast<RECT *>(lParam)) adjust(h, *t, static_cast<BOOL>(wParam), *r);
      return 0;
    case WM_SETFONT:
    case WM_GETFONT: return fontMessage(h, t->font, msg, wParam, lParam);
  }
  return DefWindowProcA(h, msg, wParam, lParam);
}

}  // namespace

void registerTab() { registerControlClass(WC_TABCONTROLA, tabProc, CS_DBLCLKS, 1, IDC_ARROW); }

}  // namespace qvw
