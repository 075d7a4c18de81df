/*
 * Lets mouse and arrow keys edit the frame of the bound transform. ChooseCursor hit-tests the
 * pointer and leaves the result in m_handle and m_rotateZone; press, drag and release then act on
 * those two, so the choice must not change while the button is down. A drag calls the transform's
 * operation for that handle and mode and refreshes it live, and the release asks for the full
 * preview. Arrow keys follow the same path as a move from inside the frame. Return, Escape and a
 * double click end the transform through the property palette's pane or, failing that, through the
 * document handler.
 */
#include "app/tools/transformtool.h"

#include <cmath>

#include "app/dialogs/transformproperty.h"
#include "app/palettes/propertypalette.h"
#include "app/palettes/propertyselectviews.h"
#include "app/shell/baseapp.h"
#include "app/view/pageview.h"
#include "app/view/selectarea.h"
#include "app/view/transform.h"
#include "app/view/transformmesh.h"
#include "app/windows/pagedochandler.h"
#include "common/window/uccursor.h"
#include "common/window/ucwenv.h"
#include "core/layers/qvlayer.h"
#include "core/vector/qvmath.h"
#include "core/vector/qvresolvetransform.h"
#include "platform/ulw/ulmath.h"
#include "platform/ulw/ulhooks.h"
#include "platform/win/winuser.h"

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;

int KeyDown(int key) { return ulGetKeyState(key) ? 1 : 0; }

// A square box with its border included: a tolerance of 6 accepts offsets from -6 to 6 on both
// axes.
int InBox(double x, double y, const UCPointD &p, int t) { return std::fabs(x - p.x) <= t && std::fabs(y - p.y) <= t; }

UCPointD Mid(const UCPointD &a, const UCPointD &b) { return UCPointD((a.x + b.x) / 2, (a.y + b.y) / 2); }

// Converts from the window position to keep fractions of a page pixel; without a view the event's
// own page position is used.
UCPointD PagePoint(const TOOL_EVENT &e) {
  UCPointD p(e.page.x, e.page.y);
  if (e.view) e.view->WindowToPagePointD(p, e.window.x, e.window.y);
  return p;
}

const CPropertyTransformData *Pane(const CTransform *t) { return t ? t->GetProperty() : nullptr; }

}  // namespace

CTransformTool::CTransformTool() : CTool(*FindToolKindInfo(ToolFourCC("TRNS"))) {}

int CTransformTool::Active() const { return m_transform != nullptr; }

// Eight sectors of about 45 degrees, each centred on a multiple of 45. The first one wraps around
// zero, from 338 to 359 and from 0 to 22, and angles out of range share its cursor.
int CTransformTool::RotationCursorFor(int d) {
  if (d < 0 || d > 359) return 148;
  if (d <= 22 || d >= 338) return 148;
  if (d <= 67) return 150;
  if (d <= 112) return 149;
  if (d <= 157) return 151;
  if (d <= 202) return 155;
  if (d <= 247) return 154;
  if (d <= 292) return 152;
  return 153;
}

int CTransformTool::DirectionCursorFor(double dx, double dy) {
  double a = std::atan2(dy, dx) * kDegreesPerRadian;
  // Opposite directions share a cursor: fold into [-180, 180) by half turns.
  while (a >= 180) a -= 180;
  while (a < -180) a += 180;
  // Four cursors serve eight directions. A vector (10, 10) has 45 degrees and gives 332, as does
  // its opposite at -135; (10, -10) has -45 and falls through to 330.
  if ((a >= -22.5 && a < 22.5) || a >= 157.5 || a < -157.5) return 329;
  if ((a >= 22.5 && a < 67.5) || (a >= -157.5 && a < -112.5)) return 332;
  if ((a >= 67.5 && a < 112.5) || (a >= -112.5 && a < -67.5)) return 331;
  return 330;
}

double CTransformTool::SnapRotation(double paneAngle, double angle) {
  const double total = paneAngle + angle;
  // Snaps the total angle, not the drag alone, to the nearest multiple of 45. With 10 in the pane
  // and a drag of 30 the total 40 becomes 45, so the drag returned is 35.
  const double snapped = std::floor(total / 45.0 + 0.5) * 45.0;
  return snapped - paneAngle;
}

// The order of the tests is the priority where targets overlap, as on a small frame: corners, edge
// middles, whole edges, centre, then the inside. Handles are compared in window pixels, so the
// tolerance does not depend on the zoom, while the inside is tested in page coordinates. A mesh
// does its own test, and with handles disabled only the inside can be hit.
int CTransformTool::HitOnce(CPageView *view, int x, int y, int t) {
  const UCPointD *c = m_transform->GetCorners();
  if (m_transform->GetMesh()) return m_transform->GetMesh()->HitTest(UCPoint(x, y));
  UCPointD w[4];
  for (int i = 0; i < 4; ++i) view->PageToWindowPointD(w[i], c[i].x, c[i].y);
  if (m_transform->IsHandlesEnabled()) {
    for (int i = 0; i < 4; ++i)
      if (InBox(x, y, w[i], t)) return TRANSFORM_HANDLE_CORNER0 + i;
    for (int i = 0; i < 4; ++i)
      if (InBox(x, y, Mid(w[i], w[(i + 1) % 4]), t)) return TRANSFORM_HANDLE_EDGE01 + i;
    for (int i = 0; i < 4; ++i) {
      const UCPointD &a = w[i], &b = w[(i + 1) % 4];
      const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
      // An edge whose corners coincide has no direction, and the divisions by its length below
      // would be by zero.
      if (l2 <= 0) continue;
      // p is the place along the edge, 0 at a and 1 at b, and d the distance from its line. For an
      // edge from (0, 0) to (100, 0) the point (30, 4) gives p = 0.3 and d = 4, a hit within 6.
      // Points beyond either end are left out.
      const double p = ((x - a.x) * dx + (y - a.y) * dy) / l2;
      const double d = std::fabs((x - a.x) * dy - (y - a.y) * dx) / std::sqrt(l2);
      if (d <= t && p > 0 && p < 1) return TRANSFORM_HANDLE_EDGE01 + i;
    }
    UCPointD r;
    view->PageToWindowPointD(r, m_transform->GetCentre().x, m_transform->GetCentre().y);
    if (InBox(x, y, r, t)) return TRANSFORM_HANDLE_CENTRE;
  }
  UCPointD page;
  view->WindowToPagePointD(page, x, y);
  if (CSelectArea *area = view->GetDocHandler() ? view->GetDocHandler()->GetSelectArea() : nullptr)
    if (QVLayer *mask = area->GetLayer(0)) {
      const UCPoint o = mask->GetRealOffset();
      page.x += o.x;
      page.y += o.y;
    }
  tagPOINTD dst[4], src[4];
  const UCPointD *b = m_transform->GetBeginCorners();
  for (int i = 0; i < 4; ++i) {
    dst[i] = tagPOINTD{c[i].x, c[i].y};
    src[i] = tagPOINTD{b[i].x, b[i].y};
  }
  _RESOLVETRANSFORMINFO info{};
  // Relates the frame's present corners to those it began with; the pointer is inside when it can
  // be resolved through that relation, which also works for a rotated or distorted frame.
  qvInitResolveTransform(&info, dst, src);
  double u = 0, v = 0;
  if (qvResolveTransformEquation(&info, static_cast<int>(page.x), static_cast<int>(page.y), &u, &v, 1) &&
      u != kQvResolveTiny && v != kQvResolveTiny)
    return TRANSFORM_HANDLE_INSIDE;
  return TRANSFORM_HANDLE_NONE;
}

int CTransformTool::HitTest(CPageView *view, int x, int y, int tolerance) {
  if (!m_transform || !view) return 0;
  const int hit = HitOnce(view, x, y, tolerance);
  // The inside test ignores the tolerance, so the second pass at three times the distance (6
  // becomes 18) can add only corners, edges or the centre.
  if (hit || tolerance > 6 || m_transform->GetMesh()) return hit;
  // Just outside a handle the frame turns.
  const int wide = HitOnce(view, x, y, tolerance * 3);
  // Written only when the first pass missed, so a caller has to clear m_rotateZone beforehand, as
  // ChooseCursor does.
  m_rotateZone = wide ? 1 : 0;
  return wide;
}

// Also picks the handle for the next press, beyond choosing a cursor. A result of 0 asks for the
// standard cursor, a positive one is a cursor resource, and -1 leaves the cursor as it is.
int CTransformTool::ChooseCursor(CPageView *view, int x, int y) {
  if (!m_transform) return 0;
  m_rotateZone = 0;
  m_handle = HitTest(view, x, y, 6);
  if (m_handle > 10) return 328;
  if (m_handle == TRANSFORM_HANDLE_NONE) return 0;
  if (m_handle == TRANSFORM_HANDLE_INSIDE) return 238;
  if (m_handle == TRANSFORM_HANDLE_CENTRE) return 239;
  const int mode = m_transform->GetMode();
  const UCPointD *c = m_transform->GetCorners();
  UCPointD w[4];
  for (int i = 0; i < 4; ++i) view->PageToWindowPointD(w[i], c[i].x, c[i].y);
  const int corner = m_handle <= 6;
  const int k = corner ? m_handle - TRANSFORM_HANDLE_CORNER0 : m_handle - TRANSFORM_HANDLE_EDGE01;
  if (m_rotateZone || mode == TRANSFORM_MODE_ROTATE) {
    UCPointD r;
    view->PageToWindowPointD(r, m_transform->GetCentre().x, m_transform->GetCentre().y);
    const double deg = ulRotCalc(r.x, r.y, x, y) * kDegreesPerRadian;
    // Rounding can reach 360, as with 359.7, and the remainder brings that back to 0.
    return RotationCursorFor(static_cast<int>(std::lround(deg)) % 360);
  }
  const UCPointD edge(w[(k + 1) % 4].x - w[k].x, w[(k + 1) % 4].y - w[k].y);
  switch (mode) {
    case TRANSFORM_MODE_SCALE:
      // A corner scales along the diagonal to the opposite corner. An edge scales at right angles
      // to itself: a horizontal edge (100, 0) gives the direction (0, 100), which is 90 degrees
      // and cursor 331.
      if (corner) return DirectionCursorFor(w[(k + 2) % 4].x - w[k].x, w[(k + 2) % 4].y - w[k].y);
      return DirectionCursorFor(-edge.y, edge.x);
    case TRANSFORM_MODE_SHEAR:
    case TRANSFORM_MODE_PERSPECTIVE:
      return corner ? 328 : DirectionCursorFor(edge.x, edge.y);
    case TRANSFORM_MODE_FREE: return 328;
    default: return -1;
  }
}

void CTransformTool::SetCursor(CPageView *view, int x, int y, UCCursor &cursor) {
  // While the button is held the earlier choice stands, so passing over another handle changes
  // neither the cursor nor the operation of the drag.
  if (!m_pressed) m_lastCursor = ChooseCursor(view, x, y);
  if (m_lastCursor == 0) {
    cursor.SetStandardCursor(0);
  } else if (m_lastCursor > 0) {
    cursor.LoadCursorA(ucwGetInstanceHandle(), m_lastCursor);
    cursor.SetCursor(nullptr);
  }
}

void CTransformTool::OnLButtonDown(const TOOL_EVENT &e) {
  m_aboutReference = 0;
  UCPointD pressReference(0, 0);
  if (Active() && e.view) {
    if (KeyDown(VK_MENU)) {
      m_aboutReference = 1;
      // The centre is noted at the press, so scaling with Alt keeps the same reference point for
      // the whole drag.
      pressReference = m_transform->GetCentre();
    }
    // The handle and the rotate zone have to be settled before the start angle is decided, and
    // before m_pressed is set, since SetCursor then no longer chooses.
    UpdateCursor(e.view, e.window.x, e.window.y, 0);
    const UCPointD p = PagePoint(e);
    m_startX = m_lastX = p.x;
    m_startY = m_lastY = p.y;
    if (m_rotateZone || m_transform->GetMode() == TRANSFORM_MODE_ROTATE)
      m_startAngle = QVMATH::CalcDirectionDegree(m_transform->GetCentre(), p);
    e.view->SetCapture(nullptr);
  }
  m_pressReference = pressReference;
  CTool::OnLButtonDown(e);
}

void CTransformTool::RotateStep(const UCPointD &p) {
  // Measured from the press and not from the last event: pressed at 30 degrees with the pointer
  // now at 75, RotateBy gets 45. m_startAngle therefore stays fixed during the drag.
  double angle = QVMATH::CalcDirectionDegree(m_transform->GetCentre(), p) - m_startAngle;
  if (KeyDown(VK_SHIFT)) {
    const CPropertyTransformData *pane = Pane(m_transform);
    angle = SnapRotation(pane ? pane->angle : 0, angle);
  }
  m_transform->RotateBy(angle);
}

void CTransformTool::OnLButtonDrag(const TOOL_EVENT &e) {
  if (!Active()) return CTool::OnLButtonDrag(e);
  const UCPointD p = PagePoint(e);
  if (p.x == m_lastX && p.y == m_lastY) return;
  CTransform *t = m_transform;
  CTransformMesh *mesh = t->GetMesh();
  const int mode = t->GetMode();
  const UCPoint ip(static_cast<int>(p.x), static_cast<int>(p.y));
  // Each position is cut to whole pixels before subtracting, so slow movement is not lost: 10.4,
  // 10.8, 11.2 gives steps of 0 and 1, where cutting the differences would give 0 twice.
  const int stepX = static_cast<int>(p.x) - static_cast<int>(m_lastX),
            stepY = static_cast<int>(p.y) - static_cast<int>(m_lastY);
  // Comes before the rotate zone because the wide hit test can report the centre too, and that
  // must move the centre and not turn the frame.
  if (m_handle == TRANSFORM_HANDLE_CENTRE) {
    t->SetCentre(p.x, p.y);
  } else {
    if (m_rotateZone) {
      RotateStep(p);
    } else if (m_handle == TRANSFORM_HANDLE_INSIDE) {
      if (mode == TRANSFORM_MODE_MESH && mesh)
        mesh->MoveAll(stepX, stepY);
      else
        t->MoveBy(p.x - m_startX, p.y - m_startY);
    } else if (m_handle != TRANSFORM_HANDLE_NONE) {
      const CPropertyTransformData *pane = Pane(t);
      switch (mode) {
        case TRANSFORM_MODE_SCALE:
          t->DragScale(ip, (pane && pane->FixRatio) || KeyDown(VK_SHIFT), m_handle, m_aboutReference, m_pressReference);
          break;
        case TRANSFORM_MODE_ROTATE: RotateStep(p); break;
        case TRANSFORM_MODE_SHEAR: t->DragShear(ip, m_handle); break;
        case TRANSFORM_MODE_FREE: t->DragFree(p, UCPointD(m_startX, m_startY), m_handle); break;
        case TRANSFORM_MODE_PERSPECTIVE: t->DragPerspective(ip, m_handle); break;
        case TRANSFORM_MODE_MESH:
          if (mesh && m_handle >= TRANSFORM_HANDLE_MESH) mesh->MovePoint(m_handle - TRANSFORM_HANDLE_MESH, stepX, stepY);
          break;
        default: break;
      }
    }
    t->LiveUpdate();
  }
  m_lastX = p.x;
  m_lastY = p.y;
  CTool::OnLButtonDrag(e);
}

void CTransformTool::OnLButtonUp(const TOOL_EVENT &e) {
  if (Active()) {
    CTransform *t = m_transform;
    // The branches stand in the same order as in the drag, so the preview asked for matches the
    // operation that was carried out.
    if (m_handle == TRANSFORM_HANDLE_CENTRE)
      t->UpdatePreview(1, 0, 1, 0);
    else if (m_rotateZone)
      t->UpdatePreview(1, TRANSFORM_MODE_ROTATE, 1, 0);
    else if (m_handle == TRANSFORM_HANDLE_INSIDE)
      t->UpdatePreview(1, 1, 1, 0);
    else if (m_handle != TRANSFORM_HANDLE_NONE)
      t->UpdatePreview(1, t->GetMode(), 1, m_handle);
    if (e.view) e.view->ReleaseCapture();
  }
  CTool::OnLButtonUp(e);
}

void CTransformTool::EndThroughPane(CPageView *view, int apply) {
  CPageDocHandler *handler = view ? view->GetDocHandler() : nullptr;
  CBaseApp *app = GetApp();
  auto *palette = app ? dynamic_cast<CPropertyPalette *>(app->FindPalette(ToolFourCC("PRPT"))) : nullptr;
  // The pane gets the first chance to end the transform. The handler is asked afterwards whether
  // it still has one, which keeps a transform that the pane ended from being ended twice.
  if (CPropertyTransformView *pane = palette ? palette->GetTransformView() : nullptr) {
    if (apply)
      pane->Apply();
    else
      pane->Cancel();
  }
  // Without a pane bound to it the transform is ended here, as the pane would.
  if (!handler || !handler->GetTransform()) return;
  handler->EndPlacement(apply);
  // The image information is dropped only when the transform is really gone after EndPlacement.
  if (!handler->GetTransform()) handler->SetReadImageInfo(nullptr);
  handler->UpdateAllViews(8, 0x30000, nullptr);
  if (app && app->placingImage == 1) app->placingImage = 0;
}

void CTransformTool::OnDoubleClick(const TOOL_EVENT &e) {
  if (Active()) EndThroughPane(e.view, 1);
}

void CTransformTool::OnKeyDown(const TOOL_EVENT &e) {
  if (!Active()) return CTool::OnKeyDown(e);
  if (e.key == VK_RETURN || e.key == VK_ESCAPE) {
    // The transform ends here and unbinds this tool; nothing of the event is left to do.
    EndThroughPane(e.view, e.key == VK_RETURN);
    return;
  }
  if (e.key >= VK_LEFT && e.key <= VK_DOWN && e.view) {
    // The first arrow key opens a move as if the frame had been pressed inside, and clears what an
    // earlier press left behind. Repeated keys continue that move until a key is released.
    if (!m_nudging) {
      m_aboutReference = 0;
      m_pressReference = UCPointD(0, 0);
      m_rotateZone = 0;
      m_nudging = 1;
      m_handle = TRANSFORM_HANDLE_INSIDE;
      // The starting point itself does not matter, since only the distance between m_last and
      // m_start is used: two keys of one pixel give MoveBy 1 and then 2.
      m_startX = m_lastX = e.page.x;
      m_startY = m_lastY = e.page.y;
    }
    const UCPoint offset = CPageView::GetArrowKeyMoveOffset(e.view, static_cast<int>(e.key), KeyDown(VK_SHIFT),
                                                            KeyDown(VK_CONTROL), KeyDown(VK_MENU));
    m_lastX += offset.x;
    m_lastY += offset.y;
    if (m_transform->GetMode() == TRANSFORM_MODE_MESH && m_transform->GetMesh())
      m_transform->GetMesh()->MoveAll(offset.x, offset.y);
    else
      m_transform->MoveBy(m_lastX - m_startX, m_lastY - m_startY);
    m_transform->LiveUpdate();
  }
  CTool::OnKeyDown(e);
}

void CTransformTool::OnKeyUp(const TOOL_EVENT &e) {
  if (Active() && m_nudging && e.key >= VK_LEFT && e.key <= VK_DOWN) {
    // The full preview is made once, on release, and not for each repeated key. Releasing one
    // arrow ends the move even if another is still held; its next key down starts a new one.
    m_transform->UpdatePreview(1, 1, 1, 0);
    m_nudging = 0;
  }
  CTool::OnKeyUp(e);
}
