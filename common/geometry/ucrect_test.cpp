/*
 * Pins down the behaviour of the rectangle, point and size classes: record layout, exclusive
 * edges, set operations, box building, arithmetic, tolerant equality and aspect fitting. The
 * integer and floating families are often tested side by side because they differ on touching
 * edges and on what a failed intersection leaves behind. Many cases start the target with
 * recognisable values, so that a cleared result can be told from an untouched one.
 */
#include "common/geometry/ucrect.h"

#include <gtest/gtest.h>

namespace {

// Compares the edges exactly, where operator== on floating rectangles allows a tolerance, and
// prints the actual edges on failure.
testing::AssertionResult Is(const tagRECT &r, int l, int t, int rt, int b) {
  if (r.left == l && r.top == t && r.right == rt && r.bottom == b) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

testing::AssertionResult Is(const tagRECTD &r, double l, double t, double rt, double b) {
  if (r.left == l && r.top == t && r.right == rt && r.bottom == b) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

TEST(UCRect, RecordLayoutAndCornerReferences) {
  // Equal sizes show that the classes add no data, which the casts in TopLeft() and BottomRight()
  // depend on.
  static_assert(sizeof(UCRect) == sizeof(tagRECT) && sizeof(UCRectD) == sizeof(tagRECTD));
  static_assert(sizeof(UCPointF) == sizeof(tagPOINTF) && sizeof(UCSizeD) == sizeof(tagSIZED));
  UCRect r(1, 2, 3, 4);
  tagRECT *rec = r;
  EXPECT_EQ(rec, static_cast<tagRECT *>(&r));
  UCPointD pd(1, 2);
  const tagPOINTD *pdr = pd;
  EXPECT_EQ(pdr->y, 2);
  // The corner accessors return references into the rectangle itself, so these assignments change
  // its edges.
  r.BottomRight() = UCPoint(30, 40);
  r.TopLeft().x = 10;
  EXPECT_TRUE(Is(r, 10, 2, 30, 40));
  EXPECT_TRUE(Is(UCRect(UCPoint(5, 6), UCSize(2, 3)), 5, 6, 7, 9));
  tagPOINT corners[4];
  // r is now (10, 2, 30, 40); corner 2 is (right, bottom) and corner 3 is (left, bottom).
  r.SetPoint(corners);
  EXPECT_EQ(corners[2].x, 30);
  EXPECT_EQ(corners[3].y, 40);
  EXPECT_TRUE(UCRectD().IsRectEmpty());
}

TEST(UCRect, PtInRectExcludesRightAndBottom) {
  const UCRect r(0, 0, 10, 10);
  EXPECT_TRUE(r.PtInRect(UCPoint(0, 0)));
  EXPECT_TRUE(r.PtInRect(UCPoint(9, 9)));
  EXPECT_FALSE(r.PtInRect(UCPoint(10, 5)));
  EXPECT_FALSE(r.PtInRect(UCPoint(5, 10)));
  EXPECT_FALSE(UCRectD(0, 0, 1, 1).PtInRect(UCPointD(1, 0.5)));
}

TEST(UCRect, TouchingRectanglesIntersectOnlyInFloatingFamilies) {
  UCRect a(0, 0, 10, 10), b(10, 0, 20, 10);
  // Starts non-empty so that the clearing by the failed integer intersection can be seen.
  UCRect out(1, 1, 2, 2);
  EXPECT_FALSE(a.IsIntersectRect(b));
  EXPECT_FALSE(out.IntersectRect(a, b));
  EXPECT_TRUE(out.IsRectNull());

  UCRectD da(0, 0, 10, 10), db(10, 0, 20, 10), dout;
  EXPECT_TRUE(dout.IntersectRect(da, db));
  // Left and right are both 10: the shared edge counts as a zero-width success.
  EXPECT_TRUE(Is(dout, 10, 0, 10, 10));

  // Disjoint float and double rectangles leave the object as it was.
  UCRectD dkeep(1, 2, 3, 4);
  EXPECT_FALSE(dkeep.IntersectRect(da, UCRectD(20, 20, 30, 30)));
  EXPECT_TRUE(Is(dkeep, 1, 2, 3, 4));
  UCRectF fkeep(1, 2, 3, 4);
  EXPECT_FALSE(fkeep.IntersectRect(UCRectF(0, 0, 10, 10), UCRectF(20, 20, 30, 30)));
  EXPECT_TRUE(fkeep == UCRectF(1, 2, 3, 4));

  EXPECT_TRUE(Is(a & UCRect(5, 5, 15, 15), 5, 5, 10, 10));
  // operator& starts from a new empty rectangle, so a refused intersection yields all zeros.
  EXPECT_TRUE(Is(a & b, 0, 0, 0, 0));
  UCRect self(0, 0, 10, 10);
  self &= UCRect(2, 3, 20, 20);
  EXPECT_TRUE(Is(self, 2, 3, 10, 10));
  UCRect moved;
  EXPECT_TRUE(moved.IntersectWithOffset(a, UCRect(12, 12, 30, 30), 4, 4));
  // The second rectangle moves to (8, 8, 26, 26) and is then cut by a at 10.
  EXPECT_TRUE(Is(moved, 8, 8, 10, 10));
}

TEST(UCRect, UnionIgnoresEmptyOperands) {
  UCRect keep(7, 7, 7, 9);
  // One operand has no width and the other is reversed; both count as empty, so keep holds its odd
  // edges.
  EXPECT_FALSE(keep.UnionRect(UCRect(0, 0, 0, 5), UCRect(3, 3, 1, 4)));
  EXPECT_TRUE(Is(keep, 7, 7, 7, 9));

  UCRect r;
  // r is operand and destination at once, and being empty it contributes nothing.
  EXPECT_TRUE(r.UnionRect(r, UCRect(5, 5, 8, 8)));
  EXPECT_TRUE(Is(r, 5, 5, 8, 8));
  EXPECT_TRUE(Is(UCRect(0, 0, 2, 2) | UCRect(5, 5, 8, 8), 0, 0, 8, 8));
  EXPECT_TRUE(Is(UCRect() | UCRect(), 0, 0, 0, 0));

  UCRect up;
  up.UnionPoint(UCPoint(5, 5));
  // UnionPoint() keeps the origin of the empty rectangle, while UnionRect() below drops it and
  // yields only the pixel.
  EXPECT_TRUE(Is(up, 0, 0, 6, 6));
  UCRect ur;
  const UCPoint p(5, 5);
  EXPECT_TRUE(ur.UnionRect(&p));
  EXPECT_TRUE(Is(ur, 5, 5, 6, 6));
  UCRectD dr;
  const UCPointD dp(1.5, 2.5);
  dr.UnionRect(&dp);
  EXPECT_TRUE(Is(dr, 1.5, 2.5, 2.5, 3.5));
}

TEST(UCRect, BoxBuilders) {
  UCRect r;
  r.Pt2Rect(UCPoint(3, 7), UCPoint(3, 2));
  EXPECT_TRUE(Is(r, 3, 2, 4, 7));
  UCRectD d;
  d.Pt2Rect(UCPointD(1, 1), UCPointD(1 + 1e-9, 5));
  // The gap of 1e-9 in x counts as no gap and widens to 1, while y keeps its real span.
  EXPECT_TRUE(Is(d, 1, 1, 2, 5));

  const tagPOINT negative[] = {{-5, -5}, {-1, -2}};
  r.PolygonBox(negative, 2);
  // Right and bottom stay at their start of 0 because no coordinate exceeds it.
  EXPECT_TRUE(Is(r, -5, -5, 0, 0));
  const tagPOINT positive[] = {{1, 2}, {4, 8}};
  r.PolygonBox(positive, 2);
  EXPECT_TRUE(Is(r, 1, 2, 4, 8));
  r.PolygonBox(positive, 0);
  // With no points the start values come back unchanged.
  EXPECT_TRUE(Is(r, 2147483647, 2147483647, 0, 0));
  const tagPOINTD dpts[] = {{0.5, -1}, {2, 3}};
  d.PolygonBox(dpts, 2);
  EXPECT_TRUE(Is(d, 0.5, -1, 2, 3));
}

TEST(UCRect, ArithmeticAndCentre) {
  EXPECT_EQ(UCRect(-3, -3, 0, 0).CenterPoint(), UCPoint(-1, -1));
  EXPECT_EQ(UCRectD(-3, -3, 0, 0).CenterPoint(), UCPointD(-1.5, -1.5));
  EXPECT_TRUE(Is(UCRect(-3, 3, 5, 7) / 2, -1, 1, 2, 3));
  EXPECT_TRUE(Is(UCRect(1, 2, 3, 4) * 3, 3, 6, 9, 12));
  UCRect r(0, 0, 10, 10);
  r.InflateRect(1, 2);
  EXPECT_TRUE(Is(r, -1, -2, 11, 12));
  // Each side has its own amount: -1 + 1, -2 + 2, 11 - 3 and 12 - 4.
  r.DeflateRect(1, 2, 3, 4);
  EXPECT_TRUE(Is(r, 0, 0, 8, 8));
  r += UCPoint(2, 3);
  EXPECT_TRUE(Is(r, 2, 3, 10, 11));
  EXPECT_TRUE(Is(r - UCPoint(2, 3), 0, 0, 8, 8));
  const UCRect by(1, 1, 1, 1);
  // Adding a rectangle to a rectangle inflates each side by the matching edge, whereas adding it
  // to a point, as below, moves it.
  EXPECT_TRUE(Is(r + by, 1, 2, 11, 12));
  EXPECT_TRUE(Is(UCPoint(1, 1) + static_cast<const tagRECT *>(by), 2, 2, 2, 2));
  UCRect n(5, 6, 1, 2);
  n.NormalizeRect();
  EXPECT_TRUE(Is(n, 1, 2, 5, 6));
  EXPECT_EQ(n.Width(), 4);
  EXPECT_EQ(n.Size(), UCSize(4, 4));
}

TEST(UCRect, FloatingEqualityUsesTolerance) {
  // The double tolerance therefore lies between 1e-9 and 1e-7.
  EXPECT_TRUE(UCRectD(0, 0, 1, 1) == UCRectD(1e-9, 0, 1, 1));
  EXPECT_TRUE(UCRectD(0, 0, 1, 1) != UCRectD(1e-7, 0, 1, 1));
  EXPECT_TRUE(UCRectF(0, 0, 1, 1) != UCRectF(0.0002f, 0, 1, 1));
  EXPECT_EQ(UCPointD(1.000000001, 2), UCPointD(1, 2));
  EXPECT_NE(UCPointF(1.0002f, 2), UCPointF(1, 2));
  const tagPOINTD near{1.4, 2.6};
  // Both points round to (1, 3), although they lie 0.8 apart on each axis.
  EXPECT_TRUE(UCPointD(0.6, 3.4).IsEqual(&near));
}

TEST(UCRect, CalcDestRectKeepsAspectAndCentres) {
  UCRect r;
  r.CalcDestRect(UCRect(0, 0, 100, 50), UCRect(0, 0, 200, 200));
  // The width doubles to 200, the height to 100, and the 100 spare rows are split evenly.
  EXPECT_TRUE(Is(r, 0, 50, 200, 150));
  r.CalcDestRect(UCRect(0, 0, 50, 100), UCRect(0, 0, 300, 200));
  EXPECT_TRUE(Is(r, 100, 0, 200, 200));
  r.CalcDestRect(UCRect(0, 0, 30, 30), UCRect(5, 5, 35, 35));
  EXPECT_TRUE(Is(r, 5, 5, 35, 35));
  // A sliver keeps at least one pixel.
  r.CalcDestRect(UCRect(0, 0, 1000, 1), UCRect(0, 0, 10, 10));
  EXPECT_EQ(r.Height(), 2);  // 1 pixel plus the odd spare row
}

TEST(UCRect, IntegerExtent) {
  EXPECT_TRUE(Is(UCRectD(0.5, -0.5, 2.1, 3.0).IntegerExtent(), 0, -1, 3, 3));
}

TEST(UCPoint, ScalingTruncatesTowardZero) {
  EXPECT_EQ(UCPoint(7, -7) * 0.5, UCPoint(3, -3));
  EXPECT_EQ(UCPoint(7, -7) / 2, UCPoint(3, -3));
  EXPECT_EQ(UCPoint(7, -7) * 2, UCPoint(14, -14));
  UCPoint p(3, 4);
  p /= 1.5;
  // 3 / 1.5 is exactly 2 and 4 / 1.5 is 2.67, cut to 2.
  EXPECT_EQ(p, UCPoint(2, 2));
  EXPECT_EQ(UCSize(5, 5) - UCPoint(1, 2), UCPoint(4, 3));
  EXPECT_EQ(-UCPointD(1, -2), UCPointD(-1, 2));
  UCPointD d(0.5, 0.5);
  d -= UCPoint(1, 1);
  EXPECT_EQ(d, UCPointD(-0.5, -0.5));
  UCPointD r(1, 0);
  r.Rotate(3.141592653589793 / 2);
  // The tolerant comparison absorbs the tiny x that the cosine of a quarter turn leaves.
  EXPECT_EQ(r, UCPointD(0, 1));
}

}  // namespace
