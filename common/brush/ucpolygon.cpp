/*
 * Turns outlines into horizontal pixel spans and hands them to a pixel mixer or writes them
 * straight into the image. Rectangles and ellipses are first made into vertex lists; these and
 * other polygons go through Scan, while triangles have a shorter loop of their own. For each row
 * of each image block, FindCrossings collects where the edges meet a sample line, and the fill
 * rule pairs those crossings into spans. The antialiased rule gathers four sample lines per row
 * into a coverage buffer before drawing. Spans are cut to the current block, so a shape that
 * covers several blocks is drawn in pieces.
 */
#include "common/brush/ucpolygon.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/mixer/ucfastpixelmixer.h"
#include "common/mixer/ucvoffpixelmixer.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Points into the vertex list and does not copy it, so the list must not change while edges are in
// use.
struct Edge {
  const tagPOINTD *p;
  const tagPOINTD *q;
  int up;  // the first end lies above the second
};

// Room for the crossings of one scan line plus the 256th, which stops the call.
struct Crossings {
  double x[UCPolygon::kMaxCrossings];
  // sign[i] belongs to x[i], so a sort that still needs the signs must move both arrays together.
  int sign[UCPolygon::kMaxCrossings];
  int count;
};

// The modulo joins the last vertex to the first, so n vertices give n edges. The array must have
// room for all n.
int BuildEdges(const UCPolyVertex *v, Edge *edges) {
  const int n = v->Num();
  for (int i = 0; i < n; ++i) {
    const tagPOINTD *p = &(*v)[i];
    const tagPOINTD *q = &(*v)[(i + 1) % n];
    edges[i] = Edge{p, q, p->y < q->y ? 1 : 0};
  }
  return n;
}

// false on the 256th crossing.
bool FindCrossings(const Edge *edges, int n, double s, Crossings &c, int limit = UCPolygon::kMaxCrossings + 1) {
  c.count = 0;
  for (int i = 0; i < n && c.count < limit; ++i) {
    const tagPOINTD &p = *edges[i].p, &q = *edges[i].q;
    // A horizontal edge has no single crossing and would divide by zero below; its neighbours
    // supply the crossings at its ends.
    if (p.y == q.y) continue;
    const tagPOINTD &lo = p.y < q.y ? p : q, &hi = p.y < q.y ? q : p;
    // Both ends of an edge count, so a line exactly through a vertex gets a crossing from each
    // sloping edge that meets there.
    if (s < lo.y || s > hi.y) continue;
    double x;
    // At a vertex the stored x is taken unchanged, so edges that share it report exactly equal
    // positions, which the callers compare with ==.
    if (s == p.y)
      x = p.x;
    else if (s == q.y)
      x = q.x;
    else
      x = lo.x + (hi.x - lo.x) * (s - lo.y) / (hi.y - lo.y);
    if (c.count == UCPolygon::kMaxCrossings) return false;
    c.x[c.count] = x;
    c.sign[c.count] = edges[i].up ? 1 : -1;
    ++c.count;
  }
  return true;
}

double Frac(double v) { return v - std::trunc(v); }

void AddSaturated(unsigned char &b, int v) { b = static_cast<unsigned char>(std::min(255, b + v)); }

}  // namespace

// Rounds outward, so x from -0.5 to 3.2 gives 0 - 1 = -1 on the left and 4 on the right; a plain
// cast would turn -0.5 into 0.
void UCPolyVertex::PolygonBox(tagRECT *rect) const {
  const int n = Num();
  if (n == 0) return;
  double l = m_points[0].x, t = m_points[0].y, r = l, b = t;
  for (int i = 1; i < n; ++i) {
    l = std::min(l, m_points[i].x);
    r = std::max(r, m_points[i].x);
    t = std::min(t, m_points[i].y);
    b = std::max(b, m_points[i].y);
  }
  rect->left = static_cast<LONG>(std::floor(l));
  rect->top = static_cast<LONG>(std::floor(t));
  rect->right = static_cast<LONG>(std::ceil(r));
  rect->bottom = static_cast<LONG>(std::ceil(b));
}

// Shared loop behind the polygon calls. Only kFill reads fill and works without a mixer; the other
// rules ignore it and may pass null. A polygon with fewer than three vertices, or one whose box
// misses the image, returns 0 and leaves rect untouched.
int UCPolygon::Scan(tagRECT *rect, UCVOffscreen *dst, const UCPolyVertex *v, Rule rule, const FillInfo *fill) {
  if (rule != kFill && !HasMixer()) return 0;
  const int n = v->Num();
  if (n < 3) return 0;
  tagRECT b;
  v->PolygonBox(&b);
  // The box excludes its right and bottom edges, while spans include their last pixel. A crossing
  // at exactly 4.0 paints pixel 4, so the box has to end at 5.
  UCRect box(b.left, b.top, b.right + 1, b.bottom + 1);
  const UCRect whole = dst->GetRect();
  if (!box.IntersectRect(&box, &whole)) return 0;

  UCTArray<Edge> edgeStore;
  edgeStore.SetSize(n);
  Edge *edges = edgeStore.GetData();
  BuildEdges(v, edges);

  if (m_pMixer && rule != kFill)
    m_pMixer->SetCloneLeftTopOffset(UCPoint(box.Width() / 2, box.Height() / 2));
  const tagPOINT origin{box.left, box.top};

  Crossings c;
  // Holds one row of a block up to 256 pixels wide, plus a byte for the spill that
  // OverSamplingXLineBuffer writes at index x1 - x0.
  unsigned char coverage[258];
  UCBlockGetter blocks(dst, UCRect(box.left, box.top, box.right + 1, box.bottom + 1), 1);
  UCRect piece;
  while (blocks.GetNextBlock(piece)) {
    for (int y = piece.top; y < piece.bottom; ++y) {
      if (rule == kAntialias) {
        std::memset(coverage, 0, static_cast<size_t>(std::min(piece.Width() + 1, 257)));
        bool any = false;
        for (int k = 0; k < 4; ++k) {
          // The four sample lines lie at 0.125, 0.375, 0.625 and 0.875 of the row, so vertices on
          // whole, half or quarter coordinates never fall on one.
          if (!FindCrossings(edges, n, y + 0.125 + 0.25 * k, c)) return 0;
          if (c.count == 0 || (c.count & 1)) continue;
          std::sort(c.x, c.x + c.count);
          for (int i = 0; i + 1 < c.count; i += 2) {
            if (c.x[i] == c.x[i + 1]) continue;
            // The span is cut to the block first, because OverSamplingXLineBuffer rejects one that
            // starts outside it. A span that began in the block to the left thus continues from
            // piece.left.
            const double lo = std::max(c.x[i], static_cast<double>(piece.left));
            const double hi = std::min(c.x[i + 1], static_cast<double>(piece.right));
            if (lo < hi && OverSamplingXLineBuffer(coverage, piece.left, piece.right, 4, lo, hi)) any = true;
          }
        }
        // Stops at piece.right - 1, which leaves the spill byte undrawn.
        if (any) DrawXLineBuffer(dst, coverage, piece.left, piece.right - 1, y, origin);
        continue;
      }
      // One sample line per row decides the whole row. The 0.125 offset keeps it off vertices with
      // whole coordinates, where two edges would report the same point.
      if (!FindCrossings(edges, n, y + 0.125, c)) return 0;
      if (c.count == 0 || (c.count & 1)) continue;
      if (rule == kNonZero) {
        // Neighbours change places only when strictly greater, so equal positions keep edge order.
        for (int i = 1; i < c.count; ++i)
          for (int j = i; j > 0 && c.x[j - 1] > c.x[j]; --j) {
            std::swap(c.x[j - 1], c.x[j]);
            std::swap(c.sign[j - 1], c.sign[j]);
          }
        // The running sum of signs is nonzero inside the shape. Two nested outlines running the
        // same way give signs 1, 1, -1, -1 and sums 1, 2, 1, so the inner part is filled; the
        // even-odd rule would leave it empty.
        int winding = 0;
        for (int j = 0; j + 1 < c.count; ++j) {
          winding += c.sign[j];
          // The sign is added before this test, so a zero-width gap still counts toward the
          // winding.
          if (c.x[j] == c.x[j + 1] || winding == 0) continue;
          const int xs = std::max(static_cast<int>(c.x[j]), piece.left);
          const int xe = std::min(static_cast<int>(c.x[j + 1]), piece.right - 1);
          if (xs <= xe) DrawXLine(dst, xs, xe, y, origin);
        }
        continue;
      }
      std::sort(c.x, c.x + c.count);
      for (int i = 0; i + 1 < c.count; i += 2) {
        // Equal crossings enclose nothing, but the inclusive ends below would still paint one
        // pixel.
        if (c.x[i] == c.x[i + 1]) continue;
        // Both ends are truncated and included: crossings at 2.5 and 5.5 paint pixels 2 to 5.
        const int xs = std::max(static_cast<int>(c.x[i]), piece.left);
        const int xe = std::min(static_cast<int>(c.x[i + 1]), piece.right - 1);
        if (xs > xe) continue;
        if (rule == kFill)
          FillLineRowForPolygon(dst, xs, xe, y, fill->colour, fill->mode, fill->mask, fill->maskOffsetX, fill->level);
        else
          DrawXLine(dst, xs, xe, y, origin);
      }
    }
  }
  if (rect) *rect = box;
  return 1;
}

int UCPolygon::DrawPolygon(tagRECT *rect, UCVOffscreen *dst, const UCPolyVertex *v) {
  return Scan(rect, dst, v, kEvenOdd, nullptr);
}

int UCPolygon::DrawPolygonNonZero(tagRECT *rect, UCVOffscreen *dst, const UCPolyVertex *v) {
  return Scan(rect, dst, v, kNonZero, nullptr);
}

int UCPolygon::DrawPolygonAA(tagRECT *rect, UCVOffscreen *dst, const UCPolyVertex *v) {
  return Scan(rect, dst, v, kAntialias, nullptr);
}

int UCPolygon::FillPolygon(tagRECT *rect, UCVOffscreen *dst, const UCPolyVertex *v, uint32_t colour, int mode,
                           UCVOffscreen *mask, int maskOffsetX, int level) {
  // The null mixer is never used, since kFill writes through FillLineRowForPolygon.
  UCPolygon none(nullptr);
  const FillInfo fill{colour, mode, mask, maskOffsetX, level};
  return none.Scan(rect, dst, v, kFill, &fill);
}

// Same sampling as the one-line rules in Scan, with the edges held on the stack. Three edges
// cannot overflow Crossings, so the result of FindCrossings is not checked.
int UCPolygon::DrawTriangle(tagRECT *rect, UCVOffscreen *dst, const TTrianglePos *tri) {
  if (!HasMixer()) return 0;
  const tagPOINTD *p = tri->pos;
  int minX = static_cast<int>(p[0].x), maxX = minX, minY = static_cast<int>(p[0].y), maxY = minY;
  double fl = p[0].x, ft = p[0].y, fr = fl, fb = ft;
  for (int i = 1; i < 3; ++i) {
    minX = std::min(minX, static_cast<int>(p[i].x));
    maxX = std::max(maxX, static_cast<int>(p[i].x));
    minY = std::min(minY, static_cast<int>(p[i].y));
    maxY = std::max(maxY, static_cast<int>(p[i].y));
    fl = std::min(fl, p[i].x);
    fr = std::max(fr, p[i].x);
    ft = std::min(ft, p[i].y);
    fb = std::max(fb, p[i].y);
  }
  const int w = dst->GetWidth(), h = dst->GetHeight();
  // This test must come before the clamping, which would otherwise pull a triangle lying outside
  // the image onto its border.
  if (minX >= w || maxX < 0 || minY >= h || maxY < 0) return 0;
  minX = std::clamp(minX, 0, w - 1);
  maxX = std::clamp(maxX, 0, w - 1);
  minY = std::clamp(minY, 0, h - 1);
  maxY = std::clamp(maxY, 0, h - 1);
  const Edge edges[3] = {{&p[0], &p[1], p[0].y < p[1].y}, {&p[1], &p[2], p[1].y < p[2].y}, {&p[2], &p[0], p[2].y < p[0].y}};
  // Taken from the unclamped corners, so the origin given to the mixer and the reported rect may
  // lie partly outside the image, unlike the clipped box of Scan.
  const UCRect fbox(static_cast<int>(std::floor(fl)), static_cast<int>(std::floor(ft)), static_cast<int>(std::ceil(fr)),
                    static_cast<int>(std::ceil(fb)));
  if (m_pMixer) m_pMixer->SetCloneLeftTopOffset(UCPoint(fbox.Width() / 2, fbox.Height() / 2));
  const tagPOINT origin{fbox.left, fbox.top};
  Crossings c;
  UCBlockGetter blocks(dst, UCRect(minX, minY, maxX + 1, maxY + 1), 1);
  UCRect piece;
  while (blocks.GetNextBlock(piece)) {
    for (int y = piece.top; y < piece.bottom; ++y) {
      FindCrossings(edges, 3, y + 0.125, c);
      // A row is drawn only with two distinct crossings. They come in edge order, not sorted,
      // hence the min and max below.
      if (c.count != 2 || c.x[0] == c.x[1]) continue;
      const int xs = std::max(static_cast<int>(std::min(c.x[0], c.x[1])), piece.left);
      const int xe = std::min(static_cast<int>(std::max(c.x[0], c.x[1])), piece.right - 1);
      if (xs <= xe) DrawXLine(dst, xs, xe, y, origin);
    }
  }
  if (rect) *rect = fbox;
  return 1;
}

// Turns the four corners about the rectangle's own centre and then moves them to (cx, cy). They
// are added in order around the outline, as the edges are built between neighbours in the list.
int UCPolygon::DrawRect(tagRECT *rect, UCVOffscreen *dst, double cx, double cy, double width, double height,
                        double angle, int antialias) {
  const double c = std::cos(angle), s = std::sin(angle);
  const double corners[4][2] = {
      {-width / 2, -height / 2}, {width / 2, -height / 2}, {width / 2, height / 2}, {-width / 2, height / 2}};
  UCPolyVertex v;
  for (const auto &k : corners) v.Add(k[0] * c - k[1] * s + cx, k[0] * s + k[1] * c + cy);
  return antialias ? DrawPolygonAA(rect, dst, &v) : DrawPolygon(rect, dst, &v);
}

int UCPolygon::DrawEllipse(tagRECT *rect, UCVOffscreen *dst, double cx, double cy, double width, double height,
                           double angle, int antialias) {
  const double rx = width * 0.5, ry = height * 0.5;
  // About one vertex per 4 pixels of the circumference of a circle with the larger half axis. A
  // half axis of 100 gives 157; the limits keep small ellipses round and bound the edge count for
  // large ones.
  const int n = std::clamp(static_cast<int>(std::max(rx, ry) * 2 * kPi * 0.25), 32, 512);
  const double c = std::cos(angle), s = std::sin(angle);
  UCPolyVertex v;
  for (int i = 0; i < n; ++i) {
    // t stops one step short of a full turn, because the outline closes itself and a repeated
    // first vertex would add an empty edge.
    const double t = static_cast<double>(i) / n * 2 * kPi;
    const double x = rx * std::cos(t), y = ry * std::sin(t);
    v.Add(x * c - y * s + cx, x * s + y * c + cy);
  }
  return antialias ? DrawPolygonAA(rect, dst, &v) : DrawPolygon(rect, dst, &v);
}

int UCPolygon::DrawEllipse(tagRECT *rect, UCVOffscreen *dst, double cx, double cy, double radius, int antialias) {
  const int n = std::clamp(static_cast<int>(radius * 2 * kPi * 0.25), 32, 512);
  UCPolyVertex v;
  for (int i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / n * 2 * kPi;
    v.Add(cx + radius * std::cos(t), cy + radius * std::sin(t));
  }
  return antialias ? DrawPolygonAA(rect, dst, &v) : DrawPolygon(rect, dst, &v);
}

// x0 and x1 are both included and may come in either order. The span is cut to the image width; a
// row or span wholly outside returns 0.
int UCPolygon::DrawXLine(UCVOffscreen *dst, int x0, int x1, int y, const tagPOINT &origin) {
  if (y < 0 || y >= dst->GetHeight() || !HasMixer()) return 0;
  if (x0 > x1) std::swap(x0, x1);
  if (x1 < 0 || x0 >= dst->GetWidth()) return 0;
  x0 = std::max(x0, 0);
  x1 = std::min(x1, dst->GetWidth() - 1);
  // The fast mixer takes precedence when set, and receives neither the mask nor the origin.
  if (m_pFast)
    m_pFast->DoLineRow(x0, x1, y, nullptr);
  else
    m_pMixer->DoLineRow(x0, x1, y, m_pMask, nullptr, UCPoint(origin.x, origin.y));
  return 1;
}

// coverage[0] belongs to pixel x0. Unlike DrawXLine, this does not cut x0 and x1, because moving
// x0 would break that pairing; the caller passes columns inside the image.
int UCPolygon::DrawXLineBuffer(UCVOffscreen *dst, const unsigned char *coverage, int x0, int x1, int y,
                               const tagPOINT &origin) {
  if (y < 0 || y >= dst->GetHeight() || !HasMixer()) return 0;
  if (m_pFast)
    m_pFast->DoLineRow(x0, x1, y, coverage);
  else
    m_pMixer->DoLineRowBuffer(coverage, x0, x1, y, m_pMask, nullptr, UCPoint(origin.x, origin.y));
  return 1;
}

int UCPolygon::OverSamplingXLineBuffer(unsigned char *coverage, int x0, int x1, int lines, double a, double b) {
  // The full share of one sample line: for 4 lines, 64. Four full lines add up to 256, which
  // AddSaturated holds at 255.
  const int unit = static_cast<int>(255.0 / lines + 0.5);
  const double lo = std::min(a, b), hi = std::max(a, b);
  const int i0 = static_cast<int>(lo);
  int i1 = static_cast<int>(hi);
  if (i0 < x0 || i0 >= x1) return 0;
  // A span that runs past the block ends at index x1 - x0, so the buffer needs one byte more than
  // the block is wide.
  i1 = std::min(i1, x1);
  // Within a single pixel only the covered width counts: 2.25 to 2.75 adds 32 of 64. The general
  // case below would add the two end shares separately to the same byte.
  if (i0 == i1) {
    AddSaturated(coverage[i0 - x0], static_cast<int>((Frac(hi) - Frac(lo)) * unit));
    return 1;
  }
  // For 2.25 to 5.5 with a unit of 64, pixel 2 gets 64 - 16 = 48, pixel 5 gets 32, and pixels 3
  // and 4 get 64 each.
  AddSaturated(coverage[i0 - x0], unit - static_cast<int>(Frac(lo) * unit));
  AddSaturated(coverage[i1 - x0], static_cast<int>(Frac(hi) * unit));
  for (int i = i0 + 1; i < i1; ++i) AddSaturated(coverage[i - x0], unit);
  return 1;
}

int UCPolygon::FillLineRowForPolygon(UCVOffscreen *dst, int x0, int x1, int y, uint32_t colour, int mode,
                                     UCVOffscreen *mask, int maskOffsetX, int level) {
  if (y < 0 || y >= dst->GetHeight()) return 0;
  if (x0 > x1) std::swap(x0, x1);
  if (x1 < 0 || x0 >= dst->GetWidth()) return 0;
  x0 = std::max(x0, 0);
  x1 = std::min(x1, dst->GetWidth() - 1);
  // The fill call below takes no y, so the cursor has to be on this row first.
  dst->MoveCursor(x0, y);
  // Picks the row of 16 thresholds for y, repeating every 16 rows; the check above keeps y from
  // being negative. From level 255 up no dither is passed.
  const unsigned char *dither = level >= 255 ? nullptr : UCVOffscreen::cbDitherTable256 + (y % 16) * 16;
  dst->FillLineRowForPolygon(x0, x1, colour, mode, mask, maskOffsetX, dither, level);
  return 1;
}
