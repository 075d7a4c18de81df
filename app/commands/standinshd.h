// The threshold conversion of the image filters as far as the layer conversion uses it, until the
// filter subsystem brings its own: one layer's pixels turned to a 1- or 2-bit layer by a threshold,
// with its progress calls.
#pragma once

#include <cstdint>

class QVLayer;

// The "FilterSHD" settings.
class CFilterSHDDlgData {
 public:
  void Load();
  double resolution = 600.0;
  int32_t threshold = 0;
  int32_t thresholdSize = 127;
};

class CFilterSHD {
 public:
  static void BeginProgress(int total);
  static void EndProgress();
  // A new layer of the source's kind at the resolution and depth: opaque where the gray value of the
  // source is below thresholdSize. The caller owns it.
  static QVLayer *Execute(QVLayer *source, double resolution, int depth, int threshold, int thresholdSize);
  // The progress calls seen so far: begins, ends and the last total.
  static int progressBegun;
  static int progressEnded;
  static int progressTotal;
};
