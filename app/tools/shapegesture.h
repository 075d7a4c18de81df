// What the selection, shape and filter tools share while a person draws a shape: the box tools' op and
// rotation phase, and the view a polyline follows while it collects points (Space held scrolls it, the
// zoom keys and the wheel zoom it).
#pragma once

#include <cstdint>
#include <memory>

#include "app/tools/shapeop.h"
#include "app/tools/tool.h"
#include "app/tools/toolevent.h"
#include "common/geometry/ucpoint.h"

class CPageView;
class CShapeOpParam;

// The view's window point of a page point; the page point itself without a view.
UCPoint ShapeWindowPoint(CPageView *view, const UCPoint &page);
// Ends the snapping the pen's op keeps for a line shape.
void EndShapeSnap();

// Turns the box with the pointer in the rotation phase. Nothing turns until the pointer has turned it
// past the start angle (pending is cleared then); the lock's step holds while Shift is down or the lock
// is set.
void TrackShapeRotation(CShapeFaceOp &op, const TOOL_EVENT &e, int &pending, const CShapeOpParam *param);

// The end point of a box drag: held to the options' ratio with Shift or the ratio lock (not in
// perspective), else snapped as the start point was.
void FaceEndPoint(CShapeFaceOp &op, UCPoint &out, const TOOL_EVENT &e, const CShapeOpParam *options);

// Removes the turned box's feedback, releases the view and resets the op, unless the op's target has gone.
void DropTurnedFace(CShapeFaceOp &op, CPageView *view);

// A box tool over its family's base: the box op, made at first use with the tool's kind (0 rectangle,
// 1 ellipse, 2 polygon), and the rotation phase that may follow the drag. A click in that phase applies
// the turned box and swallows the rest of its gesture; a right click drops the box.
template <class Base>
class CFaceGestureTool : public Base {
 public:
  using Base::Base;

  void Initialize() override {
    if (!m_op) {
      m_op = std::make_unique<CShapeFaceOp>();
      m_op->kind = m_faceKind;
    }
  }
  void Terminate() override { m_op.reset(); }
  int IsIdle() override { return this->CTool::IsIdle() && !m_rotating && !m_swallowGesture; }
  void OnRButtonDown(const TOOL_EVENT &e) override {
    if (!m_rotating) return;
    m_rotating = m_rotationPending = 0;
    DropTurnedFace(*m_op, e.view);
  }

  CShapeFaceOp *GetOp() const { return m_op.get(); }
  int IsRotating() const { return m_rotating; }

 protected:
  // Ends the rotation phase at a click: 1 when the turned box is to be applied.
  int TakeRotationClick(CPageView *view) {
    m_rotating = m_rotationPending = 0;
    if (!m_op->IsTargetValid(view)) return 0;
    m_op->DrawRotated(view, m_op->GetRotation(), 1);
    m_swallowGesture = 1;
    return 1;
  }

  // The block's box options; null without a block.
  virtual const CShapeOpParam *FaceOptions() const = 0;
  void EndPointOf(UCPoint &out, const TOOL_EVENT &e) { FaceEndPoint(*m_op, out, e, FaceOptions()); }

  int m_faceKind = 0;
  std::unique_ptr<CShapeFaceOp> m_op;
  int m_rotating = 0;
  int m_rotationPending = 0;
  int m_swallowGesture = 0;
};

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
