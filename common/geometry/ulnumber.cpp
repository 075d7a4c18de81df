/*
 * Holds scalar rounding and random helpers, a Jacobi eigenvalue solver and a B-spline sampler that
 * writes into a caller's integer table. The solver sweeps the upper triangle and hands each entry
 * not below eps to JacobiRotate, which updates matrix and eigenvectors in place.
 * ulGetBsplineIntTable rejects unusable input, interpolates two points directly and passes longer
 * lists to ulFillBsplineIntTable. Random values draw on the generator behind ulRand, so each call
 * advances it.
 */
#include "common/geometry/ulnumber.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "common/geometry/ulgeometry.h"
#include "platform/ulw/ulmath.h"
#include "platform/ulw/ulrand.h"

int ulSgn(int v) { return (v > 0) - (v < 0); }

double ulSgnf(double v) { return v > 0 ? 1.0 : v < 0 ? -1.0 : 0.0; }

int ulDoubleToIntRoundingUp(double v) { return static_cast<int>(v < 0 ? v - 0.5 : v + 0.5); }

int ulDoubleToInt(double v) { return static_cast<int>(v < 0 ? v - 0.00001 : v + 0.00001); }

double ulGetDoubleRemain(double v, int n) {
  assert(n != 0);
  // Splitting off the whole part lets the integer % do the work: -7.25 by 3 gives -0.25 + (-7 % 3)
  // = -1.25. The whole part of v must fit an int.
  const int i = static_cast<int>(v);
  return (v - i) + (i % n);
}

double ulMulDivDToD(double a, double b, double c) {
  if (c > -1e-8 && c < 1e-8) return 0;
  return a * b / c;
}

int ulMulDivDToI(double a, double b, double c) { return ulDouble2Int(ulMulDivDToD(a, b, c)); }

double ulGetRand() { return ulRand() / 32767.0; }

double ulGetGaussRand() {
  double sum = 0;
  // Twelve uniform values sum to a mean of 6 with variance 1; the extremes 0 and 12 map to -1 and
  // 1.
  for (int i = 0; i < 12; ++i) sum += ulGetRand();
  return (sum - 6) / 6;
}

namespace {

// Zeroes a[l][m] with one plane rotation and carries it into the eigenvectors.
void JacobiRotate(int n, double **a, double **v, int l, int m) {
  const double alpha = (a[l][l] - a[m][m]) / 2;
  const double beta = a[l][m];
  // beta must not be 0 here; the caller's eps test ensures that as long as eps is positive.
  const double ratio = alpha / beta;
  const double sin2 = (beta > 0 ? 1.0 : -1.0) / std::sqrt(ratio * ratio + 1);
  const double cos2 = sin2 * ratio;
  double c, s;
  // Taking the half angle from the larger of c and s keeps the divisor at or above sqrt 2, so
  // nothing is divided by a value near 0.
  if (cos2 > 0) {
    c = std::sqrt((1 + cos2) / 2);
    s = sin2 / (2 * c);
  } else {
    s = std::sqrt((1 - cos2) / 2);
    c = sin2 / (2 * s);
  }
  const double sum = a[l][l] + a[m][m];
  // Both added terms are non-negative, so the larger eigenvalue of the pair lands at l: 2 and 2
  // with beta 1 become 3 and 1.
  a[l][l] = sum / 2 + sin2 * beta + cos2 * alpha;
  a[m][m] = sum - a[l][l];
  a[l][m] = a[m][l] = 0;
  for (int k = 0; k < n; ++k) {
    if (k == l || k == m) continue;
    const double x = a[k][l], y = a[k][m];
    a[k][l] = a[l][k] = c * x + s * y;
    a[k][m] = a[m][k] = c * y - s * x;
  }
  for (int k = 0; k < n; ++k) {
    const double x = v[k][l], y = v[k][m];
    v[k][l] = c * x + s * y;
    v[k][m] = c * y - s * x;
  }
}

}  // namespace

int ulJacobiEigenvalue(int n, double **a, double **v, double eps) {
  for (int sweep = 0; sweep < 10; ++sweep) {
    bool rotated = false;
    for (int l = 0; l < n; ++l) {
      for (int m = l + 1; m < n; ++m) {
        if (std::fabs(a[l][m]) < eps) continue;
        JacobiRotate(n, a, v, l, m);
        rotated = true;
      }
    }
    if (!rotated) return 1;
  }
  return 10;
}

namespace {

struct Sample {
  double x, y;
};

}  // namespace

void ulFillBsplineIntTable(const tagPOINT *pts, unsigned n, int *table, unsigned size, unsigned steps, double x0,
                           double step) {
  bool first = true;
  Sample prev{};
  for (unsigned s = 1; s + 1 < n; ++s) {
    // The end points are held by mirroring their neighbours beyond them.
    Sample a{static_cast<double>(pts[s - 1].x), static_cast<double>(pts[s - 1].y)};
    const Sample b{static_cast<double>(pts[s].x), static_cast<double>(pts[s].y)};
    Sample c{static_cast<double>(pts[s + 1].x), static_cast<double>(pts[s + 1].y)};
    // The curve starts midway between a and b, so this mirrored a makes it start exactly at
    // pts[0]. With three points both replacements apply to the same segment.
    if (s == 1) a = Sample{2.0 * pts[0].x - pts[1].x, 2.0 * pts[0].y - pts[1].y};
    if (s == n - 2) c = Sample{2.0 * pts[n - 1].x - pts[n - 2].x, 2.0 * pts[n - 1].y - pts[n - 2].y};
    for (unsigned j = 0; j <= steps; ++j) {
      const double t = static_cast<double>(j) / steps;
      const double wa = 0.5 * (1 - t) * (1 - t), wb = 0.5 + t - t * t, wc = 0.5 * t * t;
      const Sample cur{wa * a.x + wb * b.x + wc * c.x, wa * a.y + wb * b.y + wc * c.y};
      if (first) {
        first = false;
      } else {
        const double lo = std::min(prev.x, cur.x), span = std::fabs(cur.x - prev.x);
        // A zero step (no x span) lands every sample on the first entry, once.
        for (int k = 0; step > 0 ? k * step <= span : k == 0; ++k) {
          const double x = lo + k * step;
          const int i = step > 0 ? static_cast<int>((x - x0) / step + 0.5) : 0;
          // Samples left of the first one (a curve that doubles back) would index below the table.
          if (i >= 0 && static_cast<unsigned>(i) < size) {
            table[i] = static_cast<int>(ulGet2PointsToLineY(x, prev.x, prev.y, cur.x, cur.y) + 0.5);
          }
        }
      }
      // Carried across segments too, so neighbouring segments join without a gap.
      prev = cur;
    }
  }
}

int ulGetBsplineIntTable(const tagPOINT *pts, unsigned n, int *table, unsigned size) {
  if (n < 2 || size == 0) return 0;
  // Dividing by size, not size - 1, leaves the last entry one step short of the end point.
  const double step = std::fabs(static_cast<double>(pts[n - 1].x) - pts[0].x) / size;
  if (step <= 0) return 0;
  if (n == 2) {
    for (unsigned i = 0; i < size; ++i) {
      table[i] = static_cast<int>(ulGet2PointsToLineY(i * step, pts[0].x, pts[0].y, pts[1].x, pts[1].y) + 0.5);
    }
    return 1;
  }
  // The curve starts at pts[0], so the first sample is the table's origin.
  ulFillBsplineIntTable(pts, n, table, size, 32, pts[0].x, step);
  return 1;
}
