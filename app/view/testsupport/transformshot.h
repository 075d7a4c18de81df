// What the free-transform screen tests share: painting an image under the frame in a real window, and
// a page of 360 x 260 pixels at 600 dpi shown in such a view.
#pragma once

#include <cstdint>
#include <cstring>

#include "app/view/pageview.h"
#include "app/view/transform.h"
#include "app/windows/pagedochandler.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/render/qvbitmap.h"

inline constexpr uint32_t kQvShotBack = 0xFF808080u;  // memory order B, G, R, A

// Paints the view's client: the image where toImage maps a page point into it (its half-covered pixels
// shown as they are, the rest white), grey elsewhere, and the transform's frame over it.
template <class ToImage>
void QvPaintUnderFrame(CPageView &view, HWND window, UCVOffscreen *image, ToImage toImage, CTransform *t) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  RECT client;
  ::GetClientRect(window, &client);
  const int w = client.right, h = client.bottom;
  QVBitmap display, target;
  display.Create(w, h, 32);
  UCVOffscreenAutoLock lock;
  if (image) lock.Lock(image, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      UCPointD page;
      view.WindowToPagePointD(page, x, y);
      uint32_t v = kQvShotBack;
      const UCPointD at = image ? toImage(page) : UCPointD();
      if (image && at.x >= 0 && at.y >= 0 && at.x < image->GetWidth() && at.y < image->GetHeight()) {
        image->MoveCursor(static_cast<int>(at.x), static_cast<int>(at.y));
        uint32_t f = 0;
        if (const unsigned char *q = image->GetCurrentAddress()) std::memcpy(&f, q, 4);
        v = (f >> 24) >= 128 ? (f | 0xFF000000u) : 0xFFFFFFFFu;
      }
      std::memcpy(display.GetBaseAddress() + y * display.GetRowBytes() + 4 * x, &v, 4);
    }
  target.Copy(display);
  if (t) t->DrawFrame(&display, target);
  target.DrawGDI(dc, 0, 0, w, h, 0, 0, w, h);
  EndPaint(window, &ps);
}

// View: a page view with EndShot(handler), which lets go of what the test left running.
template <class View>
struct QvTransformShotPage {
  QVTestMain main;
  CPageDocHandler *handler = new CPageDocHandler;
  QVPageDocument *page = new QVPageDocument;
  View view;
  QvTransformShotPage() {
    QVPageInfo info;
    info.SetBaseResolution(600);
    info.SetUnit(0);
    info.SetPageSize(UCLength(360, 0, 600), UCLength(260, 0, 600));
    page->CreateNewPage(info, 0);
    handler->SetDocument(page);
    const RECT r{20, 20, 900, 700};
    view.Create(nullptr, &r);
    view.AttachDocHandler(handler);
  }
  ~QvTransformShotPage() {
    view.EndShot(handler);
    view.DetachDocHandler();
    if (view.IsCreated()) view.Close();
    handler->Release();
  }
};

// The screen point of a page point of the view.
inline POINT QvScreenOf(CPageView &view, double px, double py) {
  UCPointD w;
  view.PageToWindowPointD(w, px, py);
  POINT p{static_cast<int>(w.x), static_cast<int>(w.y)};
  ClientToScreen(view, &p);
  return p;
}
