// Picking frame borders and rulers by polygon, rectangle or click, and the selection counts the
// editing commands decide on.
#include <algorithm>
#include <cmath>
#include <vector>

#include "common/geometry/ulgeometry.h"
#include "core/frames/qvrulercubicbezier.h"
#include "core/frames/qvrulerfunction.h"
#include "core/frames/qvrulerguidebase.h"
#include "core/frames/qvrulervanish.h"
#include "core/legacy/qvvectormath.h"

namespace {

// Kinds whose hits need separate handling; the numbers must match the types the ruler objects
// report, because the casts below depend on them.
constexpr int kParallel = 5, kVanish = 6, kSymmetry = 9, kCubic = 10;

UCPoint Int(const UCPointD &p) { return UCPoint(static_cast<int32_t>(p.x), static_cast<int32_t>(p.y)); }

// These kinds have lines running outside their bounding box, so the box must not be used to rule
// them out.
bool LinesReachBeyond(const QVRulerObject *o) {
  const int t = o->GetType();
  return t == kParallel || t == kVanish || t == kSymmetry;
}

// Null for other kinds, which lets callers test and convert in one step. The cast is unchecked and
// relies on the type number alone.
QVRulerCubicBezier *Cubic(QVRulerObject *o) {
  return o->GetType() == kCubic ? static_cast<QVRulerCubicBezier *>(o) : nullptr;
}

// A line is numbered by its starting vertex. Four vertices give four lines when closed and three
// when open; an empty open ruler gives 0, not -1.
int LineCount(const QVRulerObject *o) {
  const int n = o->GetVertexCount();
  return o->IsClosed() ? n : std::max(0, n - 1);
}

// The polygon and what every pass derives from it.
struct Area {
  // Borrowed from the caller, who must keep the points alive as long as the Area.
  const UCPoint *poly;
  int count;
  UCRect box;
  // Holds at most the first five points, which is enough for the closed outline RectPolygon makes.
  tagPOINT shortPoly[5];
  int shortCount;
  UCPointD centre;
  Area(const UCPoint *p, int n) : poly(p), count(n) {
    const RECT start{1, 1, 0, 0};
    RECT r = start;
    QVVectorMath().UnionRect(r, start, p, n);
    box = UCRect(r.left, r.top, r.right, r.bottom);
    shortCount = std::min(5, n);
    for (int i = 0; i < shortCount; ++i) shortPoly[i] = tagPOINT{p[i].x, p[i].y};
    // The sums are 64 bits wide because a few large 32-bit coordinates would overflow a 32-bit
    // total. The centre is the mean of the listed points, so a rectangle's repeated first corner
    // counts twice: (0,0), (0,100), (100,100), (100,0), (0,0) give (40,40). Nearest picks are
    // ranked from this point.
    int64_t sx = 0, sy = 0;
    for (int i = 0; i < n; ++i) {
      sx += p[i].x;
      sy += p[i].y;
    }
    centre = n > 0 ? UCPointD(static_cast<double>(sx / n), static_cast<double>(sy / n)) : UCPointD();
  }
  // An area without width or height is empty as well, so a rectangle dragged out as a bare line
  // picks nothing.
  bool Empty() const { return count <= 0 || box.right <= box.left || box.bottom <= box.top; }
  bool Inside(const UCPointD &p) const { return QVVectorMath().PtInPoly(Int(p), poly, count) != 0; }
  bool Touches(const UCPointD &a, const UCPointD &b) const {
    // Closed back on itself, so that the segment encloses nothing.
    const UCPoint seg[3] = {Int(a), Int(b), Int(a)};
    return QVVectorMath().IntersectPoly(poly, count, seg, 3, 0) != 0;
  }
  // A cheap rejection before the exact tests, with one unit of slack: a ruler ending at 100 still
  // passes for a polygon starting at 101. It trusts the stored box, which therefore has to be
  // current.
  bool Near(const QVRulerObject *o) const {
    if (LinesReachBeyond(o)) return true;
    const UCRectD &b = o->GetBoundingBox();
    return b.left - 1 <= box.right && box.left <= b.right + 1 && b.top - 1 <= box.bottom && box.top <= b.bottom + 1;
  }
  // Crossing of a segment with the short polygon, or with the full one.
  int CrossShort(const UCPointD &a, const UCPointD &b, int s1, int s2, double *x) const {
    return ulCrossSegmentAndPoly(shortPoly, shortCount, a.x, a.y, b.x, b.y, s1, s2, x);
  }
  // Converts the whole polygon on each call, which costs more than CrossShort but takes in points
  // beyond the fifth.
  int CrossFull(const UCPointD &a, const UCPointD &b, int s1, int s2, double *x) const {
    std::vector<tagPOINT> full(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) full[static_cast<size_t>(i)] = tagPOINT{poly[i].x, poly[i].y};
    return ulCrossSegmentAndPoly(full.data(), count, a.x, a.y, b.x, b.y, s1, s2, x);
  }
  double Distance(const UCPointD &p) const { return std::hypot(p.x - centre.x, p.y - centre.y); }
  // Ranks a line by the value ulPtPosOnLine returns for the centre; the foot point itself is
  // dropped.
  double FootDistance(const UCPointD &a, const UCPointD &b) const {
    double foot[2];
    return ulPtPosOnLine(centre.x, centre.y, a.x, a.y, b.x, b.y, foot, nullptr);
  }
};

// The kinds from kHandle to kCtrlOut come from the point pass, the rest from the line pass.
enum CandidateKind { kNone, kHandle, kVertex, kCtrlIn, kCtrlOut, kHorizon, kGuide, kDrawLine, kAxis, kLine };

struct Candidate {
  // Larger than the distance between any two points with 32-bit coordinates, about 6.1e9 at most,
  // so the first real offer is accepted.
  double distance = 9999999999.0;
  QVRulerObject *object = nullptr;
  CandidateKind kind = kNone;
  // The index means a handle, vertex, drawn line, vanish point or line number depending on kind;
  // sub is used for the guide number within a vanish point.
  int index = 0, sub = 0;
  void Offer(double d, QVRulerObject *o, CandidateKind k, int i, int s = 0) {
    // On equal distances the earlier offer stays, so the order in which objects and points are
    // visited decides ties.
    if (d >= distance) return;
    distance = d;
    object = o;
    kind = k;
    index = i;
    sub = s;
  }
};

// The object goes last, after its vertices and lines. An open ruler's last vertex starts no line,
// so none is selected for it.
void SelectEverything(QVRulerObject *o, QVRulerDataBase *db) {
  const int n = o->GetVertexCount();
  for (int i = 0; i < n; ++i) {
    o->SelectVertex(i, 1);
    if (o->IsClosed() || i < n - 1) o->SelectLine(i, 1);
  }
  db->SelectObject(o, 1);
}

void DeselectEverything(QVRulerObject *o, QVRulerDataBase *db) {
  const int n = o->GetVertexCount();
  for (int i = 0; i < n; ++i) {
    o->SelectVertex(i, 0);
    if (o->IsClosed() || i < n - 1) o->SelectLine(i, 0);
  }
  db->SelectObject(o, 0);
}

// Tests the two axes of an ellipse, stored as the point pairs 0-1 and 2-3. When nearest is given
// it is only ever lowered, so the caller has to seed it with a large value; null asks for the yes
// or no alone.
bool EllipseAxisCrosses(const QVRulerObject *o, const Area &a, double *nearest) {
  if (!o->IsEllipseRuler()) return false;
  UCPointD axis[4];
  if (!o->CalcEllipseAxis(axis)) return false;
  bool hit = false;
  for (int k = 0; k < 2; ++k) {
    double x[2];
    if (!a.CrossFull(axis[2 * k], axis[2 * k + 1], 1, 1, x)) continue;
    hit = true;
    if (nearest) *nearest = std::min(*nearest, a.Distance(UCPointD(x[0], x[1])));
  }
  return hit;
}

// The segments a line test walks: a Bezier segment by its control polygon, any other line by itself.
int SegmentEdges(QVRulerObject *o, int line, UCPointD edges[3][2]) {
  const int n = o->GetVertexCount();
  if (QVRulerCubicBezier *c = Cubic(o)) {
    UCPointD p[4];
    c->GetBezierPoints(line, p);
    for (int k = 0; k < 3; ++k) {
      edges[k][0] = p[k];
      edges[k][1] = p[k + 1];
    }
    return 3;
  }
  edges[0][0] = o->GetPoint(line);
  edges[0][1] = o->GetPoint((line + 1) % n);
  return 1;
}

// The type number alone is not enough here: a kind 6 object of another class yields null and is
// handled as an ordinary ruler.
QVRulerVanishV3 *Vanish(QVRulerObject *o) {
  return o->GetType() == kVanish ? dynamic_cast<QVRulerVanishV3 *>(o) : nullptr;
}

// The horizon belongs to vanish points 1 and 2, so at least three points must exist. Check this
// before HorizonSelected, which reads both without looking at the count.
bool HorizonShown(QVRulerVanishV3 *v) { return v->IsShowHorzLine() && v->GetVanishCount() >= 3; }

bool HorizonSelected(QVRulerVanishV3 *v) {
  return v->GetVanishPointInfoDirect(1)->selected && v->GetVanishPointInfoDirect(2)->selected;
}

}  // namespace

// Mode 0 replaces the selection, 1 adds to it, 2 takes away; other modes do nothing. The polygon
// is in ruler space. The last flag means nearest hit only for modes 0 and 1, but stop at the first
// hit for mode 2.
int QVRulerFunction::SelectPoly(const UCPoint *polygon, int count, int mode, int whole, int single) {
  switch (mode) {
    case 0: return SelectPolyNew(polygon, count, whole, single);
    case 1: return SelectPolyAdd(polygon, count, whole, single);
    case 2: return SelectPolyDel(polygon, count, whole, single);
    default: return 0;
  }
}

namespace {
// Repeats the first corner at the end, so the outline is closed and has exactly the five points
// that Area's short polygon can hold.
void RectPolygon(const UCRect &r, UCPoint out[5]) {
  out[0] = UCPoint(r.left, r.top);
  out[1] = UCPoint(r.left, r.bottom);
  out[2] = UCPoint(r.right, r.bottom);
  out[3] = UCPoint(r.right, r.top);
  out[4] = out[0];
}
}  // namespace

int QVRulerFunction::SelectRect(const UCRect &page, int mode, int whole, int single) {
  if (!m_ruler || m_ruler->GetPageResolution() <= 0) return 0;
  // Page pixels become units of 1/9600 inch. At a resolution of 600 the factor is 16, so pixel 100
  // becomes 1600. The check above keeps a zero resolution from being divided by.
  const double f = 9600 / m_ruler->GetPageResolution();
  const UCRect r(static_cast<int32_t>(page.left * f), static_cast<int32_t>(page.top * f),
                 static_cast<int32_t>(page.right * f), static_cast<int32_t>(page.bottom * f));
  switch (mode) {
    case 0: return SelectRectNew(r, whole, single);
    case 1: return SelectRectAdd(r, whole, single);
    case 2: return SelectRectDel(r, whole, single);
    default: return 0;
  }
}

int QVRulerFunction::SelectRectNew(const UCRect &rect, int whole, int nearest) {
  UCPoint p[5];
  RectPolygon(rect, p);
  return SelectPolyNew(p, 5, whole, nearest);
}

int QVRulerFunction::SelectRectAdd(const UCRect &rect, int whole, int nearest) {
  UCPoint p[5];
  RectPolygon(rect, p);
  return SelectPolyAdd(p, 5, whole, nearest);
}

int QVRulerFunction::SelectRectDel(const UCRect &rect, int whole, int firstOnly) {
  UCPoint p[5];
  RectPolygon(rect, p);
  return SelectPolyDel(p, 5, whole, firstOnly);
}

// Clears the old selection and then adds. The clearing happens even for an empty polygon, and the
// result is 1 if anything was cleared or picked, so a click beside all rulers still reports that
// the selection changed.
int QVRulerFunction::SelectPolyNew(const UCPoint *polygon, int count, int whole, int nearest) {
  if (!m_ruler) return 0;
  QVRulerDataBase *db = m_ruler->GetDataBase();
  int changed = 0;
  for (QVRulerObject *o : db->GetObjectArray()) {
    const int n = o->GetVertexCount();
    for (int i = 0; i < n; ++i) {
      if (o->IsVertexSelected(i)) {
        o->SelectVertex(i, 0);
        changed = 1;
      }
      if ((o->IsClosed() || i < n - 1) && o->IsLineSelected(i)) {
        o->SelectLine(i, 0);
        changed = 1;
      }
    }
    if (QVRulerCubicBezier *c = Cubic(o)) {
      // The flags must be read before ClearSelectAll wipes them, or a selected control point would
      // not count as a change.
      for (int i = 0; i < n; ++i) changed |= c->GetVertex(i).flags != 0;
      c->ClearSelectAll();
    }
    if (o->IsBoundHandleSelected()) {
      for (int k = 0; k < 4; ++k) o->GetBoundHandle()[k].vertexSelected = 0;
      changed = 1;
    }
    if (QVRulerVanishV3 *v = Vanish(o))
      for (int j = 0; j < v->GetVanishCount(); ++j)
        for (auto &g : v->GetVanishPointInfoDirect(j)->guides)
          if (g.pointSelected[0]) {
            g.pointSelected[0] = 0;
            changed = 1;
          }
    // Asked before SelectObject resets it, for the same reason.
    if (o->IsSelected()) changed = 1;
    db->SelectObject(o, 0);
  }
  return SelectPolyAdd(polygon, count, whole, nearest) | changed;
}

// Works in two passes: handles, control points and vertices first, then lines if no point was hit.
// With whole set, a hit takes in the complete ruler; with nearest set, candidates are collected
// and only the closest is selected at the end; with neither, each hit is selected at once. Returns
// 1 if something was newly selected.
int QVRulerFunction::SelectPolyAdd(const UCPoint *polygon, int count, int whole, int nearest) {
  if (!m_ruler) return 0;
  QVRulerDataBase *db = m_ruler->GetDataBase();
  const Area a(polygon, count);
  if (a.Empty()) return 0;
  // Each return after this point must pass through EndSelect. The empty check comes earlier so
  // that it can leave without one.
  db->BeginSelect(1);
  Candidate best;
  int any = 0;
  // A copy, so both passes walk the same list even if selecting changes the database's array.
  const std::vector<QVRulerObject *> objects = db->GetObjectArray();

  // Points first: handles, control points, vertices.
  for (QVRulerObject *o : objects) {
    // Refreshes the box that Near reads. The line pass below relies on this and does not repeat
    // it.
    o->UpdateBoundingBox();
    if (!a.Near(o)) continue;
    if (RULERVERTEX *h = o->GetBoundHandle()) {
      bool hit = false;
      for (int k = 0; k < 4; ++k) {
        // Points already selected are passed over, so picking again at the same place can reach
        // one that is not selected yet.
        if (h[k].vertexSelected || !a.Inside(h[k].point)) continue;
        hit = true;
        if (nearest) best.Offer(a.Distance(h[k].point), o, kHandle, k);
        else if (!whole) o->SelectBoundHandle(k, 1);
      }
      if (hit && !nearest) {
        if (whole)
          for (int k = 0; k < 4; ++k) o->SelectBoundHandle(k, 1);
        if (whole || o->IsBoundHandleSelectedAll()) db->SelectObject(o, 1);
        any = 1;
        // A handle hit settles this ruler, and its vertices are not tested. In nearest mode this
        // is not reached, so handles and vertices compete by distance.
        continue;
      }
    }
    const int n = o->GetVertexCount();
    QVRulerCubicBezier *c = Cubic(o);
    bool stopped = false, selected = false;
    for (int j = 0; j < n && !stopped; ++j) {
      // Handles one point of vertex j. Whole is looked at before nearest, so with both set the
      // ruler is taken completely and no candidate is offered.
      auto hit = [&](const UCPointD &p, CandidateKind kind, uint32_t bit) {
        if (!a.Inside(p)) return;
        if (whole) {
          stopped = true;
        } else if (nearest) {
          best.Offer(a.Distance(p), o, kind, j);
        } else {
          // Bit 1 marks the vertex itself, 2 its incoming control point and 4 its outgoing one.
          if (c) c->SetSelectFlag(j, bit, 1);
          else o->SelectVertex(j, 1);
          selected = true;
        }
      };
      if (c) {
        const auto &v = c->GetVertex(j);
        // The outer control points of an open curve shape no segment, so the incoming one of the
        // first vertex and the outgoing one of the last cannot be picked.
        if (!(v.flags & 2u) && (o->IsClosed() || j > 0)) hit(v.ctrlPrev, kCtrlIn, 2u);
        if (!stopped && !(v.flags & 4u) && (o->IsClosed() || j < n - 1)) hit(v.ctrlNext, kCtrlOut, 4u);
      }
      // Tested after the control points, so a control point lying exactly on its vertex wins a
      // nearest pick.
      if (!stopped && !o->IsVertexSelected(j)) hit(o->GetPoint(j), kVertex, 1u);
    }
    if (stopped) {
      SelectEverything(o, db);
      SelectPointToLine(o);
      any = 1;
    } else if (selected) {
      // With new vertices selected, lines between two selected ends have to follow, and the ruler
      // itself once it is complete.
      SelectPointToLine(o);
      any = 1;
    }
  }
  // A point candidate ends the call here, so a nearby point beats a line even when the line is
  // closer to the centre.
  if (nearest && best.object && best.kind != kNone) {
    QVRulerObject *o = best.object;
    if (best.kind == kHandle) {
      o->SelectBoundHandle(best.index, 1);
      if (o->IsBoundHandleSelectedAll()) db->SelectObject(o, 1);
    } else {
      if (QVRulerCubicBezier *c = Cubic(o))
        c->SetSelectFlag(best.index, best.kind == kVertex ? 1u : best.kind == kCtrlIn ? 2u : 4u, 1);
      else
        o->SelectVertex(best.index, 1);
      SelectPointToLine(o);
    }
    db->EndSelect();
    return 1;
  }

  // Lines count only when no point was hit; otherwise dragging around one vertex would also select
  // the lines that meet there.
  if (!any) {
    for (QVRulerObject *o : objects) {
      if (!a.Near(o)) continue;
      const int type = o->GetType();
      bool selected = false;
      if (type == kParallel || type == kSymmetry) {
        auto *s = dynamic_cast<QVRulerSpecialObject *>(o);
        // Vertex 0 carries the selection of these kinds, so a ruler that has it selected needs no
        // further test.
        if (!s || o->IsVertexSelected(0)) continue;
        const int lines = s->GetDrawLineCount();
        std::vector<UCPointD> starts(static_cast<size_t>(lines)), ends(static_cast<size_t>(lines));
        if (lines > 0) s->GetDrawLine(starts.data(), ends.data());
        for (int r = 0; r < lines && !selected; ++r)
          for (int e = 1; e <= a.shortCount && !selected; ++e) {
            // Walks the edges of the short polygon; the last one leads back to point 0. With five
            // points these are 0-1, 1-2, 2-3, 3-4 and 4-0.
            const tagPOINT &p = a.shortPoly[e - 1], &q = a.shortPoly[e == a.shortCount ? 0 : e];
            UCPointD x;
            double xy[2];
            int crossed;
            if (type == kSymmetry) {
              crossed = ulCrossLinePoint(starts[r].x, starts[r].y, ends[r].x, ends[r].y, p.x, p.y, q.x, q.y, xy);
              x = UCPointD(xy[0], xy[1]);
            } else {
              crossed = CrossLineJudge(starts[r], ends[r], UCPointD(p.x, p.y), UCPointD(q.x, q.y), x);
            }
            if (!crossed) continue;
            if (nearest) {
              best.Offer(a.Distance(x), o, kDrawLine, r);
            } else {
              o->SelectVertex(0, 1);
              selected = true;
            }
          }
      } else if (QVRulerVanishV3 *v = Vanish(o)) {
        // The order matters: HorizonShown guarantees that points 1 and 2 exist before
        // HorizonSelected reads them.
        if (HorizonShown(v) && !HorizonSelected(v)) {
          UCPointD s, e;
          double x[2];
          if (v->GetDrawLineHorz(s, e) && a.CrossShort(s, e, 0, 0, x)) {
            if (nearest) {
              best.Offer(a.Distance(UCPointD(x[0], x[1])), o, kHorizon, 0);
            } else {
              // The horizon has no flag of its own; it counts as selected when both of its vanish
              // points are.
              v->GetVanishPointInfoDirect(1)->selected = 1;
              v->GetVanishPointInfoDirect(2)->selected = 1;
              selected = true;
            }
          }
        }
        for (int j = 0; j < v->GetVanishCount(); ++j) {
          auto &guides = v->GetVanishPointInfoDirect(j)->guides;
          for (int k = 0; k < static_cast<int>(guides.size()); ++k) {
            if (guides[static_cast<size_t>(k)].pointSelected[0]) continue;
            UCPointD s, e;
            double x[2];
            if (!v->GetDrawLine(j, k, s, e) || !a.CrossShort(s, e, 0, 0, x)) continue;
            if (nearest) {
              // A guide is ranked by its distance from the centre as a line, the horizon above by
              // its crossing with the polygon.
              best.Offer(a.FootDistance(s, e), o, kGuide, j, k);
            } else {
              guides[static_cast<size_t>(k)].pointSelected[0] = 1;
              selected = true;
            }
          }
        }
      } else {
        bool done = false;
        if (type != kCubic) {
          // The starting value EllipseAxisCrosses lowers to the closest crossing.
          double d = 9999999999.0;
          if (EllipseAxisCrosses(o, a, &d)) {
            if (nearest) {
              best.Offer(d, o, kAxis, 0);
            } else {
              SelectEverything(o, db);
              selected = true;
            }
          }
        }
        for (int u = 0; u < LineCount(o) && !done; ++u) {
          UCPointD edges[3][2];
          const int m = SegmentEdges(o, u, edges);
          for (int k = 0; k < m && !done; ++k) {
            if (!a.Touches(edges[k][0], edges[k][1])) continue;
            if (whole) {
              SelectEverything(o, db);
              selected = done = true;
            } else if (nearest) {
              best.Offer(a.FootDistance(edges[k][0], edges[k][1]), o, kLine, u);
            } else {
              o->SelectLine(u, 1);
              // A selected line brings its two end vertices along, because moving the selection
              // works on vertices.
              o->SelectVertex(u, 1);
              o->SelectVertex((u + 1) % o->GetVertexCount(), 1);
              selected = true;
              // One crossing edge is enough; the other control edges of a Bezier segment belong to
              // the same line.
              break;
            }
          }
        }
      }
      if (selected) {
        // Re-evaluates the ruler from its lines, so it becomes selected as a whole only when none
        // is missing.
        SelectPointToAll(o);
        any = 1;
      }
    }
    if (nearest && best.object) {
      QVRulerObject *o = best.object;
      switch (best.kind) {
        case kHorizon: {
          QVRulerVanishV3 *v = Vanish(o);
          v->GetVanishPointInfoDirect(1)->selected = 1;
          v->GetVanishPointInfoDirect(2)->selected = 1;
          break;
        }
        case kGuide:
          Vanish(o)->GetVanishPointInfoDirect(best.index)->guides[static_cast<size_t>(best.sub)].pointSelected[0] = 1;
          break;
        case kDrawLine:
          o->SelectVertex(o->GetType() == kParallel ? 0 : best.index + 1, 1);
          break;
        case kAxis:
          // An ellipse with bound handles is edited through them, so they are selected in place of
          // its vertices and lines.
          if (o->IsBoundHandle())
            for (int k = 0; k < 4; ++k) o->SelectBoundHandle(k, 1);
          else
            SelectEverything(o, db);
          db->SelectObject(o, 1);
          break;
        default:
          o->SelectLine(best.index, 1);
          o->SelectVertex(best.index, 1);
          o->SelectVertex((best.index + 1) % o->GetVertexCount(), 1);
          SelectPointToAll(o);
          break;
      }
      db->EndSelect();
      return 1;
    }
  }
  db->EndSelect();
  return any;
}

// Takes points away first and looks at lines only on rulers where no point was hit. With whole
// set, a point hit deselects the complete ruler. With firstOnly set, work on a ruler stops at its
// first hit and the next ruler is still visited, except that a parallel or symmetry hit ends the
// call.
int QVRulerFunction::SelectPolyDel(const UCPoint *polygon, int count, int whole, int firstOnly) {
  if (!m_ruler) return 0;
  QVRulerDataBase *db = m_ruler->GetDataBase();
  const Area a(polygon, count);
  if (a.Empty()) return 0;
  int any = 0;
  for (QVRulerObject *o : db->GetObjectArray()) {
    if (!a.Near(o)) continue;
    const int n = o->GetVertexCount();
    bool hit = false, stopped = false, skip = false;
    if (RULERVERTEX *h = o->GetBoundHandle())
      for (int k = 0; k < 4 && !skip; ++k) {
        if (!h[k].vertexSelected || !a.Inside(h[k].point)) continue;
        hit = true;
        if (whole) {
          h[k].vertexSelected = 0;
          skip = true;
        } else {
          o->SelectBoundHandle(k, 0);
          skip = firstOnly != 0;
        }
      }
    if (hit && whole) {
      db->SelectObject(o, 0);
      any = 1;
      // The ruler is done, so its vertices and lines are not tested any more.
      continue;
    }
    QVRulerCubicBezier *c = Cubic(o);
    for (int j = 0; j < n && !skip && !stopped; ++j) {
      // Tests one point and clears it on a hit. It checks skip and stopped itself because up to
      // three calls follow each other for one vertex, and the first may already have finished the
      // ruler.
      auto drop = [&](bool selected, const UCPointD &p, auto clear) {
        if (skip || stopped || !selected || !a.Inside(p)) return;
        hit = true;
        if (whole) {
          stopped = true;
          return;
        }
        clear();
        skip = firstOnly != 0;
      };
      if (c) {
        const auto &v = c->GetVertex(j);
        // Losing a control point also takes the selection off line j, which is no longer
        // completely selected.
        auto clearControl = [&](uint32_t bit) {
          c->SetSelectFlag(j, bit, 0);
          if (o->IsLineSelected(j)) c->SetLineSelectID(j, 0);
        };
        drop((v.flags & 2u) != 0, v.ctrlPrev, [&] { clearControl(2u); });
        drop((v.flags & 4u) != 0, v.ctrlNext, [&] { clearControl(4u); });
      }
      drop(o->IsVertexSelected(j) != 0, o->GetPoint(j), [&] { o->SelectVertex(j, 0); });
    }
    if (stopped) DeselectEverything(o, db);
    if (hit) {
      if (!whole)
        for (int i = 0; i < LineCount(o); ++i)
          if (!(o->IsVertexSelected(i) && o->IsVertexSelected((i + 1) % n))) o->SelectLine(i, 0);
      db->SelectObject(o, 0);
      any = 1;
      continue;
    }
    const int type = o->GetType();
    if (QVRulerVanishV3 *v = Vanish(o)) {
      auto *p1 = v->GetVanishPointInfoDirect(1), *p2 = v->GetVanishPointInfoDirect(2);
      double x[2];
      // One selected end is enough to take the horizon away, while adding treats it as selected
      // only when both ends are.
      if (HorizonShown(v) && (p1->selected || p2->selected) && a.CrossFull(p1->position, p2->position, 0, 0, x)) {
        p1->selected = p2->selected = 0;
        any = 1;
      }
      bool stop = false;
      for (int j = 0; j < v->GetVanishCount() && !stop; ++j) {
        auto &guides = v->GetVanishPointInfoDirect(j)->guides;
        for (int k = 0; k < static_cast<int>(guides.size()); ++k) {
          UCPointD s, e;
          if (!guides[static_cast<size_t>(k)].pointSelected[0] || !v->GetDrawLine(j, k, s, e) ||
              !a.CrossShort(s, e, 0, 0, x))
            continue;
          guides[static_cast<size_t>(k)].pointSelected[0] = 0;
          any = 1;
          if (firstOnly) {
            stop = true;
            break;
          }
        }
      }
    } else if (type == kParallel || type == kSymmetry) {
      auto *s = dynamic_cast<QVRulerSpecialObject *>(o);
      UCPoint shortPoly[5];
      for (int i = 0; i < a.shortCount; ++i) shortPoly[i] = UCPoint(a.shortPoly[i].x, a.shortPoly[i].y);
      if (s && o->IsSelected() && s->CheckHitDrawLine(a.shortCount, shortPoly) == 1) {
        o->SelectVertex(0, 0);
        any = 1;
        if (firstOnly) return 1;
      }
    } else {
      if (type != kCubic && EllipseAxisCrosses(o, a, nullptr)) {
        // The handles may carry the ellipse's selection on their own, and DeselectEverything
        // reaches only vertices, lines and the object, so they are cleared here.
        if (RULERVERTEX *h = o->GetBoundHandle())
          for (int k = 0; k < 4; ++k) h[k].vertexSelected = 0;
        DeselectEverything(o, db);
        any = 1;
      }
      if (whole) continue;
      for (int u = 0; u < LineCount(o); ++u) {
        UCPointD edges[3][2];
        const int m = SegmentEdges(o, u, edges);
        bool touched = false;
        for (int k = 0; k < m && !touched; ++k) touched = a.Touches(edges[k][0], edges[k][1]);
        if (!touched) continue;
        const int next = (u + 1) % n;
        if (!o->IsLineSelected(next) || (!o->IsClosed() && next == n - 1)) o->SelectVertex(next, 0);
        // The line that ends at vertex u: for u = 0 that is the last line of a closed ruler, and
        // on an open one there is none, marked by -1.
        const int before = u == 0 ? (o->IsClosed() ? n - 1 : -1) : u - 1;
        if (before < 0 || !o->IsLineSelected(before)) o->SelectVertex(u, 0);
        o->SelectLine(u, 0);
        db->SelectObject(o, 0);
        any = 1;
        if (firstOnly) break;
      }
    }
  }
  return any;
}

// The answer is inverted: 0 means something lies in the area, 1 means it is free. A missing ruler
// or resolution answers 1.
int QVRulerFunction::ExistenceCheck(const UCRect &page, int selectedOnly) {
  if (!m_ruler || m_ruler->GetPageResolution() <= 0) return 1;
  const double res = m_ruler->GetPageResolution();
  // Multiplies in 64 bits, because a coordinate of 300,000 times 9600 is 2,880,000,000 and does
  // not fit 32 bits.
  auto conv = [&](int32_t v) { return static_cast<int32_t>(static_cast<int64_t>(v) * 9600 / res); };
  UCPoint p[5];
  RectPolygon(UCRect(conv(page.left), conv(page.top), conv(page.right), conv(page.bottom)), p);
  return ExistenceCheckPoly(p, 5, selectedOnly);
}

// Returns 0 at the first ruler part found in the polygon and 1 when there is none. With
// selectedOnly set, only selected parts count. Nothing is changed, so the object array is used by
// reference.
int QVRulerFunction::ExistenceCheckPoly(const UCPoint *polygon, int count, int selectedOnly) {
  if (!m_ruler) return 1;
  const Area a(polygon, count);
  const std::vector<QVRulerObject *> &objects = m_ruler->GetDataBase()->GetObjectArray();
  if (a.Empty()) {
    // Without an area there is no geometry to test: the answer is 0, or, for selected parts only,
    // 0 exactly when something is selected anywhere.
    if (!selectedOnly) return 0;
    for (QVRulerObject *o : objects)
      if (o->GetSelectedVertexCount() > 0 || o->GetSelectedLineCount() > 0 || o->IsBoundHandleSelected()) return 0;
    return 1;
  }
  UCPoint shortPoly[5];
  for (int i = 0; i < a.shortCount; ++i) shortPoly[i] = UCPoint(a.shortPoly[i].x, a.shortPoly[i].y);
  for (QVRulerObject *o : objects) {
    if (!a.Near(o)) continue;
    const int type = o->GetType();
    const int n = o->GetVertexCount();
    QVRulerVanishV3 *v = Vanish(o);
    for (int i = 0; i < n; ++i) {
      if (selectedOnly && !o->IsVertexSelected(i)) continue;
      if (a.Inside(o->GetPoint(i))) return 0;
      if (v) {
        if (!HorizonShown(v)) continue;
        double x[2];
        UCPointD s, e;
        // The unselected check takes the horizon as drawn, the selected check the stretch between
        // its two vanish points.
        if (!selectedOnly && v->GetDrawLineHorz(s, e) && a.CrossShort(s, e, 0, 0, x)) return 0;
        if (selectedOnly && HorizonSelected(v) &&
            a.CrossFull(v->GetVanishPointInfoDirect(1)->position, v->GetVanishPointInfoDirect(2)->position, 1, 1, x))
          return 0;
        for (int j = 0; j < v->GetVanishCount(); ++j) {
          const auto &guides = v->GetVanishPointInfoDirect(j)->guides;
          for (int k = 0; k < static_cast<int>(guides.size()); ++k)
            if ((!selectedOnly || guides[static_cast<size_t>(k)].pointSelected[0]) && v->GetDrawLine(j, k, s, e) &&
                a.CrossShort(s, e, 1, 0, x))
              return 0;
        }
        continue;
      }
      // Selected parallel and symmetry rulers are judged by their drawn lines further down, not by
      // the segments between their vertices.
      if (!(selectedOnly && (type == kParallel || type == kSymmetry))) {
        if (type != kCubic && (!selectedOnly || o->IsSelected()) && EllipseAxisCrosses(o, a, nullptr)) return 0;
        // The index serves as vertex and line number; the last vertex of an open ruler starts no
        // line and is left out here.
        if (i < LineCount(o) && (!selectedOnly || o->IsLineSelected(i))) {
          UCPointD edges[3][2];
          const int m = SegmentEdges(o, i, edges);
          for (int k = 0; k < m; ++k)
            if (a.Touches(edges[k][0], edges[k][1])) return 0;
        }
      }
      if (selectedOnly && (type == kParallel || type == kSymmetry) && o->IsVertexSelected(0))
        if (auto *s = dynamic_cast<QVRulerSpecialObject *>(o); s && s->CheckHitDrawLine(a.shortCount, shortPoly) == 1)
          return 0;
    }
    if (RULERVERTEX *h = o->GetBoundHandle())
      for (int k = 0; k < 4; ++k)
        if ((!selectedOnly || h[k].vertexSelected) && a.Inside(h[k].point)) return 0;
    // Needs no selected vertex, so it stands outside the vertex loop and runs once for each ruler.
    if (!selectedOnly && (type == kParallel || type == kSymmetry))
      if (auto *s = dynamic_cast<QVRulerSpecialObject *>(o); s && s->CheckHitDrawLine(a.shortCount, shortPoly) == 1)
        return 0;
  }
  return 1;
}

int QVRulerFunction::SetSelectAll(int flag) {
  if (!m_ruler) return 1;
  QVRulerDataBase *db = m_ruler->GetDataBase();
  for (QVRulerObject *o : db->GetObjectArray()) {
    o->SetSelectAll(flag);
    db->SelectObject(o, flag);
  }
  return 1;
}

void QVRulerFunction::SelectPointToLine(QVRulerObject *object) {
  const int n = object->GetVertexCount();
  bool all = true;
  for (int j = 0; j < n; ++j) {
    const int next = (j + 1) % n;
    if ((j < n - 1 || object->IsClosed()) && object->IsVertexSelected(j) == 1 && object->IsVertexSelected(next) == 1)
      object->SelectLine(j, 1);
    all = all && object->IsVertexSelected(j) == 1;
  }
  m_ruler->GetDataBase()->SelectObject(object, all ? 1 : 0);
}

// Judges by lines, where SelectPointToLine judges by vertices. A ruler without lines counts as
// completely selected. As there, m_ruler must be set.
void QVRulerFunction::SelectPointToAll(QVRulerObject *object) {
  bool all = true;
  for (int i = 0; i < LineCount(object) && all; ++i) all = object->IsLineSelected(i) != 0;
  m_ruler->GetDataBase()->SelectObject(object, all ? 1 : 0);
}

// Answers 1 when the pointer is in the current ruler list. It only compares addresses, so it can
// be asked about an object that may be gone.
int QVRulerFunction::IsRedundantRulerObject(const QVRulerObject *object) const {
  for (int i = 0; i < GetRulerCount(); ++i)
    if (GetRulerObject(i) == object) return 1;
  return 0;
}

int QVRulerFunction::GetSelectedRulerCount() const {
  int n = 0;
  for (int i = 0; i < GetRulerCount(); ++i) n += GetRulerObject(i)->IsSelected() == 1;
  return n;
}

int QVRulerFunction::GetSelectedLineCount() const {
  int n = 0;
  for (int i = 0; i < GetRulerCount(); ++i) n += GetRulerObject(i)->GetSelectedLineCount();
  return n;
}

// Counts selected points. A ruler with a selected bound handle contributes its handles instead of
// its vertices: handles 0 and 3 selected give 2. If no handle is selected, its vertices are
// counted as usual.
int QVRulerFunction::GetSelectedVertexCount(int controlPoints, int boundHandles) const {
  int count = 0;
  for (int i = 0; i < GetRulerCount(); ++i) {
    QVRulerObject *o = GetRulerObject(i);
    if (boundHandles && o->IsBoundHandle()) {
      const RULERVERTEX *h = o->GetBoundHandle();
      int some = 0;
      for (int k = 0; k < 3; ++k) some += h[k].vertexSelected != 0;
      count += some;
      if (h[3].vertexSelected) {
        ++count;
        continue;
      }
      if (some) continue;
    }
    if (o->GetType() == kParallel) {
      // A parallel ruler is selected as one thing and counts once, however many vertices it has.
      count += o->IsSelected() == 1;
    } else if (QVRulerCubicBezier *c = controlPoints ? Cubic(o) : nullptr) {
      for (int j = 0; j < c->GetVertexCount(); ++j) {
        const uint32_t f = c->GetVertex(j).flags;
        // Adds the three selection bits, so flags of 5, the vertex and its outgoing control point,
        // count as 2.
        count += (f & 1u) + ((f >> 1) & 1u) + ((f >> 2) & 1u);
      }
    } else {
      for (int j = 0; j < o->GetVertexCount(); ++j) count += o->IsVertexSelected(j) == 1;
    }
  }
  return count;
}

int QVRulerFunction::IsExistAllSelectedBoundHandle() const {
  for (int i = 0; i < GetRulerCount(); ++i)
    if (GetRulerObject(i)->IsBoundHandle() && GetRulerObject(i)->IsBoundHandleSelectedAll()) return 1;
  return 0;
}

void QVRulerFunction::DeleteAllBoundHandle() {
  for (int i = 0; i < GetRulerCount(); ++i) GetRulerObject(i)->DeleteBoundHandle();
}

// Appends to two lists that run side by side: entry i of lines belongs to entry i of objects. A
// selected ellipse is entered once with line -1, since it is handled as a whole and not by
// segments. The lists are not emptied first.
void QVRulerFunction::GetSelectedLineIndex(UCTArray<QVRulerObject *> &objects, UCTArray<int> &lines) const {
  for (int i = 0; i < GetRulerCount(); ++i) {
    QVRulerObject *o = GetRulerObject(i);
    if (o->IsEllipse()) {
      if (o->IsSelected()) {
        objects.Add(o);
        lines.Add(-1);
      }
      continue;
    }
    for (int j = 0; j < LineCount(o); ++j)
      if (o->IsLineSelected(j)) {
        objects.Add(o);
        lines.Add(j);
      }
  }
}
