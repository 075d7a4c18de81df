/*
 * Fills axis-aligned rectangles and draws one-pixel lines into the target held by the shared
 * RasterState, with or without a depth test. Rectangles are clipped to the target and written row
 * by row. RasterDrawLine clips the ends with RasterClipLine, then passes them to a flat or a depth
 * walk, which share WalkLine and differ in the plot callback. Those two walks do not clip, so ends
 * given to them directly must already lie on the target.
 */
#include <cstdlib>
#include <utility>

#include "app/3d/raster.h"
#include "app/3d/rasterpixel.h"

namespace {

// Clips one axis of a rectangle to 0..last and orders it; false when nothing is left.
bool ClipSpan(int32_t &a, int32_t &b, int32_t last) {
  // Both ends past the same side leave nothing. Ends past opposite sides cover the whole axis:
  // with last = 9, the pair 15, -3 becomes 0, 9.
  if ((a < 0 && b < 0) || (a > last && b > last)) return false;
  a = a < 0 ? 0 : (a > last ? last : a);
  b = b < 0 ? 0 : (b > last ? last : b);
  if (a > b) std::swap(a, b);
  return true;
}

bool InRange(int32_t v) { return v >= -RASTER_MAX_COORD && v <= RASTER_MAX_COORD; }

// Moves end (p, q, z) onto p = boundary along the line to (po, qo, zo): q in integers, product first.
void MoveEnd(int32_t &p, int32_t &q, float &z, int32_t po, int32_t qo, float zo, int32_t boundary) {
  // p must change last, since q and z both use its old value. From (-10, 0) towards (10, 5),
  // boundary 0 gives q = 10 * 5 / 20 = 2, the fraction dropped.
  q = static_cast<int32_t>(q + int64_t(boundary - p) * (qo - q) / (po - p));
  z = z + (zo - z) * float(boundary - p) / float(po - p);
  p = boundary;
}

// One boundary of the clip: below (sign -1) or above (sign +1) the boundary is outside.
bool ClipStep(int32_t &p0, int32_t &q0, float &z0, int32_t &p1, int32_t &q1, float &z1, int32_t boundary, int sign) {
  const bool out0 = sign < 0 ? p0 < boundary : p0 > boundary;
  const bool out1 = sign < 0 ? p1 < boundary : p1 > boundary;
  if (out0 && out1) return false;
  // At most one end moves; the other is on the inner side, so the divisor po - p in MoveEnd cannot
  // be zero.
  if (out0) MoveEnd(p0, q0, z0, p1, q1, z1, boundary);
  if (out1) MoveEnd(p1, q1, z1, p0, q0, z0, boundary);
  return true;
}

// The Bresenham walk of both line kinds; plot(x, y, z) draws one point.
template <typename Plot>
void WalkLine(int32_t x0, int32_t y0, float z0, int32_t x1, int32_t y1, float z1, Plot plot) {
  if (x1 < x0) {
    std::swap(x0, x1);
    std::swap(y0, y1);
    std::swap(z0, z1);
  }
  const int32_t dx = x1 - x0, ady = std::abs(y1 - y0), step = y1 < y0 ? -1 : 1;
  int32_t x = x0, y = y0;
  float z = z0;
  if (dx >= ady) {
    const float dz = dx != 0 ? (z1 - z0) / float(dx) : 0.0f;
    // Starting at half centres the steps: (0, 0) to (4, 2) plots (0, 0), (1, 0), (2, 1), (3, 1),
    // (4, 2).
    int32_t error = dx / 2;
    for (int32_t i = 0; i <= dx; ++i) {
      plot(x, y, z);
      error -= ady;
      if (error < 0) {
        error += dx;
        y += step;
      }
      ++x;
      z += dz;
    }
  } else {
    // ady exceeds dx here, so it is at least 1 and needs no zero test.
    const float dz = (z1 - z0) / float(ady);
    int32_t error = ady / 2;
    for (int32_t i = 0; i <= ady; ++i) {
      plot(x, y, z);
      error -= dx;
      if (error < 0) {
        error += ady;
        ++x;
      }
      y += step;
      z += dz;
    }
  }
}

}  // namespace

void RasterFillRectFlat(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  const RasterState &s = RasterGetState();
  if (s.pixels == nullptr || !ClipSpan(x0, x1, s.lastColumn) || !ClipSpan(y0, y1, s.lastRow)) return;
  const RasterPen pen(s);
  for (int32_t y = y0; y <= y1; ++y) pen.Run(s.pixels + size_t(y) * size_t(s.pitch), x0, x1);
}

void RasterFillRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, float z) {
  const RasterState &s = RasterGetState();
  if (!s.depthTestOn || s.depth == nullptr) {
    RasterFillRectFlat(x0, y0, x1, y1);
    return;
  }
  if (s.pixels == nullptr || !ClipSpan(x0, x1, s.lastColumn) || !ClipSpan(y0, y1, s.lastRow)) return;
  const RasterPen pen(s);
  for (int32_t y = y0; y <= y1; ++y) {
    uint8_t *row = s.pixels + size_t(y) * size_t(s.pitch);
    float *cells = s.depth + size_t(y) * size_t(s.width);
    for (int32_t x = x0; x <= x1; ++x) {
      // Equal depth passes, so a later rectangle at the same z covers an earlier one.
      if (z <= cells[x]) {
        cells[x] = z;
        pen.Put(row, x);
      }
    }
  }
}

int RasterClipLine(int32_t *x0, int32_t *y0, float *z0, int32_t *x1, int32_t *y1, float *z1) {
  const RasterState &s = RasterGetState();
  // The y steps swap the coordinates' roles and move x towards the other, already clipped end, so
  // x stays in range. On a 0 result the caller's ends may already have been changed.
  return ClipStep(*x0, *y0, *z0, *x1, *y1, *z1, 0, -1) && ClipStep(*x0, *y0, *z0, *x1, *y1, *z1, s.lastColumn, 1) &&
                 ClipStep(*y0, *x0, *z0, *y1, *x1, *z1, 0, -1) && ClipStep(*y0, *x0, *z0, *y1, *x1, *z1, s.lastRow, 1)
             ? 1
             : 0;
}

void RasterLineFlat(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  const RasterState &s = RasterGetState();
  const RasterPen pen(s);
  WalkLine(x0, y0, 0.0f, x1, y1, 0.0f,
           [&](int32_t x, int32_t y, float) { pen.Put(s.pixels + size_t(y) * size_t(s.pitch), x); });
}

void RasterLineDepth(int32_t x0, int32_t y0, float z0, int32_t x1, int32_t y1, float z1) {
  const RasterState &s = RasterGetState();
  const RasterPen pen(s);
  WalkLine(x0, y0, z0, x1, y1, z1, [&](int32_t x, int32_t y, float z) {
    float &cell = s.depth[size_t(y) * size_t(s.width) + size_t(x)];
    if (z <= cell) {
      cell = z;
      pen.Put(s.pixels + size_t(y) * size_t(s.pitch), x);
    }
  });
}

void RasterDrawLine(int32_t x0, int32_t y0, float z0, int32_t x1, int32_t y1, float z1) {
  const RasterState &s = RasterGetState();
  // Bounds the differences taken while clipping to twice RASTER_MAX_COORD; a line with an end
  // beyond the limit is dropped whole.
  if (s.pixels == nullptr || !InRange(x0) || !InRange(y0) || !InRange(x1) || !InRange(y1)) return;
  if (!RasterClipLine(&x0, &y0, &z0, &x1, &y1, &z1)) return;
  if (s.depthActive)
    RasterLineDepth(x0, y0, z0, x1, y1, z1);
  else
    RasterLineFlat(x0, y0, x1, y1);
}
