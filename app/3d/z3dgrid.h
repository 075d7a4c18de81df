// A square reference grid in one coordinate plane, centred on the origin. A line is drawn only when
// both of its end points projected.
#pragma once

#include <cstdint>
#include <vector>

#include "app/3d/z3dmath.h"
#include "common/geometry/ucrect.h"

class TZ3DGrid {
 public:
  TZ3DGrid() = default;
  virtual ~TZ3DGrid() = default;

  // Leaves projectionDirty alone: a resized grid waits for the next camera change.
  void Rebuild();
  // Rows first, then columns; 1 when both end points are visible.
  int GetLine(int32_t line, int32_t *first, int32_t *second) const;

  int32_t plane = 2;  // 0: XY, 1: YZ, 2: ZX
  double size = 0;
  int32_t divisions = 1;
  int32_t visible = 0;
  std::vector<TZ3DVector> points;
  std::vector<TZ3DScreenPoint> screenPoints;
  std::vector<int32_t> pointVisible;
  int32_t lineCount = 0;
  int32_t cellCount = 0;
  UCRect screenRect;
  int32_t projectionDirty = 0;
};
