// What the brush code needs of the tiled image's drawing kernels, gathered in one place.
#pragma once

#include <cstdint>

#include "common/geometry/ucrect.h"

class UCVOffscreen;
class UCFastPixelMixer;
class UCVOffPixelMixer;

namespace ucbrushimage {

// One span of the cursor's row, in a combine mode, through a mask image and a dither row.
void FillSpan(UCVOffscreen *img, int x0, int x1, uint32_t colour, int mode, UCVOffscreen *mask, int maskOffsetX,
              const unsigned char *ditherRow, int level);
void CircleFill(UCVOffscreen *img, double cx, double cy, double r, UCFastPixelMixer *mixer);
void CircleFillAA(UCVOffscreen *img, double cx, double cy, double r, UCFastPixelMixer *mixer);
// Every pixel of rect in dst whose weight in alphaSrc is not 0 is recomputed from colourSrc's pixel and
// the mixer's colour.
void CompositAlpha(UCVOffscreen *dst, const UCRect &rect, UCVOffscreen *colourSrc, UCVOffscreen *alphaSrc,
                   UCVOffPixelMixer *mixer);

}  // namespace ucbrushimage
