/*
 * Turns pointer points into smoothed brush dabs on a layer. A stroke needs SetTarget, then Begin,
 * Continue for the moves and End; points go through Feed, which works out velocity and snapping,
 * and Store, which converts page to layer coordinates and appends to the curve. Draw then lets the
 * pattern drawer place dabs along the curve and reports the touched rectangle. m_active guards the
 * order, and m_previous carries the last accepted point into the next velocity calculation.
 */
#include "app/tools/rasterbrushop.h"

#include <cmath>

#include "app/shell/apppreference.h"
#include "app/shell/baseapp.h"
#include "app/tools/snap.h"
#include "app/view/pageview.h"
#include "core/layers/qvlayer.h"

namespace {
int ditherPreference() {
  CBaseApp *app = GetApp();
  const CAppPreference *pref = app ? app->GetPreferences() : nullptr;
  return pref ? pref->m_toolUseDither : 0;
}
}  // namespace

CRasterbrushOp::CRasterbrushOp(CSnap *snap) : m_snap(snap) {
  m_previous.point.pressure = 1.0f;
  m_previous.device = 1;
}

CRasterbrushOp::~CRasterbrushOp() {
  // A stroke still open is closed first, its rectangle discarded, so that the offscreen is not
  // released in the middle of a draw.
  if (m_drawer.IsDrawing()) {
    UCRect ignored;
    m_drawer.EndDraw(&ignored);
  }
  m_drawer.ReleaseOffscreen();
}

void CRasterbrushOp::SetTarget(QVLayer *layer, CPageView *view) {
  m_layer = layer;
  m_view = view;
}

void CRasterbrushOp::Store(const RASTERBRUSH_POINT &p, double x, double y) {
  UCStrokePoint s = p.point;
  UCPointD layer(x, y);
  if (m_view && m_layer) m_view->PageToLayerPointD(layer, x, y, m_layer);
  s.x = layer.x;
  s.y = layer.y;
  m_lastStored = s;
  // The curve takes its first point through FirstStore; Begin clears the flag so that a new curve
  // starts that way again.
  if (!m_firstStored) {
    m_curve->FirstStore(s);
    m_firstStored = 1;
  } else {
    m_curve->Store(s);
  }
}

int CRasterbrushOp::Feed(const RASTERBRUSH_POINT &input, int last) {
  RASTERBRUSH_POINT p = input;
  if (m_useVelocity) {
    // The reference length is fixed on the screen: 100 view pixels for the pen tip, 20 for the rest.
    const double scale = m_view && m_view->GetScale() > 0 ? m_view->GetScale() : 1.0;
    // Dividing by the view scale turns the screen length into page pixels: at scale 2 the pen tip
    // gets 50 and other devices 10.
    const double reference = (p.device == 1 ? 100.0 : 20.0) / scale;
    const double length = UCStroke::GetPointLength(m_previous.point, p.point);
    p.point.velocity = static_cast<float>(UCStroke::GetStrokeVelocity(length, static_cast<int>(reference)));
  }
  if (m_snapMode == 0 || m_snapEnded || !m_snap) {
    Store(p, p.point.x, p.point.y);
  } else {
    UCPoint at(static_cast<int>(std::lround(p.point.x)), static_cast<int>(std::lround(p.point.y)));
    if (m_snap->GetSubState() == 2 || m_snap->GetSubState() == 3) {
      // A refused point leaves the curve and m_previous as they were, so the next one is measured
      // from the last accepted point.
      if (!m_snap->CachePoint(at, p.point.pressure, p.point.rotation, p.point.tilt, last)) return 0;
      m_snap->SetDirection(at);
    }
    if (!m_snap->Track(at) && m_snapMode != CSnap::kVanish) m_snapEnded = 1;
    UCPointD before(m_previous.point.x, m_previous.point.y);
    for (int i = 0; i < m_snap->GetOutputCount(); ++i) {
      const UCPoint o = m_snap->GetOutput(i);
      // An output that repeats the position before it adds no curve point.
      if (o.x == before.x && o.y == before.y) continue;
      Store(p, o.x, o.y);
      before = UCPointD(o.x, o.y);
    }
    // Later points of this stroke bypass the snap, because Feed tests m_snapEnded first.
    if (m_snapEnded) m_snap->Reset();
    if (last && !m_snapEnded) {
      m_snap->End(at);
      Store(p, at.x, at.y);
    }
  }
  m_previous = p;
  return 1;
}

int CRasterbrushOp::Draw(int final, UCRect &out) {
  out.SetRectEmpty();
  UCRect drawn;
  if (!m_drawer.DrawStroke(&drawn, m_curve.get(), final)) return 0;
  out = m_drawer.RectLogToOffscr(drawn);
  return !out.IsRectEmpty();
}

int CRasterbrushOp::Begin(const UCPatternDraw::PDOFFSCREENINFO &info, const UCPatternDrawParam &param,
                          const RASTERBRUSH_POINT &p, const RASTERBRUSH_POINT *lineStart, UCRect &out) {
  out.SetRectEmpty();
  if (m_active || !m_layer || m_layer->GetOffscreenImage() != info.pDst) return 0;
  m_snapMode = 0;
  m_snapEnded = 0;
  if (m_snap) {
    UCPoint at(static_cast<int>(std::lround(p.point.x)), static_cast<int>(std::lround(p.point.y)));
    m_snapMode = m_snap->Begin(m_view, 0x31, at, m_layer, 0, 1);
  }
  const int dither = m_layer->GetBitCount() < 8 && ditherPreference();
  m_drawer.SetOffscreen(info, dither);
  m_drawer.BeginDraw(&param);
  m_useVelocity = param.IsUseParamControl(UCPatternDrawParam::CONTROL_VELOCITY);
  m_curve = std::make_unique<UCBezierStroke>();
  m_active = 1;
  m_firstStored = 0;
  m_changed.SetRectEmpty();
  if (lineStart) {
    RASTERBRUSH_POINT start = *lineStart;
    start.point.pressure = 1.0f;
    RASTERBRUSH_POINT now = p;
    now.point.pressure = 1.0f;
    m_previous = start;
    // Both ends of the line are stored twice so that the curve's segments reach them. Setting
    // m_previous to the start first makes the first velocity length zero.
    Feed(start, 0);
    Feed(start, 0);
    Feed(now, 0);
    Feed(now, 0);
    m_previous = now;
    Draw(1, out);
  }
  // This point is only stored; without a line the out rectangle stays empty until Continue draws.
  Feed(p, 0);
  return 1;
}

int CRasterbrushOp::Continue(const RASTERBRUSH_POINT &p, UCRect &out) {
  out.SetRectEmpty();
  if (!m_active) return 0;
  if (!Feed(p, 0)) return 0;
  return Draw(1, out);
}

int CRasterbrushOp::End(const RASTERBRUSH_POINT &p, UCRect &out) {
  out.SetRectEmpty();
  if (!m_active) return 0;
  Feed(p, 1);
  // The curve holds back up to two points until a third completes a segment: the last point stored twice
  // more ends the curve where the pen left, and gives a tap its dab.
  const UCStrokePoint last = m_lastStored;
  m_curve->Store(last);
  m_curve->Store(last);
  Draw(0, out);
  m_curve.reset();
  UCRect changed;
  m_drawer.EndDraw(&changed);
  m_changed = changed.IsRectEmpty() ? changed : m_drawer.RectLogToOffscr(changed);
  m_drawer.ReleaseOffscreen();
  m_active = 0;
  m_firstStored = 0;
  return 1;
}
