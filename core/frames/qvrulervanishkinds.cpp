/*
 * Switches a perspective ruler between one, two and three converging points, lays the points out
 * afresh and finds the point to snap to for a start and an angle. A point converges while its
 * vanishType is 0 and stands for a parallel direction while it is 1. ChangePerspective and
 * ResetPosition set the types through ToConverging and ToParallelBare, which both rely on
 * SwapVanishType. GetSnapVanishPoint reads the type and asks GetParallelDegree for the direction
 * of a parallel point.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/documents/qvpagedocument.h"
#include "core/documents/qvpageview.h"
#include "core/frames/qvrulerguide_p.h"
#include "core/frames/qvrulervanish.h"

namespace {
constexpr double kRad = std::numbers::pi / 180.0;

double Ang(const UCPointD &v) { return std::atan2(v.y, v.x) / kRad; }

// The radius and centre (ruler units) of a fresh layout: the target area's, or the page's.
bool Layout(QVPageView *view, double &radius, UCPointD &centre) {
  if (!view) return false;
  int x = 0, y = 0, w = 0, h = 0;
  if (view->GetTargetLayer()) {
    UCPoint origin;
    UCSize size;
    view->GetPageOriginAt(origin, qvguide::kRulerResolution, 1);
    view->GetPageSizeAt(size, qvguide::kRulerResolution, 1);
    x = origin.x, y = origin.y, w = size.cx, h = size.cy;
  } else {
    QVPageDocument *page = view->GetPageDocument();
    if (!page) return false;
    w = page->GetWidth().GetAsPixel(qvguide::kRulerResolution);
    h = page->GetHeight().GetAsPixel(qvguide::kRulerResolution);
  }
  radius = std::max(w / 2, h / 2);
  centre = UCPointD(x + w / 2, y + h / 2);
  return true;
}
}  // namespace

void QVRulerVanishV3::SwapVanishType(QVPageView *view, int i) {
  _POINT &p = m_points[i];
  if (p.vanishType == 1) {
    p.vanishType = 0;
    return;
  }
  if (p.guides.size() == 2) {
    // Both points are copied first, because push_back may move the guides in memory. Guide 0 ends
    // at the midpoint, and GetParallelDegree later takes the direction from it: (0, 0) and (10,
    // 20) give (5, 10).
    const UCPointD m0 = p.guides[0].points[0], m1 = p.guides[1].points[0];
    _GUIDE copy = p.guides[0];
    copy.pointSelected[0] = 0;
    p.guides.push_back(copy);
    RevisionMidPoint(view, i, 2);
    p.guides[0].points[0] = UCPointD((m0.x + m1.x) / 2, (m0.y + m1.y) / 2);
  }
  p.vanishType = 1;
}

// The guides are dropped after the swap, since SwapVanishType may add one. Without guides,
// GetParallelDegree falls back on the line from point 1 to point 2.
void QVRulerVanishV3::ToParallelBare(QVPageView *view, int i) {
  if (m_points[i].vanishType == 0) SwapVanishType(view, i);
  m_points[i].guides.clear();
}

void QVRulerVanishV3::ToConverging(QVPageView *view, int i) {
  if (m_points[i].vanishType == 1) SwapVanishType(view, i);
}

void QVRulerVanishV3::PlaceTwoGuides(int k, double degrees, double radius) {
  _POINT &p = m_points[k];
  const size_t first = p.guides.size();
  p.guides.resize(first + 2);
  for (int j = 0; j < 2 && j < static_cast<int>(p.guides.size()); ++j) {
    // The added 180 and the minus signs below cancel out, so the points land at degrees + 10 and
    // degrees - 10 as seen from the position. For 0 degrees and radius 100 the first is about (98,
    // 17) away.
    const double a = (degrees + 180 + (j == 0 ? 10 : -10)) * kRad;
    p.guides[static_cast<size_t>(j)].points[0] =
        UCPointD(p.position.x - radius * std::cos(a), p.position.y - radius * std::sin(a));
  }
}

// Returns 0 for a null view or a kind already in force, and 1 otherwise, even when the kind or the
// current state is outside 1 to 3 and nothing changes.
int QVRulerVanishV3::ChangePerspective(QVPageView *view, int kind) {
  if (!view) return 0;
  if (kind < 1 || kind > 3) return 1;
  const int n = GetPerspective();
  if (n < 1 || n > 3) return 1;
  if (n == kind) return 0;
  double radius = 0;
  UCPointD centre;
  Layout(view, radius, centre);
  UCPointD a, b;
  // Both angles are measured before the switch, because the steps there clear and move guides.
  // Without a line the angle is 0.
  const double vert = GetDrawLineVert(a, b) ? Ang(b - a) : 0;
  const double horz = GetDrawLineHorz(a, b) ? Ang(b - a) : 0;
  auto twoPointSides = [&] {
    ToConverging(view, 1);
    PlaceTwoGuides(1, horz + 210, radius);
    ToConverging(view, 2);
    PlaceTwoGuides(2, horz - 30, radius);
  };
  switch (kind) {
    case 1:
      ToParallelBare(view, 1);
      ToParallelBare(view, 2);
      ToConverging(view, 0);
      if (n == 2) PlaceTwoGuides(0, vert, radius);
      break;
    case 2:
      ToParallelBare(view, 0);
      if (n == 1)
        twoPointSides();
      else {
        ToConverging(view, 1);
        ToConverging(view, 2);
      }
      break;
    default:
      ToConverging(view, 0);
      if (n == 1) {
        twoPointSides();
      } else {
        PlaceTwoGuides(0, vert, radius);
        ToConverging(view, 1);
        ToConverging(view, 2);
      }
      break;
  }
  return 1;
}

void QVRulerVanishV3::ResetPosition(QVPageView *view, int kind) {
  double radius = 0;
  UCPointD c;
  if (!Layout(view, radius, c)) return;
  for (int i = 0; i < m_vanishCount; ++i) {
    int degrees = -90;
    // Up to three points sit 120 degrees apart; more are spread evenly, so point 1 of four gets
    // -90 - 90 = -180. With x subtracted and y added below, -90 gives (c.x, c.y - radius).
    if (i > 0) degrees = m_vanishCount > 3 ? -90 - (360 * i) / m_vanishCount : (i == 1 ? -210 : -330);
    const double a = degrees * kRad;
    m_points[i].position = UCPointD(c.x - radius * std::cos(a), c.y + radius * std::sin(a));
    ResetGuidePosition(m_points[i], c, degrees, radius);
  }
  if (kind == 1) {
    ToParallelBare(view, 1);
    ToParallelBare(view, 2);
  } else if (kind == 2) {
    ToParallelBare(view, 0);
  }
  UpdateBoundingBox();
}

// The position must already be scaled to the resolution, as GetSnapVanishPoint passes it. With no
// guides, point 1 follows the line from point 1 to point 2, and points 0 and 2 stand at right
// angles to it: 0 and 90 degrees for a level line.
double QVRulerVanishV3::GetParallelDegree(int i, const UCPointD &position, double resolution) const {
  const _POINT &p = m_points[i];
  if (p.guides.empty()) {
    const double d = Ang(m_points[2].position - m_points[1].position);
    if (i == 0 || i == 2) return d + 90;
    return i == 1 ? d : 0;
  }
  const UCPointD g(p.guides[0].points[0].x * resolution / 9600, p.guides[0].points[0].y * resolution / 9600);
  return Ang(g - position);
}

UCPointD QVRulerVanishV3::GetSnapVanishPoint(const UCPointD &start, double angle, double resolution,
                                             int &index) const {
  if (GetSnapPointCount() == 0) return UCPointD(0, 0);
  double candidate[2 * kMaxPoints], error[2 * kMaxPoints];
  UCPointD page[kMaxPoints];
  for (int i = 0; i < m_vanishCount; ++i) {
    const _POINT &p = m_points[i];
    page[i] = UCPointD(p.position.x * resolution / 9600, p.position.y * resolution / 9600);
    const double d = p.vanishType == 1 ? GetParallelDegree(i, page[i], resolution) : Ang(start - page[i]);
    candidate[2 * i] = qvguide::Normalised(d);
    candidate[2 * i + 1] = qvguide::Normalised(d + 180);
    // The error is the shorter way round the circle: 350 against 10 differs by 340 or 20, so 20
    // counts. A point with snap 0 gets 720, which cannot beat the starting best of 360.
    for (int k = 2 * i; k <= 2 * i + 1; ++k)
      error[k] = p.snap == 0 ? 720
                             : std::min(qvguide::Normalised(candidate[k] - angle), qvguide::Normalised(angle - candidate[k]));
  }
  int chosen = 0;
  double best = 360;
  for (int k = 0; k < 2 * m_vanishCount; ++k)
    if (error[k] < best) {
      best = error[k];
      chosen = k;
    }
  index = chosen / 2;
  if (m_points[index].vanishType == 0) return page[index];
  const double c = candidate[chosen] * kRad;
  return UCPointD(start.x + 1000 * std::cos(c), start.y + 1000 * std::sin(c));
}
