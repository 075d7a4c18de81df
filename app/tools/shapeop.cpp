/*
 * Runs the part of dragging out a shape that does not depend on its kind: Begin stores the view,
 * layer and snap settings and places the start point, SnapPoint moves later points by the same
 * snapping, and DrawRubberBand and DrawRotated move the feedback. Feedback consists of inverted
 * pixels, so whatever fixes its look must stay the same between drawing and removing it; m_drawn
 * and m_lastDrawn record what is on screen. Subclasses supply DrawShape, which runs inside
 * WithFeedback. IsTargetValid resets the operation once its view or layer is no longer the current
 * one.
 */
#include "app/tools/shapeop.h"

#include <algorithm>
#include <cmath>

#include "app/tools/penop.h"
#include "app/tools/snap.h"
#include "app/view/pageview.h"
#include "app/windows/pagewindow.h"
#include "app/view/pageeditview.h"
#include "common/window/ucgdi.h"
#include "core/documents/qvpagedocument.h"
#include "core/frames/qvrulervanish.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/legacy/qvvectormath.h"
#include "platform/ulw/ulmath.h"

namespace {
constexpr double kPi = 3.1415926535897932384626433832795;
constexpr double kFiveDegrees = 0.0872664625997164739;

}  // namespace

// Returns without running f when there is no window or no GDI object, so a state change the caller
// relies on must not be made in f alone.
void CShapeOp::WithFeedback(CPageView *view, const std::function<void(UCGdi &)> &f) {
  if (!view || !static_cast<HWND>(*view)) return;
  UCGdi *gdi = view->GetGDI();
  if (!gdi) return;
  gdi->LockPort();
  view->BeginXorDraw(gdi);
  f(*gdi);
  view->EndXorDraw(gdi);
  gdi->UnlockPort();
  view->ReleaseGDI(gdi);
}

CShapeOp::~CShapeOp() = default;

void CalcShapeRect(UCRect &out, CPageView *view, int startX, int startY, int endX, int endY, int fromCentre,
                   int inWindow) {
  UCPoint a(startX, startY), b(endX, endY);
  // The end is mirrored through the start: start (10, 10) and end (14, 13) give the opposite
  // corner (6, 7).
  if (fromCentre) a = UCPoint(2 * startX - endX, 2 * startY - endY);
  if (inWindow && view) {
    UCPoint wa, wb;
    view->PageToWindowPoint(wa, a.x, a.y);
    view->PageToWindowPoint(wb, b.x, b.y);
    a = wa;
    b = wb;
  }
  // Sorted only after the conversion, as a transformed view can swap the sides.
  out = UCRect(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
}

void CShapeOp::Reset() {
  m_start = UCPoint(-1, -1);
  m_end = UCPoint(-1, -1);
  fromCentre = 0;
  m_rotation = 0;
  m_drawn = 0;
  m_lastDrawn = UCPoint(-1, -1);
  m_previewWidth = 1;
  m_snapMode = 0;
  m_view = nullptr;
  m_snapFlags = 0;
  m_perspectiveActive = 0;
  m_layer = nullptr;
  m_magnetDistance = 0;
  m_perspectiveRuler = nullptr;
}

void CShapeOp::SetEndPoint(UCPoint &point, CPageView * /*view*/) { m_end = point; }

int CShapeOp::StartSnap(UCPoint &point) {
  CSnap *snap = GetSharedSnap();
  if (!snap || !m_view) return 0;
  return snap->Begin(m_view, static_cast<int>(m_snapFlags), point, m_layer, m_magnetDistance, 1);
}

void CShapeOp::Begin(CPageView *view, UCPoint &point, uint32_t snapFlags, QVLayer *layer, int magnetDistance,
                     int allowPerspective) {
  // StartSnap reads these four fields, so they are set before it is called further down.
  m_view = view;
  m_snapFlags = snapFlags;
  m_layer = layer;
  m_magnetDistance = magnetDistance;
  m_perspectiveActive = 0;
  m_perspectiveRuler = nullptr;
  // The copies of the page's symmetry ruler as they stand when the shape starts.
  if (symmetric && view) CSnapSymmetry::Get().Update(view);
  QVPageDocument *page = view ? view->GetDocument() : nullptr;
  if (allowPerspective && page && view->IsSnap() && view->IsSnapRulerVanish()) {
    auto *ruler = dynamic_cast<QVRulerVanishV3 *>(
        page->GetLayerArray()->GetRulerObject(QVRulerVanishV3::kType, 1, 1, 1, 0));
    if (ruler && ruler->GetSnapPointCount() >= LeastVanishPoints()) m_perspectiveRuler = ruler;
  }
  if (m_perspectiveRuler) {
    SetPerspectiveCorners(UCPointD(point.x, point.y));
    m_snapMode = 0;
    m_perspectiveActive = 1;
    m_start = point;
  } else {
    m_snapMode = StartSnap(point);
    m_start = point;
  }
  m_end = m_start;
}

void CShapeOp::SnapPoint(UCPoint &point) {
  if (m_perspectiveActive) {
    UCPointD p(point.x, point.y);
    SnapToPerspective(p, 0);
    point = UCPoint(ulDouble2Int(p.x), ulDouble2Int(p.y));
    return;
  }
  if (m_perspectiveRuler) return;
  CSnap *snap = GetSharedSnap();
  if (!snap) return;
  // Mode 0 means that no snap is running: one is started from this point, and tracking can begin
  // with the next call.
  if (m_snapMode == 0) {
    if (m_view) m_snapMode = StartSnap(point);
    return;
  }
  if (snap->Track(point)) point = snap->GetLastPoint(point);
}

int CShapeOp::AddPoint(UCPoint &, int) { return 0; }

int CShapeOp::IsTargetValid(CPageView *view) {
  CPageView *found = nullptr;
  if (view && view == m_view) {
    if (view->GetCurrentLayer() == m_layer) {
      if (!view->IsCaptured(nullptr)) view->SetCapture(nullptr);
      return 1;
    }
    found = view;
  } else if (m_view) {
    // The view may have been closed: only a view still shown by a page window is touched.
    for (CPageWindow *w = GetActivePageWindow(); w; w = GetNextPageWindow(w))
      if (static_cast<CPageView *>(w->GetPageView()) == m_view) {
        found = m_view;
        break;
      }
  }
  // Reset clears m_view, so the view to clean up was kept in found before.
  Reset();
  if (found) {
    found->ReleaseCapture();
    found->Update(PAGEVIEW_OVERLAY, nullptr);
  }
  return 0;
}

void CShapeOp::DrawRubberBand(CPageView *view, int x, int y, int erase) {
  if (!erase && m_drawn && m_lastDrawn.x == x && m_lastDrawn.y == y) return;
  UCPoint s = m_start;
  if (view) view->PageToWindowPoint(s, m_start.x, m_start.y);
  WithFeedback(view, [&](UCGdi &gdi) {
    // The old band is repeated at the position it was drawn at, so the chain and the view must not
    // have changed since.
    if (m_drawn) DrawShape(gdi, view, s.x, s.y, m_lastDrawn.x, m_lastDrawn.y, 1);
    if (!erase) DrawShape(gdi, view, s.x, s.y, x, y, 0);
  });
  if (erase) {
    m_drawn = 0;
    return;
  }
  m_lastDrawn = UCPoint(x, y);
  m_drawn = 1;
}

void CShapeOp::DrawRotated(CPageView *view, double angle, int erase) {
  if (!erase && angle == m_rotation) return;
  UCPoint s = m_start, e = m_end;
  if (view) {
    view->PageToWindowPoint(s, m_start.x, m_start.y);
    view->PageToWindowPoint(e, m_end.x, m_end.y);
  }
  WithFeedback(view, [&](UCGdi &gdi) {
    // Removed with the old m_rotation, which changes only after this; the other order would leave
    // the old outline on screen.
    if (m_drawn) DrawShape(gdi, view, s.x, s.y, e.x, e.y, 1);
    if (!erase) {
      m_rotation = angle;
      DrawShape(gdi, view, s.x, s.y, e.x, e.y, 0);
    }
  });
  // Covers the case where WithFeedback returned without running the lambda.
  if (!erase) m_rotation = angle;
  m_drawn = erase ? 0 : 1;
}

double CShapeOp::CalcRotation(int x, int y, int step) const {
  UCRect r;
  CalcShapeRect(r, nullptr, m_start.x, m_start.y, m_end.x, m_end.y, fromCentre, 0);
  const UCPointD c((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  double theta = QVVectorMath::RotNormal(QVVectorMath::RotCalc(c, UCPointD(x, y)) -
                                         QVVectorMath::RotCalc(c, UCPointD(m_end.x, m_end.y)));
  if (step > 0) {
    // Half a step is added before the cut to whole degrees, then d is cut to a multiple of step:
    // with step 15, 40 degrees gives 47 and then 45, and 355 gives 362, wrapped to 2 and then 0.
    int d = static_cast<int>((theta + step / 2.0 * 2 * kPi / 360) * 360 / (2 * kPi));
    if (d >= 360) d -= 360;
    d = step * (d / step);
    theta = d * 2 * kPi / 360;
  }
  return theta;
}

int CShapeOp::IsRotationStarted(int x, int y) const {
  // Measured from the rotation already held, not from zero, and without step snapping.
  return std::fabs(QVVectorMath::RotOffCalc(m_rotation, CalcRotation(x, y, 0))) > kFiveDegrees;
}
