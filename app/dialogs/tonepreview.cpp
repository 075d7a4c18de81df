/*
 * Paints the preview through a memory bitmap and runs the drag as a polling loop that returns once
 * the button is up.
 */
#include "app/dialogs/tonepreview.h"

#include "common/image/ucvoffscreen.h"
#include "common/window/ucgdi.h"
#include "core/render/qvbitmap.h"

void PaintTonePreview(const DRAWITEMSTRUCT &item, UCVOffscreen *image) {
  UCPaintItemBuffered(item, [&](HDC memory, const RECT &box) {
    {
      UCGdi gdi(memory);
      if (image)
        QVBitmap::DrawOffscreenToGDI(&gdi, 0, 0, box.right, box.bottom, image, 0, 0, image->GetWidth(),
                                     image->GetHeight(), 0);
    }
    UCDrawSunkenFrame(memory, box, false);
  });
}

void DragTonePreview(HWND preview, UCPoint &offset, const std::function<void()> &redraw) {
  // GetAsyncKeyState reports physical buttons, so swapped buttons must be looked up.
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
      // Measured from the drag's start, so nothing accumulates: from 5, pointer 100 to 130 gives
      // 35.
      offset = UCPoint(from.x + (now.x - start.x), from.y + (now.y - start.y));
      redraw();
      ::UpdateWindow(preview);
    }
    ::Sleep(1);
  }
}
