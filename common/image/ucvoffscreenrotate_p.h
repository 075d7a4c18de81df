// The layout of the interpolating rotation's result, shared with its tests.
#pragma once

#include "platform/ulw/ulmath.h"

namespace ucvrotate {

// The extents of a w x h image's pixel centres turned by angle degrees about its centre; the result
// image is int(ew) + 1 by int(eh) + 1 pixels.
inline void RotatedExtent(int w, int h, int angle, double &ew, double &eh) {
  const ULDPOINT centre{(w - 1) / 2.0, (h - 1) / 2.0};
  ULDPOINT corners[4] = {{0, 0}, {double(w - 1), 0}, {double(w - 1), double(h - 1)}, {0, double(h - 1)}};
  double minX = 0, maxX = 0, minY = 0, maxY = 0;
  for (int i = 0; i < 4; ++i) {
    ulRotatePointD(&corners[i], angle, &centre);
    if (i == 0 || corners[i].x < minX) minX = corners[i].x;
    if (i == 0 || corners[i].x > maxX) maxX = corners[i].x;
    if (i == 0 || corners[i].y < minY) minY = corners[i].y;
    if (i == 0 || corners[i].y > maxY) maxY = corners[i].y;
  }
  ew = maxX - minX;
  eh = maxY - minY;
}

}  // namespace ucvrotate
