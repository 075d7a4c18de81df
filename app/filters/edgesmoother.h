// Softening of staircase edges: where a run of like pixels in one line ends a few pixels before or after
// the matching run of the neighbouring line, half of that step is ramped between the pixel and the value
// just outside the run. A row pass and a column pass write two work planes, which are then merged into
// the image. The layer form works on 8-bit layers against empty pixels; the image form takes 8- and
// 32-bit images, strips of 256 lines, progress, abort and an optional 1- or 8-bit mask.
#pragma once

#include <cstdint>

#include "common/geometry/ucrect.h"

class QVLayer;
class UCAbort;
class UCProgressBar;
class UCVOffscreen;

class CLayerEdgeSmoother {
 public:
  CLayerEdgeSmoother();

  // An empty rectangle smooths the whole layer, any other one grown by a pixel within the layer. 1 when
  // both passes and the merge ran; 0 with the layer unchanged when the work memory cannot be had, for a
  // layer that is not 8-bit, and for one 40000 pixels or more across or down.
  int Smooth(QVLayer *layer, const UCRect &rect);

  int32_t splitThreshold = 42;
  int32_t matchThreshold = 64;
  // 1 during the row pass, 2 during the column pass.
  int32_t passKind = 0;
  uint8_t backgroundValue = 0;
};

class COffscreenEdgeSmoother {
 public:
  COffscreenEdgeSmoother();
  ~COffscreenEdgeSmoother();
  COffscreenEdgeSmoother(const COffscreenEdgeSmoother &) = delete;
  COffscreenEdgeSmoother &operator=(const COffscreenEdgeSmoother &) = delete;

  // 0 for images under 8 bits, when the work memory cannot be had and when a pass was aborted (the image
  // is then unchanged); 1 for an area narrower or lower than 2 pixels (nothing done) and after the merge,
  // also one aborted part way. The mask, 1- or 8-bit over the image's pixels, limits and weights the merge.
  int Smooth(UCVOffscreen *image, const UCRect &rect, UCVOffscreen *mask);

  // Pixels as they lie in memory: 8-bit densities, or 32-bit blue, green, red, alpha from the low byte.
  static int ColorsDiffer8(uint8_t a, uint8_t b);
  static int ColorsDiffer32(uint32_t a, uint32_t b, int threshold);
  // The merged pixel of source s and work values a and b, background a and b leaving s.
  static uint32_t MergeColor(uint32_t s, uint32_t a, uint32_t b);

  UCProgressBar *progressBar = nullptr;
  UCAbort *abort = nullptr;
  int32_t bitCount = 32;
  UCRect area{0, 0, 0, 0};
};
