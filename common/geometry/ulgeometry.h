// Plane geometry of the vector engine, rulers and tools: distances, projections, crossings, angles on
// a 4096-step circle, and ellipses. Direction angles run counter-clockwise with y pointing up, so on
// screen 0 points right and 1024 (or pi/2) points up. Points returned through a double* are written as
// x, then y.
#pragma once

#include "common/geometry/ucgeomrecords.h"

// Distances, projections and lines.
double ulPointLengthInteger(int x1, int y1, int x2, int y2);
double ulPointLengthDouble(double x1, double y1, double x2, double y2);
// Distance from P to the segment P1-P2; foot (not null) receives the nearest point, t (may be null)
// its parameter clamped to 0..1.
double ulPtPosOnLine(double px, double py, double x1, double y1, double x2, double y2, double *foot, double *t);
// As ulPtPosOnLine, but a foot beyond either end is found on the extended line (t below 0 or above 1).
double ulPtPosOnLine2(double px, double py, double x1, double y1, double x2, double y2, double *foot, double *t);
double ulGet2PointsToLineY(double x, double x1, double y1, double x2, double y2);
// Segments P1-P2 and P3-P4; end points count as crossing.
int ulCrossLinePoint(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                     double *out);
// The infinite line through P1 and P2 with the segment P3-P4.
int ulCrossLinePoint2(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                      double *out);
// Two infinite lines; out may be null.
int ulCrossLinePoint3(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                      double *out);
// The first crossing of P1-P2 with an edge of the closed polygon that the skip rules let through.
int ulCrossSegmentAndPoly(const tagPOINT *poly, int n, double x1, double y1, double x2, double y2,
                          int skipNearStart, int skipNearEnd, double *out);
// The end of a line from P1 as long as P1-P2, turned to the nearest multiple of 45 degrees.
tagPOINT ulStepLineCalc(int x1, int y1, int x2, int y2);

// Angles.
int ulRotCalcInteger(int x1, int y1, int x2, int y2);
int ulRotNormalInteger(int a);
double ulRotOffCalc(double a, double b);
int ulRotOffCalcInteger(int a, int b);
// The angle 1/n of the way from a to b the short way; n must not be 0.
int ulRotAverageInteger(int a, int b, int n);
void ulRadianSinCos(double a, double *s, double *c);
void ulDegreeSinCos(double deg, double *s, double *c);
double ulDegreeGap(double a, double b);

// Ellipses.
// n points of the ellipse inscribed in the rectangle, turned by deg, counter-clockwise on screen from its
// own x axis.
void ulGetEllipsePoint(int x1, int y1, int x2, int y2, double deg, tagPOINT *out, int n);
// Perimeter for the semi-axes a and b.
double ulGetEllipseLength(double a, double b);
// Length between the division points from and to (0..n) of n equal parts.
double ulGetEllipseLengthS(double a, double b, int n, int from, int to, int exact);
