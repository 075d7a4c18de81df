// The drawing settings a raster layer hands to the 8-bit colour display kernels.
#pragma once

#include <cstdint>

#include "core/render/qvclut.h"

struct _QVLRENDERPARAM {
  uint16_t kind;            // bit 1 (value 2): each pixel takes its colour from the colour table
  uint8_t alpha;            // layer opacity - 1
  uint32_t color1;          // single-colour mode: the colour drawn
  uint32_t color2;          // the layer's second colour (not read by the kernels)
  const _QVCLUT *colorLUT;  // 256 entries indexed by the source value
};
