/*
 * Plane geometry for vector strokes: rectangles, angles, lines, polygons, Bezier curves, 4 by 4
 * matrices and circle tangents. The curve calculations are written once in double; their integer
 * and float overloads widen the points, call that version and narrow the result, with integers
 * truncated toward zero. Nothing is kept between calls. Angles are radians that grow
 * counterclockwise on a y-down plane, so straight up is a quarter turn. Reversed edges mark a
 * rectangle as empty on that axis, which lets the unions start from an empty rectangle.
 */
#include "core/legacy/qvvectormath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {
constexpr double kTwoPi = 6.283185307179586476925286766559;
constexpr double kPi = 3.1415926535897932384626433832795;
// Below this, a coordinate difference counts as zero in the line functions and two slopes count as
// equal.
constexpr double kEps = 1e-8;

// Drops the fraction toward zero, so 2.9 gives 2 and -2.9 gives -2. NaN, the one value unequal to
// itself, gives 0.
int32_t Trunc(double v) {
  // Out-of-range values saturate instead of being undefined.
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

tagPOINTD D(const tagPOINT &p) { return {static_cast<double>(p.x), static_cast<double>(p.y)}; }
tagPOINTD D(const tagPOINTF &p) { return {p.x, p.y}; }
void Store(const tagPOINTD &in, tagPOINT &out) { out = {Trunc(in.x), Trunc(in.y)}; }
void Store(const tagPOINTD &in, tagPOINTF &out) { out = {static_cast<float>(in.x), static_cast<float>(in.y)}; }
void Store(const tagPOINTD &in, tagPOINTD &out) { out = in; }

// Equal edges count as valid, so a rectangle of zero width still holds a position.
template <class R>
bool ValidX(const R &r) {
  return !(r.right < r.left);
}
template <class R>
bool ValidY(const R &r) {
  return !(r.bottom < r.top);
}

// Treats each axis on its own: an axis that is reversed in r takes other's edges instead of being
// merged with them. If other is reversed on both axes, out is not written. The work happens in u,
// so out may be r or other.
template <class R>
void UnionRectT(R &out, const R &r, const R &other) {
  if (!ValidX(other) && !ValidY(other)) return;
  R u = r;
  if (ValidX(r)) {
    u.left = std::min(r.left, other.left);
    u.right = std::max(r.right, other.right);
  } else {
    u.left = other.left;
    u.right = other.right;
  }
  if (ValidY(r)) {
    u.top = std::min(r.top, other.top);
    u.bottom = std::max(r.bottom, other.bottom);
  } else {
    u.top = other.top;
    u.bottom = other.bottom;
  }
  out = u;
}

// An empty axis collapses onto the point: left 1, right 0 plus x = 5 gives 5 to 5, and then x = 3
// gives 3 to 5.
template <class R, class V>
void UnionPointT(R &r, V x, V y) {
  if (ValidX(r)) {
    r.left = std::min(r.left, x);
    r.right = std::max(r.right, x);
  } else {
    r.left = r.right = x;
  }
  if (ValidY(r)) {
    r.top = std::min(r.top, y);
    r.bottom = std::max(r.bottom, y);
  } else {
    r.top = r.bottom = y;
  }
}

// Rectangles that only share an edge do not intersect: 0 to 10 and 10 to 20 give left 10, right 10
// and the result 0. out is written only on success.
template <class R>
int IntersectRectT(R &out, const R &a, const R &b) {
  R r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  if (r.left >= r.right || r.top >= r.bottom) return 0;
  out = r;
  return 1;
}

// Built in a local first, so in and out may be the same rectangle.
template <class R>
void NormalRectT(const R &in, R &out) {
  R r{std::min(in.left, in.right), std::min(in.top, in.bottom), std::max(in.left, in.right),
      std::max(in.top, in.bottom)};
  out = r;
}

// Crosses the infinite lines through the two pairs of points, so the result may lie outside both
// segments.
template <class P>
int CrossLineT(const P l1[2], const P l2[2], P &out) {
  double x = 0, y = 0;
  if (!QVVectorMath::CrossLinePoint(l1[0].x, l1[0].y, l1[1].x, l1[1].y, l2[0].x, l2[0].y, l2[1].x, l2[1].y, x, y))
    return 0;
  Store(tagPOINTD{x, y}, out);
  return 1;
}

// Adds the segment test to the line crossing. out is written as soon as the lines cross, even when
// the point is off a segment and the result is 0. The test uses the stored point, so for integer
// points tol has to absorb the truncation too.
template <class P>
int CrossOnLineT(const P s1[2], const P s2[2], P &out, double tol) {
  P x{};
  if (!CrossLineT(s1, s2, x)) return 0;
  out = x;
  return QVVectorMath::PtOnLine(s1[0], s1[1], x, tol) && QVVectorMath::PtOnLine(s2[0], s2[1], x, tol);
}

// The weights (1-t)^3, 3t(1-t)^2, 3t^2(1-t) and t^3 add up to 1; at t = 0.5 they are 1/8, 3/8, 3/8
// and 1/8.
tagPOINTD Bezier3(const tagPOINTD c[4], double t) {
  if (t == 0) return c[0];
  if (t == 1) return c[3];
  const double u = 1 - t, a = u * u * u, b = 3 * t * u * u, d = 3 * t * t * u, e = t * t * t;
  return {a * c[0].x + b * c[1].x + d * c[2].x + e * c[3].x, a * c[0].y + b * c[1].y + d * c[2].y + e * c[3].y};
}

// At t = 0.5 the weights are 1/4, 1/2 and 1/4, so (0,0), (50,100), (100,0) gives (50,50), half as
// high as the control point.
tagPOINTD Bezier2(const tagPOINTD c[3], double t) {
  const double u = 1 - t, a = u * u, b = 2 * t * u, e = t * t;
  return {a * c[0].x + b * c[1].x + e * c[2].x, a * c[0].y + b * c[1].y + e * c[2].y};
}

// Uniform quadratic B-spline. The weights are 1/2, 1/2, 0 at t = 0 and 0, 1/2, 1/2 at t = 1, so
// the segment runs from the middle of the first leg to the middle of the second.
tagPOINTD BSpline2(const tagPOINTD c[3], double t) {
  const double a = t * t / 2 - t + 0.5, b = t - t * t + 0.5, e = t * t / 2;
  return {a * c[0].x + b * c[1].x + e * c[2].x, a * c[0].y + b * c[1].y + e * c[2].y};
}

// N is deduced from the output array, so the size of the caller's array decides how many points
// are read from in.
template <class P, int N>
void Widen(const P *in, tagPOINTD (&out)[N]) {
  for (int i = 0; i < N; ++i) out[i] = D(in[i]);
}

// Converts a uniform cubic B-spline segment to the Bezier form of the same curve. The ends are
// weighted 1/6, 2/3, 1/6 and the handles sit at the thirds of p[1] to p[2]: x = 0, 6, 12, 18 gives
// 6, 8, 10, 12. r holds the result until the end, so b may be p.
void BSplineToBezierD(const tagPOINTD p[4], tagPOINTD b[4]) {
  auto mix = [](double a, double wa, double c, double wc, double e, double we) { return a * wa + c * wc + e * we; };
  tagPOINTD r[4];
  r[0] = {mix(p[0].x, 1.0 / 6, p[1].x, 2.0 / 3, p[2].x, 1.0 / 6), mix(p[0].y, 1.0 / 6, p[1].y, 2.0 / 3, p[2].y, 1.0 / 6)};
  r[1] = {p[1].x * 2 / 3 + p[2].x / 3, p[1].y * 2 / 3 + p[2].y / 3};
  r[2] = {p[1].x / 3 + p[2].x * 2 / 3, p[1].y / 3 + p[2].y * 2 / 3};
  r[3] = {mix(p[1].x, 1.0 / 6, p[2].x, 2.0 / 3, p[3].x, 1.0 / 6), mix(p[1].y, 1.0 / 6, p[2].y, 2.0 / 3, p[3].y, 1.0 / 6)};
  for (int i = 0; i < 4; ++i) b[i] = r[i];
}

// Measures how far handle is from the chord's line, as its length times the sine of the angle
// between. With from (0,0), handle (30,40) and to (100,0), length 50 and cosine 0.6 give 40. A
// handle or chord shorter than tol counts as near, which also keeps tiny lengths out of the
// division.
bool NearChord(const tagPOINTD &from, const tagPOINTD &handle, const tagPOINTD &to, double tol) {
  const double hx = handle.x - from.x, hy = handle.y - from.y, cx = to.x - from.x, cy = to.y - from.y;
  const double h = std::sqrt(hx * hx + hy * hy), chord = std::sqrt(cx * cx + cy * cy);
  if (h < tol || chord < tol) return true;
  const double cosine = (hx * cx + hy * cy) / (h * chord);
  // Rounding can push the squared cosine just past 1, and the root of a negative number would be
  // NaN.
  const double sine = std::sqrt(std::max(0.0, 1 - cosine * cosine));
  return h * sine <= tol;
}

}  // namespace

// The upper bound is applied last, so it wins when lo is greater than hi.
double QVVectorMath::MinMax(double v, double lo, double hi) { return std::min(std::max(v, lo), hi); }
float QVVectorMath::MinMax(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }
int QVVectorMath::MinMax(int v, int lo, int hi) { return std::min(std::max(v, lo), hi); }

// Floors, so -1.5 gives -2, where TruncInt gives -1.
int QVVectorMath::DoubleToInt(double x) { return Trunc(std::floor(x)); }
int32_t QVVectorMath::TruncInt(double x) { return Trunc(x); }

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3. Comparing the fraction with 0.5, rather
// than adding 0.5, keeps a value just below a half from being rounded up by the addition.
int QVVectorMath::Round(double x) {
  const double a = std::fabs(x);
  const double whole = std::floor(a);
  const double r = a - whole < 0.5 ? whole : whole + 1;
  return Trunc(x < 0 ? -r : r);
}

// Brings an angle into one turn. trunc leaves a negative angle between minus one turn and 0, and
// adding a turn makes it positive: -pi/2 gives 3pi/2. A negative whole turn gives 2pi rather than
// 0.
double QVVectorMath::RotNormal(double a) {
  const double n = std::trunc(a / kTwoPi);
  double r = a - n * kTwoPi;
  if (a < 0) r += kTwoPi;
  return r;
}

// The opposite direction. One subtraction is enough as long as a is already within one turn.
double QVVectorMath::RotNega(double a) {
  const double r = a + kPi;
  return r > kTwoPi ? r - kTwoPi : r;
}

// Signed shortest turn from a to b, for angles within one turn. In degrees, from 10 to 350 the
// difference is 340 and the rest 20, so the answer is -20. An exact half turn keeps the sign of b
// - a.
double QVVectorMath::RotOffCalc(double a, double b) {
  const double d = b - a, rest = kTwoPi - std::fabs(d);
  if (std::fabs(d) > rest) return d > 0 ? -rest : rest;
  return d;
}

// Blends from a toward b by f along the shorter way, shifting a by a turn when they are more than
// half a turn apart. In degrees, 350 and 10 at f = 0.5 become -10 and 10 and meet at 0 instead of
// 180.
double QVVectorMath::RotAverage(double a, double b, double f) {
  double s = a;
  if (a - b < -kPi) s = a + kTwoPi;
  if (a - b > kPi) s = s - kTwoPi;
  return RotNormal(s + (b - s) * f);
}

// dy is negated because y grows downward, so a point straight above gives pi/2. Axis-aligned
// directions return constants without atan2, and coinciding points give 0.
double QVVectorMath::RotCalc(double x0, double y0, double x1, double y1) {
  const double dx = x1 - x0, dy = y1 - y0;
  if (dx != 0 && dy != 0) return RotNormal(std::atan2(-dy, dx));
  if (dy == 0) {
    if (dx > 0) return 0;
    if (dx < 0) return kPi;
    return 0;
  }
  return dy > 0 ? 3 * kPi / 2 : kPi / 2;
}

// The integer coordinates become doubles before they are subtracted, so distant points cannot
// overflow.
double QVVectorMath::RotCalc(const tagPOINT &p0, const tagPOINT &p1) { return RotCalc(p0.x, p0.y, p1.x, p1.y); }
double QVVectorMath::RotCalc(const tagPOINTF &p0, const tagPOINTF &p1) { return RotCalc(p0.x, p0.y, p1.x, p1.y); }
double QVVectorMath::RotCalc(const tagPOINTD &p0, const tagPOINTD &p1) { return RotCalc(p0.x, p0.y, p1.x, p1.y); }

// s is minus the sine, so (c, s) is the unit vector in the direction RotCalc measures as a.
// Quarter turns are set by hand because the library cosine of pi/2 is a tiny non-zero number,
// which would tilt axis-aligned work.
void QVVectorMath::JustRadianSinCos(double a, double &s, double &c) {
  a = RotNormal(a);
  if (a == 0) {
    s = 0, c = 1;
  } else if (a == 1.5707963267948966) {
    s = -1, c = 0;
  } else if (a == 3.141592653589793) {
    s = 0, c = -1;
  } else if (a == 4.71238898038469) {
    s = 1, c = 0;
  } else {
    s = -std::sin(a), c = std::cos(a);
  }
}

// The angle is reduced in double and then rounded to float, so that quarter turns held as floats
// match the float constants.
void QVVectorMath::JustRadianSinCosF(float angle, double &s, double &c) {
  const float a = static_cast<float>(RotNormal(angle));
  if (a == 0.0f) {
    s = 0, c = 1;
  } else if (a == 1.5707964f) {
    s = -1, c = 0;
  } else if (a == 3.1415927f) {
    s = 0, c = -1;
  } else if (a == 4.712389f) {
    s = 1, c = 0;
  } else {
    s = static_cast<float>(-std::sin(a));
    c = static_cast<float>(std::cos(a));
  }
}

// Compares in degrees, since 90, 180 and 270 are exact in a double where their radian values are
// not. 450 reduces to 90, and -90 becomes 270 and gives s = 1, c = 0.
void QVVectorMath::JustDegreeSinCos(double d, double &s, double &c) {
  double a = d - std::trunc(d / 360) * 360;
  if (a < 0) a += 360;
  if (a == 0) {
    s = 0, c = 1;
  } else if (a == 90) {
    s = -1, c = 0;
  } else if (a == 180) {
    s = 0, c = -1;
  } else if (a == 270) {
    s = 1, c = 0;
  } else {
    const double r = a * kTwoPi / 360;
    s = -std::sin(r), c = std::cos(r);
  }
}

void QVVectorMath::NormalRect(const tagRECT &in, tagRECT &out) { NormalRectT(in, out); }
void QVVectorMath::NormalRect(const tagRECTF &in, tagRECTF &out) { NormalRectT(in, out); }
void QVVectorMath::NormalRect(const tagRECTD &in, tagRECTD &out) { NormalRectT(in, out); }

// Negative amounts shrink the rectangle and can reverse its edges, which the unions then read as
// empty.
void QVVectorMath::InflateRect(tagRECT &r, int dx, int dy) {
  r.left -= dx, r.right += dx, r.top -= dy, r.bottom += dy;
}
void QVVectorMath::InflateRectF(tagRECTF &r, double dx, double dy) {
  r.left = static_cast<float>(r.left - dx), r.right = static_cast<float>(r.right + dx);
  r.top = static_cast<float>(r.top - dy), r.bottom = static_cast<float>(r.bottom + dy);
}
void QVVectorMath::InflateRectD(tagRECTD &r, double dx, double dy) {
  r.left -= dx, r.right += dx, r.top -= dy, r.bottom += dy;
}
void QVVectorMath::OffsetRect(tagRECT &r, int dx, int dy) {
  r.left += dx, r.right += dx, r.top += dy, r.bottom += dy;
}
// Rounds outward: left and top go down, right and bottom go down and then up by one. Scaling 1 to
// 3 by 0.5 gives 0 to 2, and a far edge that lands on a whole number still gains the extra unit.
void QVVectorMath::ScaleRect(tagRECT &r, double s) {
  r = {Trunc(std::floor(r.left * s)), Trunc(std::floor(r.top * s)), Trunc(std::floor(r.right * s)) + 1,
       Trunc(std::floor(r.bottom * s)) + 1};
}
void QVVectorMath::ScaleRectF(tagRECTF &r, double s) {
  r = {static_cast<float>(r.left * s), static_cast<float>(r.top * s), static_cast<float>(r.right * s),
       static_cast<float>(r.bottom * s)};
}
void QVVectorMath::ScaleRectD(tagRECTD &r, double s) { r = {r.left * s, r.top * s, r.right * s, r.bottom * s}; }

void QVVectorMath::UnionRect(tagRECT &out, const tagRECT &r, const tagRECT &other) { UnionRectT(out, r, other); }
void QVVectorMath::UnionRectF(tagRECTF &out, const tagRECTF &r, const tagRECTF &other) { UnionRectT(out, r, other); }
void QVVectorMath::UnionRectD(tagRECTD &out, const tagRECTD &r, const tagRECTD &other) { UnionRectT(out, r, other); }

void QVVectorMath::UnionRect(tagRECT &out, const tagRECT &r, int x, int y) {
  tagRECT u = r;
  // V is named as LONG because std::min needs both arguments to have one type, and int and LONG
  // may differ.
  UnionPointT<tagRECT, LONG>(u, x, y);
  out = u;
}

void QVVectorMath::UnionRect(tagRECT &out, const tagRECT &r, const tagPOINT *points, int n) {
  tagRECT u = r;
  for (int i = 0; i < n; ++i) UnionPointT<tagRECT, LONG>(u, points[i].x, points[i].y);
  out = u;
}

void QVVectorMath::UnionRectF(tagRECTF &out, const tagRECTF &r, const tagPOINTF &p) {
  tagRECTF u = r;
  // Has to be read from r: once the point is added, the y axis of u is valid either way.
  const bool yValid = ValidY(r);
  UnionPointT<tagRECTF, float>(u, p.x, p.y);
  // A single point still gets a height here, unlike the x extent.
  if (!yValid) u.bottom = static_cast<float>(static_cast<double>(p.y) + static_cast<double>(0.001f));
  out = u;
}

// No height is added in this form, so points on one horizontal line, starting from an empty
// rectangle, give top equal to bottom.
void QVVectorMath::UnionRectF(tagRECTF &out, const tagRECTF &r, const tagPOINTF *points, int n) {
  tagRECTF u = r;
  for (int i = 0; i < n; ++i) UnionPointT<tagRECTF, float>(u, points[i].x, points[i].y);
  out = u;
}

void QVVectorMath::UnionRectD(tagRECTD &out, const tagRECTD &r, const tagPOINTD &p) {
  tagRECTD u = r;
  UnionPointT<tagRECTD, double>(u, p.x, p.y);
  out = u;
}

int QVVectorMath::IntersectRect(tagRECT &out, const tagRECT &a, const tagRECT &b) { return IntersectRectT(out, a, b); }
int QVVectorMath::IntersectRectF(tagRECTF &out, const tagRECTF &a, const tagRECTF &b) {
  return IntersectRectT(out, a, b);
}
int QVVectorMath::IntersectRectD(tagRECTD &out, const tagRECTD &a, const tagRECTD &b) {
  return IntersectRectT(out, a, b);
}

// The corners may come in either order. Equal points give a zero-size rectangle, which the unions
// accept but IntersectRect reports as no overlap.
void QVVectorMath::Pt2Rect(tagRECT &out, const tagPOINT &p, const tagPOINT &q) {
  out = {std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x), std::max(p.y, q.y)};
}

// Repeats the first corner as the fifth point, because PtInPoly and IntersectPoly read edges as
// neighbouring pairs and would otherwise miss the closing one.
void QVVectorMath::RectToPoly(const tagRECT &r, tagPOINT points[5]) {
  points[0] = {r.left, r.top};
  points[1] = {r.left, r.bottom};
  points[2] = {r.right, r.bottom};
  points[3] = {r.right, r.top};
  points[4] = {r.left, r.top};
}

double QVVectorMath::PointLength(double x0, double y0, double x1, double y1) {
  return std::sqrt((x1 - x0) * (x1 - x0) + (y1 - y0) * (y1 - y0));
}
double QVVectorMath::PointLength(const tagPOINT &p, const tagPOINT &q) { return PointLength(p.x, p.y, q.x, q.y); }
// The squared length is rounded to float before the root and the root again after it, so the
// result has float precision although it is returned as a double.
double QVVectorMath::PointLength(const tagPOINTF &p, const tagPOINTF &q) {
  const double dx = q.x - p.x, dy = q.y - p.y;
  const float square = static_cast<float>(dx * dx + dy * dy);
  return static_cast<float>(std::sqrt(square));
}
double QVVectorMath::PointLength(const tagPOINTD &p, const tagPOINTD &q) { return PointLength(p.x, p.y, q.x, q.y); }

// Stops at 2147483647 instead of overflowing. 46341 squared already exceeds that, so a difference
// that large on either axis is answered at once; smaller ones are summed in 64 bits and capped.
// Distances beyond the cap compare as equal.
int QVVectorMath::SquareLineLength(const tagPOINT &p, const tagPOINT &q) {
  const int64_t dx = static_cast<int64_t>(q.x) - p.x, dy = static_cast<int64_t>(q.y) - p.y;
  const uint64_t ax = static_cast<uint64_t>(dx < 0 ? -dx : dx), ay = static_cast<uint64_t>(dy < 0 ? -dy : dy);
  if (ax >= 46341 || ay >= 46341) return 2147483647;
  const uint64_t s = ax * ax + ay * ay;
  return s >= 2147483647u ? 2147483647 : static_cast<int>(s);
}

// Half the cross product of two sides: (0,0), (10,0), (0,5) gives 50 / 2 = 25. The order of the
// corners does not matter, and points on one line give 0.
double QVVectorMath::TriAreaCalc(double x0, double y0, double x1, double y1, double x2, double y2) {
  return std::fabs((x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0)) / 2;
}
double QVVectorMath::TriAreaCalc(const tagPOINT &p0, const tagPOINT &p1, const tagPOINT &p2) {
  return TriAreaCalc(p0.x, p0.y, p1.x, p1.y, p2.x, p2.y);
}
double QVVectorMath::TriAreaCalc(const tagPOINTF &p0, const tagPOINTF &p1, const tagPOINTF &p2) {
  return TriAreaCalc(p0.x, p0.y, p1.x, p1.y, p2.x, p2.y);
}
double QVVectorMath::TriAreaCalc(const tagPOINTD &p0, const tagPOINTD &p1, const tagPOINTD &p2) {
  return TriAreaCalc(p0.x, p0.y, p1.x, p1.y, p2.x, p2.y);
}

// Distance to the infinite line, as cross product over length: for (0,0), (10,0) and (3,4) that is
// 40 / 10 = 4. When a and b coincide there is no line, and the distance to a is returned.
double QVVectorMath::DistFromLine(double ax, double ay, double bx, double by, double px, double py) {
  const double len = PointLength(ax, ay, bx, by);
  if (!(len > 0)) return PointLength(ax, ay, px, py);
  return std::fabs((bx - ax) * (py - ay) - (by - ay) * (px - ax)) / len;
}
double QVVectorMath::DistFromLine(const tagPOINT &a, const tagPOINT &b, const tagPOINT &p) {
  return DistFromLine(a.x, a.y, b.x, b.y, p.x, p.y);
}
double QVVectorMath::DistFromLine(const tagPOINTF &a, const tagPOINTF &b, const tagPOINTF &p) {
  return DistFromLine(a.x, a.y, b.x, b.y, p.x, p.y);
}
double QVVectorMath::DistFromLine(const tagPOINTD &a, const tagPOINTD &b, const tagPOINTD &p) {
  return DistFromLine(a.x, a.y, b.x, b.y, p.x, p.y);
}

// t is not clamped, so values outside 0 to 1 continue past the ends. The cast to double comes
// before the subtraction, which keeps it from overflowing.
void QVVectorMath::LinearPoint(const tagPOINT &p, const tagPOINT &q, double t, tagPOINT &out) {
  Store(tagPOINTD{p.x + (static_cast<double>(q.x) - p.x) * t, p.y + (static_cast<double>(q.y) - p.y) * t}, out);
}
void QVVectorMath::LinearPointF(const tagPOINTF &p, const tagPOINTF &q, double t, tagPOINTF &out) {
  Store(tagPOINTD{p.x + (static_cast<double>(q.x) - p.x) * t, p.y + (static_cast<double>(q.y) - p.y) * t}, out);
}
void QVVectorMath::LinearPointD(const tagPOINTD &p, const tagPOINTD &q, double t, tagPOINTD &out) {
  out = {p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t};
}

// Takes 64-bit differences, so that points at opposite ends of the range cannot wrap and look
// close.
int QVVectorMath::EqualPoint(const tagPOINT &p, const tagPOINT &q, int tol) {
  return std::llabs(static_cast<int64_t>(p.x) - q.x) <= tol && std::llabs(static_cast<int64_t>(p.y) - q.y) <= tol;
}
int QVVectorMath::EqualPointF(const tagPOINTF &p, const tagPOINTF &q, double tol) {
  return std::fabs(static_cast<double>(p.x) - q.x) <= tol && std::fabs(static_cast<double>(p.y) - q.y) <= tol;
}

// Crosses two infinite lines and writes x and y only on success. A vertical line has no slope, so
// its x is put into the other line's equation. For (0,0)-(10,10) and (0,10)-(10,0) the slopes are
// 1 and -1 and the intercepts 0 and 10, so X = 10 / 2 = 5 and Y = 5.
int QVVectorMath::CrossLinePoint(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                                 double y4, double &x, double &y) {
  const bool v1 = std::fabs(x2 - x1) < kEps, h1 = std::fabs(y2 - y1) < kEps;
  const bool v2 = std::fabs(x4 - x3) < kEps, h2 = std::fabs(y4 - y3) < kEps;
  // A segment that is both vertical and horizontal is a single point and has no direction.
  if ((v1 && h1) || (v2 && h2)) return 0;
  if ((v1 && v2) || (h1 && h2)) return 0;
  double X = 0, Y = 0;
  if (v1) {
    const double s2 = (y4 - y3) / (x4 - x3);
    X = x1;
    Y = y3 + (x1 - x3) * s2;
  } else {
    const double s1 = (y2 - y1) / (x2 - x1), c1 = y1 - x1 * s1;
    if (v2) {
      X = x3;
      Y = c1 + s1 * x3;
    } else {
      const double s2 = (y4 - y3) / (x4 - x3), c2 = y3 - x3 * s2;
      // The product checks that the slopes have the same sign; without it, 1 and -1 would pass as
      // parallel because only their sizes are compared.
      if (s1 * s2 > 0 && std::fabs(std::fabs(s1) - std::fabs(s2)) < kEps) return 0;
      X = (c2 - c1) / (s1 - s2);
      Y = c1 + s1 * X;
    }
  }
  x = X;
  y = Y;
  return 1;
}

int QVVectorMath::CrossLinePoint(const tagPOINT line1[2], const tagPOINT line2[2], tagPOINT &out) {
  return CrossLineT(line1, line2, out);
}
int QVVectorMath::CrossLinePoint(const tagPOINTF line1[2], const tagPOINTF line2[2], tagPOINTF &out) {
  return CrossLineT(line1, line2, out);
}
int QVVectorMath::CrossLinePoint(const tagPOINTD line1[2], const tagPOINTD line2[2], tagPOINTD &out) {
  return CrossLineT(line1, line2, out);
}
int QVVectorMath::CrossLinePoint(const tagPOINTD &a1, const tagPOINTD &a2, const tagPOINTD &b1, const tagPOINTD &b2,
                                 tagPOINTD &out) {
  const tagPOINTD l1[2] = {a1, a2}, l2[2] = {b1, b2};
  return CrossLineT(l1, l2, out);
}

int QVVectorMath::CrossLinePointWithPtOnLine(const tagPOINT seg1[2], const tagPOINT seg2[2], tagPOINT &out,
                                             double tol) {
  return CrossOnLineT(seg1, seg2, out, tol);
}
int QVVectorMath::CrossLinePointWithPtOnLine(const tagPOINTF seg1[2], const tagPOINTF seg2[2], tagPOINTF &out,
                                             double tol) {
  return CrossOnLineT(seg1, seg2, out, tol);
}
int QVVectorMath::CrossLinePointWithPtOnLine(const tagPOINTD seg1[2], const tagPOINTD seg2[2], tagPOINTD &out,
                                             double tol) {
  return CrossOnLineT(seg1, seg2, out, tol);
}

// p is on the segment when going a to p to b is no longer than a to b, within tol. The tolerance
// is on that detour, not on the distance from the line: beside the middle of a 100-unit segment,
// tol = 1 accepts points up to about 7 units away. The comparison is strict, so tol = 0 accepts
// nothing.
int QVVectorMath::PtOnLine(double ax, double ay, double bx, double by, double px, double py, double tol) {
  return tol > std::fabs(PointLength(ax, ay, bx, by) - (PointLength(bx, by, px, py) + PointLength(ax, ay, px, py)));
}
int QVVectorMath::PtOnLine(const tagPOINT &a, const tagPOINT &b, const tagPOINT &p, double tol) {
  return PtOnLine(a.x, a.y, b.x, b.y, p.x, p.y, tol);
}
int QVVectorMath::PtOnLine(const tagPOINTF &a, const tagPOINTF &b, const tagPOINTF &p, double tol) {
  return PtOnLine(a.x, a.y, b.x, b.y, p.x, p.y, tol);
}
int QVVectorMath::PtOnLine(const tagPOINTD &a, const tagPOINTD &b, const tagPOINTD &p, double tol) {
  return PtOnLine(a.x, a.y, b.x, b.y, p.x, p.y, tol);
}

// Foot of the perpendicular on the infinite line. l is the line's rise at px and m the x step from
// there to the foot. For (0,0)-(10,10) and p = (0,10): s = 1, l = 0, m = 10 / 2 = 5, giving (5,5).
// Vertical and horizontal lines come first because the formula divides by both dx and dy.
void QVVectorMath::PtPosOnLine(double px, double py, double ax, double ay, double bx, double by, double &x,
                               double &y) {
  const double dx = bx - ax, dy = by - ay;
  if (std::fabs(dx) < kEps) {
    x = ax, y = py;
  } else if (std::fabs(dy) < kEps) {
    x = px, y = ay;
  } else {
    const double s = dy / dx, l = s * (px - ax), m = (py - l - ay) / (s + dx / dy);
    x = px + m;
    y = ay + l + s * m;
  }
}
void QVVectorMath::PtPosOnLine(const tagPOINT &p, const tagPOINT &a, const tagPOINT &b, tagPOINT &out) {
  double x = 0, y = 0;
  PtPosOnLine(p.x, p.y, a.x, a.y, b.x, b.y, x, y);
  Store(tagPOINTD{x, y}, out);
}
void QVVectorMath::PtPosOnLine(const tagPOINTF &p, const tagPOINTF &a, const tagPOINTF &b, tagPOINTF &out) {
  double x = 0, y = 0;
  PtPosOnLine(p.x, p.y, a.x, a.y, b.x, b.y, x, y);
  Store(tagPOINTD{x, y}, out);
}
void QVVectorMath::PtPosOnLine(const tagPOINTD &p, const tagPOINTD &a, const tagPOINTD &b, tagPOINTD &out) {
  double x = 0, y = 0;
  PtPosOnLine(p.x, p.y, a.x, a.y, b.x, b.y, x, y);
  out = {x, y};
}

// Measured to the foot on the line, even when that lies beyond the ends of a to b.
double QVVectorMath::PtHeightOnLine(double px, double py, double ax, double ay, double bx, double by) {
  double x = 0, y = 0;
  PtPosOnLine(px, py, ax, ay, bx, by, x, y);
  return PointLength(px, py, x, y);
}
double QVVectorMath::PtHeightOnLine(const tagPOINTF &p, const tagPOINTF &a, const tagPOINTF &b) {
  return PtHeightOnLine(p.x, p.y, a.x, a.y, b.x, b.y);
}
double QVVectorMath::PtHeightOnLine(const tagPOINTD &p, const tagPOINTD &a, const tagPOINTD &b) {
  return PtHeightOnLine(p.x, p.y, a.x, a.y, b.x, b.y);
}

// Returns how many entries of roots were set, in no fixed order. With a = 0 the equation is
// linear, and with b = 0 as well the answer is 0 whatever c is.
int QVVectorMath::QuadraticEquation(double a, double b, double c, double roots[2]) {
  if (a == 0) {
    if (b == 0) return 0;
    roots[0] = -c / b;
    return 1;
  }
  const double f = c / a, h = b / (2 * a);
  if (f == 0) {
    roots[0] = -2 * h;
    roots[1] = 0;
    return 2;
  }
  const double d = h * h - f;
  if (d == 0) {
    roots[0] = -h;
    return 1;
  }
  // No real root still counts as 2, with NaN in both. The callers here keep a root only when it
  // compares within 0 to 1, which NaN never does.
  if (d < 0) {
    roots[0] = roots[1] = std::numeric_limits<double>::quiet_NaN();
    return 2;
  }
  // Takes the root where -h and the square root have the same sign, so nothing cancels, and gets
  // the other from the product of the roots, f. For x^2 - 5x + 6: h = -2.5, d = 0.25, m = 3 and
  // the other is 6 / 3 = 2.
  const double m = h > 0 ? -h - std::sqrt(d) : std::sqrt(d) - h;
  roots[0] = m;
  roots[1] = f / m;
  return 2;
}

namespace {
// Clips against one side at a time, each working on the ends the earlier sides left. With a
// rectangle of 0 to 100, (-50,20)-(50,40) has its first end moved to (0,30). Ends on the border
// count as inside. When both ends are beyond one side the answer is 0 and out is not written.
template <class P, class R, class V>
int LineFrameClipT(const P segment[2], const R &rect, P out[2]) {
  P a = segment[0], b = segment[1];
  // Top, bottom, left, right: each side moves the end lying beyond it onto it.
  auto side = [&](bool vertical, V edge, bool less) {
    auto coord = [&](const P &p) { return vertical ? p.y : p.x; };
    auto outside = [&](const P &p) { return less ? coord(p) < edge : coord(p) > edge; };
    const bool oa = outside(a), ob = outside(b);
    if (oa && ob) return false;
    if (!oa && !ob) return true;
    P &moved = oa ? a : b;
    const P &kept = oa ? b : a;
    if (vertical) {
      // x has to be worked out while moved.y still holds the old value. The divisor cannot be
      // zero, since exactly one of the two ends lies beyond the edge.
      moved.x = static_cast<V>(moved.x + (kept.x - moved.x) * (edge - moved.y) / (kept.y - moved.y));
      moved.y = edge;
    } else {
      moved.y = static_cast<V>(moved.y + (kept.y - moved.y) * (edge - moved.x) / (kept.x - moved.x));
      moved.x = edge;
    }
    return true;
  };
  if (!side(true, rect.top, true) || !side(true, rect.bottom, false) || !side(false, rect.left, true) ||
      !side(false, rect.right, false))
    return 0;
  out[0] = a;
  out[1] = b;
  return 1;
}
}  // namespace

int QVVectorMath::LineFrameClip(const tagPOINT segment[2], const tagRECT &rect, tagPOINT out[2]) {
  // 64-bit products keep the interpolation from overflowing; the division still truncates.
  struct P64 {
    int64_t x, y;
  };
  struct R64 {
    int64_t left, top, right, bottom;
  };
  const P64 s[2] = {{segment[0].x, segment[0].y}, {segment[1].x, segment[1].y}};
  P64 o[2];
  if (!LineFrameClipT<P64, R64, int64_t>(s, R64{rect.left, rect.top, rect.right, rect.bottom}, o)) return 0;
  for (int i = 0; i < 2; ++i) out[i] = {static_cast<LONG>(o[i].x), static_cast<LONG>(o[i].y)};
  return 1;
}

int QVVectorMath::LineFrameClip(const tagPOINTD segment[2], const tagRECTD &rect, tagPOINTD out[2]) {
  return LineFrameClipT<tagPOINTD, tagRECTD, double>(segment, rect, out);
}

void QVVectorMath::BezierPoint(const tagPOINTD curve[4], double t, tagPOINTD &out) { out = Bezier3(curve, t); }
void QVVectorMath::BezierPoint(const tagPOINTF curve[4], double t, tagPOINTF &out) {
  tagPOINTD c[4];
  Widen(curve, c);
  Store(Bezier3(c, t), out);
}
// Only the finished point is truncated; the control points and weights stay in double.
void QVVectorMath::BezierPoint(const tagPOINT curve[4], double t, tagPOINT &out) {
  tagPOINTD c[4];
  Widen(curve, c);
  Store(Bezier3(c, t), out);
}
void QVVectorMath::BezierPoint2D(const tagPOINTD curve[3], double t, tagPOINTD &out) { out = Bezier2(curve, t); }
void QVVectorMath::BezierPoint2D(const tagPOINTF curve[3], double t, tagPOINTF &out) {
  tagPOINTD c[3];
  Widen(curve, c);
  Store(Bezier2(c, t), out);
}
void QVVectorMath::BezierPoint2D(const tagPOINT curve[3], double t, tagPOINT &out) {
  tagPOINTD c[3];
  Widen(curve, c);
  Store(Bezier2(c, t), out);
}
void QVVectorMath::BSplinePoint2D(const tagPOINTD curve[3], double t, tagPOINTD &out) { out = BSpline2(curve, t); }
void QVVectorMath::BSplinePoint2D(const tagPOINTF curve[3], double t, tagPOINTF &out) {
  tagPOINTD c[3];
  Widen(curve, c);
  Store(BSpline2(c, t), out);
}
void QVVectorMath::BSplinePoint2D(const tagPOINT curve[3], double t, tagPOINT &out) {
  tagPOINTD c[3];
  Widen(curve, c);
  Store(BSpline2(c, t), out);
}
void QVVectorMath::BSplinePoint2D(const tagPOINTD &q0, const tagPOINTD &q1, const tagPOINTD &q2, double t,
                                  tagPOINTD &out) {
  const tagPOINTD c[3] = {q0, q1, q2};
  out = BSpline2(c, t);
}

void QVVectorMath::BSpline2Bezier(const tagPOINTD bspline[4], tagPOINTD bezier[4]) {
  BSplineToBezierD(bspline, bezier);
}
void QVVectorMath::BSpline2Bezier(const tagPOINTF bspline[4], tagPOINTF bezier[4]) {
  tagPOINTD c[4], b[4];
  Widen(bspline, c);
  BSplineToBezierD(c, b);
  for (int i = 0; i < 4; ++i) Store(b[i], bezier[i]);
}
void QVVectorMath::BSpline2Bezier(const tagPOINT bspline[4], tagPOINT bezier[4]) {
  tagPOINTD c[4], b[4];
  Widen(bspline, c);
  BSplineToBezierD(c, b);
  for (int i = 0; i < 4; ++i) Store(b[i], bezier[i]);
}

// Length estimate from four chords. Chords cut corners, so a strongly bent curve comes out shorter
// than it is.
double QVVectorMath::BezierLengthFast(const tagPOINTD curve[4]) {
  double sum = 0;
  tagPOINTD prev = curve[0];
  for (double t : {0.25, 0.5, 0.75, 1.0}) {
    const tagPOINTD p = Bezier3(curve, t);
    sum += PointLength(prev, p);
    prev = p;
  }
  return sum;
}

// Each parameter is computed as i / n rather than by adding a step, so the last is exactly 1 and
// the sum ends on the curve's end. n below 1 gives 0.
double QVVectorMath::BezierLength(const tagPOINTD curve[4], int n) {
  if (n < 1) return 0;
  double sum = 0;
  tagPOINTD prev = Bezier3(curve, 0);
  for (int i = 1; i <= n; ++i) {
    const tagPOINTD p = Bezier3(curve, static_cast<double>(i) / n);
    sum += PointLength(prev, p);
    prev = p;
  }
  return sum;
}

// The result depends on n, so lengths that are to be compared need the same n.
double QVVectorMath::BezierLength2D(const tagPOINTD curve[3], int n) {
  if (n < 1) return 0;
  double sum = 0;
  tagPOINTD prev = Bezier2(curve, 0);
  for (int i = 1; i <= n; ++i) {
    const tagPOINTD p = Bezier2(curve, static_cast<double>(i) / n);
    sum += PointLength(prev, p);
    prev = p;
  }
  return sum;
}

double QVVectorMath::BezierLength2D(const tagPOINT curve[3], int n) {
  tagPOINTD c[3];
  Widen(curve, c);
  return BezierLength2D(c, n);
}

// Number of steps of about the given length, at least 2: a length of 100 gives 3 for step 30 and 2
// for step 80. A zero step on a curve with some length gives an infinite quotient, which Trunc
// turns into the largest int.
int QVVectorMath::GetBezierDevideCount(const tagPOINTD curve[4], double step) {
  const int n = Trunc(BezierLengthFast(curve) / step);
  return n > 1 ? n : 2;
}

void QVVectorMath::BezierReverse(tagPOINT curve[4]) {
  std::swap(curve[0], curve[3]);
  std::swap(curve[1], curve[2]);
}
void QVVectorMath::BezierReverse2D(tagPOINT curve[3]) { std::swap(curve[0], curve[2]); }

// Bounds the curve itself, not its control points. Each axis can turn once, at t = (c0 - c1) / (c0
// - 2 c1 + c2). For y = 0, 100, 0 that is -100 / -200 = 0.5, so the largest y is 50 and not 100. A
// zero divisor means the axis moves evenly and the ends are enough.
void QVVectorMath::BezierExtent2D(const tagPOINTD curve[3], tagRECTD &rect) {
  double minX = 9999999999, minY = 9999999999, maxX = -9999999999, maxY = -9999999999;
  auto take = [&](const tagPOINTD &p) {
    minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
  };
  const double dx = curve[0].x - 2 * curve[1].x + curve[2].x, dy = curve[0].y - 2 * curve[1].y + curve[2].y;
  if (dx != 0) {
    const double t = (curve[0].x - curve[1].x) / dx;
    if (t >= 0 && t <= 1) take(Bezier2(curve, t));
  }
  if (dy != 0) {
    const double t = (curve[0].y - curve[1].y) / dy;
    if (t >= 0 && t <= 1) take(Bezier2(curve, t));
  }
  take(curve[0]);
  take(curve[2]);
  rect = {minX, minY, maxX, maxY};
}

// Splits by repeated interpolation: (0,0), (50,100), (100,0) at 0.5 gives the handles (25,50) and
// (75,50) and the common point (50,50). The inputs are copied first, so left or right may be the
// input array.
void QVVectorMath::BezierDivide2D(const tagPOINTD curve[3], double t, tagPOINTD left[3], tagPOINTD right[3]) {
  const tagPOINTD a = curve[0], b = curve[1], c = curve[2];
  const tagPOINTD ab{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}, bc{b.x + (c.x - b.x) * t, b.y + (c.y - b.y) * t};
  const tagPOINTD m{ab.x + (bc.x - ab.x) * t, ab.y + (bc.y - ab.y) * t};
  left[0] = a, left[1] = ab, left[2] = m;
  right[0] = m, right[1] = bc, right[2] = c;
}

namespace {
// Finds where the v axis of a quadratic curve takes the value at, and writes the w coordinate
// there, up to two of them. Roots are sorted, so hits come in order along the curve. ts may be
// null.
int QuadraticAt(double v0, double v1, double v2, double w0, double w1, double w2, double at, double *out,
                double *ts) {
  double roots[2];
  int n = QVVectorMath::QuadraticEquation(v0 - 2 * v1 + v2, 2 * v1 - 2 * v0, v0 - at, roots);
  if (n == 2 && roots[1] < roots[0]) std::swap(roots[0], roots[1]);
  int written = 0;
  for (int i = 0; i < n; ++i) {
    const double t = roots[i];
    // Written as a negation so that NaN roots, from a value the curve does not reach, are skipped
    // too.
    if (!(t >= 0 && t <= 1)) continue;
    out[written] = (1 - t) * (1 - t) * w0 + 2 * t * (1 - t) * w1 + t * t * w2;
    if (ts) ts[written] = t;
    ++written;
  }
  return written;
}
}  // namespace

int QVVectorMath::GetBezierX2D(const tagPOINTD curve[3], double y, double *xs, double *ts) {
  return QuadraticAt(curve[0].y, curve[1].y, curve[2].y, curve[0].x, curve[1].x, curve[2].x, y, xs, ts);
}
int QVVectorMath::GetBezierY2D(const tagPOINTD curve[3], double x, double *ys, double *ts) {
  return QuadraticAt(curve[0].x, curve[1].x, curve[2].x, curve[0].y, curve[1].y, curve[2].y, x, ys, ts);
}

// Halves the curve until both handles lie within tol of the chord, recording the parameter of each
// split. b is one work block reused down the recursion: a level that splits saves it, overwrites
// it for each half and restores it, letting only count carry over.
void QVVectorMath::BezierToStraightCore(_BEZ2STR &b) {
  const _BEZ2STR saved = b;
  const tagPOINTD *c = saved.point;
  if (NearChord(c[0], c[1], c[3], b.tol) && NearChord(c[3], c[2], c[0], b.tol)) return;
  auto mid = [](const tagPOINTD &p, const tagPOINTD &q) { return tagPOINTD{(p.x + q.x) / 2, (p.y + q.y) / 2}; };
  const tagPOINTD p01 = mid(c[0], c[1]), p12 = mid(c[1], c[2]), p23 = mid(c[2], c[3]);
  const tagPOINTD p012 = mid(p01, p12), p123 = mid(p12, p23), m = mid(p012, p123);
  const double half = (saved.start + saved.end) / 2;
  b.point[0] = c[0], b.point[1] = p01, b.point[2] = p012, b.point[3] = m;
  b.start = saved.start, b.end = half;
  BezierToStraightCore(b);
  // Recorded between the left and the right half, which keeps params in rising order. When the
  // list is full the value is dropped and the recursion goes on.
  if (b.count < saved.limit) b.params[b.count++] = half;
  b.point[0] = m, b.point[1] = p123, b.point[2] = p23, b.point[3] = c[3];
  b.start = half, b.end = saved.end;
  BezierToStraightCore(b);
  const int count = b.count;
  b = saved;
  b.count = count;
}

// Gives the parameters that break the curve into nearly straight pieces, including 0 and 1. The
// limit of max - 1 keeps a slot free for the closing 1. A curve that is already flat gives 0 and 1
// and the result 2; max below 2 gives 0.
int QVVectorMath::BezierToStraight(const tagPOINTD curve[4], double *params, int max, double tol) {
  if (max < 2) return 0;
  params[0] = 0;
  _BEZ2STR b{{curve[0], curve[1], curve[2], curve[3]}, params, 1, max - 1, tol, 0, 1};
  BezierToStraightCore(b);
  params[b.count] = 1;
  return b.count + 1;
}

// Each edge that spans p.x counts +1 or -1 by its direction and the side it passes p on. Around an
// inside point they agree: for the square 0 to 10 and (5,5) both count -1, giving -2, while (5,20)
// gets +1 and -1. The polygon must repeat its first point at the end.
int QVVectorMath::PtInPoly(const tagPOINT &p, const tagPOINT *points, int n) {
  int counter = 0;
  for (int i = 0; i + 1 < n; ++i) {
    const int64_t xa = points[i].x, ya = points[i].y, xb = points[i + 1].x, yb = points[i + 1].y;
    // An edge includes its left end but not its right one, so a vertex where one edge carries on
    // from another counts once. Vertical edges are skipped.
    if (!((xa <= p.x && p.x < xb) || (xb <= p.x && p.x < xa))) continue;
    const int64_t c1 = (p.y - ya) * (xb - xa), c2 = (yb - ya) * (p.x - xa);
    counter += c2 >= c1 ? -1 : 1;
  }
  return counter == 2 || counter == -2;
}

// Tests containment before edges, because a polygon well inside the other crosses none of its
// edges. With onlySecondInFirst set, the answer depends only on poly2 lying in poly1. An empty
// poly2 passes that test, having no point to fail it.
int QVVectorMath::IntersectPoly(const tagPOINT *poly1, int n1, const tagPOINT *poly2, int n2, int onlySecondInFirst) {
  auto allInside = [](const tagPOINT *pts, int n, const tagPOINT *poly, int m) {
    for (int i = 0; i < n; ++i)
      if (!PtInPoly(pts[i], poly, m)) return false;
    return true;
  };
  if (allInside(poly2, n2, poly1, n1)) return 1;
  if (onlySecondInFirst) return 0;
  if (allInside(poly1, n1, poly2, n2)) return 1;
  if (n1 < 2) return 0;
  for (int i = 0; i + 1 < n1; ++i)
    for (int j = 0; j + 1 < n2; ++j) {
      tagPOINT x{};
      // poly1 + i is read as the segment from point i to i + 1. The tolerance of 1 allows for the
      // crossing being truncated to whole units.
      if (CrossLinePointWithPtOnLine(poly1 + i, poly2 + j, x, 1.0)) return 1;
    }
  return 0;
}

// Walks round the points, picking from each hull point the one that needs the smallest turn from
// the last direction, until it is back at the start. It starts at the largest y, leftmost among
// equals, which is certain to be a corner. The start is repeated at the end, so hull needs room
// for n + 1 points. A single point returns 1.
int QVVectorMath::ConvexPoint(const tagPOINT *points, int n, tagPOINT *hull) {
  if (n <= 0) return 0;
  int start = 0;
  for (int i = 1; i < n; ++i)
    if (points[i].y > points[start].y || (points[i].y == points[start].y && points[i].x < points[start].x)) start = i;
  hull[0] = points[start];
  double d = 0;
  int count = 1, current = start;
  while (count - 1 < n) {
    double best = 99999;
    int winner = -1;
    for (int k = 0; k < n; ++k) {
      if (k == current) continue;
      // The turn is brought to within half a turn and then shifted to run from 0 up to a full
      // turn, so going straight on ranks first and turning slightly back ranks last.
      double w = RotOffCalc(0, RotCalc(points[current], points[k]) - d);
      if (w < 0) w += kTwoPi;
      if (w < best) {
        best = w;
        winner = k;
      } else if (w == best && winner >= 0 &&
                 SquareLineLength(points[current], points[winner]) < SquareLineLength(points[current], points[k])) {
        // On equal angles the farther point wins, so points in between on a straight edge do not
        // become corners.
        winner = k;
      }
    }
    if (winner < 0) break;
    hull[count++] = points[winner];
    if (winner == start) break;
    d = RotCalc(points[current], points[winner]);
    current = winner;
  }
  return count;
}

// The rotation, translation and scale functions below write only their own cells, so the rest of
// the matrix has to be set first.
void QVVectorMath::LoadMatrix(_VMATRIX &m) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) m.m[i][j] = i == j ? 1.0 : 0.0;
}

// Translation is kept in row 3, so points act as row vectors and the product applies a first, then
// b. r lets out be a or b.
void QVVectorMath::MulMatrix(_VMATRIX &out, const _VMATRIX &a, const _VMATRIX &b) {
  _VMATRIX r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      double s = 0;
      for (int k = 0; k < 4; ++k) s += a.m[i][k] * b.m[k][j];
      r.m[i][j] = s;
    }
  out = r;
}

// The product of a y, an x and a z rotation in that order, multiplied out. For the same angles its
// signs are the reverse of those in RotMatrixX, RotMatrixY and RotMatrixZ, so the two kinds are
// not interchangeable.
void QVVectorMath::RotMatrix(_VMATRIX &m, const _VDIM &angles) {
  const double sx = std::sin(angles.x), cx = std::cos(angles.x), sy = std::sin(angles.y), cy = std::cos(angles.y);
  const double sz = std::sin(angles.z), cz = std::cos(angles.z);
  m.m[0][0] = cy * cz + sz * sx * sy;
  m.m[0][1] = cz * sx * sy - cy * sz;
  m.m[0][2] = sy * cx;
  m.m[1][0] = sz * cx;
  m.m[1][1] = cz * cx;
  m.m[1][2] = -sx;
  m.m[2][0] = sz * sx * cy - sy * cz;
  m.m[2][1] = cz * sx * cy + sy * sz;
  m.m[2][2] = cx * cy;
}

void QVVectorMath::RotMatrixX(_VMATRIX &m, double a) {
  m.m[1][1] = std::cos(a), m.m[1][2] = std::sin(a), m.m[2][1] = -std::sin(a), m.m[2][2] = std::cos(a);
}
void QVVectorMath::RotMatrixY(_VMATRIX &m, double a) {
  m.m[0][0] = std::cos(a), m.m[0][2] = -std::sin(a), m.m[2][0] = std::sin(a), m.m[2][2] = std::cos(a);
}
void QVVectorMath::RotMatrixZ(_VMATRIX &m, double a) {
  m.m[0][0] = std::cos(a), m.m[0][1] = std::sin(a), m.m[1][0] = -std::sin(a), m.m[1][1] = std::cos(a);
}
void QVVectorMath::TransMatrix(_VMATRIX &m, const _VDIM &v) { m.m[3][0] = v.x, m.m[3][1] = v.y, m.m[3][2] = v.z; }
// Overwrites the diagonal rather than multiplying it, so it replaces the cosines of a rotation
// already stored there; MulMatrix combines the two.
void QVVectorMath::ScaleMatrix(_VMATRIX &m, const _VDIM &v) { m.m[0][0] = v.x, m.m[1][1] = v.y, m.m[2][2] = v.z; }
void QVVectorMath::CrossProduct(const _VDIM &a, const _VDIM &b, _VDIM &out) {
  out = {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

double QVVectorMath::BezierLengthFast(const tagPOINTF curve[4]) {
  tagPOINTD c[4];
  Widen(curve, c);
  return BezierLengthFast(c);
}
double QVVectorMath::BezierLengthFast(const tagPOINT curve[4]) {
  tagPOINTD c[4];
  Widen(curve, c);
  return BezierLengthFast(c);
}
double QVVectorMath::BezierLength(const tagPOINTF curve[4], int n) {
  tagPOINTD c[4];
  Widen(curve, c);
  return BezierLength(c, n);
}
double QVVectorMath::BezierLength(const tagPOINT curve[4], int n) {
  tagPOINTD c[4];
  Widen(curve, c);
  return BezierLength(c, n);
}
double QVVectorMath::BezierLength2D(const tagPOINTF curve[3], int n) {
  tagPOINTD c[3];
  Widen(curve, c);
  return BezierLength2D(c, n);
}
int QVVectorMath::GetBezierDevideCount(const tagPOINTF curve[4], double step) {
  tagPOINTD c[4];
  Widen(curve, c);
  return GetBezierDevideCount(c, step);
}
int QVVectorMath::GetBezierDevideCount(const tagPOINT curve[4], int step) {
  tagPOINTD c[4];
  Widen(curve, c);
  return GetBezierDevideCount(c, static_cast<double>(step));
}

// Stretches both handles from their own ends by f, then shortens them where they would pass each
// other. With ends (0,0), (100,0), handles (10,10), (90,10) and f = 8 they reach (80,80) and
// (20,80), cross at (50,50) and both stop there. At f = 2 the crossing lies beyond both handles
// and nothing is cut.
void QVVectorMath::BezierAmplify(double p0x, double p0y, double &p1x, double &p1y, double &p2x, double &p2y,
                                 double p3x, double p3y, double f) {
  p1x = p0x + (p1x - p0x) * f, p1y = p0y + (p1y - p0y) * f;
  p2x = p3x + (p2x - p3x) * f, p2y = p3y + (p2y - p3y) * f;
  double x = 0, y = 0;
  if (!CrossLinePoint(p0x, p0y, p1x, p1y, p2x, p2y, p3x, p3y, x, y)) return;
  const bool onFirst = PtOnLine(p0x, p0y, p1x, p1y, x, y, 1e-7), onSecond = PtOnLine(p2x, p2y, p3x, p3y, x, y, 1e-7);
  if (onFirst) p1x = x, p1y = y;
  if (onSecond) p2x = x, p2y = y;
}
void QVVectorMath::BezierAmplify(tagPOINTD curve[4], double f) {
  BezierAmplify(curve[0].x, curve[0].y, curve[1].x, curve[1].y, curve[2].x, curve[2].y, curve[3].x, curve[3].y, f);
}
void QVVectorMath::BezierAmplify(tagPOINTF curve[4], double f) {
  tagPOINTD c[4];
  Widen(curve, c);
  BezierAmplify(c, f);
  for (int i = 0; i < 4; ++i) Store(c[i], curve[i]);
}
void QVVectorMath::BezierAmplify(tagPOINT curve[4], double f) {
  tagPOINTD c[4];
  Widen(curve, c);
  BezierAmplify(c, f);
  for (int i = 0; i < 4; ++i) Store(c[i], curve[i]);
}

// Bounds a cubic curve by its ends and the points where x or y turns, the roots of the derivative.
// For y = 0, 100, 100, 0 the squared term vanishes and -600t + 300 = 0 gives t = 0.5 and y = 75.
void QVVectorMath::BezierExtent(const tagPOINTD c[4], tagRECTD &rect) {
  double minX = 9999999999, minY = 9999999999, maxX = -9999999999, maxY = -9999999999;
  auto take = [&](const tagPOINTD &p) {
    minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
  };
  auto axis = [&](double v0, double v1, double v2, double v3) {
    double roots[2];
    const int n = QuadraticEquation(3 * (3 * v1 - v0 - 3 * v2 + v3), 2 * (3 * v0 - 6 * v1 + 3 * v2), 3 * v1 - 3 * v0,
                                    roots);
    for (int i = 0; i < n; ++i)
      if (roots[i] >= 0 && roots[i] <= 1) take(Bezier3(c, roots[i]));
  };
  axis(c[0].x, c[1].x, c[2].x, c[3].x);
  axis(c[0].y, c[1].y, c[2].y, c[3].y);
  take(c[0]);
  take(c[3]);
  rect = {minX, minY, maxX, maxY};
}
void QVVectorMath::BezierExtent(const tagPOINTF curve[4], tagRECTF &rect) {
  tagPOINTD c[4];
  Widen(curve, c);
  tagRECTD r;
  BezierExtent(c, r);
  rect = {static_cast<float>(r.left), static_cast<float>(r.top), static_cast<float>(r.right),
          static_cast<float>(r.bottom)};
}
// Edges are truncated toward zero, so a curve reaching 75.9 reports 75.
void QVVectorMath::BezierExtent(const tagPOINT curve[4], tagRECT &rect) {
  tagPOINTD c[4];
  Widen(curve, c);
  tagRECTD r;
  BezierExtent(c, r);
  rect = {Trunc(r.left), Trunc(r.top), Trunc(r.right), Trunc(r.bottom)};
}
void QVVectorMath::BezierExtent2D(const tagPOINTF curve[3], tagRECTF &rect) {
  tagPOINTD c[3];
  Widen(curve, c);
  tagRECTD r;
  BezierExtent2D(c, r);
  rect = {static_cast<float>(r.left), static_cast<float>(r.top), static_cast<float>(r.right),
          static_cast<float>(r.bottom)};
}
void QVVectorMath::BezierExtent2D(const tagPOINT curve[3], tagRECT &rect) {
  tagPOINTD c[3];
  Widen(curve, c);
  tagRECTD r;
  BezierExtent2D(c, r);
  rect = {Trunc(r.left), Trunc(r.top), Trunc(r.right), Trunc(r.bottom)};
}

// The same splitting as the quadratic form, three rounds deep. The new points are computed and the
// last input saved in p3 before the first write, so c may be the left or the right array.
void QVVectorMath::BezierDivide(const tagPOINTD c[4], double t, tagPOINTD left[4], tagPOINTD right[4]) {
  auto lerp = [t](const tagPOINTD &p, const tagPOINTD &q) { return tagPOINTD{p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t}; };
  const tagPOINTD a = lerp(c[0], c[1]), b = lerp(c[1], c[2]), d = lerp(c[2], c[3]);
  const tagPOINTD ab = lerp(a, b), bd = lerp(b, d), m = lerp(ab, bd);
  const tagPOINTD p0 = c[0], p3 = c[3];
  left[0] = p0, left[1] = a, left[2] = ab, left[3] = m;
  right[0] = m, right[1] = bd, right[2] = d, right[3] = p3;
}
void QVVectorMath::BezierDivide(const tagPOINTF curve[4], double t, tagPOINTF left[4], tagPOINTF right[4]) {
  tagPOINTD c[4], l[4], r[4];
  Widen(curve, c);
  BezierDivide(c, t, l, r);
  for (int i = 0; i < 4; ++i) Store(l[i], left[i]), Store(r[i], right[i]);
}
// The split point is truncated from the same double for both halves, so the integer pieces still
// meet exactly.
void QVVectorMath::BezierDivide(const tagPOINT curve[4], double t, tagPOINT left[4], tagPOINT right[4]) {
  tagPOINTD c[4], l[4], r[4];
  Widen(curve, c);
  BezierDivide(c, t, l, r);
  for (int i = 0; i < 4; ++i) Store(l[i], left[i]), Store(r[i], right[i]);
}
void QVVectorMath::BezierDivide2D(const tagPOINTF curve[3], double t, tagPOINTF left[3], tagPOINTF right[3]) {
  tagPOINTD c[3], l[3], r[3];
  Widen(curve, c);
  BezierDivide2D(c, t, l, r);
  for (int i = 0; i < 3; ++i) Store(l[i], left[i]), Store(r[i], right[i]);
}
void QVVectorMath::BezierDivide2D(const tagPOINT curve[3], double t, tagPOINT left[3], tagPOINT right[3]) {
  tagPOINTD c[3], l[3], r[3];
  Widen(curve, c);
  BezierDivide2D(c, t, l, r);
  for (int i = 0; i < 3; ++i) Store(l[i], left[i]), Store(r[i], right[i]);
}

// Fills n + 1 parameters that divide the curve into parts of about equal length, which equal steps
// of t do not. It measures 2n chords and interpolates inside the one where each target falls. For
// x = 0, 0, 100 and n = 2 the chords end at 6.25, 25, 56.25 and 100; the target 50 falls in the
// third, giving 0.5 + 25 / 31.25 * 0.25 = 0.7.
void QVVectorMath::Bezier2DDivideCalc(const tagPOINT curve[3], int n, double *params) {
  if (n < 1) return;
  params[0] = 0;
  params[n] = 1;
  tagPOINTD c[3];
  Widen(curve, c);
  const double total = BezierLength2D(c, 2 * n);
  const int samples = 2 * n;
  int j = 1;  // the chord the walk resumes at
  double before = 0;
  tagPOINTD prev = Bezier2(c, 0);
  for (int i = 1; i < n; ++i) {
    const double target = total * i / n;
    // Stays when the walk does not get past the target, as on a curve of zero length.
    params[i] = 1;
    double at = before;
    tagPOINTD from = prev;
    for (int k = j; k <= samples; ++k) {
      const double u = static_cast<double>(k) / samples, uPrev = static_cast<double>(k - 1) / samples;
      const tagPOINTD p = Bezier2(c, u);
      const double after = at + PointLength(from, p);
      if (at <= target && target < after) {
        params[i] = uPrev + (target - at) * (u - uPrev) / (after - at);
        // The next target is farther on but may fall in this same chord, so the walk resumes at k
        // with the length and point at its start.
        j = k;
        before = at;
        prev = from;
        break;
      }
      at = after;
      from = p;
    }
  }
}

int QVVectorMath::GetBezierX2D(const tagPOINTF curve[3], double y, double *xs, double *ts) {
  tagPOINTD c[3];
  Widen(curve, c);
  return GetBezierX2D(c, y, xs, ts);
}
int QVVectorMath::GetBezierY2D(const tagPOINTF curve[3], double x, double *ys, double *ts) {
  tagPOINTD c[3];
  Widen(curve, c);
  return GetBezierY2D(c, x, ys, ts);
}

int QVVectorMath::GetBezierX2D(const tagPOINT curve[3], double y, double *xs, double *ts) {
  tagPOINTD c[3];
  Widen(curve, c);
  return GetBezierX2D(c, y, xs, ts);
}
int QVVectorMath::GetBezierY2D(const tagPOINT curve[3], double x, double *ys, double *ts) {
  tagPOINTD c[3];
  Widen(curve, c);
  return GetBezierY2D(c, x, ys, ts);
}

// Direction of travel at t, as RotCalc measures it. At the ends it comes straight from the handle;
// between them the derivative is taken as a vector from the origin. A zero vector gives 0.
double QVVectorMath::BezierRotate(const tagPOINTD c[4], double t) {
  if (t == 0) return RotCalc(c[0], c[1]);
  if (t == 1) return RotCalc(c[2], c[3]);
  auto d = [t](double v0, double v1, double v2, double v3) {
    return 3 * (v1 - v0) + 2 * t * (3 * v0 - 6 * v1 + 3 * v2) + 3 * t * t * (3 * v1 - v0 - 3 * v2 + v3);
  };
  return RotCalc(0.0, 0.0, d(c[0].x, c[1].x, c[2].x, c[3].x), d(c[0].y, c[1].y, c[2].y, c[3].y));
}
double QVVectorMath::BezierRotate(const tagPOINTF curve[4], double t) {
  tagPOINTD c[4];
  Widen(curve, c);
  return BezierRotate(c, t);
}
double QVVectorMath::BezierRotate(const tagPOINT curve[4], double t) {
  tagPOINTD c[4];
  Widen(curve, c);
  return BezierRotate(c, t);
}

namespace {
// q and r1 r2 come in computed by the caller, so that the integer form keeps them integral.
int CommonTangentCore(const tagPOINTD &c1, double r1, const tagPOINTD &c2, double q, double r1r2, tagPOINTD on1[4],
                      tagPOINTD on2[4]) {
  const double dist = QVVectorMath::PointLength(c1, c2);
  if (!(dist > 0)) return 0;
  (void)r1;
  // Works in a frame with c1 at the origin and c2 on the positive u axis; map turns results back,
  // with the signs of st set for y growing downward.
  const double theta = QVVectorMath::RotCalc(c1, c2), ct = std::cos(theta), st = std::sin(theta);
  auto map = [&](double u, double v) { return tagPOINTD{c1.x + u * ct + v * st, c1.y - u * st + v * ct}; };
  int count = 0;
  // m is the u position of the touching point on the first circle. The first value gives the
  // tangents with both circles on one side, the second those passing between them. For radii of 10
  // and a distance of 100 they are 0 and 2.
  for (double m : {(q - r1r2) / dist, (q + r1r2) / dist}) {
    // Skips a pair that does not exist, such as the inner tangents of overlapping circles. It also
    // keeps v above 0 for the division below; with a first radius of 0 nothing is found.
    if (!(q > m * m)) continue;
    // (a, w) is where the same line touches the second circle. For m = 2 above, v = 9.80, a = 2 +
    // 100 * 96 / 100 = 98 and w = (100 - 196) / 9.80 = -9.80, on the other side of the axis.
    const double v = std::sqrt(q - m * m), a = m + dist * v * v / q, w = (q - a * m) / v;
    // Each solution is stored with its mirror image across the line of centres, so results come in
    // pairs.
    on1[count] = map(m, v), on2[count] = map(a, w);
    on1[count + 1] = map(m, -v), on2[count + 1] = map(a, -w);
    count += 2;
  }
  return count;
}
}  // namespace

// Returns 0, 2 or 4. Entry i of on1 and entry i of on2 lie on the same tangent, and both arrays
// need room for four.
int QVVectorMath::CommonTangent(const tagPOINTD &c1, double r1, const tagPOINTD &c2, double r2, tagPOINTD on1[4],
                                tagPOINTD on2[4]) {
  return CommonTangentCore(c1, r1, c2, r1 * r1, r1 * r2, on1, on2);
}
int QVVectorMath::CommonTangent(const tagPOINTF &c1, float r1, const tagPOINTF &c2, float r2, tagPOINTF on1[4],
                                tagPOINTF on2[4]) {
  tagPOINTD a[4], b[4];
  const double d1 = r1, d2 = r2;
  const int n = CommonTangentCore(D(c1), d1, D(c2), d1 * d1, d1 * d2, a, b);
  for (int i = 0; i < n; ++i) Store(a[i], on1[i]), Store(b[i], on2[i]);
  return n;
}
int QVVectorMath::CommonTangent(const tagPOINT &c1, int r1, const tagPOINT &c2, int r2, tagPOINT on1[4],
                                tagPOINT on2[4]) {
  tagPOINTD a[4], b[4];
  // Formed in 64 bits, because the product of two large int radii would overflow 32.
  const int64_t q = static_cast<int64_t>(r1) * r1, rr = static_cast<int64_t>(r1) * r2;
  const int n = CommonTangentCore(D(c1), r1, D(c2), static_cast<double>(q), static_cast<double>(rr), a, b);
  for (int i = 0; i < n; ++i) Store(a[i], on1[i]), Store(b[i], on2[i]);
  return n;
}
