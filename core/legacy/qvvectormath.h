// The geometry of the older vector engine that panel frames and the shape tools still use: point in
// polygon by the winding rule, whether two polygons meet, the box of points, angles in radians measured
// counter-clockwise on the screen (y grows downwards), the quadratic B-spline piece and line crossings.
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

  // Direction from one point to another in [0, 2pi): atan2(-dy, dx); 0 for equal points.
  static double RotCalc(const UCPointD &from, const UCPointD &to);
  static double RotNormal(double angle);
  // b - a the shorter way, in [-pi, pi].
  static double RotOffCalc(double a, double b);
  // a + (b - a) * weight with a first moved by 2pi to within pi of b; in [0, 2pi).
  static double RotAverage(double a, double b, double weight);
  // The uniform quadratic B-spline piece of three control points at t in [0, 1].
  static void BSplinePoint2D(const UCPointD &q0, const UCPointD &q1, const UCPointD &q2, double t, UCPointD &out);
  // The crossing of the lines a1-a2 and b1-b2; 0 when a line is degenerate or they are parallel.
  static int CrossLinePoint(const UCPointD &a1, const UCPointD &a2, const UCPointD &b1, const UCPointD &b2,
                            UCPointD &out);
  // The foot of the perpendicular from p on the line a-b (a itself when the line is degenerate).
  static void PtPosOnLine(const UCPointD &a, const UCPointD &b, const UCPointD &p, UCPointD &out);
};
