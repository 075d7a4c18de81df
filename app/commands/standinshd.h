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
  // The threshold choice; every choice compares with thresholdSize for now.
  int32_t threshold = 0;
  int32_t thresholdSize = 127;
};

class CFilterSHD {
 public:
  // Opens the progress display with total steps; Execute moves it on as it goes.
  static void BeginProgress(int total);
  static void EndProgress();
  // A new raster layer (not inserted) at the resolution and depth (1 or 2), over the source's area:
  // black where the source's lightness over white, resampled bilinearly, is below thresholdSize; at
  // 2 bits, white where the source is opaque but lighter. Sources that are not plain raster layers
  // are flattened first. The caller owns the layer; throws on failure and on another depth.
  static QVLayer *Execute(QVLayer *source, double resolution, int depth, int threshold, int thresholdSize);
};
