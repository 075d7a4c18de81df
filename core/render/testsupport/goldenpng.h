// Display bitmaps as golden pictures.
#pragma once

#include <QImage>

#include "core/render/qvbitmap.h"
#include "platform/win/testsupport/goldenimage.h"

// An 8-, 24- or 32-bit display bitmap as a picture (8-bit as gray levels, the fourth byte dropped).
inline QImage qvPictureOf(const QVBitmap &b) {
  QImage out(b.GetWidth(), b.GetHeight(), QImage::Format_RGB32);
  for (int y = 0; y < b.GetHeight(); ++y)
    for (int x = 0; x < b.GetWidth(); ++x) {
      const unsigned char *p = b.GetBaseAddress() + y * b.GetRowBytes() + x * (b.GetBitCount() / 8);
      out.setPixel(x, y, b.GetBitCount() == 8 ? qRgb(p[0], p[0], p[0]) : qRgb(p[2], p[1], p[0]));
    }
  return out;
}
