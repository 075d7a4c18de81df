// What the selection, shape and filter tools share while a person draws a shape: the rotation phase of
// a box, and the view a polyline follows while it collects points (Space held scrolls it, the zoom keys
// and the wheel zoom it).
#pragma once

#include <cstdint>

#include "common/geometry/ucpoint.h"

class CPageView;
class CShapeFaceOp;
class CShapeLineOp;
class CShapeOpParam;
class CTool;
struct TOOL_EVENT;

// Turns the box with the pointer in the rotation phase. Nothing turns until the pointer has turned it
// past the start angle (pending is cleared then); the lock's step holds while Shift is down or the lock
// is set.
void TrackShapeRotation(CShapeFaceOp &op, const TOOL_EVENT &e, int &pending, const CShapeOpParam *param);

// Hands a wheel turn on to the view as the page view gave it to the tool: notches in the colour word,
// Ctrl in the sub-colour, Shift in the key, Alt and the vertical flag in the packet.
void PassWheelToView(const TOOL_EVENT &e);

class CPolylineViewFollow {
 public:
  int IsScrolling() const { return m_scrolling; }
  void Stop() { m_scrolling = 0; }
  // Reads Space at a pointer move; answers 1 while it is held.
  int ReadScrollKey();
  void Press(const UCPoint &window) { m_scrollPoint = window; }
  // Scrolls the view by the pointer's way since the last press or drag and draws the op again.
  void Drag(CPageView *view, const UCPoint &window, CShapeLineOp &op);
  // 1 when the command was a zoom step taken while collecting into a captured view.
  int ZoomCommand(CShapeLineOp *op, int collecting, uint32_t id);
  void Wheel(const TOOL_EVENT &e, int collecting);
  // 1 once after a zoom: the op's feedback must be drawn again at the new scale.
  int TakeViewChange(const TOOL_EVENT &e, const CShapeLineOp *op);

 private:
  int m_scrolling = 0;
  UCPoint m_scrollPoint;
  int m_viewChanged = 0;
};

// The rubber band from the last point to the pointer, caught by the first point, with auto-scroll at
// the view's edges and the navigator's readout of the segment.
void TrackPolylinePointer(CTool &tool, CShapeLineOp &op, const TOOL_EVENT &e);
