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
  if (!area->GetLayer(0) && !area->CreateMaskLayers(1)) return nullptr;
  return area;
}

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

// The page rectangle the change covers, from mask pixels.
void pageRect(UCRect *out, QVLayer *mask, const UCRect &r) {
  if (!out) return;
  *out = mask ? mask->LayerToPage(r) : r;
  out->InflateRect(1, 1);
}

}  // namespace

int CShapeLineOp::ApplyToSelection(UCRect *out, CPageView *view, int mode, int useFillReference, CFloodParam *param,
                                   int antiAlias) {
  if (out) out->SetRectEmpty();
  CSelectArea *area = selectionOf(view);
  const int n = m_points.GetSize();
  if (!area || n < 2 || mode < SELECT_NEW || mode > SELECT_INTERSECT) return 0;
  QVLayer *mask = area->GetLayer(0);
  std::vector<double> xy(static_cast<size_t>(n) * 2);
  UCRect bounds;
  for (int i = 0; i < n; ++i) {
    const UCPoint p = mask->PageToLayer(UCPoint(m_points[i].x, m_points[i].y));
    xy[size_t(2 * i)] = p.x;
    xy[size_t(2 * i + 1)] = p.y;
    const UCRect dot(p.x, p.y, p.x + 1, p.y + 1);
    if (i == 0)
      bounds = dot;
    else
      bounds |= dot;
  }
  const CSelectWandParams wand = wandParams(param, mask);
  area->SelectPolygon(view, xy.data(), n, mode, antiAlias ? 2 : 0, useFillReference, &wand);
  pageRect(out, mask, bounds);
  return 1;
}

int CShapeFaceOp::ApplyToSelection(UCRect *out, CPageView *view, int mode, int useFillReference, CFloodParam *param,
                                   int antiAlias) {
  if (out) out->SetRectEmpty();
  CSelectArea *area = selectionOf(view);
  if (!area || mode < SELECT_NEW || mode > SELECT_INTERSECT) return 0;
  UCRect page;
  GetShapeRect(page);
  if (page.Width() <= 0 || page.Height() <= 0) return 0;
  QVLayer *mask = area->GetLayer(0);
  const UCRect r = mask->PageToLayer(page);
  const CSelectWandParams wand = wandParams(param, mask);
  if (m_rotation != 0 && kind != 1) {
    // A turned rectangle is its four corners about the centre, counter-clockwise on the screen.
    const double c = std::cos(m_rotation), s = std::sin(m_rotation);
    const double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
    const double corners[4][2] = {{double(r.left), double(r.top)}, {double(r.right), double(r.top)},
                                  {double(r.right), double(r.bottom)}, {double(r.left), double(r.bottom)}};
    double xy[8];
    UCRect bounds;
    for (int i = 0; i < 4; ++i) {
      const double dx = corners[i][0] - cx, dy = corners[i][1] - cy;
      xy[2 * i] = cx + dx * c + dy * s;
      xy[2 * i + 1] = cy - dx * s + dy * c;
      const UCRect dot(static_cast<int>(std::floor(xy[2 * i])), static_cast<int>(std::floor(xy[2 * i + 1])),
                       static_cast<int>(std::floor(xy[2 * i])) + 1, static_cast<int>(std::floor(xy[2 * i + 1])) + 1);
      bounds = i ? (bounds | dot) : dot;
    }
    area->SelectPolygon(view, xy, 4, mode, antiAlias ? 2 : 0, useFillReference, &wand);
    pageRect(out, mask, bounds);
    return 1;
  }
  if (kind == 1)
    area->SelectEllipse(view, r, mode, antiAlias, useFillReference, &wand);
  else
    area->SelectRect(view, r, mode, antiAlias, useFillReference, &wand);
  pageRect(out, mask, r);
  return 1;
}
