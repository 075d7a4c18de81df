/*
 * Checks the geometry of single rulers against points worked out by hand. Ruler and Ellipse build
 * loose objects that are not added to a layer, the tests apply one family of operations at a time,
 * and ExpectNear allows for rounding where trigonometry or division is involved. Kind 0 is used
 * for polylines and kind 1 for curves, with kind 4 standing for neither. Coordinates are y-down,
 * so a clockwise square runs along its top edge from left to right.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "core/frames/qvrulerobject.h"
#include "core/frames/qvruler.h"

namespace qvrulergeometry_test {

// Rulers stay open unless closed is passed, and several tests rely on that default for the open
// case.
std::unique_ptr<QVRulerObject> Ruler(int kind, std::vector<UCPointD> points, int closed = 0) {
  auto r = std::make_unique<QVRulerObject>(kind);
  for (const UCPointD &p : points) r->AddVertex(p);
  r->SetClosed(closed);
  return r;
}

void ExpectNear(const UCPointD &got, const UCPointD &want, double tolerance = 1e-9) {
  EXPECT_NEAR(got.x, want.x, tolerance);
  EXPECT_NEAR(got.y, want.y, tolerance);
}

// Vertex i of an axis-aligned ellipse of n vertices, radii a across and b down, from angle 0.
std::unique_ptr<QVRulerObject> Ellipse(int n, double a, double b, UCPointD c = UCPointD(0, 0)) {
  std::vector<UCPointD> points;
  for (int i = 0; i < n; ++i) {
    // Vertex 0 lies a to the right of the centre, and the angle grows towards positive y, so
    // vertex n / 4 lies b below it and vertex n / 2 lies a to the left.
    const double t = 2 * M_PI * i / n;
    points.emplace_back(c.x + a * std::cos(t), c.y + b * std::sin(t));
  }
  auto r = Ruler(1, points, 1);
  return r;
}

TEST(RulerCurve, SegmentsRunBetweenMidpointsAndOpenEndsReachTheEndVertices) {
  auto open = Ruler(1, {{0, 0}, {100, 200}, {200, 0}});
  ASSERT_EQ(open->GetSplineCount(), 1);
  UCPointD p[3], at;
  // Both outer points are mirrored here, which gives (-100, -200), (100, 200) and (300, -200). At
  // t = 0.5 the weights are 1/8, 3/4 and 1/8, so y is (-200 + 6 * 200 - 200) / 8 = 100.
  open->GetSplinePoints(p, 0);
  QVRulerObject::SplineCalc(at, p, 0);
  ExpectNear(at, UCPointD(0, 0));
  QVRulerObject::SplineCalc(at, p, 1);
  ExpectNear(at, UCPointD(200, 0));
  QVRulerObject::SplineCalc(at, p, 0.5);
  ExpectNear(at, UCPointD(100, 100));
  EXPECT_EQ(Ruler(1, {{0, 0}, {1, 1}})->GetSplineCount(), 0);

  auto closed = Ruler(1, {{0, 0}, {100, 0}, {100, 100}, {0, 100}}, 1);
  ASSERT_EQ(closed->GetSplineCount(), 4);
  closed->GetSplinePoints(p, 3);  // vertices 3, 0, 1
  QVRulerObject::SplineCalc(at, p, 0);
  // Halfway between vertices 3 and 0, since closed rulers are not mirrored at the ends.
  ExpectNear(at, UCPointD(0, 50));

  UCPoint q[3] = {{0, 0}, {3, 3}, {7, 0}}, qi;
  QVRulerObject::SplineCalc(qi, q, 0.5);
  EXPECT_EQ(qi, UCPoint(3, 2));  // (3.125, 2.25) truncated
}

TEST(RulerCurve, DivideCountsAreHeldBetweenTheLimitsAndTheLowerOneWins) {
  struct Case {
    UCPointD p[3];
    double step;
    int lower, upper, want;
  } cases[] = {
      {{{0, 0}, {0, 0}, {0, 0}}, 128, 8, 64, 8},
      {{{0, 0}, {1280, 0}, {1280, 1280}}, 128, 8, 64, 20},
      {{{0, 0}, {100000, 0}, {0, 0}}, 128, 8, 64, 64},
      {{{0, 0}, {1000, 0}, {2000, 0}}, 128, 8, 4, 8},
  };
  // The second row is 2560 / 128 = 20. The last row comes to 15, is cut to 4 by the upper limit
  // and then raised to 8 by the lower.
  for (const Case &c : cases) EXPECT_EQ(QVRulerObject::GetSplineDivideCount(c.p, c.step, c.lower, c.upper), c.want);
}

TEST(RulerCurve, FreeToLineSamplesEverySegment) {
  // The outer control points move to (-1280, 0) and (1280, 2560), both 2560 away from the middle
  // one, so the segment gets 5120 / 128 = 40 steps.
  auto open = Ruler(1, {{0, 0}, {1280, 0}, {1280, 1280}});
  open->SetDrawMode(3);
  std::unique_ptr<QVRulerObject> line(open->RulerFreeToLine());
  ASSERT_TRUE(line);
  EXPECT_EQ(line->GetType(), 0);
  // Vertex 0, then 40 points of the one segment: its stretched control polygon is 5120 long.
  ASSERT_EQ(line->GetVertexCount(), 41);
  ExpectNear(line->GetPoint(40), UCPointD(1280, 1280));
  EXPECT_EQ(line->GetDrawMode(), 3u);
  EXPECT_EQ(line->IsWRevision(), 0);

  // Two vertices make no curve segment, so just the opening vertex arrives in the polyline.
  std::unique_ptr<QVRulerObject> two(Ruler(1, {{5, 5}, {500, 5}})->RulerFreeToLine());
  ASSERT_EQ(two->GetVertexCount(), 1);
  EXPECT_EQ(two->GetPoint(0), UCPointD(5, 5));

  // A closed square has four segments of the lower limit each.
  std::unique_ptr<QVRulerObject> square(Ruler(1, {{0, 0}, {100, 0}, {100, 100}, {0, 100}}, 1)->RulerFreeToLine());
  // A control polygon of 200 would give one step and is raised to 8. That makes 4 * 8 points, with
  // no extra opening vertex because the curve is closed.
  EXPECT_EQ(square->GetVertexCount(), 32);
  EXPECT_EQ(square->IsClosed(), 1);
}

TEST(RulerThinning, NearlyStraightRunsCollapseOnPolylinesOnly) {
  const std::vector<UCPointD> points = {{0, 0}, {100, 0}, {200, 1}, {300, 0}};
  std::vector<UCPointD> out;
  // (200, 1) replaces (100, 0), and (300, 0) then replaces (200, 1) at a turn of about 0.9
  // degrees, so the two ends remain.
  EXPECT_EQ(Ruler(0, points)->GetSkipPoints(0, UCPoint(0, 0), 9600, out), 2);
  ExpectNear(out[1], UCPointD(300, 0));
  EXPECT_EQ(Ruler(1, points)->GetSkipPoints(0, UCPoint(0, 0), 9600, out), 4);
  EXPECT_EQ(Ruler(4, points)->GetSkipPoints(0, UCPoint(0, 0), 9600, out), 0);
  // Scaled to 600 dpi and shifted.
  EXPECT_EQ(Ruler(0, {{0, 0}, {1600, 0}, {1600, 1600}})->GetSkipPoints(0, UCPoint(10, 10), 600, out), 3);
  ExpectNear(out[2], UCPointD(90, 90));

  auto inPlace = Ruler(0, {{0, 0}, {100, 0}, {100, 0}, {200, 1}, {200, 100}});
  inPlace->GetSkipPoints(0);
  // The repeated (100, 0) is dropped, (200, 1) takes the place of the first one, and the sharp
  // turn to (200, 100) is kept as a third vertex.
  ASSERT_EQ(inPlace->GetVertexCount(), 3);
  ExpectNear(inPlace->GetPoint(1), UCPointD(200, 1));
}

TEST(RulerEllipse, AxisFormsAndTheirEnds) {
  EXPECT_EQ([] {
    // Ten vertices do not divide by four, so there is no axis to find.
    auto r = Ellipse(10, 100, 50);
    r->SetEllipse();
    return r->GetEllipseAxis();
  }(),
            -1);
  // A ruler that was no ellipse takes the edge form.
  auto square = Ruler(1, {{0, 0}, {50, 0}, {100, 0}, {100, 50}, {100, 100}, {50, 100}, {0, 100}, {0, 50}}, 1);
  square->SetEllipse();
  // The axes between edge midpoints are equally long in this square, so the test checks the form,
  // 8 or more for 8 vertices, and leaves the edge open.
  EXPECT_GE(square->GetEllipseAxis(), 8);

  auto wide = Ellipse(8, 100, 50);
  // The 1 just selects the vertex form. SetEllipse then compares opposite vertices and finds the
  // longest pair in 0 and 4, 200 apart.
  wide->SetEllipseAxis(1);
  wide->SetEllipse();
  EXPECT_EQ(wide->GetEllipseAxis(), 0);  // vertex form kept, the axis across
  UCPointD ends[4];
  ASSERT_EQ(wide->CalcEllipseAxis(ends), 1);
  ExpectNear(ends[0], UCPointD(100, 0));
  ExpectNear(ends[1], UCPointD(-100, 0));
  // The cross axis starts at vertex 0 - 8 / 4, which wraps to 6, and ends at vertex 2.
  ExpectNear(ends[2], UCPointD(0, -50));
  ExpectNear(ends[3], UCPointD(0, 50));
  wide->SetEllipseAxis(16);
  EXPECT_EQ(wide->CalcEllipseAxis(ends), 0);
  wide->SetEllipse(0);
  EXPECT_EQ(wide->GetEllipseAxis(), -1);
}

TEST(RulerEllipse, RotatingPutsTheMajorAxisAtTheAngleAndCanMoveTheCentre) {
  for (double angle : {0.0, 90.0, 30.0}) {
    auto r = Ellipse(8, 100, 50, UCPointD(500, 300));
    r->SetEllipseAxis(1);  // an axis through vertex 1: the ruler stands turned by 45 degrees to it
    r->RotateEllipse(angle);
    // Vertices 1 and 5 are the two ends of axis 1, half of the 8 vertices apart.
    const UCPointD a = r->GetPoint(1), b = r->GetPoint(5);
    // The axis may come out pointing either way, so the difference is taken modulo 180. The
    // minimum below also accepts a remainder just under 180.
    const double gap = std::fmod(std::fabs(std::atan2(a.y - b.y, a.x - b.x) * 180 / M_PI - angle), 180);
    EXPECT_NEAR(std::min(gap, 180 - gap), 0, 1e-9) << angle;
    ExpectNear(UCPointD((a.x + b.x) / 2, (a.y + b.y) / 2), UCPointD(500, 300), 1e-9);
  }
  auto moved = Ellipse(8, 100, 50);
  moved->SetEllipseAxis(0);
  moved->RotateEllipse(0, UCPointD(40, 60));
  // Vertex 0 stood at (100, 0) about the origin. An angle of 0 leaves it there, and the new centre
  // adds (40, 60).
  ExpectNear(moved->GetPoint(0), UCPointD(140, 60), 1e-9);
}

TEST(RulerOrder, ReverseMirrorsTheEllipseAxisInBothForms) {
  struct Case {
    int axis, want;
  } cases[] = {{0, 7}, {3, 4}, {8 + 7, 8 + 7}, {8 + 0, 8 + 6}, {-1, -1}};
  for (const Case &c : cases) {
    auto r = Ellipse(8, 100, 50);
    r->SetEllipseAxis(c.axis);
    r->Reverse();
    EXPECT_EQ(r->GetEllipseAxis(), c.want) << c.axis;
  }
  auto r = Ruler(0, {{1, 0}, {2, 0}, {3, 0}});
  r->Reverse();
  EXPECT_EQ(r->GetPoint(0), UCPointD(3, 0));
}

TEST(RulerOrder, ClockwiseTurnsOnlyClosedAntiClockwiseRulers) {
  const std::vector<UCPointD> clockwise = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
  const std::vector<UCPointD> anti = {{0, 0}, {0, 100}, {100, 100}, {100, 0}};
  struct Case {
    std::vector<UCPointD> points;
    int closed;
    UCPointD first, second;
  } cases[] = {
      {clockwise, 1, {0, 0}, {100, 0}},
      {anti, 1, {100, 0}, {100, 100}},
      {anti, 0, {0, 0}, {0, 100}},
      {{{0, 0}, {0, 100}}, 1, {0, 0}, {0, 100}},
  };
  for (const Case &c : cases) {
    auto r = Ruler(0, c.points, c.closed);
    // Reversing exchanges the ends, so the turned square starts at its former last vertex (100,
    // 0). The open ruler and the one with two vertices come back as given, because both are
    // refused before the extremes are looked for.
    r->RulerClockwise();
    EXPECT_EQ(r->GetPoint(0), c.first);
    EXPECT_EQ(r->GetPoint(1), c.second);
  }
}

TEST(RulerOrder, LeftTopAdjustStartsAtTheCornerAndShiftsTheAxis) {
  auto r = Ruler(1, {{100, 100}, {0, 100}, {0, 0}, {100, 0}}, 1);
  // Edge form, edge 3. The vertex nearest to the corner is number 2, so the edge becomes 3 - 2 = 1
  // in the new numbering.
  r->SetEllipseAxis(4 + 3);
  r->SetLineWidth(UCLength(3, 2, 600));
  std::unique_ptr<QVRulerObject> copy(r->RulerLTAdjust());
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->GetPoint(0), UCPointD(0, 0));
  EXPECT_EQ(copy->GetPoint(1), UCPointD(100, 0));
  EXPECT_EQ(copy->GetEllipseAxis(), 4 + 1);
  EXPECT_EQ(copy->GetLineWidth(), UCLength(3, 2, 600));
  // The helper leaves this triangle open, and an open ruler has no start to choose.
  EXPECT_EQ(Ruler(1, {{0, 0}, {1, 0}, {1, 1}})->RulerLTAdjust(), nullptr);
}

TEST(RulerCentre, RotatePointApproachesTheEnclosingCircle) {
  ExpectNear(Ruler(0, {})->GetRotatePoint(), UCPointD(0, 0));
  const UCPointD two = Ruler(0, {{0, 0}, {100, 0}})->GetRotatePoint();
  // Ten steps swing round the middle without having to land on it, hence the wide tolerance. Both
  // vertices have y = 0, so y stays exact.
  EXPECT_NEAR(two.x, 50, 15);
  EXPECT_EQ(two.y, 0);
  // Not a basic kind: the middle of the box.
  QVRulerObject special(4, UCRectD(0, 0, 40, 20));
  ExpectNear(special.GetRotatePoint(), UCPointD(20, 10));
}

TEST(RulerMoves, MovingTurningAndScalingCarryTheHandles) {
  auto r = Ruler(0, {{0, 0}, {100, 0}});
  const UCPointD handles[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  r->CreateBoundHandle(handles);
  r->OffsetPosition(UCPointD(5, 5));
  EXPECT_EQ(r->GetPoint(1), UCPointD(105, 5));
  EXPECT_EQ(r->GetHandlePos(), UCPointD(5, 5));
  // The box is taken before the handles move.
  EXPECT_EQ(r->GetBoundingBox().top, 0);
  EXPECT_EQ(r->GetBoundHandle()[2].point, UCPointD(15, 15));

  r->OffsetRotate(90, UCPointD(5, 5), 1);
  ExpectNear(r->GetPoint(1), UCPointD(5, -95));
  // The angle is handed on as given, although on a y-down page the points turned from right to up.
  EXPECT_EQ(r->GetHandleAngle(), 90);
  r->OffsetZoom(2, UCPointD(5, 5));
  ExpectNear(r->GetPoint(1), UCPointD(5, -195));
}

TEST(RulerThrough, LinesAreStretchedAcrossTheRectangle) {
  const UCRect rect(0, 0, 100, 50);
  UCPointD a(10, 10), b(10, 10);
  QVRulerObject::ThroughLinePoint(a, b, rect);
  // Equal points take 0 degrees: the line is horizontal through y = 10.
  EXPECT_NEAR(a.y, 10, 1e-9);
  EXPECT_NEAR(b.y, 10, 1e-9);
  // Direction 0 points right, and a is the end placed ahead in that direction, so it passes the
  // right side while b passes the left.
  EXPECT_GT(a.x, 100);
  EXPECT_LT(b.x, 0);

  UCPointD s(-50, 25), t(-40, 25);
  QVRulerObject::ThroughSegmentPoint(s, t, rect);
  // The ray from A through B starts where it meets the rectangle's edge.
  ExpectNear(s, UCPointD(0, 25));
  // The far end lies twice the larger side from the new start: 0 + 2 * 100.
  EXPECT_NEAR(t.x, 200, 1e-9);

  UCPointD inside(20, 20), toward(30, 20);
  QVRulerObject::ThroughSegmentPoint(inside, toward, rect);
  // A start inside the rectangle stays where it is; just the far end moves.
  ExpectNear(inside, UCPointD(20, 20));
}

}  // namespace qvrulergeometry_test
