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
