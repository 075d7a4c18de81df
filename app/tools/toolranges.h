// The fixed range of every numeric tool setting: upper limit, lower limit and default. Lengths are in
// millimetres at 600 dpi. Built once, never changed.
#pragma once

#include "core/documents/qvlengthrange.h"

struct TOOLVALUERANGES {
  QVLengthRange floodExpand;
  QVLengthRange floodCloseGap;
  DoubleRange floodColorMargin;
  QVLengthRange jointWidth;
  QVLengthRange cutIntervalHorz;
  QVLengthRange cutIntervalVert;
  QVLengthRange cutLineWidth;
  QVLengthRange brushSize;        // pen, pencil, magic pen, eraser and shape blocks
  QVLengthRange brushSizeCustom;  // the custom brush
  IntRange brushSizeMinimum;
  IntRange hardness;
  IntRange hardnessMinimum;
  QVLengthRange inOutDrawLine;
  DoubleRange samplingLevel;
  IntRange trueCircleRate;
  IntRange trueCircleRateMinimum;
  DoubleRange headOrientation;
  DoubleRange headOrientationRange;
  DoubleRange headOrientationStep;
  QVLengthRange strokeInterval;
  IntRange strokeIntervalPercent;
  IntRange strokeIntervalMinimum;
  IntRange colorOpacity;
  IntRange colorOpacityMinimum;
  QVLengthRange spraySize;
  IntRange spraySizeMinimum;
  IntRange density;
  IntRange densityMinimum;
  QVLengthRange guideSnapRulerInterval;
  QVLengthRange effectSize;
  QVLengthRange colorPickRound;
  IntRange frickerReduction;  // the preference "PrefToolFrickerReduction"
};

const TOOLVALUERANGES &GetToolValueRanges();
