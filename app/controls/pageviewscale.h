// What the zoom popup needs of a page view: its display scale (1.0 is 100 %), asked and set.
#pragma once

#include "platform/win/windows.h"

class CPageViewScale {
 public:
  virtual double GetScale() const = 0;
  // Without a fixed point the view keeps its centre.
  virtual void SetScale(double scale, const POINT *fixedPoint) = 0;

 protected:
  ~CPageViewScale() = default;
};
