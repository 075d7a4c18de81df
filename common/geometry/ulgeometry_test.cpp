#include "common/geometry/ulgeometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(ulGeometry, IntegerAngles) {
  struct Case {
    int x2, y2, angle;
  } cases[] = {{0, 0, 0}, {10, 0, 0}, {0, -10, 1024}, {-10, 0, 2048}, {0, 10, 3072}, {10, -10, 512}, {10, 10, 3584}};
  for (const Case &c : cases) EXPECT_EQ(ulRotCalcInteger(0, 0, c.x2, c.y2), c.angle) << c.x2 << ", " << c.y2;
  EXPECT_EQ(ulRotNormalInteger(4100), 4);
  EXPECT_EQ(ulRotNormalInteger(-1), 4095);
  EXPECT_EQ(ulRotNormalInteger(-4096), 4096);
  EXPECT_EQ(ulRotOffCalcInteger(100, 4000), -196);
  EXPECT_EQ(ulRotOffCalcInteger(4000, 100), 196);
  EXPECT_EQ(ulRotOffCalcInteger(0, 2048), 2048);
  EXPECT_EQ(ulRotAverageInteger(4000, 100, 2), 2);
  EXPECT_EQ(ulRotAverageInteger(100, 300, 2), 200);
}

TEST(ulGeometry, RadianAndDegreeAngles) {
  const double pi = 3.141592653589793;
  EXPECT_NEAR(ulRotOffCalc(0.1, 2 * pi - 0.1), -0.2, 1e-12);
  EXPECT_NEAR(ulRotOffCalc(2 * pi - 0.1, 0.1), 0.2, 1e-12);
  EXPECT_NEAR(ulRotOffCalc(1, 2), 1, 1e-12);
  EXPECT_EQ(ulDegreeGap(350, 10), 20);
  EXPECT_EQ(ulDegreeGap(-90, 90), 180);
  double s, c;
  ulDegreeSinCos(-270, &s, &c);
  EXPECT_NEAR(s, 1, 1e-12);
  EXPECT_NEAR(c, 0, 1e-12);
  ulRadianSinCos(-pi / 2, &s, &c);
  EXPECT_NEAR(s, -1, 1e-12);
}

TEST(ulGeometry, DistancesBeyondThe32BitSquare) {
  EXPECT_EQ(ulPointLengthInteger(0, 0, 3, 4), 5);
  // 50000 squared overflows a 32-bit sum.
  EXPECT_EQ(ulPointLengthInteger(0, 0, 50000, 0), 50000);
  EXPECT_EQ(ulPointLengthInteger(-2000000000, 0, 2000000000, 0), 4e9);
  EXPECT_EQ(ulPointLengthDouble(1, 1, 4, 5), 5);
}

TEST(ulGeometry, ProjectionOntoSegmentAndLine) {
  double foot[2], t;
  EXPECT_DOUBLE_EQ(ulPtPosOnLine(5, 5, 0, 0, 10, 0, foot, &t), 5);
  EXPECT_EQ(foot[0], 5);
  EXPECT_EQ(foot[1], 0);
  EXPECT_EQ(t, 0.5);
  EXPECT_DOUBLE_EQ(ulPtPosOnLine(15, 0, 0, 0, 10, 0, foot, &t), 5);
  EXPECT_EQ(t, 1);
  EXPECT_DOUBLE_EQ(ulPtPosOnLine(3, 4, 1, 1, 1, 1, foot, nullptr), std::sqrt(13.0));

  EXPECT_DOUBLE_EQ(ulPtPosOnLine2(15, 5, 0, 0, 10, 0, foot, &t), 5);
  EXPECT_EQ(foot[0], 15);
  EXPECT_EQ(foot[1], 0);
  EXPECT_DOUBLE_EQ(t, 1.5);
  ulPtPosOnLine2(-5, 5, 0, 0, 10, 0, foot, &t);
  EXPECT_DOUBLE_EQ(t, -0.5);
  // An oblique line: the foot of (4, 0) on y = x beyond (1, 1)-(0, 0) is (2, 2).
  EXPECT_NEAR(ulPtPosOnLine2(4, 0, 0, 0, 1, 1, foot, &t), std::sqrt(8.0), 1e-9);
  EXPECT_NEAR(foot[0], 2, 1e-9);
  EXPECT_NEAR(foot[1], 2, 1e-9);
  EXPECT_NEAR(t, 2, 1e-9);
  EXPECT_EQ(ulGet2PointsToLineY(5, 0, 0, 10, 20), 10);
  EXPECT_EQ(ulGet2PointsToLineY(5, 3, 7, 3, 20), 7);
}

TEST(ulGeometry, Crossings) {
  double out[2];
  EXPECT_EQ(ulCrossLinePoint(0, 0, 10, 10, 0, 10, 10, 0, out), 1);
  EXPECT_DOUBLE_EQ(out[0], 5);
  EXPECT_DOUBLE_EQ(out[1], 5);
  EXPECT_EQ(ulCrossLinePoint(0, 0, 10, 0, 10, 0, 10, 10, out), 1);  // touching at an end
  EXPECT_EQ(out[0], 10);
  EXPECT_EQ(ulCrossLinePoint(0, 0, 10, 0, 0, 1, 10, 1, out), 0);   // parallel
  EXPECT_EQ(ulCrossLinePoint(0, 0, 4, 4, 0, 10, 10, 0, out), 0);   // would cross beyond the end

  // A line crosses a segment that the segment form would miss.
  EXPECT_EQ(ulCrossLinePoint2(0, 0, 1, 1, 0, 10, 10, 0, out), 1);
  EXPECT_DOUBLE_EQ(out[0], 5);
  EXPECT_EQ(ulCrossLinePoint2(3, 0, 3, 1, 0, 2, 10, 2, out), 1);  // vertical line, horizontal segment
  EXPECT_EQ(out[0], 3);
  EXPECT_EQ(out[1], 2);
  EXPECT_EQ(ulCrossLinePoint2(3, 0, 3, 1, 5, 2, 10, 2, out), 0);
  EXPECT_EQ(ulCrossLinePoint2(0, 0, 1, 1, 4, 0, 4, 10, out), 1);  // oblique line, vertical segment
  EXPECT_EQ(out[1], 4);

  struct Case {
    double x1, y1, x2, y2, x3, y3, x4, y4;
    int found;
    double x, y;
  } cases[] = {
      {0, 0, 0, 5, 3, 0, 3, 5, 0, 0, 0},    // two verticals
      {2, 0, 2, 5, 0, 3, 9, 3, 1, 2, 3},    // vertical with horizontal
      {2, 0, 2, 5, 0, 0, 1, 1, 1, 2, 2},    // vertical with oblique
      {0, 1, 5, 1, 0, 3, 9, 3, 0, 0, 0},    // two horizontals
      {0, 1, 5, 1, 0, 0, 2, 2, 1, 1, 1},    // horizontal with oblique
      {0, 0, 1, 1, 0, 4, 1, 4, 1, 4, 4},    // oblique with horizontal
      {0, 0, 1, 2, 0, 1, 1, 3, 0, 0, 0},    // equal slopes
      {0, 0, 1, 1, 0, 2, 1, 1, 1, 1, 1},    // two obliques
  };
  for (const Case &c : cases) {
    double p[2] = {-99, -99};
    EXPECT_EQ(ulCrossLinePoint3(c.x1, c.y1, c.x2, c.y2, c.x3, c.y3, c.x4, c.y4, p), c.found) << c.x1 << c.y1;
    if (c.found) {
      EXPECT_DOUBLE_EQ(p[0], c.x);
      EXPECT_DOUBLE_EQ(p[1], c.y);
    }
  }
  EXPECT_EQ(ulCrossLinePoint3(0, 0, 1, 1, 0, 2, 1, 1, nullptr), 1);
}

TEST(ulGeometry, SegmentAgainstPolygon) {
  const tagPOINT square[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  double out[2];
  // The first edge in order that the segment crosses: the top edge before the closing left edge.
  EXPECT_EQ(ulCrossSegmentAndPoly(square, 4, 5, -5, 5, 5, 0, 0, out), 1);
  EXPECT_EQ(out[0], 5);
  EXPECT_EQ(out[1], 0);
  EXPECT_EQ(ulCrossSegmentAndPoly(square, 4, -5, 5, 5, 5, 0, 0, out), 1);
  EXPECT_EQ(out[0], 0);  // only the closing edge (0, 10)-(0, 0)
  EXPECT_EQ(ulCrossSegmentAndPoly(square, 4, 2, 2, 8, 8, 0, 0, out), 0);
  // A crossing nearer the start than the edge is long is passed over when asked.
  EXPECT_EQ(ulCrossSegmentAndPoly(square, 4, 5, -5, 5, 5, 1, 0, out), 0);
}

TEST(ulGeometry, StepLineSnapsTo45Degrees) {
  const tagPOINT p = ulStepLineCalc(0, 0, 10, -9);
  EXPECT_EQ(p.x, 10);
  EXPECT_EQ(p.y, -10);
  const tagPOINT q = ulStepLineCalc(5, 5, 5, 20);  // straight down stays straight down
  EXPECT_EQ(q.x, 5);
  EXPECT_EQ(q.y, 20);
}

TEST(ulGeometry, EllipsePointsAndLengths) {
  tagPOINT pts[4];
  ulGetEllipsePoint(0, 0, 100, 50, 0, pts, 4);
  const tagPOINT want[4] = {{100, 25}, {50, 0}, {0, 25}, {50, 50}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(pts[i].x, want[i].x) << i;
    EXPECT_EQ(pts[i].y, want[i].y) << i;
  }
  ulGetEllipsePoint(100, 50, 0, 0, 90, pts, 4);  // reversed corners, turned a quarter counter-clockwise
  EXPECT_EQ(pts[0].x, 50);
  EXPECT_EQ(pts[0].y, -25);

  const double twoPi = 6.283185307179586;
  EXPECT_NEAR(ulGetEllipseLength(1, 1), twoPi, 1e-10);
  EXPECT_NEAR(ulGetEllipseLength(2, 1), 9.688448220547675, 1e-8);
  EXPECT_NEAR(ulGetEllipseLengthS(1, 1, 4, 3, 1, 0), -twoPi / 2, 1e-10);
  EXPECT_EQ(ulGetEllipseLengthS(1, 1, 4, 2, 2, 1), 0);
  // Exact division points on a circle lie near the quarters (the coarse first steps place them a
  // little late); the length is the chord between them, whichever way round.
  const double quarter = ulGetEllipseLengthS(1, 1, 4, 0, 1, 1);
  EXPECT_NEAR(quarter, std::sqrt(2.0), 2e-3);
  EXPECT_EQ(ulGetEllipseLengthS(1, 1, 4, 1, 0, 1), quarter);
  EXPECT_NEAR(ulGetEllipseLengthS(1, 1, 4, 4, 0, 1), 4 * std::sqrt(2.0), 2e-3);
}

}  // namespace
