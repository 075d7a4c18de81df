#include "app/tools/shapeop.h"

#include <algorithm>
#include <cstdlib>

#include "app/view/pageview.h"
#include "common/image/ucvoffscreen.h"
#include "common/window/ucgdi.h"
#include "core/layers/qvlayer.h"

template <class F>
void CShapeOp::WithFeedback(CPageView *view, F f) {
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
  m_layer = nullptr;
  m_magnetDistance = 0;
}

void CShapeOp::SetEndPoint(UCPoint &point, CPageView * /*view*/) { m_end = point; }

void CShapeOp::Begin(CPageView *view, UCPoint &point, uint32_t snapFlags, QVLayer *layer, int magnetDistance,
                     int /*useVanishingRuler*/) {
  m_view = view;
  m_snapFlags = snapFlags;
  m_layer = layer;
  m_magnetDistance = magnetDistance;
  m_start = point;
  m_end = point;
}

int CShapeOp::IsTargetValid(CPageView *view) {
  if (view && view == m_view && view->GetCurrentLayer() == m_layer) {
    if (!view->IsCaptured(nullptr)) view->SetCapture(nullptr);
    return 1;
  }
  CPageView *own = m_view;
  Reset();
  if (own) {
    own->ReleaseCapture();
    own->Update(PAGEVIEW_OVERLAY, nullptr);
  }
  return 0;
}

void CShapeOp::DrawRubberBand(CPageView *view, int x, int y, int erase) {
  if (!erase && m_drawn && m_lastDrawn.x == x && m_lastDrawn.y == y) return;
  UCPoint s;
  if (view) view->PageToWindowPoint(s, m_start.x, m_start.y);
  if (m_drawn) DrawShape(view, s.x, s.y, m_lastDrawn.x, m_lastDrawn.y, 1);
  if (erase) {
    m_drawn = 0;
    return;
  }
  DrawShape(view, s.x, s.y, x, y, 0);
  m_lastDrawn = UCPoint(x, y);
  m_drawn = 1;
}

// ---- chains

void CShapeLineOp::Reset() {
  CShapeOp::Reset();
  m_points.SetSize(0);
  m_closed = 0;
  m_markShown = 0;
}

void CShapeLineOp::DrawShape(CPageView *view, int, int, int endX, int endY, int) {
  const int n = m_points.GetSize();
  if (n == 0 || !view) return;
  UCPoint last;
  view->PageToWindowPoint(last, m_points[n - 1].x, m_points[n - 1].y);
  if (last.x == endX && last.y == endY) return;
  WithFeedback(view, [&](UCGdi &gdi) { gdi.DrawLine2(last.x, last.y, endX, endY, m_previewWidth, 0); });
}

int CShapeLineOp::AddPoint(UCPoint &point, int /*allSnapPoints*/) {
  const int n = m_points.GetSize();
  if (n > 0 && m_points[n - 1].x == point.x && m_points[n - 1].y == point.y) return 0;
  m_points.Add(POINT{point.x, point.y});
  m_end = point;
  return 1;
}

void CShapeLineOp::DrawFixed(CPageView *view) {
  const int n = m_points.GetSize();
  if (n < 2 || !view) return;
  WithFeedback(view, [&](UCGdi &gdi) {
    UCPoint a;
    view->PageToWindowPoint(a, m_points[0].x, m_points[0].y);
    for (int i = 1; i < n; ++i) {
      UCPoint b;
      view->PageToWindowPoint(b, m_points[i].x, m_points[i].y);
      if (a.x != b.x || a.y != b.y) gdi.DrawLine2(a.x, a.y, b.x, b.y, m_previewWidth, 0);
      a = b;
    }
  });
}

int CShapeLineOp::RemoveLastPoint(CPageView *view, int x, int y) {
  const int n = m_points.GetSize();
  if (n <= 1) {
    DrawRubberBand(view, x, y, 1);
    if (m_markShown) DrawHoverMark(view, 0);
    m_points.SetSize(0);
    return 0;
  }
  // The segment to the dropped point is a band that was never erased: the second move draws it once more,
  // which removes it.
  UCPoint w;
  if (view) view->PageToWindowPoint(w, m_points[n - 1].x, m_points[n - 1].y);
  DrawRubberBand(view, w.x, w.y, 0);
  m_points.RemoveAt(n - 1);
  DrawRubberBand(view, x, y, 0);
  return 1;
}

int CShapeLineOp::HitFirstPoint(UCPoint &out, CPageView *view, const UCPoint &point) {
  out = point;
  if (m_points.GetSize() < 2 || !view) return 0;
  UCPoint p, f;
  view->PageToWindowPoint(p, point.x, point.y);
  view->PageToWindowPoint(f, m_points[0].x, m_points[0].y);
  if (std::abs(p.x - f.x) > kHitDistance || std::abs(p.y - f.y) > kHitDistance) return 0;
  out = UCPoint(m_points[0].x, m_points[0].y);
  return 1;
}

void CShapeLineOp::Redraw(CPageView *view) {
  DrawFixed(view);
  if (m_drawn) {
    const UCPoint at = m_lastDrawn;
    m_drawn = 0;
    DrawRubberBand(view, at.x, at.y, 0);
  }
}

void CShapeLineOp::DrawHoverMark(CPageView *view, int show) {
  if ((show != 0) == (m_markShown != 0) || m_points.GetSize() == 0 || !view) return;
  UCPoint f;
  view->PageToWindowPoint(f, m_points[0].x, m_points[0].y);
  WithFeedback(view, [&](UCGdi &gdi) {
    gdi.FrameCircle(f.x - kHitDistance, f.y - kHitDistance, f.x + kHitDistance + 1, f.y + kHitDistance + 1, 1, 0);
  });
  m_markShown = show;
}

int CShapeLineOp::FillPolygonMask(CPageView *view, QVLayer *target, UCRect &out) {
  const int n = m_points.GetSize();
  out.SetRectEmpty();
  UCVOffscreen *image = target ? target->GetOffscreenImage() : nullptr;
  if (n < 2 || !view || !image) return 0;
  UCTArray<UCPoint> points;
  points.SetSize(n);
  for (int i = 0; i < n; ++i) {
    view->PageToLayerPoint(points[i], m_points[i].x, m_points[i].y, target);
    if (i == 0) out = UCRect(points[i].x, points[i].y, points[i].x + 1, points[i].y + 1);
    out.left = std::min(out.left, points[i].x);
    out.top = std::min(out.top, points[i].y);
    out.right = std::max(out.right, points[i].x + 1);
    out.bottom = std::max(out.bottom, points[i].y + 1);
  }
  image->FillPolygon(points.GetData(), n, nullptr, UCVOffscreen::ccrBlack32Bit, 0, 255);
  m_closed = 1;
  return 1;
}

// ---- two-corner shapes

void CShapeFaceOp::GetShapeRect(UCRect &out) const {
  UCPoint a = m_start;
  if (fromCentre) a = UCPoint(2 * m_start.x - m_end.x, 2 * m_start.y - m_end.y);
  out = UCRect(std::min(a.x, m_end.x), std::min(a.y, m_end.y), std::max(a.x, m_end.x), std::max(a.y, m_end.y));
}

void CShapeFaceOp::GetStartInWindow(UCPoint &out, CPageView *view) const {
  out = m_start;
  if (view) view->PageToWindowPoint(out, m_start.x, m_start.y);
}

int CShapeFaceOp::IsBigEnough(CPageView *view, int least) const {
  UCRect r;
  GetShapeRect(r);
  if (view) {
    UCRect w;
    view->PageToWindowBounds(w, r);
    r = w;
  }
  if (r.Width() == 0 || r.Height() == 0) return 0;
  return r.Width() < least && r.Height() < least ? 0 : 1;
}

void CShapeFaceOp::DrawShape(CPageView *view, int startX, int startY, int endX, int endY, int) {
  if (!view) return;
  int ax = startX, ay = startY;
  if (fromCentre) ax = 2 * startX - endX, ay = 2 * startY - endY;
  WithFeedback(view, [&](UCGdi &gdi) {
    gdi.FrameRect(std::min(ax, endX), std::min(ay, endY), std::max(ax, endX) + 1, std::max(ay, endY) + 1,
                  m_previewWidth, 0);
  });
}

int CShapeFaceOp::FillMask(CPageView *view, QVLayer *target, UCRect &out) {
  out.SetRectEmpty();
  UCVOffscreen *image = target ? target->GetOffscreenImage() : nullptr;
  if (!image || !IsBigEnough(view, 1)) return 0;
  UCRect page;
  GetShapeRect(page);
  UCRect r = page;
  if (view) view->PageToLayerRect(r, page, target);
  r.NormalizeRect();
  const UCPoint corners[4] = {{r.left, r.top}, {r.left, r.bottom - 1}, {r.right - 1, r.bottom - 1}, {r.right - 1, r.top}};
  image->FillPolygon(corners, 4, nullptr, UCVOffscreen::ccrBlack32Bit, 0, 255);
  out = r;
  return 1;
}
