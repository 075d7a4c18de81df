#include "core/vector/qvmath.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>

#include "common/path/ucfilepath.h"
#include "common/time/uctime.h"

namespace {

TEST(QVMATH, RandomSequenceFromSeed) {
  QVMATH::SetRandomSeed(1);
  EXPECT_EQ(QVMATH::Random(), 0.51385498046875);
  // The next values follow the same formula; restarting the seed repeats them.
  const double second = QVMATH::Random();
  QVMATH::SetRandomSeed(1);
  QVMATH::Random();
  EXPECT_EQ(QVMATH::Random(), second);
  EXPECT_GE(second, 0.0);
  EXPECT_LT(second, 1.0);
}

TEST(QVMATH, PointSquareDistSaturates) {
  struct Case {
    UCPoint a, b;
    int want;
  } cases[] = {
      {{0, 0}, {3, 4}, 25},
      {{0, 0}, {40000, 0}, 1600000000},
      {{0, 0}, {50000, 0}, 2147483647},
      {{-2000000000, 0}, {2000000000, 0}, 2147483647},
      {{0, 0}, {32766, 32766}, 2147221512},
  };
  for (const Case &c : cases) EXPECT_EQ(QVMATH::PointSquareDist(c.a, c.b), c.want) << c.b.x;
  EXPECT_DOUBLE_EQ(QVMATH::PointDist(UCPoint(1, 1), UCPoint(4, 5)), 5.0);
}

TEST(QVMATH, QuadraticRoots) {
  double r[2] = {-9, -9};
  EXPECT_EQ(QVMATH::QuadraticEquation(1, -2, 1, r), 2);
  EXPECT_EQ(r[0], 1.0);
  EXPECT_EQ(r[1], 1.0);
  EXPECT_EQ(QVMATH::QuadraticEquation(0, 2, -4, r), 1);
  EXPECT_EQ(r[0], 2.0);
  EXPECT_EQ(QVMATH::QuadraticEquation(1, 0, 1, r), 0);
  EXPECT_EQ(QVMATH::QuadraticEquation(0, 0, 1, r), 0);
  // Two roots come in the order (sqrt(D) - b) / 2a, then (-b - sqrt(D)) / 2a.
  EXPECT_EQ(QVMATH::QuadraticEquation(1, -3, 2, r), 2);
  EXPECT_EQ(r[0], 2.0);
  EXPECT_EQ(r[1], 1.0);
}

TEST(QVMATH, Directions) {
  struct Case {
    UCPoint to;
    float want;
  } cases[] = {{{0, 5}, 90}, {{0, -5}, 270}, {{-1, 0}, 180}, {{1, -1}, 315}, {{1, 0}, 0}, {{1, 1}, 45}, {{0, 0}, 90}};
  for (const Case &c : cases) EXPECT_EQ(QVMATH::CalcDirectionDegree(UCPoint(0, 0), c.to), c.want) << c.to.x << "," << c.to.y;
  EXPECT_EQ(QVMATH::UnitVectorToDegree(UCPointF(0, -1)), 270.0f);
  EXPECT_NEAR(QVMATH::UnitVectorToDegree(UCPointF(-0.5f, 0.8660254f)), 120.0f, 1e-4);
}

TEST(QVMATH, StepLineSnapsToEighths) {
  const double r = std::sqrt(101.0);
  UCPointD p = QVMATH::StepLineCalc(UCPointD(0, 0), UCPointD(10, 1));
  EXPECT_DOUBLE_EQ(p.x, r);
  EXPECT_DOUBLE_EQ(p.y, 0);
  p = QVMATH::StepLineCalc(UCPointD(0, 0), UCPointD(1, 10));
  EXPECT_DOUBLE_EQ(p.x, 0);
  EXPECT_DOUBLE_EQ(p.y, r);
  p = QVMATH::StepLineCalc(UCPointD(5, 5), UCPointD(15, 14));
  EXPECT_NEAR(p.x, 5 + std::sqrt(181.0) * std::cos(3.14159265358979 / 4), 1e-5);
  EXPECT_NEAR(p.y, p.x, 1e-5);
  // Just below 360 degrees rounds up into sector 8, straight along +x.
  p = QVMATH::StepLineCalc(UCPointD(0, 0), UCPointD(10, -1));
  EXPECT_DOUBLE_EQ(p.x, r);
  EXPECT_DOUBLE_EQ(p.y, 0);
}

TEST(QVMATH, LinesAndCrossings) {
  tagPOINTD foot{};
  double t = -1;
  EXPECT_DOUBLE_EQ(QVMATH::GetPtPosOnLine({3, 4}, {0, 0}, {0, 0}, &foot, &t), 5.0);
  EXPECT_EQ(foot.x, 0);
  EXPECT_EQ(t, 0);
  EXPECT_DOUBLE_EQ(QVMATH::GetPtPosOnLine({5, 3}, {0, 0}, {10, 0}, &foot, &t), 3.0);
  EXPECT_EQ(foot.x, 5);
  EXPECT_EQ(t, 0.5);
  EXPECT_EQ(QVMATH::Get2PointsToLineY(5, 0, 0, 10, 20), 10);
  EXPECT_EQ(QVMATH::Get2PointsToLineY(5, 3, 7, 3, 20), 7);

  EXPECT_EQ(QVMATH::IsPointNearLine({0, 0}, {10, 0}, {50, 2}, 2.0), 1);
  EXPECT_EQ(QVMATH::IsPointNearLine({0, 0}, {10, 0}, {5, 2.01}, 2.0), 0);
  EXPECT_EQ(QVMATH::IsPointNearLine({1, 1}, {1, 1}, {2, 2}, 1.5), 1);

  struct Case {
    UCPointD a1, a2, b1, b2;
    int want;
  } cases[] = {
      {{0, 0}, {10, 10}, {0, 10}, {10, 0}, 1},    // crossing
      {{0, 0}, {10, 0}, {10, 0}, {10, 5}, 1},     // touching at an end
      {{0, 0}, {10, 0}, {0, 1}, {10, 1}, 0},      // parallel
      {{0, 0}, {10, 0}, {20, 0}, {30, 0}, 1},     // collinear counts, apart or not
      {{0, 0}, {0, 10}, {1, 0}, {1, 10}, 0},      // two verticals apart
      {{0, 0}, {0, 10}, {-5, 5}, {5, 5}, 1},      // vertical against horizontal
      {{0, 0}, {10, 10}, {20, 0}, {20, 30}, 0},   // vertical beyond the end
  };
  for (const Case &c : cases) EXPECT_EQ(QVMATH::IsCross(c.a1, c.a2, c.b1, c.b2), c.want) << c.b1.x << "," << c.b1.y;

  EXPECT_EQ(QVMATH::GetCrossAngle({1, 0}, {0, 0}), 0);
  EXPECT_EQ(QVMATH::GetCrossAngle({1, 0}, {-2, 0}), 3.141592653589793);
  EXPECT_NEAR(QVMATH::GetCrossAngle({1, 0}, {0, 3}), 3.141592653589793 / 2, 1e-12);
}

TEST(QVMATH, BsplineTable) {
  tagPOINT line[2] = {{0, 0}, {10, 100}};
  int table[10];
  ASSERT_EQ(QVMATH::GetBsplineIntTable(line, 2, table, 10, 16), 1);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(table[i], 10 * i);
  // Entries start at the first point's x.
  tagPOINT moved[2] = {{100, 0}, {110, 100}};
  ASSERT_EQ(QVMATH::GetBsplineIntTable(moved, 2, table, 10, 16), 1);
  EXPECT_EQ(table[3], 30);
  EXPECT_EQ(QVMATH::GetBsplineIntTable(line, 1, table, 10, 16), 0);

  // Three collinear points give the straight line again.
  tagPOINT three[3] = {{0, 0}, {50, 50}, {100, 100}};
  int curve[100];
  std::fill(curve, curve + 100, -1);
  ASSERT_EQ(QVMATH::GetBsplineIntTable(three, 3, curve, 100, 32), 1);
  for (int i = 0; i < 100; ++i) EXPECT_NEAR(curve[i], i, 1) << i;

  // No x span: the fill ends and writes the first entry only.
  tagPOINT flat[3] = {{5, 0}, {5, 50}, {5, 100}};
  int few[4] = {-1, -1, -1, -1};
  EXPECT_EQ(QVMATH::GetBsplineIntTable(flat, 3, few, 4, 8), 1);
  EXPECT_NE(few[0], -1);
  EXPECT_EQ(few[1], -1);
  EXPECT_EQ(few[3], -1);
  // No entries: nothing is written at all.
  EXPECT_EQ(QVMATH::GetBsplineIntTable(three, 3, few + 1, 0, 8), 1);
  EXPECT_EQ(few[1], -1);
}

TEST(QVMATH, ConvexHullOrder) {
  UCTArray<UCPoint> src, dst;
  for (UCPoint p : {UCPoint(0, 0), UCPoint(10, 0), UCPoint(5, 5), UCPoint(10, 10), UCPoint(0, 10)}) src.Add(p);
  QVMATH::ConvexPolygon(src, dst);
  ASSERT_EQ(dst.GetSize(), 4);
  const UCPoint want[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(dst[i], want[i]) << i;

  UCTArray<UCPointD> srcD, dstD;
  for (UCPointD p : {UCPointD(0, 0), UCPointD(4, 2), UCPointD(8, 0), UCPointD(4, 8), UCPointD(4, 4)}) srcD.Add(p);
  QVMATH::ConvexPolygon(srcD, dstD);
  ASSERT_EQ(dstD.GetSize(), 3);
  EXPECT_EQ(dstD[2], UCPointD(4, 8));

  // Every point the same: no other point can win, and the hull is that point.
  UCTArray<UCPoint> same, out;
  for (int i = 0; i < 3; ++i) same.Add(UCPoint(7, 7));
  QVMATH::ConvexPolygon(same, out);
  ASSERT_EQ(out.GetSize(), 1);
  EXPECT_EQ(out[0], UCPoint(7, 7));
  UCTArray<UCPoint> none;
  QVMATH::ConvexPolygon(none, out);
  EXPECT_EQ(out.GetSize(), 1);
}

TEST(QVMATH, NoiseAndSand) {
  EXPECT_EQ(qvGetFractalNoise(3.5f, 1.25f, 0.5f), 0.5f);
  const float f = qvGetFractalNoise(3.5f, 1.25f, 8.0f);
  EXPECT_GE(f, 0.0f);
  EXPECT_LE(f, 1.0f);
  // Lattice points have zero noise; values are fixed from run to run.
  const float at[2] = {3.0f, 7.0f};
  EXPECT_EQ(qvNoise2D(at), 0.0f);
  const float mid[2] = {0.3f, 0.6f};
  EXPECT_EQ(qvNoise2D(mid), qvNoise2D(mid));
  EXPECT_LE(std::fabs(qvNoise2D(mid)), 1.0f);
  EXPECT_EQ(qvNoise2DInt256(3 << 8, 7 << 8), 0);
  // The first gradient, (-250, -51) in 1/256, gives the value near the origin's corner.
  EXPECT_EQ(qvNoise2DInt256(0, 0), 0);

  float sx600, sy600, oct, sx1200, sy1200, sx0, sy0;
  qvGetSandSize(50, 0, 100, 600, 0, &sx600, &sy600, &oct);
  qvGetSandSize(50, 0, 100, 1200, 0, &sx1200, &sy1200, &oct);
  qvGetSandSize(50, 0, 100, 0, 0, &sx0, &sy0, &oct);
  EXPECT_FLOAT_EQ(sx1200, sx600 / 2);
  EXPECT_FLOAT_EQ(sx0, static_cast<float>((100.0 / 50) * 40 / 255));
  EXPECT_EQ(oct, 1.0f);
  // k stretches one axis; an angle of 90 or more turns the stretch to the other axis.
  float ax, ay, bx, by;
  qvGetSandSize(50, 5, 100, 600, 0, &ax, &ay, &oct);
  qvGetSandSize(50, 5, 100, 600, 90, &bx, &by, &oct);
  EXPECT_LT(ax, ay);
  EXPECT_LT(by, bx);
  // Coarse grains clamp and switch to 1.5 octaves.
  qvGetSandSize(1, 0, 100, 0, 0, &ax, &ay, &oct);
  EXPECT_EQ(ax, 0.998f);
  EXPECT_EQ(oct, 1.5f);
}

TEST(QVMATH, FileCreationTime) {
  char name[] = "/tmp/qvmathXXXXXX";
  const int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  close(fd);
  UCTime t;
  qvGetFileCreationTime(UCFilePath(name), t);
  const int64_t now = std::time(nullptr);
  EXPECT_LE(std::llabs(int64_t{static_cast<LONG>(t)} - now), 5);
  std::remove(name);
  UCTime missing;
  qvGetFileCreationTime(UCFilePath(name), missing);
  EXPECT_LE(std::llabs(int64_t{static_cast<LONG>(missing)} - now), 5);
}

}  // namespace
