#include "app/controls/cachedctrl.h"

#include "app/controls/basecontrol.h"

int CopyCacheToWindow(HWND window, HDC dc, const RECT *clip, const RECT &rect, HBITMAP cache) {
  if (!cache) return 0;
  RECT r = rect;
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
