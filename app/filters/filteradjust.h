// The tone filters the filter dialogs drive: levels, posterize and the tone curve each build one
// look-up table and apply it in a single step from the untouched pixels into the current layer.
#pragma once

#include <cstdint>

#include "app/filters/filtercontrast.h"
#include "app/filters/filterdlgdata.h"
#include "app/filters/layerfilterapply.h"
#include "app/view/filtersmartdraw.h"
#include "common/geometry/ucrect.h"

// Up to 32 (input, output) points of a curve, each value 0..255; never set it is all zero.
struct ToneCurveRecord {
  int32_t count = 0;
  int32_t points[32][2] = {};
};
static_assert(sizeof(ToneCurveRecord) == 260);

class CFilterLevel : public CFilterSmartDraw {
 public:
  CFilterLevel() { levelTable.Create(1); }
  ~CFilterLevel() override;
  int Start() override;
  int Step(int checkAbort) override;
  int Finish() override;
  void RecordUndo() override;

  // Only the six level values reach the table; the handle positions ride along for the dialog.
  FILTER_LEVEL_BLOCK levelParameters;
  UCLookUpTable levelTable;
  CFilterTablePass pass;
};

class CFilterPosterize : public CFilterSmartDraw {
 public:
  ~CFilterPosterize() override;
  int Start() override;
  int Step(int checkAbort) override;
  int Finish() override;
  void RecordUndo() override;

  // Clamped to 2..20 when the table is built.
  int32_t levels = 0;
  CFilterTablePass pass;
};

class CFilterToneCurve : public CFilterSmartDraw {
 public:
  CFilterToneCurve() { curveTable.Create(1); }
  ~CFilterToneCurve() override;
  int Start() override;
  int Step(int checkAbort) override;
  int Finish() override;
  void RecordUndo() override;
  // The owner's points (at most 32 kept) and the curve's 256 outputs, before a Restart.
  void SetCurve(int32_t count, const int32_t (*from)[2], const UCLookUpTable &values);

  ToneCurveRecord curveRecord;
  UCLookUpTable curveTable;
  CFilterTablePass pass;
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
