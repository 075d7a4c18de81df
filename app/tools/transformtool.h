// The tool that is current while a free or mesh transform runs: it finds the handle under the pointer,
// shows what a drag would do, and turns drags, arrow keys, Enter and Escape into operations on the
// running transform, which owns the frame, the preview and the transform's own undo steps.
#pragma once

#include <cstdint>

#include "app/tools/tool.h"
#include "common/geometry/ucpoint.h"

class CTransform;

class CTransformTool : public CTool {
 public:
  CTransformTool();
  int HasDoubleClick() override { return 1; }
  void OnLButtonDown(const TOOL_EVENT &e) override;
  void OnLButtonDrag(const TOOL_EVENT &e) override;
  void OnLButtonUp(const TOOL_EVENT &e) override;
  void OnDoubleClick(const TOOL_EVENT &e) override;
  void OnKeyDown(const TOOL_EVENT &e) override;
  void OnKeyUp(const TOOL_EVENT &e) override;
  void SetCursor(CPageView *view, int x, int y, UCCursor &cursor) override;
  void GetIconID(CResourceID &out) override { out = CResourceID(20147, 1); }

  // The running transform, bound by it at its start; null when none runs.
  void SetTransform(CTransform *transform) { m_transform = transform; }
  CTransform *GetTransform() const { return m_transform; }
  // The handle code at a window position (0 nothing, 1 inside, 2 reference point, 3-6 corners, 7-10
  // edges, 11 + k mesh point k); tolerance in window pixels. A miss within three times a small tolerance
  // answers the handle found there and sets the rotation zone.
  int HitTest(CPageView *view, int x, int y, int tolerance);
  void RotateStep(const UCPointD &page);
  // Ends the transform as the transform pane's OK (apply 1) or Cancel button does.
  static void EndThroughPane(CPageView *view, int apply);

  // The rotation cursor for an angle in whole degrees; the resize cursor for a window direction.
  static int RotationCursorFor(int degrees);
  static int DirectionCursorFor(double dx, double dy);
  // The angle to turn by when Shift snaps the total (pane angle plus angle) to 45 degrees.
  static double SnapRotation(double paneAngle, double angle);

  int GetHandle() const { return m_handle; }
  int IsRotateZone() const { return m_rotateZone; }
  int IsNudging() const { return m_nudging; }
  // The cursor resource last chosen; 0 the standard arrow, -1 unchanged.
  int GetLastCursor() const { return m_lastCursor; }

 private:
  int HitOnce(CPageView *view, int x, int y, int tolerance);
  int ChooseCursor(CPageView *view, int x, int y);
  int Active() const;

  int32_t m_handle = 0;
  CTransform *m_transform = nullptr;
  int32_t m_aboutReference = 0;
  int32_t m_rotateZone = 0;
  double m_startX = 0, m_startY = 0;
  double m_lastX = 0, m_lastY = 0;
  double m_startAngle = 0;
  int32_t m_nudging = 0;
  int32_t m_lastCursor = 0;
  // The reference point at the press when Alt was held; scaling about it reads and updates it.
  UCPointD m_pressReference;
};
