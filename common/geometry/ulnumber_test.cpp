/*
 * Checks the numeric helpers against hand-computed values, the solver on small symmetric matrices
 * and the spline tables on straight, curved and backtracking control points. The solver works in
 * place, so its tests read results from the same row arrays they passed in. The table tests reuse
 * one buffer, which each successful call overwrites.
 */
#include "common/geometry/ulnumber.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <thread>

#include "platform/ulw/ulrand.h"

namespace {

TEST(ulNumber, SignsAndRounding) {
  EXPECT_EQ(ulSgn(-5), -1);
  EXPECT_EQ(ulSgn(0), 0);
  EXPECT_EQ(ulSgnf(0.1), 1.0);
  EXPECT_EQ(ulDoubleToIntRoundingUp(-2.5), -3);
  EXPECT_EQ(ulDoubleToIntRoundingUp(2.5), 3);
  EXPECT_EQ(ulDoubleToIntRoundingUp(2.49), 2);
  EXPECT_EQ(ulDoubleToInt(2.99999), 3);
  // 2.9999 + 0.00001 is still below 3, so it truncates to 2.
  EXPECT_EQ(ulDoubleToInt(2.9999), 2);
  EXPECT_EQ(ulDoubleToInt(-2.99999), -3);
  EXPECT_DOUBLE_EQ(ulGetDoubleRemain(-7.25, 3), -1.25);
  EXPECT_DOUBLE_EQ(ulGetDoubleRemain(7.5, 3), 1.5);
  EXPECT_EQ(ulMulDivDToD(2, 3, 0.000000001), 0);
  EXPECT_EQ(ulMulDivDToD(2, 3, 4), 1.5);
  EXPECT_EQ(ulMulDivDToI(2, 3, 4), 2);
  EXPECT_EQ(ulMulDivDToI(-2, 3, 4), -2);
}

TEST(ulNumber, RandomValuesFollowTheThreadsGenerator) {
  // The separate thread keeps earlier draws or seeding in the test thread from shifting the
  // expected first value.
  std::thread([] {
    // A fresh thread starts from seed 1: 41 is the generator's first value.
    EXPECT_DOUBLE_EQ(ulGetRand(), 41 / 32767.0);
    ulSRand(1);
    double lo = 1, hi = -1;
    for (int i = 0; i < 2000; ++i) {
      const double g = ulGetGaussRand();
      lo = std::min(lo, g);
      hi = std::max(hi, g);
    }
    EXPECT_GE(lo, -1);
    EXPECT_LE(hi, 1);
    EXPECT_LT(lo, -0.3);
    EXPECT_GT(hi, 0.3);
  }).join();
}

TEST(ulNumber, JacobiEigenvalues) {
  double a0[] = {2, 1, 0}, a1[] = {1, 2, 0}, a2[] = {0, 0, 5};
  double v0[] = {1, 0, 0}, v1[] = {0, 1, 0}, v2[] = {0, 0, 1};
  double *a[] = {a0, a1, a2}, *v[] = {v0, v1, v2};
  // The first sweep rotates only the pair (0, 1), the second finds nothing left, hence 1 rather
  // than 10.
  EXPECT_EQ(ulJacobiEigenvalue(3, a, v, 1e-12), 1);
  EXPECT_NEAR(a0[0], 3, 1e-12);
  EXPECT_NEAR(a1[1], 1, 1e-12);
  EXPECT_NEAR(a2[2], 5, 1e-12);
  EXPECT_EQ(a0[1], 0);
  // The first column is the eigenvector of 3: (1, 1) / sqrt 2.
  EXPECT_NEAR(v0[0], std::sqrt(0.5), 1e-12);
  EXPECT_NEAR(v1[0], std::sqrt(0.5), 1e-12);

  // An already diagonal matrix needs no rotation, so both arrays must come back unchanged.
  double d0[] = {4, 0}, d1[] = {0, 7};
  double w0[] = {1, 0}, w1[] = {0, 1};
  double *d[] = {d0, d1}, *w[] = {w0, w1};
  EXPECT_EQ(ulJacobiEigenvalue(2, d, w, 1e-9), 1);
  EXPECT_EQ(d0[0], 4);
  EXPECT_EQ(w0[0], 1);
  EXPECT_EQ(w0[1], 0);
}

TEST(ulNumber, BsplineTables) {
  int table[256];
  const tagPOINT line[] = {{0, 0}, {100, 200}};
  ASSERT_EQ(ulGetBsplineIntTable(line, 2, table, 100), 1);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(table[i], 2 * i) << i;
  const tagPOINT diagonal[] = {{0, 0}, {255, 255}};
  ASSERT_EQ(ulGetBsplineIntTable(diagonal, 2, table, 256), 1);
  // The step is 255 / 256, so entry 255 samples x = 254.004, which rounds to 254.
  EXPECT_EQ(table[255], 254);

  const tagPOINT one[] = {{0, 0}};
  const tagPOINT flat[] = {{5, 0}, {5, 9}};
  EXPECT_EQ(ulGetBsplineIntTable(one, 1, table, 256), 0);
  EXPECT_EQ(ulGetBsplineIntTable(flat, 2, table, 256), 0);

  // Control points on a straight line give that line; the ends are held.
  const tagPOINT straight[] = {{0, 0}, {128, 128}, {255, 255}};
  ASSERT_EQ(ulGetBsplineIntTable(straight, 3, table, 256), 1);
  EXPECT_EQ(table[0], 0);
  EXPECT_EQ(table[128], 128);
  EXPECT_EQ(table[255], 254);
  // A curve through a raised middle bulges upward.
  const tagPOINT bulge[] = {{0, 0}, {64, 192}, {192, 255}, {255, 255}};
  ASSERT_EQ(ulGetBsplineIntTable(bulge, 4, table, 256), 1);
  // The first segment has x = 128t and y = 384t - 160.5t², so at x = 64 the curve is near 152,
  // well above the straight line's 64.
  EXPECT_GT(table[64], 120);
  for (int i = 1; i < 256; ++i) EXPECT_GE(table[i], table[i - 1]) << i;
}

TEST(ulNumber, BsplineThatDoublesBackWritesNothingBeforeTheTable) {
  // The first mirrored control point lies left of the start, so early samples fall below index 0.
  struct Guarded {
    int before[8];
    int table[64];
    int after[8];
  } g;
  std::memset(&g, 0x55, sizeof g);
  // The first segment's x is 10 - 20t + 47t², which dips to about 7.9; with a step of 1 that gives
  // index -1, which must be dropped.
  const tagPOINT back[] = {{10, 0}, {0, 50}, {74, 60}, {74, 64}};
  ulGetBsplineIntTable(back, 4, g.table, 64);
  for (int v : g.before) EXPECT_EQ(v, 0x55555555);
  // The curve ends at x = 74, which maps to index 64, one past the last entry.
  for (int v : g.after) EXPECT_EQ(v, 0x55555555);
}

}  // namespace
