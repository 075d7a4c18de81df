// The flood fills of the selection: the magic wand's region about a click, and the restriction of a
// shape selection to connected pixels. The restriction's set-up fails here, so every shape selection
// takes its plain form.
#pragma once

#include <cstdint>

#include "common/geometry/ucpoint.h"
#include "common/geometry/ucrect.h"

class CDoItemSelectArea;
class CPageView;
class CSelectArea;
class QVLayer;
class QVPageDocument;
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
  explicit CSelectWand(uint32_t fillFlags) : flags(fillFlags) {}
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

  // Gathers the reference the wand compares: the page's current layer. temporary (none: the mask itself)
  // receives the region instead of the mask. 0 when there is nothing to compare.
  int Execute(CPageView *view, QVPageDocument *page, QVLayer *maskLayer, int reserved, UCVOffscreen *temporary,
              int reserved2);
  // The region about the point (mask pixels) whose reference pixels lie within margin of the clicked
  // one, written with value (the select or deselect colour); record saves what it overwrites in the mask.
  // changed receives the region's rectangle; 1 when a region was found.
  int SelectAt(const UCPoint &point, uint32_t value, int gapWidth, double margin, int expandWidth, int opacity,
               UCRect &changed, CSelectArea *area, CDoItemSelectArea *record);

  uint32_t flags = 0;

 private:
  QVLayer *m_reference = nullptr;
  QVLayer *m_mask = nullptr;
  UCVOffscreen *m_temporary = nullptr;
};
