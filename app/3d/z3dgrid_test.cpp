#include "app/3d/z3dgrid.h"

#include <gtest/gtest.h>

#include "app/3d/testsupport/z3dexpect.h"
#include "app/3d/z3dscene.h"

namespace {

TEST(Z3DGrid, SceneGridsByDefault) {
  TZ3DScene s;
  for (int k = 0; k < 3; ++k) {
    const TZ3DGrid &g = s.grids[k];
    EXPECT_EQ(g.plane, k);
    EXPECT_EQ(g.points.size(), 441u);
    EXPECT_EQ(g.screenPoints.size(), 441u);
    EXPECT_EQ(g.pointVisible.size(), 441u);
    EXPECT_EQ(g.lineCount, 840);
    EXPECT_EQ(g.cellCount, 400);
    EXPECT_EQ(g.visible, 0);
  }
  ExpectNear3D(s.grids[0].points.front(), -50, -50, 0);
  ExpectNear3D(s.grids[0].points.back(), 50, 50, 0);
  ExpectNear3D(s.grids[0].points[1], -50, -45, 0);  // along a row the second coordinate moves
  ExpectNear3D(s.grids[1].points[1], 0, -50, -45);
  ExpectNear3D(s.grids[2].points[1], -45, 0, -50);
}

TEST(Z3DGrid, NoSizeOrNoDivisionsLeavesItEmpty) {
  const struct {
    double size;
    int32_t divisions;
  } cases[] = {{0, 20}, {100, 0}, {-5, 20}, {100, -3}};
  for (const auto &c : cases) {
    TZ3DGrid g;
    g.size = 100;
    g.divisions = 4;
    g.Rebuild();
    ASSERT_EQ(g.points.size(), 25u);
    g.size = c.size;
    g.divisions = c.divisions;
    g.Rebuild();
    EXPECT_TRUE(g.points.empty() && g.screenPoints.empty() && g.pointVisible.empty()) << c.size << " " << c.divisions;
    EXPECT_EQ(g.lineCount, 0);
    EXPECT_EQ(g.cellCount, 0);
  }
}

TEST(Z3DGrid, LinesJoinRowThenColumnNeighbours) {
  TZ3DGrid g;
  g.size = 100;
  g.divisions = 20;
  g.Rebuild();
  const struct {
    int32_t line, first, second;
  } cases[] = {{0, 0, 1}, {19, 19, 20}, {20, 21, 22}, {419, 439, 440}, {420, 0, 21}, {839, 419, 440}};
  for (const auto &c : cases) {
    int32_t a = -1, b = -1;
    EXPECT_EQ(g.GetLine(c.line, &a, &b), 0) << c.line;  // nothing projected yet
    EXPECT_EQ(a, c.first) << c.line;
    EXPECT_EQ(b, c.second) << c.line;
  }
  g.pointVisible[0] = g.pointVisible[1] = 1;
  int32_t a, b;
  EXPECT_EQ(g.GetLine(0, &a, &b), 1);
  EXPECT_EQ(g.GetLine(420, &a, &b), 0);
}

TEST(Z3DGrid, OnlyVisibleStaleGridsAreProjected) {
  TZ3DScene s;
  s.grids[0].visible = 1;
  s.Update(800, 600, 0, 0);
  const TZ3DGrid &xy = s.grids[0];
  EXPECT_EQ(xy.projectionDirty, 0);
  EXPECT_EQ(xy.pointVisible[220], 1);  // the centre point, at the origin
  EXPECT_EQ(xy.screenPoints[220].point, UCPoint(400, 300));
  EXPECT_LE(xy.screenRect.left, 400);
  EXPECT_GE(xy.screenRect.right, 400);
  EXPECT_LT(xy.screenRect.top, xy.screenRect.bottom);
  int32_t a, b;
  EXPECT_EQ(xy.GetLine(210, &a, &b), 1);

  // The invisible grids keep their (default) screen points across a camera change.
  EXPECT_EQ(s.grids[1].projectionDirty, 1);
  s.grids[1].screenPoints[5].point = UCPoint(7, 8);
  s.cameraAngles.x = 30;
  s.cameraDirty = 1;
  s.Update(800, 600, 0, 0);
  EXPECT_EQ(s.grids[1].screenPoints[5].point, UCPoint(7, 8));
  EXPECT_EQ(s.grids[1].pointVisible[5], 0);
}

TEST(Z3DGrid, AResizedGridWaitsForTheNextCameraChange) {
  TZ3DScene s;
  s.grids[0].visible = 1;
  s.Update(800, 600, 0, 0);
  s.grids[0].size = 10;
  s.grids[0].divisions = 2;
  s.grids[0].Rebuild();
  EXPECT_EQ(s.Update(800, 600, 0, 0), 0);
  EXPECT_EQ(s.grids[0].pointVisible[0], 0);  // rebuilt, not yet projected
  s.SetZoomLevel(10);
  EXPECT_EQ(s.Update(800, 600, 0, 0), 1);
  EXPECT_EQ(s.grids[0].pointVisible[0], 1);
  EXPECT_EQ(s.grids[0].screenPoints[4].point, UCPoint(400, 300));
}

}  // namespace
