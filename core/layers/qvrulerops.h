// The ruler operations the Ruler menu calls, until the panel-frame and ruler classes replace them. They
// work on a layer's live ruler data: the counts and selections are read from it, objects are copied,
// added and deleted in it, and two closed panels merge into the convex hull of their corners. What
// needs the rest of the ruler geometry (point deletion and alignment) answers what was set for the
// layer (everything 0 until set).
#pragma once

#include <cstdint>

#include "common/geometry/ucrect.h"

class QVLayer;
class QVPageDocument;
class QVPageView;
class QVRulerObject;
class UCVOffscreen;

// What a layer answers until the ruler classes compute it.
struct QVRULEROPSANSWERS {
  int32_t canDeletePoint = 0;
  int32_t deletePoint = 1;  // DeleteRulerPoint: 0 when it refused
  int32_t vertAlign = 0;    // VertRulerLine and HorzRulerLine: 1 when they aligned something
  int32_t horzAlign = 0;
};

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
  // The answers of the layer, kept by layer id; Reset forgets every layer's and the call counts.
  static QVRULEROPSANSWERS &Answers(const QVLayer *layer);
  static void Reset();
  static int CallCount(const char *operation);

  // The objects of the layer's live ruler data (none for a layer without).
  static int GetRulerCount(QVLayer *layer);
  static QVRulerObject *GetRulerObject(QVLayer *layer, int index);
  static int GetSelectedRulerCount(QVLayer *layer);
  static int GetSelectedLineCount(QVLayer *layer);
  static int GetSelectedVertexCount(QVLayer *layer);
  // Some object whose vertices are all selected carries a bound handle.
  static int IsExistAllSelectedBoundHandle(QVLayer *layer);
  // A copy the caller owns; adding hands the object to the layer (0, and the object deleted, for a layer
  // without ruler data); deleting removes it from the layer and deletes it.
  static QVRulerObject *Clone(const QVRulerObject *ruler);
  static int AddRulerObject(QVLayer *layer, QVRulerObject *ruler);
  static int DeleteRulerObject(QVLayer *layer, QVRulerObject *ruler);

  static int CanDeleteRulerPoint(QVLayer *layer) { return Answers(layer).canDeletePoint; }
  static int DeleteRulerPoint(QVLayer *layer, QVPageView *view);
  static int VertRulerLine(QVLayer *layer, QVPageView *view);
  static int HorzRulerLine(QVLayer *layer, QVPageView *view);
  // Counts the (selected) rulers failing one of the asked tests.
  // Replaces the layer's two selected rulers by their merge, added last; 1 when it did.
  static int FrameLineMerge(QVLayer *layer);
  // A new closed ruler (the caller owns it) around both closed rulers' corners, with the first one's line
  // settings; null when either is missing, open or has fewer than three vertices.
  static QVRulerObject *FrameLineMergeMain(const QVRulerObject *a, const QVRulerObject *b);
  // Vanishing point 0..2 of a vanishing-point ruler; 0 when it has none at the index.
  static int GetVanishPointInfo(QVRulerObject *ruler, QVVANISHPOINTINFO &out, int index);
};
