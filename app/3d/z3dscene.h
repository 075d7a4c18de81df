// The root of a 3D layout: the objects (owned, in one flat list), three reference grids, a name table and
// the camera that maps world space onto the pixels of a view.
#pragma once

#include <cstdint>
#include <vector>

#include "app/3d/z3dgrid.h"
#include "app/3d/z3dmath.h"
#include "app/3d/z3dobject.h"
#include "app/3d/z3dprojection.h"
#include "common/geometry/ucpoint.h"

// The near distance is always the eye distance times this single-precision hundredth.
inline constexpr double Z3D_NEAR_FACTOR = static_cast<double>(0.01f);

struct TZ3DNameEntry {
  char text[520] = {};  // at most 259 bytes and a terminator
  int32_t value = 0;
};

class TZ3DScene {
 public:
  TZ3DScene();
  TZ3DScene(const TZ3DScene &) = delete;
  TZ3DScene &operator=(const TZ3DScene &) = delete;
  virtual ~TZ3DScene();

  // 1 when the camera was recomputed, 0 when neither the size nor the camera changed.
  int SetViewport(int32_t width, int32_t height);
  TZ3DVector GetEyePosition() const;
  void UpdateVanishingPoints();
  // 0 for a direction that does not point away from the viewer.
  int ProjectDirection(const TZ3DVector &d, TZ3DVector *image) const;
  TZ3DVector ScreenToView(double x, double y, double depth) const;
  TZ3DVector ViewToWorld(const TZ3DVector &v) const;
  TZ3DVector ScreenToWorld(double x, double y, double depth) const;
  void SetEyeOffset(const TZ3DVector &v);
  // Keeps the apparent size of a 45-degree camera at the same zoom.
  void FitDistanceToZoom();
  double GetViewHalfHeight() const;
  double GetZoomLevel() const;
  void SetZoomLevel(double level);
  TZ3DVector GetCameraAngles() const { return cameraAngles; }
  int32_t IndexOfObject(const TZ3DObject *object) const;
  TZ3DObject *AddObject();
  void AddNameEntry(const char *text, int32_t value);
  void ComputeBox();
  void DeleteObjects();
  int Update(int32_t width, int32_t height, int vertexRequest, int boxRequest);
  TZ3DProjection GetProjection() const;

  void ProjectGrids();
  void BuildAllEdges();
  void ProjectObject(TZ3DObject &object, int vertexRequest, int boxRequest);
  void MapObjectToScreen(TZ3DObject &object, int vertexRequest, int boxRequest);

  int32_t viewWidth = 0;
  int32_t viewHeight = 0;
  int32_t centerX = 0;
  int32_t centerY = 0;
  UCPointD shift{0, 0};
  UCPointD frameOffset{0, 0};
  double focalLength = 1;
  double invFocalLength = 1;
  TZ3DVector eyeOffset{0, 0, 50};
  double nearDistance = 50 * Z3D_NEAR_FACTOR;
  double zoom = 0.5;
  double fieldOfView = 45;
  TZ3DVector cameraAngles{0, 15, 0};
  int32_t orthographic = 0;
  TZ3DMatrix viewMatrix;
  TZ3DMatrix inverseViewMatrix;
  double shellDistance = 0;
  std::vector<TZ3DObject *> objects;
  TZ3DBox box;
  int32_t cameraDirty = 1;
  int32_t legacyVersion = 0;
  std::vector<TZ3DNameEntry> nameTable;
  TZ3DVector eyePosition{0, 0, 50};
  TZ3DVector target;
  int32_t keepEyeOffset = 0;
  int32_t viewCode = -2;
  int32_t vanishingVisible[6] = {};
  UCPointD vanishingPoints[6];
  TZ3DGrid grids[3];
};
