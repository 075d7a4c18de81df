#include "app/controls/brushshape.h"

#include <algorithm>
#include <cmath>

double SnapBrushDirection(double direction) {
  double d = direction >= 0 ? direction + 27.5 : direction - 27.5;
  if (d <= -180) d = 180;
  return std::trunc(std::trunc(d) / 45) * 45;
}

UCPoint ClampBrushOffset(int x, int y, UCPoint centre, int maximumSize) {
  // The half is of the largest size, so the tip can be moved as far at any current size.
  const int low = -(maximumSize / 2), high = maximumSize - maximumSize / 2;
  return UCPoint(std::clamp(x - centre.x, low, high), std::clamp(y - centre.y, low, high));
}
