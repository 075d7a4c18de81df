/*
 * Shows the keywords as cells drawn into an off-screen bitmap, which is then copied to the window;
 * painting only copies. Refresh first settles the scroll position, then redraws, then copies. A
 * mouse press is followed from start to end inside OnLButtonDown, and the parent is told last. The
 * view owns its items through the pointers in m_items, and drawing and hit testing both place
 * cells by m_columns and m_firstRow.
 */
#include "app/assistant/keywordlistview.h"

#include <algorithm>
#include <memory>

#include "app/controls/basecontrol.h"
#include "app/controls/glossrect.h"
#include "common/window/ucgdi.h"
#include "platform/ulw/ulhooks.h"

namespace {

constexpr COLORREF kLine = 0xB2B2B2;

// Rounds up: 7 items in 3 columns give (7 + 2) / 3 = 3 rows. A divisor of zero or less gives 0.
int Ceil(int a, int b) { return b > 0 ? (a + b - 1) / b : 0; }

}  // namespace

CKeywordListView::~CKeywordListView() { m_items.AllDelete(); }

int CKeywordListView::CreateWindowHandle(HWND parent, const RECT *rect) {
  const RECT r = rect ? *rect : RECT{CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT};
  const bool given = rect != nullptr;
  return UCWWindowImplT<UCWindow>::Create(parent, WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, "", r.left, r.top,
                                          given ? r.right - r.left : CW_USEDEFAULT,
                                          given ? r.bottom - r.top : CW_USEDEFAULT);
}

void CKeywordListView::ResetControls() {
  const int w = ::GetSystemMetrics(SM_CXVSCROLL);
  // The size given here is provisional; UpdateScrollBar moves the bar to the right edge and shows
  // or hides it.
  CreateScrollBar(RECT{10, 10, 10 + w, 10 + 10 * w}, KEYWORDLIST_SCROLLBAR_ID, 1);
  CBaseWindow::ResetControls();
}

HWND CKeywordListView::ScrollBar() const { return m_hWnd ? ::GetDlgItem(m_hWnd, KEYWORDLIST_SCROLLBAR_ID) : nullptr; }

void CKeywordListView::AddItem(const char *text) {
  auto item = std::make_unique<ITEM>();
  item->text = text ? text : "";
  // The pointer is released only once the array has it, so an exception from Add still frees the
  // item.
  m_items.Add(item.get());
  item.release();
  Refresh();
}

void CKeywordListView::AddItemFromResource(UINT stringId) {
  UCString text;
  text.LoadStringA(stringId);
  AddItem(text.GetStr());
}

void CKeywordListView::DeleteAllItems() {
  m_items.AllDelete();
  Refresh();
}

UCString CKeywordListView::GetItemText(int index) const {
  const ITEM *item = m_items.GetAt(index);
  return item ? item->text : UCString();
}

int CKeywordListView::SetItemState(int index, int state, int refresh) {
  ITEM *item = m_items.GetAt(index);
  if (!item || (item->flags & ITEM::kAction)) return 0;
  // States are compared as on or off, so going from 1 to 2 counts as no change.
  if ((item->state != 0) == (state != 0)) return 0;
  if (!state) {
    bool another = false;
    for (int i = 0; i < m_items.GetSize() && !another; ++i) another = i != index && m_items[i]->state;
    // At least one keyword always stays on.
    if (!another) return 0;
  } else {
    // Shift keeps the others on unless this item or the other one is exclusive: adding B to C
    // leaves both on, adding an exclusive A clears both.
    const bool shift = ulGetKeyState(VK_SHIFT) != 0;
    for (int i = 0; i < m_items.GetSize(); ++i) {
      ITEM *other = m_items[i];
      if (i == index) continue;
      if ((item->flags & ITEM::kExclusive) || (other->flags & ITEM::kExclusive) || !shift) other->state = 0;
    }
  }
  item->state = state;
  if (refresh) Refresh();
  return 1;
}

int CKeywordListView::GetVisibleRowCount() const {
  RECT c{};
  if (m_hWnd) ::GetClientRect(m_hWnd, &c);
  // A row cut off at the bottom counts as visible: a height of 50 gives 3 rows.
  return Ceil(c.bottom - c.top, KEYWORDLIST_ROW_HEIGHT);
}

int CKeywordListView::GetTotalRowCount() const { return Ceil(m_items.GetSize(), std::max(1, m_columns)); }

RECT CKeywordListView::GetItemsRect() const {
  RECT c{};
  if (m_hWnd) ::GetClientRect(m_hWnd, &c);
  // The row counts decide whether the bar takes room, by the same comparison that UpdateScrollBar
  // uses to show it.
  if (GetVisibleRowCount() < GetTotalRowCount()) c.right -= ::GetSystemMetrics(SM_CXVSCROLL);
  return c;
}

void CKeywordListView::UpdateScrollBar() {
  const int visible = GetVisibleRowCount(), total = GetTotalRowCount();
  // Keeps the first row in reach after items go or the window grows: 3 rows with 2 visible allow
  // at most row 1.
  if (total >= visible)
    m_firstRow = std::min(m_firstRow, std::max(0, total - visible));
  else
    m_firstRow = 0;
  HWND bar = ScrollBar();
  if (!bar) return;
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_POS | SIF_RANGE | SIF_PAGE;
  si.nMin = 0;
  si.nMax = total;
  si.nPage = static_cast<UINT>(visible);
  si.nPos = m_firstRow;
  ::SetScrollInfo(bar, SB_CTL, &si, TRUE);
  RECT c{};
  ::GetClientRect(m_hWnd, &c);
  const int w = ::GetSystemMetrics(SM_CXVSCROLL);
  ::MoveWindow(bar, c.right - w, 0, w, c.bottom, TRUE);
  ::ShowWindow(bar, visible < total ? SW_SHOW : SW_HIDE);
}

void CKeywordListView::DrawItem(UCGdi &gdi, const RECT &cell, const char *text, int pressed, int hover, int state) {
  DrawGlossRect(&gdi, cell, pressed, hover, state);
  if (!text || !*text) return;
  const COLORREF colour = hover ? 0xFF8D1B : state ? 0xFFFFFF : 0x000000;
  const RECT area{cell.left + 3, cell.top, cell.right - 3, cell.bottom};
  const SIZE s = gdi.GetTextSize(text);
  // Text wider than the cell starts at the left margin instead of before it: in 70 pixels, 100
  // pixels of text give 35 - 50, raised to 0.
  int left = area.left + std::max(0, (area.right - area.left) / 2 - s.cx / 2);
  int top = cell.top + (cell.bottom - cell.top) / 2 - s.cy / 2;
  if (pressed) ++left, ++top;
  gdi.DrawStringEx(left, top, area.right, text, colour, 0, 0, 0);
}

void CKeywordListView::RenderItems() {
  const RECT area = GetItemsRect();
  const int width = area.right - area.left, height = area.bottom - area.top;
  if (width <= 0 || height <= 0 || m_columns < 1) return;
  if (!m_offscreen.IsValid() || m_offscreen.GetWidth() != width || m_offscreen.GetHeight() != height)
    m_offscreen.Create(m_hWnd, width, height, 32, 1);
  UCGdi *gdi = m_offscreen.GetGDI(m_hWnd);
  if (!gdi) return;
  gdi->LockPort();
  const HFONT font = GetSharedUIFont(0);
  if (font) gdi->PushFont(font);
  const int w = width / m_columns;
  // The loop runs over whole visible rows, past the last item if need be, so cells without an item
  // still get their face and lines.
  const int first = m_firstRow * m_columns, end = (m_firstRow + GetVisibleRowCount()) * m_columns;
  int c = 0, y = 0;
  for (int i = first; i < end; ++i) {
    const RECT cell{c * w, y, c * w + w, y + KEYWORDLIST_ROW_HEIGHT};
    const ITEM *item = m_items.GetAt(i);
    DrawItem(*gdi, cell, item ? item->text.GetStr() : nullptr, i == m_pressed, i == m_hover, item ? item->state : 0);
    gdi->DrawLine(cell.left, cell.bottom - 1, cell.right, cell.bottom - 1, 1, kLine);
    // The first index is a multiple of m_columns, so the remainder tells the end of a row; its
    // last cell gets no dividing line on the right.
    if ((i + 1) % m_columns == 0) {
      y += KEYWORDLIST_ROW_HEIGHT;
      c = 0;
    } else {
      gdi->DrawLine(cell.right - 1, cell.top + 2, cell.right - 1, cell.bottom - 2, 1, kLine);
      ++c;
    }
  }
  gdi->FrameRect(0, 0, width, height, 1, kLine);
  if (font) gdi->PopFont();
  gdi->UnlockPort();
  m_offscreen.ReleaseGDI(gdi);
}

int CKeywordListView::Blit(HDC dc, const RECT *update) {
  if (!m_offscreen.IsValid()) return 0;
  const RECT area = GetItemsRect();
  RECT part = area;
  if (update && !::IntersectRect(&part, &area, update)) return 1;
  HDC target = dc ? dc : ::GetDC(m_hWnd);
  HDC source = ::CreateCompatibleDC(target);
  // The former bitmap goes back before the DC is deleted, so that m_offscreen is no longer
  // selected in it.
  HGDIOBJ old = ::SelectObject(source, static_cast<HBITMAP>(m_offscreen));
  ::BitBlt(target, part.left, part.top, part.right - part.left, part.bottom - part.top, source, part.left - area.left,
           part.top - area.top, SRCCOPY);
  ::SelectObject(source, old);
  ::DeleteDC(source);
  if (!dc) ::ReleaseDC(m_hWnd, target);
  return 1;
}

void CKeywordListView::Refresh() {
  if (!m_hWnd) return;
  // The order matters: UpdateScrollBar may lower m_firstRow, which RenderItems reads. The copy
  // goes straight to the window because OnLButtonDown takes no paint messages while it polls.
  UpdateScrollBar();
  RenderItems();
  Blit(nullptr, nullptr);
}

void CKeywordListView::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  Blit(dc, &ps.rcPaint);
  ::EndPaint(m_hWnd, &ps);
}

void CKeywordListView::OnSize(int width, int height) {
  CBaseWindow::OnSize(width, height);
  UpdateScrollBar();
  RenderItems();
}

int CKeywordListView::HitTest(POINT pt) const {
  const RECT area = GetItemsRect();
  const int w = m_columns > 0 ? (area.right - area.left) / m_columns : 0;
  if (!::PtInRect(&area, pt) || w == 0) return -1;
  // With 240 pixels, 3 columns and first row 0, the point (200, 24) gives 200 / 80 + 3 * (0 + 1) =
  // 5, which becomes -1 if there are only four items.
  const int index = (pt.x - area.left) / w + m_columns * (m_firstRow + (pt.y - area.top) / KEYWORDLIST_ROW_HEIGHT);
  return index < m_items.GetSize() ? index : -1;
}

void CKeywordListView::OnMouseMove(POINT pt) {
  const int hit = HitTest(pt);
  if (hit != m_hover) {
    m_hover = hit;
    Refresh();
  }
  CBaseWindow::OnMouseMove(pt);
}

void CKeywordListView::OnMouseLeave() {
  if (m_hover == -1) return;
  m_hover = -1;
  Refresh();
}

int CKeywordListView::OnLButtonDown(POINT pt, int) {
  ::SetFocus(m_hWnd);
  const int b = HitTest(pt);
  if (!m_hWnd || !::IsWindowVisible(m_hWnd) || !::IsWindowEnabled(m_hWnd) || b < 0) return 1;
  m_pressed = m_hover = b;
  Refresh();
  // Where the press was, as the screen has it: each change from there is a move.
  POINT last = pt;
  ::ClientToScreen(m_hWnd, &last);
  POINT at = pt;
  // The press is followed by polling, as the button is held, without taking other messages.
  while (IsPrimaryButtonDown()) {
    POINT now{};
    ::GetCursorPos(&now);
    if (now.x == last.x && now.y == last.y) {
      ::Sleep(1);
      continue;
    }
    last = now;
    at = now;
    ::ScreenToClient(m_hWnd, &at);
    const int hit = HitTest(at);
    // Leaving the cell lifts the press and coming back restores it; no other cell becomes pressed
    // meanwhile.
    if (m_pressed < 0 && hit == b) {
      m_pressed = b;
      Refresh();
    } else if (m_pressed == b && hit != b) {
      m_pressed = -1;
      Refresh();
    }
  }
  int notice = 0;
  // Only a release over the cell first pressed still has m_pressed equal to b.
  if (m_pressed == b) {
    if (m_items[b]->flags & ITEM::kAction)
      notice = KEYWORDLIST_NOTIFY_ACTION;
    else if (SetItemState(b, m_items[b]->state ? 0 : 1, 1))
      notice = KEYWORDLIST_NOTIFY_SWITCHED;
  }
  ::GetCursorPos(&last);
  ::ScreenToClient(m_hWnd, &last);
  m_hover = HitTest(last) == b ? b : -1;
  m_pressed = -1;
  Refresh();
  // The parent hears last, when press, hover and picture are settled.
  if (notice) NotifyParent(notice, b);
  return 1;
}

int CKeywordListView::ScrollBy(int rows) {
  HWND bar = ScrollBar();
  if (!bar || !::IsWindowVisible(bar)) return 0;
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL;
  ::GetScrollInfo(bar, SB_CTL, &si);
  // With 3 rows and a page of 2 the last position is 3 - 2 = 1. The outer max keeps it at nMin
  // when the page exceeds the range.
  const int position = std::max(si.nMin, std::min(si.nPos + rows, si.nMax - static_cast<int>(si.nPage)));
  si.fMask = SIF_POS;
  si.nPos = position;
  ::SetScrollInfo(bar, SB_CTL, &si, TRUE);
  if (position != m_firstRow) {
    m_firstRow = position;
    RenderItems();
    Blit(nullptr, nullptr);
  }
  return 1;
}

int CKeywordListView::OnMouseWheel(POINT, int notches, int, int, int, int) {
  // One row per message, whatever the number of notches; a negative count moves down.
  if (notches < 0) ScrollBy(1);
  if (notches > 0) ScrollBy(-1);
  return 1;
}

void CKeywordListView::OnScroll(int, int delta, int) { ScrollBy(delta); }

void CKeywordListView::NotifyParent(int code, int index) {
  KEYWORDLISTNOTIFY record{m_hWnd, GetWindowID(), code, index};
  SendNotifyToParent(code, &record);
}
