// The Ctrl+Alt brush-size drag: the current tool's brush outline stays at a fixed centre while the
// pointer's distance from it sets the brush size.
#pragma once

#include <cstdint>

#include "common/length/uclength.h"
#include "core/documents/qvlengthrange.h"
#include "platform/ulw/ulwtypes.h"

class CGdiBrushCursorDraw;
class CPageView;
class CTool;

class CSpecialOp {
 public:
  CSpecialOp() = default;
  CSpecialOp(const CSpecialOp &) = delete;
  CSpecialOp &operator=(const CSpecialOp &) = delete;
  virtual ~CSpecialOp();

  // 1 when the drag started: the tool describes a brush with a size.
  int Begin(int mode, CPageView *view, CTool *tool, POINT point, uint32_t drawerValue);
  void Drag(POINT point);
  // Ends a running drag released at the point; nothing while idle.
  void End(POINT point);
  // Ends a running drag; the stored drag direction keeps its value.
  void Abort();
  // Half the new size for a pointer distance, in the size's unit, at most half the range's maximum.
  double DistanceToSize(double distance) const;

  POINT centre{0, 0};
  CPageView *view = nullptr;
  // 0 idle, 1 drag in progress.
  int32_t mode = 0;
  // 1: the size is measured in screen pixels, whatever the view's scale.
  int32_t screenSize = 0;
  double reserved = 0;
  CGdiBrushCursorDraw *cursorDraw = nullptr;
  CTool *tool = nullptr;
  UCLength *size = nullptr;
  UCLength startSize;
  QVLengthRange range;
  int32_t notifyValue = 0;
  POINT lastDrawn{-1, -1};
  int32_t firstDrag = 0;

 private:
  void Finish(POINT point, int storeDirection);
  void Clear();
  double PageResolution() const;
  double LayerResolution() const;
  double ViewScale() const;
  // Half the range's maximum in the units DistanceToSize answers in.
  double HalfMaximum() const;
};
