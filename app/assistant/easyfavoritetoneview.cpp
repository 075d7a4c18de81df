/*
 * Shows the tones of a favourites list as a strip that is drawn into an off-screen buffer and
 * copied to the window from there. The mouse, the selection and the marks use tone indexes, which
 * ListPositionOf turns into list positions before Move or Insert. Scrolling, resizing and new
 * content go through UpdateScrollBar, which corrects the scroll offset, and then RenderItems. A
 * press is recorded in OnLButtonDown, becomes a drag in OnMouseMove and ends in OnLButtonUp, which
 * clears it through EndPress. Drops from material lists share the drop mark and the insert index
 * with that drag.
 */
#include "app/assistant/easyfavoritetoneview.h"

#include <algorithm>
#include <cstdlib>

#include "app/controls/bitmapbutton.h"
#include "app/controls/resourceid.h"
#include "app/materials/browseitem.h"
#include "app/materials/itemlink.h"
#include "app/materials/materialview.h"
#include "app/shell/baseapp.h"
#include "app/shell/ghostwindow.h"
#include "common/base/ucalert.h"
#include "common/window/ucgdi.h"
#include "core/tones/qvtone.h"

namespace {

constexpr int kEventAdded = CMaterialView::kEventChanged, kEventRemoved = CMaterialView::kEventRemoved,
              kEventDeleted = CMaterialView::kEventDeleted, kEventLists = CMaterialView::kEventFolders;
constexpr COLORREF kMarkColour = RGB(255, 0, 0);

// The cursor is loaded once and kept; if the resource could not be loaded, the plain arrow stands
// in.
HCURSOR dropCursor() {
  static HCURSOR cursor = LoadCursorA(CResourceID(129, 1).GetModuleHandle(), MAKEINTRESOURCEA(129));
  return cursor ? cursor : LoadCursorA(nullptr, IDC_ARROW);
}

// Read once per process, so a later change of the system setting is not picked up. The same goes
// for the colour below.
int scrollBarHeight() {
  static const int h = ::GetSystemMetrics(SM_CYHSCROLL);
  return h;
}

COLORREF buttonFace() {
  static const COLORREF c = ::GetSysColor(COLOR_BTNFACE);
  return c;
}

void frameTwo(UCGdi &gdi, const RECT &r) { gdi.FrameRect(r.left, r.top, r.right, r.bottom, 2, kMarkColour); }

}  // namespace

CEasyFavoriteToneView::CEasyFavoriteToneView()
    : m_favorites(std::make_unique<CItemLink>(ITEMLINK_TONE_FAVORITE, 1)), m_ghost(std::make_unique<CWGhostWindow>()) {
  if (CBaseApp *app = GetApp()) app->AddEventHandler(this);
}

CEasyFavoriteToneView::~CEasyFavoriteToneView() {
  if (CBaseApp *app = GetApp()) app->RemoveEventHandler(this);
  // The ghost may never have had a window, or may have lost it already, so both are checked before
  // it is destroyed.
  if (m_ghost && HWND(*m_ghost) && ::IsWindow(*m_ghost)) ::DestroyWindow(*m_ghost);
}

void CEasyFavoriteToneView::ResetControls() {
  BUTTONRESINFO image;
  image.flags = BBR_NORMAL | BBR_ICON;
  image.normal = CResourceID(20012, 1);
  // Position and bar size are provisional here; the OnSize call at the end moves both to the
  // bottom edge.
  AddBitmapButton(kDeleteId, 0, 0, 20, 20, 4757, image, 0);
  CreateScrollBar(RECT{0, 0, 10, scrollBarHeight()}, kScrollBarId, 0);
  CBaseWindow::ResetControls();
  // The window had its size before the button and the bar were made.
  RECT c{};
  if (::GetClientRect(m_hWnd, &c)) OnSize(c.right, c.bottom);
}

HWND CEasyFavoriteToneView::GetScrollBar() const { return m_hWnd ? ::GetDlgItem(m_hWnd, kScrollBarId) : nullptr; }

// ---- the list

int CEasyFavoriteToneView::CountTones() const {
  int n = 0;
  for (int i = 0; i < m_favorites->GetCount(); ++i)
    if (m_favorites->GetAt(i)->IsTone()) ++n;
  return n;
}

// Returns null for a negative index or one past the last tone. The pointer belongs to the list and
// should not be kept across a reload.
CBrowseItem *CEasyFavoriteToneView::GetTone(int index) const {
  if (index < 0) return nullptr;
  for (int i = 0; i < m_favorites->GetCount(); ++i) {
    CBrowseItem *item = m_favorites->GetAt(i);
    // The index is counted down at tones only, since the test stops early at a folder. With a,
    // folder, b and index 1, a lowers it to 0, the folder leaves it alone and b is returned.
    if (item->IsTone() && index-- == 0) return item;
  }
  return nullptr;
}

int CEasyFavoriteToneView::ListPositionOf(int toneIndex) const {
  int tones = 0;
  for (int i = 0; i < m_favorites->GetCount(); ++i) {
    if (!m_favorites->GetAt(i)->IsTone()) continue;
    // An index that matches no tone, such as -1, runs through to the end position.
    if (tones++ == toneIndex) return i;
  }
  return m_favorites->GetCount();
}

// The copy is refreshed from the pressed tone on each call but stays the same object, so a pointer
// handed out earlier remains valid while the view lives. Once EndPress has reset the press index
// the result is null.
CBrowseItem *CEasyFavoriteToneView::GetDraggedTone() const {
  const CBrowseItem *pressed = GetTone(m_pressIndex);
  if (!pressed) return nullptr;
  if (!m_dragged) m_dragged = std::make_unique<CBrowseItem>(*pressed);
  else if (m_dragged.get() != pressed) *m_dragged = *pressed;
  return m_dragged.get();
}

// ---- geometry

RECT CEasyFavoriteToneView::GetItemArea() const {
  RECT c{};
  if (m_hWnd) ::GetClientRect(m_hWnd, &c);
  HWND bar = GetScrollBar();
  // The band matches the 20-pixel delete button beside the bar, not the bar's own height. In a
  // view 52 high this leaves 32, enough for a thumbnail from 1 to 31 and a pixel below it.
  if (bar && ::IsWindowVisible(bar)) c.bottom -= 20;
  return c;
}

RECT CEasyFavoriteToneView::GetItemRect(int index) const {
  // The step is one less than the thumbnail width, so neighbours share a border: unscrolled, item
  // 0 covers 1 to 31 and item 1 covers 30 to 60.
  const int dx = kItemStep * index - m_scrollOffset;
  return RECT{1 + dx, 1, 31 + dx, 31};
}

int CEasyFavoriteToneView::HitTest(POINT pt) const {
  const int count = CountTones();
  for (int i = 0; i < count; ++i) {
    const RECT r = GetItemRect(i);
    // On a shared border column the lower index wins.
    if (::PtInRect(&r, pt)) return i;
  }
  return -1;
}

// Corrects the offset first, even when there is no bar yet, then gives the bar its range, place
// and state. It has to run before RenderItems, because showing the bar also shrinks the item area.
void CEasyFavoriteToneView::UpdateScrollBar() {
  const RECT a = GetItemArea();
  const int page = a.right - a.left - 2;
  const int content = ContentWidth(CountTones());
  // When the tones no longer fill the page, the strip is pulled back so that no gap stays at the
  // right. Ten tones are 291 wide; with a page of 290 the offset can be at most 1, with a page of
  // 291 it becomes 0.
  if (content < page) m_scrollOffset = 0;
  else if (content < m_scrollOffset + page) m_scrollOffset = content - page;
  HWND bar = GetScrollBar();
  if (!bar) return;
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  // SIF_DISABLENOSCROLL keeps the bar in sight, greyed, when there is nothing to scroll.
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
  si.nMin = 0;
  // The range is inclusive, so with this maximum the bar's last position is content less page, the
  // same limit that OnScroll applies.
  si.nMax = content - 1;
  si.nPage = static_cast<UINT>(std::max(page, 0));
  si.nPos = m_scrollOffset;
  ::SetScrollInfo(bar, SB_CTL, &si, TRUE);
  RECT c{};
  ::GetClientRect(m_hWnd, &c);
  const int h = scrollBarHeight();
  ::MoveWindow(bar, c.left, c.bottom - h, c.right - 20 - c.left, h, TRUE);
  ::ShowWindow(bar, SW_SHOWNA);
  ::EnableWindow(bar, page < content ? TRUE : FALSE);
}

// ---- drawing

void CEasyFavoriteToneView::RenderItems() {
  RECT a = GetItemArea();
  ::OffsetRect(&a, -a.left, -a.top);
  if (::IsRectEmpty(&a)) return;
  // The buffer is made anew only when the area has changed its size; otherwise it is drawn over.
  if (!m_buffer.IsValid() || m_buffer.GetWidth() != a.right || m_buffer.GetHeight() != a.bottom)
    m_buffer.Create(m_hWnd, a.right, a.bottom, 32, 1);
  UCAutoGDI gdi(this, m_buffer);
  if (!gdi) return;
  gdi->LockPort();
  gdi->RectFill(a, buttonFace());
  RECT edge = a;
  ::DrawEdge(*gdi, &edge, EDGE_SUNKEN, BF_RECT | BF_SOFT);
  // The hints are tied to rectangles that move with scrolling, so the old set is removed and
  // rebuilt with each drawing. Their ids count the thumbnails drawn, not the tone indexes.
  for (int i = 0; i < m_hintCount; ++i) RemoveToolHint(kFirstHintId + i);
  m_hintCount = 0;
  const int count = CountTones();
  for (int i = 0; i < count; ++i) {
    const RECT r = GetItemRect(i);
    if (r.right < a.left) continue;
    // Items run from left to right, so the first one beyond the right edge ends the loop.
    if (r.left > a.right) break;
    CBrowseItem *item = GetTone(i);
    item->Draw(*gdi, r, BROWSEITEM_DRAW_THUMBNAIL | BROWSEITEM_DRAW_CENTRE);
    // Starting one pixel in keeps the marks off the border shared with the item to the left.
    const RECT inner{r.left + 1, r.top + 1, r.right, r.bottom};
    if (i == m_selected) frameTwo(*gdi, inner);
    if (i == m_dropMark) gdi->InvertRect(inner.left, inner.top, inner.right, inner.bottom);
    const QVTone *tone = item->GetTone();
    SetToolHint(kFirstHintId + m_hintCount, tone ? tone->GetName().GetStr() : "", &r, 0);
    ++m_hintCount;
  }
  if (m_dragOver) frameTwo(*gdi, a);
  gdi->UnlockPort();
}

void CEasyFavoriteToneView::PaintItems(HDC dc, const RECT *clip) {
  if (!m_buffer.IsValid() || !m_hWnd) return;
  const RECT area = GetItemArea();
  RECT part = area;
  // A null clip means the whole area; a clip that misses the area ends the call without drawing.
  if (clip && !::IntersectRect(&part, &area, clip)) return;
  BlitImage(dc, static_cast<HBITMAP>(m_buffer), area, &part);
}

// Draws the buffer now but leaves the copying to the next paint message, unlike the direct
// PaintItems calls used for selection and scrolling.
void CEasyFavoriteToneView::Redraw() {
  RenderItems();
  if (m_hWnd) {
    const RECT area = GetItemArea();
    ::InvalidateRect(m_hWnd, &area, FALSE);
  }
}

void CEasyFavoriteToneView::OnPaint() {
  CBaseWindow::OnPaint();
  HDC dc = ::GetDC(m_hWnd);
  PaintItems(dc, nullptr);
  ::ReleaseDC(m_hWnd, dc);
}

void CEasyFavoriteToneView::OnSize(int width, int height) {
  CBaseWindow::OnSize(width, height);
  // The offset and the bar's visibility must be settled before the buffer is sized and drawn.
  UpdateScrollBar();
  RenderItems();
  RECT c{};
  ::GetClientRect(m_hWnd, &c);
  MoveControl(kDeleteId, c.right - 20, c.bottom - 20, 1);
}

void CEasyFavoriteToneView::Update(int hint, void *param) {
  CBaseWindow::Update(hint, param);
  if (!m_hWnd) return;
  UpdateScrollBar();
  RenderItems();
  PaintItems(nullptr, nullptr);
}

// ---- scrolling

void CEasyFavoriteToneView::OnScroll(int id, int delta, int kind) {
  HWND bar = GetScrollBar();
  if (id != kScrollBarId || !bar) return;
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL;
  ::GetScrollInfo(bar, SB_CTL, &si);
  const int pos = si.nPos;
  // Line steps land on 1, 30, 59, ...: one item each, the item's left border hidden.
  const int c = (pos - 1) % kItemStep;
  const int base = pos - c;
  int next = pos + delta;
  if (kind == kScrollLineUp) next = c == 0 ? pos - kItemStep : base;
  else if (kind == kScrollLineDown) next = base + kItemStep;
  const RECT a = GetItemArea();
  const int highest = ContentWidth(CountTones()) - (a.right - a.left - 2);
  // The lower limit is applied last, so a strip narrower than the page, where the highest position
  // is negative, still ends at 0.
  next = std::max(si.nMin, std::min(next, highest));
  if (next == pos) return;
  si.fMask = SIF_POS;
  si.nPos = next;
  ::SetScrollInfo(bar, SB_CTL, &si, TRUE);
  // Must be set before Update, because UpdateScrollBar writes this offset back to the bar.
  m_scrollOffset = next;
  Update(0, nullptr);
}

// ---- the press and the internal drag

int CEasyFavoriteToneView::OnLButtonDown(POINT pt, int doubleClick) {
  // The base class goes first, so a press it handles itself never starts a tone press.
  if (CBaseWindow::OnLButtonDown(pt, doubleClick)) return 1;
  const int i = HitTest(pt);
  if (i < 0) return 1;
  CBrowseItem *item = GetTone(i);
  // A double click opens the tone and sets up no press, so no capture or drag follows from it.
  if (doubleClick) {
    item->ShowInProperty(0);
    return 1;
  }
  item->ShowInProperty(1);
  if (i != m_selected) {
    m_selected = i;
    RenderItems();
    PaintItems(nullptr, nullptr);
  }
  ::SetCapture(m_hWnd);
  m_pressPoint = pt;
  m_dragging = 0;
  m_pressIndex = i;
  m_insertIndex = -1;
  // Kept from the moment of the press, as ShowDragImage measures the ghost's size and place from
  // it.
  m_pressRect = GetItemRect(i);
  return 1;
}

void CEasyFavoriteToneView::OnMouseMove(POINT pt) {
  CBaseWindow::OnMouseMove(pt);
  // Goes on only while this window holds the capture for a tone press, not for one of its
  // controls.
  if (!m_hWnd || ::GetCapture() != m_hWnd || m_captureControl || m_pressIndex < 0) return;
  if (!m_dragging) {
    if (std::abs(pt.x - m_pressPoint.x) >= kDragDistance || std::abs(pt.y - m_pressPoint.y) >= kDragDistance)
      m_dragging = 1;
    // The move that passes the distance only starts the drag; targets are looked at from the next
    // move on.
    return;
  }
  POINT screen = pt;
  ::ClientToScreen(m_hWnd, &screen);
  const int taken = SendDragEvent(EASYFAVORITE_DRAG_KIND, screen, 0, nullptr, static_cast<CEasyFavoriteToneView *>(this));
  ShowDragImage(pt);
  // Another window has accepted the drag, so the strip leaves cursor and mark alone.
  if (taken) return;
  const RECT area = GetItemArea();
  if (!::PtInRect(&area, pt)) {
    ::SetCursor(::LoadCursorA(nullptr, IDC_NO));
    return;
  }
  ::SetCursor(dropCursor());
  int t = HitTest(pt);
  // A tone's own place is no target, so releasing there changes nothing.
  if (t == m_pressIndex) t = -1;
  if (t != m_insertIndex) {
    m_insertIndex = m_dropMark = t;
    Redraw();
  }
}

void CEasyFavoriteToneView::ShowDragImage(POINT pt) {
  CBrowseItem *item = GetTone(m_pressIndex);
  if (!item) return;
  // The window and its picture are made at the first drag move; later moves just shift it.
  if (!HWND(*m_ghost)) {
    RECT onScreen = m_pressRect;
    ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT *>(&onScreen), 2);
    if (!m_ghost->Create(onScreen, 0, 128)) return;
    if (HDC dc = m_ghost->GetMemoryDC()) {
      const RECT cell{0, 0, m_pressRect.right - m_pressRect.left, m_pressRect.bottom - m_pressRect.top};
      item->Draw(dc, cell, BROWSEITEM_DRAW_THUMBNAIL | BROWSEITEM_DRAW_CENTRE);
      m_ghost->ReleaseMemoryDC();
    }
  }
  // The ghost is offset by the distance moved since the press, so the cursor stays on the spot of
  // the thumbnail where it was pressed.
  POINT corner{m_pressRect.left + pt.x - m_pressPoint.x, m_pressRect.top + pt.y - m_pressPoint.y};
  ::ClientToScreen(m_hWnd, &corner);
  ::SetWindowPos(*m_ghost, HWND_TOPMOST, corner.x, corner.y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
  if (!::IsWindowVisible(*m_ghost)) m_ghost->Show(TRUE);
}

int CEasyFavoriteToneView::OnLButtonUp(POINT pt) {
  if (CBaseWindow::OnLButtonUp(pt)) return 1;
  if (!m_hWnd || ::GetCapture() != m_hWnd || m_captureControl) return 0;
  ::ReleaseCapture();
  if (m_dragging) {
    if (HWND(*m_ghost) && ::IsWindow(*m_ghost)) ::DestroyWindow(*m_ghost);
    // ShowDragImage draws a picture only for a ghost without a window, so the next drag needs a
    // fresh one to show its own tone.
    m_ghost = std::make_unique<CWGhostWindow>();
    POINT screen = pt;
    ::ClientToScreen(m_hWnd, &screen);
    // Sent while the press index is still set, because the receiver fetches the tone through
    // GetDraggedTone.
    const int taken = SendDragEvent(EASYFAVORITE_DRAG_KIND, screen, 1, nullptr, static_cast<CEasyFavoriteToneView *>(this));
    if (!taken && m_insertIndex != -1) {
      // Both indexes count tones; the list also holds tone folders, so they become list positions.
      m_favorites->Move(ListPositionOf(m_pressIndex), ListPositionOf(m_insertIndex));
      // The selection stays with the tone that moved.
      m_selected = m_insertIndex;
      // Cleared before the redraw, or the mark would be drawn once more.
      m_insertIndex = m_dropMark = -1;
      Redraw();
      if (CBaseApp *app = GetApp()) app->FireEvent(kEventLists, 0, nullptr, this);
    }
  }
  EndPress();
  return 1;
}

void CEasyFavoriteToneView::EndPress() {
  if (m_dropMark != -1) {
    m_dropMark = -1;
    Redraw();
  }
  m_pressRect = RECT{0, 0, 0, 0};
  m_pressPoint = POINT{0, 0};
  m_dragging = 0;
  m_pressIndex = m_insertIndex = -1;
  ::SetCursor(::LoadCursorA(nullptr, IDC_ARROW));
}

// ---- drops from the material lists

bool CEasyFavoriteToneView::IsAcceptableSource(void *source) {
  // The cast is unchecked; both callers turn away kinds other than 1 before they get here.
  auto *list = static_cast<CMaterialView *>(source);
  if (!list) return false;
  const CBrowseItem *shown = list->GetShownFolder();
  // A list that shows the favourites themselves would only offer tones that are already here.
  if (shown && shown->GetVirtualKind() == VIRTUAL_TONE_FAVORITES) return false;
  for (int i = 0; i < list->GetItemCount(); ++i)
    if (list->IsSelected(i) && list->GetItem(i)->IsTone()) return true;
  return false;
}

// Marks the target while an acceptable list is over the strip. In any other phase, or with an
// unsuitable source, it takes the marks away again. Kinds other than 1 are left to others with 0.
int CEasyFavoriteToneView::DragOver(int kind, int phase, UCPoint point, void *, void *source) {
  if (kind != 1) return 0;
  if ((phase == kEnter || phase == kOver) && IsAcceptableSource(source)) {
    POINT client{point.x, point.y};
    ::ScreenToClient(m_hWnd, &client);
    const int t = HitTest(client);
    // The frame around the strip depends on this flag, so entering over an empty spot, where the
    // mark stays -1, still needs a redraw.
    const bool flagChanged = !m_dragOver;
    m_dragOver = 1;
    if (t != m_dropMark) {
      m_dropMark = m_insertIndex = t;
      Redraw();
    } else if (flagChanged) {
      Redraw();
    }
    ::SetCursor(dropCursor());
    return 1;
  }
  if (m_dragOver || m_dropMark != -1) {
    m_dragOver = 0;
    m_dropMark = -1;
    Redraw();
  }
  ::SetCursor(::LoadCursorA(nullptr, IDC_NO));
  return 1;
}

int CEasyFavoriteToneView::Drop(int kind, UCPoint, void *, void *source) {
  if (kind != 1) return 0;
  if (IsAcceptableSource(source)) {
    auto *list = static_cast<CMaterialView *>(source);
    // The place comes from the last DragOver, not from the drop point. It is converted once,
    // before the list changes; -1 means append.
    int position = m_insertIndex == -1 ? -1 : ListPositionOf(m_insertIndex);
    int added = 0;
    for (int i = 0; i < list->GetItemCount(); ++i) {
      CBrowseItem *item = list->GetItem(i);
      if (!list->IsSelected(i) || !item->IsTone()) continue;
      if (position == -1) {
        added += m_favorites->Append(item, 0) ? 1 : 0;
      } else if (m_favorites->Insert(item, position, 0)) {
        ++added;
        // Moving on after each accepted tone keeps their order; a refused one does not advance the
        // place.
        ++position;
      }
    }
    // Without a new tone nothing is saved or announced.
    if (added) {
      m_favorites->Save();
      if (CBaseApp *app = GetApp()) app->FireEvent(kEventLists, 0, nullptr, this);
    }
  }
  m_dragOver = 0;
  m_dropMark = m_insertIndex = -1;
  UpdateScrollBar();
  Redraw();
  ::SetCursor(::LoadCursorA(nullptr, IDC_ARROW));
  return 0;
}

// ---- buttons and events

int CEasyFavoriteToneView::OnControlNotify(CBaseControl *control, int sent, int code, CONTROLNOTIFY *) {
  if (!sent && code == 0 && control && control->GetID() == kDeleteId) DeleteSelected();
  return 0;
}

void CEasyFavoriteToneView::DeleteSelected() {
  CBrowseItem *item = GetTone(m_selected);
  if (!item) return;
  const QVTone *tone = item->GetTone();
  UCAlert question;
  question.SetAlertID(kDeleteQuestion, 0, tone ? tone->GetName().GetStr() : "");
  CBaseApp *app = GetApp();
  if (question.doAlert(app ? app->GetMainWindow() : m_hWnd) != IDYES) return;
  // The copy lets the event still carry the tone after Remove has taken it out of the list.
  CBrowseItem removed(*item);
  if (!m_favorites->Remove(removed)) return;
  m_selected = -1;
  if (app) app->FireEvent(kEventRemoved, 0, &removed, this);
  UpdateScrollBar();
  Redraw();
}

void CEasyFavoriteToneView::OnEvent(int type, intptr_t, void *) {
  if (type != kEventAdded && type != kEventRemoved && type != kEventDeleted && type != kEventLists) return;
  m_favorites->Load();
  // The selection is an index, not a tone: it is kept as long as it is in range after the reload.
  if (m_selected >= CountTones()) m_selected = -1;
  UpdateScrollBar();
  Redraw();
}
