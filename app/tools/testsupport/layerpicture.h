// A raster layer's pixels as colours and as a picture on white, whatever its bit count.
#pragma once

#include <QImage>
#include <cstdint>

#include "common/geometry/ucrect.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "core/layers/qvlayer.h"

inline uint32_t LayerColor(QVLayer *layer, int x, int y) {
  UCVOffscreen *im = layer->GetOffscreenImage();
  UCVOffscreenAutoLock lock(im, 0);
  int count = 0;
  im->GetSpan(x, y, count);
  return im->GetColor();
}

// Ink darkens; 1 and 8 bits hold the ink's density.
inline QImage LayerPicture(QVLayer *layer, const UCRect &r) {
  QImage out(r.Width(), r.Height(), QImage::Format_RGB32);
  const int bits = layer->GetBitCount();
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) {
      const uint32_t c = LayerColor(layer, x, y);
      uint32_t rgb;
      if (bits == 32) {
        const uint32_t a = c >> 24;
        auto over = [a](uint32_t v) { return (v * a + 255 * (255 - a)) / 255; };
        rgb = over(c >> 16 & 0xFF) << 16 | over(c >> 8 & 0xFF) << 8 | over(c & 0xFF);
      } else {
        const uint32_t grey = bits == 1 ? (c ? 0 : 255) : 255 - (c & 0xFF);
        rgb = grey * 0x010101u;
      }
      out.setPixel(x - r.left, y - r.top, 0xFF000000u | rgb);
    }
  return out;
}
