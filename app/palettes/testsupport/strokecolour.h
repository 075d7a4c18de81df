// The colour a 32-bit layer was drawn in: of its fully covered pixels (a stroke's edge mixes its colour
// with the empty layer), the colour the most hold, as 0xRRGGBB.
#pragma once

#include <cstdint>
#include <map>

#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "core/layers/qvlayer.h"

inline uint32_t QvStrokeColour(QVLayer *layer, int &inked) {
  std::map<uint32_t, int> counts;
  UCVOffscreen *image = layer->GetOffscreenImage();
  inked = 0;
  if (!image) return 0;
  UCVOffscreenAutoLock lock(image, 0);
  for (int y = 0; y < image->GetHeight(); ++y)
    for (int x = 0; x < image->GetWidth();) {
      int count = 0;
      const unsigned char *p = image->GetSpan(x, y, count);
      if (count <= 0) break;
      for (int k = 0; p && k < count; ++k) {
        const unsigned char *px = p + 4 * k;
        if (px[3] == 255) ++counts[uint32_t(px[2]) << 16 | uint32_t(px[1]) << 8 | px[0]];
      }
      x += count;
    }
  uint32_t best = 0;
  for (const auto &[colour, n] : counts)
    if (n > inked) inked = n, best = colour;
  return best;
}
