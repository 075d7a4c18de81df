/*
 * Reshapes a four-corner frame in page pixels and asks the view to redraw its overlay. Three sets
 * of corners carry the state: beginCorners as the frame was first set, startCorners as the current
 * step began, and corners as shown now. Moves, turns, percent stretches and drags recompute
 * corners from startCorners, so repeated calls within a step do not add up; numeric scale and
 * angle start from beginCorners instead. SaveStartState must close a step before the next one can
 * build on its result.
 */
#include "app/view/transform.h"

#include <cmath>

#include "app/view/pageview.h"
#include "app/view/filtersmartdraw.h"
#include "app/view/transformmesh.h"
#include "app/windows/pagedochandler.h"
#include "common/geometry/ucmatrix2d.h"
#include "common/geometry/ulgeometry.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvlayer.h"

namespace {

// Tolerance for treating a direction as vertical or two slopes as parallel, which keeps the
// divisions below away from tiny divisors.
constexpr double kTiny = 1e-8;

double Trunc(double v) { return std::trunc(v); }
// Drops the fraction towards zero, so (7.9, -2.7) becomes (7, -2).
UCPointD Trunc(const UCPointD &p) { return UCPointD(std::trunc(p.x), std::trunc(p.y)); }
UCPointD Mid(const UCPointD &a, const UCPointD &b) { return UCPointD((a.x + b.x) / 2, (a.y + b.y) / 2); }
double Dist(const UCPointD &a, const UCPointD &b) { return std::hypot(a.x - b.x, a.y - b.y); }
double Dot(const UCPointD &a, const UCPointD &b) { return a.x * b.x + a.y * b.y; }
// A direction of zero length counts as vertical too, so an edge collapsed to a point never reaches
// the division in slope().
bool IsVertical(const UCPointD &d) { return std::fabs(d.x) <= kTiny; }

// A line through p with direction d, as y = slope x + intercept unless vertical.
struct Line {
  UCPointD p, d;
  bool vertical() const { return IsVertical(d); }
  double slope() const { return d.y / d.x; }
  double yAt(double x) const { return p.y + slope() * (x - p.x); }
};

// The corner where a moved line meets a fixed one, by the rules of a scale drag: a vertical line gives
// its x and the other line its truncated y; parallels leave the fallback.
UCPointD MeetScale(const Line &moved, const Line &fixed, const UCPointD &fallback) {
  if (moved.vertical() && fixed.vertical()) return fallback;
  if (moved.vertical()) return UCPointD(moved.p.x, Trunc(fixed.yAt(moved.p.x)));
  if (fixed.vertical()) return UCPointD(fixed.p.x, Trunc(moved.yAt(fixed.p.x)));
  const double m1 = moved.slope(), m2 = fixed.slope();
  // Nearly equal slopes would make the division below blow up, so the corner stays at the
  // fallback, which the callers set to its start position.
  if (std::fabs(m1 - m2) < kTiny) return fallback;
  const double c1 = moved.p.y - m1 * moved.p.x, c2 = fixed.p.y - m2 * fixed.p.x;
  const double x = (c2 - c1) / (m1 - m2);
  return UCPointD(x, m1 * x + c1);
}

// The foot of the perpendicular from p on the line a-b, and its distance from p.
UCPointD Foot(const UCPointD &p, const UCPointD &a, const UCPointD &b, double &distance) {
  // Starts at a, so the point is defined even if the call leaves it unwritten.
  double foot[2] = {a.x, a.y};
  double t = 0;
  distance = ulPtPosOnLine2(p.x, p.y, a.x, a.y, b.x, b.y, foot, &t);
  return UCPointD(foot[0], foot[1]);
}

// The neighbour of corner k along the edge a shear or perspective corner drag follows.
int TieNeighbour(int k) { return k == 0 ? 3 : (k + 1) & 3; }

// Picks which of the two edges at corner k the cursor is nearer to, answers the neighbour at that
// edge's other end, and gives the truncated perpendicular foot on it. On equal distances
// TieNeighbour decides: corner 0 goes with 3, 1 with 2, 2 with 3 and 3 with 0.
int ChooseEdge(const UCPointD *s, int k, const UCPointD &cursor, UCPointD &foot) {
  const int next = (k + 1) & 3, prev = (k + 3) & 3;
  double dn = 0, dp = 0;
  const UCPointD fn = Foot(cursor, s[k], s[next], dn);
  const UCPointD fp = Foot(cursor, s[k], s[prev], dp);
  int n;
  if (dn < dp)
    n = next;
  else if (dp < dn)
    n = prev;
  else
    n = TieNeighbour(k);
  foot = Trunc(n == next ? fn : fp);
  return n;
}

}  // namespace

CTransform::CTransform(CPageView *v) : view(v) {
  if (view) handler = view->GetDocHandler();
}

CTransform::~CTransform() {
  // The tool is let go first, while the mesh and filter that this transform owns still exist.
  BindTool(0);
  DeleteFloating();
  delete mesh;
  delete filter;
}

void CTransform::Redraw() {
  // Counted even without a view, so the number of redraw requests can be read from a transform
  // that shows nothing.
  ++redraws;
  if (view) view->Update(PAGEVIEW_OVERLAY, nullptr);
}

double CTransform::PageResolution() const {
  QVPageDocument *page = handler ? handler->GetPageDocument() : nullptr;
  const double r = page ? page->GetPageInfo()->GetBaseResolution() : 0;
  return r > 0 ? r : 600;
}

// dx and dy are the whole distance since the step began, not since the last call: calls with 3 and
// then 5 leave the frame 5 from its start.
void CTransform::MoveBy(double dx, double dy) {
  for (int i = 0; i < 4; ++i) corners[i] = UCPointD(startCorners[i].x + dx, startCorners[i].y + dy);
  centre = UCPointD(startCentre.x + dx, startCentre.y + dy);
  Redraw();
}

void CTransform::SetCentre(double x, double y) {
  // Mode 0 matches no case in UpdateCentre, so this point stays put while later drags reshape the
  // frame.
  centreMode = 0;
  centre = UCPointD(x, y);
  Redraw();
}

void CTransform::SetCentreMode(int m) {
  centreMode = m;
  UpdateCentre();
  Redraw();
}

// Ties the reference point to the current corners: mode 2 is their mean, 3 to 6 are corners 0 to
// 3, and 7 to 10 the midpoints of edges 0-1, 1-2, 2-3 and 3-0. Mode 8, for instance, gives a = 1
// and so the middle of corners 1 and 2.
void CTransform::UpdateCentre() {
  const UCPointD *c = corners;
  switch (centreMode) {
    case 2:
      centre = UCPointD((c[0].x + c[1].x + c[2].x + c[3].x) / 4, (c[0].y + c[1].y + c[2].y + c[3].y) / 4);
      break;
    case 3:
    case 4:
    case 5:
    case 6: centre = c[centreMode - 3]; break;
    case 7:
    case 8:
    case 9:
    case 10: {
      const int a = centreMode - 7;
      centre = Mid(c[a], c[(a + 1) & 3]);
      break;
    }
    default: break;
  }
}

int CTransform::CentreModeForButton(int id) {
  // The ids run down the columns of a three by three grid over an upright frame: left column 3, 7,
  // 4, middle column 10, 2, 8, right column 6, 9, 5. Id 1400 is thus the mean of the corners.
  static const int kModes[9] = {3, 7, 4, 10, 2, 8, 6, 9, 5};
  return id >= 1396 && id <= 1404 ? kModes[id - 1396] : 0;
}

void CTransform::RotateBy(double angle) {
  UCMatrix2D m;
  m.Rotate(angle, centre);
  for (int i = 0; i < 4; ++i) corners[i] = m.MultiplyPoint(startCorners[i]);
  Redraw();
}

// Sets absolute values relative to the first frame: 100, 100 and 0 give back its size and
// direction, however it was reshaped since. The reference point is located in the start frame,
// carried to the same relative place p in the begin frame, used there as pivot, and finally moved
// to centre.
void CTransform::SetScaleAndAngle(double sx, double sy, double angle) {
  const UCPointD *s = startCorners;
  // The cross product of two edges is negative for the corner order SetFrameFromRect makes and
  // positive once the frame is mirrored; negating sy keeps a mirrored frame mirrored.
  if ((s[1].y - s[2].y) * (s[0].x - s[1].x) - (s[1].x - s[2].x) * (s[0].y - s[1].y) > 0) sy = -sy;
  const UCPointD e1 = s[1] - s[0], e3 = s[3] - s[0], c = centre - s[0];
  const double l1 = Dot(e1, e1), l3 = Dot(e3, e3);
  double t1 = 0, t3 = 0;
  if (l1 != 0 && l3 != 0) {
    // Fractions of the way along edges 0-1 and 0-3, by projection. A centre in the middle of a
    // rectangle gives 0.5 and 0.5; a collapsed edge leaves both 0, making corner 0 the pivot.
    t1 = Dot(e1, c) / l1;
    t3 = Dot(e3, c) / l3;
  }
  const UCPointD *o = beginCorners;
  const UCPointD p(o[0].x + t1 * (o[1].x - o[0].x) + t3 * (o[3].x - o[0].x),
                   o[0].y + t1 * (o[1].y - o[0].y) + t3 * (o[3].y - o[0].y));
  UCMatrix2D m;
  m.Scale(sx * 0.01, sy * 0.01, p);
  m.Rotate(-angle, p);
  m.Transfer(centre.x - p.x, centre.y - p.y);
  for (int i = 0; i < 4; ++i) corners[i] = m.MultiplyPoint(beginCorners[i]);
  Redraw();
}

namespace {

// One axis of a percent stretch: left and right are the corner pairs of the two edges across the axis.
void StretchAxis(UCPointD *c, const int left[2], const int right[2], double growth, const UCPointD &centre) {
  // Width vector between the midpoints of the two edges. The q values are the signed distances of
  // the four corners from the centre along it.
  const UCPointD w = Mid(c[right[0]], c[right[1]]) - Mid(c[left[0]], c[left[1]]);
  const double len = std::hypot(w.x, w.y);
  if (len == 0) return;
  const UCPointD u(w.x / len, w.y / len);
  const double q0 = Dot(c[left[0]] - centre, u), q1 = Dot(c[left[1]] - centre, u);
  const double q2 = Dot(c[right[0]] - centre, u), q3 = Dot(c[right[1]] - centre, u);
  const UCPointD gw(growth * w.x, growth * w.y);
  auto move = [&](const int pair[2], const UCPointD &d) {
    c[pair[0]] += d;
    c[pair[1]] += d;
  };
  // The centre lies level with the left edge, so that edge stays and the right one takes all the
  // growth. The next test does the same for the right edge.
  if (q0 * q1 <= 0) {
    move(right, gw);
    return;
  }
  if (q2 * q3 <= 0) {
    move(left, UCPointD(-gw.x, -gw.y));
    return;
  }
  // Shifts the near edge in proportion to its distance and the far one by gw more, so the width
  // grows by exactly growth. With edges at 0 and 100, centre 50 and growth 0.1, s is -50: left
  // goes to -5 and right to 105.
  auto fromLeft = [&](double s) {
    const UCPointD d(growth * s * u.x, growth * s * u.y);
    move(left, d);
    move(right, d + gw);
  };
  auto fromRight = [&](double r) {
    const UCPointD d(growth * r * u.x, growth * r * u.y);
    move(right, d);
    move(left, d - gw);
  };
  // With the centre outside the frame, its nearest corner sets the distance; with it inside, the
  // edge having the nearer corner does, the left one on a tie.
  if (q0 > 0 && q1 > 0)
    fromLeft(std::fmin(q0, q1));
  else if (q2 < 0 && q3 < 0)
    fromRight(std::fmax(q2, q3));
  else {
    const double s = std::fmax(q0, q1), r = std::fmin(q2, q3);
    if (r >= -s)
      fromLeft(s);
    else
      fromRight(r);
  }
}

}  // namespace

// h and v are growth, not size: 10 makes 110 percent and 0 changes nothing. Equal values on both
// axes scale evenly about the centre; otherwise the vertical stretch works on the result of the
// horizontal one.
void CTransform::ScaleByPercent(int doH, int doV, double h, double v, int type) {
  (void)type;
  UCPointD c[4] = {startCorners[0], startCorners[1], startCorners[2], startCorners[3]};
  if (doH && doV && h == v) {
    const double f = 1 + h / 100;
    for (auto &p : c) p = UCPointD(centre.x + (p.x - centre.x) * f, centre.y + (p.y - centre.y) * f);
  } else {
    if (doH) {
      static const int kLeft[2] = {0, 1}, kRight[2] = {2, 3};
      StretchAxis(c, kLeft, kRight, h / 100, centre);
    }
    if (doV) {
      static const int kTop[2] = {3, 0}, kBottom[2] = {1, 2};
      StretchAxis(c, kTop, kBottom, v / 100, centre);
    }
  }
  for (int i = 0; i < 4; ++i) corners[i] = c[i];
  Redraw();
}

void CTransform::DragScale(const UCPoint &cursorI, int keepRatio, int handle, int aboutCentre,
                           UCPointD &pressCentre) {
  const UCPointD *s = startCorners;
  const UCPointD cursor(cursorI.x, cursorI.y);
  double footT[4];
  // Records where the perpendicular from the centre meets each start edge, as a fraction of that
  // edge, so that the matching point can be found again on the reshaped frame.
  for (int k = 0; k < 4; ++k) {
    double foot[2];
    ulPtPosOnLine2(centre.x, centre.y, s[k].x, s[k].y, s[(k + 1) & 3].x, s[(k + 1) & 3].y, foot, &footT[k]);
  }
  UCPointD r[4] = {s[0], s[1], s[2], s[3]};
  if (handle >= TRANSFORM_HANDLE_CORNER0 && handle < TRANSFORM_HANDLE_EDGE01) {
    const int k = handle - TRANSFORM_HANDLE_CORNER0, o = (k + 2) & 3;
    r[k] = cursor;
    // The opposite corner o stays. Each neighbour goes where the line through the cursor, parallel
    // to its old edge, meets its edge from o. In a frame 20 wide and 10 high at the origin, corner
    // 2 dragged to (30, 12) puts corner 3 at (30, 0) and corner 1 at (0, 12).
    for (int a : {(k + 1) & 3, (k + 3) & 3})
      r[a] = MeetScale(Line{cursor, s[a] - s[k]}, Line{s[o], s[a] - s[o]}, s[a]);
    if (keepRatio) {
      // F shares edge 0-1 or 2-3 with the dragged corner.
      const int f = (k == 0) ? 1 : (k == 1) ? 0 : (k == 2) ? 3 : 2;
      const int e = ((k + 1) & 3) == f ? (k + 3) & 3 : (k + 1) & 3;
      auto ratioOf = [&](int i) {
        const double d0 = Dist(s[i], s[o]);
        return d0 == 0 ? 0.0 : Dist(r[i], s[o]) / d0;
      };
      const double rf = ratioOf(f), re = ratioOf(e);
      // The larger growth wins and is applied to the other corners. In the example above the
      // ratios are 1.5 and 1.2, so corner 2 ends at (30, 15) rather than under the cursor.
      const int win = re > rf ? e : f, lose = win == f ? e : f;
      double ratio = win == f ? rf : re;
      const UCPointD n = r[win] - s[o], st = s[win] - s[o];
      // Distances have no sign, so a winner dragged past the fixed corner is recognised by its
      // changed direction and the ratio negated, which mirrors the frame. An upright edge has no
      // usable x and is compared by y.
      const bool crossed = std::fabs(st.x) <= kTiny ? (n.y * st.y < 0) : (n.x * st.x < 0);
      if (crossed) ratio = -ratio;
      for (int i : {k, lose}) r[i] = UCPointD(s[o].x + ratio * (s[i].x - s[o].x), s[o].y + ratio * (s[i].y - s[o].y));
    }
  } else if (handle >= TRANSFORM_HANDLE_EDGE01 && handle < TRANSFORM_HANDLE_MESH) {
    const int g = handle - TRANSFORM_HANDLE_EDGE01, h = (g + 1) & 3;
    const int gAdj = (g + 3) & 3, hAdj = (h + 1) & 3;
    const UCPointD dir = s[h] - s[g];
    const Line moved{cursor, dir};
    // The dragged edge passes through the cursor parallel to itself, and its two ends slide along
    // the neighbouring edges; the opposite edge stays.
    for (const auto &pair : {std::pair<int, int>{g, gAdj}, std::pair<int, int>{h, hAdj}}) {
      const Line fixed{s[pair.second], s[pair.first] - s[pair.second]};
      if (moved.vertical() && !fixed.vertical())
        r[pair.first] = UCPointD(cursor.x, Trunc(fixed.yAt(cursor.x)));
      else
        r[pair.first] = MeetScale(moved, fixed, s[pair.first]);
    }
    // Both edges are resized about their midpoints by the change in depth. Pulling the bottom of a
    // 20 by 10 frame down to 15 gives ratio 1.5, so both widths become 30, from -5 to 25.
    if (keepRatio) {
      const UCPointD oppMid = Mid(s[gAdj], s[hAdj]);
      const double d0 = Dist(Mid(s[g], s[h]), oppMid);
      const double ratio = d0 == 0 ? 0.0 : Dist(Mid(r[g], r[h]), oppMid) / d0;
      const UCPointD newMid = Mid(r[g], r[h]), startMid = Mid(s[g], s[h]);
      for (int i : {g, h}) r[i] = newMid + UCPointD(ratio * (s[i].x - startMid.x), ratio * (s[i].y - startMid.y));
      for (int i : {gAdj, hAdj}) r[i] = oppMid + UCPointD(ratio * (s[i].x - oppMid.x), ratio * (s[i].y - oppMid.y));
    }
  } else {
    return;
  }
  bool same = true;
  for (int i = 0; i < 4; ++i) same = same && r[i].x == corners[i].x && r[i].y == corners[i].y;
  if (same) return;
  if (aboutCentre) {
    UCPointD f[4], g[4];
    for (int k = 0; k < 4; ++k) {
      const UCPointD a = r[k], b = r[(k + 1) & 3];
      // Puts a perpendicular through the recorded fraction of each new edge: f is its foot and g a
      // second point on it. Level and upright edges are handled apart to avoid dividing by a zero
      // d.y and to give exact directions.
      const UCPointD d = b - a;
      f[k] = UCPointD(a.x + footT[k] * d.x, a.y + footT[k] * d.y);
      if (std::fabs(d.x) < kTiny)
        g[k] = f[k] + UCPointD(100, 0);
      else if (std::fabs(d.y) < kTiny)
        g[k] = f[k] + UCPointD(0, 100);
      else
        g[k] = f[k] + UCPointD(100, -100 * d.x / d.y);
    }
    // Where two of these perpendiculars cross is a candidate for the old centre. A skewed frame
    // can give several, so the one nearest to the previous result in pressCentre is taken, and the
    // first found on a tie.
    static const int kPairs[6][2] = {{1, 0}, {2, 0}, {3, 0}, {2, 1}, {3, 1}, {3, 2}};
    bool found = false;
    UCPointD best;
    double bestDistance = 0;
    for (const auto &pr : kPairs) {
      double out[2];
      const int a = pr[0], b = pr[1];
      if (!ulCrossLinePoint3(f[a].x, f[a].y, g[a].x, g[a].y, f[b].x, f[b].y, g[b].x, g[b].y, out)) continue;
      const UCPointD p(out[0], out[1]);
      const double d = Dist(p, pressCentre);
      if (!found || d < bestDistance) {
        found = true;
        best = p;
        bestDistance = d;
      }
    }
    if (found) {
      // Moves the whole frame so that the candidate lands on the centre, and hands its unshifted
      // place back for the next call. If no pair crosses, the frame stays anchored opposite the
      // handle.
      const UCPointD shift = centre - best;
      for (auto &p : r) p += shift;
      pressCentre = best;
    }
  }
  for (int i = 0; i < 4; ++i) corners[i] = r[i];
  UpdateCentre();
  Redraw();
}

// A corner jumps to the cursor, while an edge moves by the distance from press, so it keeps its
// offset from the pointer. Other handles only put the start corners back, without a redraw.
void CTransform::DragFree(const UCPointD &cursor, const UCPointD &press, int handle) {
  for (int i = 0; i < 4; ++i) corners[i] = startCorners[i];
  if (handle >= TRANSFORM_HANDLE_CORNER0 && handle < TRANSFORM_HANDLE_EDGE01) {
    corners[handle - TRANSFORM_HANDLE_CORNER0] = cursor;
  } else if (handle >= TRANSFORM_HANDLE_EDGE01 && handle < TRANSFORM_HANDLE_MESH) {
    const int g = handle - TRANSFORM_HANDLE_EDGE01;
    const UCPointD d = cursor - press;
    corners[g] = startCorners[g] + d;
    corners[(g + 1) & 3] = startCorners[(g + 1) & 3] + d;
  } else {
    return;
  }
  UpdateCentre();
  Redraw();
}

void CTransform::DragShear(const UCPoint &cursorI, int handle) {
  const UCPointD *s = startCorners;
  const UCPointD cursor(cursorI.x, cursorI.y);
  for (int i = 0; i < 4; ++i) corners[i] = s[i];
  if (handle >= TRANSFORM_HANDLE_CORNER0 && handle < TRANSFORM_HANDLE_EDGE01) {
    const int k = handle - TRANSFORM_HANDLE_CORNER0;
    UCPointD foot;
    ChooseEdge(s, k, cursor, foot);
    corners[k] = foot;
  } else if (handle >= TRANSFORM_HANDLE_EDGE01 && handle < TRANSFORM_HANDLE_MESH) {
    const int g = handle - TRANSFORM_HANDLE_EDGE01, h = (g + 1) & 3;
    double d = 0;
    // The foot lies on the edge's own line, so the edge slides along itself. For a bottom edge
    // from (0, 10) to (20, 10) and a cursor at (15, 40), the shift is (5, 0).
    const UCPointD shift = Foot(cursor, s[g], s[h], d) - Mid(s[g], s[h]);
    corners[g] = Trunc(s[g] + shift);
    corners[h] = Trunc(s[h] + shift);
  } else {
    return;
  }
  UpdateCentre();
  Redraw();
}

void CTransform::DragPerspective(const UCPoint &cursor, int handle) {
  if (!(handle >= TRANSFORM_HANDLE_CORNER0 && handle < TRANSFORM_HANDLE_EDGE01)) {
    DragShear(cursor, handle);
    return;
  }
  const UCPointD *s = startCorners;
  for (int i = 0; i < 4; ++i) corners[i] = s[i];
  const int k = handle - TRANSFORM_HANDLE_CORNER0;
  UCPointD foot;
  const int n = ChooseEdge(s, k, UCPointD(cursor.x, cursor.y), foot);
  corners[k] = foot;
  // The neighbour moves the opposite way by the same amount. In a 20 by 10 frame, corner 0 dragged
  // to (4, 1) follows the top edge to (4, 0) and corner 3 moves to (16, 0), making a trapezium.
  corners[n] = s[n] - (foot - s[k]);
  UpdateCentre();
  Redraw();
}

void CTransform::FlipHorizontal() {
  for (auto &p : corners) p.x = 2 * centre.x - p.x;
  // Until the preview steps come, a flip completes its step here.
  SaveStartState();
  Redraw();
}

void CTransform::FlipVertical() {
  for (auto &p : corners) p.y = 2 * centre.y - p.y;
  SaveStartState();
  Redraw();
}

// Starts a new step from these corners without a redraw; startCentre keeps its old value until
// SaveStartState.
void CTransform::SetCorners(const UCPointD c[4]) {
  for (int i = 0; i < 4; ++i) startCorners[i] = corners[i] = c[i];
  UpdateCentre();
}

void CTransform::SaveStartState() {
  for (int i = 0; i < 4; ++i) startCorners[i] = corners[i];
  startCentre = centre;
}

void CTransform::ToggleHandles() {
  handlesEnabled = !handlesEnabled;
  Redraw();
}

void CTransform::SetFrameFromRect(const UCRect &rc) {
  const UCPointD c[4] = {UCPointD(rc.left, rc.top), UCPointD(rc.left, rc.bottom), UCPointD(rc.right, rc.bottom),
                         UCPointD(rc.right, rc.top)};
  for (int i = 0; i < 4; ++i) beginCorners[i] = startCorners[i] = corners[i] = c[i];
  // Dividing by 2.0 keeps half pixels: edges at 0 and 5 give 2.5.
  centre = startCentre = UCPointD((rc.left + rc.right) / 2.0, (rc.top + rc.bottom) / 2.0);
  beginRect = rc;
  history.SetSize(0);
  redo.SetSize(0);
  // With a mesh the history stays empty; otherwise its first entry is the untouched frame.
  if (mesh) return;
  TRANSFORM_ITEM item;
  item.kind = 10;
  for (int i = 0; i < 4; ++i) item.corners[i] = beginCorners[i];
  // At 600 pixels per inch, a corner at x = 300 is stored as 12.7 mm.
  const double mmPerPixel = 25.4 / PageResolution();
  item.positionX = beginCorners[0].x * mmPerPixel;
  item.positionY = beginCorners[0].y * mmPerPixel;
  item.centre = centre;
  item.centreMode = 2;
  history.Add(item);
}
