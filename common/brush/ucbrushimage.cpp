/*
 * Forwards each call unchanged to the ucvdraw kernels, so the brush code does not depend on the
 * drawing header itself.
 */
#include "common/brush/ucbrushimage_p.h"

#include "common/image/ucvoffscreendraw_p.h"

namespace ucbrushimage {

void FillSpan(UCVOffscreen *img, int x0, int x1, uint32_t colour, int mode, UCVOffscreen *mask, int maskOffsetX,
              const unsigned char *ditherRow, int level) {
  ucvdraw::FillLineRowForPolygon(img, x0, x1, colour, mode, mask, maskOffsetX, ditherRow, level);
}

void CircleFill(UCVOffscreen *img, double cx, double cy, double r, UCFastPixelMixer *mixer) {
  ucvdraw::CircleFill(img, cx, cy, r, mixer, nullptr);
}

void CircleFillAA(UCVOffscreen *img, double cx, double cy, double r, UCFastPixelMixer *mixer) {
  ucvdraw::CircleFillAA(img, cx, cy, r, mixer, nullptr);
}

// rect gives both the destination and the source origin, so the three images share one coordinate
// system: (10, 20, 30, 50) reads and writes 20 x 30 pixels from (10, 20).
void CompositAlpha(UCVOffscreen *dst, const UCRect &rect, UCVOffscreen *colourSrc, UCVOffscreen *alphaSrc,
                   UCVOffPixelMixer *mixer) {
  ucvdraw::CompositAlpha(dst, rect.left, rect.top, rect.Width(), rect.Height(), colourSrc, alphaSrc, rect.left,
                         rect.top, mixer);
}

}  // namespace ucbrushimage
