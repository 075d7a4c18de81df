// Writing one resampled value: 8-bit values merge by darkening, colour values go under the pixel. The
// choice of the resamplers' kernel forms.
#pragma once

#include "common/image/ucvoffscreen.h"

namespace ucvresample {

// Whether the resampling kernels take their AVX2 forms: where the processor has them, unless a test
// turned them off to check the plain forms against them.
bool WideKernels();
void SetWideKernels(bool on);

// The 8-bit merge of a new value v over d; a v of 0 keeps d.
inline unsigned char Merge8(unsigned d, unsigned v) {
  if (v == 0) return static_cast<unsigned char>(d);
  return static_cast<unsigned char>(255 - ((255 - d) * (255 - v)) / 255);
}

inline void PutByte(UCVOffscreen *dst, unsigned v, int merge) {
  if (merge) {
    if (v) dst->Set8BitColor(Merge8(dst->Get8BitColor(), v));
  } else {
    dst->Set8BitColor(static_cast<unsigned char>(v));
  }
}

inline void PutColour(UCVOffscreen *dst, uint32_t c, int merge) {
  if (merge)
    dst->AlphaMergePixel(c, dst->Get32BitColor());
  else
    dst->Set32BitColor(c);
}

}  // namespace ucvresample
