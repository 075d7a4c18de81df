/*
 * Finds the source position that a destination pixel shows. qvInitResolveTransform has to run
 * first: it tries to fit a homography and also stores the coefficients of the bilinear map, so
 * that qvResolveTransformEquation3 can use the homography or, without one, solve the bilinear map
 * as a quadratic in t. qvInitPersInfo prepares an optional warp that acts only on the bilinear
 * fractions. The constant kTiny is both the threshold for zero and the mark of a missing root, so
 * changing it affects both uses.
 */
#include "core/vector/qvresolvetransform.h"

#include <cmath>
#include <utility>

#include "common/geometry/ulgeometry.h"

namespace {

constexpr double kTiny = kQvResolveTiny;

bool Tiny(double v) { return std::fabs(v) < kTiny; }
double Zeroed(double v) { return Tiny(v) ? 0.0 : v; }
bool InUnit(double a) { return a >= 0.0 && a <= 1.0; }
bool InUnitOpen(double a) { return a >= 0.0 && a < 1.0; }

// Rounds to a multiple of 1 / scale. At scale 1e10 a residue of the elimination such as 1e-13
// becomes an exact 0.
double Round(double v, double scale) { return std::floor(v * scale + 0.5) / scale; }

double Distance(const tagPOINTD &p, const tagPOINTD &a, const tagPOINTD &b) {
  double foot[2];
  return ulPtPosOnLine(p.x, p.y, a.x, a.y, b.x, b.y, foot, nullptr);
}

// Both divided by the larger; when both vanish the axis has no warp.
void Normalise(double &near, double &far) {
  const double m = near > far ? near : far;
  if (Tiny(m)) {
    near = far = 1.0;
    return;
  }
  near /= m;
  far /= m;
}

// A vanishing denominator or a quotient that is not finite gives the fallback, which the caller
// sets to the unwarped fraction.
double Warp(const _PERSWARP &w, double x, double y, double fallback) {
  const double den = w.denX * x + w.denY * y + w.den1;
  if (Tiny(den)) return fallback;
  const double r = (w.numX * x + w.numY * y) / den;
  return std::isfinite(r) ? r : fallback;
}

}  // namespace

// With a tiny a the equation is linear and both roots get the same value. The outputs stay
// untouched when b is tiny as well, but become kTiny when the discriminant is negative.
int Resolve2Equ(double a, double b, double c, double *r1, double *r2) {
  if (Tiny(a)) {
    if (Tiny(b)) return 0;
    *r1 = *r2 = -c / b;
    return 1;
  }
  const double d = b * b - 4.0 * a * c;
  if (d < 0) {
    *r1 = *r2 = kTiny;
    return 0;
  }
  const double sq = std::sqrt(d);
  *r1 = (sq - b) / (2.0 * a);
  *r2 = (-b - sq) / (2.0 * a);
  return 1;
}

// Eliminating s from the two equations leaves q t^2 + l t + k = 0, and each t then gives s = (X -
// cx t) / (bx + ax t). All four outputs start as kTiny, so the caller can recognise a pair that
// was not found.
void ResolveEqu(double ax, double bx, double cx, double X, double Y, double ay, double by, double cy, double *s1,
                double *t1, double *s2, double *t2) {
  *s1 = *t1 = *s2 = *t2 = kTiny;
  const double q = ax * cy - cx * ay;
  const double l = X * ay - cx * by + bx * cy - ax * Y;
  const double k = X * by - bx * Y;
  // Without a t^2 term there is one root, reported in s1 and t1 only. Its s comes from the X
  // equation, or from the Y equation when the X denominator e vanishes.
  if (Tiny(q)) {
    if (Tiny(l)) return;
    const double t = -k / l;
    const double e = bx * l - ax * k;
    if (!Tiny(e)) {
      *t1 = t;
      *s1 = (l * X + k * cx) / e;
      return;
    }
    const double f = by * l - ay * k;
    if (!Tiny(f)) {
      *t1 = t;
      *s1 = (k * cy + l * Y) / f;
    }
    return;
  }
  // Here X = cx t, so t follows directly, and s has to come from the Y equation because X no
  // longer depends on it.
  if (Tiny(ax) && Tiny(bx)) {
    const double g = cx * by + X * ay;
    if (!Tiny(cx) && !Tiny(g)) {
      *s1 = (Y * cx - cy * X) / g;
      *t1 = X / cx;
    }
    return;
  }
  if (!Resolve2Equ(q, l, k, t1, t2)) {
    *s1 = *s2 = kTiny;
    return;
  }
  const double d1 = *t1 * ax + bx, d2 = *t2 * ax + bx;
  *s1 = Tiny(d1) ? kTiny : (X - *t1 * cx) / d1;
  *s2 = Tiny(d2) ? kTiny : (X - *t2 * cx) / d2;
}

// Each corner gives two linear equations for the eight coefficients that carry dst to src, solved
// by elimination with full pivoting. When a coefficient is not finite, 0 is returned with coef
// possibly half written.
int qvInitResolveTransform3Work(const tagPOINTD dst[4], const tagPOINTD src[4], double coef[8]) {
  auto cross = [](double ux, double uy, double vx, double vy) { return ux * vy - uy * vx; };
  double ex[4], ey[4];
  for (int i = 0; i < 4; ++i) {
    const tagPOINTD &from = dst[(i + 3) & 3];
    ex[i] = dst[i].x - from.x;
    ey[i] = dst[i].y - from.y;
  }
  // e0 = P0 - P3, e1 = P1 - P0, e2 = P2 - P1, e3 = P3 - P2.
  const double turn[4] = {cross(ex[3], ey[3], ex[0], ey[0]), cross(ex[0], ey[0], ex[1], ey[1]),
                          cross(ex[1], ey[1], ex[2], ey[2]), cross(ex[2], ey[2], ex[3], ey[3])};
  // Four turns of one sign mean strict convexity. A zero turn fails, and so does a NaN, because
  // the comparison is negated. The square (0,0), (0,100), (100,100), (100,0) gives -10000 four
  // times.
  for (int i = 0; i < 3; ++i)
    if (!(turn[i] * turn[i + 1] > 0)) return 0;

  double m[8][9];
  for (int j = 0; j < 4; ++j) {
    const double x = dst[j].x, y = dst[j].y, X = src[j].x, Y = src[j].y;
    double *r = m[2 * j];
    r[0] = x, r[1] = y, r[2] = 1, r[3] = 0, r[4] = 0, r[5] = 0, r[6] = -x * X, r[7] = -y * X, r[8] = X;
    r = m[2 * j + 1];
    r[0] = 0, r[1] = 0, r[2] = 0, r[3] = x, r[4] = y, r[5] = 1, r[6] = -x * Y, r[7] = -y * Y, r[8] = Y;
  }
  int column[8];
  for (int i = 0; i < 8; ++i) column[i] = i;
  for (int k = 0; k < 8; ++k) {
    int pr = k, pc = k;
    double best = -1;
    for (int r = k; r < 8; ++r)
      for (int c = k; c < 8; ++c)
        if (std::fabs(m[r][c]) > best) best = std::fabs(m[r][c]), pr = r, pc = c;
    if (pr != k)
      for (int c = 0; c < 9; ++c) std::swap(m[k][c], m[pr][c]);
    // Swapping columns reorders the unknowns, so column records which coefficient each solved
    // value belongs to; the solution is put back in order through it at the end.
    if (pc != k) {
      for (int r = 0; r < 8; ++r) std::swap(m[r][k], m[r][pc]);
      std::swap(column[k], column[pc]);
    }
    // The pivot is the largest value left, so a zero here means that the whole remaining block is
    // zero and the system is singular.
    if (m[k][k] == 0.0) return 0;
    for (int r = k + 1; r < 8; ++r) {
      const double f = m[r][k] / m[k][k];
      if (f == 0.0) continue;
      for (int c = k; c < 9; ++c) m[r][c] -= f * m[k][c];
    }
  }
  double solution[8];
  for (int k = 7; k >= 0; --k) {
    double v = m[k][8];
    for (int c = k + 1; c < 8; ++c) v -= m[k][c] * solution[c];
    solution[k] = v / m[k][k];
  }
  double h[8];
  for (int k = 0; k < 8; ++k) h[column[k]] = solution[k];
  for (int i = 0; i < 8; ++i) {
    if (!std::isfinite(h[i])) return 0;
    coef[i] = (i == 2 || i == 5) ? Round(h[i], 1e6) : Round(h[i], 1e10);
  }
  return 1;
}

// The bilinear coefficients are filled in even when the homography fits. If it does not fit, coef
// is cleared, since the attempt may have written part of it.
void qvInitResolveTransform(_RESOLVETRANSFORMINFO *info, const tagPOINTD dst[4], const tagPOINTD src[4]) {
  info->projective = qvInitResolveTransform3Work(dst, src, info->coef);
  if (!info->projective)
    for (double &c : info->coef) c = 0;
  const tagPOINTD &p0 = dst[0], &p1 = dst[1], &p2 = dst[2], &p3 = dst[3];
  info->ax = Zeroed(p2.x - p1.x - p3.x + p0.x);
  info->bx = Zeroed(p1.x - p0.x);
  info->cx = Zeroed(p3.x - p0.x);
  info->ay = Zeroed(p2.y - p1.y - p3.y + p0.y);
  info->by = Zeroed(p1.y - p0.y);
  info->cy = Zeroed(p3.y - p0.y);
  info->qa = info->cy * info->ax - info->ay * info->cx;
  info->qb = info->cy * info->bx - info->cx * info->by;
  info->inv2qa = 0;
  if (!Tiny(info->qa)) {
    const double q = 1.0 / (2.0 * info->qa);
    if (!Tiny(q)) info->inv2qa = q;
  }
  int32_t l = static_cast<int32_t>(p0.x), t = static_cast<int32_t>(p0.y), r = l, b = t;
  for (int i = 1; i < 4; ++i) {
    const int32_t x = static_cast<int32_t>(dst[i].x), y = static_cast<int32_t>(dst[i].y);
    l = x < l ? x : l, r = x > r ? x : r, t = y < t ? y : t, b = y > b ? y : b;
  }
  info->left = l, info->top = t, info->right = r, info->bottom = b;
  info->originX = static_cast<int32_t>(p0.x);
  info->originY = static_cast<int32_t>(p0.y);
  // When P0 lies on the right or bottom bound, the origin moves one pixel inwards. With P0.x = 100
  // as the largest x, originX is 99 and pixel 99 reads as X = 0.
  if (info->originX >= r) --info->originX;
  if (info->originY >= b) --info->originY;
  if (info->projective) {
    info->firstRoot = 1;
  } else {
    // At P0 the wanted solution is s = t = 0, so solving for X = Y = 0 shows which of the two
    // roots belongs to the quadrilateral. Later pixels try that root first.
    double s1, t1, s2, t2;
    ResolveEqu(info->ax, info->bx, info->cx, 0, 0, info->ay, info->by, info->cy, &s1, &t1, &s2, &t2);
    info->firstRoot = InUnit(s1) && InUnit(t1);
  }
}

// u receives t and v receives s. The root chosen at set-up is tried first, with 0 and 1 both
// allowed; after that both roots are tried in turn, with 1 excluded. With inside set, u and v may
// have been overwritten even though 0 is returned.
int qvResolveTransformEquation(_RESOLVETRANSFORMINFO *info, int x, int y, double *u, double *v, int inside) {
  const double X = x - info->originX, Y = y - info->originY;
  const double ax = info->ax, bx = info->bx, cx = info->cx, ay = info->ay, by = info->by, cy = info->cy;
  double s1, t1, s2, t2;
  ResolveEqu(ax, bx, cx, X, Y, ay, by, cy, &s1, &t1, &s2, &t2);
  const double s = info->firstRoot ? s1 : s2, t = info->firstRoot ? t1 : t2;
  if (!(s == kTiny && t == kTiny) && (!inside || (InUnit(s) && InUnit(t)))) {
    *u = t;
    *v = s;
    return 1;
  }
  // The same quadratic as in ResolveEqu, with the part of l that does not depend on the pixel
  // taken from qb.
  const double l = X * ay - ax * Y + info->qb, k = by * X - bx * Y;
  auto accept = [&](double tt, double ss) {
    *u = tt;
    *v = ss;
    return !inside || (InUnitOpen(tt) && InUnitOpen(ss));
  };
  if (Tiny(info->qa)) {
    if (Tiny(l)) return 0;
    const double tt = -k / l;
    const double e = bx * l - ax * k;
    if (!Tiny(e)) return accept(tt, (cx * k + l * X) / e);
    const double f = by * l - ay * k;
    if (Tiny(f)) return 0;
    return accept(tt, (cy * k + l * Y) / f);
  }
  const double d = l * l - 4.0 * info->qa * k;
  if (d < 0) return 0;
  const double sq = std::sqrt(d);
  const double roots[2] = {(sq - l) * info->inv2qa, (-sq - l) * info->inv2qa};
  for (int i = 0; i < 2; ++i) {
    const double dd = ax * roots[i] + bx;
    if (Tiny(dd)) {
      if (i == 1) return 0;
      continue;
    }
    if (accept(roots[i], (X - cx * roots[i]) / dd)) return 1;
  }
  return 0;
}

int qvResolveTransformEquation2(_RESOLVETRANSFORMINFO *info, _PERSINFO *pers, int x, int y, double *u, double *v,
                                int inside) {
  if (!qvResolveTransformEquation(info, x, y, u, v, inside)) return 0;
  qvApplyPerspective(pers, u, v);
  return 1;
}

// With a homography, pers and srcRect are not read and bounds is a closed range for the result.
// Without one, bounds only switches on the unit square test, and the fractions are scaled into
// srcRect: u = 0.5 on a width of 100 gives left + 50. A pixel outside bounds returns 0 with sx and
// sy already written.
int qvResolveTransformEquation3(_RESOLVETRANSFORMINFO *info, _PERSINFO *pers, int x, int y, double *sx, double *sy,
                                const UCRect *srcRect, const tagRECTD *bounds) {
  double ox, oy;
  if (!info->projective) {
    double u, v;
    if (!qvResolveTransformEquation(info, x, y, &u, &v, bounds != nullptr)) return 0;
    qvApplyPerspective(pers, &u, &v);
    ox = (srcRect->right - srcRect->left) * u + srcRect->left;
    oy = (srcRect->bottom - srcRect->top) * v + srcRect->top;
  } else {
    const double *h = info->coef;
    const double w = h[6] * x + h[7] * y + 1.0;
    if (w == 0.0) return 0;
    ox = (h[0] * x + h[1] * y + h[2]) / w;
    oy = (h[3] * x + h[4] * y + h[5]) / w;
  }
  // The callers convert to integers: nothing infinite may reach them.
  if (!std::isfinite(ox) || !std::isfinite(oy)) return 0;
  *sx = ox;
  *sy = oy;
  if (info->projective && bounds)
    return bounds->left <= ox && ox <= bounds->right && bounds->top <= oy && oy <= bounds->bottom;
  return 1;
}

// The ratio of two corner distances sets each warp: P0 and P3 against the side P1-P2 for x, P0 and
// P1 against P2-P3 for y. With r = near / far the warp is x / ((1 - r) x + r), which keeps 0 and 1
// in place for any r above 0.
void qvInitPersInfo(_PERSINFO *pers, const tagPOINTD quad[4], int mode) {
  pers->mode = mode;
  pers->yNear = Distance(quad[0], quad[2], quad[3]);
  pers->yFar = Distance(quad[1], quad[2], quad[3]);
  Normalise(pers->yNear, pers->yFar);
  pers->xNear = Distance(quad[0], quad[1], quad[2]);
  pers->xFar = Distance(quad[3], quad[1], quad[2]);
  Normalise(pers->xNear, pers->xFar);
  pers->xWarp = _PERSWARP{0, 0, 0, 0, 0};
  pers->yWarp = _PERSWARP{0, 0, 0, 0, 0};
  // A far side that collapses to a point gives no usable ratio: that axis stays unwarped.
  if (Tiny(pers->xFar)) pers->xFar = pers->xNear;
  if (Tiny(pers->yFar)) pers->yFar = pers->yNear;
  if (pers->xFar != pers->xNear) {
    const double r = pers->xNear / pers->xFar;
    pers->xWarp = _PERSWARP{1.0 - r, 1.0, 0.0, 0.0, r};
  }
  if (pers->yNear != pers->yFar) {
    const double r = pers->yNear / pers->yFar;
    pers->yWarp = _PERSWARP{0.0, 0.0, 1.0 - r, 1.0, r};
  }
}

void qvApplyPerspective(const _PERSINFO *pers, double *x, double *y) {
  if (!pers || pers->mode != 1) return;
  // Both inputs are read before either output is written, so each warp sees the unwarped pair.
  const double cx = *x, cy = *y;
  const double nx = pers->xFar != pers->xNear ? Warp(pers->xWarp, cx, cy, cx) : cx;
  const double ny = pers->yNear != pers->yFar ? Warp(pers->yWarp, cx, cy, cy) : cy;
  *x = nx;
  *y = ny;
}
