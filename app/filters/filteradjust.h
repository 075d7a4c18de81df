// The tone filters the filter dialogs drive. Brightness and contrast does its pixel work; the level,
// posterize and tone-curve filters keep their parameters over the step-wise filter for now.
#pragma once

#include <cstdint>

#include "app/filters/filtercontrast.h"
#include "app/filters/filterdlgdata.h"
#include "app/filters/layerfilterapply.h"
#include "app/view/filtersmartdraw.h"
#include "common/geometry/ucrect.h"

class CFilterLevel : public CFilterSmartDraw {
 public:
  FILTER_LEVEL_BLOCK level;
};

class CFilterPosterize : public CFilterSmartDraw {
 public:
  int32_t levels = 2;
};

class CFilterToneCurve : public CFilterSmartDraw {
 public:
  CFilterToneCurve() { table.Create(1); }
  void SetCurve(int32_t count, const int32_t (*from)[2], const UCLookUpTable &values);
  int32_t pointCount = 0;
  int32_t points[32][2] = {};
  UCLookUpTable table;
};

// The vectorisation of a raster layer into a vector layer: its settings.
class CFilterSHD {
 public:
  double resolution = 600.0;
  int32_t thresholdMode = 0;
  int32_t thresholdSize = 127;
};
