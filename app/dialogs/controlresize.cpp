/*
 * Keeps a pane's children in place by remembering the client size they were last laid out for and
 * applying the difference to the next one. Add measures a child against the current client area
 * and also takes that area as the new baseline, so children belong in the list before the pane is
 * resized. Layout reads the baseline, moves or grows the children, then stores the present size
 * for the next pass.
 */
#include "app/dialogs/controlresize.h"

namespace {

RECT rectInParent(HWND child, HWND parent) {
  RECT r;
  GetWindowRect(child, &r);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT *>(&r), 2);
  return r;
}

POINT centreOf(const RECT &r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

}  // namespace

void CWControlResize::Add(HWND child, int32_t mode) {
  if (!child || !m_parent) return;
  GetClientRect(m_parent, &m_client);
  RESIZE r{};
  r.child = child;
  r.rect = rectInParent(child, m_parent);
  const POINT centre = centreOf(m_client);
  r.offset = POINT{r.rect.left - centre.x, r.rect.top - centre.y};
  r.mode = mode;
  m_items.Add(r);
}

void CWControlResize::Layout() {
  if (!m_parent) return;
  const bool visible = IsWindowVisible(m_parent);
  // WM_SETREDRAW with TRUE makes a hidden window visible, so only a parent already shown is frozen
  // and thawed.
  if (visible) SendMessageA(m_parent, WM_SETREDRAW, FALSE, 0);
  RECT now;
  GetClientRect(m_parent, &now);
  // From 200x100 to 260x140, dx is 60 and dy 40: a growing 100x50 child becomes 160x90, while the
  // centre moves from (100, 50) to (130, 70).
  const int dx = (now.right - now.left) - (m_client.right - m_client.left);
  const int dy = (now.bottom - now.top) - (m_client.bottom - m_client.top);
  const POINT centre = centreOf(now);
  for (int i = 0; i < m_items.GetSize(); ++i) {
    const RESIZE &item = m_items[i];
    if (!IsWindow(item.child)) continue;
    if (item.mode == MODE_GROW) {
      // The whole window grows, borders and all, so a framed child keeps its frame's size.
      RECT w;
      GetWindowRect(item.child, &w);
      SetWindowPos(item.child, nullptr, 0, 0, (w.right - w.left) + dx, (w.bottom - w.top) + dy,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
      SetWindowPos(item.child, nullptr, centre.x + item.offset.x, centre.y + item.offset.y, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  m_client = now;
  if (visible) {
    SendMessageA(m_parent, WM_SETREDRAW, TRUE, 0);
    RedrawWindow(m_parent, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  }
}

RECT ucwChildRect(HWND parent, HWND child) {
  RECT r{};
  if (child) {
    ::GetWindowRect(child, &r);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT *>(&r), 2);
  }
  return r;
}

void ucwMoveChild(HWND child, const RECT &r) {
  SetWindowPos(child, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
}
