#include "app/dialogs/tonepreview.h"

#include "common/image/ucvoffscreen.h"
#include "common/window/ucgdi.h"
#include "core/render/qvbitmap.h"

void PaintTonePreview(const DRAWITEMSTRUCT &item, UCVOffscreen *image) {
  const RECT &r = item.rcItem;
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return;
  HDC memory = ::CreateCompatibleDC(item.hDC);
  HBITMAP bitmap = ::CreateCompatibleBitmap(item.hDC, w, h);
  HGDIOBJ old = ::SelectObject(memory, bitmap);
  {
    UCGdi gdi(memory);
    if (image)
      QVBitmap::DrawOffscreenToGDI(&gdi, 0, 0, w, h, image, 0, 0, image->GetWidth(),
                                   image->GetHeight(), 0);
  }
  RECT edge{0, 0, w, h};
  ::DrawEdge(memory, &edge, BDR_SUNKENINNER, BF_TOP | BF_LEFT);
  ::DrawEdge(memory, &edge, BDR_SUNKENOUTER, BF_BOTTOM | BF_RIGHT);
  ::BitBlt(item.hDC, r.left, r.top, w, h, memory, 0, 0, SRCCOPY);
  ::SelectObject(memory, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
}

void DragTonePreview(HWND preview, UCPoint &offset, const std::function<void()> &redraw) {
  const int button = ::GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
  POINT start{};
  ::GetCursorPos(&start);
  const UCPoint from = offset;
  POINT last = start;
  while (::GetAsyncKeyState(button) & 0x8000) {
    POINT now{};
    ::GetCursorPos(&now);
    if (now.x != last.x || now.y != last.y) {
      last = now;
      offset = UCPoint(from.x + (now.x - start.x), from.y + (now.y - start.y));
      redraw();
      ::UpdateWindow(preview);
    }
    ::Sleep(1);
  }
}
