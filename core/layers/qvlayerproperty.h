// One layer property preset: what a new layer of a user-interface kind starts with. The blend mode
// travels with a layer's properties but is never stored in the settings.
#pragma once

#include <cstdint>

#include "common/string/ucstring.h"

struct _LAYER_PROP {
  UCString name;
  double resolution = 0;  // a nominal class: 150, 300, 600 or 1200
  int32_t bitCount = 0;
  int32_t opacity = 0;  // percent
  int32_t colorize = 0;
  uint32_t mainColor = 0;
  uint32_t subColor = 0;
  uint32_t paletteColor = 0;
  uint32_t maskColor = 0;
  int32_t maskOpacity = 0;  // percent
  int32_t lock = 0;
  int32_t visibleMaskArea = 0;
  int32_t layerizeRuler = 0;
  int32_t invisibleRuler = 0;
  uint32_t monoTraceType = 0;
  int32_t threshold = 0;
  uint32_t printability = 0;
  uint32_t blendMode = 0;
};

// The kinds that have a preset, in the order of the preset table; ended by -1.
extern const int kQVPresetLayerKinds[31];
