#include "app/controls/thumbnaillist.h"
#include "common/window/ucgdi.h"
#include "common/window/ucwenv.h"

namespace {
DWORD ThreadOf(HWND hwnd) { return hwnd ? GetWindowThreadProcessId(hwnd, nullptr) : 0; }

HCURSOR DropCursor() {
  static HCURSOR allowed = LoadCursorA(ucwGetInstanceHandle(), MAKEINTRESOURCEA(129));
  return allowed ? allowed : LoadCursorA(nullptr, IDC_ARROW);
}
}  // namespace

void CBehaviorListCtrl::OnMouseMove(int x, int y) {
  CThumbnailListCtrl::OnMouseMove(x, y);
  if (!m_pressed || !(m_behavior & kDragOut)) return;
  POINT p{x, y};
  ClientToScreen(GetHandle(), &p);
  SendDragEvent(kDragItems, UCPoint(p.x, p.y), 0, nullptr, static_cast<void *>(this));
}

void CBehaviorListCtrl::OnLButtonUp(int x, int y) {
  if (m_pressed && (m_behavior & kDragOut)) {
    POINT p{x, y};
    ClientToScreen(GetHandle(), &p);
    SendDragEvent(kDragItems, UCPoint(p.x, p.y), 1, nullptr, static_cast<void *>(this));
  }
  CThumbnailListCtrl::OnLButtonUp(x, y);
}

int CBehaviorListCtrl::SendDragEvent(int kind, UCPoint screen, int drop, void *data, void *source) {
  const POINT p{screen.x, screen.y};
  HWND under = WindowFromPoint(p);
  HWND main = ucwGetMainWnd();
  const DWORD thread = ThreadOf(main ? main : GetHandle());
  CDropServer *target = under && ThreadOf(under) == thread ? DropServerAt(under, p) : nullptr;
  return m_tracker.Offer(target, kind, screen, drop, data, source);
}

int CBehaviorListCtrl::HitTestDrop(UCPoint point, void *source, int leaving) {
  UCPoint a, b;
  int index;
  if (m_behavior & kInsertDrops) {
    index = HitTestInsert(&a, &b, point.x, point.y);
    // A move onto its own place changes nothing.
    if (source == static_cast<void *>(this) && m_selected >= 0 && (index == m_selected || index == m_selected + 1))
      index = -1;
  } else {
    index = HitTest(point.x, point.y);
  }
  const int shown = leaving ? -1 : index;
  if (shown != m_drop.index) {
    m_drop.index = shown;
    m_drop.markerStart = a;
    m_drop.markerEnd = b;
    Invalidate();
  }
  return index < 0 ? -1 : index;
}

int CBehaviorListCtrl::DragOver(int kind, int phase, UCPoint point, void *, void *source) {
  if (!(m_behavior & kAcceptDrops)) return 0;
  if (kind != kDragItems) {
    SetCursor(LoadCursorA(nullptr, IDC_NO));
    return 0;
  }
  POINT p{point.x, point.y};
  ScreenToClient(GetHandle(), &p);
  const int index = HitTestDrop(UCPoint(p.x, p.y), source, phase == kLeave);
  if (phase == kLeave)
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
  else
    SetCursor(index == -2 ? LoadCursorA(nullptr, IDC_NO) : DropCursor());
  return 1;
}

int CBehaviorListCtrl::Drop(int kind, UCPoint point, void *data, void *source) {
  if (!(m_behavior & kAcceptDrops)) return 0;
  SetCursor(LoadCursorA(nullptr, IDC_ARROW));
  if (kind != kDragItems) return 0;
  POINT p{point.x, point.y};
  ScreenToClient(GetHandle(), &p);
  const int index = HitTestDrop(UCPoint(p.x, p.y), source, 1);
  if (index >= 0) DropItems(kDragItems, index, data, source);
  return 1;
}

void CBehaviorListCtrl::DrawFrames(UCGdi *gdi, const RECT &selectedCell, const RECT &hoverCell) {
  if (m_drop.index < 0) {
    CThumbnailListCtrl::DrawFrames(gdi, selectedCell, hoverCell);
    return;
  }
  if (m_behavior & kInsertDrops)
    gdi->DrawLine(m_drop.markerStart.x, m_drop.markerStart.y, m_drop.markerEnd.x, m_drop.markerEnd.y, 3,
                  RGB(255, 0, 0));
}
