/*
 * Applies one rule to both axes: with dx 30, a control from 10 to 110 anchored only at the right
 * moves to 40 and 140.
 */
#include "app/dialogs/resizedlgbase.h"

RECT ucwAnchoredRect(const RECT &start, int dx, int dy, uint32_t anchors) {
  RECT r = start;
  auto axis = [](LONG &nearEdge, LONG &farEdge, int delta, bool atNear, bool atFar) {
    if (atNear && atFar) {
      farEdge += delta;
    } else if (!atNear) {
      farEdge += delta;
      if (atFar) nearEdge += delta;
    }
  };
  axis(r.left, r.right, dx, anchors & RESIZE_LEFT, anchors & RESIZE_RIGHT);
  axis(r.top, r.bottom, dy, anchors & RESIZE_TOP, anchors & RESIZE_BOTTOM);
  return r;
}
