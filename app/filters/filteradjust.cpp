#include "app/filters/filteradjust.h"

#include <algorithm>
#include <cstring>

#include "common/image/ucvoffscreen.h"
#include "core/layers/qvlayerfilterdata.h"

void CFilterToneCurve::SetCurve(int32_t count, const int32_t (*from)[2], const UCLookUpTable &values) {
  pointCount = std::clamp(count, 0, 32);
  std::memset(points, 0, sizeof points);
  for (int i = 0; i < pointCount; ++i) {
    points[i][0] = from[i][0];
    points[i][1] = from[i][1];
  }
  table.Copy(values);
}
