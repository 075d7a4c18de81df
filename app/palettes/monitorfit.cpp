/*
 * Both entry points end in one fitting step: a window to be placed at a point first gets a
 * rectangle of its present size there, which is then shifted and applied like any other.
 */
#include "app/palettes/monitorfit.h"

#include "common/window/ucwindow.h"

namespace {

RECT rectToFit(HWND hwnd) {
  if (const UCWindow *w = UCWindow::FromHandle(hwnd)) return w->PendingWindowRect();
  RECT r{};
  GetWindowRect(hwnd, &r);
  return r;
}

}  // namespace

RECT FitWindowRectToMonitor(HWND hwnd, const RECT *rect) {
  RECT r = rect ? *rect : hwnd ? rectToFit(hwnd) : RECT{};
  // GetMonitorInfoA needs cbSize set beforehand; if it fails, the rectangle is used unshifted.
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  if (GetMonitorInfoA(MonitorFromRect(&r, MONITOR_DEFAULTTONEAREST), &mi)) {
    const RECT &work = mi.rcWork;
    // With a work area of 0..800, a rectangle at 760..860 gets dx = -60 and lands on 700..800.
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
    // Going through UCWindow lets a held-back move stay held back with the fitted target.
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
