#include "app/3d/z3dprojection.h"

static int ProjectViewPoint(const TZ3DVector &v, const TZ3DProjection &camera, TZ3DVector *projected) {
  if (camera.orthographic) {
    *projected = {v.x * camera.focalLength, v.y * camera.focalLength, v.z / camera.farDepth};
    return 1;
  }
  if (v.z < camera.nearDistance) {
    *projected = {0, 0, 0};
    return 0;
  }
  const double s = camera.focalLength / v.z;
  *projected = {v.x * s, v.y * s, (v.z - camera.nearDistance) / v.z};
  return 1;
}

int TZ3DProjection::ProjectWithView(const TZ3DVector &p, const TZ3DProjection &camera, TZ3DVector *view,
                                    TZ3DVector *projected) {
  const TZ3DVector v = camera.viewMatrix.TransformPoint(p);
  if (view) *view = v;
  if (!projected) return 1;
  return ProjectViewPoint(v, camera, projected);
}

int TZ3DProjection::Project(const TZ3DVector &p, const TZ3DProjection &camera, TZ3DVector *projected) {
  return ProjectViewPoint(camera.viewMatrix.TransformPoint(p), camera, projected);
}
