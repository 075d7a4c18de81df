/*
 * Copies ready-made images to the screen and adds small drawing and picking helpers for controls.
 * Both copy paths move the source offset by as much as the clip moves the target, so a partial
 * repaint takes its pixels from the matching part of the image. A device context fetched here is
 * released here, while one passed in stays with the caller.
 */
#include "app/controls/cachedctrl.h"

#include <cstdlib>

#include "app/controls/basecontrol.h"
#include "app/windows/basewindow.h"
#include "common/window/ucgdi.h"

int CopyCacheToWindow(HWND window, HDC dc, const RECT *clip, const RECT &rect, HBITMAP cache) {
  if (!cache) return 0;
  RECT r = rect;
  // With rect starting at x 10 and clip at 30, the copy reads from image column 20. A clip that
  // misses rect counts as done.
  if (clip && !IntersectRect(&r, clip, &rect)) return 1;
  HDC own = nullptr;
  if (!dc) dc = own = GetDC(window);
  if (!dc) return 0;
  CopyControlImage(dc, r, cache, r.left - rect.left, r.top - rect.top);
  if (own) ReleaseDC(window, own);
  return 1;
}

void NotifyParentCommand(HWND window, int id, int code) {
  SendMessageA(GetParent(window), WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(window));
}

void JoinPoints(HDC dc, const POINT *points, int count, COLORREF colour) {
  if (!dc || !points || count < 2) return;
  HPEN pen = CreatePen(PS_SOLID, 1, colour & 0xFFFFFF);
  HGDIOBJ old = SelectObject(dc, pen);
  Polyline(dc, points, count);
  SelectObject(dc, old);
  DeleteObject(pen);
}

void PresentControlImage(const CBaseControl &control, UCGdi *gdi, const RECT *clip, HBITMAP image) {
  CBaseWindow *owner = control.GetOwner();
  if (!control.IsAttached() || !image) return;
  UCGdi *own = nullptr;
  if (!gdi) gdi = own = owner->GetGDI();
  if (!gdi) return;
  const UCRect &rect = control.GetRect();
  const RECT r = clip ? *clip : static_cast<const RECT &>(rect);
  if (control.IsVisible())
    CopyControlImage(*gdi, r, image, r.left - rect.left, r.top - rect.top);
  else
    FillControlBackground(gdi, r, &control, 0);
  if (own) owner->ReleaseGDI(own);
}

int HitNearestPoint(int count, const std::function<POINT(int)> &pixelOf, int x, int y) {
  int bestX = 10, bestY = 10, result = -1;
  // Counting down with <= gives ties to the lower index. Neither distance may grow: after a match
  // at (3, 3), a point at (0, 4) is refused.
  for (int i = count - 1; i >= 0; --i) {
    const POINT p = pixelOf(i);
    const int dx = std::abs(x - p.x), dy = std::abs(y - p.y);
    if (dx <= bestX && dy <= bestY) {
      result = i;
      bestX = dx;
      bestY = dy;
    }
  }
  return result;
}
