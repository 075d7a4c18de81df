// The walks that the display bitmap and the blend renderer share: the thick-segment line walk, the convex
// polygon scan and the window-bitmap pixel walk. Each hands positions to a callback and writes nothing.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

#include "common/bitmap/ucbitmap.h"
#include "common/geometry/ucpoint.h"

namespace qvb {

// stamp(x, y) at each of the D + 1 points of the line walk (twice at a single point); an error term of
// exactly 0 steps the minor coordinate.
template <class Stamp>
void WalkSegment(int x0, int y0, int x1, int y1, Stamp &&stamp) {
  const int ax = std::abs(x1 - x0), ay = std::abs(y1 - y0);
  const int sx = (x1 > x0) - (x1 < x0), sy = (y1 > y0) - (y1 < y0);
  const bool yMajor = ay > ax;
  const int D = yMajor ? ay : ax, d = yMajor ? ax : ay;
  if (D == 0) {
    stamp(x0, y0);
    stamp(x0, y0);
    return;
  }
  int err = 2 * d - D, x = x0, y = y0;
  for (int n = 0; n <= D; ++n) {
    stamp(x, y);
    if (err >= 0) {
      (yMajor ? x : y) += yMajor ? sx : sy;
      err += 2 * (d - D);
    } else {
      err += 2 * d;
    }
    (yMajor ? y : x) += yMajor ? sy : sx;
  }
}

// One edge of a convex polygon walked from its upper end with integer error terms.
struct ConvexEdge {
  int ux, uy, lx, ly, x, y, adx, ady, sx, err;
  bool yMajor;
  void Init(const UCPoint &u, const UCPoint &l) {
    ux = u.x, uy = u.y, lx = l.x, ly = l.y, x = ux, y = uy;
    adx = std::abs(lx - ux), ady = ly - uy, sx = (lx > ux) - (lx < ux);
    yMajor = ady >= adx;
    err = yMajor ? 2 * adx - ady : 2 * ady - adx;
  }
  void Step() {
    if (yMajor) {
      ++y;
      if (err >= 0)
        x += sx, err += 2 * adx - 2 * ady;
      else
        err += 2 * adx;
    } else {
      x += sx;
      if (err >= 0)
        ++y, err += 2 * ady - 2 * adx;
      else
        err += 2 * ady;
    }
  }
  // On to the next row; an x-major edge takes several steps, and one past its lower end takes none.
  void Advance() {
    if (y >= ly) {
      ++y;
      return;
    }
    const int row = y;
    while (y == row) Step();
  }
};

// run(y, x, n) for each row run of a convex polygon inside width x height, end excluded, then the
// horizontal edges. Up to 64 edges need no allocation; without memory for more nothing is drawn.
template <class Run>
void ScanConvex(const UCPoint *pt, int count, int width, int height, Run &&run) {
  if (!pt || count < 2) return;
  int minY = pt[0].y, maxY = pt[0].y;
  for (int i = 1; i < count; ++i) minY = std::min<int>(minY, pt[i].y), maxY = std::max<int>(maxY, pt[i].y);
  const int first = std::max(minY, 0), last = std::min(maxY, height - 1);
  ConvexEdge fixed[64];
  std::vector<ConvexEdge> more;
  ConvexEdge *edges = fixed;
  if (count > 64) {
    try {
      more.resize(size_t(count));
    } catch (const std::bad_alloc &) {
      return;
    }
    edges = more.data();
  }
  int n = 0;
  for (int i = 0; i < count; ++i) {
    const UCPoint &a = pt[i], &b = pt[(i + 1) % count];
    if (a.y == b.y) continue;
    const UCPoint &u = b.y < a.y ? b : a, &l = b.y < a.y ? a : b;
    if (l.y < first || u.y > last) continue;
    ConvexEdge &e = edges[n++];
    e.Init(u, l);
    while (e.y < first) e.Advance();
  }
  for (int y = first; y <= last; ++y) {
    bool any = false;
    int lo = 0, hi = 0;
    for (int i = 0; i < n; ++i) {
      ConvexEdge &e = edges[i];
      if (e.y != y || e.ly < y) continue;
      const int x = y == e.uy ? e.ux : y == e.ly ? e.lx : e.x;
      lo = any ? std::min(lo, x) : x;
      hi = any ? std::max(hi, x) : x;
      any = true;
      e.Advance();
    }
    lo = std::max(lo, 0);
    hi = std::min(hi, width);
    if (any && hi > lo) run(y, lo, hi - lo);
  }
  for (int i = 0; i < count; ++i) {
    const UCPoint &a = pt[i], &b = pt[(i + 1) % count];
    if (a.y != b.y || a.y < 0 || a.y >= height) continue;
    const int l = std::max<int>(std::min(a.x, b.x), 0), r = std::min<int>(std::max(a.x, b.x), width);
    if (r > l) run(a.y, l, r - l);
  }
}

// fn(x, y, red, green, blue, alpha) for each pixel of the window bitmap's rectangle (sx, sy, w, h) placed
// at (dx, dy), clipped to [0, width) x [0, height); the bitmap is locked meanwhile and read in image order.
template <class Fn>
void WalkWindowBitmap(UCBitmap &src, int dx, int dy, int sx, int sy, int w, int h, int width, int height, Fn &&fn) {
  if (dx < 0) sx -= dx, w += dx, dx = 0;
  if (dy < 0) sy -= dy, h += dy, dy = 0;
  w = std::min(w, width - dx);
  h = std::min(h, height - dy);
  if (w <= 0 || h <= 0) return;
  src.Lock();
  if (const unsigned char *bits = src.GetBaseAddress()) {
    const int sh = src.GetHeight(), rb = src.GetRowBytes(), px = src.GetBitCount() / 8;
    const int ro = src.GetOffsetByteRed(), go = src.GetOffsetByteGreen(), ao = src.GetOffsetByteAlpha();
    const bool topDown = src.IsTopDown() != 0;
    for (int j = 0; j < h; ++j) {
      const int r = sy + j;
      const unsigned char *row = bits + intptr_t(topDown ? r : sh - 1 - r) * rb;
      for (int i = 0; i < w; ++i) {
        const unsigned char *s = row + (sx + i) * px;
        fn(dx + i, dy + j, s[ro], s[go], s[0], px == 4 ? s[ao] : 255);
      }
    }
  }
  src.Unlock();
}

}  // namespace qvb
