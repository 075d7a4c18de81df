// The tone filters the filter dialogs drive, in the least form the dialogs need: each keeps its
// parameters over the step-wise filter; with the histogram and the table of a layer filter record.
#pragma once

#include <cstdint>

#include "app/filters/filterdlgdata.h"
#include "app/view/filtersmartdraw.h"
#include "common/geometry/ucrect.h"

class UCVOffscreen;
class QVLayerFilterData;

class CFilterContrast : public CFilterSmartDraw {
 public:
  // Brightness and contrast for the view's current layer; 1 when values were found. None are found yet.
  int Analyze(int32_t &outContrast, int32_t &outBrightness);
  int32_t brightness = 0;
  int32_t contrast = 0;
};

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

// Counts of 255 - gray over the blocks that exist inside the area (the whole image without one); at
// 16 and 32 bits only opaque pixels count. Other depths count nothing.
void FilterHistogram(UCVOffscreen *image, uint32_t counts[256], const UCRect *area = nullptr);

// Brightness and contrast that spread the image's grays; 1 when values were found. None are found yet.
int FilterAnalyzeContrast(UCVOffscreen *image, const UCRect *area, int32_t &outContrast, int32_t &outBrightness);

class CLayerFilterApply {
 public:
  // The record's brightness and contrast table followed by its tone curve.
  static void BuildTable(const QVLayerFilterData &record, UCLookUpTable &out);
};
