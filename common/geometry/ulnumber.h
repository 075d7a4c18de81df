// Small numeric helpers: signs, rounding variants, guarded multiply-divide, random values, a Jacobi
// eigenvalue solver and the integer table of a quadratic B-spline curve.
#pragma once

#include "common/geometry/ucgeomrecords.h"

int ulSgn(int v);
double ulSgnf(double v);
// Halves away from zero.
int ulDoubleToIntRoundingUp(double v);
// Truncation toward zero that tolerates values a hair below a whole number.
int ulDoubleToInt(double v);
// The remainder of v by n, taking the sign of v; n must not be 0.
double ulGetDoubleRemain(double v, int n);
// 0 when c is within 1e-8 of 0.
double ulMulDivDToD(double a, double b, double c);
int ulMulDivDToI(double a, double b, double c);
// 0 to 1 inclusive, from this thread's run-time generator.
double ulGetRand();
// Roughly normal with mean 0 and standard deviation 1/6, never outside -1..1.
double ulGetGaussRand();
// Eigenvalues (left on the diagonal of a) and eigenvectors (columns of v, which the caller sets to the
// identity) of a symmetric n x n matrix. 1 when a sweep found nothing left to rotate, 10 when ten sweeps
// all rotated.
int ulJacobiEigenvalue(int n, double **a, double **v, double eps);
// Fills table[0..size-1] with the curve through the control points, sampled at size equal x steps over
// the points' x span; entries no sample reaches keep their contents. 0 for fewer than 2 points or no span.
int ulGetBsplineIntTable(const tagPOINT *pts, unsigned n, int *table, unsigned size);
// The spline part of the table: steps samples per segment joined by straight lines, entry k at
// x0 + k * step (a zero step writes the first entry only).
void ulFillBsplineIntTable(const tagPOINT *pts, unsigned n, int *table, unsigned size, unsigned steps, double x0,
                           double step);
