#include "app/palettes/monitorfit.h"

RECT FitWindowRectToMonitor(HWND hwnd, const RECT *rect) {
  RECT r{};
  if (rect)
    r = *rect;
  else if (hwnd)
    GetWindowRect(hwnd, &r);
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  if (GetMonitorInfoA(MonitorFromRect(&r, MONITOR_DEFAULTTONEAREST), &mi)) {
    const RECT &work = mi.rcWork;
    const int w = r.right - r.left, h = r.bottom - r.top;
    int x = r.left, y = r.top;
    if (x + w > work.right) x = work.right - w;
    if (y + h > work.bottom) y = work.bottom - h;
    if (x < work.left) x = work.left;
    if (y < work.top) y = work.top;
    r = RECT{x, y, x + w, y + h};
  }
  if (hwnd) SetWindowPos(hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
  return r;
}
