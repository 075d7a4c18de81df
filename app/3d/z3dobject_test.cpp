/*
 * Checks TZ3DObject on its own, without a scene or camera, from lazy matrices and dirty bits to
 * loading, normals, tone table and ownership. The tests set up an object through its methods and
 * then read its public fields, so they pin the cached state as well as the results. GetWorldMatrix
 * is what brings the matrices up to date, so the point at which a test calls it decides which bits
 * are still set. Two tests write a wrong value into a cache and expect it to survive, as proof
 * that nothing was recomputed.
 */
#include "app/3d/z3dobject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "app/3d/testsupport/z3dexpect.h"
#include "app/3d/testsupport/z3dscenefixture.h"

namespace {

TEST(Z3DObject, ANewObjectIsAllStaleWithIdentityMatrices) {
  TZ3DObject o;
  EXPECT_EQ(o.dirtyFlags, 0xFFu);
  EXPECT_EQ(o.worldMatrix, TZ3DMatrix());
  EXPECT_EQ(o.localMatrix, TZ3DMatrix());
  EXPECT_FALSE(o.localBox.IsValid());
  EXPECT_EQ(o.GetWorldMatrix(), TZ3DMatrix());
  EXPECT_EQ(o.dirtyFlags, 0xFCu);  // the world matrix and, with it, the local one are current
  EXPECT_EQ(o.toneTable[200], 200);
  // Asking for the matrix does not compute the box corners, so they still hold their starting
  // value.
  EXPECT_EQ(o.worldCorners[7].z, -Z3D_HUGE);
}

// parent <- child <- grandchild, and a sibling of the child.
struct Tree {
  TZ3DObject parent, child, grandchild, sibling;
  Tree() {
    Link(&parent, &child);
    Link(&child, &grandchild);
    Link(&parent, &sibling);
    // Clears the matrix bits of all four objects, so that any such bit seen later comes from the
    // test's own change.
    for (TZ3DObject *o : {&parent, &child, &grandchild, &sibling}) o->GetWorldMatrix();
  }
  // Both directions are needed: the way up lets a child's matrix take in its parent's, the way
  // down lets a parent's move mark its subtree.
  static void Link(TZ3DObject *p, TZ3DObject *c) {
    c->parent = p;
    p->AddChild(c);
  }
};

TEST(Z3DObject, AParentMoveReachesTheWholeSubtree) {
  Tree t;
  t.child.SetTranslation({0, 1, 0});
  t.grandchild.SetTranslation({0, 0, 1});
  for (TZ3DObject *o : {&t.parent, &t.child, &t.grandchild, &t.sibling}) o->GetWorldMatrix();

  t.parent.SetTranslation({10, 0, 0});
  // The mask leaves out bit 0, the local matrix bit. Only the parent's own pose changed, so the
  // others keep a valid local matrix while everything derived from the world matrix goes stale.
  for (TZ3DObject *o : {&t.parent, &t.child, &t.grandchild, &t.sibling}) EXPECT_EQ(o->dirtyFlags & 0xFE, 0xFEu);
  EXPECT_TRUE(t.parent.dirtyFlags & Z3D_DIRTY_LOCAL_MATRIX);
  EXPECT_FALSE(t.child.dirtyFlags & Z3D_DIRTY_LOCAL_MATRIX);

  // Asking the grandchild brings its ancestors up to date first, and leaves the sibling alone.
  ExpectNear3D(t.grandchild.GetWorldMatrix().TransformPoint({0, 0, 0}), 10, 1, 1);
  for (TZ3DObject *o : {&t.parent, &t.child, &t.grandchild}) {
    EXPECT_FALSE(o->dirtyFlags & (Z3D_DIRTY_LOCAL_MATRIX | Z3D_DIRTY_WORLD_MATRIX));
    EXPECT_TRUE(o->dirtyFlags & Z3D_DIRTY_WORLD_VERTICES);
  }
  ExpectNear3D(t.child.worldMatrix.TransformPoint({0, 0, 0}), 10, 1, 0);
  EXPECT_TRUE(t.sibling.dirtyFlags & Z3D_DIRTY_WORLD_MATRIX);

  // Once current, nothing is recomputed again: a scribbled ancestor matrix stays.
  t.parent.worldMatrix.m[3][0] = 77;
  ExpectNear3D(t.grandchild.GetWorldMatrix().TransformPoint({0, 0, 0}), 10, 1, 1);
  // The child's matrix was multiplied before the scribble and still holds 10; recomputing it from
  // the parent would bring in the 77.
  EXPECT_EQ(t.child.GetWorldMatrix().m[3][0], 10);
  EXPECT_EQ(t.parent.GetWorldMatrix().m[3][0], 77);
}

TEST(Z3DObject, LocalMatrixScalesThenTurns) {
  TZ3DObject o;
  o.SetTransform({2, 1, 1}, {0, 90, 0}, {0, 0, 0});  // about X: the X axis stays
  ExpectNear3D(o.GetWorldMatrix().TransformPoint({1, 0, 0}), 2, 0, 0);
  ExpectNear3D(o.worldMatrix.TransformPoint({0, 1, 0}), 0, 0, 1);
}

TEST(Z3DObject, StoredBaseTurnsRelativeToThePivotFrame) {
  TZ3DObject o;
  o.useStoredBase = 1;
  o.baseScale = {2, 2, 2};
  o.baseRotation = {90, 0, 0};
  o.pivotMatrix.Compose({1, 1, 1}, {0, 0, 90}, {5, 5, 5});
  o.SetTransform({4, 2, 2}, {90, 0, 0}, {1, 2, 3});
  // The pivot's turn about Z first, then the relative scale (2,1,1) with no relative turn; the
  // translation is the object's own, not the pivot's.
  const TZ3DMatrix &m = o.GetWorldMatrix();
  // (1,0,0) turns to (0,1,0), which the x scale leaves alone, and the translation gives (1,3,3).
  ExpectNear3D(m.TransformPoint({1, 0, 0}), 1, 3, 3);
  // (0,1,0) turns to (-1,0,0), scales to (-2,0,0) and lands on (-1,2,3). Scaling before the turn
  // would give (0,2,3) instead.
  ExpectNear3D(m.TransformPoint({0, 1, 0}), -1, 2, 3);
  ExpectNear3D(m.TransformPoint({0, 0, 0}), 1, 2, 3);
}

TEST(Z3DObject, InitialPoseAndReset) {
  Tree t;
  t.child.SetTransform({1, 1, 1}, {0, 0, 0}, {3, 0, 0});
  for (TZ3DObject *o : {&t.parent, &t.child}) o->StoreInitialPose();
  // Storing the pose also brings the local matrix up to date, which SetTransform had made stale.
  EXPECT_FALSE(t.child.dirtyFlags & Z3D_DIRTY_LOCAL_MATRIX);
  ExpectNear3D(t.child.GetWorldMatrix().TransformPoint({0, 0, 0}), 3, 0, 0);

  t.child.SetTranslation({7, 0, 0});
  t.parent.SetTranslation({0, 1, 0});
  // The reset is called on the parent only, yet it must also take the child from 7 back to 3,
  // besides undoing the parent's own y of 1.
  t.parent.ResetPose();
  ExpectNear3D(t.child.GetWorldMatrix().TransformPoint({0, 0, 0}), 3, 0, 0);
}

TEST(Z3DObject, FinishLoadTrimsToTheFaceLimit) {
  // Of fifteen faces, a limit of 10 keeps ten, 20 keeps all and 0 keeps none. Each of these makes
  // the object double-sided, even 20, which cuts nothing; -1 means no limit and leaves the
  // sidedness alone.
  const struct {
    int32_t limit;
    size_t faces;
    int32_t doubleSided;
  } cases[] = {{10, 10, 1}, {20, 15, 1}, {0, 0, 1}, {-1, 15, 0}};
  for (const auto &c : cases) {
    TZ3DObject o;
    for (int i = 0; i < 3; ++i) o.AddVertex({double(i), 0, 0});
    for (int i = 0; i < 15; ++i) o.AddFace(Z3DTriangle(0, 1, 2, {0, 0, 1}));
    o.faceLimit = c.limit;
    o.FinishLoad();
    EXPECT_EQ(o.faces.size(), c.faces) << c.limit;
    // The limit is used up by loading. ComputeShell depends on this, as it enables a shell only
    // while faceLimit is negative.
    EXPECT_EQ(o.faceLimit, -1) << c.limit;
    EXPECT_EQ(o.doubleSided, c.doubleSided) << c.limit;
    EXPECT_EQ(o.localBox.high.x, 2) << c.limit;
  }
}

TEST(Z3DObject, VertexNormalsSmoothSharedCorners) {
  TZ3DObject o;
  for (int i = 0; i < 8; ++i) o.AddVertex({double(i), double(i * i), 0});
  // Vertex 0 is shared by three faces, vertex 4 used by one, vertex 7 by none.
  o.AddFace(Z3DTriangle(0, 1, 2, {2, 0, 0}));
  o.AddFace(Z3DTriangle(0, 2, 3, {0, 2, 0}));
  o.AddFace(Z3DTriangle(0, 3, 1, {0, 0, 2}));
  o.AddFace(Z3DTriangle(4, 5, 6, {0, 3, 0}));
  TZ3DFace own = Z3DTriangle(5, 6, 1, {0, 0, 1});
  own.worldVertexNormals[2] = own.vertexNormals[2] = {1, 0, 0};  // a corner with its own normal
  o.AddFace(own);
  o.ComputeVertexNormals();
  const double third = 1 / std::sqrt(3.0);
  // The three face normals are equally long and perpendicular, so the smoothed one points along
  // (1,1,1) with length 1.
  ExpectNear3D(o.vertexNormals[0], third, third, third);
  ExpectNear3D(o.vertexNormals[4], 0, 3, 0);  // one face: not normalised
  ExpectNear3D(o.vertexNormals[7], 0, 0, 0);
  ExpectNear3D(o.faces[1].worldVertexNormals[0], third, third, third);
  ExpectNear3D(o.faces[1].vertexNormals[0], third, third, third);
  // This corner is vertex 1, which faces 0 and 2 share, but smoothing must not replace a normal of
  // its own.
  ExpectNear3D(o.faces[4].worldVertexNormals[2], 1, 0, 0);
}

TEST(Z3DObject, ToneTableFollowsContrastAndBrightness) {
  TZ3DObject o;
  o.SetBrightness(10);
  EXPECT_EQ(o.toneTable[0], 10);
  // 245 + 10 just reaches 255; results outside 0 to 255 have to be clamped to fit a table entry.
  EXPECT_EQ(o.toneTable[245], 255);
  o.SetBrightness(-10);
  EXPECT_EQ(o.toneTable[10], 0);
  EXPECT_EQ(o.toneTable[100], 90);
  EXPECT_EQ(o.toneTable[255], 245);
  o.SetBrightness(0);
  o.SetContrast(127);
  // Full contrast turns the table into a threshold between 127 and 128.
  EXPECT_EQ(o.toneTable[127], 0);
  EXPECT_EQ(o.toneTable[128], 255);

  // The same value again does not rebuild: a scribbled entry survives.
  o.toneTable[128] = 3;
  o.SetContrast(127);
  EXPECT_EQ(o.toneTable[128], 3);
  o.SetContrast(0);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(o.toneTable[i], i);
}

TEST(Z3DObject, MaterialsOwnedOnlyWhenAsked) {
  TZ3DMaterial *kept = nullptr;
  {
    TZ3DObject o;
    o.ownsMaterials = 0;
    kept = o.AddMaterial();
    kept->texture.width = 9;
  }
  EXPECT_EQ(kept->texture.width, 9);  // still alive
  // The object left this material alive, so the test has to free it.
  delete kept;
  TZ3DObject owner;
  owner.AddMaterial();  // freed by the destructor, which AddressSanitizer checks
}

TEST(Z3DObject, NamesKeepAtMost64BytesAndWholeCharacters) {
  TZ3DObject o;
  std::string longName(70, 'a');
  o.SetName(longName.c_str());
  EXPECT_EQ(std::strlen(o.name), 64u);
  std::string split(63, 'b');
  split += "\x82\xa0";  // a double-byte character across the 64-byte limit
  o.SetLabel(split.c_str());
  // The 63 letters and the two-byte character make 65 bytes. Cutting at 64 would leave half a
  // character, so the whole of it is dropped.
  EXPECT_EQ(std::strlen(o.label), 63u);
  o.SetName("cube");
  EXPECT_STREQ(o.name, "cube");
  // The long name had an 'a' here; a shorter one must clear what lies beyond its own terminator.
  EXPECT_EQ(o.name[5], 0);
}

TEST(Z3DObject, FlipSwapsCornersAndNegates) {
  TZ3DFace f = Z3DTriangle(1, 2, 3, {0, 0, 1});
  f.texCoords[0] = {0.25, 0.5};
  f.vertexNormals[0] = {1, 0, 0};
  f.Flip(1);
  EXPECT_EQ(f.index0, 3);
  EXPECT_EQ(f.index2, 1);
  // Whatever belongs to corner 0 travels with it to corner 2, and the normals change sign on the
  // way.
  EXPECT_EQ(f.texCoords[2].u, 0.25);
  ExpectNear3D(f.vertexNormals[2], -1, 0, 0);
  ExpectNear3D(f.faceNormal, 0, 0, -1);
}

TEST(Z3DObject, RecursiveSidedness) {
  Tree t;
  t.parent.SetDoubleSided(1, 1);
  t.parent.SetInsideOut(1, 0);
  // A second argument of 1 carries the setting down to the grandchild; with 0 it stops at the
  // object itself.
  EXPECT_EQ(t.grandchild.doubleSided, 1);
  EXPECT_EQ(t.child.insideOut, 0);
  EXPECT_EQ(t.parent.insideOut, 1);
}

}  // namespace
