// Raw pixel bits at a position of a locked tiled image, for byte-for-byte comparisons.
#pragma once

#include <cstdint>
#include <cstring>

#include "common/image/ucvoffscreen.h"

// Raw bits of a pixel, so that every bit pattern (a 2-bit 1 too) is compared.
inline uint32_t Raw(UCVOffscreen *img, int x, int y) {
  img->MoveCursor(x, y);
  const unsigned char *p = img->GetCurrentAddress();
  if (!p) return 0xDEAD;
  switch (img->GetBitCount()) {
    case 1: return (*p >> (7 - (x & 7))) & 1;
    case 2: return (*p >> (6 - 2 * (x & 3))) & 3;
    case 8: return *p;
    case 16: return uint32_t(p[0]) | uint32_t(p[1]) << 8;
    case 24: return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
    default: return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
  }
}

inline void PutRaw(UCVOffscreen *img, int x, int y, uint32_t v) {
  img->MoveCursor(x, y);
  unsigned char *p = img->GetCurrentAddress();
  switch (img->GetBitCount()) {
    case 1: *p = static_cast<unsigned char>((*p & ~(1 << (7 - (x & 7)))) | (v & 1) << (7 - (x & 7))); break;
    case 2: *p = static_cast<unsigned char>((*p & ~(3 << (6 - 2 * (x & 3)))) | (v & 3) << (6 - 2 * (x & 3))); break;
    default: std::memcpy(p, &v, size_t(img->GetBitCount() / 8)); break;
  }
}

