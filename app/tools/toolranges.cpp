/*
 * Builds a single set of limits and defaults on the first request and hands the same constant
 * object to later callers. Lengths go through a helper that fixes their unit and resolution, while
 * the other settings are plain integer or double ranges.
 */
#include "app/tools/toolranges.h"

namespace {

// The arguments run maximum, minimum, default, as in the IntRange and DoubleRange rows below. For
// example, mm(5, 0.03, 0.2) allows 0.03 to 5 mm and starts at 0.2.
QVLengthRange mm(double max, double min, double def) {
  QVLengthRange r;
  r.SetRangeAll(600, 2, max, min, def);
  return r;
}

TOOLVALUERANGES build() {
  TOOLVALUERANGES r;
  r.floodExpand = mm(1, -1, 0.2);
  r.floodCloseGap = mm(1, 0, 0.2);
  r.floodColorMargin = DoubleRange(100, 0, 10);
  r.jointWidth = mm(5, 0.03, 0.2);
  r.cutIntervalHorz = mm(20, 0, 2);
  r.cutIntervalVert = mm(20, 0, 5);
  r.cutLineWidth = mm(5, 0, 0.7);
  r.brushSize = mm(10, 0.03, 0.5);
  r.brushSizeCustom = mm(99.99, 0.1, 3);
  r.brushSizeMinimum = IntRange(100, 0, 0);
  r.hardness = IntRange(100, 1, 100);
  r.hardnessMinimum = IntRange(100, 0, 0);
  r.inOutDrawLine = mm(99.99, 0, 5);
  r.samplingLevel = DoubleRange(20, 0.1, 4);
  r.trueCircleRate = IntRange(100, 1, 100);
  r.trueCircleRateMinimum = IntRange(100, 0, 0);
  r.headOrientation = DoubleRange(360, 0, 0);
  r.headOrientationRange = DoubleRange(180, 0, 180);
  r.headOrientationStep = DoubleRange(90, 0.1, 3);
  r.strokeInterval = mm(100, 0, 5);
  r.strokeIntervalPercent = IntRange(1000, 1, 25);
  r.strokeIntervalMinimum = IntRange(100, 0, 0);
  r.colorOpacity = IntRange(100, 1, 100);
  r.colorOpacityMinimum = IntRange(100, 0, 0);
  r.spraySize = mm(99.99, 1, 10);
  r.spraySizeMinimum = IntRange(100, 0, 0);
  r.density = IntRange(16, 1, 4);
  r.densityMinimum = IntRange(100, 0, 0);
  r.guideSnapRulerInterval = mm(10, 0.1, 2);
  r.effectSize = mm(10, 0.1, 1);
  r.colorPickRound = mm(1, 0, 0.2);
  r.frickerReduction = IntRange(20, 0, 6);
  return r;
}

}  // namespace

// The local static is filled on the first call, so the returned reference stays valid for callers
// to keep.
const TOOLVALUERANGES &GetToolValueRanges() {
  static const TOOLVALUERANGES ranges = build();
  return ranges;
}
