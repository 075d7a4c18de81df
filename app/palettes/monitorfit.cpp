#include "app/palettes/monitorfit.h"

#include "common/window/ucwindow.h"

namespace {

// The move a locked window holds back is its own protected state; member pointers formed here read it.
struct PendingMove : UCWindow {
  static constexpr int32_t UCWindow::*lock = &PendingMove::m_moveLock;
  static constexpr int UCWindow::*x = &PendingMove::m_pendingX;
  static constexpr int UCWindow::*y = &PendingMove::m_pendingY;
  static constexpr int UCWindow::*width = &PendingMove::m_pendingWidth;
  static constexpr int UCWindow::*height = &PendingMove::m_pendingHeight;
};

RECT rectToFit(HWND hwnd) {
  RECT r{};
  GetWindowRect(hwnd, &r);
  const UCWindow *w = UCWindow::FromHandle(hwnd);
  if (!w || !(w->*PendingMove::lock)) return r;
  int width = r.right - r.left, height = r.bottom - r.top;
  if (w->*PendingMove::width != -1 && w->*PendingMove::height != -1) {
    width = w->*PendingMove::width;
    height = w->*PendingMove::height;
  }
  if (w->*PendingMove::x != -1 && w->*PendingMove::y != -1) {
    r.left = w->*PendingMove::x;
    r.top = w->*PendingMove::y;
  }
  return RECT{r.left, r.top, r.left + width, r.top + height};
}

}  // namespace

RECT FitWindowRectToMonitor(HWND hwnd, const RECT *rect) {
  RECT r = rect ? *rect : hwnd ? rectToFit(hwnd) : RECT{};
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  if (GetMonitorInfoA(MonitorFromRect(&r, MONITOR_DEFAULTTONEAREST), &mi)) {
    const RECT &work = mi.rcWork;
    int dx = 0, dy = 0;
    if (r.left < work.left)
      dx = work.left - r.left;
    else if (r.right > work.right)
      dx = work.right - r.right;
    if (r.top < work.top)
      dy = work.top - r.top;
    else if (r.bottom > work.bottom)
      dy = work.bottom - r.bottom;
    OffsetRect(&r, dx, dy);
  }
  if (hwnd) {
    if (UCWindow *w = UCWindow::FromHandle(hwnd))
      w->MoveWindow(r.left, r.top, r.right - r.left, r.bottom - r.top, 0);
    else
      SetWindowPos(hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  return r;
}

void MoveWindowToPoint(HWND hwnd, const POINT *point) {
  POINT at{};
  if (point)
    at = *point;
  else
    GetCursorPos(&at);
  RECT now{};
  GetWindowRect(hwnd, &now);
  const RECT r{at.x, at.y, at.x + now.right - now.left, at.y + now.bottom - now.top};
  FitWindowRectToMonitor(hwnd, &r);
}
