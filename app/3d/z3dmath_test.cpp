/*
 * Pins down the 3D math at its edges: wrapped angles at the half turn, zero vectors, rotation
 * order, singular and zero-pivot matrices, and conversion to integers. Inverses are checked by
 * multiplying back to the identity within 1e-12, while exact comparison is kept for values that
 * must pass through unchanged.
 */
#include "app/3d/z3dmath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/3d/testsupport/z3dexpect.h"

namespace {

// The table fixes the result at the seam, where the input's sign decides: 180 and 540 give -180,
// but -180 and -540 give 180.
TEST(Z3DMath, WrapAnglesKeepsTheStoredTable) {
  const struct {
    double in, out;
  } cases[] = {{180, -180}, {-180, 180}, {540, -180}, {-540, 180}, {-10, -10}, {350, -10}, {-360, 0}, {0, 0}};
  for (const auto &c : cases) {
    TZ3DVector v{c.in, c.in, c.in};
    v.WrapAngles();
    EXPECT_EQ(v.x, c.out) << c.in;
    EXPECT_EQ(v.z, c.out) << c.in;
  }
}

TEST(Z3DMath, NormalizeLeavesZeroAlone) {
  TZ3DVector zero;
  zero.Normalize();
  EXPECT_EQ(zero, (TZ3DVector{0, 0, 0}));
  TZ3DVector v{3, 4, 0};
  v.Normalize();
  ExpectNear3D(v, 0.6, 0.8, 0);
}

TEST(Z3DMath, FromAnglesModes) {
  TZ3DVector v;
  v.FromAngles(1, 2, 3, 0);
  EXPECT_EQ(v, (TZ3DVector{1, 2, 3}));
  v.FromAngles(M_PI, 0, 0, 1);
  EXPECT_NEAR(v.x, 180, 1e-12);
  // The vector still holds 180 in x from the call before, so the unknown mode has to overwrite it.
  v.FromAngles(1, 2, 3, 7);
  EXPECT_EQ(v, (TZ3DVector{0, 0, 0}));
}

TEST(Z3DMath, RotateByZeroKeepsTheMatrix) {
  TZ3DMatrix m;
  m.Compose({2, 3, 4}, {10, 20, 30}, {5, 6, 7});
  TZ3DMatrix before = m;
  m.Rotate(0, 0, 0, 1);
  EXPECT_EQ(m, before);
  // A full product would turn the translation (5, 6, 7) too; Rotate must leave that row exactly as
  // it was.
  m.Rotate(0.5, 0, 0, 0);
  EXPECT_EQ(m.m[3][0], 5);
  EXPECT_EQ(m.m[3][1], 6);
  EXPECT_EQ(m.m[3][2], 7);
}

TEST(Z3DMath, ComposeTurnsXIntoMinusZAboutY) {
  TZ3DMatrix m;
  // The point (1, 0, 0) is scaled to (2, 0, 0), turned about Y to (0, 0, -2) and moved to (1, 0,
  // -2). The direction below takes the same path without the move.
  m.Compose({2, 2, 2}, {90, 0, 0}, {1, 0, 0});
  ExpectNear3D(m.TransformPoint({1, 0, 0}), 1, 0, -2);
  ExpectNear3D(m.TransformDirection({1, 0, 0}), 0, 0, -2);
}

TEST(Z3DMath, SetRotationTurnsAboutZThenXThenY) {
  // (1,0,0) about Z by 90 gives (0,1,0); about X by 90 that gives (0,0,1); about Y by 90, (1,0,0).
  TZ3DMatrix m;
  m.SetRotation({90, 90, 90});
  ExpectNear3D(m.TransformPoint({1, 0, 0}), 1, 0, 0);
  m.SetRotation({0, 90, 90});
  ExpectNear3D(m.TransformPoint({1, 0, 0}), 0, 0, 1);
}

TEST(Z3DMath, InvertHasNoPivotSearch) {
  TZ3DMatrix swap;  // invertible, but its first pivot is 0
  swap.m[0][0] = 0;
  swap.m[0][1] = 1;
  swap.m[1][0] = 1;
  swap.m[1][1] = 0;
  EXPECT_EQ(swap.Invert(), 0);

  TZ3DMatrix m, inv, product;
  // Without a rotation the pivots are 2, 4, 0.5 and 1, so the search-free inverse gets through.
  m.Compose({2, 4, 0.5}, {0, 0, 0}, {3, -1, 2});
  inv = m;
  ASSERT_EQ(inv.Invert(), 1);
  TZ3DMatrix::Multiply(product, m, inv);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(product.m[i][j], i == j ? 1 : 0, 1e-12);
}

TEST(Z3DMath, InvertPivotUndoesMatricesWithZeroPivots) {
  TZ3DMatrix heading;  // a quarter turn leaves zeros on the diagonal
  heading.Compose({2, 1, 3}, {90, 0, 0}, {5, -2, 1});
  TZ3DMatrix swap;
  swap.m[0][0] = swap.m[1][1] = 0;
  swap.m[0][1] = swap.m[1][0] = 1;
  for (const TZ3DMatrix &m : {heading, swap}) {
    TZ3DMatrix inv = m, product;
    ASSERT_EQ(inv.InvertPivot(), 1);
    TZ3DMatrix::Multiply(product, m, inv);
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) EXPECT_NEAR(product.m[i][j], i == j ? 1 : 0, 1e-12);
  }
  // Clearing this entry makes the whole third row zero, so no pivot is left for that column. The
  // copy must come back unchanged.
  TZ3DMatrix flat;
  flat.m[2][2] = 0;
  TZ3DMatrix kept = flat;
  EXPECT_EQ(kept.InvertPivot(), 0);
  EXPECT_TRUE(kept == flat);
}

TEST(Z3DMath, InvertRigidUndoesACameraMatrix) {
  TZ3DMatrix camera, inv, product;
  // The scale is 1 on every axis, as InvertRigid requires; the inverse is multiplied from the left
  // here.
  camera.Compose({1, 1, 1}, {30, -15, 5}, {4, 12.5, -48});
  camera.InvertRigid(inv);
  TZ3DMatrix::Multiply(product, inv, camera);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(product.m[i][j], i == j ? 1 : 0, 1e-12) << i << j;
}

TEST(Z3DMath, Multiply3x3MayWriteIntoItsInput) {
  TZ3DMatrix a, b, expected;
  a.Compose({1, 2, 3}, {10, 20, 30}, {7, 8, 9});
  b.SetRotation({40, 50, 60});
  // The reference product is taken first, because the next call overwrites a with its own result.
  TZ3DMatrix::Multiply(expected, a, b);
  TZ3DMatrix::Multiply3x3(a, a, b);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(a.m[i][j], expected.m[i][j], 1e-12);
  // The translation row stays as composed, although the full product in expected turns it.
  EXPECT_EQ(a.m[3][0], 7);
}

TEST(Z3DMath, ExtendOfAnEmptyBoxTakesThePoint) {
  TZ3DBox box;
  EXPECT_FALSE(box.IsValid());
  box.Extend({1, -2, 3});
  EXPECT_EQ(box.low, (TZ3DVector{1, -2, 3}));
  EXPECT_EQ(box.high, (TZ3DVector{1, -2, 3}));
  EXPECT_TRUE(box.IsValid());
}

TEST(Z3DMath, TruncateToIntTowardZeroAndSaturated) {
  // -0.7 and -1.5 tell truncation from rounding down, which would give -1 and -2. The huge values
  // and NaN would be undefined in a plain cast.
  const struct {
    double in;
    int32_t out;
  } cases[] = {{-0.7, 0},
               {-1.5, -1},
               {2.9, 2},
               {0.999, 0},
               {1e300, std::numeric_limits<int32_t>::max()},
               {-1e300, std::numeric_limits<int32_t>::min()},
               {std::numeric_limits<double>::quiet_NaN(), 0}};
  for (const auto &c : cases) EXPECT_EQ(TruncateToInt(c.in), c.out) << c.in;
}

}  // namespace
