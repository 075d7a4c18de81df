/*
 * Fills polygons and ellipses by turning each shape into horizontal spans, row by row. Both
 * polygon fills first get the paintable area from PolygonWindow, then send their spans through
 * PolygonSpan, which cuts them to that area, and finish with PolygonHorizontalEdges. TrueArcFill
 * works out its own clip limits but ends in the same span fill, FillLineRowForPolygon, while
 * ArcFill paints through FillLineRow. Transparency, clip mode, clip rectangle and clip mask are
 * read from the image, so they must be set before the call.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "common/base/ucexception.h"
#include "common/offscreen/ucoffscreen.h"
#include "common/offscreen/ucoffscreen_p.h"
#include "common/offscreen/ucoffscreencursor.h"

// The window of the polygon fills, right and bottom exclusive: the part of the image the clip mask
// covers (the whole image without one), cut to the clip rectangle in clip mode 1. 0 when the fill paints
// nothing at all.
int UCOffscreen::PolygonWindow(RECT &window) {
  if (!ucOffscreenReady(this)) return 0;
  if (m_transparency == 0 || (GetBitCount() == 1 && m_transparency < 127)) return 0;
  window = RECT{0, 0, GetWidth(), GetHeight()};
  if (m_clipMode == 2) {
    if (!ucOffscreenReady(m_clipMask)) return 0;
    // The mask's size is converted to image pixels because the window is in image coordinates.
    // Afterwards points[0], ww and wh describe the shared area: at a scale of 1, a 4x1 mask with
    // origin (2, 0) on an 8x2 image leaves columns 2 to 5 of row 0.
    const int mw = ClipMaskToOffscreen(m_clipMask->GetWidth()), mh = ClipMaskToOffscreen(m_clipMask->GetHeight());
    const RECT rects[2] = {{0, 0, GetWidth(), GetHeight()}, {0, 0, mw, mh}};
    POINT points[2] = {{m_clipOriginX, m_clipOriginY}, {0, 0}};
    int ww = mw, wh = mh;
    if (!CalcSafetyArea(rects, points, 2, ww, wh)) return 0;
    window = RECT{points[0].x, points[0].y, points[0].x + ww, points[0].y + wh};
  } else if (m_clipMode == 1) {
    window.left = std::max(window.left, m_clipRect.left);
    window.top = std::max(window.top, m_clipRect.top);
    window.right = std::min(window.right, m_clipRect.right);
    window.bottom = std::min(window.bottom, m_clipRect.bottom);
  }
  return window.left < window.right && window.top < window.bottom;
}

// Paints x0 .. x1 (inclusive) of row y, cut to the window, through the span fill.
void UCOffscreen::PolygonSpan(const RECT &window, int y, int x0, int x1) {
  if (y < window.top || y >= window.bottom) return;
  x0 = std::max<int>(x0, window.left);
  // x1 is inclusive and window.right is not, hence the - 1. The cut must come before the cursors
  // are made, so that image and mask cursor both start on the pixel of the cut x0.
  x1 = std::min<int>(x1, window.right - 1);
  if (x0 > x1) return;
  UCOffscreenCursor cursor(this, x0, y);
  UCOffscreenCursor maskCursor = cursor;
  if (m_clipMode == 2) maskCursor = UCOffscreenCursor(m_clipMask, OffscreenToClipMaskX(x0), OffscreenToClipMaskY(y));
  const RECT unused = {0, 0, 0, 0};
  FillLineRowForPolygon(x0, x1, cursor, maskCursor, unused, unused);
}

// Paints the flat edges, both end points included. The modulo joins the last point to the first; a
// single point is joined to itself and paints one pixel. FillPolygon depends on this pass for a
// flat bottom, because its row scan leaves out the lowest row of each edge.
void UCOffscreen::PolygonHorizontalEdges(const POINT *points, int count, const RECT &window) {
  for (int i = 0; i < count; ++i) {
    const POINT &a = points[i];
    const POINT &b = points[(i + 1) % count];
    if (a.y == b.y) PolygonSpan(window, a.y, std::min(a.x, b.x), std::max(a.x, b.x));
  }
}

// Even-odd scanline fill: on each row the crossings are sorted and painted in pairs, so the
// outline may be concave or cross itself, and areas enclosed twice stay empty.
void UCOffscreen::FillPolygon(const POINT *points, int count) {
  RECT window;
  if (!points || count <= 0 || !PolygonWindow(window)) return;
  struct Edge {
    // Crossing on the current row. It is moved by step once per row, so it is right only if no row
    // between top and bottom is skipped.
    double x;
    int top;
    int bottom;
    double step;
  };
  std::vector<Edge> edges;
  std::vector<double> crossings;
  try {
    // An edge gives at most one entry here and one crossing per row, so this room is enough and
    // later inserts need no new memory.
    edges.reserve(static_cast<size_t>(count));
    crossings.reserve(static_cast<size_t>(count));
  } catch (const std::bad_alloc &) {
    ucThrowError(ERROR_NOT_ENOUGH_MEMORY, UC_ALERT_SYSTEM_ERROR);
  }
  for (int i = 0; i < count; ++i) {
    const POINT &a = points[i];
    const POINT &b = points[(i + 1) % count];
    if (a.y == b.y) continue;
    const POINT &upper = a.y < b.y ? a : b;
    const POINT &lower = a.y < b.y ? b : a;
    // Both differences change sign together when a and b are swapped, so the slope is the same
    // whichever end is the upper one.
    edges.push_back(Edge{static_cast<double>(upper.x), upper.y, lower.y,
                         static_cast<double>(a.x - b.x) / static_cast<double>(a.y - b.y)});
  }
  std::stable_sort(edges.begin(), edges.end(), [](const Edge &l, const Edge &r) { return l.top < r.top; });
  if (!edges.empty()) {
    // Starts at the topmost edge even if the window begins lower, since x has to be stepped
    // through the rows above; PolygonSpan drops their spans.
    for (int row = edges.front().top;; ++row) {
      crossings.clear();
      for (Edge &e : edges) {
        // The bottom row is excluded so that a vertex where one edge ends and the next goes on
        // downwards counts once. Counting it twice would break the pairing.
        if (e.top > row || row >= e.bottom) continue;
        crossings.insert(std::upper_bound(crossings.begin(), crossings.end(), e.x), e.x);
        e.x += e.step;
      }
      // The outline is closed, so there is no gap between its top and bottom rows; the first row
      // without crossings lies below the shape.
      if (crossings.empty()) break;
      for (size_t k = 0; k + 1 < crossings.size(); k += 2)
        PolygonSpan(window, row, static_cast<int>(crossings[k] + 0.5), static_cast<int>(crossings[k + 1] + 0.5));
    }
  }
  PolygonHorizontalEdges(points, count, window);
}

// Paints one span per row, from the smallest to the largest edge position, so dents and inner
// holes of a shape that is not convex are filled as well.
void UCOffscreen::FillPolygonConvex(const POINT *points, int count) {
  RECT window;
  if (!points || count <= 0 || !PolygonWindow(window)) return;
  int first = points[0].y, last = points[0].y;
  for (int i = 1; i < count; ++i) {
    first = std::min<int>(first, points[i].y);
    last = std::max<int>(last, points[i].y);
  }
  first = std::max<int>(first, window.top);
  last = std::min<int>(last, window.bottom - 1);
  struct Edge {
    POINT upper, lower;
    bool yMajor;
    int straight, diagonal, error, xStep;
    int x, y;
    // Moves one pixel along the longer axis. The sign of error decides whether the shorter axis
    // moves too, so a steep edge gains a row with every step and a shallow one may stay on its
    // row.
    void Step() {
      if (yMajor) {
        ++y;
        if (error >= 0) {
          x += xStep;
          error += diagonal;
        } else {
          error += straight;
        }
      } else {
        x += xStep;
        if (error >= 0) {
          ++y;
          error += diagonal;
        } else {
          error += straight;
        }
      }
    }
  };
  std::vector<Edge> edges;
  try {
    edges.reserve(static_cast<size_t>(count));
  } catch (const std::bad_alloc &) {
    ucThrowError(ERROR_NOT_ENOUGH_MEMORY, UC_ALERT_SYSTEM_ERROR);
  }
  for (int i = 0; i < count && first <= last; ++i) {
    const POINT &a = points[i];
    const POINT &b = points[(i + 1) % count];
    if (a.y == b.y) continue;
    Edge e;
    e.upper = a.y < b.y ? a : b;
    e.lower = a.y < b.y ? b : a;
    if (e.lower.y < first || e.upper.y > last) continue;
    const int adx = std::abs(e.lower.x - e.upper.x), ady = e.lower.y - e.upper.y;
    e.yMajor = ady >= adx;
    const int major = e.yMajor ? ady : adx, minor = e.yMajor ? adx : ady;
    // For an edge from (0, 0) to (5, 2), straight is 4, diagonal -6 and error starts at -1.
    // Stepping then visits (1, 0), (2, 1), (3, 1), (4, 2) and (5, 2).
    e.straight = 2 * minor;
    e.diagonal = 2 * minor - 2 * major;
    e.error = 2 * minor - major;
    e.xStep = e.lower.x > e.upper.x ? 1 : -1;
    e.x = e.upper.x;
    e.y = e.upper.y;
    // Bresenham reaches each row within major steps; the bound only guards against a wrong state.
    for (int guard = 0; e.y < first && guard <= major + 1; ++guard) e.Step();
    edges.push_back(e);
  }
  for (int row = first; row <= last; ++row) {
    int lo = 0, hi = 0;
    bool any = false;
    for (Edge &e : edges) {
      // Both end rows of an edge count here, unlike in FillPolygon; taking a minimum and maximum
      // needs no even number of crossings.
      if (e.y > row || e.lower.y < row) continue;
      // A shallow edge arrives on its last row before it reaches its end point: from (0, 0) to (5,
      // 2) it enters row 2 at x 4. Taking the vertex itself gives 5, so the corner is not lost.
      const int x = row == e.upper.y ? e.upper.x : row == e.lower.y ? e.lower.x : e.x;
      lo = any ? std::min(lo, x) : x;
      hi = any ? std::max(hi, x) : x;
      any = true;
      if (e.yMajor) {
        e.Step();
      } else {
        const int limit = std::abs(e.lower.x - e.upper.x) + 1;
        for (int guard = 0; e.y == row && guard <= limit; ++guard) e.Step();
      }
    }
    if (any) PolygonSpan(window, row, lo, hi);
  }
  PolygonHorizontalEdges(points, count, window);
}

// Walks one eighth of a circle that has the larger radius and scales it down along the shorter
// axis. Parts outside the image are cut off, not refused.
void UCOffscreen::ArcFill(int left, int top, int right, int bottom) {
  if (!m_rowBufferAddress || !ucOffscreenReady(this)) return;
  const RECT box = {std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
  if (box.right < 0 || box.bottom < 0 || box.left >= GetWidth() || box.top >= GetHeight()) return;
  const int64_t rx = std::abs(static_cast<int64_t>(right) - left) / 2;
  const int64_t ry = std::abs(static_cast<int64_t>(bottom) - top) / 2;
  // With both radii below 2^30, products such as xc * ry stay below 2^60 and fit 64 bits.
  if (rx >= (int64_t{1} << 30) || ry >= (int64_t{1} << 30)) return;
  const int cx = static_cast<int>(left + rx), cy = static_cast<int>(top + ry);
  auto row = [&](int64_t half, int64_t y) {
    if (y < 0 || y >= GetHeight()) return;
    FillLineRow(static_cast<int>(std::max<int64_t>(cx - half, INT32_MIN)),
                static_cast<int>(std::min<int64_t>(cx + half, INT32_MAX)), static_cast<int>(y));
  };
  const int64_t radius = ry < rx ? rx : ry;
  // Has to come before the loop, which divides by the larger radius; past this point that is at
  // least 1, even if the other is 0.
  if (radius == 0) {
    row(0, cy);
    return;
  }
  int64_t xc = radius, yc = 0, err = radius;
  while (xc >= yc) {
    if (ry < rx) {
      // Scaling can map several steps to one row. With radii 10 and 5, the top row comes up for yc
      // 0 to 4 with half-widths 0 to 4, and the last call leaves the widest span.
      const int64_t fy = xc * ry / rx, gy = yc * ry / rx;
      row(xc, cy - gy);
      row(xc, cy + gy);
      row(yc, cy - fy);
      row(yc, cy + fy);
    } else {
      const int64_t m = xc * rx / ry, o = yc * rx / ry;
      row(m, cy - yc);
      row(m, cy + yc);
      row(o, cy - xc);
      row(o, cy + xc);
    }
    err += 1 - 2 * yc;
    if (err < 0) {
      xc -= 1;
      err += 2 * xc;
    }
    yc += 1;
  }
}

// Paints a circle whose radius is half the width; the height only sets the centre row and how many
// rows are visited. A box that leaves the image or has swapped corners paints nothing.
void UCOffscreen::TrueArcFill(int left, int top, int right, int bottom) {
  if (!m_rowBufferAddress || !ucOffscreenReady(this)) return;
  if (left < 0 || top < 0 || right > GetWidth() || bottom > GetHeight() || left > right || top > bottom) return;
  const int w = right - left, h = bottom - top;
  const int cx = (left + right) / 2;
  const double r = w / 2.0;
  int rowFirst = 0, rowLast = GetHeight() - 1, colFirst = 0, colLast = GetWidth() - 1;
  if (m_clipMode == 1) {
    rowFirst = std::max<int>(rowFirst, m_clipRect.top);
    // The row and column limits are inclusive, while the clip rectangle's bottom and right are
    // not.
    rowLast = std::min<int>(rowLast, m_clipRect.bottom - 1);
    colFirst = std::max<int>(colFirst, m_clipRect.left);
    colLast = std::min<int>(colLast, m_clipRect.right - 1);
  } else if (m_clipMode == 2) {
    if (!ucOffscreenReady(m_clipMask)) return;
    const RECT rects[2] = {{0, 0, GetWidth(), GetHeight()}, {0, 0, m_clipMask->GetWidth(), m_clipMask->GetHeight()}};
    POINT points[2] = {{left, top}, {left - m_clipOriginX, top - m_clipOriginY}};
    int ww = w, wh = h;
    if (!CalcSafetyArea(rects, points, 2, ww, wh)) return;
    rowFirst = std::max(rowFirst, static_cast<int>(points[0].y));
    rowLast = std::min(rowLast, static_cast<int>(points[0].y + wh));
    colFirst = std::max(colFirst, static_cast<int>(points[0].x));
    colLast = std::min(colLast, static_cast<int>(points[0].x + ww));
  }
  UCOffscreenCursor cursor(this, 0, 0);
  UCOffscreenCursor maskCursor = cursor;
  const RECT unused = {0, 0, 0, 0};
  for (int i = 0; i <= h; ++i) {
    const int y = top + i;
    if (y < rowFirst || y > rowLast) continue;
    const int g = h / 2 - i;
    // Rows farther from the centre than the radius, as in a box taller than wide, would give the
    // square root a negative number.
    if (static_cast<double>(g) * g > r * r) continue;
    const double m = std::sqrt(r * r - static_cast<double>(g) * g);
    // For a box from 0 to 4, the row next to the centre has m of about 1.73 and spans columns 0 to
    // 4; colLast then cuts it to 3 on an image 4 wide.
    int x0 = std::max(static_cast<int>(cx - m + 0.5), colFirst);
    int x1 = std::min(static_cast<int>(cx + m + 0.5), colLast);
    if (x0 > x1) continue;
    cursor.MoveCursor(x0, y);
    if (m_clipMode == 2) maskCursor = UCOffscreenCursor(m_clipMask, OffscreenToClipMaskX(x0), OffscreenToClipMaskY(y));
    FillLineRowForPolygon(x0, x1, cursor, maskCursor, unused, unused);
  }
}
