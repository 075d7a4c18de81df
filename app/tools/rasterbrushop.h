// One raster brush stroke: stroke points smoothed into a curve and handed to the pattern drawer, which
// places the dabs in the layer's image. Snapping comes from the application's shared snap.
#pragma once

#include <cstdint>
#include <memory>

#include "common/brush/ucpatterndraw.h"
#include "common/brush/ucstroke.h"
#include "common/geometry/ucrect.h"

class CPageView;
class CSnap;
class QVLayer;

// A stroke point as the tool fills it: the stroke point plus the pointer kind.
struct RASTERBRUSH_POINT {
  UCStrokePoint point;  // x, y in page pixels
  int device = 1;       // 1: the pen tip
};

class CRasterbrushOp {
 public:
  // snap: the shared one; never owned.
  explicit CRasterbrushOp(CSnap *snap);
  CRasterbrushOp(const CRasterbrushOp &) = delete;
  CRasterbrushOp &operator=(const CRasterbrushOp &) = delete;
  virtual ~CRasterbrushOp();
  virtual void SetTarget(QVLayer *layer, CPageView *view);

  // Out rectangles are what was drawn, in layer pixels. 0 when refused (a stroke is active, or the
  // description does not target the layer's current image).
  int Begin(const UCPatternDraw::PDOFFSCREENINFO &info, const UCPatternDrawParam &param, const RASTERBRUSH_POINT &p,
            const RASTERBRUSH_POINT *lineStart, UCRect &out);
  int Continue(const RASTERBRUSH_POINT &p, UCRect &out);
  int End(const RASTERBRUSH_POINT &p, UCRect &out);
  void GetChangedRect(UCRect &out) const { out = m_changed; }

  int IsActive() const { return m_active; }
  QVLayer *GetLayer() const { return m_layer; }
  CPageView *GetView() const { return m_view; }
  int GetSnapMode() const { return m_snapMode; }
  const RASTERBRUSH_POINT &GetPreviousPoint() const { return m_previous; }
  void SetSnap(CSnap *snap) { m_snap = snap; }

 private:
  // 0 when the snap refused the point.
  int Feed(const RASTERBRUSH_POINT &p, int last);
  void Store(const RASTERBRUSH_POINT &p, double x, double y);
  // The dabs of the curve so far; final 1 keeps the curve's open end for later.
  int Draw(int final, UCRect &out);

  CPageView *m_view = nullptr;
  QVLayer *m_layer = nullptr;
  int m_active = 0;
  UCRect m_changed;
  int m_firstStored = 0;
  UCPatternDraw m_drawer;
  std::unique_ptr<UCBezierStroke> m_curve;
  int m_bezier = 1;
  CSnap *m_snap = nullptr;
  int m_snapMode = 0;
  int m_snapEnded = 0;
  int m_useVelocity = 0;
  RASTERBRUSH_POINT m_previous;
  UCStrokePoint m_lastStored;  // layer coordinates
};
