/*
 * Keeps a mesh node's geometry, pose and derived data consistent. Loading appends vertices, faces
 * and materials, and FinishLoad then trims the faces and derives normals and the local box. Pose
 * changes only set dirty bits on the node and its subtree; GetWorldMatrix later recomputes the
 * stale part of the parent chain from the top down. Edges and drawable faces are worked out from
 * the same face list for drawing.
 */
#include "app/3d/z3dobject.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "app/3d/z3dtext.h"
#include "app/3d/z3dtoneramp.h"

void TZ3DFace::Clear() {
  faceNormal.SetZero();
  worldFaceNormal.SetZero();
  for (int k = 0; k < 3; ++k) {
    vertexNormals[k].SetZero();
    worldVertexNormals[k].SetZero();
    texCoords[k] = {};
  }
  materialIndex = -1;
}

// A scale in the matrix changes a normal's length, so it is brought back to 1. A zero normal stays
// zero.
static TZ3DVector TransformedNormal(const TZ3DMatrix &m, const TZ3DVector &n) {
  TZ3DVector r = m.TransformDirection(n);
  r.Normalize();
  return r;
}

void TZ3DFace::TransformNormals(const TZ3DMatrix &m) {
  worldFaceNormal = TransformedNormal(m, faceNormal);
  for (int k = 0; k < 3; ++k) worldVertexNormals[k] = TransformedNormal(m, vertexNormals[k]);
}

// Reading the corners as 2, 1, 0 reverses the winding; texture coordinates and normals move along
// so that each stays with its vertex.
void TZ3DFace::Flip(int negate) {
  std::swap(index0, index2);
  std::swap(texCoords[0], texCoords[2]);
  std::swap(vertexNormals[0], vertexNormals[2]);
  std::swap(worldVertexNormals[0], worldVertexNormals[2]);
  if (negate) {
    faceNormal = faceNormal * -1;
    worldFaceNormal = worldFaceNormal * -1;
    for (int k = 0; k < 3; ++k) {
      vertexNormals[k] = vertexNormals[k] * -1;
      worldVertexNormals[k] = worldVertexNormals[k] * -1;
    }
  }
}

TZ3DObject::TZ3DObject() {
  for (int k = 0; k < 8; ++k) worldCorners[k] = projectedCorners[k] = {-Z3D_HUGE, -Z3D_HUGE, -Z3D_HUGE};
  SetIdentityRamp(toneTable);
}

TZ3DObject::~TZ3DObject() {
  // With ownsMaterials 0 the materials belong elsewhere, and only the list of pointers goes away.
  if (!materials.empty() && ownsMaterials) {
    for (TZ3DMaterial *m : materials) delete m;
    materials.clear();
  }
}

void TZ3DObject::SetName(const char *text) { Z3DCopyText(name, sizeof name, 64, text); }
void TZ3DObject::SetLabel(const char *text) { Z3DCopyText(label, sizeof label, 64, text); }

// Both lists grow together, so they keep the same length and the world copy holds usable points
// before the first update; FinishLoad works on that copy.
void TZ3DObject::AddVertex(const TZ3DVector &p) {
  localVertices.push_back(p);
  worldVertices.push_back(p);
}

void TZ3DObject::AddFace(const TZ3DFace &face) { faces.push_back(face); }

TZ3DMaterial *TZ3DObject::AddMaterial() {
  // The slot is made before the material: if the allocation throws, a null entry remains, which
  // delete accepts, and no material is leaked.
  materials.push_back(nullptr);
  materials.back() = new TZ3DMaterial;
  return materials.back();
}

void TZ3DObject::AddExtraRecord(const TZ3DExtraRecord &record) { extraRecords.push_back(record); }
void TZ3DObject::AddChild(TZ3DObject *child) { children.push_back(child); }

void TZ3DObject::SetDoubleSided(int32_t value, int recurse) {
  ForSubtree([&](TZ3DObject &o) {
    o.doubleSided = value;
    // Returning false stops the walk from entering the children, so with recurse 0 only this
    // object changes.
    return recurse != 0;
  });
}

void TZ3DObject::SetInsideOut(int32_t value, int recurse) {
  ForSubtree([&](TZ3DObject &o) {
    o.insideOut = value;
    return recurse != 0;
  });
}

void TZ3DObject::SetContrast(int32_t value) {
  if (value == contrast) return;
  contrast = value;
  RebuildToneTable();
}

void TZ3DObject::SetBrightness(int32_t value) {
  if (value == brightness) return;
  brightness = value;
  RebuildToneTable();
}

void TZ3DObject::RebuildToneTable() {
  // Each rebuild starts from the identity, so repeated changes do not pile up. Contrast is
  // composed first and brightness on top of it.
  SetIdentityRamp(toneTable);
  uint8_t ramp[256];
  if (MakeContrastRamp(contrast, ramp)) ComposeRamp(ramp, toneTable);
  // A positive brightness lightens: the ramp takes it negated.
  if (MakeBrightnessRamp(-brightness, ramp)) ComposeRamp(ramp, toneTable);
}

// The trim comes before the normals, so that dropped faces have no share in them. The limit is
// tested here first because TruncateFaces resets it to -1.
void TZ3DObject::FinishLoad() {
  if (faceLimit >= 0) {
    doubleSided = 1;
    TruncateFaces();
  }
  ComputeVertexNormals();
  ComputeLocalBox();
}

void TZ3DObject::TruncateFaces() {
  if (faceLimit < 0) return;
  // A limit of 10 cuts 25 faces to 10, while a limit of 30 keeps all 25. The negative case has
  // returned already; as size_t it would become a huge number.
  if (static_cast<size_t>(faceLimit) < faces.size()) faces.resize(static_cast<size_t>(faceLimit));
  faceLimit = -1;
}

void TZ3DObject::ComputeLocalBox() {
  localBox.SetEmpty();
  for (const TZ3DVector &v : worldVertices) localBox.Extend(v);
}

// Each vertex sums the normals of the faces that use it: (1, 0, 0) and (0, 1, 0) give (1, 1, 0),
// normalized to about (0.707, 0.707, 0). With a single use the face normal is taken unchanged.
void TZ3DObject::ComputeVertexNormals() {
  vertexNormals.assign(worldVertices.size(), TZ3DVector{});
  std::vector<int32_t> uses(worldVertices.size(), 0);
  for (const TZ3DFace &f : faces)
    for (int k = 0; k < 3; ++k) {
      const size_t v = static_cast<size_t>(f.Index(k));
      vertexNormals[v] = vertexNormals[v] + f.worldFaceNormal;
      ++uses[v];
    }
  for (size_t v = 0; v < vertexNormals.size(); ++v)
    if (uses[v] > 1) vertexNormals[v].Normalize();
  // Only corners whose world normal is exactly zero are filled in; normals that came with the face
  // are kept.
  for (TZ3DFace &f : faces)
    for (int k = 0; k < 3; ++k)
      if (f.worldVertexNormals[k] == TZ3DVector{}) {
        f.worldVertexNormals[k] = f.vertexNormals[k] = vertexNormals[static_cast<size_t>(f.Index(k))];
      }
}

void TZ3DObject::SetScale(const TZ3DVector &v) { SetTransform(v, rotation, translation); }
void TZ3DObject::SetRotation(const TZ3DVector &v) { SetTransform(scale, v, translation); }
void TZ3DObject::SetTranslation(const TZ3DVector &v) { SetTransform(scale, rotation, v); }

void TZ3DObject::SetTransform(const TZ3DVector &newScale, const TZ3DVector &newRotation,
                              const TZ3DVector &newTranslation) {
  scale = newScale;
  rotation = newRotation;
  translation = newTranslation;
  // MarkDirty does not set this bit, so the object's own local matrix is marked here. The
  // children's local matrices do not depend on this pose and stay valid.
  dirtyFlags |= Z3D_DIRTY_LOCAL_MATRIX;
  MarkDirty();
}

void TZ3DObject::MarkDirty() {
  // 0xFE is every dirty bit except the local matrix, 0x01.
  dirtyFlags |= 0xFE;
  if (children.empty()) return;
  ForSubtree([](TZ3DObject &o) {
    o.dirtyFlags |= 0xFE;
    return true;
  });
}

const TZ3DMatrix &TZ3DObject::GetWorldMatrix() {
  if (!(dirtyFlags & Z3D_DIRTY_WORLD_MATRIX)) return worldMatrix;
  // The stale ancestors first, from the top down, so that a deep chain needs no call per level; each
  // clears its mark before it is recomputed, as every step does.
  std::vector<TZ3DObject *> stale;
  // The climb ends at the first ancestor with an up-to-date matrix. It relies on MarkDirty having
  // marked whole subtrees, since a stale ancestor above a current one would not be noticed.
  for (TZ3DObject *o = this; o != nullptr && (o->dirtyFlags & Z3D_DIRTY_WORLD_MATRIX); o = o->parent) {
    o->dirtyFlags &= ~uint32_t(Z3D_DIRTY_WORLD_MATRIX);
    stale.push_back(o);
  }
  // For a stale parent A and child B the list is B, A, so A is computed first. When B then asks
  // for its parent's matrix, the bit is already clear and the call returns at once.
  for (auto o = stale.rbegin(); o != stale.rend(); ++o) (*o)->UpdateWorldMatrix();
  return worldMatrix;
}

void TZ3DObject::UpdateWorldMatrix() {
  const bool localStale = dirtyFlags & Z3D_DIRTY_LOCAL_MATRIX;
  dirtyFlags &= ~uint32_t(Z3D_DIRTY_LOCAL_MATRIX);
  if (localStale) ComputeLocalMatrix();
  // The local matrix stands on the left, so a point goes into the parent's space first and from
  // there to the world.
  if (parent)
    TZ3DMatrix::Multiply(worldMatrix, localMatrix, parent->GetWorldMatrix());
  else
    worldMatrix = localMatrix;
}

void TZ3DObject::ComputeLocalMatrix() {
  if (!useStoredBase) {
    localMatrix.Compose(scale, rotation, translation);
    return;
  }
  // The pivot matrix stands for the base pose, so only the difference is applied on top: scale 6
  // over base 2 gives 3, rotation 50 less base 20 gives 30. The base scale is a divisor and must
  // not be 0 on any axis.
  const TZ3DVector relScale{scale.x / baseScale.x, scale.y / baseScale.y, scale.z / baseScale.z};
  TZ3DMatrix turn;
  turn.SetRotation(rotation - baseRotation);
  turn.ScaleRows(relScale);
  TZ3DMatrix::Multiply(localMatrix, pivotMatrix, turn);
  // The translation is written over the product's last row, so any offset in the pivot matrix does
  // not reach the result.
  localMatrix.m[3][0] = translation.x;
  localMatrix.m[3][1] = translation.y;
  localMatrix.m[3][2] = translation.z;
  localMatrix.m[3][3] = 1;
}

void TZ3DObject::StoreInitialPose() {
  StoreOwnInitialPose();
  MarkDirty();
}

void TZ3DObject::StoreOwnInitialPose() {
  initialScale = scale;
  initialRotation = rotation;
  initialTranslation = translation;
  if (!useStoredBase) baseMatrix.Compose(scale, rotation, translation);
  localMatrix = baseMatrix;
  // The local matrix has just been set from baseMatrix, so its bit is cleared while everything
  // derived from it goes stale.
  dirtyFlags = (dirtyFlags | 0xFE) & ~uint32_t(Z3D_DIRTY_LOCAL_MATRIX);
}

void TZ3DObject::ResetPose() {
  // Every pose first and the caches once: a transform per object would mark its whole subtree each time.
  ForSubtree([](TZ3DObject &o) {
    o.scale = o.initialScale;
    o.rotation = o.initialRotation;
    o.translation = o.initialTranslation;
    // The bit is set on each object separately, because the MarkDirty call at the end leaves it
    // out.
    o.dirtyFlags |= Z3D_DIRTY_LOCAL_MATRIX;
    return true;
  });
  MarkDirty();
}

// Every face side is filed under its smaller vertex index, so both directions of a shared edge
// meet in one list. Faces (0, 1, 2) and (2, 1, 3) both file 1-2 in list 1, which yields one edge
// with both faces; the pair makes 5 edges, not 6.
void TZ3DObject::BuildEdges() {
  if (!edges.empty() || faces.empty()) return;
  struct Pair {
    int32_t hi, face;
  };
  std::vector<std::vector<Pair>> lists(localVertices.size());
  for (size_t i = 0; i < faces.size(); ++i) {
    const TZ3DFace &f = faces[i];
    for (int k = 0; k < 3; ++k) {
      const int32_t a = f.Index(k), b = f.Index((k + 1) % 3);
      lists[static_cast<size_t>(std::min(a, b))].push_back({std::max(a, b), static_cast<int32_t>(i)});
    }
  }
  for (size_t lo = 0; lo < lists.size(); ++lo) {
    std::vector<Pair> &list = lists[lo];
    for (size_t k = 0; k < list.size(); ++k) {
      if (list[k].face == -1) continue;
      TZ3DEdge e;
      e.face0 = list[k].face;
      e.vertex0 = static_cast<int32_t>(lo);
      e.vertex1 = list[k].hi;
      for (size_t m = k + 1; m < list.size(); ++m) {
        // A partner needs the same far vertex and another face, so a degenerate face that names an
        // edge twice is not paired with itself. With three faces on one edge, the third gets an
        // edge of its own.
        if (list[m].hi != list[k].hi || list[m].face == -1 || list[m].face == list[k].face) continue;
        e.face1 = list[m].face;
        // The used entry is marked so that the outer loop skips it and does not add the edge a
        // second time.
        list[m] = {-1, -1};
        break;
      }
      edges.push_back(e);
    }
  }
}

// The result depends on faceBackFacing, which must already have an entry for this index.
// doubleSided takes precedence and draws both sides; insideOut draws just the back-facing ones.
// With insideOut, out is flipped even when 0 is returned.
int TZ3DObject::GetDrawableFace(TZ3DFace &out, int32_t index) const {
  out = faces[static_cast<size_t>(index)];
  const bool back = faceBackFacing[static_cast<size_t>(index)] != 0;
  if (doubleSided) {
    if (back) out.Flip(1);
    return 1;
  }
  if (insideOut) {
    out.Flip(1);
    return back ? 1 : 0;
  }
  return back ? 0 : 1;
}

// Mirroring comes before the quarter turn, and the order shows: (0.25, 0.5) mirrored in u is
// (-0.25, 0.5), then turned (0.5, 0.25). Turning first would give (-0.5, -0.25).
void TZ3DObject::ApplyTextureFlips(double &u, double &v) const {
  if (textureMirrorU) u = -u;
  if (textureMirrorV) v = -v;
  if (textureRotate) {
    const double t = u;
    u = v;
    v = -t;
  }
}
