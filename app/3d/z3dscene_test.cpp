/*
 * Checks the scene's camera against values worked out by hand, mostly for an 800 x 600 view, where
 * the shorter half side is 300 pixels. Most tests set camera fields, call SetViewport to derive
 * the matrices, then project points or read the derived fields. Others cover the zoom arithmetic,
 * the object list, the name table, the bounding box and the dirty flags.
 */
#include "app/3d/z3dscene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "app/3d/testsupport/z3dexpect.h"

namespace {

TEST(Z3DScene, SetViewportRecomputesOnlyWhenSomethingChanged) {
  TZ3DScene s;
  EXPECT_EQ(s.SetViewport(800, 600), 1);
  EXPECT_EQ(s.SetViewport(800, 600), 0);
  EXPECT_EQ(s.SetViewport(801, 600), 1);
  // The size stays the same here, so only the dirty flag set by SetEyeOffset can cause the next
  // recomputation.
  s.SetEyeOffset({0, 0, 80});
  EXPECT_EQ(s.SetViewport(801, 600), 1);
  EXPECT_NEAR(s.nearDistance, 80 * 0.009999999776482582, 1e-15);
}

TEST(Z3DScene, DefaultCameraLooksAtTheOriginFromAbove) {
  TZ3DScene s;
  // The default is 50 times the single-precision 0.01, which is slightly less than 0.5.
  EXPECT_EQ(s.nearDistance, 0.4999999888241291);
  s.SetViewport(800, 600);
  EXPECT_EQ(s.centerX, 400);
  EXPECT_EQ(s.centerY, 300);
  EXPECT_NEAR(s.focalLength, 724.26, 0.005);
  // The camera is raised 15 degrees at distance 50 from the origin: 50 * sin(15) = 12.94 and 50 *
  // cos(15) = 48.30.
  ExpectNear3D(s.eyePosition, 0, 12.94, 48.30, 0.005);
  EXPECT_NEAR(s.eyeOffset.x, 0, 1e-12);
  EXPECT_NEAR(s.eyeOffset.y, 0, 1e-12);
  ExpectNear3D(s.GetEyePosition(), 0, 12.94, 48.30, 0.005);

  TZ3DVector p;
  ASSERT_EQ(TZ3DProjection::Project({0, 0, 0}, s.GetProjection(), &p), 1);
  EXPECT_NEAR(p.x, 0, 1e-9);
  EXPECT_NEAR(p.y, 0, 1e-9);
  // +X to the right, +Y up.
  TZ3DProjection::Project({1, 0, 0}, s.GetProjection(), &p);
  EXPECT_GT(p.x, 0);
  TZ3DProjection::Project({0, 1, 0}, s.GetProjection(), &p);
  EXPECT_GT(p.y, 0);
}

TEST(Z3DScene, CentreFollowsTheOffsets) {
  TZ3DScene s;
  s.shift = {0.5, 0};
  s.frameOffset = {0, -0.25};
  s.SetViewport(800, 601);  // m = 300
  // Both offsets are fractions of the shorter half side, so 0.5 moves the centre by 150 pixels and
  // not by half of 400.
  EXPECT_EQ(s.centerX, 400 + 150);
  EXPECT_EQ(s.centerY, 300 - 75);
}

TEST(Z3DScene, NearDistanceIsTheEdgeOfVisibility) {
  TZ3DScene s;
  s.SetViewport(800, 600);
  TZ3DProjection camera = s.GetProjection();
  // Points on the viewing axis at view depth z: eye + z * (view direction).
  const TZ3DVector ahead = (s.target - s.eyePosition) * (1 / 50.0);
  TZ3DVector p, view;
  ASSERT_EQ(TZ3DProjection::ProjectWithView(s.eyePosition + ahead * s.nearDistance, camera, &view, &p), 1);
  EXPECT_NEAR(view.z, s.nearDistance, 1e-12);
  EXPECT_NEAR(p.z, 0, 1e-12);
  // One percent in front of the near plane is already rejected, and the output is then all zeros.
  EXPECT_EQ(TZ3DProjection::Project(s.eyePosition + ahead * (s.nearDistance * 0.99), camera, &p), 0);
  ExpectNear3D(p, 0, 0, 0, 0);

  // Exactly at the near plane in view space, and with no projected output wanted.
  camera.viewMatrix.SetIdentity();
  // With an identity matrix the point is its own view-space position, so its depth equals the near
  // distance without rounding. The limit itself still counts as visible.
  EXPECT_EQ(TZ3DProjection::Project({3, 4, camera.nearDistance}, camera, &p), 1);
  EXPECT_EQ(p.z, 0);
  // Without a projected output there is no near-plane test: the call succeeds even for a point
  // behind the eye and still fills in the view position.
  EXPECT_EQ(TZ3DProjection::ProjectWithView({0, 0, -5}, camera, &view, nullptr), 1);
  EXPECT_EQ(view.z, -5);
}

TEST(Z3DScene, DirectionsBackTowardTheViewerHaveNoVanishingPoint) {
  TZ3DScene s;
  s.SetViewport(800, 600);
  TZ3DVector image;
  EXPECT_EQ(s.ProjectDirection({0, 0, 1}, &image), 0);
  EXPECT_EQ(s.ProjectDirection({0, 0, -1}, &image), 1);
  EXPECT_EQ(image.z, 1);
  s.UpdateVanishingPoints();
  // The X axes run parallel to the image plane at azimuth 0, so their view z is 0 and neither has
  // a vanishing point.
  const int32_t expected[6] = {0, 0, 0, 1, 0, 1};  // looking down a little: -Y and -Z lie ahead
  for (int k = 0; k < 6; ++k) EXPECT_EQ(s.vanishingVisible[k], expected[k]) << k;
  // Without azimuth or roll, -Z vanishes in the centre column; the 15-degree tilt only moves the
  // point up, by 724.26 * tan(15 degrees), about 194 pixels.
  EXPECT_NEAR(s.vanishingPoints[5].x, 400, 1e-9);
}

TEST(Z3DScene, ScreenToWorldOfTheCentreLiesOnTheViewingAxis) {
  TZ3DScene s;
  s.SetViewport(800, 600);
  const TZ3DVector w = s.ScreenToWorld(400, 300, 0);
  // Depth 0 is the near plane, and on the viewing axis the distance from the eye equals the view
  // depth.
  EXPECT_NEAR((w - s.eyePosition).Length(), s.nearDistance, 1e-9);
  TZ3DVector toTarget = s.target - s.eyePosition, toPoint = w - s.eyePosition;
  toTarget.Normalize();
  toPoint.Normalize();
  ExpectNear3D(toPoint, toTarget.x, toTarget.y, toTarget.z, 1e-9);

  // Screen to world and back lands on the same pixel.
  const TZ3DVector far = s.ScreenToWorld(123, 456, 0.5);
  TZ3DVector p;
  ASSERT_EQ(TZ3DProjection::Project(far, s.GetProjection(), &p), 1);
  // Project answers relative to the view centre with y pointing up, so the centre is added back
  // and y flipped to get pixels.
  EXPECT_NEAR(p.x + s.centerX, 123, 1e-6);
  EXPECT_NEAR(s.centerY - p.y, 456, 1e-6);
  EXPECT_NEAR(p.z, 0.5, 1e-9);
}

TEST(Z3DScene, ZoomLevels) {
  TZ3DScene s;
  EXPECT_NEAR(s.GetZoomLevel(), -30.10, 0.005);
  s.SetZoomLevel(0);
  // Level 0 is a zoom of exactly 1, and each 100 levels multiply it by ten.
  EXPECT_EQ(s.zoom, 1);
  s.SetZoomLevel(100);
  EXPECT_NEAR(s.zoom, 10, 1e-12);
}

TEST(Z3DScene, FitDistanceKeepsTheApparentSize) {
  // The distances come to 50, about 20.7 and about 77.3: a wider angle needs a nearer eye for the
  // same apparent size.
  const struct {
    double fov, distance;
  } cases[] = {{45, 50}, {90, 50 * std::tan(Z3D_PI_8)}, {30, 50 * std::tan(Z3D_PI_8) / std::tan(15 * Z3D_DEG_TO_RAD)}};
  for (const auto &c : cases) {
    TZ3DScene s;
    s.fieldOfView = c.fov;
    // This clears cameraDirty, so the check below shows that FitDistanceToZoom sets it again.
    s.SetViewport(800, 600);
    s.FitDistanceToZoom();
    EXPECT_NEAR(s.eyeOffset.z, c.distance, 1e-9) << c.fov;
    EXPECT_EQ(s.nearDistance, s.eyeOffset.z * Z3D_NEAR_FACTOR);
    EXPECT_EQ(s.cameraDirty, 1);
    EXPECT_NEAR(s.GetViewHalfHeight(), std::tan(c.fov * Z3D_DEG_TO_RAD / 2) * s.nearDistance, 1e-15);
  }
}

// The two projection modes on the same points: the view-space point (0, 2, 100) and (4, 0, 10).
TEST(Z3DScene, OrthographicAndPerspectiveModes) {
  // Perspective depth is 1 - near / z, and a point behind the eye fails. Orthographic depth is z /
  // 20000 with no such limit, so the point at z = -10 succeeds with a negative depth.
  const struct {
    int32_t orthographic;
    TZ3DVector point;
    int result;
    TZ3DVector projected;
  } cases[] = {
      {0, {0, 2, 100}, 1, {0, 2 * 5.0 / 100, (100 - 0.5) / 100}},
      {0, {4, 0, 10}, 1, {4 * 5.0 / 10, 0, (10 - 0.5) / 10}},
      {0, {4, 0, -10}, 0, {0, 0, 0}},
      {1, {0, 2, 100}, 1, {0, 10, 100 / 20000.0}},
      {1, {4, 0, -10}, 1, {20, 0, -10 / 20000.0}},
  };
  for (const auto &c : cases) {
    TZ3DProjection camera;
    camera.focalLength = 5;
    camera.nearDistance = 0.5;
    camera.orthographic = c.orthographic;
    TZ3DVector p;
    EXPECT_EQ(TZ3DProjection::Project(c.point, camera, &p), c.result);
    ExpectNear3D(p, c.projected.x, c.projected.y, c.projected.z);
  }
}

TEST(Z3DScene, OrthographicCameraScalesByTheEyeDistance) {
  TZ3DScene s;
  s.orthographic = 1;
  s.cameraAngles = {0, 0, 0};
  s.SetViewport(800, 600);
  EXPECT_NEAR(s.focalLength, 724.26 / 50, 0.0005);
  EXPECT_EQ(s.viewMatrix.m[0][1], 0);  // tiny entries become exact zeros
  // Pixel 500 lies 100 right of the centre, and depth 0.25 stands for a view z of 5000; both must
  // come back from Project.
  const TZ3DVector w = s.ScreenToWorld(500, 300, 0.25);
  TZ3DVector p;
  TZ3DProjection::Project(w, s.GetProjection(), &p);
  EXPECT_NEAR(p.x, 100, 1e-9);
  EXPECT_NEAR(p.z, 0.25, 1e-12);
}

TEST(Z3DScene, RollTurnsTheImage) {
  TZ3DScene s;
  s.cameraAngles = {0, 0, 90};
  s.SetViewport(800, 600);
  TZ3DVector p;
  TZ3DProjection::Project({1, 0, 0}, s.GetProjection(), &p);
  // A quarter turn carries world X onto the vertical image axis. The check leaves open which way
  // it points.
  EXPECT_NEAR(p.x, 0, 1e-9);
  EXPECT_NE(p.y, 0);
  // Roll turns about the viewing axis, so the eye does not move.
  ExpectNear3D(s.eyePosition, 0, 0, 50, 1e-9);
}

TEST(Z3DScene, OlderDataRebuildsEyeAndTargetOnce) {
  TZ3DScene s;
  s.legacyVersion = 0x200;
  s.cameraAngles = {0, 0, 0};
  s.eyeOffset = {0, 0, 50};
  s.target = {7, 7, 7};  // ignored: older data place the pivot at the origin
  s.SetViewport(800, 600);
  EXPECT_EQ(s.legacyVersion, 0);
  ExpectNear3D(s.eyePosition, 0, 0, 50, 1e-9);
  ExpectNear3D(s.target, 0, 0, 0, 1e-9);

  TZ3DScene newer;
  // This version is not below 0x300, so the usual branch runs and the field keeps its value.
  newer.legacyVersion = 0x303;
  newer.SetViewport(800, 600);
  EXPECT_EQ(newer.legacyVersion, 0x303);
}

TEST(Z3DScene, KeepEyeOffsetLastsOneViewport) {
  TZ3DScene s;
  s.cameraAngles = {0, 0, 0};
  s.eyeOffset = {3, 4, 50};
  s.keepEyeOffset = 1;
  s.SetViewport(800, 600);
  EXPECT_EQ(s.eyeOffset.x, 3);
  EXPECT_EQ(s.keepEyeOffset, 0);
  // The size is unchanged, so without the flag the second call would return early and leave the
  // offset at 3.
  s.cameraDirty = 1;
  s.SetViewport(800, 600);
  // The offset is now derived from the eye, which sits at (0, 0, 50) straight in front of the
  // target at the origin.
  EXPECT_NEAR(s.eyeOffset.x, 0, 1e-12);
}

TEST(Z3DScene, ObjectsAndNames) {
  TZ3DScene s, other;
  TZ3DObject *a = s.AddObject();
  TZ3DObject *b = s.AddObject();
  TZ3DObject *stranger = other.AddObject();
  EXPECT_EQ(s.IndexOfObject(nullptr), -1);
  EXPECT_EQ(s.IndexOfObject(a), 0);
  EXPECT_EQ(s.IndexOfObject(b), 1);
  // -2 tells an object of another scene apart from a null pointer, which gives -1.
  EXPECT_EQ(s.IndexOfObject(stranger), -2);

  s.AddNameEntry("arm", 7);
  std::string longName(300, 'n');
  s.AddNameEntry(longName.c_str(), 8);
  ASSERT_EQ(s.nameTable.size(), 2u);
  EXPECT_STREQ(s.nameTable[0].text, "arm");
  EXPECT_EQ(s.nameTable[0].value, 7);
  // The 300 single-byte characters are cut to the limit of 259.
  EXPECT_EQ(std::strlen(s.nameTable[1].text), 259u);

  s.DeleteObjects();
  EXPECT_TRUE(s.objects.empty());
  EXPECT_TRUE(s.nameTable.empty());
}

TEST(Z3DScene, BoxHoldsEveryObjectInWorldSpace) {
  TZ3DScene s;
  TZ3DObject *a = s.AddObject();
  a->AddVertex({-1, -1, -1});
  a->AddVertex({1, 1, 1});
  a->FinishLoad();
  a->SetTranslation({10, 0, 0});
  s.AddObject();  // no vertices: an empty box takes no part
  s.ComputeBox();
  // The local box from -1 to 1 moves by 10 along x only, giving 9 to 11.
  ExpectNear3D(s.box.low, 9, -1, -1);
  ExpectNear3D(s.box.high, 11, 1, 1);
}

TEST(Z3DScene, ACameraChangeMakesProjectionsStaleButNotWorldData) {
  TZ3DScene s;
  TZ3DObject *o = s.AddObject();
  // Starting from zero shows exactly which bits the camera change sets: the upper four, with the
  // lower four untouched.
  o->dirtyFlags = 0;
  s.SetViewport(800, 600);
  EXPECT_EQ(o->dirtyFlags, 0xF0u);
}

}  // namespace
