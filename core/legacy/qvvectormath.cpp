#include "core/legacy/qvvectormath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

int64_t Cross(const UCPoint &o, const UCPoint &a, const UCPoint &b) {
  return static_cast<int64_t>(a.x - o.x) * (b.y - o.y) - static_cast<int64_t>(a.y - o.y) * (b.x - o.x);
}

int Sign(int64_t v) { return (v > 0) - (v < 0); }

// Touching counts as crossing.
bool SegmentsMeet(const UCPoint &a, const UCPoint &b, const UCPoint &c, const UCPoint &d) {
  const int d1 = Sign(Cross(c, d, a)), d2 = Sign(Cross(c, d, b)), d3 = Sign(Cross(a, b, c)), d4 = Sign(Cross(a, b, d));
  if (d1 * d2 > 0 || d3 * d4 > 0) return false;
  if (d1 == 0 && d2 == 0 && d3 == 0 && d4 == 0) {
    // Collinear: overlapping projections.
    return std::max(std::min(a.x, b.x), std::min(c.x, d.x)) <= std::min(std::max(a.x, b.x), std::max(c.x, d.x)) &&
           std::max(std::min(a.y, b.y), std::min(c.y, d.y)) <= std::min(std::max(a.y, b.y), std::max(c.y, d.y));
  }
  return true;
}

}  // namespace

int QVVectorMath::PtInPoly(const UCPoint &point, const UCPoint *polygon, int count) const {
  // Each upward crossing of the ray to the right adds 2 and each downward one takes 2 away.
  int sum = 0;
  for (int i = 0; i + 1 < count; ++i) {
    const UCPoint &a = polygon[i], &b = polygon[i + 1];
    if (a.y <= point.y) {
      if (b.y > point.y && Cross(a, b, point) > 0) sum += 2;
    } else if (b.y <= point.y && Cross(a, b, point) < 0) {
      sum -= 2;
    }
  }
  return sum == 2 || sum == -2;
}

int QVVectorMath::IntersectPoly(const UCPoint *polygon, int count, const UCPoint *points, int pointCount,
                                int only) const {
  if (count <= 0 || pointCount <= 0) return 0;
  auto allInside = [this](const UCPoint *p, int n, const UCPoint *poly, int m) {
    for (int i = 0; i < n; ++i)
      if (!PtInPoly(p[i], poly, m)) return false;
    return true;
  };
  if (allInside(points, pointCount, polygon, count)) return 1;
  if (only == 1) return 0;
  if (allInside(polygon, count, points, pointCount)) return 1;
  for (int i = 0; i + 1 < count; ++i)
    for (int j = 0; j + 1 < pointCount; ++j)
      if (SegmentsMeet(polygon[i], polygon[i + 1], points[j], points[j + 1])) return 1;
  return 0;
}

void QVVectorMath::UnionRect(RECT &out, const RECT &start, const UCPoint *points, int count) const {
  RECT r = start;
  bool empty = r.left > r.right || r.top > r.bottom;
  for (int i = 0; i < count; ++i) {
    const UCPoint &p = points[i];
    if (empty) {
      r = RECT{p.x, p.y, p.x, p.y};
      empty = false;
      continue;
    }
    r.left = std::min<LONG>(r.left, p.x);
    r.top = std::min<LONG>(r.top, p.y);
    r.right = std::max<LONG>(r.right, p.x);
    r.bottom = std::max<LONG>(r.bottom, p.y);
  }
  out = r;
}

namespace {
constexpr double kTwoPi = 6.283185307179586476925286766559;
constexpr double kPi = 3.1415926535897932384626433832795;
constexpr double kTiny = 1e-8;
}  // namespace

double QVVectorMath::RotCalc(const UCPointD &from, const UCPointD &to) {
  const double dx = to.x - from.x, dy = to.y - from.y;
  if (dx == 0 && dy == 0) return 0;
  return RotNormal(std::atan2(-dy, dx));
}

double QVVectorMath::RotNormal(double angle) {
  if (!std::isfinite(angle)) return 0;
  angle = std::fmod(angle, kTwoPi);
  if (angle < 0) angle += kTwoPi;
  if (angle >= kTwoPi) angle -= kTwoPi;
  return angle;
}

double QVVectorMath::RotOffCalc(double a, double b) {
  double d = std::fmod(b - a, kTwoPi);
  if (d > kPi) d -= kTwoPi;
  if (d < -kPi) d += kTwoPi;
  return d;
}

double QVVectorMath::RotAverage(double a, double b, double weight) {
  if (a - b > kPi) a -= kTwoPi;
  if (b - a > kPi) a += kTwoPi;
  return RotNormal(a + (b - a) * weight);
}

void QVVectorMath::BSplinePoint2D(const UCPointD &q0, const UCPointD &q1, const UCPointD &q2, double t,
                                  UCPointD &out) {
  const double w0 = (1 - t) * (1 - t) / 2, w1 = t - t * t + 0.5, w2 = t * t / 2;
  out = UCPointD(w0 * q0.x + w1 * q1.x + w2 * q2.x, w0 * q0.y + w1 * q1.y + w2 * q2.y);
}

int QVVectorMath::CrossLinePoint(const UCPointD &a1, const UCPointD &a2, const UCPointD &b1, const UCPointD &b2,
                                 UCPointD &out) {
  const double ax = a2.x - a1.x, ay = a2.y - a1.y, bx = b2.x - b1.x, by = b2.y - b1.y;
  if ((std::fabs(ax) < kTiny && std::fabs(ay) < kTiny) || (std::fabs(bx) < kTiny && std::fabs(by) < kTiny)) return 0;
  const double den = ax * by - ay * bx;
  if (std::fabs(den) < kTiny) return 0;
  const double t = ((b1.x - a1.x) * by - (b1.y - a1.y) * bx) / den;
  out = UCPointD(a1.x + ax * t, a1.y + ay * t);
  return 1;
}

void QVVectorMath::PtPosOnLine(const UCPointD &a, const UCPointD &b, const UCPointD &p, UCPointD &out) {
  const double dx = b.x - a.x, dy = b.y - a.y, len = dx * dx + dy * dy;
  if (len < kTiny) {
    out = a;
    return;
  }
  const double t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / len;
  out = UCPointD(a.x + dx * t, a.y + dy * t);
}
