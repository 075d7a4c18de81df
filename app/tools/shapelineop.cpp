// Chains of points: adding, correcting and removing points, their feedback, and the commit as a stroke.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "app/tools/shapeop.h"
#include "app/tools/snap.h"
#include "app/tools/penop.h"
#include "app/view/pageview.h"
#include "common/image/ucvoffscreen.h"
#include "common/window/ucgdi.h"
#include "core/documents/qvpagedocument.h"
#include "core/frames/qvrulervanish.h"
#include "core/layers/qvlayer.h"
#include "core/legacy/qvvectormath.h"
#include "core/vector/qvmath.h"
#include "platform/ulw/ulhooks.h"
#include "platform/ulw/ulmath.h"

namespace {
constexpr double kPi = 3.1415926535897932384626433832795;
constexpr COLORREF kRed = 0xFF, kGreen = 0xFF00;

UCPoint windowOf(CPageView *view, const POINT &p) {
  UCPoint w(p.x, p.y);
  if (view) view->PageToWindowPoint(w, p.x, p.y);
  return w;
}

// Page point of copy i of the symmetry ruler.
POINT copyOf(const POINT &p, int copy) {
  if (copy == 0) return p;
  const UCPoint q = CSnapSymmetry::Get().TransformPoint(UCPoint(p.x, p.y), copy);
  return POINT{q.x, q.y};
}

// Callers may start with a default region: it is created empty before the first piece is combined
// with it. An invalid piece leaves the region as it was.
void unite(UCRgn &region, UCRgn &piece) {
  if (!piece.IsValid()) return;
  if (!region.IsValid()) region.CreateRectRgn(RECT{0, 0, 0, 0});
  region.CombineRgn(piece, 3);
}

void uniteQuad(UCRgn &region, const POINT q[4]) {
  UCRgn piece;
  piece.CreatePolygonRgn(q, 4);
  unite(region, piece);
}

void uniteEllipse(UCRgn &region, const RECT &box) {
  UCRgn piece;
  piece.CreateEllipticRgn(box);
  unite(region, piece);
}

// Colour 0 in the view's inverting mode: every pixel of the region is inverted.
void fillRegion(UCGdi &gdi, UCRgn &region) {
  if (region.IsValid()) gdi.InvertRgn(region);
}
}  // namespace

// Builds the band from a quadrilateral along the segment and a round cap at p1, with a second cap
// at p0 only for startCap. In a chain the end cap of one segment also covers the start of the
// next, so only the first segment needs its own. phi is the segment's direction turned by a
// quarter; the sine is negated because y grows downwards.
void AddSegmentBandToRegion(UCRgn &region, const UCPoint &p0, const UCPoint &p1, int width, int startCap) {
  const double phi = QVVectorMath::RotNormal(
      QVVectorMath::RotCalc(UCPointD(p0.x, p0.y), UCPointD(p1.x, p1.y)) + kPi / 2);
  // An odd width cannot be halved in whole pixels, so the far side is placed at h - width: width 5
  // puts the edges at 2 and -3 along the normal, still 5 apart.
  const int h = width / 2;
  const double ox = std::cos(phi) * h, oy = -std::sin(phi) * h;
  const double wx = std::cos(phi) * width, wy = -std::sin(phi) * width;
  const POINT a{ulDouble2Int(p0.x + ox), ulDouble2Int(p0.y + oy)};
  const POINT b{ulDouble2Int(p1.x + ox), ulDouble2Int(p1.y + oy)};
  const POINT c{ulDouble2Int(p1.x + ox - wx), ulDouble2Int(p1.y + oy - wy)};
  const POINT d{ulDouble2Int(p0.x + ox - wx), ulDouble2Int(p0.y + oy - wy)};
  if (startCap) uniteEllipse(region, RECT{p0.x - h, p0.y - h, p0.x + width - h + 1, p0.y + width - h + 1});
  const POINT quad[4] = {a, b, c, d};
  uniteQuad(region, quad);
  uniteEllipse(region, RECT{p1.x - h, p1.y - h, p1.x + width - h + 1, p1.y + width - h + 1});
}

// Draws one piece of a quadratic B-spline as eight quadrilaterals through nine sampled points. Bit
// 1 of capFlags caps the start, but only together with drawCap; bit 2 caps the end. A piece that
// another one continues can do without.
void AddSplineBandToRegion(UCRgn &region, UCPoint q0, const UCPoint &q1, UCPoint q2, int reflectFirst,
                           int reflectLast, int width, int capFlags, int drawCap) {
  // A uniform quadratic piece runs from the middle of q0 and q1 to the middle of q1 and q2.
  // Reflecting the outer point moves that middle onto it: q0 = 0 and q1 = 10 give -10, whose
  // middle with 10 is 0, so the curve starts at the original q0.
  if (reflectFirst) q0 = UCPoint(2 * q0.x - q1.x, 2 * q0.y - q1.y);
  if (reflectLast) q2 = UCPoint(2 * q2.x - q1.x, 2 * q2.y - q1.y);
  UCPointD s[9];
  for (int i = 0; i <= 8; ++i) {
    UCPointD p;
    QVVectorMath::BSplinePoint2D(UCPointD(q0.x, q0.y), UCPointD(q1.x, q1.y), UCPointD(q2.x, q2.y), i / 8.0, p);
    s[i] = UCPointD(static_cast<int>(p.x), static_cast<int>(p.y));
  }
  // Direction of each span, and at the piece's ends towards and from the middle control point.
  double span[8];
  for (int i = 0; i < 8; ++i) span[i] = QVVectorMath::RotCalc(s[i], s[i + 1]);
  const double head = QVVectorMath::RotCalc(s[0], UCPointD(q1.x, q1.y));
  const double tail = QVVectorMath::RotCalc(UCPointD(q1.x, q1.y), s[8]);
  const double h = width / 2.0;
  auto offset = [&](const UCPointD &p, double dir, double side) {
    const double n = QVVectorMath::RotNormal(dir + kPi / 2);
    return POINT{ulDouble2Int(p.x + std::cos(n) * h * side), ulDouble2Int(p.y - std::sin(n) * h * side)};
  };
  for (int i = 0; i < 8; ++i) {
    // The direction at a joint is the average of both neighbouring spans. The next span computes
    // the same average for its own start, so the two quadrilaterals share that edge and meet
    // without a gap at a bend.
    const double before = QVVectorMath::RotAverage(i == 0 ? head : span[i - 1], span[i], 0.5);
    const double after = QVVectorMath::RotAverage(span[i], i == 7 ? tail : span[i + 1], 0.5);
    const POINT quad[4] = {offset(s[i], before, 1), offset(s[i + 1], after, 1), offset(s[i + 1], after, -1),
                           offset(s[i], before, -1)};
    uniteQuad(region, quad);
  }
  const int hw = width / 2;
  if (drawCap && (capFlags & 1))
    uniteEllipse(region, RECT{int(s[0].x) - hw, int(s[0].y) - hw, int(s[0].x) + width - hw + 1,
                              int(s[0].y) + width - hw + 1});
  if (capFlags & 2)
    uniteEllipse(region, RECT{int(s[8].x) - hw, int(s[8].y) - hw, int(s[8].x) + width - hw + 1,
                              int(s[8].y) + width - hw + 1});
}

CShapeLineOp::~CShapeLineOp() = default;

void CShapeLineOp::Reset() {
  CShapeOp::Reset();
  m_points.SetSize(0);
  m_markShown = 0;
}

void CShapeLineOp::SetLineParams(int smooth, int closed, const UCLength &in, const UCLength &out, int angleLock,
                                 int angleStep) {
  m_smooth = smooth;
  m_closed = closed;
  m_inLength = in;
  m_outLength = out;
  m_angleLock = angleLock;
  m_angleStep = angleStep;
}

void CShapeLineOp::SetEndPoint(UCPoint &point, CPageView *view) {
  // The first point has nothing to measure an angle from and is stored as given. Later ones are
  // changed for the caller too, so point and m_end agree.
  if (m_points.GetSize() > 0) LockAngle(point, view, 1);
  m_end = point;
}

// Appends what snapping makes of the point and writes the snapped position back to the caller. A
// point equal to the last one in the chain is dropped, so no zero-length segment arises here; when
// nothing was added the result is 0 and m_end keeps its value.
int CShapeLineOp::AddPoint(UCPoint &point, int allSnapPoints) {
  if (m_perspectiveRuler) {
    UCPointD p(point.x, point.y);
    SnapToPerspective(p, 0);
    point = UCPoint(ulDouble2Int(p.x), ulDouble2Int(p.y));
    const int n = m_points.GetSize();
    if (n > 0 && m_points[n - 1].x == point.x && m_points[n - 1].y == point.y) return 0;
    m_points.Add(POINT{point.x, point.y});
    m_end = point;
    return 1;
  }
  CSnap *snap = GetSharedSnap();
  if (snap && m_snapMode == 0 && m_view) m_snapMode = StartSnap(point);
  const int n = m_points.GetSize();
  POINT ref = n > 0 ? m_points[n - 1] : POINT{std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max()};
  int added = 0;
  auto take = [&](const UCPoint &q) {
    if (q.x == ref.x && q.y == ref.y) return;
    m_points.Add(POINT{q.x, q.y});
    ref = POINT{q.x, q.y};
    added = 1;
  };
  // Without snapping the point stands as given.
  if (!snap || m_snapMode == 0 || !snap->Track(point) || snap->GetOutputCount() == 0) {
    take(point);
  } else if (allSnapPoints == 1 && m_snapMode != 3) {
    // A snap may yield several points for one pointer position. Here they all go into the chain,
    // apart from repeats; the branch below keeps just the last.
    for (int i = 0; i < snap->GetOutputCount(); ++i) take(snap->GetOutput(i));
    point = snap->GetLastPoint(point);
  } else {
    point = snap->GetLastPoint(point);
    take(point);
  }
  if (added) m_end = point;
  return added;
}

void CShapeLineOp::LockAngle(UCPoint &point, CPageView *view, int snap) {
  const int n = m_points.GetSize();
  if (n > 0 && (m_angleLock || (ulGetKeyState(16) & 0x8000))) {
    UCPoint l(m_points[n - 1].x, m_points[n - 1].y), p = point;
    // In a transformed view the angle is measured and locked in window coordinates, so the
    // multiples hold as seen on the screen; the result is converted back to the page afterwards.
    const int turned = view && view->IsTransformed();
    if (turned) {
      UCPoint wl, wp;
      view->PageToWindowPoint(wl, l.x, l.y);
      view->PageToWindowPoint(wp, p.x, p.y);
      l = wl;
      p = wp;
    }
    const int step = m_angleStep > 0 ? m_angleStep : 45;
    const float alpha = QVMATH::CalcDirectionDegree(l, p);
    // Half a step added before the cut rounds to the nearest multiple: with step 45, 70 degrees
    // gives 92.5 / 45 = 2.05, cut to 2, so 90.
    const float locked = static_cast<float>(step * static_cast<int>((step * 0.5f + alpha) / step));
    const double dx = l.x - p.x, dy = l.y - p.y;
    const double d = dx == 0 && dy == 0 ? 0 : std::sqrt(dx * dx + dy * dy);
    const UCPointF u = QVMATH::DegreeToUnitVector(locked);
    p = UCPoint(l.x + static_cast<int>(u.x * d), l.y + static_cast<int>(u.y * d));
    if (turned) {
      UCPoint q;
      view->WindowToPagePoint(q, p.x, p.y);
      p = q;
    }
    point = p;
  }
  // Runs after the lock, so a snap may move the point off the locked angle.
  if (snap) SnapPoint(point);
}

int CShapeLineOp::HitFirstPoint(UCPoint &out, CPageView *view, const UCPoint &point) {
  out = point;
  if (m_points.GetSize() < 2 || !view) return 0;
  const UCPoint p = windowOf(view, POINT{point.x, point.y}), f = windowOf(view, m_points[0]);
  // A square test in window pixels, so the target keeps its size at any zoom: 8 pixels off in both
  // directions still hits, 9 in either one misses.
  if (std::abs(p.x - f.x) > kHitDistance || std::abs(p.y - f.y) > kHitDistance) return 0;
  out = UCPoint(m_points[0].x, m_points[0].y);
  return 1;
}

int CShapeLineOp::HitLastPoint(CPageView *view, UCPoint &point) {
  const int n = m_points.GetSize();
  if (n < 2 || !view) return 0;
  const UCPoint p = windowOf(view, POINT{point.x, point.y}), l = windowOf(view, m_points[n - 1]);
  if (std::abs(p.x - l.x) > kHitDistance || std::abs(p.y - l.y) > kHitDistance) return 0;
  point = UCPoint(m_points[n - 1].x, m_points[n - 1].y);
  return 1;
}

void CShapeLineOp::InsertControlPoint(const UCPoint &point) {
  if (m_points.GetSize() < 2) return;
  const POINT second = m_points[1];
  m_points.SetSize(3);
  m_points[1] = POINT{point.x, point.y};
  m_points[2] = second;
}

int CShapeLineOp::RemoveLastPoint(CPageView *view, int x, int y) {
  const int n = m_points.GetSize();
  if (n <= 1) {
    // Band and mark are removed while the first point still exists: DrawShape and DrawHoverMark do
    // nothing for an empty chain, and the inverted pixels would stay.
    DrawRubberBand(view, x, y, 1);
    if (m_markShown) DrawHoverMark(view, 0);
    m_points.SetSize(0);
    return 0;
  }
  if (m_smooth) {
    // A smooth chain changes its shape near the end when a point goes, so band and fixed part are
    // both removed with the old points and drawn again with the remaining ones.
    DrawRubberBand(view, x, y, 1);
    DrawPathPreview(view);
    m_points.RemoveAt(n - 1);
    DrawPathPreview(view);
    DrawRubberBand(view, x, y, 0);
    return 1;
  }
  // The segment to the dropped point is a band that was never erased: the second move draws it once more,
  // which removes it.
  const UCPoint w = windowOf(view, m_points[n - 1]);
  // This first move leaves m_lastDrawn on the dropped point. After the removal the next call
  // starts from the point before it and so repeats exactly that segment.
  DrawRubberBand(view, w.x, w.y, 0);
  m_points.RemoveAt(n - 1);
  DrawRubberBand(view, x, y, 0);
  return 1;
}

void CShapeLineOp::DrawShape(UCGdi &gdi, CPageView *view, int startX, int startY, int endX, int endY, int) {
  const int n = m_points.GetSize();
  if (n == 0 || !view) return;
  const int copies = symmetric ? CSnapSymmetry::Get().GetCopyCount() : 1;
  const UCPoint e(endX, endY);
  UCPoint pointerPage;
  view->WindowToPagePoint(pointerPage, endX, endY);
  auto pointerOf = [&](int copy) {
    // The pointer itself is used directly; the copies go through page coordinates, where the
    // symmetry ruler works.
    if (copy == 0) return e;
    return windowOf(view, copyOf(POINT{pointerPage.x, pointerPage.y}, copy));
  };
  if (!m_smooth && m_previewWidth <= 1) {
    for (int c = 0; c < copies; ++c) {
      const UCPoint l = windowOf(view, copyOf(m_points[n - 1], c)), p = pointerOf(c);
      if (l.x != p.x || l.y != p.y) gdi.DrawLine2(l.x, l.y, p.x, p.y, 1, 0);
    }
    return;
  }
  UCRgn region;
  for (int c = 0; c < copies; ++c) {
    const UCPoint p = pointerOf(c);
    auto w = [&](int i) { return windowOf(view, copyOf(m_points[i], c)); };
    if (!m_smooth || n == 1) {
      AddSegmentBandToRegion(region, m_smooth ? w(0) : w(n - 1), p, m_previewWidth, 1);
    } else if (m_curveMode) {
      // The chord bent towards the pointer.
      UCPoint s(startX, startY);
      if (c) s = w(0);
      AddSplineBandToRegion(region, s, p, w(n - 1), 1, 1, m_previewWidth, 3, 1);
    } else if (n == 2) {
      AddSplineBandToRegion(region, w(0), w(1), p, 1, 1, m_previewWidth, 3, 1);
    } else {
      // From three points on the band holds two pieces: with points 0 to 4 it draws 2-3-4 and
      // 3-4-pointer, while DrawPathPreview draws 0-1-2 and 1-2-3. The two splits must match, or a
      // piece would be inverted twice or not at all. Only the true ends are reflected; inner
      // pieces meet at the middles between points.
      AddSplineBandToRegion(region, w(n - 3), w(n - 2), w(n - 1), n == 3, 0, m_previewWidth, 1, 1);
      AddSplineBandToRegion(region, w(n - 2), w(n - 1), p, 0, 1, m_previewWidth, 2, 1);
    }
  }
  fillRegion(gdi, region);
}

void CShapeLineOp::DrawPathPreview(CPageView *view) {
  const int n = m_points.GetSize();
  if (n < 2 || !view) return;
  const int copies = symmetric ? CSnapSymmetry::Get().GetCopyCount() : 1;
  WithFeedback(view, [&](UCGdi &gdi) {
    if (m_smooth || copies > 1 || m_previewWidth > 1) {
      UCRgn region;
      for (int c = 0; c < copies; ++c) {
        auto w = [&](int i) { return windowOf(view, copyOf(m_points[i], c)); };
        if (m_smooth) {
          // With three points the only piece between fixed points belongs to the band, so there is
          // nothing to draw here. From four on, the loop stops at n - 2, because the last point
          // takes part in the band's pieces.
          if (n > 3) {
            AddSplineBandToRegion(region, w(0), w(1), w(2), 1, 0, m_previewWidth, 1, 1);
            for (int i = 1; i + 2 <= n - 2; ++i)
              AddSplineBandToRegion(region, w(i), w(i + 1), w(i + 2), 0, 0, m_previewWidth, 0, 0);
          }
        } else {
          for (int i = 0; i + 1 < n; ++i) AddSegmentBandToRegion(region, w(i), w(i + 1), m_previewWidth, i == 0);
        }
      }
      fillRegion(gdi, region);
      if (m_smooth) {
        UCPoint prev = windowOf(view, m_points[0]);
        for (int i = 0; i < n; ++i) {
          const UCPoint w = windowOf(view, m_points[i]);
          gdi.FrameRect(w.x - 2, w.y - 2, w.x + 3, w.y + 3, 1, kRed);
          if (i > 0) gdi.DrawLine2(prev.x, prev.y, w.x, w.y, 1, kGreen);
          prev = w;
        }
      }
      return;
    }
    UCPoint a = windowOf(view, m_points[0]);
    for (int i = 1; i < n; ++i) {
      const UCPoint b = windowOf(view, m_points[i]);
      if (a.x == b.x && a.y == b.y) continue;
      gdi.DrawLine2(a.x, a.y, b.x, b.y, 1, 0);
      a = b;
    }
  });
}

void CShapeLineOp::Redraw(CPageView *view) {
  DrawPathPreview(view);
  if (m_drawn) {
    const UCPoint at = m_lastDrawn;
    // Cleared so that DrawRubberBand neither returns early for the unchanged position nor draws
    // the old band first, which would cancel the new one.
    m_drawn = 0;
    DrawRubberBand(view, at.x, at.y, 0);
  }
}

void CShapeLineOp::DrawHoverMark(CPageView *view, int show) {
  // Drawing is a toggle, so a call asking for the state already shown must do nothing; another
  // pass would reverse it.
  if ((show != 0) == (m_markShown != 0) || m_points.GetSize() == 0 || !view) return;
  const UCPoint f = windowOf(view, m_points[0]);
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
    // Each point counts as a whole pixel, so the right and bottom edges lie one past the outermost
    // points: (2, 3) and (5, 9) give 2, 3, 6, 10.
    const UCRect dot(points[i].x, points[i].y, points[i].x + 1, points[i].y + 1);
    out = i ? (out | dot) : dot;
  }
  image->FillPolygon(points.GetData(), n, nullptr, UCVOffscreen::ccrBlack32Bit, 0, 255);
  return 1;
}

int CShapeLineOp::Commit(UCRect *out, QVLayer *layer, CPageView *view, const SHAPE_DRAW_INFO &info) {
  if (!layer || !layer->IsDrawable()) return 0;
  if (layer->IsRulerFunction()) return CommitToRuler(layer, view, info, out);
  return CommitToLayer(out, layer, view, info);
}

int CShapeLineOp::CommitToLayer(UCRect *out, QVLayer *layer, CPageView *view, const SHAPE_DRAW_INFO &info) {
  const int n = m_points.GetSize();
  if (n < 2) return 0;
  std::vector<UCPointD> units(static_cast<size_t>(n));
  std::vector<POINT> stroke(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const UCPointD p = layer->PageToLayer(UCPointD(m_points[i].x, m_points[i].y));
    // Sixteenths of a layer pixel with an offset of 4: position 10 becomes 164. The unrounded
    // values are kept for the symmetry copies, so each copy is rounded just once.
    units[size_t(i)] = UCPointD(p.x * 16 + 4, p.y * 16 + 4);
    stroke[size_t(i)] = POINT{ulDouble2Int(units[size_t(i)].x), ulDouble2Int(units[size_t(i)].y)};
  }
  // A resolution 16 times higher makes the thinning lengths come out in the same sixteenths as the
  // points.
  const double r16 = layer->GetResolution() * 16;
  const float in = static_cast<float>(m_inLength.GetAsPixelD(r16));
  const float outThin = static_cast<float>(m_outLength.GetAsPixelD(r16));
  UCRect changed;
  DrawShapeStroke(layer, view, stroke.data(), n, m_smooth, m_closed, &info, in, outThin, &changed);
  UCRect all = changed;
  CSnapSymmetry &sym = CSnapSymmetry::Get();
  if (symmetric && sym.GetCopyCount() > 1) {
    const UCPointD c = layer->PageToLayer(sym.GetCentre());
    const UCPointD centre(c.x * 16, c.y * 16);
    for (int copy = 1; copy < sym.GetCopyCount(); ++copy) {
      for (int i = 0; i < n; ++i) {
        const UCPointD q = sym.TransformPointD(units[size_t(i)], copy, centre);
        stroke[size_t(i)] = POINT{ulDouble2Int(q.x), ulDouble2Int(q.y)};
      }
      DrawShapeStroke(layer, view, stroke.data(), n, m_smooth, m_closed, &info, in, outThin, &changed);
      if (!changed.IsRectEmpty()) all = all.IsRectEmpty() ? changed : (all | changed);
    }
  }
  if (out) *out = all.IsRectEmpty() ? all : layer->LayerToPage(all);
  return 1;
}

// ---- perspective

void CShapeLineOp::SnapToPerspective(UCPointD &point, int) {
  const int n = m_points.GetSize();
  // The point is put on the line from the last chain point to the vanishing point the ruler picks
  // for the drag's direction. Without a last point, or with the pointer exactly on it, there is no
  // direction and the point stays as it is.
  if (n == 0 || !m_perspectiveRuler || !m_view) return;
  const UCPointD last(m_points[n - 1].x, m_points[n - 1].y);
  if (point.x == last.x && point.y == last.y) return;
  double alpha = std::atan2(point.y - last.y, point.x - last.x) * 180 / kPi;
  if (alpha < 0) alpha += 360;
  // A tiny negative angle plus 360 can round to exactly 360, which this brings back to 0.
  if (alpha >= 360) alpha -= 360;
  QVPageDocument *page = m_view->GetDocument();
  const double resolution = page ? page->GetBaseResolution() : 600.0;
  int index = -1;
  const UCPointD v = m_perspectiveRuler->GetSnapVanishPoint(last, alpha, resolution, index);
  UCPointD foot;
  QVVectorMath::PtPosOnLine(point, v, last, foot);
  point = foot;
  if (n > 1) SnapToVanishingLines(point, index);
}

void CShapeLineOp::SnapToVanishingLines(UCPointD &point, int usedIndex) {
  const int n = m_points.GetSize();
  if (n < 2 || !m_perspectiveRuler || !m_view) return;
  QVPageDocument *page = m_view->GetDocument();
  const double resolution = page ? page->GetBaseResolution() : 600.0;
  UCTArray<ShapeVanishPoint> vanish;
  GatherVanishPoints(m_perspectiveRuler, resolution, usedIndex, vanish);
  const double scale = m_view->GetScale();
  // Six window pixels in page units: at scale 0.5 that is 12 page pixels. Each hit lowers the
  // limit, so the nearest crossing wins, and on a tie the point added later.
  double tolerance = scale > 0 ? 6 / scale : 6;
  const UCPointD last(m_points[n - 1].x, m_points[n - 1].y);
  const UCPointD p = point;
  int found = 0;
  UCPointD result;
  for (int i = n - 2; i >= 0; --i) {
    const UCPointD q(m_points[i].x, m_points[i].y);
    for (int k = 0; k < vanish.GetSize(); ++k) {
      UCPointD x;
      // Crossings are sought on the line through p and last, so the result keeps the perspective
      // direction found before.
      if (!QVVectorMath::CrossLinePoint(q, TowardsVanish(q, vanish[k]), p, last, x)) continue;
      const double d = std::max(std::fabs(p.x - x.x), std::fabs(p.y - x.y));
      if (d < tolerance) {
        tolerance = d;
        result = x;
        found = 1;
      }
    }
  }
  if (found) point = result;
}
