// Shape operations: rectangles, rotations, angle lock, closing and editing chains, outlines and the
// checks of face shapes, in a page shown in a window so that page and window points differ.
#include "app/tools/shapeop.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/tools/testsupport/areagesture.h"
#include "core/legacy/qvvectormath.h"
#include "platform/ulw/ulhooks.h"

namespace {

constexpr double kShapeTestPi = 3.1415926535897932384626433832795;

// Members are built in order of declaration, so g has to stay above ink, whose initialiser already
// calls g.AddLayer.
struct ShapeFixture {
  AreaGesture g;
  QVLayer *ink = g.AddLayer(QVKIND_RASTER_V3);
  CPageView &View() { return g.page.view; }
  UCPoint Window(int x, int y) {
    UCPoint w;
    View().PageToWindowPoint(w, x, y);
    return w;
  }
  // Counterpart of Window(). Both give whole points, so a trip through page and window space can
  // shift by rounding; the tests convert a page point back to the window before measuring from it.
  UCPoint Page(int wx, int wy) {
    UCPoint p;
    View().WindowToPagePoint(p, wx, wy);
    return p;
  }
  // Both settings are in place before the one RecalcLayout() call. Call Turn() before taking any
  // page or window points, because points converted earlier belong to the old layout.
  void Turn(int degrees, int mirrorH) {
    View().SetRotationValue(degrees);
    View().SetReverse(mirrorH, 0);
    View().RecalcLayout();
  }
};

TEST(ShapeOpGeometry, VectorMathAngles) {
  EXPECT_DOUBLE_EQ(0, QVVectorMath::RotCalc(UCPointD(3, 3), UCPointD(3, 3)));
  // Page y grows downwards, so (0, -5) lies above the origin and gives a quarter turn; angles run
  // anticlockwise on the screen. The point below gives 3/2 pi and not -1/2 pi.
  EXPECT_DOUBLE_EQ(kShapeTestPi / 2, QVVectorMath::RotCalc(UCPointD(0, 0), UCPointD(0, -5)));
  EXPECT_DOUBLE_EQ(3 * kShapeTestPi / 2, QVVectorMath::RotCalc(UCPointD(0, 0), UCPointD(0, 5)));
  // The difference is signed and takes the short way across the seam: from 0.1 back to 2 pi - 0.1
  // is -0.2, not almost a full turn. The average on the next line crosses the seam likewise and
  // lands at 0, not at pi.
  EXPECT_NEAR(-0.2, QVVectorMath::RotOffCalc(0.1, 2 * kShapeTestPi - 0.1), 1e-12);
  EXPECT_NEAR(0.0, QVVectorMath::RotAverage(2 * kShapeTestPi - 0.1, 0.1, 0.5), 1e-12);
  UCPointD x;
  // Both lines have slope 1, so they never meet and the result is 0. The next pair are the
  // diagonals of a 4 by 4 square, which meet at (2, 2).
  EXPECT_EQ(0, QVVectorMath::CrossLinePoint(UCPointD(0, 0), UCPointD(1, 1), UCPointD(0, 1), UCPointD(1, 2), x));
  ASSERT_EQ(1, QVVectorMath::CrossLinePoint(UCPointD(0, 0), UCPointD(4, 4), UCPointD(0, 4), UCPointD(4, 0), x));
  EXPECT_DOUBLE_EQ(2, x.x);
  EXPECT_DOUBLE_EQ(2, x.y);
  QVVectorMath::PtPosOnLine(UCPointD(3, 7), UCPointD(0, 0), UCPointD(10, 0), x);
  EXPECT_DOUBLE_EQ(3, x.x);
  EXPECT_DOUBLE_EQ(0, x.y);
  // At 0.5 the three points weigh 1/8, 3/4 and 1/8, so y is 0.75 * 4 = 3. A Bezier curve through
  // the same control points would give 2.
  QVVectorMath::BSplinePoint2D(UCPointD(0, 0), UCPointD(4, 4), UCPointD(8, 0), 0.5, x);
  EXPECT_DOUBLE_EQ(4, x.x);
  EXPECT_DOUBLE_EQ(3, x.y);
}

TEST(ShapeOpGeometry, ShapeRectFromCentre) {
  UCRect r;
  // With the centre flag the first point is the middle: the distances 4 and 10 to the second point
  // are laid off on both sides, giving 6..14 and 0..20. Without it the two points are opposite
  // corners, sorted whichever way the drag went.
  CalcShapeRect(r, nullptr, 10, 10, 14, 20, 1, 0);
  EXPECT_EQ(UCRect(6, 0, 14, 20), r);
  CalcShapeRect(r, nullptr, 14, 20, 10, 10, 0, 0);
  EXPECT_EQ(UCRect(10, 10, 14, 20), r);
}

TEST(ShapeOpGeometry, RotationSnapsToStepsAndStartsPastFiveDegrees) {
  CShapeFaceOp face;
  UCPoint s(0, 0), e(100, 0);
  face.Begin(nullptr, s, 0, nullptr, 0, 0);
  face.SetEndPoint(e, nullptr);
  // Centre (50, 0); the end lies at angle 0.
  auto pointerAt = [](double degrees) {
    // The radius of 1000 keeps the rounding to whole points below about 0.05 degrees, inside the
    // 0.1 degree margins used in this test. The sine is negated because page y grows downwards.
    const double r = degrees * kShapeTestPi / 180;
    return UCPoint(static_cast<int>(std::lround(50 + 1000 * std::cos(r))), static_cast<int>(std::lround(-1000 * std::sin(r))));
  };
  // Snapping goes to the nearest step: 7.4 is below half of 15 and falls to 0, 7.6 rises to 15.
  // 359 rounds to 360, which comes back as 0. A step of 0 leaves the angle free.
  struct Case {
    double degrees;
    int step;
    double want;
  } cases[] = {{7.4, 15, 0}, {7.6, 15, 15}, {359, 15, 0}, {44, 0, 44}};
  for (const Case &c : cases) {
    const UCPoint p = pointerAt(c.degrees);
    EXPECT_NEAR(c.want, face.CalcRotation(p.x, p.y, c.step) * 180 / kShapeTestPi, 0.1) << c.degrees;
  }
  // 355.1 is only 4.9 degrees short of a full turn, so it counts as a small move; 354.5 in the
  // next loop is 5.5 short and starts the rotation.
  for (double d : {4.9, -4.9, 355.1}) {
    const UCPoint p = pointerAt(d);
    EXPECT_EQ(0, face.IsRotationStarted(p.x, p.y)) << d;
  }
  for (double d : {5.2, -5.2, 354.5}) {
    const UCPoint p = pointerAt(d);
    EXPECT_EQ(1, face.IsRotationStarted(p.x, p.y)) << d;
  }
  // Across the seam from a turned shape.
  face.SetRotation(2 * kShapeTestPi - 0.02);
  // The shape stands at about 358.9 degrees and the pointer at 2, some 3.1 degrees apart across
  // zero. A plain subtraction would see about 357 degrees and start the rotation.
  const UCPoint p = pointerAt(2);
  EXPECT_EQ(0, face.IsRotationStarted(p.x, p.y));
}

TEST(ShapeOpGeometry, OutlinesOfRectanglesEllipsesAndPolygons) {
  UCPointD pts[4097];
  // Four corners give five points because the first is repeated to close the outline. The order is
  // top left, bottom left, bottom right, top right.
  ASSERT_EQ(5, MakeShapeOutline(UCPointD(0, 0), UCPointD(10, 20), pts, 64, 0, 0, 4, 8, 0));
  const UCPointD want[5] = {{0, 0}, {0, 20}, {10, 20}, {10, 0}, {0, 0}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_DOUBLE_EQ(want[i].x, pts[i].x) << i;
    EXPECT_DOUBLE_EQ(want[i].y, pts[i].y) << i;
  }
  // The expected counts include the closing point. For 200 by 100 with segments of 8, 60 segments
  // make 61 points; the small ellipse has the minimum of 16 and so 17 points. The large one is cut
  // to 63 segments, which with the closing point fill the capacity of 64.
  struct Case {
    double w, h, segment;
    int capacity, points;
  } cases[] = {
      {200, 100, 8, 256, 61},   // 61 by the circumference, 60 with the low bits cleared
      {200, 100, 16, 256, 29},  // 31 -> 28
      {40, 20, 16, 256, 17},    // at least 16
      {4000, 4000, 16, 64, 64}, // the capacity after the clearing: 63
      {1, 1, 8, 2, 0},          // no room for a closed outline
  };
  for (const Case &c : cases)
    EXPECT_EQ(c.points, MakeShapeOutline(UCPointD(0, 0), UCPointD(c.w, c.h), pts, c.capacity, 0, 1, 0, c.segment, 0))
        << c.w << "x" << c.h;
  // A pentagon starts at the top centre; a quarter turn moves it to the left centre of a square.
  ASSERT_EQ(6, MakeShapeOutline(UCPointD(0, 0), UCPointD(40, 40), pts, 64, 0, 2, 5, 8, 0));
  EXPECT_NEAR(20, pts[0].x, 1e-9);
  EXPECT_NEAR(0, pts[0].y, 1e-9);
  ASSERT_EQ(6, MakeShapeOutline(UCPointD(0, 0), UCPointD(40, 40), pts, 64, kShapeTestPi / 2, 2, 5, 8, 0));
  EXPECT_NEAR(0, pts[0].x, 1e-9);
  EXPECT_NEAR(20, pts[0].y, 1e-9);
  // Circumscribed: the middles of the edges lie on the ellipse.
  const int n = MakeShapeOutline(UCPointD(0, 0), UCPointD(200, 200), pts, 64, 0, 1, 0, 16, 1);
  ASSERT_GT(n, 3);
  // The circle has its centre at (100, 100) and radius 100. Were the vertices on it instead, the
  // middle of each edge would fall inside and its distance would be below 100.
  const UCPointD m((pts[0].x + pts[1].x) / 2, (pts[0].y + pts[1].y) / 2);
  EXPECT_NEAR(100, std::hypot(m.x - 100, m.y - 100), 1e-6);
}

TEST(ShapeOpFace, ConstrainRatioAndBigEnough) {
  ShapeFixture s;
  CShapeFaceOp face;
  face.windowAligned = 0;
  UCPoint start(0, 0);
  face.Begin(nullptr, start, 0, nullptr, 0, 0);
  UCPoint out;
  // The longer side leads and the other follows with its own sign: (30, -10) at 1:1 becomes (30,
  // -30). At 2:1 a height of 10 needs only a width of 20, so the width of 30 leads and the height
  // becomes 15. A ratio with a zero part leaves the point alone.
  face.ConstrainRatio(out, nullptr, UCPoint(30, -10), 1.0, 1.0);
  EXPECT_EQ(UCPoint(30, -30), out);
  face.ConstrainRatio(out, nullptr, UCPoint(30, 10), 2.0, 1.0);
  EXPECT_EQ(UCPoint(30, 15), out);
  face.ConstrainRatio(out, nullptr, UCPoint(30, 10), 0.0, 1.0);
  EXPECT_EQ(UCPoint(30, 10), out);

  // Drags measured in window pixels.
  face.windowAligned = 1;
  // One side has to reach the least size and neither may be zero: 3 by 1 passes for 3, while 0 by
  // 9 fails despite its length.
  struct Case {
    int dx, dy, least, want;
  } cases[] = {{2, 2, 3, 0}, {3, 1, 3, 1}, {0, 9, 3, 0}, {1, 1, 1, 1}};
  for (const Case &c : cases) {
    const UCPoint w0(100, 100);
    UCPoint a = s.Page(w0.x, w0.y), b = s.Page(w0.x + c.dx, w0.y + c.dy);
    face.Reset();
    face.Begin(&s.View(), a, 0, s.ink, 0, 0);
    face.SetEndPoint(b, &s.View());
    EXPECT_EQ(c.want, face.IsBigEnough(&s.View(), c.least)) << c.dx << "x" << c.dy;
  }
}

TEST(ShapeOpLine, AngleLockInPlainTurnedAndMirroredViews) {
  struct View {
    int degrees, mirror;
  } views[] = {{0, 0}, {90, 0}, {0, 1}, {30, 1}};
  for (const View &v : views) {
    ShapeFixture s;
    s.Turn(v.degrees, v.mirror);
    CShapeLineOp line;
    line.SetLineParams(0, 0, UCLength(0, 2), UCLength(0, 2), 1, 45);
    const UCPoint w0(200, 150);
    UCPoint p0 = s.Page(w0.x, w0.y);
    line.Begin(&s.View(), p0, 0, s.ink, 0, 0);
    line.AddPoint(p0, 0);
    // The angle is measured from the point the chain stored, read back after AddPoint(), and not
    // from the point passed in.
    const UCPoint last(line.GetPoint(0).x, line.GetPoint(0).y);
    const UCPoint lw = s.Window(last.x, last.y);
    // With steps of 45 degrees the border lies at 22.5, so 30 goes up to 45 and 22 goes down to 0.
    for (auto [degrees, want] : {std::pair{30.0, 45.0}, std::pair{22.0, 0.0}}) {
      // Angles are measured on the screen.
      const double r = degrees * kShapeTestPi / 180;
      UCPoint p = s.Page(lw.x + static_cast<int>(std::lround(100 * std::cos(r))),
                         lw.y + static_cast<int>(std::lround(100 * std::sin(r))));
      line.LockAngle(p, &s.View(), 0);
      const UCPoint pw = s.Window(p.x, p.y);
      const double got = std::atan2(pw.y - lw.y, pw.x - lw.x) * 180 / kShapeTestPi;
      // About 100 pixels out, one pixel of rounding can turn the measured angle by roughly half a
      // degree. Turned or mirrored views get a wider limit.
      const double slack = v.degrees || v.mirror ? 2.0 : 0.5;
      EXPECT_NEAR(want, got, slack) << "view " << v.degrees << "/" << v.mirror << " at " << degrees;
    }
  }
}

TEST(ShapeOpLine, ClosingHitsEditingAndRemoval) {
  ShapeFixture s;
  CShapeLineOp line;
  UCPoint a = s.Page(100, 100), b = s.Page(200, 100);
  line.Begin(&s.View(), a, 0, s.ink, 0, 0);
  EXPECT_EQ(1, line.AddPoint(a, 0));
  UCPoint out;
  EXPECT_EQ(0, line.HitFirstPoint(out, &s.View(), a)) << "a chain of one point does not close";
  EXPECT_EQ(1, line.AddPoint(b, 0));
  EXPECT_EQ(0, line.AddPoint(b, 0)) << "a repeated point is refused";
  const UCPoint first(line.GetPoint(0).x, line.GetPoint(0).y);
  const UCPoint fw = s.Window(first.x, first.y);
  int tried = 0;
  for (auto [d, want] : {std::pair{8, 1}, std::pair{9, 0}}) {
    // The window point that lands d window pixels away from the first point in both axes.
    UCPoint near = s.Page(fw.x + d, fw.y + d);
    const UCPoint nw = s.Window(near.x, near.y);
    // Conversion to whole page points could move the pointer off the wanted distance, and the hit
    // test would then be judged at some other distance than 8 or 9.
    ASSERT_EQ(d, nw.x - fw.x) << "the view shows the page at a scale where window pixels are reachable";
    ++tried;
    EXPECT_EQ(want, line.HitFirstPoint(out, &s.View(), near)) << d;
    if (want) {
      EXPECT_EQ(first, out);
    }
  }
  EXPECT_EQ(2, tried);
  UCPoint last = s.Page(205, 104);
  // A hit overwrites the passed point with the stored one, so the pointer 5 and 4 window pixels
  // away snaps onto the end of the chain.
  EXPECT_EQ(1, line.HitLastPoint(&s.View(), last));
  EXPECT_EQ(UCPoint(line.GetPoint(1).x, line.GetPoint(1).y), last);

  // The new point goes in before the last one: a, b becomes a, (7, 8), b.
  line.InsertControlPoint(UCPoint(7, 8));
  ASSERT_EQ(3, line.GetPointCount());
  EXPECT_EQ(7, line.GetPoint(1).x);
  EXPECT_EQ(b.x, line.GetPoint(2).x);

  // The result tells whether points remain: going from three to two and from two to one gives 1,
  // and removing the last one gives 0.
  EXPECT_EQ(1, line.RemoveLastPoint(&s.View(), 10, 10));
  EXPECT_EQ(2, line.GetPointCount());
  EXPECT_EQ(1, line.RemoveLastPoint(&s.View(), 10, 10));
  EXPECT_EQ(0, line.RemoveLastPoint(&s.View(), 10, 10));
  EXPECT_EQ(0, line.GetPointCount());
  EXPECT_EQ(0, line.IsDrawn()) << "removing the only point leaves no band";
}

TEST(ShapeOpBase, TargetValidityFollowsViewAndLayer) {
  ShapeFixture s;
  CShapeFaceOp face;
  UCPoint p(50, 50);
  face.Begin(&s.View(), p, 0, s.ink, 0, 0);
  EXPECT_EQ(1, face.IsTargetValid(&s.View()));
  // Another view: the operation resets.
  TestPageView other;
  EXPECT_EQ(0, face.IsTargetValid(&other));
  EXPECT_EQ(UCPoint(-1, -1), face.GetStartPoint());
  EXPECT_EQ(nullptr, face.GetView());
  // A change of the current layer resets it and asks the view for its overlay.
  face.Begin(&s.View(), p, 0, s.ink, 0, 0);
  QVLayer *other2 = s.g.AddLayer(QVKIND_RASTER_V3);
  ASSERT_NE(other2, s.ink);
  // Read after AddLayer(), so that updates caused by adding the layer don't count towards the one
  // expected from IsTargetValid().
  const int updates = s.g.page.view.updates;
  EXPECT_EQ(0, face.IsTargetValid(&s.View()));
  EXPECT_GT(s.g.page.view.updates, updates);
  EXPECT_EQ(nullptr, face.GetLayer());
}

TEST(ShapeOpBase, RubberBandDrawnTwiceToOnePointDrawsOnce) {
  ShapeFixture s;
  CShapeFaceOp face;
  UCPoint p(50, 50);
  face.Begin(&s.View(), p, 0, s.ink, 0, 0);
  face.DrawRubberBand(&s.View(), 0, 0, 1);
  EXPECT_EQ(0, face.IsDrawn()) << "erasing with nothing drawn only clears the flag";
  face.DrawRubberBand(&s.View(), 120, 130, 0);
  EXPECT_EQ(1, face.IsDrawn());
  // The last argument of 1 further down means erase; the angle of 0 passed there is not stored.
  face.DrawRotated(&s.View(), 0.5, 0);
  EXPECT_DOUBLE_EQ(0.5, face.GetRotation());
  face.DrawRotated(&s.View(), 0, 1);
  EXPECT_EQ(0, face.IsDrawn());
  EXPECT_DOUBLE_EQ(0.5, face.GetRotation()) << "erasing keeps the rotation";
}

}  // namespace
