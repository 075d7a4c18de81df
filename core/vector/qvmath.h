// Free geometry and number functions of the vector engine and the tools: a seeded random generator,
// distances, line tests, a quadratic solver, direction angles in degrees (0 along +x, growing toward +y,
// so clockwise on screen), 45-degree snapping, a B-spline lookup table and the convex hull; beside them
// the gradient noise of the sand tone and the file creation time.
#pragma once

#include <cmath>

#include "common/geometry/ucpoint.h"
#include "common/geometry/ucrect.h"
#include "common/memory/uctarray.h"
#include "platform/ulw/ulmath.h"

class UCFilePath;
class UCTime;

namespace QVMATH {

// One process-wide seed without a lock, starting at 1; callers use it from one thread at a time.
double Random();
void SetRandomSeed(unsigned seed);
void GenerateRandom();

// Squared distance, saturated at 2147483647.
int PointSquareDist(const UCPoint &a, const UCPoint &b);
double PointDist(const UCPoint &a, const UCPoint &b);
// Against the infinite line through a and b.
int IsPointNearLine(const UCPointD &a, const UCPointD &b, const UCPointD &p, double tol);
int QuadraticEquation(double a, double b, double c, double roots[2]);
double Get2PointsToLineY(double x, double x1, double y1, double x2, double y2);
// The nearest point of segment a-b to p (foot, always written), its parameter and the distance.
double GetPtPosOnLine(tagPOINTD p, tagPOINTD a, tagPOINTD b, tagPOINTD *foot, double *t);
// Touching and collinear segments count as crossing.
int IsCross(const UCPointD &a1, const UCPointD &a2, const UCPointD &b1, const UCPointD &b2);
// Radians in [0, pi].
double GetCrossAngle(const UCPointD &u, const UCPointD &v);

// Degrees in [0, 360).
float CalcDirectionDegree(const UCPointD &from, const UCPointD &to);
float CalcDirectionDegree(const UCPoint &from, const UCPoint &to);
float UnitVectorToDegree(const UCPointF &v);
UCPointD StepLineCalc(const UCPointD &from, const UCPointD &to);

// table[0 .. count-1] indexed by x from pts[0].x in count equal steps; steps samples per spline
// segment. 0 when n < 2.
int GetBsplineIntTable(tagPOINT *pts, unsigned n, int *table, unsigned count, unsigned steps);

// Appends the hull in turn order, from the point after the start (largest y, then smallest x) back
// to the start.
void ConvexPolygon(UCTArray<UCPoint> &src, UCTArray<UCPoint> &dst);
void ConvexPolygon(UCTArray<UCPointD> &src, UCTArray<UCPointD> &dst);

// Millimetres at a resolution in dots per inch.
inline int MmToPixel(double mm, double dpi) { return ulDouble2Int(mm * dpi / 25.4); }
inline double MmToPixelD(double mm, double dpi) { return mm * dpi / 25.4; }
inline double PointDist(const UCPointD &a, const UCPointD &b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  return dx == 0 && dy == 0 ? 0.0 : std::sqrt(dx * dx + dy * dy);
}
inline UCPoint StepLineCalc(const UCPoint &from, const UCPoint &to) {
  const UCPointD p = StepLineCalc(UCPointD(from.x, from.y), UCPointD(to.x, to.y));
  return UCPoint(static_cast<int32_t>(p.x), static_cast<int32_t>(p.y));
}
inline double Length(const UCPointD &v) { return std::sqrt(v.x * v.x + v.y * v.y); }
inline double Norm(const UCPointD &v) { return v.x * v.x + v.y * v.y; }
inline double CrossProduct(const UCPointD &u, const UCPointD &v) { return u.x * v.y - u.y * v.x; }
inline double DotProduct(const UCPointD &u, const UCPointD &v) { return u.x * v.x + u.y * v.y; }
// The rectangle starts as the first point and grows to hold every point.
template <class P, class R>
inline void CalcBoundOf(const P *points, R &rect, int count) {
  if (count <= 0) return;
  rect.left = rect.right = points[0].x;
  rect.top = rect.bottom = points[0].y;
  for (int i = 1; i < count; ++i) {
    if (points[i].x < rect.left) rect.left = points[i].x;
    if (points[i].x > rect.right) rect.right = points[i].x;
    if (points[i].y < rect.top) rect.top = points[i].y;
    if (points[i].y > rect.bottom) rect.bottom = points[i].y;
  }
}
inline void CalcBound(const UCPoint *points, UCRect &rect, int count) { CalcBoundOf(points, rect, count); }
inline void CalcBoundD(const UCPointD *points, UCRectD &rect, int count) { CalcBoundOf(points, rect, count); }
inline UCPointF DegreeToUnitVector(float degrees) {
  const float r = degrees * 3.1415927f / 180.0f;
  return UCPointF(std::cos(r), std::sin(r));
}
inline void Normalize(UCPointD &v) {
  const double l = Length(v);
  if (l > 0) v = UCPointD(v.x / l, v.y / l);
}

}  // namespace QVMATH

float qvNoise2D(const float v[2]);
// Coordinates in 1/256.
int qvNoise2DInt256(unsigned x, unsigned y);
float qvGetFractalNoise(float x, float y, float scale);
void qvGetSandSize(int n, int k, float scale, double res, int angle, float *sx, float *sy, float *octave);
// The file's creation time in local time, or now when the file does not exist.
void qvGetFileCreationTime(const UCFilePath &path, UCTime &time);
