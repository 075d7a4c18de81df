/*
 * Checks the number and angle helpers against worked values, mostly as tables of inputs with the
 * expected results. Angle and distance results are compared within a tolerance, while whole
 * numbers and pixels must match exactly. The rotation cases also feed a turned point back into the
 * direction helper, so both have to agree on which way is counter-clockwise.
 */
#include "platform/ulw/ulmath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr double kPi = 3.141592653589793;

TEST(UlMath, Double2IntRoundsHalvesAwayFromZero) {
  // The value just below 0.5 catches rounding done as floor(v + 0.5): that sum rounds up to 1.0 in
  // double arithmetic and would give 1. The two 1e12 cases and the NaN pin the clamping.
  const struct {
    double v;
    int r;
  } cases[] = {{0.5, 1}, {1.5, 2}, {2.5, 3}, {-0.5, -1}, {-2.5, -3}, {0.49999999999999994, 0}, {-1.4, -1},
               {1e12, 2147483647}, {-1e12, -2147483647 - 1}, {std::numeric_limits<double>::quiet_NaN(), 0}};
  for (const auto &c : cases) EXPECT_EQ(ulDouble2Int(c.v), c.r) << c.v;
  EXPECT_EQ(ulDouble2Short(2.5), 3);
  EXPECT_EQ(ulDouble2Short(-40000.0), -32768);
  EXPECT_EQ(ulDouble2Short(65535.0), 32767);
}

TEST(UlMath, MulDivRoundsAndSurvivesLargeProducts) {
  EXPECT_EQ(ulMulDiv(60, 256, 100), 154);  // percent to opacity and back keeps the percent
  EXPECT_EQ(ulMulDiv(154, 100, 256), 60);
  EXPECT_EQ(ulMulDiv(128, 100, 256), 50);
  EXPECT_EQ(ulMulDiv(-3, 1, 2), -2);
  // The product 4e18 overflows 32 bits but fits in 64, so only the quotient has to fit an int. In
  // the last case the quotient itself, 8e9, does not.
  EXPECT_EQ(ulMulDiv(2000000000, 2000000000, 2000000000), 2000000000);
  EXPECT_EQ(ulMulDiv(1, 1, 0), -1);
  EXPECT_EQ(ulMulDiv(2000000000, 4, 1), -1);
}

TEST(UlMath, ThumbSizeKeepsTheProportions) {
  const struct {
    int w, h, bw, bh, ow, oh;
  } cases[] = {{4960, 7016, 100, 100, 71, 100}, {7016, 4960, 100, 100, 100, 71}, {50, 50, 200, 100, 100, 100},
               {1000, 1, 10, 10, 10, 1}, {0, 10, 10, 10, 0, 0}, {10, 10, 0, 10, 0, 0}};
  for (const auto &c : cases) {
    // Starting at -1 shows that both outputs are written even for an empty size or box, where 0 is
    // expected.
    int w = -1, h = -1;
    ulCalcThumbSize(c.w, c.h, c.bw, c.bh, &w, &h);
    EXPECT_EQ(w, c.ow) << c.w << "x" << c.h;
    EXPECT_EQ(h, c.oh) << c.w << "x" << c.h;
  }
}

TEST(UlMath, DirectionsRunCounterClockwiseWithYUp) {
  const struct {
    double x2, y2, a;
  } cases[] = {{1, 0, 0}, {0, -1, kPi / 2}, {-1, 0, kPi}, {0, 1, 3 * kPi / 2}, {1, 1, 7 * kPi / 4}};
  for (const auto &c : cases) EXPECT_NEAR(ulRotCalc(0, 0, c.x2, c.y2), c.a, 1e-12) << c.x2 << "," << c.y2;
  EXPECT_DOUBLE_EQ(ulPointLength(1, 2, 4, 6), 5.0);
}

TEST(UlMath, RotNormalStaysInZeroToTwoPi) {
  EXPECT_NEAR(ulRotNormal(-kPi / 2), 3 * kPi / 2, 1e-12);
  EXPECT_NEAR(ulRotNormal(5 * kPi), kPi, 1e-12);
  // A full turn must come back as exactly 0, because the range excludes 2pi.
  EXPECT_EQ(ulRotNormal(2 * kPi), 0.0);
  // Adding 2pi to so small a negative angle rounds to 2pi itself, which lies outside the range, so
  // both bounds are checked.
  const double r = ulRotNormal(-1e-300);
  EXPECT_GE(r, 0.0);
  EXPECT_LT(r, 2 * kPi);
}

TEST(UlMath, RotatePointTurnsInTheSenseOfRotCalc) {
  const ULDPOINT centre{10, 10};
  ULDPOINT p{13, 10};
  ulRotatePointD(&p, 90, &centre);  // right of the centre turns to above it (smaller y on screen)
  EXPECT_NEAR(p.x, 10, 1e-12);
  EXPECT_NEAR(p.y, 7, 1e-12);
  EXPECT_NEAR(ulRotCalc(centre.x, centre.y, p.x, p.y), kPi / 2, 1e-12);
  // -450 degrees is one full clockwise turn and a quarter more, which takes the point from above
  // the centre back to its start on the right.
  ulRotatePointD(&p, -450, &centre);
  EXPECT_NEAR(p.x, 13, 1e-12);
  EXPECT_NEAR(p.y, 10, 1e-12);
}

TEST(UlMath, RotatePointTurnsWholePixelsLikeTheDoubleForm) {
  const POINT centre{0, 0};
  struct Case {
    POINT from;
    double degrees;
    POINT to;
  };
  // (10, 0) at 90 degrees goes above the centre; 45 degrees rounds 7.07 to 7.
  for (const Case &c : {Case{{10, 0}, 90, {0, -10}}, Case{{10, 0}, 45, {7, -7}}, Case{{10, 0}, 180, {-10, 0}},
                        Case{{3, 4}, 0, {3, 4}}, Case{{10, 0}, 90 + 360.0 / 17 * 0, {0, -10}}}) {
    POINT p = c.from;
    ulRotatePoint(&p, c.degrees, &centre);
    EXPECT_EQ(p.x, c.to.x) << c.degrees;
    EXPECT_EQ(p.y, c.to.y) << c.degrees;
  }
  // A centre away from the origin shows that its offset is taken off before the turn and added
  // back afterwards.
  const POINT off{10, 10};
  POINT p{13, 10};
  ulRotatePoint(&p, 90, &off);
  EXPECT_EQ(p.x, 10);
  EXPECT_EQ(p.y, 7);
}

}  // namespace
