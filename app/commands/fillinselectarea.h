// Fills the selected pixels of a layer, or those outside the selection, with one value.
#pragma once

#include <cstdint>

#include "common/geometry/ucrect.h"

class CSelectArea;
class QVLayer;

class CFillInSelectArea {
 public:
  // Writes value into the layer image (distortion 1: the tone layer's distortion map) where the
  // selection is (outside 0) or is not (outside 1); changed receives the rectangle of pixels that took a
  // new value, in layer pixels. Non-zero when anything changed; 0 without a selection, and for the outside
  // of a whole-page selection.
  static int Fill(QVLayer *layer, CSelectArea *area, uint32_t value, int reserved, int outside, UCRect &changed,
                  int distortion);
};
