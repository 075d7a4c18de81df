/*
 * Fills a polygon row by row: each destination row is intersected with the outline, the crossings
 * are paired into spans, and each span is handed to ScanLineCopy with a source start and a step
 * per pixel. The overloads taking a centre, angle and scale only build four vertices and end in
 * the same row loop. The destination's cursor is shared state: the loop puts it on the row before
 * the copy, which reads the row back from it. With a mixer the whole span is delegated; otherwise
 * pixels are copied here, under the mask if there is one.
 */
#include "common/brush/uctexturemap.h"

#include <algorithm>
#include <cmath>

#include "common/image/ucvoffscreen.h"
#include "common/mixer/ucvoffpixelmask.h"
#include "common/mixer/ucvoffpixelmixer.h"

namespace {

// One point where an edge meets the sampled row: x is the destination column, u and v the source
// position interpolated to it.
struct Crossing {
  double x, u, v;
};

}  // namespace

int UCTexMapVertex::Add(double dx, double dy, double sx, double sy) {
  if (m_nCount >= kMaxVertices) return 0;
  m_v[m_nCount++] = Vertex{dx, dy, sx, sy};
  return 1;
}

int UCTextureMap::Texmap(UCVOffscreen *dst, UCVOffscreen *src, const UCTexMapVertex *v, int crossed) {
  const int n = v->Num();
  if (n < 3) return 0;
  double minY = (*v)[0].dy, maxY = minY;
  for (int i = 1; i < n; ++i) {
    minY = std::min(minY, (*v)[i].dy);
    maxY = std::max(maxY, (*v)[i].dy);
  }
  // An image of height 0 gives last = -1. The max keeps the clamp bounds in order and the loop
  // condition then skips all rows, yet the result is still 1.
  const int last = dst->GetHeight() - 1;
  // Clamping can leave one row for an outline wholly outside the image: with height 100 and a
  // smallest dy of 120 only row 99 is tried, and the edge test below rejects it.
  const int top = std::clamp(static_cast<int>(minY), 0, std::max(last, 0));
  const int bottom = std::clamp(static_cast<int>(maxY), 0, std::max(last, 0));
  const int limit = crossed ? 4 : 2;
  const bool masked = m_pMask && m_pMask->IsEnableMask();
  for (int y = top; y <= bottom && last >= 0; ++y) {
    // Rows are sampled slightly below their top edge, so an outline from 45 to 55 covers rows 45
    // to 54: 45.125 is inside and 55.125 is not.
    const double s = y + 0.125;
    Crossing c[4];
    int count = 0;
    for (int i = 0; i < n && count < limit; ++i) {
      const UCTexMapVertex::Vertex &a = (*v)[i], &b = (*v)[(i + 1) % n];
      // Horizontal edges are left to their neighbours; they would also divide by zero in the
      // interpolation below.
      if (a.dy == b.dy) continue;
      const UCTexMapVertex::Vertex &lo = a.dy < b.dy ? a : b, &hi = a.dy < b.dy ? b : a;
      if (s < lo.dy || s > hi.dy) continue;
      // A row that hits an endpoint takes the vertex's own values, free of rounding from the
      // interpolation.
      if (s == b.dy) {
        c[count++] = Crossing{b.dx, b.sx, b.sy};
      } else if (s == a.dy) {
        c[count++] = Crossing{a.dx, a.sx, a.sy};
      } else {
        const double k = (s - lo.dy) / (hi.dy - lo.dy);
        c[count++] = Crossing{lo.dx + k * (hi.dx - lo.dx), lo.sx + k * (hi.sx - lo.sx), lo.sy + k * (hi.sy - lo.sy)};
      }
    }
    if (count < 2) continue;
    int spans = 1;
    if (count == 4) {
      // Sorted by x, the crossings pair up as inside stretches: 10, 15, 25, 30 fills 10 to 15 and
      // 25 to 30 and leaves the middle alone.
      std::sort(c, c + 4, [](const Crossing &p, const Crossing &q) { return p.x < q.x; });
      spans = 2;
    } else {
      // Three crossings need a limit of 4. If the first two coincide, the third takes the place of
      // the second, so 10, 10, 30 becomes the span from 10 to 30.
      if (count == 3 && c[0].x == c[1].x) c[1] = c[2];
      if (c[1].x < c[0].x) std::swap(c[0], c[1]);
    }
    for (int k = 0; k < spans; ++k) {
      Crossing a = c[2 * k], b = c[2 * k + 1];
      if (a.x == b.x) continue;
      const double du = (b.u - a.u) / (b.x - a.x), dv = (b.v - a.v) / (b.x - a.x);
      // The source position advances with the cut-off part: a span starting at x = -3 with u = 0
      // and du = 1 restarts at x = 0 with u = 3.
      if (a.x < 0) {
        a.u -= a.x * du;
        a.v -= a.x * dv;
        a.x = 0;
      }
      if (b.x > dst->GetWidth()) b.x = dst->GetWidth();
      dst->MoveCursor(static_cast<int>(a.x), y);
      if (masked) m_pMask->MoveCursorY(dst, y);
      ScanLineCopy(dst, static_cast<int>(a.x), static_cast<int>(b.x), src, a.u, a.v, du, dv, m_pMixer, m_pMask);
    }
  }
  return 1;
}

int UCTextureMap::Texmap(UCVOffscreen *dst, int cx, int cy, double angle, double sx, double sy, UCVOffscreen *src,
                         int left, int top, int width, int height) {
  // The corners run around the outline, and the source corners follow in the same order, since
  // neighbouring vertices form the edges. Each corner is scaled about the centre before it is
  // turned; angle is in radians.
  const int hw = width / 2, hh = height / 2;
  const double corners[4][2] = {{double(-hw), double(-hh)}, {double(hw), double(-hh)}, {double(hw), double(hh)},
                                {double(-hw), double(hh)}};
  const double source[4][2] = {{double(left), double(top)},
                               {double(left + width), double(top)},
                               {double(left + width), double(top + height)},
                               {double(left), double(top + height)}};
  const double c = std::cos(angle), s = std::sin(angle);
  UCTexMapVertex v;
  for (int i = 0; i < 4; ++i) {
    const double x = corners[i][0] * sx, y = corners[i][1] * sy;
    v.Add(x * c - y * s + cx, x * s + y * c + cy, source[i][0], source[i][1]);
  }
  return Texmap(dst, src, &v, 0);
}

int UCTextureMap::Texmap(UCVOffscreen *dst, int cx, int cy, double angle, double sx, double sy, UCVOffscreen *src) {
  return Texmap(dst, cx, cy, angle, sx, sy, src, 0, 0, src->GetWidth(), src->GetHeight());
}

void UCTextureMap::ScanLineCopy(UCVOffscreen *dst, int x0, int x1, UCVOffscreen *src, double u, double v, double du,
                                double dv, UCVOffPixelMixer *mixer, const UCVOffPixelMask *mask) {
  if (mixer) {
    mixer->DoLineRowCopy(x0, x1, src, u, v, du, dv, mask);
    return;
  }
  const int y = dst->GetCursorPosY();
  dst->MoveCursor(x0, y);
  // 16.16 fixed point, one source read and one destination write per pixel.
  int32_t fu = static_cast<int32_t>(u * 65536), fv = static_cast<int32_t>(v * 65536);
  const int32_t fdu = static_cast<int32_t>(du * 65536), fdv = static_cast<int32_t>(dv * 65536);
  const bool normal = mask && mask->IsNormalMask(), extended = mask && mask->IsExtensionMask();
  for (int x = x0; x < x1; ++x) {
    src->MoveCursor(fu >> 16, fv >> 16);
    uint32_t colour = src->Get32BitColor();
    fu += fdu;
    fv += fdv;
    bool write = true;
    if (normal) {
      const unsigned m = mask->GetMaskFreeValue(dst, x, y);
      if (m == 0)
        write = false;
      else
        colour = (colour & 0x00FFFFFFu) | (((m * ((colour >> 24) + 1)) >> 8) << 24);
    } else if (extended) {
      // This kind of mask only decides whether the pixel is written; its alpha stays as read.
      write = mask->IsMaskFreeEx(dst, x, y) != 0;
    }
    if (write) dst->Set32BitColor(colour);
    // The cursor advances for skipped pixels too, which keeps it in step with x and the source
    // position.
    dst->NextCursorX();
  }
}
