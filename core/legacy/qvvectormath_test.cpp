/*
 * Pins the results of QVVectorMath with hand-computed cases, so a changed rule shows up as a
 * failed expectation. Scalar, angle, line and polygon rules sit in a table of deferred calls that
 * one loop evaluates; the later tests deal with results that come back through output arguments,
 * such as rectangles, hulls, curve pieces and tangent points. The tests share only constant data,
 * so they can run in any order. Many comparisons are exact on purpose: rounding direction,
 * saturation and quarter turns are part of what is pinned.
 */
#include "core/legacy/qvvectormath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {

// The exact rows for quarter and half turns compare with multiples of this double, so a shortened
// literal would make them fail.
constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 2 * kPi;

// One row per rule worth pinning; "got" computes, "want" is the value the rule gives, compared exactly
// unless a tolerance is given.
struct Row {
  const char *what;
  // Runs in the loop, not while the table is built; integer results widen to double.
  std::function<double()> got;
  double want;
  // Zero selects the exact comparison.
  double tol = 0;
};

const tagPOINT kSquare[] = {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}};
// Two laps of the same square, 9 points because the laps share their joining point. The table
// expects 0 for its middle, so a test for merely nonzero winding would not pass.
const tagPOINT kTwice[] = {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}};

// Folds the found flag and one coordinate into a single number: -999 means no crossing, so no row
// may expect that as a coordinate. The row with slopes 1 and 1+1e-9 would cross near x = -5e9, and
// the expected -999 pins that such lines count as parallel.
double Cross(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4, int coord) {
  double x = -1, y = -1;
  if (!QVVectorMath::CrossLinePoint(x1, y1, x2, y2, x3, y3, x4, y4, x, y)) return -999;
  return coord ? y : x;
}

// A negative i asks for the number of roots, otherwise for root i. A root that was not written
// reads as -99, which keeps it distinct from a real 0.
double Root(double a, double b, double c, int i) {
  double r[2] = {-99, -99};
  const int n = QVVectorMath::QuadraticEquation(a, b, c, r);
  return i < 0 ? n : r[i];
}

TEST(QVVectorMath, RulesTable) {
  using M = QVVectorMath;
  // Captured by reference in the sine and cosine rows; each of those calls the function first and
  // then yields one of the two through the comma operator.
  double s = 0, c = 0;
  // Some rows traced: -7 needs two full turns, since one leaves about -0.72. From 0.1 to 2pi - 0.1
  // the raw difference is 2pi - 0.2, and the short way is -0.2. The detour through (5, 0.1) is
  // about 10.002, only 0.002 over the segment, while through (11, 0) it is 12, 2 over. RotNormal
  // may return 2pi itself, so callers can't assume a result below it.
  const Row rows[] = {
      {"RotNormal(-0.5)", [] { return M::RotNormal(-0.5); }, kTwoPi - 0.5, 1e-15},
      {"RotNormal(-7)", [] { return M::RotNormal(-7); }, 2 * kTwoPi - 7, 1e-14},
      {"RotNormal(2pi)", [] { return M::RotNormal(kTwoPi); }, 0},
      // The former helper gave 0 here.
      {"RotNormal(-2pi)", [] { return M::RotNormal(-kTwoPi); }, kTwoPi},
      {"RotOffCalc short way back", [] { return M::RotOffCalc(0.1, kTwoPi - 0.1); }, -0.2, 1e-12},
      {"RotAverage across 0", [] { return M::RotAverage(kTwoPi - 0.1, 0.1, 0.5); }, 0, 1e-12},
      {"RotAverage difference exactly pi", [] { return M::RotAverage(kPi, 0, 0.5); }, kPi / 2},
      {"RotNega wraps", [] { return M::RotNega(1.5 * kPi); }, kPi / 2, 1e-15},
      {"RotCalc down", [] { return M::RotCalc(0.0, 0.0, 0.0, 5.0); }, 3 * kPi / 2},
      {"RotCalc up", [] { return M::RotCalc(0.0, 0.0, 0.0, -5.0); }, kPi / 2},
      {"RotCalc left", [] { return M::RotCalc(0.0, 0.0, -3.0, 0.0); }, kPi},
      {"RotCalc same point", [] { return M::RotCalc(2.0, 2.0, 2.0, 2.0); }, 0},
      {"JustRadianSinCos(pi/2) sin", [&] { return M::JustRadianSinCos(kPi / 2, s, c), s; }, -1},
      {"JustRadianSinCos(pi/2) cos", [&] { return M::JustRadianSinCos(kPi / 2, s, c), c; }, 0},
      {"JustRadianSinCosF(pi) cos", [&] { return M::JustRadianSinCosF(static_cast<float>(kPi), s, c), c; }, -1},
      // Computed values of the float form are float-narrowed.
      {"JustRadianSinCosF(1) sin", [&] { return M::JustRadianSinCosF(1.0f, s, c), s; },
       static_cast<float>(-std::sin(1.0f))},
      {"JustDegreeSinCos(-90) sin", [&] { return M::JustDegreeSinCos(-90, s, c), s; }, 1},
      {"JustDegreeSinCos(-90) cos", [&] { return M::JustDegreeSinCos(-90, s, c), c; }, 0},
      {"Round(-2.5)", [] { return M::Round(-2.5); }, -3},
      {"Round(2.49)", [] { return M::Round(2.49); }, 2},
      {"DoubleToInt(-1.5)", [] { return M::DoubleToInt(-1.5); }, -2},
      {"MinMax lo above hi", [] { return M::MinMax(5, 10, 3); }, 3},
      {"Cross vertical x horizontal x", [] { return Cross(3, 0, 3, 9, 0, 4, 9, 4, 0); }, 3},
      {"Cross vertical x horizontal y", [] { return Cross(3, 0, 3, 9, 0, 4, 9, 4, 1); }, 4},
      {"Cross slopes 1 and 1+1e-9", [] { return Cross(0, 0, 1, 1, 0, 5, 1, 6 + 1e-9, 0); }, -999},
      {"Cross slopes 1 and -1", [] { return Cross(0, 0, 4, 4, 0, 4, 4, 0, 1); }, 2},
      {"Cross degenerate line", [] { return Cross(1, 1, 1, 1, 0, 4, 4, 0, 0); }, -999},
      {"Quadratic(0,0,5) count", [] { return Root(0, 0, 5, -1); }, 0},
      {"Quadratic(1,-3,0) first", [] { return Root(1, -3, 0, 0); }, 3},
      {"Quadratic(1,-3,0) second", [] { return Root(1, -3, 0, 1); }, 0},
      {"Quadratic(1,2,1) count", [] { return Root(1, 2, 1, -1); }, 1},
      {"Quadratic(1,2,1) root", [] { return Root(1, 2, 1, 0); }, -1},
      {"Quadratic(1,0,1) count", [] { return Root(1, 0, 1, -1); }, 2},
      {"Quadratic(1,0,1) root is NaN", [] { return std::isnan(Root(1, 0, 1, 0)) ? 1.0 : 0.0; }, 1},
      {"PtInPoly inside", [] { return M::PtInPoly({5, 5}, kSquare, 5); }, 1},
      {"PtInPoly outside", [] { return M::PtInPoly({15, 5}, kSquare, 5); }, 0},
      {"PtInPoly doubly wound", [] { return M::PtInPoly({5, 5}, kTwice, 9); }, 0},
      // On an edge line the edge counts -1: the former helper counted this point outside.
      {"PtInPoly on the bottom edge line", [] { return M::PtInPoly({5, 10}, kSquare, 5); }, 1},
      {"SquareLineLength saturates", [] { return M::SquareLineLength({0, 0}, {-100000, 0}); }, 2147483647},
      {"SquareLineLength small", [] { return M::SquareLineLength({1, 2}, {4, 6}); }, 25},
      {"PointLength float rounds", [] { return M::PointLength(tagPOINTF{0, 0}, tagPOINTF{1, 1}); },
       static_cast<float>(std::sqrt(2.0f))},
      {"PtOnLine within", [] { return M::PtOnLine(0.0, 0.0, 10.0, 0.0, 5.0, 0.1, 0.01); }, 1},
      {"PtOnLine beyond end", [] { return M::PtOnLine(0.0, 0.0, 10.0, 0.0, 11.0, 0.0, 1.0); }, 0},
      {"DistFromLine degenerate", [] { return M::DistFromLine(1.0, 1.0, 1.0, 1.0, 4.0, 5.0); }, 5},
      {"TriAreaCalc", [] { return M::TriAreaCalc(0.0, 0.0, 4.0, 0.0, 0.0, 3.0); }, 6},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.what);
    // Equality takes -0.0 as 0, but NaN never equals itself, which is why the NaN row goes through
    // isnan and expects 1.
    if (r.tol == 0)
      EXPECT_EQ(r.got(), r.want);
    else
      EXPECT_NEAR(r.got(), r.want, r.tol);
  }
}

TEST(QVVectorMath, RectanglesAndUnions) {
  QVVectorMath m;
  tagRECT out{7, 7, 7, 7};
  // The rectangles share only the edge x = 10. That counts as no intersection, and the 7 in out
  // must survive.
  EXPECT_EQ(m.IntersectRect(out, {0, 0, 10, 10}, {10, 0, 20, 10}), 0);
  EXPECT_EQ(out.left, 7);
  EXPECT_EQ(m.IntersectRect(out, {0, 0, 10, 10}, {5, -5, 20, 6}), 1);
  EXPECT_EQ(out.left, 5);
  EXPECT_EQ(out.bottom, 6);
  tagRECTF f{1, 1, 0, 0};
  // Input and output are the same object. The start rectangle is invalid on both axes (right 0
  // below left 1), so the point replaces it instead of extending it to 0 or 1.
  m.UnionRectF(f, f, tagPOINTF{3, 4});
  EXPECT_EQ(f.left, 3.0f);
  EXPECT_EQ(f.right, 3.0f);
  EXPECT_EQ(f.top, 4.0f);
  // A single point gets a height of 0.001; the sum is formed in double and then narrowed, as the
  // exact comparison requires.
  EXPECT_EQ(f.bottom, static_cast<float>(4.0 + static_cast<double>(0.001f)));
  // Several points add no height.
  tagRECTF g{1, 1, 0, 0};
  const tagPOINTF one[] = {{3, 4}};
  m.UnionRectF(g, g, one, 1);
  EXPECT_EQ(g.bottom, 4.0f);
  tagRECT u{1, 1, 0, 0};
  const tagPOINT pts[] = {{5, -2}, {1, 8}};
  m.UnionRect(u, u, pts, 2);
  EXPECT_EQ(u.left, 1);
  EXPECT_EQ(u.top, -2);
  EXPECT_EQ(u.right, 5);
  EXPECT_EQ(u.bottom, 8);
  // An invalid other rectangle changes nothing.
  tagRECT kept{0, 0, 4, 4};
  m.UnionRect(kept, kept, tagRECT{9, 9, 0, 0});
  EXPECT_EQ(kept.right, 4);
  tagRECT s{-3, 1, 3, 2};
  m.ScaleRect(s, 0.5);
  // -1.5 becomes -2 and 1.5 becomes 2: halves go away from zero here, not toward it.
  EXPECT_EQ(s.left, -2);
  EXPECT_EQ(s.right, 2);
  tagPOINT clipped[2];
  const tagPOINT seg[2] = {{-10, 5}, {30, 5}};
  ASSERT_EQ(m.LineFrameClip(seg, {0, 0, 20, 20}, clipped), 1);
  EXPECT_EQ(clipped[0].x, 0);
  EXPECT_EQ(clipped[1].x, 20);
  const tagPOINT above[2] = {{0, -5}, {9, -1}};
  EXPECT_EQ(m.LineFrameClip(above, {0, 0, 20, 20}, clipped), 0);
}

TEST(QVVectorMath, PolygonsAndHull) {
  QVVectorMath m;
  // A square with a point in its middle and one in the middle of an edge.
  const tagPOINT pts[] = {{0, 0}, {10, 0}, {5, 5}, {10, 10}, {0, 10}, {10, 5}};
  // Six points plus room for the repeated start.
  tagPOINT hull[7];
  ASSERT_EQ(m.ConvexPoint(pts, 6, hull), 5);
  EXPECT_EQ(hull[0].x, 0);
  EXPECT_EQ(hull[0].y, 10);
  EXPECT_EQ(hull[4].x, 0);
  EXPECT_EQ(hull[4].y, 10);
  // Both points that must be dropped have a coordinate of 5 and no corner has, so this catches
  // either of them.
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(hull[i].x == 5 || hull[i].y == 5) << i;
  const tagPOINT inner[] = {{2, 2}, {2, 4}, {4, 4}, {4, 2}, {2, 2}};
  // A band through the square with no corner of either shape inside the other, so only an edge
  // crossing can reveal the overlap.
  const tagPOINT across[] = {{-5, 4}, {-5, 6}, {15, 6}, {15, 4}, {-5, 4}};
  const tagPOINT far[] = {{50, 50}, {50, 60}, {60, 60}, {60, 50}, {50, 50}};
  EXPECT_EQ(m.IntersectPoly(kSquare, 5, inner, 5, 1), 1);
  // With the flag set the order matters: the larger square is not inside the smaller one. With 0
  // the same pair counts as overlapping.
  EXPECT_EQ(m.IntersectPoly(inner, 5, kSquare, 5, 1), 0);
  EXPECT_EQ(m.IntersectPoly(inner, 5, kSquare, 5, 0), 1);
  EXPECT_EQ(m.IntersectPoly(kSquare, 5, across, 5, 0), 1);
  EXPECT_EQ(m.IntersectPoly(kSquare, 5, far, 5, 0), 0);
}

TEST(QVVectorMath, Curves) {
  QVVectorMath m;
  // B-spline weights sum to 1, so four equal points must convert to that same point.
  const tagPOINTD same[4] = {{3, 4}, {3, 4}, {3, 4}, {3, 4}};
  tagPOINTD bez[4];
  m.BSpline2Bezier(same, bez);
  for (const tagPOINTD &p : bez) {
    EXPECT_DOUBLE_EQ(p.x, 3);
    EXPECT_DOUBLE_EQ(p.y, 4);
  }
  const tagPOINTD shortCurve[4] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}};
  // The curve is 3 long and one step of 10 would cover it, yet the count is still 2.
  EXPECT_EQ(m.GetBezierDevideCount(shortCurve, 10), 2);
  double params[8];
  ASSERT_EQ(m.BezierToStraight(shortCurve, params, 8, 0.5), 2);
  EXPECT_EQ(params[0], 0);
  EXPECT_EQ(params[1], 1);
  const tagPOINTD bulge[4] = {{0, 0}, {0, 100}, {100, 100}, {100, 0}};
  // The buffer holds 8 values, so 64 is cut to 8. Even under the tight limit of 4 the list must
  // end in 1 and ascend strictly.
  for (int max : {4, 64}) {
    const int n = m.BezierToStraight(bulge, params, std::min(max, 8), 0.5);
    EXPECT_LE(n, std::min(max, 8));
    EXPECT_GT(n, 2);
    EXPECT_EQ(params[n - 1], 1);
    for (int i = 1; i < n; ++i) EXPECT_LT(params[i - 1], params[i]);
  }
  const tagPOINTD q[3] = {{0, 0}, {5, 10}, {10, 0}};
  double xs[2], ts[2];
  // Here x = 10t and y = 20t(1 - t), so y = 2.5 gives t of about 0.146 and 0.854, symmetric about
  // one half.
  ASSERT_EQ(m.GetBezierX2D(q, 2.5, xs, ts), 2);
  EXPECT_LT(xs[0], xs[1]);
  EXPECT_NEAR(ts[0] + ts[1], 1.0, 1e-12);
  tagRECTD e;
  m.BezierExtent2D(q, e);
  // The curve peaks at t = 0.5 with y = 5; the control point at 10 must not widen the extent.
  EXPECT_DOUBLE_EQ(e.bottom, 5);
  EXPECT_NEAR(m.BezierLength2D(q, 64), 14.789, 1e-2);

  // A straight quadratic cut into equal lengths; its middle control point is off centre.
  const tagPOINT line[3] = {{0, 0}, {25, 0}, {100, 0}};
  double cut[5];
  m.Bezier2DDivideCalc(line, 4, cut);
  EXPECT_EQ(cut[0], 0);
  EXPECT_EQ(cut[4], 1);
  tagPOINTD at;
  // Here x = 50t + 50t², so x = 25 falls at t of about 0.366. Evenly spaced parameters would fail:
  // t = 0.25 gives only 15.6.
  for (int i = 1; i < 4; ++i) {
    // A double copy of the curve, because the integer form would truncate the point before it is
    // measured.
    const tagPOINTD lineD[3] = {{0, 0}, {25, 0}, {100, 0}};
    m.BezierPoint2D(lineD, cut[i], at);
    EXPECT_NEAR(at.x, 25.0 * i, 0.5) << i;
  }
  // Handles doubled past the tangents' crossing stop at it.
  tagPOINTD amp[4] = {{0, 0}, {5, 5}, {15, 5}, {20, 0}};
  // The tangents cross at (10, 10); unclamped, the first handle would go from (5, 5) to (20, 20).
  m.BezierAmplify(amp, 4);
  EXPECT_NEAR(amp[1].x, 10, 1e-9);
  EXPECT_NEAR(amp[1].y, 10, 1e-9);
  EXPECT_NEAR(amp[2].x, 10, 1e-9);
  tagRECTD cubic;
  const tagPOINTD arch[4] = {{0, 0}, {0, -40}, {30, -40}, {30, 0}};
  m.BezierExtent(arch, cubic);
  // At t = 0.5, y is -40 * 6 / 8 = -30, short of the handles at -40.
  EXPECT_DOUBLE_EQ(cubic.top, -30);
  EXPECT_DOUBLE_EQ(cubic.right, 30);
  EXPECT_DOUBLE_EQ(m.BezierRotate(arch, 0), kPi / 2);
  EXPECT_NEAR(m.BezierRotate(arch, 0.5), 0, 1e-12);
  tagPOINTD left[4], right[4];
  m.BezierDivide(arch, 0.5, left, right);
  EXPECT_DOUBLE_EQ(left[3].y, -30);
  EXPECT_DOUBLE_EQ(right[0].x, 15);
}

TEST(QVVectorMath, CommonTangents) {
  QVVectorMath m;
  tagPOINTD on1[4], on2[4];
  // Equal circles apart: the two outer tangents touch straight above and below the centres, then the two
  // crossing ones.
  ASSERT_EQ(m.CommonTangent(tagPOINTD{0, 0}, 2.0, tagPOINTD{10, 0}, 2.0, on1, on2), 4);
  // Which outer tangent comes first is left open, hence the absolute value; the later check that
  // both y values agree tells it from a crossing one.
  EXPECT_NEAR(std::fabs(on1[0].y), 2, 1e-12);
  EXPECT_NEAR(on1[0].x, 0, 1e-12);
  EXPECT_NEAR(on2[0].x, 10, 1e-12);
  EXPECT_NEAR(on2[0].y, on1[0].y, 1e-12);
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(std::hypot(on1[k].x, on1[k].y), 2, 1e-9) << k;
    EXPECT_NEAR(std::hypot(on2[k].x - 10, on2[k].y), 2, 1e-9) << k;
  }
  // One inside the other: none.
  EXPECT_EQ(m.CommonTangent(tagPOINTD{0, 0}, 10.0, tagPOINTD{1, 0}, 2.0, on1, on2), 0);
  // Touching from outside: only the outer pair.
  tagPOINT i1[4], i2[4];
  // The centre distance 10 equals the sum of the radii, the limit at which the two crossing
  // tangents merge into one; they are not counted.
  EXPECT_EQ(m.CommonTangent(tagPOINT{0, 0}, 5, tagPOINT{10, 0}, 5, i1, i2), 2);
}

}  // namespace
