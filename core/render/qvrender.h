// The page renderer's shared steps: laying a block of a render cache onto the page cache, and the CMYK
// soft proof of a rendered pixel through two profile transforms.
//
// Page-cache pixels hold their colour composed over white with a coverage byte: 32-bit pixels are blue,
// green, red, coverage; 16-bit pixels coverage, gray.
#pragma once

#include <cstdint>

#include "common/geometry/ucrect.h"

class CIccCmm;
class UCVOffscreen;

class QVRender {
 public:
  // Source-over of one rectangle (inside one 256 x 256 block of both images, same depth) of source onto
  // destination. keepCoverage leaves the destination's coverage as it is and paints nothing where the
  // destination has no block. Partly covered source pixels are rewritten in the source.
  static void EffectCacheResolve(UCVOffscreen *destination, UCVOffscreen *source, UCRect rect, int keepCoverage);

  // Adds RGB -> CMYK to toCmyk and CMYK -> RGB to toRgb from the library's profiles and intent, and
  // begins both; 0 at the first failure (an empty or missing profile, an intent outside 0..3).
  int InitCMM(CIccCmm *toCmyk, CIccCmm *toRgb);
  // In: c0 coverage, c1 red, c2 green, c3 blue (composed over white). Out: c0 C, c1 M, c2 Y, c3 K.
  void RGBtoCMYK(CIccCmm *cmm, unsigned char &c0, unsigned char &c1, unsigned char &c2, unsigned char &c3);
  // In: c0 C, c1 M, c2 Y, c3 K. Out: c0 255, c1 red, c2 green, c3 blue.
  void CMYKtoRGB(CIccCmm *cmm, unsigned char &c0, unsigned char &c1, unsigned char &c2, unsigned char &c3);
};

// A transform result as a proof byte: clamped to 0..1, rounded half up.
inline unsigned char qvProofByte(float v) {
  if (v > 1) return 255;
  if (v < 0) return 0;
  return static_cast<unsigned char>(static_cast<int>(v * 255.0 + 0.5));
}
