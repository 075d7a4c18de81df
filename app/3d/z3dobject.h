// One node of a 3D scene: a named triangle mesh placed by scale, rotation and translation relative to its
// parent. The scene owns every object in its flat list; parent and child links do not own. Caches are
// brought up to date lazily: each step clears its dirty bit first and then recomputes.
#pragma once

#include <cstdint>
#include <vector>

#include "app/3d/z3dmath.h"
#include "app/3d/z3dtexture.h"
#include "common/geometry/ucrect.h"

// Bits of TZ3DObject::dirtyFlags.
enum ObjectDirtyFlags : uint32_t {
  Z3D_DIRTY_LOCAL_MATRIX = 0x01,
  Z3D_DIRTY_WORLD_MATRIX = 0x02,
  Z3D_DIRTY_WORLD_VERTICES = 0x04,
  Z3D_DIRTY_WORLD_CORNERS = 0x08,
  Z3D_DIRTY_PROJECTED_VERTICES = 0x10,
  Z3D_DIRTY_PROJECTED_CORNERS = 0x20,
  Z3D_DIRTY_SCREEN_VERTICES = 0x40,
  Z3D_DIRTY_SCREEN_CORNERS = 0x80,
};

struct TZ3DTexCoord {
  double u = 0;
  double v = 0;
};

struct TZ3DFace {
  int32_t index0 = 0;
  int32_t index1 = 0;
  int32_t index2 = 0;
  TZ3DVector faceNormal;
  TZ3DVector vertexNormals[3];
  TZ3DVector worldFaceNormal;
  TZ3DVector worldVertexNormals[3];
  int32_t materialIndex = -1;
  TZ3DTexCoord texCoords[3];

  // Normals and texture coordinates zero, no material; the vertex indices stay.
  void Clear();
  void TransformNormals(const TZ3DMatrix &m);
  // Swaps corners 0 and 2; with negate also turns every normal round.
  void Flip(int negate);
  int32_t Index(int corner) const { return corner == 0 ? index0 : corner == 1 ? index1 : index2; }
};

struct TZ3DEdge {
  int32_t face0 = -1;
  int32_t face1 = -1;  // -1: a border edge with one face
  int32_t vertex0 = 0;
  int32_t vertex1 = 0;
};

struct TZ3DMaterial {
  TZ3DTexture texture;
};

struct TZ3DExtraRecord {
  int32_t id = 0;
  TZ3DVector first;
  TZ3DVector second;
  TZ3DVector third;
};

class TZ3DObject {
 public:
  TZ3DObject();
  TZ3DObject(const TZ3DObject &) = delete;
  TZ3DObject &operator=(const TZ3DObject &) = delete;
  virtual ~TZ3DObject();

  // Loading.
  void SetName(const char *text);
  void SetLabel(const char *text);
  void AddVertex(const TZ3DVector &p);
  void AddFace(const TZ3DFace &face);
  TZ3DMaterial *AddMaterial();
  void AddExtraRecord(const TZ3DExtraRecord &record);
  void AddChild(TZ3DObject *child);
  void SetDoubleSided(int32_t value, int recurse);
  void SetInsideOut(int32_t value, int recurse);
  void SetContrast(int32_t value);
  void SetBrightness(int32_t value);
  // The only place that trims faces to faceLimit; every face index must lie inside the vertex list.
  void FinishLoad();
  void TruncateFaces();
  void ComputeLocalBox();
  void ComputeVertexNormals();

  // The object and every object below it, parents before children. visit returns whether to go on into
  // the object's children. A tree of any depth is walked without a call per level.
  template <class Visit>
  void ForSubtree(Visit visit);

  // Transform.
  void SetScale(const TZ3DVector &v);
  void SetRotation(const TZ3DVector &v);
  void SetTranslation(const TZ3DVector &v);
  void SetTransform(const TZ3DVector &newScale, const TZ3DVector &newRotation, const TZ3DVector &newTranslation);
  // Every cache of this object and of its whole subtree goes stale.
  void MarkDirty();
  const TZ3DMatrix &GetWorldMatrix();
  void UpdateWorldMatrix();
  void ComputeLocalMatrix();
  void StoreInitialPose();
  // StoreInitialPose for this object alone; its subtree keeps its caches.
  void StoreOwnInitialPose();
  void ResetPose();

  void RebuildToneTable();

  // Projection steps; the scene drives them.
  void UpdateWorldGeometry();
  void UpdateWorldCorners();
  void ComputeShell(double distance);
  void PrepareProjectionLists();
  void PrepareScreenVertices();
  void ComputeBackFacing();
  int IsSilhouetteEdge(const TZ3DEdge &edge, int32_t *side) const;

  // Preview drawing. Edges are built once, only while the list is empty.
  void BuildEdges();
  // out is face index, reversed when it is seen from its back and still drawn; 0 when it is culled.
  int GetDrawableFace(TZ3DFace &out, int32_t index) const;
  void ApplyTextureFlips(double &u, double &v) const;
  int AllVerticesVisible() const;

  char name[65] = {};
  int32_t nameIndex = -1;
  int32_t codeA = 0;
  int32_t auxiliary = 0;
  int32_t axisMarker = 0;
  int32_t useStoredBase = 0;
  int32_t faceLimit = -1;
  int32_t doubleSided = 0;
  int32_t insideOut = 0;
  TZ3DVector scale{1, 1, 1};
  TZ3DVector rotation;
  TZ3DVector translation;
  TZ3DMatrix worldMatrix;
  TZ3DMatrix localMatrix;
  TZ3DVector initialScale;
  TZ3DVector initialRotation;
  TZ3DVector initialTranslation;
  TZ3DMatrix baseMatrix;
  TZ3DVector baseScale{1, 1, 1};
  TZ3DVector baseRotation;
  TZ3DVector baseTranslation;
  TZ3DVector mirrorSigns{1, 1, 1};
  TZ3DMatrix pivotMatrix;
  std::vector<TZ3DVector> localVertices;
  std::vector<TZ3DVector> worldVertices;
  std::vector<TZ3DFace> faces;
  std::vector<TZ3DVector> projectedVertices;
  std::vector<int32_t> vertexVisible;
  std::vector<int32_t> faceVisible;
  TZ3DBox localBox;
  TZ3DVector worldCorners[8];
  TZ3DVector projectedCorners[8];
  TZ3DScreenPoint screenCorners[8];
  int32_t cornerVisible[8] = {};
  int32_t allCornersVisible = 0;
  TZ3DVector worldOrigin;
  TZ3DVector projectedOrigin;
  double screenOriginExact[3] = {};
  TZ3DScreenPoint screenOrigin;
  int32_t originVisible = 0;
  TZ3DVector projectedAxes[6];
  TZ3DScreenPoint screenAxes[6];
  std::vector<TZ3DScreenPoint> screenVertices;
  UCRect screenRect;
  int32_t shellEnabled = 0;
  std::vector<TZ3DVector> vertexNormals;
  std::vector<TZ3DVector> shellVertices;
  std::vector<TZ3DVector> projectedShell;
  std::vector<int32_t> shellFaceVisible;
  std::vector<int32_t> faceBackFacing;
  std::vector<TZ3DEdge> edges;
  TZ3DObject *parent = nullptr;
  int32_t parentIndex = -1;
  std::vector<TZ3DObject *> children;
  char label[65] = {};
  int32_t flagA = 1;
  int32_t flagB = 0;
  std::vector<TZ3DMaterial *> materials;
  uint8_t toneTable[256];
  int32_t brightness = 0;
  int32_t contrast = 0;
  int32_t textureEnabled = 1;
  int32_t textureMirrorV = 0;
  int32_t textureMirrorU = 0;
  int32_t textureRotate = 0;
  int32_t ownsMaterials = 1;
  std::vector<TZ3DExtraRecord> extraRecords;
  int32_t codeB = 0;
  uint32_t dirtyFlags = 0xFF;
  int32_t fromRuler = 0;
  int32_t rulerValue = 0;
};

template <class Visit>
void TZ3DObject::ForSubtree(Visit visit) {
  std::vector<TZ3DObject *> pending{this};
  while (!pending.empty()) {
    TZ3DObject *o = pending.back();
    pending.pop_back();
    if (!visit(*o)) continue;
    // Reversed, so that the children are visited in their order.
    pending.insert(pending.end(), o->children.rbegin(), o->children.rend());
  }
}
