// What pages need of the older vector layer (kind word 0x201): its data base, moved and trimmed in the
// older engine's units of 1/4800 inch. The older layer class implements it.
#pragma once

#include <cstdint>

#include "common/geometry/ucpoint.h"
#include "common/geometry/ucrect.h"

class QVLegacyVectorData {
 public:
  virtual ~QVLegacyVectorData() = default;
  // Moves every stored packet by the point and rebuilds the search tree over the layer's area.
  virtual void MoveDB(const UCPoint &point) = 0;
  // Deletes every packet found in the rectangle.
  virtual void DelPacket(const UCRect &rect) = 0;
  // The rectangle grown by the packet's line width on every side.
  virtual void InflateRectPacket(int32_t packet, UCRect &rect) = 0;
};
