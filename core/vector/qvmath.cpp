/*
 * Holds numeric helpers: a seeded random sequence, distances and angles, line and quadratic
 * solving, convex hulls, curve tables, lattice noise and a file time lookup. DirectionOf is the
 * one source of angles in degrees, and both the hull search and the snapping to 45-degree steps
 * build on it. The random state and the noise tables live in function-local statics; the first
 * changes with each draw or seeding, the second are built on first use and then only read.
 * Degenerate input such as equal points or a zero vector mostly gets a fixed answer instead of an
 * error.
 */
#include "core/vector/qvmath.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <string>

#include "common/geometry/ulgeometry.h"
#include "common/geometry/ulnumber.h"
#include "common/path/ucfilepath.h"
#include "common/time/uctime.h"
#include "platform/ulw/ulfile.h"
#include "platform/ulw/ulmath.h"

namespace {

// Widened back to double where it is used, so the angles carry the rounding of the float value. A
// double constant here would shift results in their last digits.
constexpr float kPiF = 3.14159265358979323846f;

// Random and both seeding functions work on this one value. Starting at 1, an unseeded run repeats
// the same sequence.
uint32_t &Seed() {
  static uint32_t seed = 1;
  return seed;
}

// The direction rule shared by every angle function: single-precision slope and arc tangent.
float DirectionOf(double dx, double dy) {
  // Keeps the division below away from zero. Two equal points also end here and count as 90
  // degrees.
  if (dx == 0) return dy >= 0 ? 90.0f : 270.0f;
  const float r = static_cast<float>(dy / dx);
  const float d = static_cast<float>(static_cast<double>(std::atan(r)) * 180.0 / static_cast<double>(kPiF));
  // The arc tangent covers only -90 to 90. On the right side negatives wrap, (1, -1) giving 315;
  // on the left half a turn is added, (-1, 1) giving -45 + 180 = 135. A tiny negative angle can
  // round to exactly 360.
  if (dx > 0) return d < 0 ? d + 360.0f : d;
  return d + 180.0f;
}

// Only declared: the two specialisations below pick the overload for their point type, and any
// other type would fail to link.
template <class P>
float Direction(const P &from, const P &to);
template <>
float Direction(const UCPoint &from, const UCPoint &to) {
  return QVMATH::CalcDirectionDegree(from, to);
}
template <>
float Direction(const UCPointD &from, const UCPointD &to) {
  return QVMATH::CalcDirectionDegree(from, to);
}

// Gift wrapping: from the current vertex it goes to the point needing the smallest turn from the
// previous direction, until it is back at the start. Vertices are appended to dst with the start
// last, not first. For a square with corners 0 and 10 the start is (0, 10), and dst receives (0,
// 0), (10, 0), (10, 10), (0, 10). src is copied, since points are removed on the way.
template <class P>
void Hull(UCTArray<P> &src, UCTArray<P> &dst, bool wrapNearFull) {
  if (src.GetSize() == 0) return;
  UCTArray<P> work;
  int start = 0;
  for (int i = 0; i < src.GetSize(); ++i) {
    work.Add(src[i]);
    // The start is the point with the largest y, and of those the smallest x, which is certain to
    // be a corner of the hull.
    if (src[i].y > src[start].y || (src[i].y == src[start].y && src[i].x < src[start].x)) start = i;
  }
  const P first = src[start];
  P current = first;
  float previous = 180.0f;
  for (bool firstPass = true;; firstPass = false) {
    int winner = -1;
    float best = 1000.0f, winnerDirection = 0;
    for (int i = 0; i < work.GetSize();) {
      // On the first pass the start has to stay in the list, because finding it again ends the
      // search. Later, points equal to the current one are duplicates and are dropped, without
      // advancing i since the next point moves into the gap.
      if (work[i] == current) {
        if (!firstPass) {
          work.RemoveAt(i);
          continue;
        }
        ++i;
        continue;
      }
      const float d = Direction(current, work[i]);
      float diff = d - previous;
      if (diff < 0) diff += 360.0f;
      // Rounding can make a point straight ahead look a hair behind, turning a difference of 0
      // into almost 360 and making it lose. The integer overload does without this correction.
      if (wrapNearFull && diff > 359.9999f) diff = 0;
      // The strict comparison keeps the first of equal turns, so source order decides between
      // points in the same direction.
      if (diff < best) {
        best = diff;
        winner = i;
        winnerDirection = d;
      }
      ++i;
    }
    // No other point left (all points equal, for one): the hull closes on the start.
    if (winner < 0) {
      dst.Add(first);
      return;
    }
    current = work[winner];
    dst.Add(current);
    if (current == first) return;
    previous = winnerDirection;
    // Each pass that goes on takes at least one point out, which guarantees that the loop ends.
    work.RemoveAt(winner);
  }
}

// The lattice tables: the leading rows are fixed by the stored tone patterns, the rest is a fixed
// permutation and fixed gradients of our own that must never change.
struct NoiseTables {
  // The length spares a mask in lookups such as p[i + by0]: both parts reach 255, so the index
  // reaches 510. Gradients are indexed by values of p, below 256, so gi needs no repeat.
  int p[514];
  float g[514][2];
  int gi[256][2];
};

const NoiseTables &Noise() {
  static const NoiseTables tables = [] {
    NoiseTables t{};
    static const int lead[20] = {57, 251, 47, 58, 115, 41, 88, 15, 69, 224, 241, 7, 248, 34, 157, 120, 250, 14, 189, 129};
    bool used[256] = {};
    for (int i = 0; i < 20; ++i) {
      t.p[i] = lead[i];
      used[lead[i]] = true;
    }
    // The values not yet used follow in ascending order, which makes the first 256 entries a
    // permutation.
    int n = 20;
    for (int v = 0; v < 256; ++v)
      if (!used[v]) t.p[n++] = v;
    // Shuffles entries 20 to 255 and leaves the leading ones alone: for i = 255, j falls in 20 to
    // 255. The generator is separate from Seed(), so seeding Random cannot change the noise.
    uint32_t s = 0x5EEDu;
    for (int i = 255; i > 20; --i) {
      s = s * 1664525u + 1013904223u;
      const int j = 20 + static_cast<int>((s >> 8) % static_cast<uint32_t>(i - 19));
      std::swap(t.p[i], t.p[j]);
    }
    t.g[0][0] = -0.9794f;
    t.g[0][1] = -0.2021f;
    for (int i = 1; i < 256; ++i) {
      // 167 is odd, so i * 167 modulo 256 never repeats and the directions spread over the full
      // circle.
      const double a = 2.0 * 3.141592653589793 * ((i * 167 + 31) % 256) / 256.0 + 0.0123 * i;
      t.g[i][0] = static_cast<float>(std::cos(a));
      t.g[i][1] = static_cast<float>(std::sin(a));
    }
    for (int i = 0; i < 258; ++i) {
      t.p[256 + i] = t.p[i % 256];
      t.g[256 + i][0] = t.g[i % 256][0];
      t.g[256 + i][1] = t.g[i % 256][1];
    }
    for (int i = 0; i < 256; ++i) {
      // Eight fractional bits, cut toward zero: -0.9794 * 256 = -250.7 is stored as -250.
      t.gi[i][0] = static_cast<int>(t.g[i][0] * 256.0f);
      t.gi[i][1] = static_cast<int>(t.g[i][1] * 256.0f);
    }
    return t;
  }();
  return tables;
}

}  // namespace

namespace QVMATH {

// Takes bits 16 to 30 of the state, as the low bits of such a generator repeat quickly. The result
// runs from 0 to 32767 / 32768 and never reaches 1; seed 1 first gives 16838 / 32768, about 0.514.
double Random() {
  uint32_t &s = Seed();
  s = s * 1103515245u + 12345u;
  return static_cast<double>((s >> 16) & 0x7fff) / 32768.0;
}

void SetRandomSeed(unsigned seed) { Seed() = seed; }

// Returns no number: it reseeds from the clock, and the next Random call draws from there.
void GenerateRandom() { Seed() = UCTime::StartElapsedTime(); }

int PointSquareDist(const UCPoint &a, const UCPoint &b) {
  const int64_t dx = int64_t{a.x} - b.x, dy = int64_t{a.y} - b.y;
  // At the largest difference, 32766 on both axes, the sum is 2147221512 and still fits an int.
  if (dx > -32767 && dx < 32767 && dy > -32767 && dy < 32767) return static_cast<int>(dx * dx + dy * dy);
  // A side of 46341 or more alone passes the limit; below it the squares cannot overflow.
  if (dx <= -46341 || dx >= 46341 || dy <= -46341 || dy >= 46341) return 2147483647;
  const int64_t sum = dx * dx + dy * dy;
  return sum > 2147483647 ? 2147483647 : static_cast<int>(sum);
}

double PointDist(const UCPoint &a, const UCPoint &b) { return ulPointLength(a.x, a.y, b.x, b.y); }

int IsPointNearLine(const UCPointD &a, const UCPointD &b, const UCPointD &p, double tol) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double l2 = dx * dx + dy * dy;
  if (l2 > 0) {
    const double cross = dx * (p.y - a.y) - dy * (p.x - a.x);
    // The distance is |cross| / sqrt(l2); squaring both sides saves the root and the division. For
    // (0, 0)-(100, 0), the point (50, 2) and tol 2.01 this compares 40000 with 40401. The line
    // counts as infinite.
    return cross * cross <= tol * (l2 * tol) ? 1 : 0;
  }
  const double ex = p.x - a.x, ey = p.y - a.y;
  return tol * tol >= ex * ex + ey * ey ? 1 : 0;
}

// Returns the number of roots stored, 0 to 2. The root with +sqrt comes first, which is the larger
// for a > 0 and the smaller for a < 0: 1, -3, 2 gives 2, then 1. A double root is stored twice;
// with a = 0 the equation is linear and roots[1] stays untouched.
int QuadraticEquation(double a, double b, double c, double roots[2]) {
  if (a != 0) {
    const double d = b * b - 4 * a * c;
    if (d < 0) return 0;
    if (d > 0) {
      const double r = std::sqrt(d);
      roots[0] = (0.5 / a) * (r - b);
      roots[1] = (0.5 / a) * (-b - r);
    } else {
      roots[0] = roots[1] = -b / (2 * a);
    }
    return 2;
  }
  if (b != 0) {
    roots[0] = -c / b;
    return 1;
  }
  return 0;
}

double Get2PointsToLineY(double x, double x1, double y1, double x2, double y2) {
  return ulGet2PointsToLineY(x, x1, y1, x2, y2);
}

double GetPtPosOnLine(tagPOINTD p, tagPOINTD a, tagPOINTD b, tagPOINTD *foot, double *t) {
  double f[2];
  const double d = ulPtPosOnLine(p.x, p.y, a.x, a.y, b.x, b.y, f, t);
  // foot may be null, so the result goes through a local array first.
  if (foot) {
    foot->x = f[0];
    foot->y = f[1];
  }
  return d;
}

int IsCross(const UCPointD &a1, const UCPointD &a2, const UCPointD &b1, const UCPointD &b2) {
  // Zero belongs to neither side, so an end point lying on the other segment counts as a crossing.
  auto sameSide = [](double s1, double s2) { return (s1 > 0 && s2 > 0) || (s1 < 0 && s2 < 0); };
  if (a1.x != a2.x) {
    const double s1 = (a1.x - a2.x) * (b1.y - a1.y) - (a1.y - a2.y) * (b1.x - a1.x);
    const double s2 = (a1.x - a2.x) * (b2.y - a1.y) - (a1.y - a2.y) * (b2.x - a1.x);
    if (sameSide(s1, s2)) return 0;
  } else if ((b1.x - a1.x) * (b2.x - a1.x) > 0) {
    return 0;
  }
  if (b1.x == b2.x) return (a2.x - b1.x) * (a1.x - b1.x) > 0 ? 0 : 1;
  const double r1 = (b1.x - b2.x) * (a1.y - b1.y) - (b1.y - b2.y) * (a1.x - b1.x);
  const double r2 = (b1.x - b2.x) * (a2.y - b1.y) - (b1.y - b2.y) * (a2.x - b1.x);
  return sameSide(r1, r2) ? 0 : 1;
}

double GetCrossAngle(const UCPointD &u, const UCPointD &v) {
  const double e = (u.x * u.x + u.y * u.y) * (v.x * v.x + v.y * v.y);
  if (e == 0) return 0;
  const double c = (u.x * v.x + u.y * v.y) / std::sqrt(e);
  // Rounding can push c slightly past 1 or -1, where acos would return NaN.
  if (c >= 1) return 0;
  if (c <= -1) return 3.141592653589793;
  return std::acos(c);
}

float CalcDirectionDegree(const UCPointD &from, const UCPointD &to) {
  return DirectionOf(to.x - from.x, to.y - from.y);
}

float CalcDirectionDegree(const UCPoint &from, const UCPoint &to) {
  return CalcDirectionDegree(UCPointD(from.x, from.y), UCPointD(to.x, to.y));
}

float UnitVectorToDegree(const UCPointF &v) { return DirectionOf(v.x, v.y); }

// Turns the step to the nearest multiple of 45 degrees and keeps its length: (0, 0) to (10, 9) is
// about 42 degrees, sector 1, and gives about (9.51, 9.51). From 337.5 degrees on the sector is 8,
// the same direction as 0.
UCPointD StepLineCalc(const UCPointD &from, const UCPointD &to) {
  const double dx = to.x - from.x, dy = to.y - from.y;
  const double l2 = dx * dx + dy * dy;
  const double dist = l2 == 0 ? 0 : std::sqrt(l2);
  const int sector = static_cast<int>(CalcDirectionDegree(from, to) + 22.5) / 45;
  // The axis directions are handled apart because a float cosine of 90 degrees is not exactly 0
  // and would move the coordinate that must stay fixed.
  switch (sector) {
    case 2: return UCPointD(from.x, from.y + dist);
    case 4: return UCPointD(from.x - dist, from.y);
    case 6: return UCPointD(from.x, from.y - dist);
    case 8: return UCPointD(from.x + dist, from.y);
    default: break;
  }
  const float a = static_cast<float>(sector * 45 * static_cast<double>(kPiF) / 180.0);
  const float c = static_cast<float>(std::cos(static_cast<double>(a)));
  const float s = static_cast<float>(std::sin(static_cast<double>(a)));
  return UCPointD(from.x + dist * c, from.y + dist * s);
}

int GetBsplineIntTable(tagPOINT *pts, unsigned n, int *table, unsigned count, unsigned steps) {
  if (n < 2) return 0;
  // Nothing to fill counts as success, and leaving here avoids dividing by zero below.
  if (count == 0) return 1;
  const double x0 = pts[0].x;
  // The step divides by count, not count - 1, so the last entry lies one step before the last
  // point: x from 0 to 256 with 256 entries samples 0 to 255.
  const double c = std::fabs(static_cast<double>(pts[n - 1].x) - x0) / count;
  if (n == 2) {
    for (unsigned i = 0; i < count; ++i) {
      const double y = ulGet2PointsToLineY(x0 + i * c, pts[0].x, pts[0].y, pts[1].x, pts[1].y);
      table[i] = static_cast<int>(y + 0.5);
    }
    return 1;
  }
  ulFillBsplineIntTable(pts, n, table, count, steps == 0 ? 1 : steps, x0, c);
  return 1;
}

void ConvexPolygon(UCTArray<UCPoint> &src, UCTArray<UCPoint> &dst) { Hull(src, dst, false); }

void ConvexPolygon(UCTArray<UCPointD> &src, UCTArray<UCPointD> &dst) { Hull(src, dst, true); }

}  // namespace QVMATH

float qvNoise2D(const float v[2]) {
  const NoiseTables &n = Noise();
  auto lerp = [](float s, float p, float q) { return p + s * (q - p); };
  // The shift makes truncation act as floor for inputs above -4096: -0.25 becomes 4095.75, cell
  // 4095 with fraction 0.75. As 4096 is a multiple of 256, the lattice cell stays the same.
  const float tx = v[0] + 4096.0f, ty = v[1] + 4096.0f;
  const float ix = std::trunc(tx), iy = std::trunc(ty);
  const int bx0 = static_cast<int>(ix) & 255, bx1 = (bx0 + 1) & 255;
  const int by0 = static_cast<int>(iy) & 255, by1 = (by0 + 1) & 255;
  const float rx0 = tx - ix, rx1 = rx0 - 1.0f, ry0 = ty - iy, ry1 = ry0 - 1.0f;
  const int i = n.p[bx0], j = n.p[bx1];
  const int b00 = n.p[i + by0], b10 = n.p[j + by0], b01 = n.p[i + by1], b11 = n.p[j + by1];
  // The weight 3t^2 - 2t^3 has slope 0 at both cell borders, so neighbouring cells join without a
  // crease.
  const float sx = rx0 * rx0 * (3.0f - 2.0f * rx0), sy = ry0 * ry0 * (3.0f - 2.0f * ry0);
  const float a = lerp(sx, rx0 * n.g[b00][0] + ry0 * n.g[b00][1], rx1 * n.g[b10][0] + ry0 * n.g[b10][1]);
  const float b = lerp(sx, rx0 * n.g[b01][0] + ry1 * n.g[b01][1], rx1 * n.g[b11][0] + ry1 * n.g[b11][1]);
  return lerp(sy, a, b);
}

// Coordinates and result have eight fractional bits: x = 384 is cell 1, fraction 128. Right shifts
// of negative sums round down, so replacing them with / 256 would change values.
int qvNoise2DInt256(unsigned x, unsigned y) {
  const NoiseTables &n = Noise();
  const int bx0 = static_cast<int>((x >> 8) & 255), fx = static_cast<int>(x & 255), bx1 = (bx0 + 1) & 255;
  const int by0 = static_cast<int>((y >> 8) & 255), fy = static_cast<int>(y & 255), by1 = (by0 + 1) & 255;
  const int i = n.p[bx0], j = n.p[bx1];
  const int b00 = n.p[i + by0], b10 = n.p[j + by0], b01 = n.p[i + by1], b11 = n.p[j + by1];
  // The smoothing weight scaled to 256: fx = 128 gives 2 * 128 * 128 * 256 >> 16 = 128, exactly
  // half.
  const int sx = (2 * fx * fx * (384 - fx)) >> 16, sy = (2 * fy * fy * (384 - fy)) >> 16;
  const int e00 = (n.gi[b00][0] * fx + n.gi[b00][1] * fy) >> 8;
  const int e10 = (n.gi[b10][0] * (256 - fx) + n.gi[b10][1] * fy) >> 8;
  const int a = ((256 - sx) * e00 + sx * e10) >> 8;
  const int e01 = (n.gi[b01][0] * fx + n.gi[b01][1] * (256 - fy)) >> 8;
  const int e11 = (n.gi[b11][0] * (256 - fx) + n.gi[b11][1] * (256 - fy)) >> 8;
  const int b = ((256 - sx) * e01 + sx * e11) >> 8;
  return ((256 - sy) * a + sy * b) >> 8;
}

float qvGetFractalNoise(float x, float y, float scale) {
  float sum = 0;
  // Halves the frequency down to 1 and weights each octave by 1 / f: scale 4 adds frequencies 4, 2
  // and 1 with weights 0.25, 0.5 and 1. A scale below 1 adds nothing and the result is 0.5.
  for (float f = scale; f >= 1.0f; f /= 2.0f) {
    const float v[2] = {f * x, f * y};
    sum += qvNoise2D(v) / f;
  }
  const float r = static_cast<float>(sum * 3.0f) * 0.5f + 0.5f;
  return std::clamp(r, 0.0f, 1.0f);
}

void qvGetSandSize(int n, int k, float scale, double res, int angle, float *sx, float *sy, float *octave) {
  float g = static_cast<float>((100.0 / n) * 40.0 / 255.0);
  // A resolution of practically 0 means no adjustment; otherwise 600 is neutral and 300 doubles
  // the size.
  if (std::fabs(res) >= 1e-8) g = static_cast<float>(g * 600.0 / static_cast<float>(res));
  // Angles from 90 to 179 and from 270 to 359 swap the roles of x and y by turning the sign of k.
  if (angle % 180 >= 90) k = -k;
  const float s = static_cast<float>(g / (scale / 100.0));
  // A positive k shrinks x and a negative one y: k = 10 divides x by 2 and leaves y alone.
  float x = k >= 1 ? static_cast<float>(s / ((k + 10) / 10.0)) : s;
  float y = k < 0 ? static_cast<float>(s / ((10 - k) / 10.0)) : s;
  // The upper limit stays above the 0.99 tested for the octave, so a size clamped on both axes
  // still selects 1.5.
  x = std::clamp(x, 0.002f, 0.998f);
  y = std::clamp(y, 0.002f, 0.998f);
  *sx = x;
  *sy = y;
  *octave = (x > 0.99f && y > 0.99f) ? 1.5f : 1.0f;
}

void qvGetFileCreationTime(const UCFilePath &path, UCTime &time) {
  struct statx st {};
  std::string native;
  // The order matters: native has to be filled before statx reads it. On failure the time comes
  // from its own GetTime(), and the caller is not told.
  if (!path.IsExistence() || !ulPathToNative(path, native) ||
      statx(AT_FDCWD, native.c_str(), 0, STATX_BTIME | STATX_MTIME, &st) != 0) {
    time.GetTime();
    return;
  }
  // Not every file system keeps a birth time; there the last write time is taken.
  const time_t when = static_cast<time_t>((st.stx_mask & STATX_BTIME) ? st.stx_btime.tv_sec : st.stx_mtime.tv_sec);
  tm local{};
  localtime_r(&when, &local);
  time = local;
}
