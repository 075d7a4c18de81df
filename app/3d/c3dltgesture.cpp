// The 3D layout control's pointer gestures: dragging a scene object across the view and turning the
// camera round its target.
#include <algorithm>
#include <cmath>

#include "app/3d/c3dltcontrol.h"
#include "app/3d/z3dobject.h"
#include "app/3d/z3dscene.h"
#include "app/controls/resourceid.h"
#include "app/shell/baseapp.h"
#include "app/view/pageview.h"
#include "common/geometry/ucmatrix2d.h"
#include "core/layers/qvfolderlayer.h"

namespace {

constexpr int kUndoNameMoveObject = 13045;
constexpr int kUndoNameTurnCamera = 13046;
// Degrees the camera turns for each preview pixel the pointer travels.
constexpr double kDegreesPerPixel = 0.5;
// Short of straight down or up, where the turn round the vertical would lose its sense.
constexpr double kSteepest = 89.0;

// Null passes straight through, and OnPress relies on that: a press that hits no object stays null
// and turns the camera instead.
TZ3DObject *RootOf(TZ3DObject *o) {
  // A parent chain is finite (the reader breaks cycles), but a bound keeps a damaged one from hanging.
  for (int guard = 0; o && o->parent && guard < 100000; ++guard) o = o->parent;
  return o;
}

}  // namespace

UCPointD C3DLTControl::ToPreview(const UCPoint &page) {
  UCMatrix2D m;
  GetPageToPreviewMatrix(m);
  return m.MultiplyPoint(UCPointD(page.x, page.y));
}

// Asked by OnPress and OnHover, while OnDrag and OnRelease go by m_gesture alone, so a gesture
// that has begun still reaches its release when the current layer changes.
int C3DLTControl::IsActive(CPageView *view) {
  if (!view || view != pageView || busyCount) return 0;
  QVFolderLayer *folder = link.GetFolder();
  if (!folder || view->GetCurrentLayer() != folder || !folder->IsEssentialVisibility()) return 0;
  if (!link.GetScene() || !link.GetPreviewLayer()) return 0;
  CBaseApp *app = GetApp();
  // Reads as (app && depth != 0) ? 0 : 1, so without an application object the control counts as
  // active.
  return app && app->GetModalDepth() != 0 ? 0 : 1;
}

TZ3DObject *C3DLTControl::ObjectAt(const UCPointD &at) {
  TZ3DScene *scene = link.GetScene();
  if (!scene) return nullptr;
  UpdateProjection();
  TZ3DObject *best = nullptr;
  double bestDepth = 0;
  for (TZ3DObject *o : scene->objects) {
    if (o->auxiliary || o->faces.empty() || o->screenRect.IsRectEmpty()) continue;
    const UCRect &r = o->screenRect;
    // Right and bottom are outside: a rectangle from 10 to 20 takes 10 but not 20, so two that
    // touch never both claim a point.
    if (at.x < r.left || at.x >= r.right || at.y < r.top || at.y >= r.bottom) continue;
    const double depth = scene->viewMatrix.TransformPoint(o->worldOrigin).z;
    // The smallest view depth wins. On equal depths the object earlier in the scene's list stays.
    if (!best || depth < bestDepth) {
      best = o;
      bestDepth = depth;
    }
  }
  return best;
}

int C3DLTControl::OnPress(const UCPoint &pt, CPageView *view) {
  // Cleared before the first return, so that a refused press leaves OnDrag and OnRelease with
  // nothing to do.
  m_gesture = GESTURE_NONE;
  if (SpaceHeld() || !IsActive(view)) return 0;
  QVLayer *preview = link.GetPreviewLayer();
  UCRect frame;
  link.GetFrameRect(frame, preview);
  const UCPointD at = ToPreview(pt);
  if (at.x < frame.left || at.x >= frame.right || at.y < frame.top || at.y >= frame.bottom) return 0;
  FinishEdit(1);
  TZ3DScene *scene = link.GetScene();
  m_dragged = RootOf(ObjectAt(at));
  if (m_dragged) {
    // The near distance is the floor, so an object whose origin lies closer, or behind the camera,
    // still gets the scale of the near plane. In perspective, depth 200 with an inverse focal
    // length of 0.005 gives 1 unit per pixel; an orthographic view has the same scale at any
    // depth.
    const double depth = std::max(scene->viewMatrix.TransformPoint(m_dragged->worldOrigin).z, scene->nearDistance);
    m_unitsPerPixel = scene->orthographic ? scene->invFocalLength : depth * scene->invFocalLength;
    m_startTranslation = m_dragged->translation;
    m_gesture = GESTURE_MOVE_OBJECT;
    BeginUndo(kUndoNameMoveObject);
  } else {
    m_startAngles = scene->cameraAngles;
    m_gesture = GESTURE_TURN_CAMERA;
    BeginUndo(kUndoNameTurnCamera);
  }
  m_dragFrom = at;
  m_pressPoint = m_lastPoint = m_currentPoint = pt;
  return 1;
}

// Works from the values saved at the press and not from the previous step. Rounding therefore
// doesn't add up, and an offset of zero gives back the start.
void C3DLTControl::DragTo(const UCPointD &at) {
  TZ3DScene *scene = link.GetScene();
  if (!scene) return;
  const double dx = at.x - m_dragFrom.x, dy = at.y - m_dragFrom.y;
  if (m_gesture == GESTURE_MOVE_OBJECT) {
    // The pointer is looked up before it is used, because the object may have left the scene since
    // the press.
    if (std::find(scene->objects.begin(), scene->objects.end(), m_dragged) == scene->objects.end()) return;
    // Across the view plane at the object's depth; screen y runs down, view y up.
    const TZ3DVector across = scene->inverseViewMatrix.TransformDirection(
        TZ3DVector{dx * m_unitsPerPixel, -dy * m_unitsPerPixel, 0});
    m_dragged->SetTranslation(m_startTranslation + across);
  } else {
    TZ3DVector angles = m_startAngles;
    // fmod keeps the sign: 350 plus 40 pixels is 370 and becomes 10, while -350 minus 40 pixels
    // becomes -10.
    angles.x = std::fmod(m_startAngles.x + dx * kDegreesPerPixel, 360.0);
    angles.y = std::clamp(m_startAngles.y + dy * kDegreesPerPixel, -kSteepest, kSteepest);
    scene->cameraAngles = angles;
    scene->cameraDirty = 1;
  }
  link.SetModified(1);
  InvalidatePreviewFrame();
  UpdateRendering(1, 0);
}

int C3DLTControl::OnDrag(const UCPoint &pt, CPageView *view) {
  if (m_gesture == GESTURE_NONE) return 0;
  m_currentPoint = pt;
  if (!StillOnPressPixel(pt, view) && link.GetScene()) DragTo(ToPreview(pt));
  m_lastPoint = pt;
  return 1;
}

int C3DLTControl::OnRelease(const UCPoint &pt, CPageView *view) {
  if (m_gesture == GESTURE_NONE) return 0;
  // Either point may differ: a jump straight to the release counts although no drag came between,
  // and so does a release back on the press point after a drag elsewhere.
  const int moved = !(pt == m_pressPoint && m_lastPoint == m_pressPoint);
  if (moved && link.GetScene() && view) DragTo(ToPreview(pt));
  // Reset after DragTo, which still needs the gesture and the dragged object.
  m_gesture = GESTURE_NONE;
  m_dragged = nullptr;
  // A click changes nothing and records nothing.
  editPending = 1;
  editRecord.wholeScene = moved;
  FinishEdit(moved);
  return moved;
}

int C3DLTControl::OnHover(const UCPoint &pt, int busy, CResourceID *cursor, CPageView *view) {
  // While a gesture runs the cursor stays, even outside the frame or when busy is set.
  if (m_gesture != GESTURE_NONE) {
    if (cursor) *cursor = CResourceID(QVCURSOR_HANDLE, 1);
    return 1;
  }
  if (busy || !IsActive(view)) return 0;
  UCRect frame;
  link.GetFrameRect(frame, link.GetPreviewLayer());
  const UCPointD at = ToPreview(pt);
  if (at.x < frame.left || at.x >= frame.right || at.y < frame.top || at.y >= frame.bottom) return 0;
  if (cursor) *cursor = CResourceID(QVCURSOR_HANDLE, 1);
  return 1;
}
