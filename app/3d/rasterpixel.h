// Pixel writers of the rasterizer, by target depth; the loops choose one per span, not per pixel.
#pragma once

#include <cstdint>
#include <cstring>

#include "app/3d/raster.h"

// The current colour in the target's form, as rectangles, lines and flat fills write it.
struct RasterPen {
  explicit RasterPen(const RasterState &s) : bits(s.bits), color(s.color), value8(s.value8), value16(s.value16) {}

  void Put(uint8_t *row, int32_t x) const {
    switch (bits) {
      case 8: row[x] = value8; break;
      case 16: std::memcpy(row + 2 * x, &value16, 2); break;
      case 24: PutBGR(row + 3 * x); break;
      default: std::memcpy(row + 4 * x, &color, 4); break;
    }
  }

  // Columns a to b inclusive.
  void Run(uint8_t *row, int32_t a, int32_t b) const {
    switch (bits) {
      case 8: std::memset(row + a, value8, size_t(b - a + 1)); break;
      case 16:
        for (int32_t x = a; x <= b; ++x) std::memcpy(row + 2 * x, &value16, 2);
        break;
      case 24:
        for (int32_t x = a; x <= b; ++x) PutBGR(row + 3 * x);
        break;
      default: {
        auto *p = reinterpret_cast<uint32_t *>(row) + a;
        for (int32_t n = b - a + 1; n > 0; --n) *p++ = color;
        break;
      }
    }
  }

  void PutBGR(uint8_t *p) const {
    p[0] = uint8_t(color);
    p[1] = uint8_t(color >> 8);
    p[2] = uint8_t(color >> 16);
  }

  int32_t bits;
  uint32_t color;
  uint8_t value8;
  uint16_t value16;
};

// x rounded to the nearest integer, halves away from zero.
inline int32_t RasterNearest(float x) {
  const double d = x;
  return d >= 0 ? int32_t(d + 0.5) : -int32_t(-d + 0.5);
}

// Blue, green and red written at column x of a target of BITS (8 takes the grey value instead of the three).
template <int BITS>
inline void RasterPutColor(uint8_t *row, int32_t x, uint32_t grey, uint32_t b, uint32_t g, uint32_t r) {
  if constexpr (BITS == 8) {
    row[x] = uint8_t(grey);
  } else if constexpr (BITS == 16) {
    const uint16_t v = RasterPack565(b & 0xff, g & 0xff, r & 0xff);
    std::memcpy(row + 2 * x, &v, 2);
  } else if constexpr (BITS == 24) {
    uint8_t *p = row + 3 * x;
    p[0] = uint8_t(b);
    p[1] = uint8_t(g);
    p[2] = uint8_t(r);
  } else {
    uint8_t *p = row + 4 * x;
    p[0] = uint8_t(b);
    p[1] = uint8_t(g);
    p[2] = uint8_t(r);
    p[3] = 255;
  }
}
