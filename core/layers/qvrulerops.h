// What the Ruler menu's clipboard and alignment commands read and change on any layer with ruler data:
// its objects counted, copied, added and deleted, and the vanishing points of perspective rulers.
#pragma once

#include <cstdint>

#include "common/geometry/ucrect.h"

class QVLayer;
class QVPageDocument;
class QVPageView;
class QVRulerObject;
class UCVOffscreen;

// A vanishing point as the alignment reads it.
struct QVVANISHPOINTINFO {
  int32_t type = 0;
  int32_t selected = 0;
  int32_t snap = 0;
  int32_t lock = 0;
  int32_t guideFirstSelected = 0;  // some guide record has its first point selected
};

class QVRulerOps {
 public:
  // The objects of the layer's live ruler data (none for a layer without).
  static int GetRulerCount(QVLayer *layer);
  static QVRulerObject *GetRulerObject(QVLayer *layer, int index);
  static int GetSelectedRulerCount(QVLayer *layer);
  // A copy the caller owns; adding hands the object to the layer (0, and the object deleted, for a layer
  // without ruler data); deleting removes it from the layer and deletes it.
  static QVRulerObject *Clone(const QVRulerObject *ruler);
  static int AddRulerObject(QVLayer *layer, QVRulerObject *ruler);
  static int DeleteRulerObject(QVLayer *layer, QVRulerObject *ruler);

  // Vanishing point 0..2 of a vanishing-point ruler; 0 when it has none at the index.
  static int GetVanishPointInfo(QVRulerObject *ruler, QVVANISHPOINTINFO &out, int index);
};
