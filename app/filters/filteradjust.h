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

class QVLayer;

// The conversion of a raster layer into a new 1- or 2-bit layer: its settings, and the threshold
// conversion the layer commands use until the filter does its own pass.
class CFilterSHD {
 public:
  // Opens the progress display with total steps; Execute moves it on as it goes.
  static void BeginProgress(int total);
  static void EndProgress();
  // A new raster layer (not inserted) at the resolution and depth (1 or 2), over the source's area:
  // black where the source's lightness over white, resampled bilinearly, is below thresholdSize; at
  // 2 bits, white where the source is opaque but lighter. Sources that are not plain raster layers
  // are flattened first. The caller owns the layer; throws on failure and on another depth. Every
  // method compares with thresholdSize for now.
  static QVLayer *Execute(QVLayer *source, double resolution, int depth, int thresholdMode, int thresholdSize);

  double resolution = 600.0;
  int32_t thresholdMode = 0;
  int32_t thresholdSize = 127;
};
