// Face shapes laid into a perspective ruler: the quadrilaterals that two opposite corners and pairs of
// vanishing points allow, the choice among them, and the shape mapped into the chosen one.
#include <algorithm>
#include <cmath>

#include "app/tools/shapeop.h"
#include "app/view/pageview.h"
#include "core/documents/qvpagedocument.h"
#include "core/frames/qvrulervanish.h"
#include "core/legacy/qvvectormath.h"
#include "core/vector/qvmath.h"

namespace {
constexpr double kPi = 3.1415926535897932384626433832795;

double resolutionOf(CPageView *view) {
  QVPageDocument *page = view ? view->GetDocument() : nullptr;
  return page ? page->GetBaseResolution() : 600.0;
}

double dist(const UCPointD &a, const UCPointD &b) { return std::hypot(a.x - b.x, a.y - b.y); }
double dist2(const UCPointD &a, const UCPointD &b) {
  return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
}
}  // namespace

// Refills out from scratch with the ruler's snapping points, leaving out the one numbered except;
// -1 leaves out none. index keeps the number in the ruler, which differs from the place in out
// once a point is skipped.
void GatherVanishPoints(const QVRulerVanishV3 *ruler, double resolution, int except, UCTArray<ShapeVanishPoint> &out) {
  out.SetSize(0);
  if (!ruler) return;
  for (int i = 0; i < ruler->GetVanishCount() && i < QVRulerVanishV3::kMaxPoints; ++i) {
    const QVRulerVanishV3::_POINT *p = ruler->GetVanishPointInfoDirect(i);
    if (!p || !p->snap || i == except) continue;
    ShapeVanishPoint v;
    v.index = i;
    v.position = UCPointD(p->position.x * resolution / 9600, p->position.y * resolution / 9600);
    // For a parallel direction, position holds a unit vector instead of a place: 90 degrees gives
    // about (0, 1). The direction field tells TowardsVanish which of the two it gets.
    if (p->vanishType == 1) {
      v.direction = 1;
      v.degree = ruler->GetParallelDegree(i, p->position, resolution);
      v.position = UCPointD(std::cos(v.degree * kPi / 180), std::sin(v.degree * kPi / 180));
    }
    out.Add(v);
  }
}

UCPointD TowardsVanish(const UCPointD &q, const ShapeVanishPoint &v) {
  return v.direction ? UCPointD(q.x + v.position.x, q.y + v.position.y) : v.position;
}

void CShapeFaceOp::SetPerspectiveCorners(const UCPointD &point) {
  m_corners[0] = m_corners[1] = point;
  m_previousCorners[0] = m_previousCorners[1] = point;
}

// With choose 0, point is the dragged corner and the quadrilaterals are worked out anew. With
// choose 1 the end is fixed at m_end, point is the pointer, and it picks among the kept ones. The
// corners in use go to m_previousCorners first, so that PickPerspectiveQuad can see a change.
void CShapeFaceOp::SnapToPerspective(UCPointD &point, int choose) {
  m_previousCorners[0] = m_corners[0];
  m_previousCorners[1] = m_corners[1];
  const UCPointD e = choose ? UCPointD(m_end.x, m_end.y) : point;
  const UCPointD s = fromCentre ? UCPointD(2.0 * m_start.x - point.x, 2.0 * m_start.y - point.y)
                                : UCPointD(m_start.x, m_start.y);
  const double scale = m_view ? m_view->GetScale() : 1.0;
  // 3 window pixels in page units, so 6 at a scale of 0.5; a box smaller than this both ways stays
  // upright.
  const double least = scale > 0 ? 3 / scale : 3;
  auto upright = [&] {
    m_corners[0] = UCPointD(s.x, e.y);
    m_corners[1] = UCPointD(e.x, s.y);
  };
  if (std::fabs(s.x - e.x) < least && std::fabs(s.y - e.y) < least) {
    upright();
    m_candidates.SetSize(0);
    return;
  }
  if (!choose || m_candidates.GetSize() == 0) {
    m_candidates.SetSize(0);
    UCTArray<ShapeVanishPoint> v;
    GatherVanishPoints(m_perspectiveRuler, resolutionOf(m_view), -1, v);
    for (int i = 0; i < v.GetSize(); ++i)
      for (int j = i + 1; j < v.GetSize(); ++j) {
        if (v[i].direction && v[j].direction) {
          // Directions less than 0.1 degree apart span no area, also across the full turn: 359.95
          // and 0 differ by 359.95, which folds to 0.05 and is skipped.
          double d = std::fabs(std::fmod(v[i].degree - v[j].degree, 360.0));
          if (d > 180) d = 360 - d;
          if (d < 0.1) continue;
        }
        // r is where the line from s to point i meets the line from e to point j; d swaps i and j.
        // Opposite sides of s, r, e, d therefore run to the same vanishing point.
        UCPointD r, d;
        if (!QVVectorMath::CrossLinePoint(s, TowardsVanish(s, v[i]), e, TowardsVanish(e, v[j]), r)) continue;
        if (!QVVectorMath::CrossLinePoint(s, TowardsVanish(s, v[j]), e, TowardsVanish(e, v[i]), d)) continue;
        if (!QVMATH::IsCross(s, e, r, d)) continue;
        if (QVMATH::IsPointNearLine(r, d, s, 2) || QVMATH::IsPointNearLine(r, d, e, 2) ||
            QVMATH::IsPointNearLine(s, e, r, 2) || QVMATH::IsPointNearLine(s, e, d, 2))
          continue;
        // The sign tells on which side of the line s to e the corner r lies, so the first corner
        // of each pair is on the same side. With s (0,0), e (10,10) and r (0,10), turn is 100 and
        // r goes first.
        const double turn = (r.y - s.y) * (e.x - s.x) - (r.x - s.x) * (e.y - s.y);
        m_candidates.Add(turn > 0 ? r : d);
        m_candidates.Add(turn > 0 ? d : r);
      }
  }
  const int pairs = m_candidates.GetSize() / 2;
  if (pairs == 0) {
    upright();
    return;
  }
  // The shortest way round is the default; on a tie the earlier pair stays.
  int best = 0;
  double bestLength = 0;
  for (int k = 0; k < pairs; ++k) {
    const UCPointD &c0 = m_candidates[2 * k], &c1 = m_candidates[2 * k + 1];
    const double length = dist(s, c0) + dist(c0, e) + dist(e, c1) + dist(c1, s);
    if (k == 0 || length < bestLength) best = k, bestLength = length;
  }
  if (choose) {
    // A corner strictly nearer the pointer than both drag corners picks its quadrilateral.
    const double limit = std::min(dist2(point, e), dist2(point, s));
    double nearest = limit;
    for (int k = 0; k < 2 * pairs; ++k) {
      const double d = dist2(point, m_candidates[k]);
      // Two corners make a pair, so candidate 5 belongs to pair 2.
      if (d < nearest) nearest = d, best = k / 2;
    }
  }
  m_corners[0] = m_candidates[2 * best];
  m_corners[1] = m_candidates[2 * best + 1];
}

void CShapeFaceOp::PickPerspectiveQuad(CPageView *view, int x, int y) {
  UCPointD p(x, y);
  SnapToPerspective(p, 1);
  // SnapToPerspective has just moved the old corners aside; equal ones mean the same
  // quadrilateral, and nothing is redrawn.
  if (m_corners[0].x == m_previousCorners[0].x && m_corners[0].y == m_previousCorners[0].y &&
      m_corners[1].x == m_previousCorners[1].x && m_corners[1].y == m_previousCorners[1].y)
    return;
  UCPoint s = m_start, e = m_end;
  if (view) {
    view->PageToWindowPoint(s, m_start.x, m_start.y);
    view->PageToWindowPoint(e, m_end.x, m_end.y);
  }
  WithFeedback(view, [&](UCGdi &gdi) {
    if (m_drawn) DrawShape(gdi, view, s.x, s.y, e.x, e.y, 1);
    DrawShape(gdi, view, s.x, s.y, e.x, e.y, 0);
  });
  m_drawn = 1;
}

// Writes the points in the order start, corner 0, end, corner 1 and returns their number. A
// rectangle takes 5, the first repeated at the end, and gives 0 if they do not fit. Other kinds
// are laid out in the upright box around the quadrilateral and then mapped into it in place.
int CShapeFaceOp::PerspectiveOutline(UCPointD *out, int capacity, double segment, int circumscribed) const {
  const UCPoint a = FirstCorner();
  const UCPointD quad[4] = {UCPointD(a.x, a.y), m_corners[0], UCPointD(m_end.x, m_end.y), m_corners[1]};
  if (kind == 0) {
    if (capacity < 5) return 0;
    for (int i = 0; i < 4; ++i) out[i] = quad[i];
    out[4] = quad[0];
    return 5;
  }
  UCRectD box(quad[0].x, quad[0].y, quad[0].x, quad[0].y);
  for (const UCPointD &p : quad) {
    box.left = std::min(box.left, p.x), box.right = std::max(box.right, p.x);
    box.top = std::min(box.top, p.y), box.bottom = std::max(box.bottom, p.y);
  }
  const int n = MakeShapeOutline(UCPointD(box.left, box.top), UCPointD(box.right, box.bottom), out, capacity, 0, kind,
                                 vertexCount, segment, circumscribed);
  MapBoxToQuad(box, quad, out, n);
  return n;
}
