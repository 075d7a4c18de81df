// Moving, turning, zooming and stretching the rulers of a layer, dragging their selection, inserting and
// deleting points, and mapping them onto a quadrilateral.
#include <algorithm>
#include <cmath>
#include <vector>

#include "common/geometry/ulgeometry.h"
#include "core/frames/qvrulercubicbezier.h"
#include "core/frames/qvrulerfunction.h"
#include "core/frames/qvrulerguide.h"
#include "core/frames/qvrulerguidebase.h"
#include "core/frames/qvrulervanish.h"
#include "core/vector/qvmath.h"
#include "core/vector/qvvec4transform.h"

namespace {

// A closed ruler has one more line, from the last vertex back to vertex 0: four vertices give 4
// lines closed and 3 open. The lower bound keeps an empty open ruler at 0 instead of -1.
int LineCount(const QVRulerObject *o) {
  const int n = o->GetVertexCount();
  return o->IsClosed() ? n : std::max(0, n - 1);
}

int SelectedVertices(const QVRulerObject *o) {
  int s = 0;
  for (int i = 0; i < o->GetVertexCount(); ++i) s += o->IsVertexSelected(i) == 1;
  return s;
}

// Runs from the last vertex down, because a deletion shifts the indices behind it. Going upwards
// with vertices 1 and 2 selected, deleting 1 would move 2 into its place and the loop would step
// over it.
void DeleteSelectedVertices(QVRulerObject *o) {
  for (int i = o->GetVertexCount() - 1; i >= 0; --i)
    if (o->IsVertexSelected(i) == 1) o->DeleteVertex(i);
  o->UpdateBoundingBox();
}

}  // namespace

// Moves the selection by an offset given in pixels at the passed resolution. A ruler with selected
// bound handles is reshaped through its handle quadrilateral, unless the whole layer is moved; the
// others shift their own points. Nothing happens without a ruler layer or with a resolution of
// zero or less.
void QVRulerFunction::SelectOffset(QVPageView *view, const UCPointD &offset, double resolution, int whole,
                                   UCPoint *point) {
  if (!m_ruler || resolution <= 0) return;
  // Ruler coordinates have 9600 units per inch, so 30 pixels at 300 dpi become 960 units.
  const UCPointD d(offset.x / resolution * 9600, offset.y / resolution * 9600);
  const double page = m_ruler->GetPageResolution();
  // Two page pixels in ruler units, for example 32 at 600 dpi.
  const double tolerance = page != 0 ? 9600 / page * 2 : 2;
  for (int i = 0; i < GetRulerCount(); ++i) {
    QVRulerObject *o = GetRulerObject(i);
    if (whole || !o->IsBoundHandleSelected()) {
      o->SelectOffset(view, d, whole, point, m_frameEdit && o->IsClosed() && o->GetType() == 0 ? 1 : 0);
      continue;
    }
    RULERVERTEX *h = o->GetBoundHandle();
    // The new corners are worked out in copies, so a refused drag leaves the ruler and its handles
    // as they were.
    UCPointD before[4], after[4];
    for (int k = 0; k < 4; ++k) {
      before[k] = h[k].point;
      after[k] = h[k].vertexSelected ? h[k].point + d : h[k].point;
    }
    // A quadrilateral folded over its own diagonal has no transform.
    if (!QVMATH::IsCross(after[0], after[2], after[1], after[3])) continue;
    // Each corner is tested against the diagonal it does not lie on. A corner within the tolerance
    // would make the quadrilateral nearly a triangle, so this ruler is skipped while the loop goes
    // on with the others.
    if (QVMATH::IsPointNearLine(after[0], after[2], after[1], tolerance) ||
        QVMATH::IsPointNearLine(after[0], after[2], after[3], tolerance) ||
        QVMATH::IsPointNearLine(after[1], after[3], after[0], tolerance) ||
        QVMATH::IsPointNearLine(after[1], after[3], after[2], tolerance))
      continue;
    for (int k = 0; k < 4; ++k) h[k].point = after[k];
    QVVec4Transform transform;
    transform.TransformRuler(o, before, after);
  }
  for (int i = 0; i < GetRulerCount(); ++i) GetRulerObject(i)->UpdateBoundingBox();
  CalcRulerExtent();
}

void QVRulerFunction::SelectOffsetEnd() {
  for (int i = 0; i < GetRulerCount(); ++i) GetRulerObject(i)->SelectOffsetEnd();
}

void QVRulerFunction::OffsetRotate(double degrees, const UCPointD &centre) {
  for (int i = 0; i < GetRulerCount(); ++i) GetRulerObject(i)->OffsetRotate(degrees, centre, 1);
}

// Turns only rulers selected as a whole; one with just a few picked vertices or lines stays where
// it is.
void QVRulerFunction::SelectRotate(double degrees, const UCPointD &centre) {
  for (int i = 0; i < GetRulerCount(); ++i)
    if (GetRulerObject(i)->IsSelected() == 1) GetRulerObject(i)->OffsetRotate(degrees, centre, 1);
}

// Scales rulers about the centre and returns 1 if at least one was scaled, 0 if all were passed
// over.
int QVRulerFunction::OffsetZoom(int enlarge, double percent, const UCPointD &centre, int selectedOnly) {
  // Reducing is the exact inverse of enlarging: 25 percent gives 1.25 one way and 100 / 125 = 0.8
  // the other, so the two steps cancel out.
  const double factor = enlarge ? (percent + 100) * 0.01 : 100 / (percent + 100);
  int any = 0;
  for (int i = 0; i < GetRulerCount(); ++i) {
    QVRulerObject *o = GetRulerObject(i);
    if (selectedOnly && o->IsSelected() != 1) continue;
    const int t = o->GetType();
    if (t == 5 || t == 8 || t == 9) continue;
    // The box is brought up to date first because the size limit below is read from it.
    o->UpdateBoundingBox();
    double size;
    // For type 4 the size is the distance from its centre to vertex 0, not the extent of its box.
    if (t == 4 && o->GetVertexCount() > 0) {
      QVRulerSpecialObject::_THROUGHPOINTINFO c;
      if (auto *s = dynamic_cast<QVRulerSpecialObject *>(o)) s->GetCenterPos(c);
      const UCPointD p = o->GetPoint(0);
      size = std::hypot(p.x - c.point.x, p.y - c.point.y);
    } else {
      const UCRectD &b = o->GetBoundingBox();
      size = std::max(b.right - b.left, b.bottom - b.top);
    }
    const double mm = UCLength(size, 0, 9600).GetAs(2);
    // The limit looks at the size before this step. A ruler of 900 enlarged by 50 percent still
    // grows to 1350, and only the next enlargement passes it over.
    if (enlarge == 1 ? mm > 1000 : mm < 0.1) continue;
    o->OffsetZoom(factor, centre);
    any = 1;
  }
  return any;
}

// Scales the vertices in place about the origin, each axis on its own: with origin x 100 and
// factor 2, x = 150 becomes 200. Hidden rulers and those with fewer than two vertices are left
// alone.
void QVRulerFunction::Stretch(const UCPointD &origin, double xFactor, double yFactor, int selectedOnly) {
  for (int i = 0; i < GetRulerCount(); ++i) {
    QVRulerObject *o = GetRulerObject(i);
    if (!o->IsVisible() || o->GetVertexCount() < 2 || (selectedOnly == 1 && o->IsSelected() != 1)) continue;
    for (int j = 0; j < o->GetVertexCount(); ++j) {
      UCPointD *p = o->GetPointDirect(j);
      *p = UCPointD(origin.x + (p->x - origin.x) * xFactor, origin.y + (p->y - origin.y) * yFactor);
    }
  }
}

// One ruler that allows a deletion is enough for a 1. The limits for a partial deletion must match
// those in the last branch of DeleteRulerPoint.
int QVRulerFunction::CanDeleteRulerPoint() const {
  for (int i = 0; i < GetRulerCount(); ++i) {
    const QVRulerObject *o = GetRulerObject(i);
    const int n = o->GetVertexCount(), s = SelectedVertices(o);
    if (s == n || (o->IsBoundHandle() && o->IsBoundHandleSelectedAll())) return 1;
    // With four vertices and two selected, two would remain: accepted when m_nonCloseOK is set,
    // refused otherwise, since then at least three must be left.
    if (s > 0 && (m_nonCloseOK ? n - s != 1 : n - s > 2)) return 1;
  }
  return 0;
}

// Deletes what is selected, by rules that depend on the ruler type. A result of 0 means that at
// least one deletion was refused; those allowed on other rulers are still carried out.
int QVRulerFunction::DeleteRulerPoint(QVPageView *view) {
  int result = 1;
  // Whole rulers are only collected here and deleted after the loop, so the indices the loop runs
  // over do not shift.
  std::vector<QVRulerObject *> doomed;
  for (int i = 0; i < GetRulerCount(); ++i) {
    QVRulerObject *o = GetRulerObject(i);
    const int t = o->GetType(), n = o->GetVertexCount(), s = SelectedVertices(o);
    if (t == 4 || t == 5 || t == 8) {
      // These types go only as a whole; selected vertices on them have no effect.
      if (o->IsSelected()) doomed.push_back(o);
    } else if (auto *v = t == 6 ? dynamic_cast<QVRulerVanishV3 *>(o) : nullptr) {
      bool all = true;
      for (int j = 0; j < v->GetVanishCount(); ++j) all = all && v->GetVanishPointInfoDirect(j)->selected;
      if (all) {
        doomed.push_back(o);
        continue;
      }
      // Downwards, so that a deletion does not move points still to be visited. The first three
      // vanishing points can't be removed singly: a selected one stays and turns the result to 0.
      for (int j = v->GetVanishCount() - 1; j >= 0; --j) {
        if (!v->GetVanishPointInfoDirect(j)->selected) continue;
        if (j <= 2) result = 0;
        else v->DeleteVanishPoint(j);
      }
      for (int j = 0; j < v->GetVanishCount(); ++j)
        if (v->DeleteVanishGuide(j, 0) == 0) result = 0;
      v->UpdateBoundingBox();
    } else if (t == 7) {
      // At least three vertices must remain: two of five may go, two of four are refused.
      if (s == n) doomed.push_back(o);
      else if (s > 0 && n - s >= 3) DeleteSelectedVertices(o);
      else if (s > 0) result = 0;
    } else if (auto *sym = t == 9 ? dynamic_cast<QVRulerSymmetry *>(o) : nullptr) {
      // Vertex 0 stands for the whole ruler here: selecting it deletes the ruler, whatever else is
      // selected.
      if (sym->IsVertexSelected(0)) {
        doomed.push_back(o);
        continue;
      }
      int j = 0;
      for (int k = 1; k < n; ++k) j += sym->IsVertexSelected(k) != 0;
      if (j == 0) continue;
      // Vertex 0 is not part of the count. With five vertices and one selected, 3 remain: accepted
      // when the symmetry mode is not 0, refused in mode 0, which takes only 2 or 4. The ruler is
      // then set to the new count instead of losing particular vertices.
      const int count = n - j - 1;
      const bool ok = sym->GetSymmetryMode() != 0 ? count >= 2 : (count == 2 || count == 4);
      if (ok) sym->SetSymmetricCount(view, count);
      else result = 0;
    } else {
      if (s == n || (o->IsBoundHandle() && o->IsBoundHandleSelectedAll())) {
        doomed.push_back(o);
      } else if (s > 0) {
        if (m_nonCloseOK ? n - s == 1 : n - s <= 2) result = 0;
        else DeleteSelectedVertices(o);
      }
    }
  }
  for (QVRulerObject *o : doomed) DeleteRulerObject(o);
  CalcRulerExtent();
  RefreshRulerImage();
  return result;
}

// Splits every selected line at its midpoint and leaves the new vertex and both halves selected,
// so a repeated call divides them again.
void QVRulerFunction::InsertRulerPoint() {
  for (int r = 0; r < GetRulerCount(); ++r) {
    QVRulerObject *o = GetRulerObject(r);
    // Read before the loop, because each insertion changes the vertex count and with it the index
    // of the closing line.
    const bool closing = o->IsClosed() && o->GetVertexCount() > 0 && o->IsLineSelected(o->GetVertexCount() - 1);
    for (int i = 0; i + 1 < o->GetVertexCount(); ++i) {
      if (!o->IsLineSelected(i)) continue;
      const UCPointD a = o->GetPoint(i), b = o->GetPoint(i + 1);
      o->InsertVertex(UCPointD((a.x + b.x) / 2, (a.y + b.y) / 2), i + 1);
      o->SelectVertex(i + 1, 1);
      o->SelectLine(i, 1);
      o->SelectLine(i + 1, 1);
      // Steps over the second half. It is selected too, so without this the loop would split it
      // again, add another vertex each time and never reach the end.
      ++i;
    }
    if (closing) {
      const int n = o->GetVertexCount();
      const UCPointD a = o->GetPoint(n - 1), b = o->GetPoint(0);
      o->InsertVertex(UCPointD((a.x + b.x) / 2, (a.y + b.y) / 2), -1);
      o->SelectVertex(n, 1);
      o->SelectLine(n - 1, 1);
      o->SelectLine(n, 1);
    }
    o->UpdateBoundingBox();
  }
  CalcRulerExtent();
}

// Puts the given point into the one selected line; with none or several selected in the layer it
// does nothing. Afterwards the new vertex is the selected one in that ruler.
void QVRulerFunction::InsertRulerPoint(const UCPointD &point) {
  if (GetSelectedLineCount() != 1) return;
  for (int r = 0; r < GetRulerCount(); ++r) {
    QVRulerObject *o = GetRulerObject(r);
    const int n = o->GetVertexCount();
    for (int i = 0; i < LineCount(o); ++i) {
      if (!o->IsLineSelected(i)) continue;
      o->SelectLine(i, 0);
      for (int j = 0; j < n; ++j) o->SelectVertex(j, 0);
      const int at = i + 1 < n ? i + 1 : n;
      o->InsertVertex(point, i + 1 < n ? at : -1);
      o->SelectVertex(at, 1);
      o->UpdateBoundingBox();
      CalcRulerExtent();
      return;
    }
  }
}

// Uses the extent of one ruler as the source, or that of the whole layer when the index is
// negative. Both corner lists run top left, bottom left, bottom right, top right.
void QVRulerFunction::TransformRuler(const UCPoint destination[4], int index, int keepTails) {
  const UCRect e = index >= 0 ? GetRulerExtent(index) : GetRulerExtent();
  const UCPoint source[4] = {UCPoint(e.left, e.top), UCPoint(e.left, e.bottom), UCPoint(e.right, e.bottom),
                             UCPoint(e.right, e.top)};
  TransformRuler(source, destination, index, keepTails);
}

// Maps the points of the chosen rulers from the source rectangle onto the destination
// quadrilateral. It first works out how strongly each side is scaled, turns unequal sides into
// weights, and lets ConvTransformPointEx place each point.
void QVRulerFunction::TransformRuler(const UCPoint source[4], const UCPoint destination[4], int index,
                                     int keepTails) {
  UCPointD s[4], d[4];
  for (int k = 0; k < 4; ++k) {
    s[k] = UCPointD(source[k].x, source[k].y);
    d[k] = UCPointD(destination[k].x, destination[k].y);
  }
  auto distance = [](const UCPointD &p, const UCPointD &a, const UCPointD &b) {
    double foot[2];
    return ulPtPosOnLine(p.x, p.y, a.x, a.y, b.x, b.y, foot, nullptr);
  };
  // Each ratio compares a corner's distance from the side across with the matching source length.
  // Equal ratios on opposite sides mean no perspective in that direction, and the weights stay
  // zero.
  const double top = distance(d[0], d[2], d[3]) / std::fabs(s[0].x - s[3].x);
  const double bottom = distance(d[1], d[2], d[3]) / std::fabs(s[1].x - s[2].x);
  const double left = distance(d[0], d[1], d[2]) / std::fabs(s[0].y - s[1].y);
  const double right = distance(d[3], d[1], d[2]) / std::fabs(s[2].y - s[3].y);
  double a[5] = {}, b[5] = {};
  if (right != left) {
    const double r = right / left;
    // The weights keep both ends fixed and shift what lies between. With left 1 and right 0.5, u =
    // 0.5 becomes 0.5 / (0.25 + 0.5), about 0.67, while 0 and 1 stay.
    a[0] = 1, a[2] = 1 - r, a[4] = r;
  }
  if (bottom != top) {
    const double v = bottom / top;
    b[1] = 1, b[3] = 1 - v, b[4] = v;
  }
  // Must be taken before the loop moves any point, since its centre is compared with the new one
  // at the end.
  const UCRect old = GetRulerExtent();
  auto chosen = [&](int i) { return index < 0 || i == index; };
  for (int i = 0; i < GetRulerCount(); ++i) {
    if (!chosen(i)) continue;
    QVRulerObject *o = GetRulerObject(i);
    if (keepTails == 1 && o->IsTail() == 1) continue;
    auto map = [&](UCPointD &p) {
      p = ConvTransformPointEx(s, d, p, left, right, a[0], a[1], a[2], a[3], a[4], top, bottom, b[0], b[1], b[2], b[3],
                               b[4]);
    };
    // Both control points go through the same mapping as their anchor, so the curve is reshaped
    // along with its vertices.
    if (auto *c = o->GetType() == 10 ? static_cast<QVRulerCubicBezier *>(o) : nullptr) {
      for (int j = 0; j < c->GetVertexCount(); ++j) {
        auto &v = c->GetVertex(j);
        map(v.point);
        map(v.ctrlNext);
        map(v.ctrlPrev);
      }
    } else {
      for (int j = 0; j < o->GetVertexCount(); ++j) map(*o->GetPointDirect(j));
    }
    o->UpdateBoundingBox();
  }
  if (keepTails != 1) return;
  const UCRect now = GetRulerExtent();
  const UCPoint from = old.CenterPoint(), to = now.CenterPoint();
  const UCPointD shift(to.x - from.x, to.y - from.y);
  for (int i = 0; i < GetRulerCount(); ++i)
    if (chosen(i) && !GetRulerObject(i)->IsTail()) GetRulerObject(i)->OffsetPosition(shift);
}

// Turns the point into fractions u and v of the source rectangle, corrects them for perspective,
// then goes v along the left and right sides and u between the two places found. A square of 100
// mapped onto one of 200 at the same origin takes (50, 25) to (100, 50).
UCPointD QVRulerFunction::ConvTransformPointEx(const UCPointD s[4], const UCPointD d[4], const UCPointD &p,
                                               double leftHeight, double rightHeight, double a1, double a2, double a3,
                                               double a4, double a5, double topWidth, double bottomWidth, double b1,
                                               double b2, double b3, double b4, double b5) {
  const double h = s[1].y - s[0].y, w = s[2].x - s[1].x;
  // A source without width or height has no fractions to divide by, so the point is returned
  // unchanged.
  if (h == 0 || w == 0) return p;
  // The fractions are held to 0 to 1, so a point outside the source rectangle lands on the edge of
  // the quadrilateral.
  const double u = std::clamp((p.x - s[1].x) / w, 0.0, 1.0), v = std::clamp((p.y - s[0].y) / h, 0.0, 1.0);
  // With equal sides the caller passes weights of zero, and the quotient would be 0 / 0; the plain
  // fraction is used then.
  const double u2 = leftHeight != rightHeight ? (a1 * u + a2 * v) / (a3 * u + a4 * v + a5) : u;
  const double v2 = topWidth != bottomWidth ? (b1 * u + b2 * v) / (b3 * u + b4 * v + b5) : v;
  const UCPointD l(d[0].x + v2 * (d[1].x - d[0].x), d[0].y + v2 * (d[1].y - d[0].y));
  const UCPointD r(d[3].x + v2 * (d[2].x - d[3].x), d[3].y + v2 * (d[2].y - d[3].y));
  return UCPointD(l.x + u2 * (r.x - l.x), l.y + u2 * (r.y - l.y));
}
