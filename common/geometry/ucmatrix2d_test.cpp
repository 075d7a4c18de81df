/*
 * Checks 2D transforms built up step by step: composition order, steps about a centre, inversion,
 * clean-up of rounding and the mapping of points, vectors and rectangles. The cases start from an
 * identity matrix or from nine given entries and compare with results worked out by hand. Floating
 * results get a tolerance, while integer results are compared exactly because truncation is what
 * is being checked.
 */
#include "common/geometry/ucmatrix2d.h"

#include <gtest/gtest.h>

#include <cfloat>

namespace {

// The small tolerance absorbs rounding such as cos(90 degrees) coming out near 6e-17 rather than
// 0.
void ExpectNear(const UCPointD &p, double x, double y) {
  EXPECT_NEAR(p.x, x, 1e-12);
  EXPECT_NEAR(p.y, y, 1e-12);
}

TEST(UCMatrix2D, StepsActInTheOrderTheyAreAdded) {
  UCMatrix2D m;
  ExpectNear(m.MultiplyPoint(UCPointD(3, 4)), 3, 4);
  m.Transfer(10, 20);
  ExpectNear(m.MultiplyPoint(UCPointD(3, 4)), 13, 24);

  // The same two steps in both orders: 1 * 2 + 1 = 3 and 1 * 3 + 1 = 4, against (1 + 1) * 2 = 4
  // and (1 + 1) * 3 = 6.
  UCMatrix2D scaleThenMove;
  scaleThenMove.Scale(2, 3);
  scaleThenMove.Transfer(UCPointD(1, 1));
  ExpectNear(scaleThenMove.MultiplyPoint(UCPointD(1, 1)), 3, 4);
  UCMatrix2D moveThenScale;
  moveThenScale.Transfer(UCPoint(1, 1));
  moveThenScale.Scale(2, 3);
  ExpectNear(moveThenScale.MultiplyPoint(UCPointD(1, 1)), 4, 6);

  // *= puts its argument after the current transform, also when it is the matrix itself.
  UCMatrix2D a;
  a.Transfer(1, 0);
  UCMatrix2D b;
  b.Scale(2, 2);
  a *= b;
  ExpectNear(a.MultiplyPoint(UCPointD(0, 0)), 2, 0);
  // By now a maps x to 2x + 2, so applying it twice takes 0 to 2 and then to 6.
  a *= a;
  ExpectNear(a.MultiplyPoint(UCPointD(0, 0)), 6, 0);
}

TEST(UCMatrix2D, RotationsScalesAndShearsAboutACentre) {
  UCMatrix2D r;
  r.Rotate(90);
  ExpectNear(r.MultiplyPoint(UCPointD(1, 0)), 0, 1);
  UCMatrix2D rc;
  rc.Rotate(90, UCPointD(1, 1));
  // (2, 1) lies (1, 0) from the centre; the quarter turn makes that (0, 1), hence (1, 2).
  ExpectNear(rc.MultiplyPoint(UCPointD(2, 1)), 1, 2);
  UCMatrix2D s;
  s.Scale(2, 3, UCPoint(1, 1));
  ExpectNear(s.MultiplyPoint(UCPointD(2, 2)), 3, 4);
  UCMatrix2D h;
  h.Shear(1, 0, UCPointD(0, 1));
  // The shear grows with the distance from the centre's y: 0 + 1 * (3 - 1) = 2.
  ExpectNear(h.MultiplyPoint(UCPointD(0, 3)), 2, 3);
  EXPECT_NEAR(s.GetScale(), 2, 1e-12);
  // Scaling about (1, 1) leaves a translation of 1 - 2 and 1 - 3, which MultiplyVector must
  // ignore.
  ExpectNear(s.GetTransfer(), -1, -2);
  ExpectNear(s.MultiplyVector(UCPointD(1, 1)), 2, 3);
}

TEST(UCMatrix2D, IntegerPointsTruncate) {
  UCMatrix2D up;
  up.Scale(1.5, 1.5);
  EXPECT_EQ(up.MultiplyPoint(UCPoint(1, 1)), UCPoint(1, 1));
  UCMatrix2D down;
  down.Scale(-1.5, -1.5);
  // -1.5 becomes -1, so the conversion is neither a floor nor a rounding to nearest.
  EXPECT_EQ(down.MultiplyPoint(UCPoint(1, 1)), UCPoint(-1, -1));
}

TEST(UCMatrix2D, InverseAndSingularMatrix) {
  UCMatrix2D m;
  m.Scale(2, 4);
  m.Rotate(30);
  m.Transfer(5, -7);
  UCMatrix2D inv;
  ASSERT_EQ(m.CalcInverse(inv), 1);
  UCMatrix2D round(m);
  round *= inv;
  round.RemoveMatRoundError();
  EXPECT_TRUE(round == UCMatrix2D());

  const UCMatrix2D singular(1, 2, 3, 0, 0, 0, 0, 0, 1);
  // Distinct entries make any write to the output visible when the inversion is refused.
  UCMatrix2D out(9, 8, 7, 6, 5, 4, 3, 2, 1);
  const UCMatrix2D before(out);
  EXPECT_EQ(singular.CalcInverse(out), 0);
  EXPECT_TRUE(out == before);
  EXPECT_EQ(UCMatrix2D(1, 2, 3, 4, 5, 6, 7, 8, 10).Determinant(), -3);
  EXPECT_TRUE(UCMatrix2D(1, 2, 3, 4, 5, 6, 7, 8, 9).Transpose() == UCMatrix2D(1, 4, 7, 2, 5, 8, 3, 6, 9));
  EXPECT_EQ(UCMatrix2D(-1, 0, 0, 0, 1, 0, 0, 0, 1).IsReverseMatrix(), 1);
  EXPECT_EQ(UCMatrix2D().IsReverseMatrix(), 0);
}

TEST(UCMatrix2D, RemoveMatRoundErrorSnapsOnlyNearWholeNumbers) {
  UCMatrix2D m(0.999999999, 2.000000001, 0.5, -0.999999999, -3.0000000001, 0.25, 0, 0, 1);
  m.RemoveMatRoundError();
  EXPECT_TRUE(m == UCMatrix2D(1, 2, 0.5, -1, -3, 0.25, 0, 0, 1));
}

TEST(UCMatrix2D, BoundsOfATransformedRectangle) {
  UCMatrix2D r;
  r.Rotate(45);
  // The corners land on (0, 0), (7.07, 7.07), (0, 14.14) and (-7.07, 7.07).
  const UCRectD box = r.MultiplyBound(UCRectD(0, 0, 10, 10));
  EXPECT_NEAR(box.left, -7.0710678, 1e-6);
  EXPECT_NEAR(box.top, 0, 1e-12);
  EXPECT_NEAR(box.right, 7.0710678, 1e-6);
  EXPECT_NEAR(box.bottom, 14.1421356, 1e-6);

  // Wholly negative results keep right and bottom at their tiny positive start.
  UCMatrix2D t;
  t.Transfer(-20, -20);
  const UCRectD neg = t.MultiplyBound(UCRectD(0, 0, 10, 10));
  EXPECT_EQ(neg.left, -20);
  EXPECT_EQ(neg.top, -20);
  EXPECT_EQ(neg.right, DBL_MIN);
  EXPECT_EQ(neg.bottom, DBL_MIN);
  const UCRect ir = r.MultiplyBound(UCRect(0, 0, 10, 10));
  EXPECT_EQ(ir.left, -7);
  EXPECT_EQ(ir.bottom, 14);
}

}  // namespace
