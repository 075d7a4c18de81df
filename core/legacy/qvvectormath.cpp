#include "core/legacy/qvvectormath.h"

#include <algorithm>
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
