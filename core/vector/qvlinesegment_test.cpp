/*
 * Pins down the numeric behaviour of straight and quadratic segments: rounding, parameter ranges,
 * return codes, the order of crossings and the pixels drawn. The tests first take each kind of
 * segment alone with hand-worked numbers, then go on to drawing, crossings and nearest points,
 * where both kinds are used. No state is shared between tests, but a crossing list reused inside
 * one must be empty before the next search, because the searches append to it. The last test has
 * no stored answers: it measures random crossings against a dense sampling of both segments.
 */
#include "core/vector/qvlinesegment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "common/bitmap/ucbitmap.h"
#include "common/window/ucgdi.h"
#include "common/window/ucrgn.h"

namespace {

using CP = QVLineSegment::CROSS_POINT;

TEST(QVLinearLine, PointsAndParameters) {
  const QVLinearLine a(5, 7, 2, 3);
  // The right and bottom edges lie one past the larger coordinates: x of 5 and 2 with y of 7 and 3
  // gives 2, 3, 6, 8, whichever end comes first.
  EXPECT_EQ(a.GetRect(), UCRect(2, 3, 6, 8));
  // The exact middle is -1.5, and it becomes -2 rather than -1: points round toward minus
  // infinity, not toward zero.
  EXPECT_EQ(QVLinearLine(0, 0, -3, 0).GetPoint(0.5f), UCPoint(-2, 0));

  float t[2] = {-1, -1};
  const QVLinearLine vertical(4, 0, 4, 10);
  // On a vertical line x = 4 holds along the whole segment, so there is no single parameter and
  // both ends, 0 and 1, are answered.
  EXPECT_EQ(vertical.CalcParamTFromX(4, t, 0), 2);
  EXPECT_EQ(t[0], 0);
  EXPECT_EQ(t[1], 1);
  EXPECT_EQ(vertical.CalcParamTFromX(5, t, 0), 0);
  EXPECT_EQ(vertical.CalcParamTFromX(4.0, t, 1), 2);
  EXPECT_EQ(vertical.CalcParamTFromY(5, t, 0), 1);
  EXPECT_EQ(t[0], 0.5f);
  // With bias 1 the answer moves from 0.5 to 0.5125, which is y = 5.125 on this line of height 10.
  EXPECT_EQ(vertical.CalcParamTFromY(5, t, 1), 1);
  EXPECT_EQ(t[0], 0.5125f);

  float u = 0;
  EXPECT_EQ(QVLinearLine(0, 0, 10, 2).CalcParamT(UCPoint(5, 9), u), 1);  // along x, the larger extent
  EXPECT_EQ(u, 0.5f);
  // The parameter is written even when it lies outside 0 to 1; the return value is what tells that
  // the point is past the end.
  EXPECT_EQ(QVLinearLine(0, 0, 10, 2).CalcParamT(UCPoint(15, 0), u), 0);
  EXPECT_EQ(u, 1.5f);
  // A segment without extent has no usable axis, so the answer is 0 even for the very point it
  // sits on.
  EXPECT_EQ(QVLinearLine(3, 3, 3, 3).CalcParamT(UCPoint(3, 3), u), 0);
  EXPECT_EQ(QVLinearLine(3, 3, 3, 3).IsValid(), 0);
}

TEST(QVLinearLine, ProductsAndDistances) {
  const QVLinearLine far(0, 0, 100000, 0);
  // The true product is 10^10, which does not fit an int; the clamp keeps the sign, as the next
  // check shows.
  EXPECT_EQ(far.InnerProduct(far), 2147483647);
  EXPECT_EQ(far.InnerProduct(QVLinearLine(0, 0, -100000, 0)), -2147483647);
  // Products take end minus start, so (3, 4) and (4, 0) give 12 and the position of the second
  // segment plays no part.
  EXPECT_EQ(QVLinearLine(0, 0, 3, 4).InnerProduct(QVLinearLine(1, 1, 5, 1)), 12);
  EXPECT_EQ(far.OuterProduct(QVLinearLine(0, 0, 0, 100000)), int64_t{10000000000});
  EXPECT_EQ(QVLinearLine(0, 0, 300000, 0).SquareLength(), 2147483647);

  const QVLinearLine s(0, 0, 10, 0);
  EXPECT_DOUBLE_EQ(s.DistFromSegment(UCPoint(5, 3)), 3);
  // Beyond an end the distance is measured to that end point: (-3, 4) is 5 from (0, 0), and (13,
  // 4) is 5 from (10, 0).
  EXPECT_DOUBLE_EQ(s.DistFromSegment(UCPoint(-3, 4)), 5);
  EXPECT_DOUBLE_EQ(s.DistFromSegment(UCPoint(13, 4)), 5);
  // Products such as 100000 * 50000 exceed 32 bits here, so this fails if the projection is done
  // in int.
  EXPECT_DOUBLE_EQ(QVLinearLine(0, 0, 100000, 0).DistFromSegment(UCPoint(50000, -7)), 7);
  EXPECT_DOUBLE_EQ(s.DistFromLine(UCPoint(50, 3)), 3);
  EXPECT_DOUBLE_EQ(QVLinearLine(1, 1, 1, 1).DistFromLine(UCPoint(4, 5)), 5);
  EXPECT_DOUBLE_EQ(s.CalcTriangleArea(UCPoint(3, 4)), 20);

  EXPECT_EQ(QVLinearLine(2, 2, 2, 2).UnitVector(), UCPointF(0, 0));
  EXPECT_EQ(QVLinearLine(0, 0, 0, -7).UnitVector(), UCPointF(0, -1));
  EXPECT_EQ(QVLinearLine(0, 0, 0, -7).CalcDirectionDegree(), 270.0f);

  QVLinearLine a, b;
  // A quarter of 10 is 2.5, rounded down to 2. Both halves take the same rounded point, so they
  // still join without a gap.
  s.Divide(0.25f, a, b);
  EXPECT_EQ(a.GetEnd(), UCPoint(2, 0));
  EXPECT_EQ(b.GetStart(), UCPoint(2, 0));
  EXPECT_EQ(b.GetEnd(), UCPoint(10, 0));
}

TEST(QVBezier, LinearityAndRoots) {
  EXPECT_EQ(QVBezier(0, 0, 50, 2, 100, 0).IsLinear(), 1);
  EXPECT_EQ(QVBezier(0, 0, 50, 0, 100, 0).IsLinear(), 1);
  // Exactly 2.0 from the chord is still straight; the tolerance itself is tried at 2.01 below.
  EXPECT_EQ(QVBezier(0, 1, 50, 3, 100, 1).IsLinear(), 1);
  EXPECT_EQ(QVBezier(0, 0, 50, 3, 100, 0).IsLinear(), 0);
  EXPECT_EQ(QVLinearLine(0, 0, 100, 0).IsPointNearLine(UCPoint(50, 2), 2.01), 1);
  EXPECT_EQ(QVLinearLine(0, 0, 100, 0).IsPointNearLine(UCPoint(50, 3), 2.99), 0);

  // A curve turning in x: x(t) = 40t - 40t^2 meets x = 5 twice, (sqrt(D) - B) / 2A first; with A < 0
  // that is the smaller root.
  const QVBezier turn(0, 0, 20, 10, 0, 20);
  float t[2] = {-1, -1};
  ASSERT_EQ(turn.CalcParamTFromXMain(5, t), 2);
  EXPECT_NEAR(t[0], (1 - std::sqrt(0.5)) / 2, 1e-6);
  EXPECT_NEAR(t[1], (1 + std::sqrt(0.5)) / 2, 1e-6);
  // The mirrored curve has A = 40, and the same formula now gives the larger root first. Callers
  // cannot rely on ascending order.
  ASSERT_EQ(QVBezier(0, 0, -20, 10, 0, 20).CalcParamTFromXMain(-5, t), 2);
  EXPECT_NEAR(t[0], (1 + std::sqrt(0.5)) / 2, 1e-6);
  // The top of the turn is a double root, stored twice.
  ASSERT_EQ(turn.CalcParamTFromXMain(10, t), 2);
  EXPECT_EQ(t[0], 0.5f);
  EXPECT_EQ(t[1], 0.5f);
  EXPECT_EQ(turn.CalcParamTFromXMain(11, t), 0);

  float p = -1;
  // x runs evenly through 0, 5 and 10, so it has no turning point and p must keep its -1.
  EXPECT_EQ(QVBezier(0, 0, 5, 9, 10, 0).FindPeakX(p), 0);
  EXPECT_EQ(p, -1);
  EXPECT_EQ(QVBezier(0, 0, 5, 9, 10, 0).FindPeakY(p), 1);
  EXPECT_EQ(p, 0.5f);
  EXPECT_EQ(QVBezier(0, 0, 0, 9, 10, 0).FindPeakX(p), 0);  // a turn at t = 0 is written but not inside
  EXPECT_EQ(p, 0.0f);
  // The turn falls exactly on t = 1 here: like t = 0 it is written but does not count as inside.
  EXPECT_EQ(QVBezier(0, 0, 10, 0, 10, 0).FindPeakX(p), 0);
  EXPECT_EQ(p, 1.0f);
}

TEST(QVBezier, LengthsAndPoints) {
  const QVBezier c(0, 0, 50, 100, 100, 0);
  const double fast = c.CalcLengthFast();
  // A unit of a quarter of the fast length must reproduce that length exactly, hence the
  // comparison without tolerance. A finer unit follows the bend more closely and so comes out
  // longer.
  EXPECT_EQ(c.CalcLength(fast / 4), fast);
  EXPECT_GT(c.CalcLength(1.0), fast);
  // Even a unit far longer than the curve leaves two pieces, so a bend is never reduced to its
  // chord.
  EXPECT_EQ(c.GetDivideCount(1000), 2);
  EXPECT_EQ(c.GetDivideCount(10), static_cast<int>(fast / 10));
  EXPECT_EQ(QVBezier(3, 3, 3, 3, 3, 3).CalcLengthFast(), 0);

  const UCPointD s = c.CalcPointFromLinearDistance(0, fast);
  EXPECT_EQ(s, UCPointD(0, 0));
  // A distance past the end stops at the end point instead of running on.
  EXPECT_EQ(c.CalcPointFromLinearDistance(1000, fast), UCPointD(100, 0));
  EXPECT_EQ(c.CalcPointFromDistance(1e9, fast), UCPointD(100, 0));
  // The arc is symmetric, so half its length is reached at t = 0.5, where y = 2 * 0.25 * 100 = 50.
  const UCPointD half = c.CalcPointFromDistance(fast / 2, fast);
  EXPECT_NEAR(half.x, 50, 0.5);
  EXPECT_NEAR(half.y, 50, 0.5);
  const UCPointD d = c.CalcPointFromLinearDistance(30, fast);
  // Four samples for a curve this short: the interpolation between them is coarse.
  EXPECT_NEAR(std::hypot(d.x, d.y), 30, 3);

  QVBezier a, b;
  c.Divide(0.5f, a, b);
  EXPECT_EQ(a.GetStart(), UCPoint(0, 0));
  // The new control point is the middle of start and old control, (0, 0) and (50, 100); the split
  // point is the middle of the two new controls, (25, 50) and (75, 50).
  EXPECT_EQ(a.GetControl(), UCPoint(25, 50));
  EXPECT_EQ(a.GetEnd(), UCPoint(50, 50));
  EXPECT_EQ(b.GetControl(), UCPoint(75, 50));
  EXPECT_EQ(QVBezier(0, 0, 0, -3, 0, -3).GetPoint(0.5f), UCPoint(0, -3));  // -2.25 rounds down

  UCPointD c1, c2;
  c.CalcCubicBezierControl(c1, c2);
  // Each cubic control lies two thirds of the way from its end to the quadratic control: 100 * 2 /
  // 3 for y, and 100 - 50 * 2 / 3 for x.
  EXPECT_NEAR(c1.y, 200.0 / 3, 1e-12);
  EXPECT_NEAR(c2.x, 200.0 / 3, 1e-12);

  EXPECT_EQ(c.CalcTangent(0.5f), UCPointF(1, 0));
  // With the control on the start point the derivative is zero at t = 0 but not at 0.3, so a
  // direction still exists.
  EXPECT_EQ(QVBezier(0, 0, 0, 0, 0, 8).CalcTangent(0.3f), UCPointF(0, 1));
  EXPECT_EQ(QVBezier(0, 0, 0, 0, 0, 0).CalcTangent(0.3f), UCPointF(0, 0));
}

TEST(QVSegment, DrawToRgn) {
  const UCRect clip(-100, -100, 100, 100);
  UCRgn line;
  QVLinearLine(0, 0, 10, 0).DrawToRgn(&line, 1, clip);
  ASSERT_TRUE(line.IsValid());
  // A line of width 1 along y = 0 is centred on it and covers the rows -1 and 0.
  EXPECT_EQ(line.PtInRgn(5, 0), 1);
  EXPECT_EQ(line.PtInRgn(5, -1), 1);
  EXPECT_EQ(line.PtInRgn(5, 2), 0);

  // Width 3 stamps rectangles (the first covers its corner), width 4 ellipses (it does not).
  UCRgn narrow, wide;
  const QVBezier c(0, 0, 10, 0, 20, 0);
  c.DrawToRgn(&narrow, 3, clip);
  c.DrawToRgn(&wide, 4, clip);
  ASSERT_TRUE(narrow.IsValid() && wide.IsValid());
  EXPECT_EQ(narrow.PtInRgn(-2, -2), 1);
  EXPECT_EQ(wide.PtInRgn(-2, -2), 0);
  EXPECT_EQ(wide.PtInRgn(10, 0), 1);

  // When nothing falls inside the clip rectangle the region must stay without a handle, so callers
  // have to test IsValid before using it.
  UCRgn outside;
  c.DrawToRgn(&outside, 4, UCRect(200, 200, 300, 300));
  EXPECT_FALSE(outside.IsValid());
}

// Both kinds draw through the device context shifted up and left by half the width.
TEST(QVSegment, DrawToGDI) {
  const int w = 40, h = 20;
  UCBitmap bitmap;
  // The negative height asks for the top row first, which lets black() below find row y at y *
  // GetRowBytes().
  bitmap.Create(nullptr, w, -h, 32, 1);
  UCGdi *g = bitmap.GetGDI(nullptr);
  ASSERT_NE(g, nullptr);
  PatBlt(*g, 0, 0, w, h, WHITENESS);
  QVLinearLine(3, 5, 13, 5).DrawToGDI(g, 1, 0);
  QVBezier(3, 12, 18, 12, 33, 12).DrawToGDI(g, 3, 0);
  bitmap.ReleaseGDI(g);
  bitmap.Lock();
  const BYTE *bits = bitmap.GetBaseAddress();
  // Only the three colour bytes are compared, since GDI drawing does not keep a meaningful fourth
  // byte.
  auto black = [&](int x, int y) {
    const BYTE *px = bits + y * bitmap.GetRowBytes() + x * 4;
    return px[0] == 0 && px[1] == 0 && px[2] == 0;
  };
  // Asked for x from 3 to 13 on row 5, the line lands on 2 to 12 on row 4: one pixel up and left,
  // with the last pixel left out as GDI does.
  EXPECT_TRUE(black(2, 4) && black(12, 4));
  EXPECT_FALSE(black(13, 4) || black(2, 5));
  EXPECT_TRUE(black(1, 10) && black(20, 10) && black(31, 10));
  EXPECT_FALSE(black(20, 14));
  bitmap.Unlock();
}

TEST(QVSegment, StraightCrossings) {
  UCTArray<CP> out;
  // A common end point.
  const QVLinearLine up(10, 0, 10, 10);
  EXPECT_EQ(QVLinearLine(0, 0, 10, 0).FindCrossPoints(&up, out, 0), 1);
  ASSERT_EQ(out.GetSize(), 1);
  EXPECT_EQ(out[0].point, UCPoint(10, 0));
  EXPECT_EQ(out[0].t, 1.0f);
  EXPECT_EQ(out[0].otherT, 0.0f);

  // Collinear overlap: this segment's end inside the other, then the other's start inside this one.
  out.SetSize(0);
  const QVLinearLine other(5, 0, 20, 0);
  // The return value is a flag, not a count: it is 1 although two records are appended.
  EXPECT_EQ(QVLinearLine(0, 0, 10, 0).FindCrossPoints(&other, out, 0), 1);
  ASSERT_EQ(out.GetSize(), 2);
  EXPECT_EQ(out[0].point, UCPoint(10, 0));
  EXPECT_EQ(out[1].point, UCPoint(5, 0));

  out.SetSize(0);
  const QVLinearLine parallel(0, 1, 10, 1);
  EXPECT_EQ(QVLinearLine(0, 0, 10, 0).FindCrossPoints(&parallel, out, 0), 0);
  EXPECT_EQ(out.GetSize(), 0);

  UCPointD pts[2];
  EXPECT_EQ(QVLinearLine(0, 0, 10, 10).CalcCrossPoint(QVLinearLine(0, 10, 10, 0), pts, 1), 1);
  EXPECT_EQ(pts[0], UCPointD(5, 5));
  // The lines meet at (25, 25), inside the second segment but past the end of the first. With
  // check set this is no crossing; with check 0 it is one.
  EXPECT_EQ(QVLinearLine(0, 0, 10, 10).CalcCrossPoint(QVLinearLine(20, 30, 30, 20), pts, 1), 0);
  EXPECT_EQ(QVLinearLine(0, 0, 10, 10).CalcCrossPoint(QVLinearLine(20, 30, 30, 20), pts, 0), 1);
  EXPECT_EQ(QVLinearLine(0, 0, 0, 10).CalcCrossPoint(QVLinearLine(0, 5, 0, 20), pts, 1), 2);
}

TEST(QVSegment, BezierCrossings) {
  const QVBezier arc(0, 0, 50, 100, 100, 0);
  const QVLinearLine across(0, 30, 100, 30);
  UCTArray<CP> fromLine, fromCurve;
  ASSERT_EQ(across.FindCrossPoints(&arc, fromLine, 0), 1);
  ASSERT_EQ(arc.FindCrossPoints(&across, fromCurve, 0), 1);
  ASSERT_EQ(fromLine.GetSize(), 2);
  ASSERT_EQ(fromCurve.GetSize(), 2);
  // Swapping the two segments must only swap t and otherT. Exact equality holds just as long as
  // both directions share one calculation.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(fromLine[i].t, fromCurve[i].otherT);
    EXPECT_EQ(fromLine[i].otherT, fromCurve[i].t);
    EXPECT_NEAR(fromLine[i].point.y, 30, 1);
  }

  // The precise search shifts its four-fold points back with rounding toward minus infinity: the
  // crossing at (-0.75, 1.25) is (-3, 5) four-fold and (-1, 1) here.
  const QVBezier straight(-3, -1, -1, 1, 1, 3);
  const QVLinearLine steep(1, -4, -2, 5);
  UCTArray<CP> precise;
  ASSERT_EQ(straight.FindCrossPoints(&steep, precise, 1), 1);
  ASSERT_EQ(precise.GetSize(), 1);
  // Dividing by four would give x = 0, since -3 / 4 truncates toward zero.
  EXPECT_EQ(precise[0].point, UCPoint(-1, 1));
}

TEST(QVSegment, RectangleCrossings) {
  const UCRect r(0, 0, 20, 20);
  UCTArray<CP> out;
  // Through the top-left corner: the left edge reports it, the top edge does not again.
  EXPECT_EQ(QVLinearLine(-10, -10, 10, 10).CrossWithRect(r, out), 1);
  EXPECT_EQ(out[0].point, UCPoint(0, 0));
  out.SetSize(0);
  EXPECT_EQ(QVLinearLine(-10, 5, 30, 5).CrossWithRect(r, out), 2);
  EXPECT_EQ(out[0].point, UCPoint(0, 5));
  EXPECT_EQ(out[1].point, UCPoint(20, 5));
  EXPECT_LT(out[0].t, out[1].t);
  out.SetSize(0);
  // The order follows t along the segment and not the order of the edges, so the reversed line
  // meets the right edge first.
  EXPECT_EQ(QVLinearLine(30, 5, -10, 5).CrossWithRect(r, out), 2);
  EXPECT_EQ(out[0].point, UCPoint(20, 5));

  // A closed Bezier crosses nothing, wherever its control point lies.
  out.SetSize(0);
  EXPECT_EQ(QVBezier(5, 5, 100, 100, 5, 5).CrossWithRect(r, out), 0);
  // The curve also meets y = 20, but at x of about -4.1 and 24.1, outside the bottom edge, and its
  // lowest y is 10. That leaves only the left and right edges.
  const QVBezier arc(-10, 30, 10, -10, 30, 30);
  ASSERT_EQ(arc.CrossWithRect(r, out), 2);
  EXPECT_EQ(out[0].point, UCPoint(0, 15));
  EXPECT_EQ(out[0].t, 0.25f);
  EXPECT_EQ(out[1].point, UCPoint(20, 15));
  EXPECT_EQ(out[1].t, 0.75f);

  // Rounding can never put a third point into the two slots.
  UCPoint two[2];
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> d(-50, 70);
  for (int i = 0; i < 2000; ++i) EXPECT_LE(QVLinearLine(d(rng), d(rng), d(rng), d(rng)).CrossWithRect(r, two), 2);
}

TEST(QVSegment, NearestPoints) {
  const QVLinearLine s(0, 0, 10, 0);
  float t = -1;
  EXPECT_EQ(s.CalcNearestPoint(UCPoint(-5, 3), &t), UCPoint(0, 0));
  EXPECT_EQ(t, 0);
  EXPECT_EQ(s.CalcNearestPoint(UCPoint(15, 3), &t), UCPoint(10, 0));
  EXPECT_EQ(t, 1);
  EXPECT_EQ(s.CalcNearestPoint(UCPoint(4, 3), &t), UCPoint(4, 0));
  EXPECT_EQ(t, 0.4f);
  // The projection needs 100000 * 200000 = 2 * 10^10, again beyond 32 bits.
  const QVLinearLine far(0, 0, 200000, 0);
  EXPECT_EQ(far.CalcNearestPoint(UCPoint(100000, 9), &t), UCPoint(100000, 0));

  const QVBezier arc(0, 0, 100, 100, 200, 0);
  t = -1;
  EXPECT_EQ(arc.CalcNearestPoint(UCPoint(-10, 0), &t), UCPoint(0, 0));
  EXPECT_EQ(t, 0);
  // Three samples: the answer lies on the chord between the middle two, (66, 44)-(133, 44).
  const UCPoint top = arc.CalcNearestPoint(UCPoint(100, 80), &t);
  EXPECT_NEAR(t, 0.5, 0.01);
  EXPECT_NEAR(top.x, 100, 1);
  EXPECT_EQ(top.y, 44) << "at t " << t;
  EXPECT_EQ(arc.CalcNearestPoint(UCPoint(100, 80), nullptr), top);

  EXPECT_EQ(s.CalcParamTSurely(UCPoint(5, 0)), 0.5f);
  // Past the end the parameter is held at 1, where CalcParamT would write 3 and return 0.
  EXPECT_EQ(s.CalcParamTSurely(UCPoint(30, 0)), 1.0f);
}

// Distance in the larger axis from a point to a segment, measured on a dense polyline.
double DistanceTo(const QVLineSegment &seg, double x, double y) {
  double best = 1e300;
  for (int i = 0; i <= 4000; ++i) {
    // With coordinates within 300 of zero a curve moves at most 1200 per unit of t on an axis, so
    // neighbouring samples are no more than 0.3 apart.
    const UCPointD p = seg.GetPointD(static_cast<float>(i / 4000.0));
    best = std::min(best, std::max(std::fabs(p.x - x), std::fabs(p.y - y)));
  }
  return best;
}

TEST(QVSegment, RandomCrossingsLieOnBothSegments) {
  std::mt19937 rng(34);
  std::uniform_int_distribution<int> d(-300, 300);
  int found = 0;
  for (int i = 0; i < 300; ++i) {
    const QVBezier a(d(rng), d(rng), d(rng), d(rng), d(rng), d(rng));
    const QVBezier b(d(rng), d(rng), d(rng), d(rng), d(rng), d(rng));
    const QVLinearLine l(d(rng), d(rng), d(rng), d(rng));
    const QVLineSegment *others[2] = {&b, &l};
    for (const QVLineSegment *o : others) {
      // A fresh list for each search keeps the crossings of one pair from being checked against
      // another.
      UCTArray<CP> out;
      a.FindCrossPoints(o, out, 1);
      for (int k = 0; k < out.GetSize(); ++k) {
        // The point is rounded down: the centre of its unit square stands for the crossing.
        const double x = out[k].point.x + 0.5, y = out[k].point.y + 0.5;
        // Half a unit covers the distance from the centre of the square to its border; the other
        // half is left for rounding and sampling.
        EXPECT_LE(DistanceTo(a, x, y), 1.0) << i;
        EXPECT_LE(DistanceTo(*o, x, y), 1.0) << i;
        ++found;
      }
    }
  }
  // Without this the test would also pass if the search found nothing at all.
  EXPECT_GT(found, 50);
}

}  // namespace
