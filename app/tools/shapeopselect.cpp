// The finished shapes change the page's selection: the polygon or rectangle is filled into the mask by
// the combine code, restricted by the reference layers when a shrink type asks for it.
#include <algorithm>
#include <cmath>
#include <vector>

#include "app/tools/brushparam.h"
#include "app/tools/shapeop.h"
#include "app/view/pageview.h"
#include "app/view/selectarea.h"
#include "app/windows/pagedochandler.h"
#include "core/layers/qvlayer.h"

namespace {

// The selection of the view's page with its mask made, or none.
CSelectArea *selectionOf(CPageView *view) {
  CPageDocHandler *handler = view ? view->GetDocHandler() : nullptr;
  CSelectArea *area = handler ? handler->GetSelectArea() : nullptr;
  if (!area) return nullptr;
  // The mask is made on first use. Callers rely on this and use GetLayer(0) without a check of
  // their own.
  if (!area->GetLayer(0) && !area->CreateMaskLayers(1)) return nullptr;
  return area;
}

// Without a param the default values apply. Lengths are converted to pixels of the mask, not of
// the page; they are filled in even when unused, and lengthSet tells which of them count.
CSelectWandParams wandParams(const CFloodParam *param, const QVLayer *mask) {
  CSelectWandParams p;
  if (!param) return p;
  const double resolution = mask ? mask->GetResolution() : 600.0;
  p.flags = MakeFloodFillFlags(param->m_referMultiLayer, param->m_referLayerType, param->m_notReferDraft,
                               param->m_vectorCenter, param->m_pixelContinuous, param->m_notReferText,
                               param->m_useFrame, param->m_soakIntoNarrowArea, param->m_expandToDark);
  p.lengthSet[0] = param->m_closeGapUse;
  p.lengths[0] = param->m_closeGap.GetAsPixel(resolution);
  p.lengthSet[1] = param->m_expandUse;
  p.lengths[1] = param->m_expand.GetAsPixel(resolution);
  return p;
}

// The working area (the page, or the frame area of the view's target layer) and the previous selection
// bounds, in mask pixels.
void workingArea(CSelectArea *area, QVLayer *mask, CPageView *view, UCRect &work, UCRect &previous) {
  UCPoint origin;
  UCSize size;
  view->GetPageOriginAt(origin, mask->GetResolution(), 1);
  view->GetPageSizeAt(size, mask->GetResolution(), 1);
  const UCPoint off = mask->GetRealOffset();
  // Subtracting the mask's offset turns page coordinates into mask pixels: with the origin at 0,
  // an offset of -20 and a width of 100, the area runs from 20 to 120.
  work = UCRect(origin.x - off.x, origin.y - off.y, origin.x - off.x + size.cx, origin.y - off.y + size.cy);
  previous.SetRectEmpty();
  UCRect r;
  // Must run before the selection is changed, because afterwards the old bounds are gone. With no
  // selection previous stays empty.
  if (area->GetState() != 0 && area->GetRect(r, 0)) {
    r.OffsetRect(-off.x, -off.y);
    previous = r;
  }
}

// The changed page rectangle, with the previous selection when it was replaced.
void report(UCRect *out, QVLayer *mask, const UCRect &changed, const UCRect &previous, int mode) {
  if (!out) return;
  UCRect r = changed;
  // A new selection also wipes the old one, so the place where that stood has to be redrawn as
  // well. If nothing new was selected, the old bounds alone are reported.
  if (mode == SELECT_NEW && !previous.IsRectEmpty()) r = r.IsRectEmpty() ? previous : (r | previous);
  *out = r.IsRectEmpty() ? r : mask->LayerToPage(r);
  if (!out->IsRectEmpty()) out->InflateRect(1, 1);
}

// The points' bounds widened outwards to whole pixels.
UCRect boundsOf(const double *xy, int n) {
  // Needs at least one point, since the first pair is read before the loop; both callers make sure
  // of that.
  double l = xy[0], t = xy[1], r = xy[0], b = xy[1];
  for (int i = 1; i < n; ++i) {
    l = std::min(l, xy[2 * i]), r = std::max(r, xy[2 * i]);
    t = std::min(t, xy[2 * i + 1]), b = std::max(b, xy[2 * i + 1]);
  }
  // Right and bottom are exclusive: x from 2.3 to 7.0 gives 2 to 8, so pixel 7 is still inside.
  return UCRect(static_cast<int>(std::floor(l)), static_cast<int>(std::floor(t)), static_cast<int>(std::ceil(r)) + 1,
                static_cast<int>(std::ceil(b)) + 1);
}

}  // namespace

int CShapeLineOp::ApplyToSelection(UCRect *out, CPageView *view, int mode, int useFillReference, CFloodParam *param,
                                   int antiAlias) {
  // Emptied first, so that each early return leaves an empty rectangle behind.
  if (out) out->SetRectEmpty();
  const int n = m_points.GetSize();
  // The range test relies on SELECT_NEW and SELECT_INTERSECT being the lowest and highest modes; a
  // mode added outside them would be refused.
  if (n < 2 || mode < SELECT_NEW || mode > SELECT_INTERSECT) return 0;
  CSelectArea *area = selectionOf(view);
  if (!area) return 0;
  QVLayer *mask = area->GetLayer(0);
  UCRect work, previous;
  // Collected before SelectPolygon(), while the area still holds the old selection.
  workingArea(area, mask, view, work, previous);
  std::vector<double> xy(static_cast<size_t>(n) * 2);
  for (int i = 0; i < n; ++i) {
    // Converted in floating point, so the fractions of a pixel reach the polygon fill.
    const UCPointD p = mask->PageToLayer(UCPointD(m_points[i].x, m_points[i].y));
    xy[size_t(2 * i)] = p.x;
    xy[size_t(2 * i + 1)] = p.y;
  }
  const UCRect box = boundsOf(xy.data(), n);
  UCRect meet;
  if (meet.IntersectRect(&work, &box)) {
    const CSelectWandParams wand = wandParams(param, mask);
    area->SelectPolygon(view, xy.data(), n, mode, antiAlias ? 2 : 0, useFillReference, &wand);
  }
  // Reports the whole working area and not the polygon's box. An intersection, for instance, can
  // clear pixels far outside that box.
  report(out, mask, work, previous, mode);
  return 1;
}

int CShapeFaceOp::ApplyToSelection(UCRect *out, CPageView *view, int mode, int useFillReference, CFloodParam *param,
                                   int antiAlias) {
  if (out) out->SetRectEmpty();
  // A least size of 1 rejects a click or a drag without width or height.
  if (mode < SELECT_NEW || mode > SELECT_INTERSECT || !IsBigEnough(view, 1)) return 0;
  CSelectArea *area = selectionOf(view);
  if (!area) return 0;
  QVLayer *mask = area->GetLayer(0);
  UCRect work, previous;
  workingArea(area, mask, view, work, previous);
  const CSelectWandParams wand = wandParams(param, mask);
  UCRect changed;
  // A turned shape no longer fits an upright rectangle, so its outline goes through the polygon
  // fill, turned ellipses included. An outline without points ends the call with the selection
  // untouched.
  if (m_rotation != 0) {
    UCPointD outline[256];
    const int n = GetOutline(view, outline, 256);
    if (n <= 0) return 0;
    std::vector<double> xy(static_cast<size_t>(n) * 2);
    for (int i = 0; i < n; ++i) {
      const UCPointD p = mask->PageToLayer(outline[i]);
      xy[size_t(2 * i)] = p.x;
      xy[size_t(2 * i + 1)] = p.y;
    }
    // Smoothing takes precedence over the shape: 2 with antialiasing for any kind, otherwise 1 for
    // ellipses and 0 for the rest.
    const int fill = antiAlias ? 2 : (kind == 1 ? 1 : 0);
    area->SelectPolygon(view, xy.data(), n, mode, fill, useFillReference, &wand);
    changed = boundsOf(xy.data(), n);
  } else {
    UCRect page;
    GetShapeRect(page);
    UCRect r = mask->PageToLayer(page);
    if (kind == 1) {
      // The ellipse gets its full box even where it leaves the working area, because clipping the
      // box would squash the curve.
      area->SelectEllipse(view, r, mode, antiAlias, useFillReference, &wand);
    } else {
      UCRect clipped;
      // A rectangle can be clipped without changing its form. If nothing of it lies in the working
      // area, the selection stays as it is and the result is 0.
      if (!clipped.IntersectRect(&r, &work)) return 0;
      r = clipped;
      area->SelectRect(view, r, mode, antiAlias, useFillReference, &wand);
    }
    changed = r;
  }
  report(out, mask, changed, previous, mode);
  return 1;
}
