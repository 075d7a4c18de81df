#include <gtest/gtest.h>

#include <cmath>

#include "app/3d/testsupport/z3dexpect.h"
#include "app/3d/testsupport/z3dscenefixture.h"
#include "app/3d/z3dscene.h"

namespace {

int CountBackFacing(const TZ3DObject &o) {
  int n = 0;
  for (size_t i = 0; i < o.faces.size(); ++i) n += o.faceBackFacing[i];
  return n;
}

TEST(Z3DPipeline, TheFixtureReachesTheScreen) {
  Z3DSceneFixture f;
  EXPECT_EQ(f.scene.Update(800, 600, 1, 1), 1);
  for (TZ3DObject *o : f.scene.objects) EXPECT_EQ(o->dirtyFlags, 0u) << o->name;

  // Seen from the front and a little above, the +Z and +Y sides of the centred cube face the viewer,
  // and of the child to the right also its -X side.
  EXPECT_EQ(CountBackFacing(*f.cube), 8);
  EXPECT_EQ(CountBackFacing(*f.childCube), 6);
  EXPECT_EQ(CountBackFacing(*f.triangle), 0);
  EXPECT_TRUE(f.cube->AllVerticesVisible());
  EXPECT_TRUE(f.triangle->AllVerticesVisible());

  EXPECT_EQ(f.cube->screenOrigin.point, UCPoint(400, 300));
  EXPECT_GT(f.childCube->screenOrigin.point.x, 400);  // the child sits at +3 in its parent
  EXPECT_LT(f.triangle->screenOrigin.point.x, 400);
  EXPECT_NEAR(f.childCube->screenOriginExact[0], 400 + f.childCube->projectedOrigin.x, 1e-12);
  const UCRect &r = f.cube->screenRect;
  EXPECT_TRUE(r.left < 400 && r.right > 400 && r.top < 300 && r.bottom > 300);
  for (int k = 0; k < 8; ++k) {
    const UCPoint &p = f.cube->screenCorners[k].point;
    EXPECT_TRUE(p.x > r.left && p.x < r.right && p.y > r.top && p.y < r.bottom) << k;
  }
  // Screen y grows downward: the top of the cube lies above its bottom.
  EXPECT_LT(f.cube->screenVertices[2].point.y, f.cube->screenVertices[0].point.y);
}

TEST(Z3DPipeline, EachCacheIsRecomputedOnlyWhenStale) {
  Z3DSceneFixture f;
  f.scene.Update(800, 600, 1, 1);
  f.cube->worldVertices[0].x = 99;  // would be overwritten by a recomputation
  EXPECT_EQ(f.scene.Update(800, 600, 1, 1), 0);
  EXPECT_EQ(f.cube->worldVertices[0].x, 99);

  // A camera change reprojects without touching world space.
  f.scene.cameraAngles.x = 20;
  f.scene.cameraDirty = 1;
  EXPECT_EQ(f.scene.Update(800, 600, 1, 0), 1);
  EXPECT_EQ(f.cube->worldVertices[0].x, 99);
  EXPECT_EQ(f.cube->dirtyFlags, uint32_t(Z3D_DIRTY_PROJECTED_CORNERS | Z3D_DIRTY_SCREEN_CORNERS));

  // Moving the parent reaches the child's world vertices.
  f.cube->SetTranslation({0, 5, 0});
  f.scene.Update(800, 600, 1, 1);
  EXPECT_NEAR(f.childCube->worldVertices[0].y, 4.5, 1e-12);
  EXPECT_NEAR(f.cube->worldVertices[0].x, -1, 1e-12);
}

TEST(Z3DPipeline, AVertexBehindTheCameraHidesItsFaces) {
  Z3DSceneFixture f;
  f.triangle->localVertices[2] = f.triangle->worldVertices[2] = {0, 0, 60};  // behind the eye at z 48.3
  f.triangle->ComputeLocalBox();
  f.triangle->MarkDirty();
  f.scene.Update(800, 600, 1, 1);
  const TZ3DObject &t = *f.triangle;
  EXPECT_EQ(t.vertexVisible[2], 0);
  ExpectNear3D(t.projectedVertices[2], 0, 0, 0, 0);
  EXPECT_EQ(t.faceVisible[0], 0);
  EXPECT_EQ(t.faceBackFacing[0], 0);
  EXPECT_EQ(t.AllVerticesVisible(), 0);
  EXPECT_EQ(t.allCornersVisible, 0);
}

TEST(Z3DPipeline, WindingDecidesTheBackFacingFlag) {
  const struct {
    TZ3DVector p0, p1, p2;
    int32_t flag;
  } cases[] = {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 0},   // counter-clockwise, value -1
               {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, 1},   // clockwise, value 1
               {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, 0}};  // degenerate, value 0
  for (const auto &c : cases) {
    TZ3DObject o;
    TZ3DFace face;
    face.index0 = 0, face.index1 = 1, face.index2 = 2;
    o.AddFace(face);
    o.projectedVertices = {c.p0, c.p1, c.p2};
    o.faceVisible = {1};
    o.ComputeBackFacing();
    EXPECT_EQ(o.faceBackFacing[0], c.flag);
  }
}

TEST(Z3DPipeline, SilhouetteEdges) {
  // Face 0 faces the viewer, face 1 turns its back.
  const struct {
    int32_t doubleSided, insideOut, face0, face1, result, side;
  } cases[] = {
      {0, 0, 0, -1, 1, 0},                                             // border of a front face
      {0, 0, 1, -1, 0, -7},                                            // border of a back face
      {0, 1, 0, -1, 0, -7}, {0, 1, 1, -1, 1, 0}, {1, 0, 1, -1, 1, 0},  // both sides count
      {1, 1, 0, -1, 1, 0},  {0, 0, 0, 1, 1, 1},                        // inner, front then back
      {0, 0, 1, 0, 1, 0},                                              // inner, back then front
      {0, 0, 0, 0, 0, -7},                                             // same flags never qualify
      {1, 0, 1, 1, 0, -7},
  };
  for (const auto &c : cases) {
    TZ3DObject o;
    o.doubleSided = c.doubleSided;
    o.insideOut = c.insideOut;
    o.faceBackFacing = {0, 1};
    o.vertexVisible = {1, 1, 0};
    TZ3DEdge e{c.face0, c.face1, 0, 1};
    int32_t side = -7;
    EXPECT_EQ(o.IsSilhouetteEdge(e, &side), c.result) << c.doubleSided << c.insideOut << c.face0 << c.face1;
    EXPECT_EQ(side, c.side) << c.doubleSided << c.insideOut << c.face0 << c.face1;
    // A qualifying edge with a hidden end gives 0 but still names its side.
    e.vertex1 = 2;
    side = -7;
    EXPECT_EQ(o.IsSilhouetteEdge(e, &side), 0);
    EXPECT_EQ(side, c.side);
  }
}

TEST(Z3DPipeline, CornersOnOnePixelGiveAThreePixelRectangle) {
  TZ3DScene s;
  TZ3DObject *o = s.AddObject();
  o->AddVertex({0, 0, 0});
  o->FinishLoad();  // a box of one point: all eight corners alike
  s.Update(800, 600, 0, 1);
  EXPECT_EQ(o->screenCorners[0].point, UCPoint(400, 300));
  EXPECT_EQ(o->screenRect, UCRect(399, 299, 401, 301));
}

TEST(Z3DPipeline, ShellFollowsTheVertexNormals) {
  Z3DSceneFixture f;
  f.scene.shellDistance = 0.5;
  f.scene.Update(800, 600, 1, 0);
  ASSERT_EQ(f.cube->shellEnabled, 1);
  const double out = 0.5 / std::sqrt(3.0);
  ExpectNear3D(f.cube->shellVertices[7], 1 + out, 1 + out, 1 + out);
  EXPECT_EQ(f.cube->shellFaceVisible[0], 1);

  // Scale x 0 keeps the old shell; distance 0 turns it off.
  f.cube->scale.x = 0;
  f.scene.shellDistance = 2;
  f.cube->MarkDirty();
  f.scene.Update(800, 600, 1, 0);
  EXPECT_EQ(f.cube->shellEnabled, 1);
  EXPECT_NEAR(f.cube->shellVertices[7].x, 1 + out, 1e-12);
  f.scene.shellDistance = 0;
  f.triangle->MarkDirty();
  f.scene.Update(800, 600, 1, 0);
  EXPECT_EQ(f.triangle->shellEnabled, 0);
}

TEST(Z3DPipeline, AxisMarkerPointsAlongTheObjectAxes) {
  Z3DSceneFixture f;
  f.cube->axisMarker = 1;
  f.cube->SetScale({3, 3, 3});  // the marker's directions are unit length whatever the scale
  f.scene.Update(800, 600, 0, 1);
  const TZ3DScreenPoint *a = f.cube->screenAxes;
  EXPECT_GT(a[0].point.x, 400);
  EXPECT_LT(a[1].point.x, 400);
  EXPECT_LT(a[2].point.y, 300);
  EXPECT_GT(a[3].point.y, 300);
  EXPECT_NEAR(f.cube->projectedAxes[0].x - f.cube->projectedOrigin.x,
              -(f.cube->projectedAxes[1].x - f.cube->projectedOrigin.x), 1e-9);
}

TEST(Z3DPipeline, ScreenListsOnlyGrow) {
  Z3DSceneFixture f;
  f.scene.Update(800, 600, 1, 1);
  f.cube->localVertices.resize(4);
  f.cube->faces.resize(2);
  f.cube->MarkDirty();
  f.scene.Update(800, 600, 1, 1);
  EXPECT_EQ(f.cube->screenVertices.size(), 8u);
  EXPECT_EQ(f.cube->faceBackFacing.size(), 12u);
  EXPECT_EQ(f.cube->projectedVertices.size(), 4u);
}

}  // namespace
