/*
 * Implements the geometry of QVRulerObject: curve sampling, thinning, ellipse axes, moving and
 * turning, vertex order and the stretching of lines across a rectangle. Curves are uniform
 * quadratic B-splines: GetSplinePoints picks three control points for a segment,
 * GetSplineDivideCount sets the number of steps and SplineCalc evaluates them, a chain that
 * RulerFreeToLine runs to make a polyline. Moving, turning and scaling edit the vertices in place,
 * while RulerFreeToLine and RulerLTAdjust return a new object that the caller owns. m_ellipseAxis
 * refers to vertex numbers, so Reverse and RulerLTAdjust remap it when they renumber.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>

#include "common/geometry/ulgeometry.h"
#include "core/documents/qvpageview.h"
#include "core/frames/qvrulerobject.h"
#include "core/frames/qvruler.h"

namespace {
constexpr double kRad = std::numbers::pi / 180.0;

// The angle is in degrees from -180 to 180. Identical points give 0 or a multiple of 180 rather
// than an error.
double Direction(const UCPointD &from, const UCPointD &to) {
  return std::atan2(to.y - from.y, to.x - from.x) / kRad;
}

double Distance(const UCPointD &a, const UCPointD &b) { return std::hypot(b.x - a.x, b.y - a.y); }

UCPointD Mid(const UCPointD &a, const UCPointD &b) { return UCPointD((a.x + b.x) / 2, (a.y + b.y) / 2); }

// The second modulo is for negative i, where C++ leaves a negative remainder: Wrap(-2, 8) is 6. n
// must not be 0.
int Wrap(int i, int n) { return ((i % n) + n) % n; }

// Turns p about c the way the ruler operations do: x toward y for a positive angle on a y-up page.
UCPointD Turn(const UCPointD &p, const UCPointD &c, double cs, double sn) {
  // Turning (105, 5) about (5, 5) by 90 degrees has dx = 100 and dy = 0, which gives (5, 5 - 100)
  // = (5, -95).
  const double dx = p.x - c.x, dy = p.y - c.y;
  return UCPointD(c.x + dx * cs + dy * sn, c.y - dx * sn + dy * cs);
}

// When no crossing is reported, out keeps its old value, so callers have to look at the result
// first.
int Cross(const UCPointD &a, const UCPointD &b, const UCPointD &c, const UCPointD &d, UCPointD &out) {
  double xy[2];
  if (!ulCrossLinePoint(a.x, a.y, b.x, b.y, c.x, c.y, d.x, d.y, xy)) return 0;
  out = UCPointD(xy[0], xy[1]);
  return 1;
}
}  // namespace

// The three weights add up to 1. At t = 0 they are 0.5, 0.5 and 0, the midpoint of p[0] and p[1];
// at t = 1 the point is the midpoint of p[1] and p[2]. The next segment starts at that same
// midpoint, which joins the curve.
void QVRulerObject::SplineCalc(UCPointD &out, const UCPointD p[3], double t) {
  const double a = 0.5 * (1 - t) * (1 - t), b = 0.5 + t - t * t, c = 0.5 * t * t;
  out = UCPointD(a * p[0].x + b * p[1].x + c * p[2].x, a * p[0].y + b * p[1].y + c * p[2].y);
}

void QVRulerObject::SplineCalc(UCPoint &out, const UCPoint p[3], double t) {
  const double a = 0.5 * (1 - t) * (1 - t), b = 0.5 + t - t * t, c = 0.5 * t * t;
  // The casts cut towards zero, so -2.5 becomes -2 while 2.5 becomes 2.
  out = UCPoint(static_cast<int32_t>(a * p[0].x + b * p[1].x + c * p[2].x),
                static_cast<int32_t>(a * p[0].y + b * p[1].y + c * p[2].y));
}

// An open ruler has n - 2 runs of three neighbouring vertices. A closed one wraps round and has a
// segment for each vertex. With fewer than three vertices there is no curve in either case.
int QVRulerObject::GetSplineCount() const {
  const int n = GetVertexCount();
  if (n < 3) return 0;
  return m_closed ? n : n - 2;
}

void QVRulerObject::GetSplinePoints(UCPointD out[3], int segment, QVPageView *view) const {
  const int n = GetVertexCount();
  for (int k = 0; k < 3; ++k) out[k] = view ? GetPoint(Wrap(segment + k, n), view) : GetPoint(Wrap(segment + k, n));
  if (m_closed) return;
  // A segment starts halfway between its first two control points. Mirroring out[1] through the
  // end vertex puts that midpoint on the vertex itself: for (0, 0) and (100, 200) the control
  // point becomes (-100, -200). Without this an open curve would stop short of its ends.
  if (segment == 0) out[0] = UCPointD(2 * out[0].x - out[1].x, 2 * out[0].y - out[1].y);
  // With three vertices segment 0 is also the last one, so both outer points are mirrored; out[1]
  // stays as it was, so the order of the two lines does not matter.
  if (segment == n - 3) out[2] = UCPointD(2 * out[2].x - out[1].x, 2 * out[2].y - out[1].y);
}

void QVRulerObject::GetSplinePoints(UCPointD out[3], int segment) const { GetSplinePoints(out, segment, nullptr); }

namespace {
template <class P>
int DivideCount(const P p[3], double step, int lower, int upper) {
  // Measures the control polygon, which is no shorter than the curve. Converting to double before
  // subtracting keeps differences of integer points from overflowing.
  const double length = std::hypot(double(p[1].x) - p[0].x, double(p[1].y) - p[0].y) +
                        std::hypot(double(p[2].x) - p[1].x, double(p[2].y) - p[1].y);
  int k = static_cast<int>(length / step);
  if (k > upper) k = upper;
  // Applied last, so the lower limit wins if the two contradict each other.
  if (k < lower) k = lower;
  return k;
}
}  // namespace

int QVRulerObject::GetSplineDivideCount(const UCPointD p[3], double step, int lower, int upper) {
  return DivideCount(p, step, lower, upper);
}

int QVRulerObject::GetSplineDivideCount(const UCPoint p[3], double step, int lower, int upper) {
  return DivideCount(p, step, lower, upper);
}

// The caller owns the result in both cases: a clone for kinds other than 1, a new kind 0 ruler for
// curves. It is nullptr if that ruler cannot be created.
QVRulerObject *QVRulerObject::RulerFreeToLine() const {
  if (m_type != 1) return Clone();
  std::unique_ptr<QVRulerObject> line(QVRuler::CreateRulerObject(0));
  if (!line) return nullptr;
  // The steps below begin at j = 1, since a segment starts where the one before it ended. The
  // first segment of an open curve has no predecessor and needs its start added here; a closed
  // curve reaches that point with its last step.
  if (!m_closed && GetVertexCount() > 0) line->AddVertex(GetPoint(0));
  for (int s = 0; s < GetSplineCount(); ++s) {
    UCPointD p[3];
    GetSplinePoints(p, s);
    const int k = GetSplineDivideCount(p, 128, 8, 64);
    for (int j = 1; j <= k; ++j) {
      UCPointD b;
      SplineCalc(b, p, double(j) / k);
      line->AddVertex(b);
    }
  }
  line->SetClosed(m_closed);
  line->CopyLineDrawInfo(*this);
  line->SetWRevision(0);
  // The sampled points are numbered differently from the control vertices, so an axis index would
  // no longer fit.
  line->SetEllipseAxis(-1);
  return line.release();
}

namespace {
// One step of the thinning: 0 drop, 1 replace the last, 2 append.
int SkipStep(const UCPointD &secondLast, const UCPointD &last, const UCPointD &next) {
  // Duplicates have to go first: two equal points have no direction, and atan2 would still return
  // one.
  if (next.x == last.x && next.y == last.y) return 0;
  // A turn of up to 2 degrees extends the current run by moving its end. From (0, 0) and (100, 0)
  // to (200, 1) the turn is about 0.6 degrees, so (200, 1) takes the place of (100, 0).
  return ulDegreeGap(Direction(secondLast, last), Direction(last, next)) <= 2 ? 1 : 2;
}
}  // namespace

// Delivers the vertices in pixels at the given resolution, less the offset, and returns their
// number. Curves keep all their points, because these are control points and dropping one would
// change the shape. Kinds other than 0 and 1 give 0 and an empty list.
int QVRulerObject::GetSkipPoints(int, const UCPoint &offset, double resolution, std::vector<UCPointD> &out) const {
  out.clear();
  if (m_type != 0 && m_type != 1) return 0;
  for (int i = 0; i < GetVertexCount(); ++i) {
    const UCPointD v = GetPoint(i);
    const UCPointD p(v.x * resolution / 9600 - offset.x, v.y * resolution / 9600 - offset.y);
    // A direction needs two points, so the first two are taken without a check.
    if (out.size() < 2 || m_type == 1) {
      out.push_back(p);
      continue;
    }
    const int step = SkipStep(out[out.size() - 2], out.back(), p);
    if (step == 1) out.back() = p;
    if (step == 2) out.push_back(p);
  }
  return static_cast<int>(out.size());
}

// The in-place form keeps whole RULERVERTEX records, so a surviving vertex retains whatever else
// it stores besides its point.
void QVRulerObject::GetSkipPoints(int) {
  if (m_type != 0) return;
  std::vector<RULERVERTEX> kept;
  for (const RULERVERTEX &v : m_vertices) {
    if (kept.size() < 2) {
      kept.push_back(v);
      continue;
    }
    const int step = SkipStep(kept[kept.size() - 2].point, kept.back().point, v.point);
    if (step == 1) kept.back() = v;
    if (step == 2) kept.push_back(v);
  }
  m_vertices = std::move(kept);
}

void QVRulerObject::SetEllipse() {
  const int n = GetVertexCount();
  // Opposite ends lie n / 2 apart and the cross axis n / 4 further on, so the number of vertices
  // must divide by four.
  if (n == 0 || n % 4 != 0) {
    m_ellipseAxis = -1;
    return;
  }
  // The current value picks the form. A valid vertex index keeps an axis between vertices; other
  // values, -1 included, lead to one between edge midpoints, stored as the edge number plus n.
  const bool vertexForm = m_ellipseAxis >= 0 && m_ellipseAxis < n;
  auto end = [&](int i) { return vertexForm ? GetPoint(i % n) : Mid(GetPoint(i % n), GetPoint((i + 1) % n)); };
  int best = 0;
  double bestLength = -1;
  // Beyond half the indices the same pairs come up with their ends exchanged. The strict
  // comparison keeps the first of equally long axes, and squared lengths are enough for comparing.
  for (int i = 0; i < n / 2; ++i) {
    const UCPointD a = end(i), b = end(i + n / 2);
    const double d2 = (b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y);
    if (d2 > bestLength) {
      bestLength = d2;
      best = i;
    }
  }
  m_ellipseAxis = vertexForm ? best : best + n;
}

void QVRulerObject::SetEllipse(int on) {
  if (on == 1)
    SetEllipse();
  else
    m_ellipseAxis = -1;
}

// Fills out[0] and out[1] with the ends of the axis and out[2] and out[3] with those of the cross
// axis. On a return of 0 nothing has been written.
int QVRulerObject::CalcEllipseAxis(UCPointD out[4]) const {
  const int n = GetVertexCount();
  if (n == 0) return 0;
  int e = m_ellipseAxis;
  bool edge = false;
  if (e >= n) {
    e -= n;
    edge = true;
  }
  // With 8 vertices the edge form ends at 15; a stored 16 still leaves 8 after the subtraction and
  // is refused.
  if (e >= n) return 0;
  auto end = [&](int i) {
    i = Wrap(i, n);
    return edge ? Mid(GetPoint(i), GetPoint((i + 1) % n)) : GetPoint(i);
  };
  out[0] = end(e);
  out[1] = end(e + n / 2);
  out[2] = end(e - n / 4);
  out[3] = end(e + n / 4);
  return 1;
}

namespace {
// The centre is the crossing of the axis and the cross axis. Wrap also takes off the n of the edge
// form, so the lines run through vertices in that case too.
int EllipseCentre(const QVRulerObject &r, UCPointD p[4], UCPointD &centre) {
  const int n = r.GetVertexCount();
  const int e = r.GetEllipseAxis();
  const int at[4] = {e, e + n / 2, e - n / 4, e + n / 4};
  for (int k = 0; k < 4; ++k) p[k] = r.GetPoint(Wrap(at[k], n));
  return Cross(p[0], p[1], p[2], p[3], centre);
}
}  // namespace

void QVRulerObject::RotateEllipse(double degrees) {
  const int n = GetVertexCount();
  if (n == 0) return;
  UCPointD p[4], c;
  if (!EllipseCentre(*this, p, c)) return;
  // An axis looks the same after half a turn, so the shorter way is taken: from 0 to 170 degrees
  // the vertices turn by -10.
  double d = degrees - Direction(p[1], p[0]);
  if (d < -90) d += 180;
  if (d > 90) d -= 180;
  for (RULERVERTEX &v : m_vertices) {
    // Angle and distance from the centre are enough to place the vertex again. A positive d turns
    // x towards larger y, the opposite sense to OffsetRotate.
    const double a = (Direction(c, v.point) + d) * kRad, r = Distance(c, v.point);
    v.point = UCPointD(c.x + r * std::cos(a), c.y + r * std::sin(a));
  }
  if (!m_changing) UpdateBoundingBox();
}

void QVRulerObject::RotateEllipse(double degrees, const UCPointD &centre) {
  RotateEllipse(degrees);
  if (GetVertexCount() == 0) return;
  UCPointD p[4], c;
  // The centre is worked out afresh after the turn, and the vertices then move by its distance
  // from the wanted one.
  if (!EllipseCentre(*this, p, c)) return;
  for (RULERVERTEX &v : m_vertices) v.point += UCPointD(centre.x - c.x, centre.y - c.y);
  if (!m_changing) UpdateBoundingBox();
}

void QVRulerObject::OffsetPosition(const UCPointD &offset) {
  for (int i = 0; i < GetVertexCount(); ++i) *GetPointDirect(i) += offset;
  if (!m_initHandle) m_handlePos += offset;
  // The box is refreshed while the bound handles still stand at their old places, an order the
  // move test depends on.
  UpdateBoundingBox();
  if (m_boundHandles)
    for (int k = 0; k < 4; ++k) m_boundHandles[k].point += offset;
}

void QVRulerObject::OffsetRotate(double degrees, const UCPointD &centre, int update) {
  const double cs = std::cos(degrees * kRad), sn = std::sin(degrees * kRad);
  // The parallel-line ruler turns its own angle instead of its points.
  if (m_type != 5) {
    for (int i = 0; i < GetVertexCount(); ++i) {
      UCPointD *p = GetPointDirect(i);
      *p = Turn(*p, centre, cs, sn);
    }
    // A caller that passes 0 has to refresh the box itself.
    if (update) UpdateBoundingBox();
  }
  // The angle adds up without being brought back into one full circle.
  m_handleAngle += degrees;
  if (m_boundHandles)
    for (int k = 0; k < 4; ++k) m_boundHandles[k].point = Turn(m_boundHandles[k].point, centre, cs, sn);
}

void QVRulerObject::OffsetZoom(double factor, const UCPointD &c) {
  auto zoom = [&](UCPointD &p) { p = UCPointD(c.x + (p.x - c.x) * factor, c.y + (p.y - c.y) * factor); };
  for (int i = 0; i < GetVertexCount(); ++i) zoom(*GetPointDirect(i));
  UpdateBoundingBox();
  if (m_boundHandles)
    for (int k = 0; k < 4; ++k) zoom(m_boundHandles[k].point);
}

void QVRulerObject::Reverse() {
  const int n = GetVertexCount();
  if (n <= 1) return;
  // Just the points trade places; anything else a RULERVERTEX holds stays at its index.
  for (int i = 0, j = n - 1; i < j; ++i, --j) std::swap(*GetPointDirect(i), *GetPointDirect(j));
  if (m_ellipseAxis == -1) return;
  // Vertex i becomes n - 1 - i. Edge i joins vertices i and i + 1, which become n - 1 - i and n -
  // 2 - i, so the edge now starts at n - 2 - i. For edge 7 of 8 that is -1, which wraps back to 7.
  if (m_ellipseAxis >= 0 && m_ellipseAxis < n)
    m_ellipseAxis = n - 1 - m_ellipseAxis;
  else
    m_ellipseAxis = Wrap(n - 2 - (m_ellipseAxis - n), n) + n;
}

// Finds the leftmost, rightmost and topmost vertices and follows the numbering from the top one.
// Meeting the right one first means clockwise on a y-down page; meeting the left one first means
// the ruler has to be reversed.
void QVRulerObject::RulerClockwise() {
  const int n = GetVertexCount();
  if (!m_closed || n <= 2) return;
  int left = 0, right = 0, top = 0;
  // One corner can be two extremes at once, so the axes are turned until the three differ. In the
  // square (0, 0), (100, 0), (100, 100), (0, 100) vertex 0 is both left and top at 0 degrees; at
  // 10 degrees left, right and top are vertices 0, 2 and 1.
  for (int a = 0; a < 360; a += 10) {
    const double cs = std::cos(a * kRad), sn = std::sin(a * kRad);
    double minU = 0, maxU = 0, minW = 0;
    for (int i = 0; i < n; ++i) {
      const UCPointD p = GetPoint(i);
      const double u = p.x * cs + p.y * sn, w = p.y * cs - p.x * sn;
      if (i == 0) {
        minU = maxU = u;
        minW = w;
        left = right = top = 0;
        continue;
      }
      if (u < minU) minU = u, left = i;
      if (u > maxU) maxU = u, right = i;
      if (w < minW) minW = w, top = i;
    }
    if (left != right && right != top && left != top) break;
  }
  // No angle told the three apart, as when the vertices coincide, so the order is left alone.
  if (left == right || right == top || left == top) return;
  for (int k = 1; k < n; ++k) {
    const int i = (top + k) % n;
    if (i == right) return;
    if (i == left) {
      Reverse();
      return;
    }
  }
}

// Returns a new ruler that starts at the vertex nearest to the top-left corner of the area its
// vertices span, the first such vertex on a tie. Open rulers and those with fewer than three
// vertices give nullptr, which callers have to expect.
QVRulerObject *QVRulerObject::RulerLTAdjust() const {
  const int n = GetVertexCount();
  if (!m_closed || n < 3) return nullptr;
  double minX = GetPoint(0).x, minY = GetPoint(0).y;
  for (int i = 1; i < n; ++i) minX = std::min(minX, GetPoint(i).x), minY = std::min(minY, GetPoint(i).y);
  int start = 0;
  double best = 0;
  for (int i = 0; i < n; ++i) {
    const double d = Distance(GetPoint(i), UCPointD(minX, minY));
    if (i == 0 || d < best) best = d, start = i;
  }
  std::unique_ptr<QVRulerObject> copy;
  if (m_type == 10) {
    // The cubic ruler carries more per vertex than a point: it turns its own table.
    copy.reset(Clone());
    if (!copy) return nullptr;
    copy->ShiftVertexIndex(start);
    copy->UpdateBoundingBox();
  } else {
    copy.reset(QVRuler::CreateRulerObject(m_type));
    if (!copy) return nullptr;
    // Drops whatever vertices the new object starts with, so the added ones begin at index 0.
    copy->ClearAllVertices();
    for (int i = 0; i < n; ++i) copy->AddVertex(GetPoint((start + i) % n));
  }
  copy->CopyParams(*this);
  if (m_ellipseAxis != -1) {
    const bool edge = m_ellipseAxis >= n;
    const int e = edge ? m_ellipseAxis - n : m_ellipseAxis;
    // Set after CopyParams, so the shifted value stands whatever that call brings along. Old index
    // i is now i - start: with 8 vertices and start 6, edge 1 becomes edge 3.
    copy->SetEllipseAxis(Wrap(e - start, n) + (edge ? n : 0));
  }
  return copy.release();
}

UCPointD QVRulerObject::GetRotatePoint() const {
  if (!IsBasicRuler()) return m_boundingBox.CenterPoint();
  const int n = GetVertexCount();
  if (n == 0) return UCPointD(0, 0);
  int64_t sx = 0, sy = 0;
  for (int i = 0; i < n; ++i) {
    sx += static_cast<int64_t>(GetPoint(i).x);
    sy += static_cast<int64_t>(GetPoint(i).y);
  }
  UCPointD c(double(sx) / n, double(sy) / n);
  // From the mean, the point moves towards the farthest vertex by a half, then a quarter, and so
  // on, which nears the centre of the enclosing circle. For vertices at x = 0 and 100 it goes from
  // 50 to 25, 43.75 and about 50.8.
  double f = 0.5;
  for (int step = 0; step < 10; ++step) {
    int far = 0;
    double farthest = 0;
    for (int i = 0; i < n; ++i) {
      const double d = Distance(c, GetPoint(i));
      if (d > farthest) farthest = d, far = i;
    }
    if (farthest == 0) break;
    const UCPointD p = GetPoint(far);
    c = UCPointD(c.x + (p.x - c.x) * f, c.y + (p.y - c.y) * f);
    f /= 2;
  }
  return c;
}

namespace {
void UnitOf(double degrees, double &c, double &s) {
  c = std::cos(degrees * kRad);
  s = std::sin(degrees * kRad);
}
double LargerSide(const UCRect &r) { return std::max(r.right - r.left, r.bottom - r.top); }
}  // namespace

// Turns the segment into a ray across rect: a moves to the edge if it lies outside, and b goes two
// larger sides further on. The unit vector points from b to a, so subtracting it leads from a
// through b.
void QVRulerObject::ThroughSegmentPoint(UCPointD &a, UCPointD &b, const UCRect &rect) {
  double c, s;
  UnitOf(Direction(b, a), c, s);
  const int ax = static_cast<int>(a.x), ay = static_cast<int>(a.y);
  UCPointD start = a;
  if (!(ax >= rect.left && ax < rect.right && ay >= rect.top && ay < rect.bottom)) {
    // Gives the distance along the ray at which a coordinate enters its range, or 0 if it is in
    // range already. A ray parallel to the edge also gives 0, which avoids dividing by a vanishing
    // component.
    auto along = [](double v, double low, double high, double unit) {
      if (std::fabs(unit) < 1e-12) return 0.0;
      if (v < low) return (v - low) / unit;
      if (v >= high) return (v - high) / unit;
      return 0.0;
    };
    const double tx = along(a.x, rect.left, rect.right, c), ty = along(a.y, rect.top, rect.bottom, s);
    // Both coordinates must be in range, so the longer distance counts; after the shorter one the
    // point could still be outside in the other direction.
    const double t = (tx == 0 || std::fabs(ty) > std::fabs(tx)) ? ty : tx;
    start = UCPointD(a.x - t * c, a.y - t * s);
  }
  const double m = LargerSide(rect);
  a = start;
  b = UCPointD(start.x - 2 * m * c, start.y - 2 * m * s);
}

void QVRulerObject::ThroughLinePoint(UCPointD &a, UCPointD &b, const UCRect &rect) {
  double c, s;
  UnitOf(a.x == b.x && a.y == b.y ? 0.0 : Direction(a, b), c, s);
  // Points this close are spread to 60 units apart about b, so the crossing does not hang on a
  // tiny difference. With (10, 10) given twice the direction is 0 and they become (40, 10) and
  // (-20, 10).
  if (Distance(a, b) < 30) {
    const UCPointD end = b;
    a = UCPointD(end.x + 30 * c, end.y + 30 * s);
    b = UCPointD(end.x - 30 * c, end.y - 30 * s);
  }
  const double l = rect.left, t = rect.top, r = rect.right, bt = rect.bottom;
  const double edges[4][4] = {{l, t, l, bt}, {r, t, r, bt}, {l, t, r, t}, {l, bt, r, bt}};
  for (const auto &e : edges) {
    double x[2];
    const int answer = ulCrossLinePoint2(a.x, a.y, b.x, b.y, e[0], e[1], e[2], e[3], x);
    // An edge without an answer passes the search on to the next. The first other answer ends it,
    // and the points are stretched just when that answer is 1. Then a lies ahead in the old
    // direction from a to b, and b behind.
    if (answer == 0) continue;
    if (answer == 1) {
      const double m = LargerSide(rect);
      a = UCPointD(x[0] + 2 * m * c, x[1] + 2 * m * s);
      b = UCPointD(x[0] - 2 * m * c, x[1] - 2 * m * s);
    }
    return;
  }
}

void QVRulerObject::ThroughLinePoint(const UCPointD &point, double degrees, UCPointD &a, UCPointD &b,
                                     QVPageView *view) {
  const double r = view->GetRotate();
  const int h = view->GetReverseH(), v = view->GetReverseV();
  // Mirroring in one direction reverses the sense of the angle, and mirroring in both adds half a
  // turn. For a rotation of 10 and an angle of 30 the results are 40 unmirrored, 160 horizontally,
  // -20 vertically and 220 for both.
  double corrected = r + degrees;
  if (h && !v) corrected = 180 - degrees + r;
  if (!h && v) corrected = r - degrees;
  if (h && v) corrected = 180 + degrees + r;
  UCRect rect;
  view->GetViewRect(rect, 0);
  const double m = LargerSide(rect);
  double c, s;
  UnitOf(corrected, c, s);
  // Dividing by the larger of sine and cosine keeps the offsets within m. Flat lines span m to
  // either side in x, steep ones m in y.
  if (std::fabs(s) < std::fabs(c)) {
    a = UCPointD(point.x - m, point.y - s * m / c);
    b = UCPointD(point.x + m, point.y + s * m / c);
  } else {
    a = UCPointD(point.x - c * m / s, point.y - m);
    b = UCPointD(point.x + c * m / s, point.y + m);
  }
}
