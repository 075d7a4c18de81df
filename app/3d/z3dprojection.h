// The camera record that every projection pass of the 3D scene is handed: world to view, then a
// perspective or orthographic scale to view units around the view centre, y upward.
#pragma once

#include <cstdint>

#include "app/3d/z3dmath.h"

struct TZ3DProjection {
  TZ3DMatrix viewMatrix;
  double focalLength = 1;
  double nearDistance = 0;
  int32_t orthographic = 0;
  double farDepth = 20000;

  // 0 for a point nearer than the near distance of a perspective camera, its projection then zero. The
  // third projected component is the depth, smaller nearer.
  static int ProjectWithView(const TZ3DVector &p, const TZ3DProjection &camera, TZ3DVector *view,
                             TZ3DVector *projected);
  static int Project(const TZ3DVector &p, const TZ3DProjection &camera, TZ3DVector *projected);
};
