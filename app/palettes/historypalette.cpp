/*
 * Draws the front page's undo steps into an off-screen bitmap and turns clicks, buttons and
 * scrolling into jumps, commands and offset changes. FindHistory is asked afresh for each use, so
 * no history pointer is kept between calls. Update is the central path: it notes the shown page,
 * settles the offset, sets the button states, redraws the bitmap and invalidates the window, and
 * OnPaint then copies the bitmap out. Drawing, scrolling and hit testing share m_offset, the
 * number of pixels scrolled off the top, so it has to be settled by UpdateScrollBar or Scroll
 * before DrawList runs.
 */
#include "app/palettes/historypalette.h"

#include <algorithm>

#include "app/controls/basecontrol.h"
#include "app/controls/menu.h"
#include "app/controls/shareduiresources.h"
#include "app/history/domanager.h"
#include "app/palettes/palettelook.h"
#include "app/shell/apppreference.h"
#include "app/shell/baseapp.h"
#include "app/view/pageeditview.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/pagewindow.h"
#include "common/window/ucgdi.h"

namespace {

constexpr int kUndoId = 1000, kRedoId = 1001, kSeparatorId = 1002, kMenuId = 1003, kBarId = 1004, kGripId = 1005;
constexpr int kUndoImage = 7, kRedoImage = 8, kMenuImage = 6;
constexpr COLORREF kLaterText = 0x7D7D7D;

// Falls back to a light blue while there is no application object or it has no preferences.
COLORREF selectedColor() {
  CBaseApp *app = GetApp();
  return app && app->GetPreferences() ? app->GetPreferences()->m_otherSelectedItemColor : RGB(0xC0, 0xD8, 0xF0);
}

}  // namespace

// Offers the same two commands that the undo and redo buttons send. The root item is allocated
// here and freed in the destructor, so a map must outlive any menu still using it.
CHistoryMenuMap::CHistoryMenuMap() {
  m_root = new CMenuItem;
  m_root->AddItem(CMenuItem::COMMAND, nullptr, 40100, 30101, 50100, 55100, "EDIT_UNDO");
  m_root->AddItem(CMenuItem::COMMAND, nullptr, 40101, 30104, 50101, 55101, "EDIT_REDO");
}

CHistoryMenuMap::~CHistoryMenuMap() { delete m_root; }

CHistoryPalette::CHistoryPalette() : CPaletteWindow(PALETTE_HISTORY, "HistoryPalette") { GetPaletteMetrics(); }

CHistoryPalette::~CHistoryPalette() { m_image.Destroy(); }

// Null means there is nothing to show, and then neither output is written, so callers must test
// the result before using view or pageName. Both outputs are optional.
CDoManager *CHistoryPalette::FindHistory(CPageView **view, UCString *pageName) {
  // The history Undo steps through, so none while a story's page list is in front of the pages.
  CPageWindow *window = GetFrontPageWindow();
  CPageEditView *pageView = window ? window->GetPageView() : nullptr;
  if (!pageView || !pageView->IsValid() || !::IsWindowVisible(*pageView)) return nullptr;
  CPageDocHandler *handler = window->GetPageDocHandler();
  if (!handler) return nullptr;
  if (view) *view = pageView;
  if (pageName) handler->GetDisplayName(*pageName);
  return handler->GetDoManager();
}

// One more than the recorded steps, because row 0 stands for the state before the first of them.
// With 5 steps there are 6 rows, and an empty history still has one.
int CHistoryPalette::GetEntryCount() {
  CDoManager *history = FindHistory(nullptr, nullptr);
  return history ? history->GetCount() + 1 : 0;
}

// The manager's position serves directly as a row index: 0 is the initial state and 3 is the row
// of the third step. Without a history -1 matches no row.
int CHistoryPalette::GetCurrentEntry() {
  CDoManager *history = FindHistory(nullptr, nullptr);
  return history ? history->GetPosition() : -1;
}

RECT CHistoryPalette::GetListRect() const {
  RECT client{};
  if (m_hWnd) ::GetClientRect(m_hWnd, &client);
  RECT r{0, kBarHeight, client.right - GetPaletteMetrics().barWidth, client.bottom};
  // Keeps the rectangle from turning inside out in a tiny window. With no window at all the client
  // is empty and the result is an empty rectangle at y 22.
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

void CHistoryPalette::ResetControls() {
  AddBitmapButton(kUndoId, 2, 2, 20, 20, 9050, GetPaletteButtonImage(kUndoImage), 0);
  AddBitmapButton(kRedoId, 24, 2, 20, 20, 9051, GetPaletteButtonImage(kRedoImage), 0);
  AddSeparator(kSeparatorId, 48, 2, 2, 18, 1);
  AddBitmapButton(kMenuId, 54, 2, 20, 20, 4100, GetPaletteButtonImage(kMenuImage), 0);
  // The sizes and places given to the bar and the grip here are provisional; UpdateScrollBar moves
  // both against the list's right edge.
  m_bar = CreateScrollBar(RECT{10, 10, 10 + GetPaletteMetrics().barWidth, 20}, kBarId, 1);
  m_grip = CreateScrollBar(RECT{0, 0, GetPaletteMetrics().barWidth, GetPaletteMetrics().barHeight}, kGripId, 2);
  UCString title;
  title.LoadStringA(9000);
  ::SetWindowTextA(m_hWnd, title);
  CPaletteWindow::ResetControls();
}

// Refreshes without bit 0, so the user's scroll position is kept unless the list has become too
// short for it.
void CHistoryPalette::OnEvent(int type, intptr_t, void *) {
  if (type == 1 || type == 2 || type == 9 || type == 12) Update(0, nullptr);
}

void CHistoryPalette::Update(int flags, void *value) {
  CPaletteWindow::Update(flags, value);
  if (!m_hWnd) return;
  // Records which window the rows belong to, or none; OnLButtonDown checks this before it jumps.
  NoteShownPage(FindHistory(nullptr, nullptr) ? GetFrontPageWindow() : nullptr);
  if ((flags & 1) && FindHistory(nullptr, nullptr)) {
    const RECT list = GetListRect();
    // Moves the offset by the least that shows the whole row. In a list 138 high at offset 0, row
    // 9 has its top at 171 and its bottom at 190, so the offset becomes 52. A row above the view
    // is brought exactly to the top.
    const int top = kRowHeight * GetCurrentEntry() - m_offset;
    if (top < 0)
      m_offset += top;
    else if (top + kRowHeight > list.bottom - list.top)
      m_offset += top + kRowHeight - (list.bottom - list.top);
  }
  // Must follow the adjustment above and precede DrawList, since it may still clamp the offset and
  // it hands the final value to the scroll bar.
  UpdateScrollBar();
  CBaseApp *app = GetApp();
  EnableControl(kUndoId, app && (app->QueryCommandState(40100) & 1), 1);
  EnableControl(kRedoId, app && (app->QueryCommandState(40101) & 1), 1);
  // Its menu holds only the page's steps.
  EnableControl(kMenuId, GetShownPage() != nullptr, 1);
  DrawList();
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CHistoryPalette::UpdateScrollBar() {
  const RECT list = GetListRect();
  const int visible = list.bottom - list.top - 2;
  const int content = kRowHeight * GetEntryCount();
  // Pulls the offset back when the list shrinks or the window grows. With 10 rows the content is
  // 190; if 136 pixels are visible, an offset of 80 becomes 54. This happens even before the bar
  // exists.
  if (content < visible)
    m_offset = 0;
  else if (content < visible + m_offset)
    m_offset = content - visible;
  if (!m_bar) return;
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  info.nMin = 0;
  info.nMax = content;
  info.nPage = static_cast<UINT>(std::max(visible, 0));
  info.nPos = m_offset;
  ::SetScrollInfo(m_bar, SB_CTL, &info, TRUE);
  const int grip = GetPaletteMetrics().barHeight;
  ::MoveWindow(m_bar, list.right, list.top, GetPaletteMetrics().barWidth, std::max(0, static_cast<int>(list.bottom - list.top) - grip), TRUE);
  ::EnableWindow(m_bar, visible < content ? TRUE : FALSE);
  if (m_grip) {
    RECT g{};
    ::GetWindowRect(m_grip, &g);
    ::MoveWindow(m_grip, list.right, list.bottom - grip, g.right - g.left, g.bottom - g.top, TRUE);
  }
}

// A disabled bar means that all rows fit, so nothing scrolls. The low 16 bits of flags choose the
// movement and must hold exactly one kind; the redraw bit lies above them.
int CHistoryPalette::Scroll(int amount, uint32_t flags) {
  if (!m_bar || !::IsWindowEnabled(m_bar)) return 0;
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  ::GetScrollInfo(m_bar, SB_CTL, &info);
  const int largest = info.nMax - static_cast<int>(info.nPage);
  int pos = info.nPos;
  const uint32_t kind = flags & 0xFFFF;
  if (kind == kScrollRowUp) {
    // Moving up first aligns a partly hidden row: 45 goes to 38, and from 38 the next step goes to
    // 19.
    const int rest = pos % kRowHeight;
    pos -= rest ? rest : kRowHeight;
  } else if (kind == kScrollRowDown) {
    // Moving down goes to the next row boundary, so 45 becomes 57 before the clamp below.
    pos = pos / kRowHeight * kRowHeight + kRowHeight;
  } else if (kind == kScrollToStart) {
    pos = info.nMin;
  } else if (kind == kScrollToEnd) {
    pos = largest;
  } else if (kind == kScrollRelative) {
    pos += amount;
  } else {
    // With no known kind set, amount is an absolute position in pixels.
    pos = amount;
  }
  // The inner maximum keeps the upper limit from falling below the lower one when the page is
  // larger than the range.
  pos = std::min(std::max(pos, info.nMin), std::max(largest, info.nMin));
  if (pos == m_offset) return 0;
  info.fMask = SIF_POS;
  info.nPos = pos;
  ::SetScrollInfo(m_bar, SB_CTL, &info, TRUE);
  m_offset = pos;
  if (flags & kScrollRedraw) {
    DrawList();
    BlitList(nullptr, nullptr);
  }
  return 1;
}

// Row n shows record n - 1, as row 0 has no record. Row 0 takes the history's base name, or the
// page's name if that is empty; a missing record gives empty text.
void CHistoryPalette::GetEntryText(CDoManager *history, int entry, const UCString &pageName, UCString &out) {
  if (entry == 0) {
    out = history->GetBaseName().IsEmpty() ? pageName : history->GetBaseName();
    return;
  }
  CDoItem *item = history->GetItem(entry - 1);
  out = item ? item->GetName() : UCString();
}

// Renders in list coordinates, with 0,0 at the list's corner, and only into m_image; the screen
// changes when BlitList runs. Without a history it leaves an empty face-coloured panel.
void CHistoryPalette::DrawList() {
  const RECT list = GetListRect();
  const int w = list.right - list.left, h = list.bottom - list.top;
  if (!PrepareControlImage(m_image, list)) return;
  UCAutoGDI gdi(this, m_image);
  if (!gdi) return;
  HDC dc = *gdi;
  const PaletteMetrics &m = GetPaletteMetrics();
  HBRUSH face = CreateSolidBrush(m.face);
  const RECT all{0, 0, w, h};
  FillRect(dc, &all, face);
  DeleteObject(face);
  UCString pageName;
  CDoManager *history = FindHistory(nullptr, &pageName);
  const int count = history ? history->GetCount() + 1 : 0;
  const int current = history ? history->GetPosition() : -1;
  HPEN pen = CreatePen(PS_SOLID, 1, m.darkShadow);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  SetBkMode(dc, TRANSPARENT);
  for (int i = 0; i < count; ++i) {
    const int top = kRowHeight * i - m_offset;
    // Rows wholly above the view are skipped and the first one below it ends the loop, so a long
    // history costs only its visible rows in drawing.
    if (top + kRowHeight < 0) continue;
    if (top >= h) break;
    const RECT cell{1, top + 1, w - 2, top + kRowHeight};
    HBRUSH fill = CreateSolidBrush(i == current ? selectedColor() : RGB(255, 255, 255));
    FillRect(dc, &cell, fill);
    DeleteObject(fill);
    UCString text;
    GetEntryText(history, i, pageName, text);
    HGDIOBJ oldFont = SelectObject(dc, GetPaletteFont(i == current ? 1 : 0));
    // With the current entry at 3 of 5, rows 0 to 3 are black and rows 4 and 5 grey.
    SetTextColor(dc, i <= current ? RGB(0, 0, 0) : kLaterText);
    SIZE size{};
    GetTextExtentPoint32A(dc, text, text.GetLength(), &size);
    RECT clip{cell.left + 10, cell.top, cell.right, cell.bottom};
    ExtTextOutA(dc, clip.left, cell.top + (cell.bottom - cell.top - size.cy) / 2, ETO_CLIPPED, &clip, text,
                static_cast<UINT>(text.GetLength()), nullptr);
    SelectObject(dc, oldFont);
    // Only the first row draws a top line. Each row's bottom line lies 19 pixels below its top,
    // which is where the next row starts, so neighbours share it. LineTo leaves out its end point,
    // hence the + 1.
    if (i == 0) {
      MoveToEx(dc, cell.left - 1, cell.top - 1, nullptr);
      LineTo(dc, cell.right + 1, cell.top - 1);
    }
    MoveToEx(dc, cell.left - 1, cell.top - 1, nullptr);
    LineTo(dc, cell.left - 1, cell.bottom);
    MoveToEx(dc, cell.right, cell.top - 1, nullptr);
    LineTo(dc, cell.right, cell.bottom);
    MoveToEx(dc, cell.left - 1, cell.bottom, nullptr);
    LineTo(dc, cell.right + 1, cell.bottom);
  }
  // The pen has to be out of the device context before it can be deleted.
  SelectObject(dc, oldPen);
  DeleteObject(pen);
  RECT edge = all;
  DrawEdge(dc, &edge, BDR_SUNKENINNER, BF_TOP | BF_LEFT);
  DrawEdge(dc, &edge, BDR_SUNKENOUTER, BF_BOTTOM | BF_RIGHT);
}

void CHistoryPalette::BlitList(HDC dc, const RECT *rect) {
  if (!m_image.IsValid()) return;
  CBaseWindow::BlitImage(dc, static_cast<HBITMAP>(m_image), GetListRect(), rect);
}

void CHistoryPalette::OnPaint() {
  RECT damaged{};
  // The damaged area is read first, because painting validates the window and would leave it empty
  // afterwards.
  const BOOL any = ::GetUpdateRect(m_hWnd, &damaged, FALSE);
  CPaletteWindow::OnPaint();
  if (any) BlitList(nullptr, &damaged);
}

int CHistoryPalette::OnEraseBkgnd(HDC dc) {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  const RECT list = GetListRect();
  HBRUSH face = CreateSolidBrush(GetPaletteMetrics().face);
  // Fills just the strips around the list, which BlitList covers itself, so the rows do not flash
  // on erasing. Empty strips, such as the left one, are skipped.
  const RECT bands[4] = {{client.left, list.top, list.left, list.bottom},
                         {client.left, client.top, client.right, list.top},
                         {list.right, list.top, client.right, list.bottom},
                         {client.left, list.bottom, client.right, client.bottom}};
  for (const RECT &b : bands)
    if (b.right > b.left && b.bottom > b.top) FillRect(dc, &b, face);
  DeleteObject(face);
  return 1;
}

void CHistoryPalette::OnSizing(SIZE &client, int edge) {
  CPaletteWindow::OnSizing(client, edge);
  // The minimum width keeps the menu button whole, as it ends at x 74.
  client.cx = std::max<LONG>(client.cx, 76);
  client.cy = std::max<LONG>(client.cy, 100);
}

void CHistoryPalette::OnSize(int width, int height) {
  CPaletteWindow::OnSize(width, height);
  // Comes before DrawList because a taller window can lower the offset.
  UpdateScrollBar();
  DrawList();
}

void CHistoryPalette::OnScroll(int, int delta, int kind) {
  if (kind == kScrollLineUp)
    Scroll(0, kScrollRowUp | kScrollRedraw);
  else if (kind == kScrollLineDown)
    Scroll(0, kScrollRowDown | kScrollRedraw);
  else
    Scroll(delta, kScrollRelative | kScrollRedraw);
}

// Moves one row per message, whatever the number of notches.
int CHistoryPalette::OnMouseWheel(POINT, int notches, int, int, int, int) {
  if (notches < 0) Scroll(0, kScrollRowDown | kScrollRedraw);
  if (notches > 0) Scroll(0, kScrollRowUp | kScrollRedraw);
  return 1;
}

int CHistoryPalette::OnLButtonDown(POINT pt, int doubleClick) {
  if (CPaletteWindow::OnLButtonDown(pt, doubleClick)) return 1;
  const RECT list = GetListRect();
  if (!PtInRect(&list, pt)) return 0;
  CPageView *view = nullptr;
  CDoManager *history = FindHistory(&view, nullptr);
  // Jumps only while the front window is the one whose rows are shown, so a click on a stale list
  // cannot move another page's history.
  if (history && ShowsPage(GetFrontPageWindow())) {
    history->FlushDelayed();
    // At y 70, with the list starting at 22 and an offset of 38, this is 86 / 19, row 4. A click
    // below the last row is consumed without a jump.
    const int entry = (pt.y - list.top + m_offset) / kRowHeight;
    if (entry >= 0 && entry <= history->GetCount()) history->JumpTo(view, entry, 1);
  }
  return 1;
}

int CHistoryPalette::OnControlNotify(CBaseControl *control, int sent, int code, CONTROLNOTIFY *) {
  if (sent || code != 0 || !control) return 0;
  CBaseApp *app = GetApp();
  switch (control->GetID()) {
    case kUndoId:
      SendPageCommand(40100);
      return 1;
    case kRedoId:
      SendPageCommand(40101);
      return 1;
    case kMenuId: {
      if (!ShowsFrontPage()) return 1;
      // The map and the menu are locals, so both live until the popup call returns.
      CHistoryMenuMap map;
      CMenu menu;
      if (!menu.CreateFromMenuMap(map)) return 1;
      const UCRect &r = control->GetRect();
      POINT at{(r.left + r.right) / 2, r.bottom};
      ::ClientToScreen(m_hWnd, &at);
      menu.TrackPopupMenu(at, app ? app->GetMainWindow() : nullptr, 2, 0, 0);
      return 1;
    }
    default: return 0;
  }
}
