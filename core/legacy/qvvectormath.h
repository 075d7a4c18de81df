// The geometry toolbox of the older vector engine, shared by its classes (they derive from it) and by
// code outside the engine that only wants a calculation. Angles are in radians, counter-clockwise as
// seen on the screen (y grows downwards), normalised into 0..2pi. The double forms compute; float forms
// widen and narrow back, integer forms truncate toward zero.
#pragma once

#include <cstdint>

#include "common/geometry/ucgeomrecords.h"
#include "common/geometry/ucpoint.h"
#include "platform/ulw/ulwtypes.h"

struct _VDIM {
  double x, y, z;
};

struct _VMATRIX {
  double m[4][4];
};

// The working record of the cubic flattening.
struct _BEZ2STR {
  tagPOINTD point[4];
  double *params;  // owned by the caller
  int32_t count;
  int32_t limit;  // for the inner parameters
  double tol;
  double start, end;
};

class QVVectorMath {
 public:
  QVVectorMath() = default;
  QVVectorMath(const QVVectorMath &) = default;
  QVVectorMath &operator=(const QVVectorMath &) = default;
  virtual ~QVVectorMath() = default;

  // Scalars and angles.
  static double Abs(double v) { return v < 0 ? -v : v; }
  static float Abs(float v) { return v < 0 ? -v : v; }
  static int Abs(int v) { return v < 0 ? -v : v; }
  static int Sgn(double v) { return (v > 0) - (v < 0); }
  static int Sgn(float v) { return (v > 0) - (v < 0); }
  static int Sgn(int v) { return (v > 0) - (v < 0); }
  static double MinMax(double v, double lo, double hi);
  static float MinMax(float v, float lo, float hi);
  static int MinMax(int v, int lo, int hi);
  static int DoubleToInt(double x);
  // Toward zero; beyond the 32-bit range it saturates, NaN gives 0.
  static int32_t TruncInt(double x);
  static int Round(double x);
  static double RotNormal(double a);
  static double RotNega(double a);
  static double RotOffCalc(double a, double b);
  static double RotAverage(double a, double b, double f);
  static double RotCalc(double x0, double y0, double x1, double y1);
  static double RotCalc(const tagPOINT &p0, const tagPOINT &p1);
  static double RotCalc(const tagPOINTF &p0, const tagPOINTF &p1);
  static double RotCalc(const tagPOINTD &p0, const tagPOINTD &p1);
  // The sine comes negated (y grows downwards); quarter turns are exact.
  static void JustRadianSinCos(double a, double &s, double &c);
  static void JustRadianSinCosF(float a, double &s, double &c);
  static void JustDegreeSinCos(double d, double &s, double &c);

  // Rectangles; valid on an axis when the far edge is not less than the near one.
  static void NormalRect(const tagRECT &in, tagRECT &out);
  static void NormalRect(const tagRECTF &in, tagRECTF &out);
  static void NormalRect(const tagRECTD &in, tagRECTD &out);
  static void NormalRect(tagRECT &r) { NormalRect(r, r); }
  static void NormalRect(tagRECTF &r) { NormalRect(r, r); }
  static void NormalRect(tagRECTD &r) { NormalRect(r, r); }
  static void InflateRect(tagRECT &r, int dx, int dy);
  static void InflateRectF(tagRECTF &r, double dx, double dy);
  static void InflateRectD(tagRECTD &r, double dx, double dy);
  static void OffsetRect(tagRECT &r, int dx, int dy);
  static void OffsetRect(tagRECT &r, const tagPOINT &p) { OffsetRect(r, p.x, p.y); }
  static void ScaleRect(tagRECT &r, double s);
  static void ScaleRectF(tagRECTF &r, double s);
  static void ScaleRectD(tagRECTD &r, double s);
  static void UnionRect(tagRECT &out, const tagRECT &r, const tagRECT &other);
  static void UnionRectF(tagRECTF &out, const tagRECTF &r, const tagRECTF &other);
  static void UnionRectD(tagRECTD &out, const tagRECTD &r, const tagRECTD &other);
  static void UnionRect(tagRECT &out, const tagRECT &r, const tagPOINT &p) { UnionRect(out, r, p.x, p.y); }
  static void UnionRect(tagRECT &out, const tagRECT &r, int x, int y);
  static void UnionRect(tagRECT &out, const tagRECT &r, const tagPOINT *points, int n);
  static void UnionRectF(tagRECTF &out, const tagRECTF &r, const tagPOINTF &p);
  static void UnionRectF(tagRECTF &out, const tagRECTF &r, const tagPOINTF *points, int n);
  static void UnionRectD(tagRECTD &out, const tagRECTD &r, const tagPOINTD &p);
  static int IntersectRect(tagRECT &out, const tagRECT &a, const tagRECT &b);
  static int IntersectRectF(tagRECTF &out, const tagRECTF &a, const tagRECTF &b);
  static int IntersectRectD(tagRECTD &out, const tagRECTD &a, const tagRECTD &b);
  static int IsEmptyRect(const tagRECT &r) { return r.left == r.right || r.top == r.bottom; }
  static int IsEmptyRectF(const tagRECTF &r) { return r.left == r.right || r.top == r.bottom; }
  static int IsEmptyRectD(const tagRECTD &r) { return r.left == r.right || r.top == r.bottom; }
  static int IsDotRect(const tagRECT &r) { return r.left == r.right && r.top == r.bottom; }
  static int IsDotRectF(const tagRECTF &r) { return r.left == r.right && r.top == r.bottom; }
  static int IsDotRectD(const tagRECTD &r) { return r.left == r.right && r.top == r.bottom; }
  static void Pt2Rect(tagRECT &out, const tagPOINT &p, const tagPOINT &q);
  static void RectToPoly(const tagRECT &r, tagPOINT points[5]);

  // Points and straight lines.
  static void AddPoint(tagPOINT &p, const tagPOINT &q) { p.x += q.x, p.y += q.y; }
  static void AddPoint(tagPOINTF &p, const tagPOINTF &q) { p.x += q.x, p.y += q.y; }
  static void AddPoint(tagPOINTD &p, const tagPOINTD &q) { p.x += q.x, p.y += q.y; }
  static void SubPoint(tagPOINT &p, const tagPOINT &q) { p.x -= q.x, p.y -= q.y; }
  static void SubPoint(tagPOINTF &p, const tagPOINTF &q) { p.x -= q.x, p.y -= q.y; }
  static void SubPoint(tagPOINTD &p, const tagPOINTD &q) { p.x -= q.x, p.y -= q.y; }
  static double PointLength(double x0, double y0, double x1, double y1);
  static double PointLength(const tagPOINT &p, const tagPOINT &q);
  static double PointLength(const tagPOINTF &p, const tagPOINTF &q);
  static double PointLength(const tagPOINTD &p, const tagPOINTD &q);
  // Saturates at 2147483647.
  static int SquareLineLength(const tagPOINT &p, const tagPOINT &q);
  static double TriAreaCalc(double x0, double y0, double x1, double y1, double x2, double y2);
  static double TriAreaCalc(const tagPOINT &p0, const tagPOINT &p1, const tagPOINT &p2);
  static double TriAreaCalc(const tagPOINTF &p0, const tagPOINTF &p1, const tagPOINTF &p2);
  static double TriAreaCalc(const tagPOINTD &p0, const tagPOINTD &p1, const tagPOINTD &p2);
  static double DistFromLine(double ax, double ay, double bx, double by, double px, double py);
  static double DistFromLine(const tagPOINT &a, const tagPOINT &b, const tagPOINT &p);
  static double DistFromLine(const tagPOINTF &a, const tagPOINTF &b, const tagPOINTF &p);
  static double DistFromLine(const tagPOINTD &a, const tagPOINTD &b, const tagPOINTD &p);
  static double DotProduct2D(double x0, double y0, double x1, double y1) { return x0 * x1 + y0 * y1; }
  static void LinearPoint(const tagPOINT &p, const tagPOINT &q, double t, tagPOINT &out);
  static void LinearPointF(const tagPOINTF &p, const tagPOINTF &q, double t, tagPOINTF &out);
  static void LinearPointD(const tagPOINTD &p, const tagPOINTD &q, double t, tagPOINTD &out);
  static int EqualPoint(const tagPOINT &p, const tagPOINT &q, int tol);
  static int EqualPointF(const tagPOINTF &p, const tagPOINTF &q, double tol);
  // The crossing of two infinite lines: 1 found, 0 for a degenerate line or parallel lines.
  static int CrossLinePoint(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                            double &x, double &y);
  static int CrossLinePoint(const tagPOINT line1[2], const tagPOINT line2[2], tagPOINT &out);
  static int CrossLinePoint(const tagPOINTF line1[2], const tagPOINTF line2[2], tagPOINTF &out);
  static int CrossLinePoint(const tagPOINTD line1[2], const tagPOINTD line2[2], tagPOINTD &out);
  static int CrossLinePoint(const tagPOINTD &a1, const tagPOINTD &a2, const tagPOINTD &b1, const tagPOINTD &b2,
                            tagPOINTD &out);
  // 1 when the crossing lies on both segments within tol; the crossing is written whenever lines cross.
  static int CrossLinePointWithPtOnLine(const tagPOINT seg1[2], const tagPOINT seg2[2], tagPOINT &out, double tol);
  static int CrossLinePointWithPtOnLine(const tagPOINTF seg1[2], const tagPOINTF seg2[2], tagPOINTF &out,
                                        double tol);
  static int CrossLinePointWithPtOnLine(const tagPOINTD seg1[2], const tagPOINTD seg2[2], tagPOINTD &out,
                                        double tol);
  // 1 when the detour from a to b through p is less than tol longer than the segment.
  static int PtOnLine(double ax, double ay, double bx, double by, double px, double py, double tol);
  static int PtOnLine(const tagPOINT &a, const tagPOINT &b, const tagPOINT &p, double tol);
  static int PtOnLine(const tagPOINTF &a, const tagPOINTF &b, const tagPOINTF &p, double tol);
  static int PtOnLine(const tagPOINTD &a, const tagPOINTD &b, const tagPOINTD &p, double tol);
  // The foot of the perpendicular from p on the line through a and b.
  static void PtPosOnLine(double px, double py, double ax, double ay, double bx, double by, double &x, double &y);
  static void PtPosOnLine(const tagPOINT &p, const tagPOINT &a, const tagPOINT &b, tagPOINT &out);
  static void PtPosOnLine(const tagPOINTF &p, const tagPOINTF &a, const tagPOINTF &b, tagPOINTF &out);
  static void PtPosOnLine(const tagPOINTD &p, const tagPOINTD &a, const tagPOINTD &b, tagPOINTD &out);
  static double PtHeightOnLine(double px, double py, double ax, double ay, double bx, double by);
  static double PtHeightOnLine(const tagPOINTF &p, const tagPOINTF &a, const tagPOINTF &b);
  static double PtHeightOnLine(const tagPOINTD &p, const tagPOINTD &a, const tagPOINTD &b);
  // a t^2 + b t + c = 0: the number of roots written (both NaN for a negative discriminant).
  static int QuadraticEquation(double a, double b, double c, double roots[2]);
  // Clips the segment to the rectangle (edges inclusive); 1 when something remains.
  static int LineFrameClip(const tagPOINT segment[2], const tagRECT &rect, tagPOINT out[2]);
  static int LineFrameClip(const tagPOINTD segment[2], const tagRECTD &rect, tagPOINTD out[2]);

  // Curves: cubic ones of four points, quadratic ones ("2D") of three.
  static void BezierPoint(const tagPOINTD curve[4], double t, tagPOINTD &out);
  static void BezierPoint(const tagPOINTF curve[4], double t, tagPOINTF &out);
  static void BezierPoint(const tagPOINT curve[4], double t, tagPOINT &out);
  static void BezierPoint2D(const tagPOINTD curve[3], double t, tagPOINTD &out);
  static void BezierPoint2D(const tagPOINTF curve[3], double t, tagPOINTF &out);
  static void BezierPoint2D(const tagPOINT curve[3], double t, tagPOINT &out);
  static void BSplinePoint2D(const tagPOINTD curve[3], double t, tagPOINTD &out);
  static void BSplinePoint2D(const tagPOINTF curve[3], double t, tagPOINTF &out);
  static void BSplinePoint2D(const tagPOINT curve[3], double t, tagPOINT &out);
  static void BSplinePoint2D(const tagPOINTD &q0, const tagPOINTD &q1, const tagPOINTD &q2, double t,
                             tagPOINTD &out);
  static void BSpline2Bezier(const tagPOINTD bspline[4], tagPOINTD bezier[4]);
  static void BSpline2Bezier(const tagPOINTF bspline[4], tagPOINTF bezier[4]);
  static void BSpline2Bezier(const tagPOINT bspline[4], tagPOINT bezier[4]);
  static double BezierLengthFast(const tagPOINTD curve[4]);
  static double BezierLengthFast(const tagPOINTF curve[4]);
  static double BezierLengthFast(const tagPOINT curve[4]);
  static double BezierLength(const tagPOINTD curve[4], int n);
  static double BezierLength(const tagPOINTF curve[4], int n);
  static double BezierLength(const tagPOINT curve[4], int n);
  static double BezierLength2D(const tagPOINTD curve[3], int n);
  static double BezierLength2D(const tagPOINTF curve[3], int n);
  static double BezierLength2D(const tagPOINT curve[3], int n);
  static int GetBezierDevideCount(const tagPOINTD curve[4], double step);
  static int GetBezierDevideCount(const tagPOINTF curve[4], double step);
  static int GetBezierDevideCount(const tagPOINT curve[4], int step);
  // Scales both handles by f, clamped at the crossing of the two tangent lines.
  static void BezierAmplify(double p0x, double p0y, double &p1x, double &p1y, double &p2x, double &p2y, double p3x,
                            double p3y, double f);
  static void BezierAmplify(tagPOINTD curve[4], double f);
  static void BezierAmplify(tagPOINTF curve[4], double f);
  static void BezierAmplify(tagPOINT curve[4], double f);
  static void BezierExtent(const tagPOINTD curve[4], tagRECTD &rect);
  static void BezierExtent(const tagPOINTF curve[4], tagRECTF &rect);
  static void BezierExtent(const tagPOINT curve[4], tagRECT &rect);
  static void BezierExtent2D(const tagPOINTF curve[3], tagRECTF &rect);
  static void BezierExtent2D(const tagPOINT curve[3], tagRECT &rect);
  static void BezierDivide(const tagPOINTD curve[4], double t, tagPOINTD left[4], tagPOINTD right[4]);
  static void BezierDivide(const tagPOINTF curve[4], double t, tagPOINTF left[4], tagPOINTF right[4]);
  static void BezierDivide(const tagPOINT curve[4], double t, tagPOINT left[4], tagPOINT right[4]);
  static void BezierDivide2D(const tagPOINTF curve[3], double t, tagPOINTF left[3], tagPOINTF right[3]);
  static void BezierDivide2D(const tagPOINT curve[3], double t, tagPOINT left[3], tagPOINT right[3]);
  // Parameters params[0..n] cutting the quadratic curve into n pieces of equal arc length.
  static void Bezier2DDivideCalc(const tagPOINT curve[3], int n, double *params);
  static int GetBezierX2D(const tagPOINTF curve[3], double y, double *xs, double *ts);
  static int GetBezierY2D(const tagPOINTF curve[3], double x, double *ys, double *ts);
  static int GetBezierX2D(const tagPOINT curve[3], double y, double *xs, double *ts);
  static int GetBezierY2D(const tagPOINT curve[3], double x, double *ys, double *ts);
  // The tangent direction at t.
  static double BezierRotate(const tagPOINTD curve[4], double t);
  static double BezierRotate(const tagPOINTF curve[4], double t);
  static double BezierRotate(const tagPOINT curve[4], double t);
  static void BezierReverse(tagPOINT curve[4]);
  static void BezierReverse2D(tagPOINT curve[3]);
  static void BezierExtent2D(const tagPOINTD curve[3], tagRECTD &rect);
  static void BezierDivide2D(const tagPOINTD curve[3], double t, tagPOINTD left[3], tagPOINTD right[3]);
  static int GetBezierX2D(const tagPOINTD curve[3], double y, double *xs, double *ts);
  static int GetBezierY2D(const tagPOINTD curve[3], double x, double *ys, double *ts);
  // Flattening parameters (ascending, first 0, last 1) whose chords stay within tol; at most max values.
  static int BezierToStraight(const tagPOINTD curve[4], double *params, int max, double tol);
  static void BezierToStraightCore(_BEZ2STR &record);

  // Polygons (closed by the caller: the last point repeats the first).
  static int PtInPoly(const tagPOINT &p, const tagPOINT *points, int n);
  static int IntersectPoly(const tagPOINT *poly1, int n1, const tagPOINT *poly2, int n2, int onlySecondInFirst);
  // Gift wrapping; hull needs room for n + 1 points, the start comes again last.
  static int ConvexPoint(const tagPOINT *points, int n, tagPOINT *hull);
  // Common tangents of two circles: 0, 2 or 4; on1[k] on the first circle pairs with on2[k].
  static int CommonTangent(const tagPOINTD &c1, double r1, const tagPOINTD &c2, double r2, tagPOINTD on1[4],
                           tagPOINTD on2[4]);
  static int CommonTangent(const tagPOINTF &c1, float r1, const tagPOINTF &c2, float r2, tagPOINTF on1[4],
                           tagPOINTF on2[4]);
  static int CommonTangent(const tagPOINT &c1, int r1, const tagPOINT &c2, int r2, tagPOINT on1[4], tagPOINT on2[4]);

  // 4x4 matrices of row vectors (p' = p * M).
  static void LoadMatrix(_VMATRIX &m);
  static void MulMatrix(_VMATRIX &out, const _VMATRIX &a, const _VMATRIX &b);
  static void RotMatrix(_VMATRIX &m, const _VDIM &angles);
  static void RotMatrixX(_VMATRIX &m, double a);
  static void RotMatrixY(_VMATRIX &m, double a);
  static void RotMatrixZ(_VMATRIX &m, double a);
  static void TransMatrix(_VMATRIX &m, const _VDIM &v);
  static void ScaleMatrix(_VMATRIX &m, const _VDIM &v);
  static void CrossProduct(const _VDIM &a, const _VDIM &b, _VDIM &out);
};
