// Shapes spanned by two corners: the outline generator, the constraints and checks while dragging, the
// feedback, the filter area and the commit as a closed stroke.
#include <algorithm>
#include <cmath>
#include <vector>

#include "app/tools/shapeop.h"
#include "app/tools/snap.h"
#include "app/view/pageview.h"
#include "common/image/ucvoffscreen.h"
#include "common/window/ucgdi.h"
#include "core/layers/qvlayer.h"
#include "core/legacy/qvvectormath.h"
#include "core/vector/qvvec4transform.h"
#include "platform/ulw/ulmath.h"

namespace {
constexpr double kPi = 3.1415926535897932384626433832795;

UCPointD toWindow(CPageView *view, const UCPointD &p) {
  UCPointD w = p;
  if (view) view->PageToWindowPointD(w, p.x, p.y);
  return w;
}

UCPointD toPage(CPageView *view, const UCPointD &p) {
  UCPointD q = p;
  if (view) view->WindowToPagePointD(q, p.x, p.y);
  return q;
}

// Mirroring once reverses the sense of a turn on the screen.
double windowAngle(CPageView *view, double angle) {
  if (!view) return angle;
  const int h = view->GetReverseH() != 0, v = view->GetReverseV() != 0;
  return h != v ? 2 * kPi - angle : angle;
}

void unite(UCRgn &region, UCRgn &piece) {
  if (!piece.IsValid()) return;
  if (!region.IsValid()) region.CreateRectRgn(RECT{0, 0, 0, 0});
  region.CombineRgn(piece, 3);
}

UCPoint rounded(const UCPointD &p) { return UCPoint(ulDouble2Int(p.x), ulDouble2Int(p.y)); }

// Colour 0 in the view's inverting mode: every pixel of the region is inverted.
void invert(UCGdi &gdi, UCRgn &region) {
  if (region.IsValid()) gdi.InvertRgn(region);
}

// The centre mark, a filled circle in the box of 4 window pixels about the point.
void centreMark(UCGdi &gdi, const UCPoint &m) {
  UCRgn mark;
  mark.CreateEllipticRgn(RECT{m.x - 4, m.y - 4, m.x + 4, m.y + 4});
  invert(gdi, mark);
}
}  // namespace

int MakeShapeOutline(const UCPointD &a, const UCPointD &b, UCPointD *out, int capacity, double angle, int kind,
                     int vertexCount, double segment, int circumscribed) {
  const double l = std::min(a.x, b.x), t = std::min(a.y, b.y), r = std::max(a.x, b.x), bm = std::max(a.y, b.y);
  const UCPointD c((a.x + b.x) / 2, (a.y + b.y) / 2);
  double rx = (r - l) / 2, ry = (bm - t) / 2;
  int n;
  if (kind == 0) {
    n = 4;
  } else if (kind == 1) {
    const double s = segment > 0 ? segment : 8;
    n = static_cast<int>(kPi * std::sqrt(2 * (rx * rx + ry * ry) - (rx - ry) * (rx - ry) / 2.2) / s) + 1;
    n = n < 16 ? 16 : (std::min(n, 4096) & ~3);
  } else {
    n = vertexCount;
  }
  n = std::min(n, capacity - 1);
  if (n + 1 < 3 || !out) return 0;
  const double cs = std::cos(angle), sn = std::sin(angle);
  auto place = [&](double x, double y) { return UCPointD(c.x + x * cs + y * sn, c.y - x * sn + y * cs); };
  if (kind == 0) {
    const UCPointD corners[4] = {{l, t}, {l, bm}, {r, bm}, {r, t}};
    for (int i = 0; i < 4; ++i) out[i] = place(corners[i].x - c.x, corners[i].y - c.y);
  } else {
    const double step = 2 * kPi / n;
    double theta0 = kPi / 2;
    if (circumscribed) {
      theta0 -= step / 2;
      rx /= std::cos(step / 2);
      ry /= std::cos(step / 2);
    }
    for (int i = 0; i < n; ++i) {
      const double th = theta0 + i * step;
      out[i] = place(rx * std::cos(th), -ry * std::sin(th));
    }
  }
  out[n] = out[0];
  return n + 1;
}

namespace {
int outlineIn(CPageView *view, int windowAligned, const UCPoint &a, const UCPoint &b, UCPointD *out, int capacity,
              double angle, int kind, int vertexCount, double segment, int circumscribed, int wantWindow) {
  UCPointD pa(a.x, a.y), pb(b.x, b.y);
  const int aligned = windowAligned && view;
  if (aligned) {
    pa = toWindow(view, pa);
    pb = toWindow(view, pb);
    angle = windowAngle(view, angle);
  }
  const int n = MakeShapeOutline(pa, pb, out, capacity, angle, kind, vertexCount, segment, circumscribed);
  if (view && aligned != wantWindow)
    for (int i = 0; i < n; ++i) out[i] = wantWindow ? toWindow(view, out[i]) : toPage(view, out[i]);
  return n;
}
}  // namespace

int MakeShapeOutlineInPage(CPageView *view, int windowAligned, const UCPoint &a, const UCPoint &b, UCPointD *out,
                           int capacity, double angle, int kind, int vertexCount, double segment, int circumscribed) {
  return outlineIn(view, windowAligned, a, b, out, capacity, angle, kind, vertexCount, segment, circumscribed, 0);
}

int MakeShapeOutlineInWindow(CPageView *view, int windowAligned, const UCPoint &a, const UCPoint &b, UCPointD *out,
                             int capacity, double angle, int kind, int vertexCount, double segment,
                             int circumscribed) {
  return outlineIn(view, windowAligned, a, b, out, capacity, angle, kind, vertexCount, segment, circumscribed, 1);
}

void MapBoxToQuad(const UCRectD &box, const UCPointD quad[4], UCPointD *points, int count) {
  const UCPointD src[4] = {{box.left, box.top}, {box.left, box.bottom}, {box.right, box.bottom}, {box.right, box.top}};
  QVVec4Transform map;
  map.TransformPoints(points, count, src, quad);
}

void AddClosedBandToRegion(UCRgn &region, const UCPoint *p, int count, int width) {
  count = std::min(count, 256);
  const int edges = count - 1;
  if (edges < 2) return;
  const float h = width / 2.0f;
  // Offset lines of every edge on both sides; the edge after the last is the first again.
  struct Offset {
    UCPointD a[2], b[2];
  };
  std::vector<Offset> off(static_cast<size_t>(edges));
  for (int i = 0; i < edges; ++i) {
    const float dx = static_cast<float>(p[i + 1].x - p[i].x), dy = static_cast<float>(p[i + 1].y - p[i].y);
    float ang;
    if (dx > 0)
      ang = std::atan(dy / dx);
    else if (dx < 0)
      ang = std::atan(dy / dx) + static_cast<float>(kPi);
    else
      ang = dy >= 0 ? static_cast<float>(kPi / 2) : static_cast<float>(3 * kPi / 2);
    const float nx = std::sin(ang) * h, ny = -std::cos(ang) * h;
    for (int s = 0; s < 2; ++s) {
      const float k = s ? -1.0f : 1.0f;
      off[size_t(i)].a[s] = UCPointD(p[i].x + nx * k, p[i].y + ny * k);
      off[size_t(i)].b[s] = UCPointD(p[i + 1].x + nx * k, p[i + 1].y + ny * k);
    }
  }
  // The mitred corner at the start of each edge, on each side.
  std::vector<POINT> corner(static_cast<size_t>(edges) * 2);
  for (int i = 0; i < edges; ++i) {
    const Offset &prev = off[size_t((i + edges - 1) % edges)], &cur = off[size_t(i)];
    for (int s = 0; s < 2; ++s) {
      UCPointD x;
      if (!QVVectorMath::CrossLinePoint(prev.a[s], prev.b[s], cur.a[s], cur.b[s], x)) x = cur.a[s];
      corner[size_t(2 * i + s)] = POINT{ulDouble2Int(x.x), ulDouble2Int(x.y)};
    }
  }
  for (int i = 0; i < edges; ++i) {
    const int j = (i + 1) % edges;
    const POINT quad[4] = {corner[size_t(2 * i)], corner[size_t(2 * j)], corner[size_t(2 * j + 1)],
                           corner[size_t(2 * i + 1)]};
    UCRgn piece;
    piece.CreatePolygonRgn(quad, 4);
    unite(region, piece);
  }
}

// ---- the face operation

void CShapeFaceOp::Reset() {
  CShapeOp::Reset();
  m_candidates.SetSize(0);
}

UCPoint CShapeFaceOp::FirstCorner() const {
  return fromCentre ? UCPoint(2 * m_start.x - m_end.x, 2 * m_start.y - m_end.y) : m_start;
}

void CShapeFaceOp::GetShapeRect(UCRect &out) const {
  CalcShapeRect(out, nullptr, m_start.x, m_start.y, m_end.x, m_end.y, fromCentre, 0);
}

void CShapeFaceOp::GetStartInWindow(UCPoint &out, CPageView *view) const {
  out = m_start;
  if (view) view->PageToWindowPoint(out, m_start.x, m_start.y);
}

int CShapeFaceOp::GetOutline(CPageView *view, UCPointD *out, int capacity) const {
  return MakeShapeOutlineInPage(view, 0, FirstCorner(), m_end, out, capacity, m_rotation, kind, vertexCount, 8, 0);
}

void CShapeFaceOp::ConstrainRatio(UCPoint &out, CPageView *view, const UCPoint &pointer, double horzRate,
                                  double vertRate) const {
  UCPointD s(m_start.x, m_start.y), p(pointer.x, pointer.y);
  const int aligned = windowAligned && view;
  if (aligned) {
    s = toWindow(view, s);
    p = toWindow(view, p);
  }
  // A stored rate of 0 leaves the point free.
  if (horzRate == 0) {
    out = pointer;
    return;
  }
  double dy = vertRate * std::fabs(p.x - s.x) / horzRate;
  if (p.y < s.y) dy = -dy;
  UCPointD q(ulDouble2Int(p.x), ulDouble2Int(s.y + dy));
  if (aligned) q = toPage(view, q);
  out = rounded(q);
}

int CShapeFaceOp::IsBigEnough(CPageView *view, int least) const {
  UCRect r;
  CalcShapeRect(r, view, m_start.x, m_start.y, m_end.x, m_end.y, fromCentre, windowAligned && view);
  if (!(windowAligned && view) && view && view->GetScaleValue() > 0) least = least * 4096 / view->GetScaleValue();
  if (r.Width() == 0 || r.Height() == 0) return 0;
  return r.Width() < least && r.Height() < least ? 0 : 1;
}

void CShapeFaceOp::DrawShape(UCGdi &gdi, CPageView *view, int startX, int startY, int endX, int endY, int erasing) {
  if (!view) return;
  if (m_perspectiveRuler) {
    // The quadrilateral in window points; its other two corners are those drawn before when erasing.
    UCPointD sp, ep;
    view->WindowToPagePointD(sp, startX, startY);
    view->WindowToPagePointD(ep, endX, endY);
    if (fromCentre) sp = UCPointD(2 * sp.x - ep.x, 2 * sp.y - ep.y);
    const UCPointD *c = erasing ? m_previousCorners : m_corners;
    const UCPointD quad[4] = {toWindow(view, sp), toWindow(view, c[0]), toWindow(view, ep), toWindow(view, c[1])};
    UCRgn region;
    UCPoint q[5];
    for (int i = 0; i < 4; ++i) q[i] = rounded(quad[i]);
    q[4] = q[0];
    AddClosedBandToRegion(region, q, 5, kind == 0 ? m_previewWidth : 1);
    if (kind != 0) {
      UCRectD box(quad[0].x, quad[0].y, quad[0].x, quad[0].y);
      for (const UCPointD &p : quad) {
        box.left = std::min(box.left, p.x), box.right = std::max(box.right, p.x);
        box.top = std::min(box.top, p.y), box.bottom = std::max(box.bottom, p.y);
      }
      UCPointD pts[256];
      const int n = MakeShapeOutline(UCPointD(box.left, box.top), UCPointD(box.right, box.bottom), pts, 256, 0, kind,
                                     vertexCount, 8, 0);
      MapBoxToQuad(box, quad, pts, n);
      std::vector<UCPoint> w(static_cast<size_t>(n));
      for (int i = 0; i < n; ++i) w[size_t(i)] = rounded(pts[i]);
      if (n >= 3) AddClosedBandToRegion(region, w.data(), n, m_previewWidth);
    }
    invert(gdi, region);
    UCPointD centre((quad[0].x + quad[2].x) / 2, (quad[0].y + quad[2].y) / 2);
    QVVectorMath::CrossLinePoint(quad[0], quad[2], quad[1], quad[3], centre);
    centreMark(gdi, rounded(centre));
    return;
  }
  // The window ends are exact; in page-aligned shapes they are taken to the page first.
  UCPointD a(startX, startY), e(endX, endY);
  if (fromCentre) a = UCPointD(2.0 * startX - endX, 2.0 * startY - endY);
  UCPointD pts[256];
  int n;
  if (windowAligned) {
    n = MakeShapeOutline(a, e, pts, 256, windowAngle(view, m_rotation), kind, vertexCount, 8, 0);
  } else {
    n = MakeShapeOutline(toPage(view, a), toPage(view, e), pts, 256, m_rotation, kind, vertexCount, 8, 0);
    for (int i = 0; i < n; ++i) pts[i] = toWindow(view, pts[i]);
  }
  if (n <= 0) return;
  const int copies = symmetric ? CSnapSymmetry::Get().GetCopyCount() : 1;
  UCRgn region;
  std::vector<UCPoint> w(static_cast<size_t>(n));
  for (int copy = 0; copy < copies; ++copy) {
    for (int i = 0; i < n; ++i) {
      UCPointD p = pts[i];
      if (copy > 0) p = toWindow(view, CSnapSymmetry::Get().TransformPointD(toPage(view, p), copy));
      w[size_t(i)] = rounded(p);
    }
    AddClosedBandToRegion(region, w.data(), n, m_previewWidth);
  }
  invert(gdi, region);
  UCRect r;
  const int ax = fromCentre ? 2 * startX - endX : startX, ay = fromCentre ? 2 * startY - endY : startY;
  r = UCRect(std::min(ax, endX), std::min(ay, endY), std::max(ax, endX), std::max(ay, endY));
  const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  centreMark(gdi, UCPoint(cx, cy));
}

int CShapeFaceOp::FillMask(CPageView *view, QVLayer *target, UCRect &out) {
  out.SetRectEmpty();
  UCVOffscreen *image = target ? target->GetOffscreenImage() : nullptr;
  if (!image || !IsBigEnough(view, 1)) return 0;
  const int turned = view && (view->IsTransformed() || view->GetReverseH() || view->GetReverseV());
  if (!turned && m_rotation == 0) {
    UCRect page;
    GetShapeRect(page);
    UCRect r = page;
    if (view) view->PageToLayerRect(r, page, target);
    r.NormalizeRect();
    image->RectFill(r, 0, UCVOffscreen::ccrBlack32Bit);
    out = r;
    return 1;
  }
  UCPointD pts[512];
  const int n = MakeShapeOutlineInPage(view, windowAligned, FirstCorner(), m_end, pts, 512, m_rotation, kind,
                                       vertexCount, 30, 0);
  if (n <= 0) return 0;
  std::vector<UCPoint> layer(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    UCPointD q = pts[i];
    if (view) view->PageToLayerPointD(q, pts[i].x, pts[i].y, target);
    layer[size_t(i)] = rounded(q);
    const UCRect dot(layer[size_t(i)].x, layer[size_t(i)].y, layer[size_t(i)].x + 1, layer[size_t(i)].y + 1);
    out = i ? (out | dot) : dot;
  }
  image->FillPolygon(layer.data(), n, nullptr, UCVOffscreen::ccrBlack32Bit, 0, 255);
  return 1;
}

int CShapeFaceOp::Commit(UCRect *out, QVLayer *layer, CPageView *view, const SHAPE_DRAW_INFO &info) {
  if (!layer || !layer->IsDrawable() || !IsBigEnough(view, 1)) return 0;
  const UCPoint a = FirstCorner();
  if (layer->IsRulerFunction())
    return CommitToRuler(layer, view, windowAligned, info, a, m_end, kind, m_rotation, vertexCount, out);
  return CommitToLayer(out, layer, view, info, a);
}

int CShapeFaceOp::CommitToLayer(UCRect *out, QVLayer *layer, CPageView *view, const SHAPE_DRAW_INFO &info,
                                const UCPoint &a) {
  UCPointD pts[64];
  int n;
  if (m_perspectiveRuler && m_candidates.GetSize() > 0)
    n = PerspectiveOutline(pts, 64, 16, kind == 1);
  else
    n = MakeShapeOutlineInPage(view, windowAligned, a, m_end, pts, 64, m_rotation, kind, vertexCount, 16, kind == 1);
  if (n < 3) return 0;
  --n;  // the closing point
  std::vector<UCPointD> units(static_cast<size_t>(n));
  std::vector<POINT> stroke(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const UCPointD p = layer->PageToLayer(pts[i]);
    units[size_t(i)] = UCPointD(p.x * 16, p.y * 16);
    stroke[size_t(i)] = POINT{ulDouble2Int(units[size_t(i)].x), ulDouble2Int(units[size_t(i)].y)};
  }
  UCRect changed;
  DrawShapeStroke(layer, view, stroke.data(), n, kind == 1, 1, &info, 0, 0, &changed);
  UCRect all = changed;
  CSnapSymmetry &sym = CSnapSymmetry::Get();
  if (symmetric && sym.GetCopyCount() > 1) {
    const UCPointD c = layer->PageToLayer(sym.GetCentre());
    const UCPointD centre(c.x * 16, c.y * 16);
    for (int copy = 1; copy < sym.GetCopyCount(); ++copy) {
      for (int i = 0; i < n; ++i) stroke[size_t(i)] = rounded(sym.TransformPointD(units[size_t(i)], copy, centre));
      DrawShapeStroke(layer, view, stroke.data(), n, kind == 1, 1, &info, 0, 0, &changed);
      if (!changed.IsRectEmpty()) all = all.IsRectEmpty() ? changed : (all | changed);
    }
  }
  if (out) *out = all.IsRectEmpty() ? all : layer->LayerToPage(all);
  return 1;
}
