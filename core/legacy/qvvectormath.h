// The geometry of the older vector engine that panel frames still use: point in polygon by the winding
// rule, whether two polygons meet, and the box of points.
#pragma once

#include "common/geometry/ucpoint.h"
#include "platform/ulw/ulwtypes.h"

class QVVectorMath {
 public:
  QVVectorMath() = default;
  ~QVVectorMath() = default;

  // The polygon repeats its first point at the end. 1 when the point lies inside.
  int PtInPoly(const UCPoint &point, const UCPoint *polygon, int count) const;
  // 1 when all points lie inside the polygon; with only 0, also when the polygon lies inside the
  // points' polygon or any edges cross. Both repeat their first point at the end.
  int IntersectPoly(const UCPoint *polygon, int count, const UCPoint *points, int pointCount, int only) const;
  // The points' box grown from the start; an inverted start gives the points' own box.
  void UnionRect(RECT &out, const RECT &start, const UCPoint *points, int count) const;
};
