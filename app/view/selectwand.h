// The flood fill that restricts a shape selection to connected pixels. Its set-up fails here, so every
// shape selection takes its plain form.
#pragma once

#include <cstdint>

#include "common/geometry/ucrect.h"

class CPageView;
class UCVOffscreen;

// What the selection tools hand over for a wand restriction.
struct CSelectWandParams {
  uint32_t flags = 0;
  int32_t lengths[2] = {0, 0};
  int32_t lengthSet[2] = {0, 0};
};

class CSelectWand {
 public:
  CSelectWand() = default;
  CSelectWand(const CSelectWand &) = delete;
  CSelectWand &operator=(const CSelectWand &) = delete;
  virtual ~CSelectWand() = default;

  // 0: the fill cannot run.
  virtual int Setup(CPageView *view, uint32_t flags, const int32_t *lengths) {
    (void)view;
    (void)flags;
    (void)lengths;
    return 0;
  }
  // Fills target within the shape; 1 when something was filled.
  virtual int Fill(UCVOffscreen *target, UCVOffscreen *shape, const UCRect &shapeRect, uint32_t colour) {
    (void)target;
    (void)shape;
    (void)shapeRect;
    (void)colour;
    return 0;
  }
};
