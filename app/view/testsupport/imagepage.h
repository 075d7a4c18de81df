// The fixture page of the screen-image pictures: 512 x 512 pixels, a gray layer with shapes across the
// block edges and an ink layer with an uneven mark, so that turns and mirrors show.
#pragma once

#include <QImage>
#include <cstring>

#include "app/view/testsupport/renderpage.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/qvrasterv3layer.h"

// The view rectangle of the base image as a picture.
inline QImage BaseImagePicture(RenderView &view) {
  UCRect v;
  view.GetViewRect(v, 1);
  const QVBitmap &b = *view.GetBaseImage();
  QImage out(v.Width(), v.Height(), QImage::Format_RGB32);
  for (int y = 0; y < v.Height(); ++y)
    for (int x = 0; x < v.Width(); ++x) {
      uint32_t p;
      std::memcpy(&p, b.GetBaseAddress() + (v.top + y) * b.GetRowBytes() + (v.left + x) * 4, 4);
      out.setPixel(x, y, qRgb((p >> 16) & 255, (p >> 8) & 255, p & 255));
    }
  return out;
}

inline void Paint(QVLayer *layer, const UCRect &r, uint32_t colour) {
  UCVOffscreen *image = layer->GetOffscreenImage();
  UCVOffscreenAutoLock lock(image, 1);
  image->RectFill(r, 0, colour);
}

// The view shows 520 x 520.
struct ImagePage : RenderPage {
  explicit ImagePage(int client = 520)
      : RenderPage(512, 512, client + GetSystemMetrics(SM_CXVSCROLL), client + GetSystemMetrics(SM_CYHSCROLL)) {
    view.pattern = 0;
    QVLayer *gray = page->CreateNewLayer(512, 512, 8, 600, "gray", QVKIND_RASTER_V3, 1);
    QVLayer *ink = page->CreateNewLayer(512, 512, 1, 600, "ink", QVKIND_RASTER_V3, 1);
    gray->SetMonoTraceType(static_cast<int>(QVTRACE_GRAY), -1);
    page->InsertLayer(gray, -1, 0);
    page->InsertLayer(ink, -1, 1);
    Paint(gray, UCRect(40, 200, 470, 300), 0xFF606060);
    Paint(gray, UCRect(200, 20, 300, 490), 0xFFB0B0B0);
    Paint(ink, UCRect(60, 40, 120, 400), 0xFF000000);
    Paint(ink, UCRect(60, 40, 300, 90), 0xFF000000);
    Paint(ink, UCRect(60, 180, 220, 220), 0xFF000000);
    for (int k = 0; k < 512; k += 24) Paint(ink, UCRect(k, 500, k + 8, 508), 0xFF000000);
  }
  // Shows the whole page at the geometry, centred.
  void Place(int s, int rs, int degrees = 0, int h = 0, int v = 0) {
    view.Show(s, rs, degrees, h, v);
    UCRect r;
    view.GetViewRect(r, 1);
    const UCSize &e = view.GetExtentSize();
    view.ScrollTo(view.GetPageOffset().x + e.cx / 2 - r.Width() / 2, view.GetPageOffset().y + e.cy / 2 - r.Height() / 2);
    Settle();
  }
  // The same, rendered at once.
  void Render(int s, int rs, int degrees = 0, int h = 0, int v = 0) {
    Place(s, rs, degrees, h, v);
    view.SetProgressiveRender(0);
    view.OnPaint(nullptr, nullptr);
    ASSERT_EQ(view.GetPendingBlocks().GetSize(), 0);
  }
};

