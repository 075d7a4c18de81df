// The page's selection as the core library sees it: up to two mask layers (index 0 and 1). The host's
// selection implements it; a null pointer means no selection, and so does an empty GetRect (0).
#pragma once

#include "common/geometry/ucrect.h"

class QVLayer;
class UCVOffscreen;

class QVSelectArea {
 public:
  QVSelectArea() = default;
  QVSelectArea(const QVSelectArea &) = default;
  QVSelectArea &operator=(const QVSelectArea &) = default;
  virtual ~QVSelectArea() {}

  virtual QVLayer *GetLayer(int index) = 0;
  // The mask image; its pixels mark the selected area.
  virtual UCVOffscreen *GetOffscreen(int index) = 0;
  // Page coordinates; non-zero when not empty.
  virtual int GetRect(UCRect &out, int index) = 0;
  // The offset of mask 0 on the page.
  virtual void GetOffset(UCPoint &out) = 0;
};

// The selection a filter or an intersection limits itself to: none when its rectangle is empty.
inline QVSelectArea *qvEffectiveSelection(QVSelectArea *area) {
  UCRect r;
  return area && area->GetRect(r, 0) ? area : nullptr;
}
