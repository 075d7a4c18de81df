/*
 * Checks the homography, the bilinear inverse, the quadratic solver and the perspective warp on
 * small quadrilaterals whose answers can be worked out by hand. Convex shapes exercise the
 * homography, while reflex and collapsed ones force the bilinear path. The tests rely on set-up
 * running before any query on the same info or pers record.
 */
#include "core/vector/qvresolvetransform.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct Quad {
  tagPOINTD p[4];
};

// P1 lies below P0 and P3 to its right, so s grows with y and t with x. The first reported
// fraction is therefore the horizontal one.
constexpr Quad kSquare{{{0, 0}, {0, 100}, {100, 100}, {100, 0}}};

TEST(ResolveTransform, SameRectangleIsTheIdentity) {
  double h[8];
  ASSERT_EQ(qvInitResolveTransform3Work(kSquare.p, kSquare.p, h), 1);
  const double want[8] = {1, 0, 0, 0, 1, 0, 0, 0};
  // Near-exact equality can be asked for because the fit rounds its coefficients.
  for (int i = 0; i < 8; ++i) EXPECT_DOUBLE_EQ(h[i], want[i]) << i;
  _RESOLVETRANSFORMINFO info;
  qvInitResolveTransform(&info, kSquare.p, kSquare.p);
  _PERSINFO pers;
  qvInitPersInfo(&pers, kSquare.p, 0);
  const UCRect src(0, 0, 100, 100);
  for (int y : {0, 37, 99})
    for (int x : {0, 50, 99}) {
      double sx, sy;
      ASSERT_EQ(qvResolveTransformEquation3(&info, &pers, x, y, &sx, &sy, &src, nullptr), 1);
      EXPECT_NEAR(sx, x, 1e-9);
      EXPECT_NEAR(sy, y, 1e-9);
    }
}

TEST(ResolveTransform, ReflexQuadrilateralTakesTheBilinearInverse) {
  // The turn at P1 is -3000 and the one at P2 is 4000, so the convexity test fails. For pixel (50,
  // 0) the quadratic is 7000 t^2 - 13500 t + 5000 = 0, with roots of about 1.43 and 0.5; set-up
  // has picked the second.
  const Quad dart{{{0, 0}, {0, 100}, {30, 30}, {100, 0}}};
  _RESOLVETRANSFORMINFO info;
  qvInitResolveTransform(&info, dart.p, kSquare.p);
  EXPECT_EQ(info.projective, 0);
  double u, v;
  // Along the edge P0->P3 the first fraction runs, the second stays 0.
  ASSERT_EQ(qvResolveTransformEquation(&info, 50, 0, &u, &v, 1), 1);
  EXPECT_NEAR(u, 0.5, 1e-9);
  EXPECT_NEAR(v, 0.0, 1e-9);
}

TEST(ResolveTransform, ParallelogramUsesTheOneRootBranch) {
  // Opposite sides are parallel, so ax = ay = 0 and the t^2 term vanishes. For (60, 50), k = 5000
  // and l = -10000 give t = 0.5; for (150, 50), k = 14000 gives t = 1.4.
  const Quad para{{{0, 0}, {20, 100}, {120, 100}, {100, 0}}};
  _RESOLVETRANSFORMINFO info;
  qvInitResolveTransform(&info, para.p, kSquare.p);
  EXPECT_NEAR(info.qa, 0.0, 1e-8);
  double u, v;
  info.projective = 0;  // the bilinear inverse on its own
  ASSERT_EQ(qvResolveTransformEquation(&info, 60, 50, &u, &v, 1), 1);
  EXPECT_NEAR(u, 0.5, 1e-9);
  EXPECT_NEAR(v, 0.5, 1e-9);
  // Outside the quadrilateral: refused with inside set, fractions beyond [0, 1] without.
  EXPECT_EQ(qvResolveTransformEquation(&info, 150, 50, &u, &v, 1), 0);
  ASSERT_EQ(qvResolveTransformEquation(&info, 150, 50, &u, &v, 0), 1);
  EXPECT_GT(u, 1.0);
}

TEST(ResolveTransform, QuadraticRoots) {
  // The value 7 shows which failure leaves the outputs alone.
  double r1 = 7, r2 = 7;
  EXPECT_EQ(Resolve2Equ(0, 0, 5, &r1, &r2), 0);
  EXPECT_EQ(r1, 7);
  EXPECT_EQ(r2, 7);
  EXPECT_EQ(Resolve2Equ(1, 0, 1, &r1, &r2), 0);
  EXPECT_EQ(r1, kQvResolveTiny);
  EXPECT_EQ(r2, kQvResolveTiny);
  ASSERT_EQ(Resolve2Equ(0, 2, -4, &r1, &r2), 1);
  EXPECT_EQ(r1, 2);
  EXPECT_EQ(r2, 2);
  // The root with the positive square root comes first: (3 + 1) / 2 = 2, then (3 - 1) / 2 = 1.
  ASSERT_EQ(Resolve2Equ(1, -3, 2, &r1, &r2), 1);
  EXPECT_DOUBLE_EQ(r1, 2);
  EXPECT_DOUBLE_EQ(r2, 1);
}

TEST(ResolveTransform, DegenerateQuadrilateralsStayFinite) {
  // Each case has a zero turn, so none gets a homography. With null bounds, fractions outside the
  // unit square are accepted too, and the sweep runs 10 pixels beyond the shape.
  const Quad cases[] = {
      {{{5, 5}, {5, 5}, {5, 5}, {5, 5}}},        // a point
      {{{0, 0}, {0, 100}, {0, 100}, {0, 0}}},    // a segment
      {{{0, 0}, {0, 100}, {100, 100}, {0, 0}}},  // a triangle: P3 on P0
      {{{0, 0}, {50, 50}, {100, 100}, {25, 25}}},
  };
  const UCRect src(0, 0, 100, 100);
  for (const Quad &q : cases) {
    _RESOLVETRANSFORMINFO info;
    qvInitResolveTransform(&info, q.p, kSquare.p);
    _PERSINFO pers;
    qvInitPersInfo(&pers, q.p, 1);
    for (double d : {pers.xNear, pers.xFar, pers.yNear, pers.yFar}) EXPECT_TRUE(std::isfinite(d));
    for (int y = -10; y <= 110; y += 15)
      for (int x = -10; x <= 110; x += 15) {
        double sx = 0, sy = 0;
        if (qvResolveTransformEquation3(&info, &pers, x, y, &sx, &sy, &src, nullptr)) {
          EXPECT_TRUE(std::isfinite(sx) && std::isfinite(sy)) << x << "," << y;
        }
      }
  }
}

TEST(ResolveTransform, PerspectiveWarp) {
  // P3 lies half as far from the segment P1-P2 as P0 does.
  const Quad trap{{{0, 0}, {0, 100}, {100, 100}, {100, 50}}};
  _PERSINFO pers;
  qvInitPersInfo(&pers, trap.p, 0);
  double x = 0.3, y = 0.6;
  qvApplyPerspective(&pers, &x, &y);
  EXPECT_EQ(x, 0.3);
  EXPECT_EQ(y, 0.6);
  qvInitPersInfo(&pers, trap.p, 1);
  EXPECT_DOUBLE_EQ(pers.xNear, 1.0);
  EXPECT_DOUBLE_EQ(pers.xFar, 0.5);
  // The warp must leave both ends of each axis in place, or the image would no longer reach the
  // sides.
  for (double e : {0.0, 1.0}) {
    double a = e, b = e;
    qvApplyPerspective(&pers, &a, &b);
    EXPECT_NEAR(a, e, 1e-12);
    EXPECT_NEAR(b, e, 1e-12);
  }
  qvApplyPerspective(&pers, &x, &y);
  EXPECT_DOUBLE_EQ(x, 0.3 / (-1.0 * 0.3 + 2.0));  // r = 2: x / ((1 - r) x + r)
  const double r = pers.yNear / pers.yFar;
  EXPECT_DOUBLE_EQ(y, 0.6 / ((1 - r) * 0.6 + r));
}

}  // namespace
