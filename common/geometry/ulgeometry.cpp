/*
 * Plane geometry on plain coordinates: distances, feet of perpendiculars, line crossings, angle
 * arithmetic and ellipses. The crossing functions differ in what they treat as unbounded, and the
 * looser ones often cut a line to size and pass it to the strict segment test. Angles come in
 * radians, in degrees or in integer units of 4096 to the turn, and directions are measured with y
 * pointing up although coordinates grow downward. Many results go through optional output
 * pointers, which may be null where Put() writes them.
 */
#include "common/geometry/ulgeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/ulw/ulmath.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kPi = 3.141592653589793;
constexpr double kRadiansPerDegree = 0.017453292519943295;
// Against the squared length in ulPtPosOnLine() this means segments up to 1e-4 long count as a
// single point.
constexpr double kTiny = 1e-8;

// The bounds may come in either order, and both ends are included.
bool Between(double v, double a, double b) { return std::min(a, b) <= v && v <= std::max(a, b); }

// Equal as whole pixels.
bool SamePixel(double a, double b) { return ulDouble2Int(a) == ulDouble2Int(b); }

// Equal to a thousandth.
bool SameMilli(double a, double b) { return ulDouble2Int(a * 1000) == ulDouble2Int(b * 1000); }

void Put(double *out, double x, double y) {
  if (out) {
    out[0] = x;
    out[1] = y;
  }
}

}  // namespace

double ulPointLengthInteger(int x1, int y1, int x2, int y2) {
  // 64-bit squares: 32-bit ones overflow beyond about 46341 pixels.
  const uint64_t dx = static_cast<uint64_t>(std::llabs(int64_t{x1} - x2));
  const uint64_t dy = static_cast<uint64_t>(std::llabs(int64_t{y1} - y2));
  // Each square can come close to 2^64, so the sum is formed in double, where it cannot wrap.
  return std::sqrt(static_cast<double>(dx * dx) + static_cast<double>(dy * dy));
}

double ulPointLengthDouble(double x1, double y1, double x2, double y2) {
  return std::sqrt((x1 - x2) * (x1 - x2) + (y1 - y2) * (y1 - y2));
}

// Projects the point onto the segment and clamps to its ends. For (3, 4) and the segment (0,
// 0)-(10, 0), u is 30 / 100 = 0.3, the foot is (3, 0) and the distance 4. The start point serves
// as the foot when u is 0 or less, or when the segment is too short to have a direction.
double ulPtPosOnLine(double px, double py, double x1, double y1, double x2, double y2, double *foot, double *t) {
  const double dx = x2 - x1, dy = y2 - y1;
  const double len = dx * dx + dy * dy;
  double fx = x1, fy = y1, ft = 0;
  if (len > kTiny) {
    const double u = (dx * (px - x1) + dy * (py - y1)) / len;
    if (u >= 1) {
      fx = x2, fy = y2, ft = 1;
    } else if (u > 0) {
      fx = x1 + u * dx, fy = y1 + u * dy, ft = u;
    }
  }
  Put(foot, fx, fy);
  if (t) *t = ft;
  return ulPointLength(fx, fy, px, py);
}

double ulPtPosOnLine2(double px, double py, double x1, double y1, double x2, double y2, double *foot, double *t) {
  double segFoot[2], segT;
  const double segDist = ulPtPosOnLine(px, py, x1, y1, x2, y2, segFoot, &segT);
  auto segmentResult = [&]() {
    Put(foot, segFoot[0], segFoot[1]);
    if (t) *t = segT;
    return segDist;
  };
  // The unbounded line matters only if the clamped foot sits on an end. Without a foot pointer the
  // caller gets the segment's distance and t.
  if ((segT > 0 && segT < 1) || !foot) return segmentResult();
  const double dx = x2 - x1, dy = y2 - y1;
  double f[2];
  if (std::fabs(dx) < kTiny && std::fabs(dy) < kTiny) return segmentResult();
  if (std::fabs(dx) < kTiny) {
    f[0] = x1, f[1] = py;
  } else if (std::fabs(dy) < kTiny) {
    // Level and upright lines are answered directly; the general case below divides by dy to build
    // a second point on the perpendicular through (px, py).
    f[0] = px, f[1] = y1;
  } else if (!ulCrossLinePoint3(x1, y1, x2, y2, px, py, px + 100, py - 100 * dx / dy, f)) {
    return segmentResult();
  }
  Put(foot, f[0], f[1]);
  if (t) {
    // This ratio has no sign, so segT supplies it: for (-5, 3) and the segment (0, 0)-(10, 0) the
    // foot is (-5, 0) and t becomes -0.5. Past the far end, t exceeds 1.
    const double along = ulPointLength(f[0], f[1], x1, y1) / ulPointLength(x2, y2, x1, y1);
    *t = segT <= 0 ? -along : along;
  }
  return ulPointLength(f[0], f[1], px, py);
}

double ulGet2PointsToLineY(double x, double x1, double y1, double x2, double y2) {
  // An upright line has no single y for x, so the first point's y is returned and the division by
  // 0 avoided.
  if (x1 == x2) return y1;
  return y1 + (y2 - y1) / (x2 - x1) * (x - x1);
}

int ulCrossLinePoint(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                     double *out) {
  // Solves for the fractions ua and ub along the two segments; a den near 0 means they are
  // parallel. (0, 0)-(10, 10) and (0, 10)-(10, 0) give den -200 and ua 0.5, so they cross at (5,
  // 5).
  const double den = (y4 - y3) * (x2 - x1) - (x4 - x3) * (y2 - y1);
  if (std::fabs(den) <= kTiny) return 0;
  const double ub = ((x2 - x1) * (y1 - y3) - (y2 - y1) * (x1 - x3)) / den;
  const double ua = ((x4 - x3) * (y1 - y3) - (y4 - y3) * (x1 - x3)) / den;
  // Both ends belong to a segment, so merely touching counts as crossing; a miss leaves out
  // unwritten.
  if (ua < 0 || ua > 1 || ub < 0 || ub > 1) return 0;
  Put(out, x1 * (1 - ua) + x2 * ua, y1 * (1 - ua) + y2 * ua);
  return 1;
}

// Treats the first pair as an endless line and the second as a segment. The line is cut to the
// segment's own span, so that ulCrossLinePoint() can decide.
int ulCrossLinePoint2(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                      double *out) {
  if (SamePixel(x1, x2)) {
    if (!Between(x1, x3, x4)) return 0;
    // A level segment would cut the upright line to zero length, which the strict test rejects as
    // parallel, so it is answered here.
    if (y3 == y4) {
      Put(out, x1, y3);
      return 1;
    }
    return ulCrossLinePoint(x1, y3, x1, y4, x3, y3, x4, y4, out);
  }
  if (SamePixel(y1, y2)) {
    if (!Between(y1, y3, y4)) return 0;
    if (x3 == x4) {
      Put(out, x3, y1);
      return 1;
    }
    return ulCrossLinePoint(x3, y1, x4, y1, x3, y3, x4, y4, out);
  }
  // The divisor cannot be 0, since x1 and x2 round to different pixels here.
  const double k = (y1 - y2) / (x1 - x2);
  auto lineY = [&](double x) { return y1 + k * (x - x1); };
  if (x3 != x4) return ulCrossLinePoint(x3, lineY(x3), x4, lineY(x4), x3, y3, x4, y4, out);
  if (!Between(lineY(x3), y3, y4)) return 0;
  Put(out, x3, lineY(x3));
  return 1;
}

int ulCrossLinePoint3(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                      double *out) {
  const bool v1 = SameMilli(x1, x2), h1 = SameMilli(y1, y2);
  const bool v2 = SameMilli(x3, x4), h2 = SameMilli(y3, y4);
  // An upright line makes its slope infinite or NaN, but the branches below use a slope only for a
  // line that is not upright.
  const double k1 = (y2 - y1) / (x2 - x1), b1 = y1 - k1 * x1;
  const double k2 = (y4 - y3) / (x4 - x3), b2 = y3 - k2 * x3;
  double x, y;
  if (v1) {
    if (v2) return 0;
    x = (x1 + x2) / 2;
    y = h2 ? (y3 + y4) / 2 : k2 * x + b2;
  } else if (h1) {
    if (h2) return 0;
    y = (y1 + y2) / 2;
    x = v2 ? (x3 + x4) / 2 : (y1 - b2) / k2;
  } else if (v2) {
    x = (x3 + x4) / 2;
    y = k1 * x + b1;
  } else if (h2) {
    y = (y3 + y4) / 2;
    x = (y3 - b1) / k1;
  } else {
    if (SameMilli(k1, k2)) return 0;
    x = (b2 - b1) / (k1 - k2);
    // Averaging the two lines' values at x evens out their rounding.
    y = (k1 * x + b1 + k2 * x + b2) / 2;
  }
  Put(out, x, y);
  return 1;
}

int ulCrossSegmentAndPoly(const tagPOINT *poly, int n, double x1, double y1, double x2, double y2,
                          int skipNearStart, int skipNearEnd, double *out) {
  double x[2];
  // A crossing that is skipped below has already been written, so out is meaningful only when 1 is
  // returned.
  double *cross = out ? out : x;
  for (int i = 1; i <= n; ++i) {
    // Edge i runs from point i - 1 to point i; the last closes back to point 0.
    const tagPOINT &a = poly[i - 1];
    const tagPOINT &b = poly[i == n ? 0 : i];
    // Edges are tried in list order and the first accepted one wins, which need not be the
    // crossing nearest to either end.
    if (!ulCrossLinePoint(x1, y1, x2, y2, a.x, a.y, b.x, b.y, cross)) continue;
    const double edge = ulPointLengthDouble(a.x, a.y, b.x, b.y);
    // The limit is the length of the edge being crossed: with an edge of 10, a crossing 8 from the
    // start is skipped and one 12 away is kept.
    if (skipNearStart == 1 && ulPointLengthDouble(x1, y1, cross[0], cross[1]) <= edge) continue;
    if (skipNearEnd == 1 && ulPointLengthDouble(x2, y2, cross[0], cross[1]) <= edge) continue;
    return 1;
  }
  return 0;
}

tagPOINT ulStepLineCalc(int x1, int y1, int x2, int y2) {
  const double a = ulRotCalc(x1, y1, x2, y2);
  // A sixteenth of a turn added so that the truncation to 45 degrees picks the nearest step.
  const int deg = ulDouble2Int((a + 0.39269908169872414) * 360 / kTwoPi);
  // 70 degrees plus 22.5 truncates to the 90 step and 60 plus 22.5 to the 45 step. A result of 360
  // needs no wrapping because sine and cosine repeat.
  const int step = (deg / 45) * 45;
  const double r = step * kTwoPi / 360;
  const double len = ulPointLength(x1, y1, x2, y2);
  return tagPOINT{ulDouble2Int(x1 + ulDouble2Int(std::cos(r) * len)),
                  ulDouble2Int(y1 - ulDouble2Int(std::sin(r) * len))};
}

int ulRotCalcInteger(int x1, int y1, int x2, int y2) {
  if (x1 == x2 && y1 == y2) return 0;
  // A quarter turn is 1024 units and points up the screen, where y gets smaller; coinciding points
  // were given 0 above.
  if (x1 == x2) return y2 < y1 ? 1024 : 3072;
  if (y1 == y2) return x2 > x1 ? 0 : 2048;
  // Converting before subtracting avoids integer overflow, and ulRotNormal() deals with the
  // negative angles atan2 returns for downward directions.
  return static_cast<int>(ulRotNormal(std::atan2(static_cast<double>(y1) - y2, static_cast<double>(x2) - x1)) *
                          4096 / kTwoPi);
}

// The sign is removed before masking: -100 gives 4096 - 100 = 3996, and 5000 gives 904.
int ulRotNormalInteger(int a) { return a >= 0 ? a & 4095 : 4096 - ((-a) & 4095); }

double ulRotOffCalc(double a, double b) {
  const double d = b - a;
  const double m = std::fabs(d);
  // Takes the shorter way round, so the result's sign flips: from 0.1 to 6.2 is 6.1 forward but
  // about -0.18 backward. The inputs must be less than a turn apart.
  if (m > kTwoPi - m) return d > 0 ? -(kTwoPi - m) : kTwoPi - m;
  return d;
}

int ulRotOffCalcInteger(int a, int b) {
  const int d = b - a;
  const int m = d < 0 ? -d : d;
  // From 100 to 4000 is 3900 forward, more than half a turn, so the result is -196. Exactly half a
  // turn keeps its sign.
  if (4096 - m >= m) return d;
  return d > 0 ? d - 4096 : d + 4096;
}

int ulRotAverageInteger(int a, int b, int n) {
  // Moves a by a whole turn so that the step toward b goes the short way. With a 4000, b 200 and n
  // 2, a becomes -96 and the result is -96 + 148 = 52. n must not be 0.
  if (a - b < -2048) {
    a += 4096;
  } else if (a - b > 2048) {
    a -= 4096;
  }
  return ulRotNormalInteger(a + (b - a) / n);
}

void ulRadianSinCos(double a, double *s, double *c) {
  a = ulRotNormal(a);
  *s = std::sin(a);
  *c = std::cos(a);
}

void ulDegreeSinCos(double deg, double *s, double *c) {
  // trunc keeps the sign, so -450 leaves -90 and the next line turns it into 270.
  deg -= std::trunc(deg / 360) * 360;
  if (deg < 0) deg += 360;
  *s = std::sin(deg * kRadiansPerDegree);
  *c = std::cos(deg * kRadiansPerDegree);
}

double ulDegreeGap(double a, double b) {
  // Corrects by one turn at most, so inputs should lie from -360 up to but not including 720. 350
  // and 10 differ by 340, which gives a gap of 20.
  auto fold = [](double v) {
    if (v < 0) return v + 360;
    if (v >= 360) return v - 360;
    return v;
  };
  const double g = std::fabs(fold(a) - fold(b));
  return g > 180 ? 360 - g : g;
}

void ulGetEllipsePoint(int x1, int y1, int x2, int y2, double deg, tagPOINT *out, int n) {
  const double left = std::min(x1, x2), right = std::max(x1, x2);
  const double top = std::min(y1, y2), bottom = std::max(y1, y2);
  const double rx = (right - left) * 0.5, ry = (bottom - top) * 0.5;
  const double cx = (left + right) * 0.5, cy = (top + bottom) * 0.5;
  const double th = deg * kRadiansPerDegree;
  const double ct = std::cos(th), st = std::sin(th);
  for (int i = 0; i < n; ++i) {
    // The points are evenly spaced in the ellipse's parameter, not in distance along the curve.
    const double g = i * 360.0 / n * kRadiansPerDegree;
    const double u = rx * std::cos(g), w = ry * std::sin(g);
    // Subtracting from cy turns the y-up rotation into screen coordinates. An unrotated 20x10 box
    // at the origin with n 4 gives (20, 5), (10, 0), (0, 5) and (10, 10).
    out[i].x = ulDouble2Int(cx + u * ct - w * st);
    out[i].y = ulDouble2Int(cy - u * st - w * ct);
  }
}

namespace {

// The ellipse walked from its top as (a sin t, -b cos t), t in degrees.
tagPOINTD EllipseAt(double a, double b, double degrees) {
  const double t = degrees * kPi / 180;
  return tagPOINTD{a * std::sin(t), -b * std::cos(t)};
}

double Chord(const tagPOINTD &p, const tagPOINTD &q) { return ulPointLengthDouble(p.x, p.y, q.x, q.y); }

}  // namespace

double ulGetEllipseLength(double a, double b) {
  constexpr int kSteps = 360000;
  double sum = 0;
  tagPOINTD prev = EllipseAt(a, b, 0);
  for (int k = 1; k <= kSteps; ++k) {
    // The last step reuses angle 0 rather than 360, so the outline closes on exactly the same
    // point.
    const tagPOINTD p = EllipseAt(a, b, k == kSteps ? 0 : k * 0.001);
    sum += Chord(prev, p);
    prev = p;
  }
  return sum;
}

// Measures between two of the n marks that divide the outline into parts of equal length. The
// exact way locates the marks and adds the straight chords between them; the quick way takes a
// share of the perimeter.
double ulGetEllipseLengthS(double a, double b, int n, int from, int to, int exact) {
  if (n <= 0 || from == to) return 0;
  const double total = ulGetEllipseLength(a, b);
  // This share is negative when to lies before from, whereas the exact sum below ignores their
  // order.
  if (!exact || n >= 1024) return (to - from) * total / n;
  from = std::clamp(from, 0, n);
  to = std::clamp(to, 0, n);
  std::vector<tagPOINTD> pts(n);
  pts[0] = EllipseAt(a, b, 0);
  double theta = 0, walked = 0;
  tagPOINTD cur = pts[0];
  for (int k = 1; k < n; ++k) {
    // Mark k belongs at k parts of the perimeter; theta and walked carry over from the previous
    // mark, so the outline is walked only once.
    const double target = k * total / n;
    double step = 36.0 / n;
    // Three refinements take the step from 36 / n down to 360 / n / 10000 degrees.
    for (int refine = 0; refine <= 3;) {
      const tagPOINTD next = EllipseAt(a, b, theta + step);
      const double d = Chord(cur, next);
      // Advances only while the target is not passed; otherwise the step shrinks tenfold, so each
      // mark stops at or just short of its target.
      if (walked + d <= target) {
        theta += step;
        walked += d;
        cur = next;
      } else {
        step /= 10;
        ++refine;
      }
    }
    pts[k] = cur;
  }
  double sum = 0;
  // The remainder joins the last mark back to mark 0 when the range reaches n.
  for (int i = std::min(from, to); i < std::max(from, to); ++i) sum += Chord(pts[i], pts[(i + 1) % n]);
  return sum;
}
