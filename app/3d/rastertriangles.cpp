/*
 * Turns triangles into horizontal spans. Each drawing function packs its arguments into vertices
 * and gives SetUp a matching pair: an edge walker and a span filler for the same attributes. The
 * walkers record the leftmost and rightmost point of every row they touch in the shared edge
 * table, and the filler then reads the rows from there. Without active depth the calls drop to the
 * variants without z, and the built-in texel turns textured calls into shaded ones.
 */
#include <cstdlib>
#include <utility>

#include "app/3d/raster.h"

namespace {

// Which attributes a walker carries.
enum : unsigned { kDepth = 1, kColor = 2, kTexture = 4 };

template <unsigned KIND>
void Copy(RasterEdgeSide &side, int32_t x, const RasterVertex &a) {
  side.x = x;
  if constexpr ((KIND & kDepth) != 0) side.z = a.z;
  if constexpr ((KIND & kColor) != 0) {
    side.b = a.b;
    side.g = a.g;
    side.r = a.r;
  }
  if constexpr ((KIND & kTexture) != 0) {
    side.u = a.u;
    side.v = a.v;
  }
}

// The right mark is x - INSET: flat and undepthed walks leave the right edge's own pixel out.
template <unsigned KIND, int INSET>
inline void Mark(RasterEdgeRow &row, int32_t x, const RasterVertex &a) {
  // Both tests can succeed for one point, which is how an emptied row gets its two ends. With
  // INSET 1 a row touched only at x 10 ends up with left 10 and right 9, an empty span. The
  // comparisons are strict, so on a tie the attributes of the edge walked first stay.
  if (x < row.left.x) Copy<KIND>(row.left, x, a);
  if (x - INSET > row.right.x) Copy<KIND>(row.right, x - INSET, a);
}

// a + t * (b - a) on the attributes of KIND.
template <unsigned KIND>
void Lerp(RasterVertex &a, const RasterVertex &b, float t) {
  if constexpr ((KIND & kDepth) != 0) a.z = a.z + t * (b.z - a.z);
  if constexpr ((KIND & kColor) != 0) {
    a.b = a.b + t * (b.b - a.b);
    a.g = a.g + t * (b.g - a.g);
    a.r = a.r + t * (b.r - a.r);
  }
  if constexpr ((KIND & kTexture) != 0) {
    a.u = a.u + t * (b.u - a.u);
    a.v = a.v + t * (b.v - a.v);
  }
}

// The per-step increments (b - a) / n on the attributes of KIND.
template <unsigned KIND>
RasterVertex Steps(const RasterVertex &a, const RasterVertex &b, int32_t n) {
  // Attributes outside KIND stay zero. n must be at least 1; the walkers return before this for an
  // edge without length.
  RasterVertex d{};
  const float f = float(n);
  if constexpr ((KIND & kDepth) != 0) d.z = (b.z - a.z) / f;
  if constexpr ((KIND & kColor) != 0) {
    d.b = (b.b - a.b) / f;
    d.g = (b.g - a.g) / f;
    d.r = (b.r - a.r) / f;
  }
  if constexpr ((KIND & kTexture) != 0) {
    d.u = (b.u - a.u) / f;
    d.v = (b.v - a.v) / f;
  }
  return d;
}

template <unsigned KIND>
inline void Advance(RasterVertex &a, const RasterVertex &d) {
  if constexpr ((KIND & kDepth) != 0) a.z += d.z;
  if constexpr ((KIND & kColor) != 0) {
    a.b += d.b;
    a.g += d.g;
    a.r += d.r;
  }
  if constexpr ((KIND & kTexture) != 0) {
    a.u += d.u;
    a.v += d.v;
  }
}

// x where the edge from (x, y) to (xo, yo) meets row boundary: integers, product first, truncating.
int32_t XAtRow(int32_t x, int32_t y, int32_t xo, int32_t yo, int32_t boundary) {
  // From (10, -3) to (0, 4) at row 0 this gives 10 + (-30 / 7) = 6, while starting from the other
  // end gives 5, so the order of the end points matters. y and yo must differ, which holds because
  // callers ask only for a boundary the edge crosses.
  return static_cast<int32_t>(x + int64_t(xo - x) * (boundary - y) / (yo - y));
}

// Walkers without depth step whole rows; the attributes keep vertex a's values at the first walked row.
template <unsigned KIND>
void WalkRows(RasterVertex a, RasterVertex b) {
  RasterState &s = RasterGetState();
  // Expects a to be the upper vertex, as SetUp's sorting provides; an edge with no rows to walk is
  // dropped further down.
  if ((a.y < 0 && b.y < 0) || (a.y > s.lastRow && b.y > s.lastRow)) return;
  int32_t x0 = a.x, y0 = a.y, x1 = b.x, y1 = b.y;
  if (y0 < 0) {
    x0 = XAtRow(x0, y0, x1, y1, 0);
    y0 = 0;
  }
  if (y1 > s.lastRow) {
    x1 = XAtRow(x1, y1, x0, y0, s.lastRow);
    y1 = s.lastRow;
  }
  const int32_t dy = y1 - y0, adx = std::abs(x1 - x0), sign = x1 >= x0 ? 1 : -1;
  // q is the whole-pixel step per row and r the rest, spread by the error term. For (0, 0) to (10,
  // 3), q is 2 and r is 2, and rows 0 to 2 are marked at x 0, 3 and 5. Dividing by dy + 1 keeps r
  // no larger than dy, so one correction per row is enough to bring the error back to zero or
  // above.
  const int32_t q = dy >= 1 ? adx / (dy + 1) : 0;
  const int32_t r = dy >= 1 ? adx - q * (dy + 1) : adx;
  if (dy <= 0) return;
  const RasterVertex d = Steps<KIND>(a, b, dy);
  int32_t error = dy / 2, x = x0;
  RasterVertex at = a;
  // Row y1 is left to the edge that starts there, so the two short edges do not both mark the
  // middle vertex's row.
  for (int32_t y = y0; y < y1; ++y) {
    Mark<KIND, 1>(s.edges.rows[y], x, at);
    x += sign * q;
    error -= r;
    if (error < 0) {
      error += dy;
      x += sign;
    }
    Advance<KIND>(at, d);
  }
}

// Walkers with depth follow the edge's Bresenham line; the last pixel of the edge is not walked.
template <unsigned KIND, int INSET>
void WalkBresenham(RasterVertex a, RasterVertex b) {
  RasterState &s = RasterGetState();
  if (a.y > b.y) std::swap(a, b);
  if (a.y > s.lastRow || b.y < 0) return;
  if (a.y < 0) {
    // The fraction and the new x both need the old a.y, so a.y is set last. From y -2 to y 6 t is
    // 0.25, and the attributes move a quarter of the way to b.
    const float t = float(-a.y) / float(b.y - a.y);
    a.x = XAtRow(a.x, a.y, b.x, b.y, 0);
    Lerp<KIND>(a, b, t);
    a.y = 0;
  }
  // The clip goes to s.height, one past lastRow, because the row loop stops before b.y; clipping
  // to lastRow would leave the bottom row unmarked.
  if (b.y > s.height) {
    const float t = float(s.height - b.y) / float(a.y - b.y);
    b.x = XAtRow(b.x, b.y, a.x, a.y, s.height);
    Lerp<KIND>(b, a, t);
    b.y = s.height;
  }
  const int32_t dy = b.y - a.y, adx = std::abs(b.x - a.x), sign = a.x < b.x ? 1 : -1;
  RasterVertex at = a;
  if (dy >= adx) {
    // Here adx is zero too, so the edge is a single point and Steps would divide by zero.
    // Horizontal edges with some width take the other branch.
    if (dy == 0) return;
    const RasterVertex d = Steps<KIND>(a, b, dy);
    int32_t error = dy / 2, x = a.x;
    for (int32_t y = a.y; y < b.y; ++y) {
      Mark<KIND, INSET>(s.edges.rows[y], x, at);
      error -= adx;
      if (error < 0) {
        error += dy;
        x += sign;
      }
      Advance<KIND>(at, d);
    }
  } else {
    const RasterVertex d = Steps<KIND>(a, b, adx);
    int32_t error = adx / 2, y = a.y;
    // Marks every pixel, since a shallow edge can have several in one row and Mark needs both
    // extremes. For (0, 0) to (6, 2) row 0 gets x 0 to 1, row 1 gets 2 to 4 and row 2 gets 5.
    for (int32_t x = a.x; x != b.x; x += sign) {
      Mark<KIND, INSET>(s.edges.rows[y], x, at);
      error -= dy;
      if (error < 0) {
        error += adx;
        ++y;
      }
      Advance<KIND>(at, d);
    }
  }
}

// The limits are inclusive. One vertex outside them makes SetUp drop the whole triangle rather
// than clip it.
bool InRange(const RasterVertex &v) {
  return v.x >= -RASTER_MAX_COORD && v.x <= RASTER_MAX_COORD && v.y >= -RASTER_MAX_COORD && v.y <= RASTER_MAX_COORD;
}

// Orders the vertices by y, empties the rows the triangle covers, walks its edges and fills its spans.
void SetUp(RasterVertex v0, RasterVertex v1, RasterVertex v2, void (*edge)(RasterVertex, RasterVertex),
           void (*spans)(int32_t, int32_t)) {
  RasterState &s = RasterGetState();
  if (s.pixels == nullptr || !InRange(v0) || !InRange(v1) || !InRange(v2)) return;
  // Three compare-and-swap steps sort any order: y values 5, 3, 1 become 3, 5, 1, then 3, 1, 5,
  // then 1, 3, 5.
  if (v0.y > v1.y) std::swap(v0, v1);
  if (v1.y > v2.y) std::swap(v1, v2);
  if (v0.y > v1.y) std::swap(v0, v1);
  if (v2.y < 0 || v0.y >= s.height) return;
  const int32_t first = v0.y > 0 ? v0.y : 0;
  const int32_t last = v2.y < s.lastRow ? v2.y : s.lastRow;
  for (int32_t y = first; y <= last; ++y) {
    // Mark only ever widens a row, so marks left by an earlier triangle would leak into this one.
    // The old attributes may stay, because Mark writes them together with x.
    s.edges.rows[y].left.x = RASTER_EMPTY_LEFT;
    s.edges.rows[y].right.x = RASTER_EMPTY_RIGHT;
  }
  if (v1.y >= 0) edge(v0, v1);
  if (v1.y <= s.lastRow) edge(v1, v2);
  // The long edge covers the full height, opposite the two short ones. It comes last, so where it
  // meets them at the same x their attributes are kept.
  edge(v0, v2);
  spans(first, last);
}

RasterVertex Vertex(int32_t x, int32_t y, float z = 0.0f) { return {x, y, z, 0, 0, 0, 0, 0}; }

RasterVertex Vertex(int32_t x, int32_t y, float z, uint32_t c, float u = 0.0f, float v = 0.0f) {
  // Blue is the low byte and the top byte is dropped: 0xff204080 gives blue 128, green 64 and red
  // 32.
  return {x, y, z, float(c & 0xff), float((c >> 8) & 0xff), float((c >> 16) & 0xff), u, v};
}

// Compares addresses, not texels: a caller's own all-white texture still takes the textured path.
bool BuiltinTexture() { return RasterGetState().texture == RasterBuiltinTexel(); }

}  // namespace

void RasterEdgeFlat(RasterVertex a, RasterVertex b) { WalkRows<0>(a, b); }
void RasterEdgeShaded(RasterVertex a, RasterVertex b) { WalkRows<kColor>(a, b); }
void RasterEdgeTextured(RasterVertex a, RasterVertex b) { WalkRows<kColor | kTexture>(a, b); }
// Depth alone keeps the inset of one pixel. The shaded and textured depth walkers use 0 and so
// include the right edge's own pixel.
void RasterEdgeFlatDepth(RasterVertex a, RasterVertex b) { WalkBresenham<kDepth, 1>(a, b); }
void RasterEdgeShadedDepth(RasterVertex a, RasterVertex b) { WalkBresenham<kDepth | kColor, 0>(a, b); }
void RasterEdgeTexturedDepth(RasterVertex a, RasterVertex b) { WalkBresenham<kDepth | kColor | kTexture, 0>(a, b); }

void RasterTriangleFlat(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  SetUp(Vertex(x0, y0), Vertex(x1, y1), Vertex(x2, y2), RasterEdgeFlat, RasterSpansFlat);
}

void RasterTriangleShaded(int32_t x0, int32_t y0, uint32_t c0, int32_t x1, int32_t y1, uint32_t c1, int32_t x2,
                          int32_t y2, uint32_t c2) {
  SetUp(Vertex(x0, y0, 0, c0), Vertex(x1, y1, 0, c1), Vertex(x2, y2, 0, c2), RasterEdgeShaded, RasterSpansShaded);
}

void RasterTriangleTextured(int32_t x0, int32_t y0, uint32_t c0, float u0, float v0, int32_t x1, int32_t y1,
                            uint32_t c1, float u1, float v1, int32_t x2, int32_t y2, uint32_t c2, float u2,
                            float v2) {
  if (BuiltinTexture()) {
    RasterTriangleShaded(x0, y0, c0, x1, y1, c1, x2, y2, c2);
    return;
  }
  SetUp(Vertex(x0, y0, 0, c0, u0, v0), Vertex(x1, y1, 0, c1, u1, v1), Vertex(x2, y2, 0, c2, u2, v2),
        RasterEdgeTextured, RasterSpansTextured);
}

void RasterDrawTriangle(int32_t x0, int32_t y0, float z0, int32_t x1, int32_t y1, float z1, int32_t x2, int32_t y2,
                        float z2) {
  if (!RasterGetState().depthActive) {
    RasterTriangleFlat(x0, y0, x1, y1, x2, y2);
    return;
  }
  SetUp(Vertex(x0, y0, z0), Vertex(x1, y1, z1), Vertex(x2, y2, z2), RasterEdgeFlatDepth, RasterSpansFlatDepth);
}

void RasterDrawShadedTriangle(int32_t x0, int32_t y0, float z0, uint32_t c0, int32_t x1, int32_t y1, float z1,
                              uint32_t c1, int32_t x2, int32_t y2, float z2, uint32_t c2) {
  if (!RasterGetState().depthActive) {
    RasterTriangleShaded(x0, y0, c0, x1, y1, c1, x2, y2, c2);
    return;
  }
  SetUp(Vertex(x0, y0, z0, c0), Vertex(x1, y1, z1, c1), Vertex(x2, y2, z2, c2), RasterEdgeShadedDepth,
        RasterSpansShadedDepth);
}

void RasterDrawTexturedTriangle(int32_t x0, int32_t y0, float z0, uint32_t c0, float u0, float v0, int32_t x1,
                                int32_t y1, float z1, uint32_t c1, float u1, float v1, int32_t x2, int32_t y2,
                                float z2, uint32_t c2, float u2, float v2) {
  const RasterState &s = RasterGetState();
  if (!s.depthActive) {
    RasterTriangleTextured(x0, y0, c0, u0, v0, x1, y1, c1, u1, v1, x2, y2, c2, u2, v2);
    return;
  }
  // Tested after depthActive because RasterTriangleTextured makes the same check for the path
  // without depth.
  if (BuiltinTexture()) {
    RasterDrawShadedTriangle(x0, y0, z0, c0, x1, y1, z1, c1, x2, y2, z2, c2);
    return;
  }
  // A texel table changes only the span filler; the edges are walked the same way with or without
  // it.
  SetUp(Vertex(x0, y0, z0, c0, u0, v0), Vertex(x1, y1, z1, c1, u1, v1), Vertex(x2, y2, z2, c2, u2, v2),
        RasterEdgeTexturedDepth, s.texelTable != nullptr ? RasterSpansTexturedDepthTable : RasterSpansTexturedDepth);
}
