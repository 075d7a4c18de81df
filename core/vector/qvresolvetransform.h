// The free and perspective transforms ask, for every destination pixel, which source position it
// shows. Two answers: a plane homography fitted when the destination quadrilateral is strictly convex,
// and the inverse of the quadrilateral's bilinear map, optionally followed by a one-axis perspective
// warp of each fraction. Corner order: s runs along P0->P1 and t along P0->P3; t is reported first.
#pragma once

#include <cstdint>

#include "common/geometry/ucgeomrecords.h"
#include "common/geometry/ucrect.h"

struct _RESOLVETRANSFORMINFO {
  double ax, bx, cx;
  double ay, by, cy;
  double qa;      // t^2 coefficient of the inverse
  double qb;      // pixel-independent part of the t coefficient
  double inv2qa;  // 1 / (2 qa), 0 when qa is tiny
  int32_t left, top, right, bottom;
  int32_t originX, originY;
  int32_t firstRoot;
  int32_t projective;
  double coef[8];
};

// A warp maps (x, y) of the unit square to (numX x + numY y) / (denX x + denY y + den1).
struct _PERSWARP {
  double denX, numX, denY, numY, den1;
};

struct _PERSINFO {
  int32_t mode;  // 1 applies the warps
  double xNear, xFar;
  double yNear, yFar;
  _PERSWARP xWarp;
  _PERSWARP yWarp;
};

// Below this magnitude a value counts as zero; it also marks a missing solution.
inline constexpr double kQvResolveTiny = 1e-8;

void qvInitResolveTransform(_RESOLVETRANSFORMINFO *info, const tagPOINTD dst[4], const tagPOINTD src[4]);
// 0 when the destination is not strictly convex or the system is singular.
int qvInitResolveTransform3Work(const tagPOINTD dst[4], const tagPOINTD src[4], double coef[8]);
int qvResolveTransformEquation(_RESOLVETRANSFORMINFO *info, int x, int y, double *u, double *v, int inside);
int qvResolveTransformEquation2(_RESOLVETRANSFORMINFO *info, _PERSINFO *pers, int x, int y, double *u, double *v,
                                int inside);
// The source position of pixel (x, y) in source pixels; bounds may be null.
int qvResolveTransformEquation3(_RESOLVETRANSFORMINFO *info, _PERSINFO *pers, int x, int y, double *sx, double *sy,
                                const UCRect *srcRect, const tagRECTD *bounds);
void qvInitPersInfo(_PERSINFO *pers, const tagPOINTD quad[4], int mode);
void qvApplyPerspective(const _PERSINFO *pers, double *x, double *y);

// The two solutions of X = bx s + cx t + ax s t, Y = by s + cy t + ay s t.
void ResolveEqu(double ax, double bx, double cx, double X, double Y, double ay, double by, double cy, double *s1,
                double *t1, double *s2, double *t2);
// Roots of a t^2 + b t + c = 0.
int Resolve2Equ(double a, double b, double c, double *r1, double *r2);
