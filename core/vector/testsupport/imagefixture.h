// Small tiled images for the raster-facing vector tests, with raw pixel access by depth.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"

struct QvTestImageDel {
  void operator()(UCVOffscreen *p) const { UCVOffscreen::DeleteOffscreen(p); }
};
using QvTestImage = std::unique_ptr<UCVOffscreen, QvTestImageDel>;

inline QvTestImage QvNewTestImage(int bits, int w = 256, int h = 256, double dpi = 600) {
  static const bool ready = [] {
    ucGetVirtualMemory()->Create(64u << 20, static_cast<const char *>(nullptr), 0);
    return true;
  }();
  (void)ready;
  QvTestImage im(UCVOffscreen::CreateOffscreen(bits));
  im->Create(ucGetVirtualMemory(), w, h, dpi);
  return im;
}

// The pixel as its raw value: a bit, a 2-bit field, a byte, or the bytes of a wider pixel packed
// little-end first (16 bits: density, value; 32 bits: blue, green, red, alpha).
inline void QvPutRaw(UCVOffscreen *im, int x, int y, uint32_t v) {
  UCVOffscreenAutoLock lock(im, 1);
  im->MoveCursor(x, y);
  unsigned char *p = im->GetCurrentAddress();
  const int bits = im->GetBitCount();
  if (bits == 1) {
    const int s = 7 - (x & 7);
    *p = static_cast<unsigned char>((*p & ~(1 << s)) | ((v & 1) << s));
  } else if (bits == 2) {
    const int s = 6 - 2 * (x & 3);
    *p = static_cast<unsigned char>((*p & ~(3 << s)) | ((v & 3) << s));
  } else {
    for (int k = 0; k < bits / 8; ++k) p[k] = static_cast<unsigned char>(v >> (8 * k));
  }
}

inline uint32_t QvGetRaw(UCVOffscreen *im, int x, int y) {
  UCVOffscreenAutoLock lock(im, 0);
  im->MoveCursor(x, y);
  const unsigned char *p = im->GetCurrentAddress();
  if (!p) return 0xDEADBEEF;
  const int bits = im->GetBitCount();
  if (bits == 1) return (*p >> (7 - (x & 7))) & 1;
  if (bits == 2) return (*p >> (6 - 2 * (x & 3))) & 3;
  uint32_t v = 0;
  for (int k = 0; k < bits / 8; ++k) v |= uint32_t(p[k]) << (8 * k);
  return v;
}

// Sets every pixel of the picture whose character is not a space; row r at y0 + r.
inline void QvDrawPicture(UCVOffscreen *im, int x0, int y0, const std::vector<const char *> &rows, uint32_t v) {
  for (size_t r = 0; r < rows.size(); ++r)
    for (int c = 0; rows[r][c]; ++c)
      if (rows[r][c] != ' ') QvPutRaw(im, x0 + c, y0 + static_cast<int>(r), v);
}
