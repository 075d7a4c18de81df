// Plain per-pixel references of the display kernels for the tests: every destination pixel is computed on
// its own from the rules, with ordinary division and floating-point un-compositing.
#pragma once

#include <cstdint>
#include <vector>

#include "core/render/qvrenderparam.h"
#include "platform/ulw/ulwtypes.h"

namespace kref {

// zoom 0: enlarged by m, rect in destination pixels, src at the source pixel under (left, top), srcX its
// x; zoom 1: 1:1; 2..32: reduced, rect in source pixels.
struct Geo {
  int zoom;
  int m;
  RECT r;
  int srcX;
};

// Everything besides geometry and opacity that some kernel takes.
struct Extra {
  uint32_t color1 = 0, color2 = 0;
  int threshold = 127;
  const _QVLRENDERPARAM *param = nullptr;
  const uint32_t *ramp = nullptr;
  const uint8_t *tables[3] = {nullptr, nullptr, nullptr};
  uint32_t strength = 0;
  int cell = 8, phaseX = 0, phaseY = 0;
  int blendMode = 0;
};

enum class Kind {
  k1bit,
  k2bit,
  k8bit,
  kThreshold,
  kDither,
  k16bit,
  k24bit,
  k32bit,
  kLookup,
  kReverse,
  kMask,
  kMosaic,
};

void DestSize(const Geo &g, int &w, int &h);

// Renders kind into dst (gray: 2-byte pixels; else 4-byte colour pixels).
void Render(Kind kind, bool gray, const Geo &g, int opacity, uint8_t *dst, int ds, const uint8_t *src, int ss,
            const Extra &x, bool keep);

}  // namespace kref
