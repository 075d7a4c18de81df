// The gap closer of vector layers: each joint becomes a new straight stroke of the layer.
#pragma once

#include "core/vector/qvvectorrjl.h"

class QVVec4VJL : public QVVectorRJL {
 public:
  // Stroke flags of the joints: plain, and on layers below 8 bits or of 16 bits in white or not.
  static constexpr unsigned kFlags = 1025, kFlagsLowWhite = 1537, kFlagsLow = 1281;

  static unsigned StrokeFlags(int bitCount, uint32_t color);

 protected:
  // out receives the changed rectangle in 1/16 layer pixel. Layers without strokes go to the raster form.
  int DrawConnectLine(QVLayer *layer, const UCRect &rect, uint32_t color, int lineWidth, UCRect &out,
                      UCVOffscreen *mask) override;
};
