/*
 * Passes selection on to the owning database and moves or straightens what is selected. The select
 * methods only forward to m_owner, while the counts, dragging and straightening read the resulting
 * flags back. A drag moves either the whole ruler or its selected vertices, and can then pull the
 * ends of the moved sides back onto the old directions of their neighbours. Straightening has one
 * routine for both directions, which works in swapped coordinates for the vertical one.
 */
#include <cmath>
#include <utility>
#include <vector>

#include "common/geometry/ulgeometry.h"
#include "core/frames/qvrulercubicbezier.h"
#include "core/frames/qvrulerobject.h"
#include "core/frames/qvruler.h"
#include "platform/ulw/ulhooks.h"

namespace {
// The % operator keeps the sign of the dividend, so n is added before the second one: Wrap(-1, 4)
// is 3. n must not be 0, which the callers check first.
int Wrap(int i, int n) { return ((i % n) + n) % n; }

// out is written only when a crossing is found, so callers must test the result before they use
// the point.
int CrossLines(const UCPointD &a, const UCPointD &b, const UCPointD &c, const UCPointD &d, UCPointD &out) {
  double xy[2];
  if (!ulCrossLinePoint3(a.x, a.y, b.x, b.y, c.x, c.y, d.x, d.y, xy)) return 0;
  out = UCPointD(xy[0], xy[1]);
  return 1;
}

QVRulerCubicBezier *Cubic(QVRulerObject &r) {
  return r.GetType() == 10 ? dynamic_cast<QVRulerCubicBezier *>(&r) : nullptr;
}

// A curve's anchor takes its control points along; the flag lets a selected control point move alone.
void MoveVertex(QVRulerObject &r, int i, const UCPointD &d, int ownSelection) {
  if (QVRulerCubicBezier *c = Cubic(r)) c->OffsetVertex(i, d, ownSelection);
  else *r.GetPointDirect(i) += d;
}
}  // namespace

// A ruler without an owner ignores the call, so it has to be in a database before it can be
// selected.
void QVRulerObject::SelectVertex(int i, int value) {
  if (m_owner) m_owner->SelectVertex(this, i, value);
}

void QVRulerObject::SelectLine(int i, int value) {
  if (m_owner) m_owner->SelectLine(this, i, value);
}

void QVRulerObject::SelectBoundHandle(int index, int value) {
  if (m_owner) m_owner->SelectBoundHandle(this, index, value);
}

void QVRulerObject::SetSelectAll(int value) {
  // Selecting stops after the handles and leaves the vertex and line flags as they were. Clearing
  // goes on to the vertices and lines, so flags set before the handles existed are cleared too.
  if (m_boundHandles) {
    for (int k = 0; k < 4; ++k) m_boundHandles[k].vertexSelected = value;
    // An ellipse with handles is selected as a whole by its handles.
    if (value) return;
  }
  const int n = GetVertexCount();
  for (int i = 0; i < n; ++i) {
    SelectVertex(i, value);
    if (m_closed || i < n - 1) SelectLine(i, value);
  }
  if (value == 0) m_selectID = 0;
}

int QVRulerObject::GetSelectedVertexCount() const {
  int count = 0;
  // Only a flag of exactly 1 counts; a vertex selected with 5 is left out.
  for (int i = 0; i < GetVertexCount(); ++i) count += IsVertexSelected(i) == 1;
  return count;
}

int QVRulerObject::GetSelectedLineCount() const {
  const int n = GetVertexCount();
  const int lines = m_closed ? n : n - 1;
  int count = 0;
  for (int i = 0; i < lines; ++i) count += IsLineSelected(i) == 1;
  return count;
}

void QVRulerObject::SelectOffset(QVPageView *, const UCPointD &offset, int whole, UCPoint *, int keepAngles) {
  const int n = GetVertexCount();
  if (whole) {
    if (!IsSelected()) return;
    if (m_boundHandles)
      for (int k = 0; k < 4; ++k) m_boundHandles[k].point += offset;
    for (int i = 0; i < n; ++i) MoveVertex(*this, i, offset, 0);
    return;
  }
  struct Kept {
    int line;
    UCPointD anchor;
    double angle, length;
  };
  std::vector<Kept> kept;
  // The neighbours' directions must be recorded before a vertex moves, since they can't be
  // recovered afterwards. Key 0x11 is Ctrl, and holding it turns this off.
  if (m_closed && keepAngles == 1 && !ulGetKeyState(0x11) && n > 0) {
    const int selected = GetSelectedLineCount();
    if (selected > 0 && selected < n)
      for (int i = 0; i < n; ++i) {
        if (IsLineSelected(i)) continue;
        const int prev = IsLineSelected(Wrap(i - 1, n)), next = IsLineSelected(Wrap(i + 1, n));
        if (!prev && !next) continue;
        const UCPointD a = GetPoint(i), b = GetPoint(Wrap(i + 1, n));
        // The anchor is the point the side keeps: the far end if one neighbour is selected, the
        // middle if both are.
        const UCPointD anchor = prev && next ? UCPointD((a.x + b.x) / 2, (a.y + b.y) / 2) : prev ? b : a;
        kept.push_back({i, anchor, std::atan2(b.y - a.y, b.x - a.x), std::hypot(b.x - a.x, b.y - a.y)});
      }
  }
  const bool cubic = Cubic(*this) != nullptr;
  // A curve passes on all its vertices, because a control point can be selected where its anchor
  // is not.
  for (int i = 0; i < n; ++i)
    if (cubic || IsVertexSelected(i) == 1) MoveVertex(*this, i, offset, 1);
  for (const Kept &k : kept) {
    // p and q are two points on the old line through the anchor. For a 100 x 100 square whose top
    // is dragged by (30, -20), the right side keeps x = 100, so vertex 1 goes from (130, -20) back
    // to (100, -20).
    const UCPointD d(std::cos(k.angle) * k.length / 4, std::sin(k.angle) * k.length / 4);
    const UCPointD p = k.anchor - d, q = k.anchor + d;
    UCPointD x;
    const int i = k.line;
    if (IsLineSelected(Wrap(i - 1, n)) && CrossLines(GetPoint(Wrap(i - 1, n)), GetPoint(i), p, q, x))
      MoveVertex(*this, i, x - GetPoint(i), 0);
    const int j = Wrap(i + 1, n);
    if (IsLineSelected(j) && CrossLines(GetPoint(j), GetPoint(Wrap(i + 2, n)), p, q, x))
      MoveVertex(*this, j, x - GetPoint(j), 0);
  }
}

namespace {
// Straightening works on horizontal lines; the vertical form swaps x and y on the way in and out.
UCPointD Swap(const UCPointD &p, bool swap) { return swap ? UCPointD(p.y, p.x) : p; }
}  // namespace

static int Straighten(QVRulerObject &r, bool vertical) {
  // A selected ellipse turns as a whole, whichever lines are selected, and reports a change each
  // time.
  if (r.GetEllipseAxis() != -1 && r.IsSelected()) {
    r.RotateEllipse(vertical ? 90 : 0);
    return 1;
  }
  const int n = r.GetVertexCount();
  const int lines = r.IsClosed() ? n : n - 1;
  if (lines < 1) return 0;
  // Swapping twice restores a point, so at and set can share Swap. Wrap lets at(i - 1) reach the
  // last vertex when i is 0.
  auto at = [&](int i) { return Swap(r.GetPoint(Wrap(i, n)), vertical); };
  auto set = [&](int i, const UCPointD &p) { r.SetPoint(Wrap(i, n), Swap(p, vertical)); };
  int changed = 0;
  for (int i = 0; i < lines; ++i) {
    if (!r.IsLineSelected(i)) continue;
    const int j = (i + 1) % n;
    const UCPointD p = at(i), q = at(j);
    const double length = std::hypot(q.x - p.x, q.y - p.y);
    // A line that is already level is passed over, so repeating the call returns 0.
    if (std::fabs(p.y - q.y) < 1e-8) continue;
    const UCPointD m((p.x + q.x) / 2, (p.y + q.y) / 2);
    if (n <= 2) {
      set(i, UCPointD(m.x - length / 2, m.y));
      set(j, UCPointD(m.x + length / 2, m.y));
    } else if (r.IsClosed() || (0 < i && j + 1 < lines)) {
      // h0 and h1 only define the level line through the middle. The new ends are its crossings
      // with the two neighbours, which keep their directions, so the length may change. Without
      // both crossings neither end moves.
      const UCPointD h0(m.x - length / 2, m.y), h1(m.x + length / 2, m.y);
      UCPointD x0, x1;
      if (!CrossLines(h0, h1, at(i - 1), p, x0) || !CrossLines(h0, h1, q, at(j + 1), x1)) continue;
      set(i, x0);
      set(j, x1);
    } else if (i == 0) {
      // Vertex 1 stays and vertex 0 goes to the nearer of the two level positions at the old
      // length, so the line turns the short way.
      const UCPointD plus(q.x + length, q.y), minus(q.x - length, q.y);
      set(i, std::hypot(minus.x - p.x, minus.y - p.y) < std::hypot(plus.x - p.x, plus.y - p.y) ? minus : plus);
    } else {
      // Here the start stays. From (100, 0) to (130, 40) the length is 50; (150, 0) is about 45
      // away from the old end and (50, 0) about 89, so the end goes to (150, 0).
      const UCPointD plus(p.x + length, p.y), minus(p.x - length, p.y);
      set(j, std::hypot(minus.x - q.x, minus.y - q.y) < std::hypot(plus.x - q.x, plus.y - q.y) ? minus : plus);
    }
    changed = 1;
    // The next line's start has just moved.
    if (j < lines && r.IsLineSelected(j)) ++i;
  }
  return changed;
}

int QVRulerObject::HorzRulerLine(QVPageView *) { return Straighten(*this, false); }

int QVRulerObject::VertRulerLine(QVPageView *) { return Straighten(*this, true); }
