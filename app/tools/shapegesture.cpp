#include "app/tools/shapegesture.h"

#include "app/tools/brushparam.h"
#include "app/tools/navigatorredraw.h"
#include "app/tools/penop.h"
#include "app/tools/shapeop.h"
#include "app/tools/snap.h"
#include "app/tools/tool.h"
#include "app/tools/toolevent.h"
#include "app/view/pageview.h"
#include "platform/ulw/ulhooks.h"
#include "platform/win/winmsg.h"

UCPoint ShapeWindowPoint(CPageView *view, const UCPoint &page) {
  UCPoint w = page;
  if (view) view->PageToWindowPoint(w, page.x, page.y);
  return w;
}

void EndShapeSnap() {
  UCPoint unused;
  if (CPenOp *pen = GetPenOp(0)) pen->GetSnap().End(unused);
}

void TrackShapeRotation(CShapeFaceOp &op, const TOOL_EVENT &e, int &pending, const CShapeOpParam *param) {
  if (pending) {
    if (!op.IsRotationStarted(e.page.x, e.page.y)) return;
    pending = 0;
  }
  const int step = param && (ulGetKeyState(VK_SHIFT) || param->m_angleLock) ? param->m_angleLockStep : 0;
  op.DrawRotated(e.view, op.CalcRotation(e.page.x, e.page.y, step), 0);
}

void FaceEndPoint(CShapeFaceOp &op, UCPoint &out, const TOOL_EVENT &e, const CShapeOpParam *options) {
  out = e.page;
  if (options && !op.IsPerspectiveActive() && (ulGetKeyState(VK_SHIFT) || options->m_rateLock))
    op.ConstrainRatio(out, e.view, e.page, options->m_horzRate, options->m_vertRate);
  else
    op.SnapPoint(out);
}

void DropTurnedFace(CShapeFaceOp &op, CPageView *view) {
  if (!op.IsTargetValid(view)) return;
  op.DrawRotated(view, op.GetRotation(), 1);
  CTool::ReleaseCapture(view);
  op.Reset();
}

void PassWheelToView(const TOOL_EVENT &e) {
  const int notches = static_cast<int32_t>(e.color);
  if (!e.view || notches == 0) return;
  POINT at{e.window.x, e.window.y};
  e.view->OnWheel(at, notches, static_cast<int>(e.subColor), static_cast<int>(e.key), e.packet.x, e.packet.y);
}

int CPolylineViewFollow::ReadScrollKey() {
  m_scrolling = ulGetKeyState(VK_SPACE) ? 1 : 0;
  return m_scrolling;
}

void CPolylineViewFollow::Drag(CPageView *view, const UCPoint &window, CShapeLineOp &op) {
  if (!view) return;
  const int dx = m_scrollPoint.x - window.x, dy = m_scrollPoint.y - window.y;
  if (!dx && !dy) return;
  view->ScrollBy(dx, dy, 1, 1);
  m_scrollPoint = window;
  op.Redraw(view);
}

int CPolylineViewFollow::ZoomCommand(CShapeLineOp *op, int collecting, uint32_t id) {
  CPageView *view = op ? op->GetView() : nullptr;
  if (!collecting || !view || !view->IsCaptured(nullptr) || (id != 40802 && id != 40803)) return 0;
  view->ZoomStep(id == 40802, nullptr);
  m_viewChanged = 1;
  return 1;
}

void CPolylineViewFollow::Wheel(const TOOL_EVENT &e, int collecting) {
  if (!collecting || !e.view || static_cast<int32_t>(e.color) == 0) return;
  PassWheelToView(e);
  m_viewChanged = 1;
}

int CPolylineViewFollow::TakeViewChange(const TOOL_EVENT &e, const CShapeLineOp *op) {
  if (!m_viewChanged || !op || !e.view) return 0;
  m_scrollPoint = e.window;
  m_viewChanged = 0;
  return 1;
}

void TrackPolylinePointer(CTool &tool, CShapeLineOp &op, const TOOL_EVENT &e) {
  CPageView *view = e.view;
  UCPoint moved;
  if (tool.AutoScroll(moved, view, &e.window)) op.Redraw(view);
  UCPoint at = e.page;
  op.LockAngle(at, view, 1);
  UCPoint first;
  if (op.HitFirstPoint(first, view, at)) at = first;
  const UCPoint w = ShapeWindowPoint(view, at);
  op.DrawRubberBand(view, w.x, w.y, 0);
  const int n = op.GetPointCount();
  const UCPoint last = n ? UCPoint(op.GetPoint(n - 1).x, op.GetPoint(n - 1).y) : at;
  const UCPoint lw = ShapeWindowPoint(view, last);
  UpdateNavigatorInfo(&lw, &w);
}
