/*
 * Shows items as a scrolling grid of pictures, texts or both, and turns mouse input into
 * selection, hover and notifications. GetLayout works the grid out afresh from view mode, item
 * count and area on each call; what persists is the scroll position. FindFirstVisible turns that
 * position into a first item and a pixel offset, which drawing, hit tests and scrolling by item
 * share. Clearing m_layoutValid makes the next UpdateScrollBar bring the selected item into view,
 * and Draw calls it if nobody else has.
 */
#include "app/controls/thumbnaillist.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "app/controls/glossrect.h"
#include "app/controls/shareduiresources.h"
#include "app/shell/apppreference.h"
#include "app/shell/baseapp.h"
#include "common/bitmap/ucbitmap.h"
#include "common/string/ucmbstring.h"
#include "common/window/ucfont.h"
#include "common/window/ucgdi.h"
#include "common/window/ucwenv.h"

namespace {
// Answers null if the application, its shared resources or the font is missing; callers then keep
// the font already selected.
HFONT UIFont(int index) {
  CBaseApp *app = GetApp();
  CSharedUIResources *shared = app ? app->GetSharedUIResources() : nullptr;
  UCFont *font = shared ? shared->GetFont(index) : nullptr;
  return font ? static_cast<HFONT>(*font) : nullptr;
}

COLORREF SelectedItemColor() {
  CBaseApp *app = GetApp();
  CAppPreference *pref = app ? app->GetPreferences() : nullptr;
  return pref ? pref->m_otherSelectedItemColor : RGB(0x96, 0x96, 0xFF);
}

// One line at left + 5, vertically centred, ending in an ellipsis when it does not fit.
void DrawCellText(UCGdi *gdi, const RECT &rect, const char *text, COLORREF colour) {
  const SIZE s = gdi->GetTextSize(text);
  gdi->DrawStringEx(rect.left + 5, rect.top + (rect.bottom - rect.top - s.cy) / 2, rect.right, text, colour, 0, 0, 0);
}
}  // namespace

// Takes the text after the first line break, or the whole text if there is none, and cuts it to
// limit bytes without splitting a character. With limit 4, three single bytes followed by a
// two-byte character give only the three, as 3 + 2 exceeds 4. Null gives an empty string.
UCString ThumbnailTipText(const char *text, int limit) {
  if (!text) return UCString();
  if (const char *nl = std::strchr(text, '\n')) text = nl + 1;
  int n = 0;
  while (text[n]) {
    const int step = ucMbsCharBytes(text + n);
    if (n + step > limit) break;
    n += step;
  }
  return UCString(std::string(text, static_cast<size_t>(n)).c_str());
}

// These system colours are read once here, while GetGridColor asks the system again on each call
// for the button-face style.
CThumbnailListCtrl::CThumbnailListCtrl()
    : m_backColor(GetSysColor(COLOR_BTNFACE)), m_gridColor(GetSysColor(COLOR_3DDKSHADOW)) {}

void CThumbnailListCtrl::OnWindowCreated() {
  m_layoutValid = 0;
  m_scrollPos = 0;
  // Kind 0 means no order has been chosen yet; a kind set before the window existed is kept.
  if (m_sortKind == 0) {
    m_sortKind = 1;
    Sort();
  }
}

void CThumbnailListCtrl::OnLButtonDown(int x, int y, int doubleClick) {
  const int item = HitTest(x, y);
  if (item < 0) return;
  m_pressed = 1;
  if (item == m_selected) {
    NotifyClick();
  } else {
    // The selection is stored before the notification, so a handler that asks for it gets the new
    // item.
    m_selected = item;
    Invalidate();
    NotifySelChange();
  }
  // This comes on top of the click or selection notice, so a double click on the selected item
  // sends both.
  if (doubleClick) NotifyDoubleClick();
}

void CThumbnailListCtrl::OnLButtonUp(int, int) { m_pressed = 0; }

void CThumbnailListCtrl::OnRButtonUp(int x, int y) {
  if (!m_contextMenu) return;
  POINT p{x, y};
  ClientToScreen(GetHandle(), &p);
  OnContextMenu(p.x, p.y, 0);
}

void CThumbnailListCtrl::OnMouseMove(int x, int y) {
  const int item = HitTest(x, y);
  // Moves within one item stop here, which saves a repaint and a help notice per mouse message.
  // Leaving the items counts as a change to -1 and clears the help text.
  if (item == m_hover) return;
  m_hover = item;
  Invalidate();
  UCString help;
  const bool has = item >= 0 && GetItemHelp(help, item);
  NotifyHelpText(has ? static_cast<const char *>(help) : nullptr);
  UpdateToolTip();
}

void CThumbnailListCtrl::OnMouseLeave() {
  if (m_hover == -1) return;
  m_hover = -1;
  Invalidate();
  NotifyHelpText(nullptr);
}

void CThumbnailListCtrl::OnTimer(unsigned int id) {
  HWND h = GetHandle();
  // While the list is hidden the timer keeps running, because Refresh is what stops it; the update
  // then happens at the first tick after the list is shown.
  if (h && IsWindowVisible(h) && id == GetTimerID()) Refresh();
}

void CThumbnailListCtrl::Refresh() {
  UpdateScrollBar();
  Invalidate();
  KillTimer(GetTimerID());
}

COLORREF CThumbnailListCtrl::GetGridColor() {
  return (m_style & TLS_BUTTONFACE) ? GetSysColor(COLOR_BTNSHADOW) : m_gridColor;
}

void CThumbnailListCtrl::SetViewMode(int mode, int redraw) {
  if (mode == m_viewMode) return;
  m_viewMode = mode;
  // Without redraw the scroll bar stays as it is until the next Draw, which sees the cleared flag
  // and updates it.
  m_layoutValid = 0;
  if (redraw) {
    Invalidate();
    UpdateScrollBar();
  }
}

void CThumbnailListCtrl::SetSortMode(int kind, int redraw) {
  if (kind == m_sortKind) return;
  m_sortKind = kind;
  Sort();
  m_layoutValid = 0;
  if (redraw) {
    Invalidate();
    UpdateScrollBar();
  }
}

void CThumbnailListCtrl::GetLayout(LAYOUTINFO &layout, const RECT *listRect, const RECT *clientRect) {
  layout = LAYOUTINFO{};
  layout.flags = m_viewMode;
  layout.frameCell = 1;
  // With no size flag the picture has no width, so a text-only cell is just the 130-pixel text, 23
  // high. Large with text puts the text below, giving 72 by 95; medium with text puts it at the
  // right, giving 178 by 48.
  int w = 0, h = 23;
  if (m_viewMode & TLV_LARGE)
    w = h = 72;
  else if (m_viewMode & TLV_MEDIUM)
    w = h = 48;
  else if (m_viewMode & TLV_SMALL)
    w = h = 23;
  layout.imageRect.SetRect(0, 0, w, h);
  layout.cellWidth = w;
  layout.cellHeight = h;
  if (m_viewMode & TLV_TEXT) {
    if (m_viewMode & TLV_LARGE) {
      layout.textRect.SetRect(0, h, layout.cellWidth, h + 23);
      layout.cellHeight += 23;
      layout.frameCell = 0;
    } else {
      layout.textRect.SetRect(w, 0, w + 130, h);
      layout.cellWidth += 130;
      layout.frameImage = 1;
    }
  }
  FinishLayout(layout, listRect, clientRect);
}

void CThumbnailListCtrl::GridFor(LAYOUTINFO &layout, const RECT &area) {
  const int count = GetCount();
  int columns = m_horizontal || layout.cellWidth <= 0 ? count : (area.right - area.left) / layout.cellWidth;
  // At least one column keeps the divisions by columns valid, even for an empty list, which gets
  // one column and no rows. Ten items 72 wide in 300 pixels give 4 columns and, rounded up, 3
  // rows.
  columns = std::max(1, std::min(columns, count));
  const int rows = (count + columns - 1) / columns;
  layout.columns = columns;
  layout.contentRect.SetRect(0, 0, columns * layout.cellWidth, rows * layout.cellHeight);
}

void CThumbnailListCtrl::FinishLayout(LAYOUTINFO &layout, const RECT *listRect, const RECT *clientRect) {
  RECT area{0, 0, 0, 0};  // a list without a window has no area
  if (listRect)
    area = *listRect;
  else
    GetListRect(&area);
  GridFor(layout, area);
  layout.listRect = area;
  if (!m_autoHideScrollBar) return;
  RECT client;
  if (clientRect)
    client = *clientRect;
  else if (!GetHandle() || !GetClientRect(GetHandle(), &client))
    return;
  // The grid is tried again on the whole client area, and the bar's band is given up only if
  // everything fits. Twelve cells of 48 in a client of 200 by 150 make 4 columns and 144 pixels of
  // height, so no bar is needed, although 183 pixels beside a bar would make 3 columns and 192.
  LAYOUTINFO whole = layout;
  GridFor(whole, client);
  // Horizontal lists need the bar's band when the grid is wider than the window, as the bar shows then.
  const bool needsBar = m_horizontal ? client.right - client.left < whole.contentRect.Width()
                                     : client.bottom - client.top < whole.contentRect.Height();
  if (needsBar) return;
  layout = whole;
  layout.listRect = client;
}

int CThumbnailListCtrl::ContentExtent(const LAYOUTINFO &layout) const {
  return m_horizontal ? layout.contentRect.Width() : layout.contentRect.Height();
}

int CThumbnailListCtrl::VisibleExtent(const LAYOUTINFO &layout) const {
  return m_horizontal ? layout.listRect.Width() : layout.listRect.Height();
}

// The offsets are zero or negative for a position at or above zero: position 100 with 48-pixel
// rows of 3 gives item 6 and dy -4, so its row starts 4 pixels above the area. False means that
// nothing can be shown: no items, an empty area or a position past the last item.
bool CThumbnailListCtrl::FindFirstVisible(const LAYOUTINFO &layout, int &index, int &dx, int &dy) const {
  index = 0;
  dx = dy = 0;
  const int count = const_cast<CThumbnailListCtrl *>(this)->GetCount();
  if (count <= 0 || layout.listRect.IsRectEmpty()) return false;
  const int step = m_horizontal ? layout.cellWidth : layout.cellHeight;
  if (step <= 0) return true;
  const int cell = std::max(0, m_scrollPos) / step;
  if (m_horizontal) {
    if (cell >= count) return false;
    index = cell;
    dx = cell * step - m_scrollPos;
  } else {
    index = cell * layout.columns;
    if (index >= count) return false;
    dy = cell * step - m_scrollPos;
  }
  return true;
}

int CThumbnailListCtrl::GetScrollPosFor(int index) {
  // Resets the scroll position as a side effect, so an old position past the end cannot make
  // FindFirstVisible fail below. The caller has to store the answer; -1 means the list is empty.
  m_scrollPos = 0;
  LAYOUTINFO layout;
  GetLayout(layout, nullptr, nullptr);
  int first, dx, dy;
  if (!FindFirstVisible(layout, first, dx, dy)) return GetCount() > 0 ? 0 : -1;
  int pos = 0;
  if (index > 0) pos = m_horizontal ? index * layout.cellWidth : index / layout.columns * layout.cellHeight;
  const int most = ContentExtent(layout) - VisibleExtent(layout);
  // Item 7 in rows of 3 lies in row 2, at 96 with 48-pixel cells; if the content is 192 and 150
  // are visible, the answer is 42, so no blank space follows the last row.
  return std::clamp(pos, 0, std::max(0, most));
}

HWND CThumbnailListCtrl::ScrollBarWindow() {
  HWND h = GetHandle();
  return h && m_scrollBarId ? GetDlgItem(h, m_scrollBarId) : nullptr;
}

void CThumbnailListCtrl::UpdateScrollBar() {
  if (!m_scrollBarId) return;
  LAYOUTINFO layout;
  GetLayout(layout, nullptr, nullptr);
  // Without a visible area the flag stays cleared, so scrolling to the selected item waits until
  // the list has a size.
  if (VisibleExtent(layout) == 0) return;
  if (!m_layoutValid) {
    const int p = GetScrollPosFor(m_selected);
    // An empty list answers -1 and leaves the layout invalid, so the selected item is still
    // brought into view once items arrive.
    if (p >= 0) {
      m_scrollPos = p;
      m_layoutValid = 1;
    }
    GetLayout(layout, nullptr, nullptr);
  }
  HWND bar = ScrollBarWindow();
  if (!bar) return;
  RECT client, own;
  GetClientRect(GetHandle(), &client);
  GetWindowRect(bar, &own);
  if (m_horizontal) {
    const int h = own.bottom - own.top;
    ::MoveWindow(bar, 0, client.bottom - h, client.right, h, FALSE);
  } else {
    const int w = own.right - own.left;
    ::MoveWindow(bar, client.right - w, 0, w, client.bottom, FALSE);
  }
  const int content = ContentExtent(layout);
  const int visible = VisibleExtent(layout);
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 0, 0, 0, 0};
  // The range in si stays zero here. Content that fits exactly takes the other branch but is
  // likewise treated as needing no bar.
  if (content < visible) {
    ShowWindow(bar, m_autoHideScrollBar ? SW_HIDE : SW_SHOW);
    if (!m_autoHideScrollBar) EnableWindow(bar, FALSE);
    m_scrollPos = 0;
  } else {
    const bool needed = content > visible;
    ShowWindow(bar, needed || !m_autoHideScrollBar ? SW_SHOW : SW_HIDE);
    EnableWindow(bar, needed ? TRUE : FALSE);
    // Fewer items or a larger window can leave the position beyond the end, so it is pulled back
    // to the last full view.
    if (m_scrollPos + visible > content) m_scrollPos = content - visible;
    // ScrollBy limits the position to nMax less nPage, which is content less visible, the same
    // bound as above.
    si.nMax = content;
    si.nPage = static_cast<UINT>(visible);
    si.nPos = m_scrollPos;
  }
  SetScrollInfo(bar, SB_CTL, &si, TRUE);
}

bool CThumbnailListCtrl::ScrollBy(int delta, int byItem, int scrollBarId) {
  HWND h = GetHandle();
  HWND bar = h && scrollBarId ? GetDlgItem(h, scrollBarId) : nullptr;
  // A disabled bar means that all items fit, so there is nothing to scroll.
  if (!bar || !IsWindowEnabled(bar)) return false;
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 0, 0, 0, 0};
  GetScrollInfo(bar, SB_CTL, &si);
  int move = delta;
  if (byItem) {
    LAYOUTINFO layout;
    GetLayout(layout, nullptr, nullptr);
    int first, dx, dy;
    if (!FindFirstVisible(layout, first, dx, dy)) return false;
    const int rest = m_horizontal ? dx : dy;
    const int cell = m_horizontal ? layout.cellWidth : layout.cellHeight;
    // Scrolling by item lands on cell edges. From 100 with 48-pixel cells rest is -4, so back goes
    // to 96 and forward to 144; from 96, already on an edge, back goes a whole cell to 48.
    if (delta < 1)
      move = rest != 0 ? rest : -cell;
    else
      move = rest + cell;
  }
  // The lower bound is applied last, so a page larger than the range gives nMin and not a negative
  // position.
  const int pos = std::max(si.nMin, std::min(m_scrollPos + move, si.nMax - static_cast<int>(si.nPage)));
  SetScrollPos(bar, SB_CTL, pos, TRUE);
  if (pos == m_scrollPos) return false;
  m_scrollPos = pos;
  if (h) InvalidateRect(h, nullptr, TRUE);
  return true;
}

void CThumbnailListCtrl::CalcSize(SIZE &size, int columns, int rows, int withScrollBar) {
  LAYOUTINFO layout;
  // An empty probe area is enough to learn the cell size, and passing both rectangles keeps the
  // window out of it, so this works before one exists.
  const RECT probe{0, 0, 0, 0};
  GetLayout(layout, &probe, &probe);
  // Zero stands for 1000 columns or rows. The answer is the size of the grid the items fill, not
  // of this area: five 48-pixel cells in 3 columns give 144 by 96 even if 4 rows were asked for.
  const RECT area{0, 0, (columns ? columns : 1000) * layout.cellWidth, (rows ? rows : 1000) * layout.cellHeight};
  GetLayout(layout, &area, &area);
  size.cx = layout.contentRect.Width();
  size.cy = layout.contentRect.Height();
  if (withScrollBar) {
    if (m_horizontal)
      size.cy += GetSystemMetrics(SM_CYHSCROLL);
    else
      size.cx += GetSystemMetrics(SM_CXVSCROLL);
  }
}

int CThumbnailListCtrl::HitTest(int x, int y) {
  LAYOUTINFO layout;
  GetLayout(layout, nullptr, nullptr);
  if (!layout.listRect.PtInRect(POINT{x, y})) return -1;
  int first, dx, dy;
  if (!FindFirstVisible(layout, first, dx, dy) || layout.cellWidth <= 0 || layout.cellHeight <= 0) return -1;
  const int ox = layout.listRect.left + dx, oy = layout.listRect.top + dy;
  if (x < ox || y < oy) return -1;
  const int column = (x - ox) / layout.cellWidth;
  const int row = (y - oy) / layout.cellHeight;
  // Without this check a point to the right of the last column would count as an item of the next
  // row.
  if (column >= layout.columns) return -1;
  const int item = first + row * layout.columns + column;
  return item < GetCount() ? item : -1;
}

// Answers the index to insert before, from 0 to the item count, or -1 outside the list, and sets
// the ends of the marker line. An empty list answers 0 and leaves the points unset.
int CThumbnailListCtrl::HitTestInsert(UCPoint *p1, UCPoint *p2, int x, int y) {
  LAYOUTINFO layout;
  GetLayout(layout, nullptr, nullptr);
  if (!layout.listRect.PtInRect(POINT{x, y})) return -1;
  int first, dx, dy;
  const int count = GetCount();
  if (!FindFirstVisible(layout, first, dx, dy)) return count > 0 ? -1 : 0;
  // In one column the cells are split into upper and lower halves with a horizontal marker,
  // otherwise into left and right halves with an upright one. A horizontal list with a single item
  // also counts as one column.
  const bool oneColumn = layout.columns < 2;
  UCRect cell;
  for (int i = first; i < count; ++i) {
    const int k = i - first;
    const int left = layout.listRect.left + dx + k % layout.columns * layout.cellWidth;
    const int top = layout.listRect.top + dy + k / layout.columns * layout.cellHeight;
    cell.SetRect(left, top, left + layout.cellWidth, top + layout.cellHeight);
    if (!cell.PtInRect(POINT{x, y})) continue;
    const bool firstHalf = oneColumn ? y < (cell.top + cell.bottom) / 2 : x < (cell.left + cell.right) / 2;
    UCPoint a, b;
    if (oneColumn) {
      const int edge = firstHalf ? cell.top : cell.bottom;
      a = UCPoint(cell.left, edge);
      b = UCPoint(cell.right, edge);
    } else {
      const int edge = firstHalf ? cell.left : cell.right;
      a = UCPoint(edge, cell.top);
      b = UCPoint(edge, cell.bottom);
    }
    if (p1) *p1 = a;
    if (p2) *p2 = b;
    return firstHalf ? i : i + 1;
  }
  // Past the last cell: the marker goes after it.
  if (p1 && p2 && !cell.IsRectEmpty()) {
    if (oneColumn) {
      *p1 = UCPoint(cell.left, cell.bottom);
      *p2 = UCPoint(cell.right, cell.bottom);
    } else {
      *p1 = UCPoint(cell.right, cell.top);
      *p2 = UCPoint(cell.right, cell.bottom);
    }
  }
  return count;
}

void CThumbnailListCtrl::OnEraseBkgnd(HDC hdc) {
  RECT r;
  GetListRect(&r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return;
  // The list is drawn into a bitmap and copied in one step, so the filled background does not
  // flash before the items appear.
  UCBitmap image;
  image.Create(GetHandle(), w, h, 32, 1);
  UCGdi *gdi = image.GetGDI(GetHandle());
  if (!gdi) return;
  // The picture's origin is the list area's corner, which is the client origin.
  Draw(gdi, &r);
  BitBlt(hdc, r.left, r.top, w, h, *gdi, 0, 0, SRCCOPY);
  image.ReleaseGDI(gdi);
}

UCGdi *CThumbnailListCtrl::GetWindowGdi() {
  UCWindow window(GetHandle());
  UCGdi *gdi = window.GetGDI();
  // The wrapper only borrows the handle and has to let go of it before it is destroyed.
  window.Detach();
  return gdi;
}

void CThumbnailListCtrl::ReleaseWindowGdi(UCGdi *gdi) {
  UCWindow window(GetHandle());
  window.ReleaseGDI(gdi);
  window.Detach();
}

void CThumbnailListCtrl::Draw(UCGdi *gdi, const RECT *) {
  // This may change the scroll position, so it has to come before the first visible item is looked
  // up.
  if (!m_layoutValid) UpdateScrollBar();
  LAYOUTINFO layout;
  GetLayout(layout, nullptr, nullptr);
  const UCRect area = layout.listRect;
  UCGdi *own = nullptr;
  // A null gdi means drawing straight to the window; own remembers that the context has to be
  // released at the end.
  if (!gdi) {
    gdi = own = GetWindowGdi();
    if (!gdi) return;
  }
  gdi->LockPort();
  const HFONT font = (layout.flags & TLV_TEXT) ? UIFont(0) : nullptr;
  if (font) gdi->PushFont(font);
  gdi->RectFill(area, m_backColor);
  int first, dx, dy;
  if (FindFirstVisible(layout, first, dx, dy)) {
    const int inset = (m_style & TLS_BORDER) ? 1 : 0;
    const int ox = area.left + inset + dx, oy = area.top + inset + dy;
    const int gridWidth = GetGridWidth();
    const COLORREF grid = GetGridColor();
    gdi->DrawLine(area.left, oy - 1, area.right, oy - 1, gridWidth, grid);
    const bool text = (layout.flags & TLV_TEXT) != 0;
    const int count = GetCount();
    const DWORD start = timeGetTime();
    // The first pass quickly puts backgrounds, texts and frames in every visible cell; the second
    // repeats them with the pictures and may stop early, leaving the remaining cells as the first
    // pass drew them.
    for (int pass = 1; pass <= 2; ++pass) {
      UCRect selectedCell, hoverCell;
      for (int i = first; i < count; ++i) {
        const int k = i - first;
        UCRect cell(ox + k % layout.columns * layout.cellWidth, oy + k / layout.columns * layout.cellHeight, 0, 0);
        cell.right = cell.left + layout.cellWidth;
        cell.bottom = cell.top + layout.cellHeight;
        // Cells run in reading order, so the first one outside the area ends the pass.
        if (!cell.IsIntersectRect(&area)) break;
        // Cleared for each item, so the check below sees only what this item's drawing left.
        if (pass == 2) m_imagePending = 0;
        UCRect picture(layout.imageRect.left + cell.left, layout.imageRect.top + cell.top,
                       layout.imageRect.right + cell.left, layout.imageRect.bottom + cell.top);
        if (picture.Width() > 0) {
          gdi->RectFill(picture, m_imageBackColor);
          if (pass == 2) DrawItemImage(gdi, picture, i);
        }
        if (layout.textRect.Width() > 0) {
          UCRect tr(layout.textRect.left + cell.left, layout.textRect.top + cell.top, layout.textRect.right + cell.left,
                    layout.textRect.bottom + cell.top);
          // Cutting the text cell to the list area puts the ellipsis where it can be seen.
          tr.left = std::max(tr.left, layout.listRect.left);
          tr.right = std::min(tr.right, layout.listRect.right);
          DrawItemText(gdi, tr, i);
        }
        // Frames start one pixel early so that neighbours share a line: a cell from 48 to 96 is
        // framed from 47, the next one from 95.
        if (layout.frameCell) gdi->FrameRect(cell.left - 1, cell.top - 1, cell.right, cell.bottom, gridWidth, grid);
        if (layout.frameImage)
          gdi->FrameRect(picture.left - 1, picture.top - 1, picture.right, picture.bottom, gridWidth, grid);
        // With text, DrawItemText shows selection and hover itself. Otherwise the cells are
        // remembered and framed after the loop, so that neighbours do not paint over the frames; a
        // selected cell gets no hover frame.
        if (!text && i == m_selected)
          selectedCell = cell;
        else if (!text && i == m_hover)
          hoverCell = cell;
        if (pass == 2 && m_imagePending) {
          const DWORD now = timeGetTime();
          // The time is checked after drawing, so each paint attempts at least one picture, and
          // the repaint requested here carries on. Unsigned subtraction stays right when the clock
          // wraps round.
          if (now - start > m_paintBudget) {
            Invalidate();
            break;
          }
        }
      }
      DrawFrames(gdi, selectedCell, hoverCell);
    }
  }
  if (m_style & TLS_BORDER)
    gdi->FrameRect(area.left, area.top, area.right, area.bottom, 1, GetSysColor(COLOR_3DDKSHADOW));
  if (font) gdi->PopFont();
  gdi->UnlockPort();
  if (own) ReleaseWindowGdi(own);
}

void CThumbnailListCtrl::DrawFrames(UCGdi *gdi, const RECT &selectedCell, const RECT &hoverCell) {
  const UCRect s(selectedCell), h(hoverCell);
  // An empty rectangle means that no such cell was drawn in this pass. The selection frame also
  // needs its style flag; the hover frame does not.
  if (!s.IsRectEmpty() && (m_style & TLS_FRAMESELECTED))
    gdi->FrameRect(s.left, s.top, s.right, s.bottom, 2, RGB(255, 0, 0));
  if (!h.IsRectEmpty()) gdi->FrameRect(h.left, h.top, h.right, h.bottom, 2, RGB(0, 0, 0));
}

void CThumbnailListCtrl::DrawItemText(UCGdi *gdi, const RECT &rect, int index) {
  UCString text;
  GetItemText(text, index);
  const bool hover = index == m_hover, selected = index == m_selected;
  if (m_style & TLS_BUTTONFACE) {
    DrawGlossRect(gdi, rect, 0, hover, selected);
    const SIZE s = gdi->GetTextSize(text);
    // Text wider than its cell starts at the left edge: 150 pixels in a cell from 0 to 130 would
    // centre at -10 and is moved to 0.
    const int x = std::max<int>(rect.left, (rect.left + rect.right - s.cx) / 2);
    const COLORREF colour = hover ? RGB(27, 141, 255) : selected ? RGB(255, 255, 255) : RGB(0, 0, 0);
    gdi->DrawString(x, rect.top + (rect.bottom - rect.top - s.cy) / 2, text, colour);
    return;
  }
  if (selected) {
    gdi->RectFill(rect, SelectedItemColor());
    // The font pushed here covers the one Draw selected and must be popped before the next item,
    // or the following texts would use it too.
    const HFONT font = UIFont(1);
    if (font) gdi->PushFont(font);
    DrawCellText(gdi, rect, text, GetTextColor());
    if (font) gdi->PopFont();
    return;
  }
  // The hover shade is held back while the button is down.
  gdi->RectFill(rect, hover && !m_pressed ? RGB(192, 192, 192) : m_imageBackColor);
  DrawCellText(gdi, rect, text, GetTextColor());
}
