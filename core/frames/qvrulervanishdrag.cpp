/*
 * Moves a vanishing-point ruler while its points, guide centres or guide handles are dragged, and
 * guards or applies whole-object moves and straightening. SelectOffset takes each drag step, moves
 * the selected points itself or passes the step on to the rotation, eye-level or handle code, and
 * re-places the guide handles. Points 1 and 2 span the eye level, and points flagged onEyeLevel
 * are projected back onto it when it moves. The picked guide and handle stay in the m_drag members
 * between steps, so SelectOffsetEnd has to close a drag or the next one inherits them.
 */
#include <cmath>
#include <numbers>

#include "common/geometry/ucrect.h"
#include "common/geometry/ulgeometry.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvpageview.h"
#include "core/frames/qvrulerguide_p.h"
#include "core/frames/qvrulervanish.h"
#include "platform/ulw/ulhooks.h"

namespace {
constexpr double kRad = std::numbers::pi / 180.0;
constexpr int kAltKey = 18;

// Direction of v in degrees, from -180 to 180; a zero vector gives 0.
double Ang(const UCPointD &v) { return std::atan2(v.y, v.x) / kRad; }

// Screen tolerances in ruler units: s scales the handle geometry, t is the eye-level stick distance.
void Scales(QVPageView *view, double &s, double &t) {
  const double z = view ? view->GetScale() : 1.0;
  QVPageDocument *page = view ? view->GetPageDocument() : nullptr;
  const double r = page ? page->GetBaseResolution() : 600.0;
  // Dividing by the view scale keeps tolerances constant on screen. With r = 600 and z = 1, s is 1
  // and t is 160 units, or 10 pixels; at z = 2, t drops to 80.
  s = z * r / 600.0;
  t = 96000.0 / (r * z);
}

bool InSquare(const UCPointD &centre, double half, const UCPoint &p) {
  const UCRect square(static_cast<int>(centre.x - half), static_cast<int>(centre.y - half),
                      static_cast<int>(centre.x + half), static_cast<int>(centre.y + half));
  return square.PtInRect(p) != 0;
}

UCPointD Foot(const UCPointD &p, const UCPointD &a, const UCPointD &b, double *distance = nullptr) {
  // Seeding f with a keeps the result defined even if the call writes no foot.
  double f[2] = {a.x, a.y};
  const double d = ulPtPosOnLine2(p.x, p.y, a.x, a.y, b.x, b.y, f, nullptr);
  if (distance) *distance = d;
  return UCPointD(f[0], f[1]);
}
}  // namespace

// Points 1 and 2 must already have their new positions, because they define the line projected
// onto.
void QVRulerVanishV3::MoveOntoEyeLevel(int i) {
  m_points[i].position = Foot(m_points[i].position, m_points[1].position, m_points[2].position);
}

// delta is the movement since the previous step, not since the drag began, because it is added to
// the current positions.
void QVRulerVanishV3::SelectOffset(QVPageView *view, const UCPointD &delta, int all, UCPoint *cursor, int) {
  if (all) {
    if (IsSelected())
      for (int k = 0; k < GetVertexCount(); ++k) *GetPointDirect(k) += delta;
    return;
  }
  double s = 1, tolerance = 1;
  Scales(view, s, tolerance);
  int selectedPoints = 0, withGuides = 0;
  int mids[kMaxPoints] = {};
  for (int i = 0; i < m_vanishCount; ++i) {
    for (const _GUIDE &g : m_points[i].guides) mids[i] += g.pointSelected[0] == 1;
    selectedPoints += m_points[i].selected == 1;
  }
  for (int i = 0; i < 3 && i < m_vanishCount; ++i) withGuides += mids[i] != 0;
  if (selectedPoints == 0 && withGuides == 1) {
    for (int i = 0; i < m_vanishCount; ++i) {
      const _POINT &p = m_points[i];
      const int n = static_cast<int>(p.guides.size());
      // With no vanishing point selected, dragging centres turns guides about their point. One
      // selected centre is enough for type 0, but type 1 needs all of its centres selected, since
      // its guides stay parallel and turn as one.
      if ((p.vanishType == 0 && mids[i] > 0) || (p.vanishType == 1 && n != 0 && mids[i] == n)) {
        SelectRotateOffset(view, i, delta, cursor);
        return;
      }
    }
  }
  const bool alt = ulGetKeyState(kAltKey) != 0;
  bool eyeMoved = false;
  for (int i = 0; i < m_vanishCount; ++i) {
    _POINT &p = m_points[i];
    bool moved = false;
    if (p.selected == 1 && p.lock == 0) {
      if (IsEyeLevelLock()) {
        if (i == 1) {
          p.position += delta;
          // The eye-level lock keeps the line horizontal, so point 2 takes the height of point 1.
          m_points[2].position.y = p.position.y;
          moved = eyeMoved = true;
        } else if (i == 2) {
          p.position.x += delta.x;
          // When point 1 is selected too, its own pass has already set this height. Adding delta.y
          // again would move 100 by 5 to 110 instead of 105.
          if (m_points[1].selected != 1) {
            p.position.y += delta.y;
            m_points[1].position.y = p.position.y;
          }
          moved = eyeMoved = true;
        } else {
          PointAlignStab(i, delta, cursor, tolerance);
          moved = true;
        }
      } else if (IsPointStab()) {
        if (i == 1 || i == 2) {
          const UCPointD c = p.position + delta;
          // Alt lets the point leave the fixed direction, and the new direction is stored in
          // m_stabOffset for later handle drags. Without Alt the point only slides along the
          // existing line.
          if (alt) {
            p.position = c;
            m_stabOffset = m_points[2].position - m_points[1].position;
            eyeMoved = true;
          } else {
            p.position = Foot(c, m_points[1].position, m_points[2].position);
          }
        } else {
          PointAlignStab(i, delta, cursor, tolerance);
        }
      } else if (i == 1 || i == 2) {
        p.position += delta;
        moved = eyeMoved = true;
      } else {
        PointAlignStab(i, delta, cursor, tolerance);
      }
    }
    if (eyeMoved) {
      // Point 0 was handled before points 1 and 2 moved, so it is projected again from their
      // passes. Later points are projected in their own pass, when the line is final.
      const int z = (i == 1 || i == 2) ? 0 : i;
      if (m_points[z].onEyeLevel == 1) MoveOntoEyeLevel(z);
    }
    for (size_t j = 0; j < p.guides.size(); ++j) {
      if (p.guides[j].pointSelected[0] == 1) {
        p.guides[j].points[0] += delta;
        moved = true;
      }
      RevisionMidPoint(view, i, static_cast<int>(j));
    }
    // A handle drag would move the vanishing point a second time in the same step, so it runs only
    // if nothing here has moved yet. Several selected handles need the cursor to tell which one is
    // held.
    if (!moved && !p.guides.empty()) {
      int handles = 0;
      for (const _GUIDE &g : p.guides) handles += (g.pointSelected[1] == 1) + (g.pointSelected[2] == 1);
      if (handles == 1 || (handles > 1 && cursor)) SelectMidOffset(view, i, delta, cursor, -1, -1);
    }
  }
}

void QVRulerVanishV3::SelectOffsetEnd() {
  UpdateBoundingBox();
  m_dragVanish = m_dragGuide = m_dragHandle = m_dragRotateGuide = -1;
}

// Moves a point that may cling to the eye level. It attaches within one tolerance but lets go only
// at twice that distance from the cursor, for example 160 and 320 units, so it does not flicker at
// the edge. Without a cursor an attached point stays attached; Alt always detaches.
void QVRulerVanishV3::PointAlignStab(int i, const UCPointD &delta, const UCPoint *cursor, double tolerance) {
  _POINT &p = m_points[i];
  const UCPointD moved = p.position + delta;
  const UCPointD &a = m_points[1].position, &b = m_points[2].position;
  bool stick;
  UCPointD foot;
  if (p.onEyeLevel == 1) {
    if (cursor) {
      double d = 0;
      foot = Foot(UCPointD(cursor->x, cursor->y), a, b, &d);
      stick = d < 2 * tolerance;
    } else {
      foot = Foot(moved, a, b);
      stick = true;
    }
  } else {
    double d = 0;
    foot = Foot(moved, a, b, &d);
    stick = d <= tolerance;
  }
  if (stick && ulGetKeyState(kAltKey) == 0) {
    p.position = foot;
    p.onEyeLevel = 1;
    return;
  }
  int free = 0;
  // On release a single dragged point jumps to the cursor, because sliding along the line has left
  // it behind. With several free points delta is used instead, so they don't all land on one spot.
  for (int k = 0; k < m_vanishCount; ++k) free += m_points[k].selected == 1 && m_points[k].lock == 0;
  if (p.onEyeLevel == 1 && cursor && free == 1)
    p.position = UCPointD(cursor->x, cursor->y);
  else
    p.position = moved;
  p.onEyeLevel = 0;
}

void QVRulerVanishV3::SelectRotateOffset(QVPageView *view, int i, const UCPointD &delta, const UCPoint *cursor) {
  auto &guides = m_points[i].guides;
  if (!cursor) {
    for (_GUIDE &g : guides)
      if (g.pointSelected[0] == 1) g.points[0] += delta;
    return;
  }
  double s = 1, t = 1;
  Scales(view, s, t);
  const UCPointD v = m_points[i].position;
  const UCPointD c(cursor->x, cursor->y);
  // The guide under the cursor is looked up once and then kept, so fast movement out of its square
  // does not lose it.
  if (m_dragRotateGuide == -1) {
    for (size_t k = 0; k < guides.size(); ++k)
      if (guides[k].pointSelected[0] == 1 && InSquare(guides[k].points[0], 100 / s, *cursor))
        m_dragRotateGuide = static_cast<int>(k);
  }
  // Angle the cursor swept around the vanishing point in this step. From (100, 0) to (0, 100)
  // about the origin, beta is 90, and a centre at (200, 0) goes to (0, 200).
  const double beta = Ang(c - v) - Ang(c - delta - v);
  for (size_t k = 0; k < guides.size(); ++k) {
    _GUIDE &g = guides[k];
    if (g.pointSelected[0] != 1) continue;
    const double phi = qvguide::Normalised(Ang(g.points[0] - v) + beta) * kRad;
    // The held guide also takes the cursor's distance; the others keep their own radius.
    const UCPointD &far = static_cast<int>(k) == m_dragRotateGuide ? c : g.points[0];
    const double rho = std::hypot(far.x - v.x, far.y - v.y);
    g.points[0] = UCPointD(v.x + rho * std::cos(phi), v.y + rho * std::sin(phi));
  }
}

void QVRulerVanishV3::SelectMidOffset(QVPageView *view, int i, const UCPointD &delta, const UCPoint *cursor,
                                      int guide, int handle) {
  double s = 1, t = 1;
  Scales(view, s, t);
  _POINT &p = m_points[i];
  int m = -1, o = -1;
  auto look = [&] {
    // There is no early exit, so the last matching handle wins. A miss stores -1, and the next
    // step searches again.
    for (size_t k = 0; k < p.guides.size(); ++k)
      for (int h = 1; h <= 2; ++h)
        if (p.guides[k].pointSelected[h] == 1 && (!cursor || InSquare(p.guides[k].points[h], 100 / s, *cursor))) {
          m = static_cast<int>(k);
          o = h;
        }
    m_dragGuide = m;
    m_dragHandle = o;
    m_dragVanish = i;
  };
  if (m_dragGuide != -1 && m_dragHandle != -1) {
    if (guide == -1) {
      // The held handle belongs to another vanishing point, so this one must not react.
      if (m_dragVanish != i) return;
      m = m_dragGuide;
      o = m_dragHandle;
    } else if (handle != -1) {
      m_dragGuide = m = guide;
      m_dragHandle = o = handle;
    } else {
      look();
    }
  } else if (guide != -1 && handle != -1) {
    m_dragGuide = m = guide;
    m_dragHandle = o = handle;
  } else {
    look();
  }
  if (p.lock) return;
  if (m != -1 && o != -1) {
    const UCPointD centre = p.guides[static_cast<size_t>(m)].points[0];
    const UCPointD handlePoint = p.guides[static_cast<size_t>(m)].points[o];
    double beta = 0;
    UCPointD used = delta;
    if (cursor) {
      const UCPointD c(cursor->x, cursor->y);
      beta = Ang(c - centre) - Ang(c - delta - centre);
      const double rho = std::hypot(handlePoint.x - centre.x, handlePoint.y - centre.y);
      const double alpha = qvguide::Normalised(Ang(handlePoint - centre) - beta) * kRad;
      // The step is the chord from the handle turned back by beta to the handle itself. Adding it
      // to the handle turns the guide forward by about beta: a handle 100 from its centre with
      // beta 10 ends up turned by about 9.7 degrees.
      used = handlePoint - UCPointD(centre.x + rho * std::cos(alpha), centre.y + rho * std::sin(alpha));
    }
    if (p.vanishType == 0) {
      const UCPointD v = p.position;
      const double am = qvguide::Normalised(Ang(centre - v));
      int other = -1;
      double widest = -1;
      for (size_t k = 0; k < p.guides.size(); ++k) {
        if (static_cast<int>(k) == m) continue;
        // Finds the guide whose direction differs most from the held one. The fold handles the
        // wrap at 360: directions 350 and 10 differ by 340, which becomes 20.
        double d = std::fabs(qvguide::Normalised(Ang(p.guides[k].points[0] - v)) - am);
        if (d > 180) d -= 360;
        if (std::fabs(d) > widest) {
          widest = std::fabs(d);
          other = static_cast<int>(k);
        }
      }
      if (other != -1) {
        // The guide centres stay fixed and the vanishing point moves to where the turned guide
        // crosses a second line. That is normally the other guide found above.
        const UCPointD a1 = centre, a2 = handlePoint + used;
        UCPointD b1 = p.guides[static_cast<size_t>(other)].points[0];
        UCPointD b2 = p.guides[static_cast<size_t>(other)].points[o];
        // For points 1 and 2 a constraint replaces the second line: a horizontal through the twin
        // point, or a line through it along m_stabOffset. The crossing therefore keeps the
        // constraint.
        if (EyeLevelUsable() && (i == 1 || i == 2)) {
          const UCPointD &twin = m_points[i == 1 ? 2 : 1].position;
          if (m_eyeLevelLock == 1) {
            b1 = UCPointD(a2.x - 10000, twin.y);
            b2 = UCPointD(a2.x + 10000, twin.y);
          } else if (m_pointStab == 1) {
            b1 = twin - m_stabOffset;
            b2 = twin + m_stabOffset;
          }
        }
        double x[2];
        if (ulCrossLinePoint3(a1.x, a1.y, a2.x, a2.y, b1.x, b1.y, b2.x, b2.y, x)) {
          p.position = UCPointD(x[0], x[1]);
          for (size_t k = 0; k < p.guides.size(); ++k) RevisionMidPoint(view, i, static_cast<int>(k));
        }
      }
    } else if (cursor) {
      // Type 1 turns rigidly about the held guide's centre. Each point keeps its distance, so the
      // guides stay parallel; with beta 90 and the centre at the origin, (-100, 0) goes to (0,
      // -100).
      auto turn = [&](UCPointD &q) {
        const double rho = std::hypot(centre.x - q.x, centre.y - q.y);
        const double a = (Ang(centre - q) + beta) * kRad;
        q = UCPointD(centre.x - rho * std::cos(a), centre.y - rho * std::sin(a));
      };
      turn(p.position);
      for (size_t k = 0; k < p.guides.size(); ++k)
        if (static_cast<int>(k) != m) turn(p.guides[k].points[0]);
    }
  }
  for (int k = 0; k < m_vanishCount; ++k)
    if (k != 1 && k != 2 && m_points[k].onEyeLevel == 1) MoveOntoEyeLevel(k);
}

void QVRulerVanishV3::RevisionMidPoint(QVPageView *view, int i, int j) {
  double s = 1, t = 1;
  Scales(view, s, t);
  _POINT &p = m_points[i];
  _GUIDE &g = p.guides[static_cast<size_t>(j)];
  UCPointD v = p.position;
  // Shifting v by the distance between the two centres gives guide j the direction of guide 0,
  // which keeps the bundle parallel.
  if (p.vanishType == 1 && j != 0) v += g.points[0] - p.guides[0].points[0];
  const UCPointD c = g.points[0];
  const double len = std::hypot(c.x - v.x, c.y - v.y);
  // Handles sit 1200 units either side of the centre when s is 1, and closer in ruler units as the
  // view zooms in, so their screen distance is constant.
  const double d = 1200 / s;
  const UCPointD u = len > 0 ? UCPointD((c.x - v.x) / len * d, (c.y - v.y) / len * d) : UCPointD(0, 0);
  const UCPointD minus = c - u, plus = c + u;
  const UCPointD old = g.points[1];
  const double dm = std::hypot(minus.x - old.x, minus.y - old.y), dp = std::hypot(plus.x - old.x, plus.y - old.y);
  // Handle 1 stays on the side where it was. Otherwise the two could swap when the direction
  // reverses, and m_dragHandle would refer to the opposite one during a drag.
  if (dm < dp) {
    g.points[1] = minus;
    g.points[2] = plus;
  } else {
    g.points[1] = plus;
    g.points[2] = minus;
  }
}

void QVRulerVanishV3::RevisionMidPoint(QVPageView *view) {
  for (int i = 0; i < m_vanishCount; ++i)
    for (size_t j = 0; j < m_points[i].guides.size(); ++j) RevisionMidPoint(view, i, static_cast<int>(j));
}

int QVRulerVanishV3::AnyLocked() const {
  for (int i = 0; i < m_vanishCount; ++i)
    if (m_points[i].lock) return 1;
  return 0;
}

void QVRulerVanishV3::OffsetPosition(const UCPointD &offset) {
  // One locked point blocks the whole object, since moving only the rest would change the
  // perspective.
  if (AnyLocked() || m_pointStab == 1) return;
  QVRulerObject::OffsetPosition(offset);
}

void QVRulerVanishV3::OffsetRotate(double degrees, const UCPointD &centre, int update) {
  // Rotation would tilt the eye level, so its lock is tested here as well; moving and zooming keep
  // a level line level.
  if (AnyLocked() || m_pointStab == 1 || m_eyeLevelLock == 1) return;
  QVRulerObject::OffsetRotate(degrees, centre, update);
}

void QVRulerVanishV3::OffsetZoom(double factor, const UCPointD &centre) {
  if (AnyLocked() || m_pointStab == 1) return;
  QVRulerObject::OffsetZoom(factor, centre);
}

namespace {
// Straightens along one axis: take(p) reads the coordinate, put(p, v) writes it.
template <class Take, class Put>
int Straighten(QVRulerVanishV3 &r, QVPageView *view, Take take, Put put) {
  int result = 0;
  for (int i = 0; i < r.GetVanishCount(); ++i) {
    QVRulerVanishV3::_POINT &p = *r.GetVanishPointInfoDirect(i);
    bool midSelected = false;
    for (const auto &g : p.guides) midSelected = midSelected || g.pointSelected[0] == 1;
    if (p.vanishType == 1) {
      if ((p.selected == 1 || midSelected) && !p.guides.empty()) {
        // Type 1 lines up its vanishing point with guide 0, and the other guides follow because
        // they share that direction.
        put(p.position, take(p.guides[0].points[0]));
        for (size_t j = 0; j < p.guides.size(); ++j) r.RevisionMidPoint(view, i, static_cast<int>(j));
        result = 1;
      }
    } else if (midSelected) {
      for (size_t j = 0; j < p.guides.size(); ++j)
        if (p.guides[j].pointSelected[0] == 1) {
          // Type 0 keeps the vanishing point and moves only the selected centres, so other guides
          // keep their angles.
          put(p.guides[j].points[0], take(p.position));
          r.RevisionMidPoint(view, i, static_cast<int>(j));
        }
      result = 1;
    }
  }
  return result;
}
}  // namespace

int QVRulerVanishV3::HorzRulerLine(QVPageView *view) {
  if (m_vanishCount >= 3 && m_points[1].selected == 1 && m_points[2].selected == 1) {
    // Levels the eye line at the mean height, so 100 and 140 both become 120. This comes before
    // Straighten, which copies the point heights into the selected guides.
    const double level = (m_points[1].position.y + m_points[2].position.y) / 2;
    m_points[1].position.y = m_points[2].position.y = level;
  }
  return Straighten(
      *this, view, [](const UCPointD &p) { return p.y; }, [](UCPointD &p, double v) { p.y = v; });
}

int QVRulerVanishV3::VertRulerLine(QVPageView *view) {
  return Straighten(
      *this, view, [](const UCPointD &p) { return p.x; }, [](UCPointD &p, double v) { p.x = v; });
}
