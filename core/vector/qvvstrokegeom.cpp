// Bounds, points along curves, moving, transforming, reversing and copying strokes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "core/vector/qvlinesegment.h"
#include "core/vector/qvmath.h"
#include "core/vector/qvvec4database.h"

namespace {

// Truncation toward zero that saturates: stored floats may be anything.
int32_t Truncate(double v) {
  // NaN fails every comparison and would reach the cast, which is undefined for it and for values
  // outside the int range. So -2.7 gives -2 and 3e10 gives INT32_MAX.
  if (v != v) return 0;
  if (v <= -2147483648.0) return INT32_MIN;
  if (v >= 2147483647.0) return INT32_MAX;
  return static_cast<int32_t>(v);
}

}  // namespace

// --- corners -------------------------------------------------------------------------------------

UCPoint QVVCorner::CalcCornerPoint(const UCPoint &p) const {
  // With p = (100, 100), tip = (0.6, -0.8) and tipLength 12, the offsets 7.2 and -9.6 truncate to
  // 7 and -9, giving (107, 91).
  return UCPoint(p.x + Truncate(tip.x * tipLength), p.y + Truncate(tip.y * tipLength));
}

void QVVCorner::MultiplyMatrix(const UCMatrix2D &m) {
  if (!HasGeometry()) return;
  // Direction and length are joined into one vector, transformed, and split again, so a matrix
  // that stretches unevenly changes both correctly. If the result has no length, dir keeps its old
  // value rather than being divided by 0.
  auto turn = [&](UCPointF &dir, float &length) {
    if (!(length > 0)) return;
    const UCPointF v = m.MultiplyVector(UCPointF(dir.x * length, dir.y * length));
    const float len = std::sqrt(v.x * v.x + v.y * v.y);
    length = len;
    if (len > 0) dir = UCPointF(v.x / len, v.y / len);
  };
  turn(first, firstLength);
  turn(second, secondLength);
  turn(tip, tipLength);
}

// --- curves --------------------------------------------------------------------------------------

void QVVCurve::Offset(const UCPoint &d) {
  // The corner needs no move, as it holds directions and lengths relative to the vertex.
  vertex += d;
  control += d;
}

void QVVCurve::MultiplyMatrix(const UCMatrix2D &m) {
  vertex = m.MultiplyPoint(vertex);
  control = m.MultiplyPoint(control);
  if (corner) corner->MultiplyMatrix(m);
}

void QVVCurve::ReverseLineScale() {
  // Samples at 0, 0.25, 1 become 1, 0.75, 0; reversing the list then restores the rising order
  // that AddLineScale depends on.
  for (QVVLineScale *s = lineScales.GetHead(); s; s = s->next) s->t = 1.0f - s->t;
  lineScales.ReverseOrder();
}

UCRect QVVCurve::CalcRect() const {
  UCRect r;
  r.Pt2Rect(vertex, GetNextPoint());
  // Right and bottom lie one past the last point, as in the one-point rectangle RecalcRect starts
  // from.
  ++r.right;
  ++r.bottom;
  // The curve stays within the triangle of its three points, so adding the control point is
  // enough.
  if (!IsStraight()) r.UnionPoint(control);
  // maxHalfLineWidth must be up to date. Corner tips and cut points are added after the widening
  // because they get no pen width around them.
  r.InflateRect(stroke->maxHalfLineWidth, stroke->maxHalfLineWidth);
  if (corner && corner->HasGeometry()) r.UnionPoint(corner->CalcCornerPoint(vertex));
  if (!prev && stroke->GetTypeFlag(QVV_HEAD_CUT)) {
    r.UnionPoint(stroke->headCutPoints[0]);
    r.UnionPoint(stroke->headCutPoints[1]);
  }
  if (!next && stroke->GetTypeFlag(QVV_TAIL_CUT)) {
    r.UnionPoint(stroke->tailCutPoints[0]);
    r.UnionPoint(stroke->tailCutPoints[1]);
  }
  return r;
}

UCPoint QVVCurve::GetPointFromT(float t) const {
  // The ends are returned exactly and t is clamped to 0..1; GetPointDFromT passes t on as it is.
  if (t <= 0) return vertex;
  if (t >= 1) return GetNextPoint();
  if (IsStraight()) return QVLinearLine(vertex, GetNextPoint()).GetPoint(t);
  return QVBezier(vertex, control, GetNextPoint()).GetPoint(t);
}

UCPointD QVVCurve::GetPointDFromT(float t) const {
  if (IsStraight()) return QVLinearLine(vertex, GetNextPoint()).GetPointD(t);
  return QVBezier(vertex, control, GetNextPoint()).GetPointD(t);
}

double QVVCurve::CalcLength() const {
  if (IsStraight()) return QVMATH::PointDist(vertex, GetNextPoint());
  return QVBezier(vertex, control, GetNextPoint()).CalcLength(64.0);
}

float QVVCurve::CalcDirection(float t) const {
  const UCPoint end = GetNextPoint();
  if (IsStraight()) return QVMATH::CalcDirectionDegree(vertex, end);
  // At its ends the curve's tangent runs along the lines to and from the control point.
  if (t <= 0) return QVMATH::CalcDirectionDegree(vertex, control);
  if (t >= 1) return QVMATH::CalcDirectionDegree(control, end);
  return QVMATH::UnitVectorToDegree(QVBezier(vertex, control, end).CalcTangent(t));
}

// --- strokes -------------------------------------------------------------------------------------

int QVVStroke::HalfWidth(float w) const {
  // A stroke read without a pen head (radius 0 is the only such stroke) counts as elliptic.
  if (penHead && penHead->kind != 0) w *= 1.5f;
  // Rounds up so the bound never falls short: w = 10.2 gives 11 for an ellipse, and 15.3, so 16,
  // for other tips. The corner of a square tip lies at 1.414 radii, within the 1.5.
  return Truncate(std::ceil(w));
}

void QVVStroke::RecalcRect() {
  if (!curves.GetHead()) {
    bound.SetRectEmpty();
    return;
  }
  const bool straight = GetTypeFlag(QVV_STRAIGHT);
  const bool byScale = penRadius != 0 && GetTypeFlag(QVV_SCALE_RADIUS);
  // No curve holds the tail point, so the bound starts from it.
  bound.SetRect(tailPoint.x, tailPoint.y, tailPoint.x + 1, tailPoint.y + 1);
  float largest = 0;
  for (const QVVCurve *c = curves.GetHead(); c; c = c->next) {
    bound.UnionPoint(c->vertex);
    if (!straight) bound.UnionPoint(c->control);
    if (byScale)
      for (const QVVLineScale *s = c->lineScales.GetHead(); s; s = s->next) largest = std::max(largest, s->scale);
  }
  if (penRadius > 0) {
    // One width serves the whole stroke, taken from its largest sample: radius 8 with scales 0.5
    // and 1.25 gives 10 for an ellipse.
    maxHalfLineWidth = HalfWidth(byScale ? penRadius * largest : penRadius);
    bound.InflateRect(maxHalfLineWidth, maxHalfLineWidth);
  }
  if (type & QVV_HEAD_CUT) {
    bound.UnionPoint(headCutPoints[0]);
    bound.UnionPoint(headCutPoints[1]);
  }
  if (type & QVV_TAIL_CUT) {
    bound.UnionPoint(tailCutPoints[0]);
    bound.UnionPoint(tailCutPoints[1]);
  }
  // Adding a corner does not set this flag; without it the tips stay out of the bound.
  if (type & QVV_CORNER_BOUND) {
    for (const QVVCurve *c = curves.GetHead(); c; c = c->next)
      if (c->corner && c->corner->HasGeometry()) bound.UnionPoint(c->corner->CalcCornerPoint(c->vertex));
  }
}

UCRect QVVStroke::RecalcTailRect() {
  // Covers just the last curve, for a stroke that grows at its tail, and returns that curve's
  // area. The stroke must have a curve. bound and maxHalfLineWidth only grow here; shrinking them
  // takes RecalcRect.
  const QVVCurve *last = curves.GetTail();
  UCRect r;
  r.Pt2Rect(last->vertex, tailPoint);
  if (!GetTypeFlag(QVV_STRAIGHT)) r.UnionPoint(last->control);
  int h;
  if (type & QVV_SCALE_RADIUS) {
    float largest = 0;
    for (const QVVLineScale *s = last->lineScales.GetHead(); s; s = s->next) largest = std::max(largest, s->scale);
    h = HalfWidth(penRadius * largest);
    maxHalfLineWidth = std::max(maxHalfLineWidth, h);
  } else {
    // Without radius samples the width is worked out once and then reused.
    if (maxHalfLineWidth == 0) maxHalfLineWidth = HalfWidth(penRadius);
    h = maxHalfLineWidth;
  }
  r.InflateRect(h, h);
  if (last->corner && last->corner->HasGeometry()) r.UnionPoint(last->corner->CalcCornerPoint(last->vertex));
  bound.UnionRect(&r);
  return r;
}

double QVVStroke::CalcRoughLength(double *limit) const {
  double sum = 0;
  UCPoint at = tailPoint;
  for (const QVVCurve *c = curves.GetTail(); c; c = c->prev) {
    sum += QVMATH::PointDist(at, c->vertex);
    // With chords of 10 and a limit of 15 this returns 20 after two chords: a result above the
    // limit says only that the limit was passed. A null limit sums the whole stroke.
    if (limit && sum > *limit) return sum;
    at = c->vertex;
  }
  return sum;
}

void QVVStroke::Offset(const UCPoint &d, int moveBound) {
  for (QVVCurve *c = curves.GetHead(); c; c = c->next) c->Offset(d);
  tailPoint += d;
  if (type & QVV_HEAD_CUT) {
    headCutPoints[0] += d;
    headCutPoints[1] += d;
  }
  if (type & QVV_TAIL_CUT) {
    tailCutPoints[0] += d;
    tailCutPoints[1] += d;
  }
  // With moveBound 0 the caller has to bring bound up to date.
  if (moveBound) bound.OffsetRect(d);
}

void QVVStroke::MultiplyMatrix(const UCMatrix2D &m) {
  for (QVVCurve *c = curves.GetHead(); c; c = c->next) c->MultiplyMatrix(m);
  tailPoint = m.MultiplyPoint(tailPoint);
  if (type & QVV_HEAD_CUT) {
    headCutPoints[0] = m.MultiplyPoint(headCutPoints[0]);
    headCutPoints[1] = m.MultiplyPoint(headCutPoints[1]);
  }
  if (type & QVV_TAIL_CUT) {
    tailCutPoints[0] = m.MultiplyPoint(tailCutPoints[0]);
    tailCutPoints[1] = m.MultiplyPoint(tailCutPoints[1]);
  }
  penRadius = static_cast<float>(penRadius * m.GetScale());
  // Must come last, since it reads the transformed points and the scaled radius.
  RecalcRect();
}

void QVVStroke::Reverse() {
  // Saved first because the loop overwrites it. The stroke must have a curve.
  const UCPoint firstVertex = curves.GetHead()->vertex;
  for (QVVCurve *c = curves.GetHead(); c; c = c->next) {
    // Going from head to tail reads each next vertex before it is overwritten. Vertices A, B with
    // tail C become B, C; once the links are turned the stroke runs C, B and ends at A. Control
    // points stay with their curves.
    c->vertex = c->next ? c->next->vertex : tailPoint;
    c->ReverseLineScale();
    if (!c->corner) continue;
    // The corner sat at this curve's old vertex, which is now the previous curve's vertex.
    if (c->prev) c->prev->AddCorner()->Copy(c->corner);
    c->DeleteCorner();
  }
  // Only now, because the loop above relies on next and prev in the old order.
  curves.ReverseLinks();
  tailPoint = firstVertex;
  std::swap(headCutPoints[0], tailCutPoints[0]);
  std::swap(headCutPoints[1], tailCutPoints[1]);
  const uint32_t head = type & QVV_HEAD_CUT, tail = type & QVV_TAIL_CUT;
  // The flags trade places with the points: a stroke cut only at its head ends up cut only at its
  // tail.
  type = (type & ~(QVV_HEAD_CUT | QVV_TAIL_CUT)) | (head ? QVV_TAIL_CUT : 0) | (tail ? QVV_HEAD_CUT : 0);
}

void QVVStroke::Copy(QVVStroke *source, UCMatrix2D *matrix, int keepAllFlags) {
  // The mask drops flags from 0x10000 up, such as QVV_SELECTED and the marks: 0x10404 becomes
  // 0x404. This stroke needs its dataBase set and should have no curves, since the copies are
  // appended.
  type = keepAllFlags ? source->type : (source->type & 0xFFFFu);
  color = source->color;
  // Looked up through this stroke's own dataBase, as the source may belong to another.
  penHead = source->penHead ? dataBase->GetSamePenHead(source->penHead) : nullptr;
  auto place = [&](const UCPoint &p) { return matrix ? matrix->MultiplyPoint(p) : p; };
  if (matrix) {
    penRadius = static_cast<float>(source->penRadius * matrix->GetScale());
  } else {
    bound = source->bound;
    maxHalfLineWidth = source->maxHalfLineWidth;
    penRadius = source->penRadius;
  }
  tailPoint = place(source->tailPoint);
  if (type & QVV_HEAD_CUT) {
    headCutPoints[0] = place(source->headCutPoints[0]);
    headCutPoints[1] = place(source->headCutPoints[1]);
  }
  if (type & QVV_TAIL_CUT) {
    tailCutPoints[0] = place(source->tailCutPoints[0]);
    tailCutPoints[1] = place(source->tailCutPoints[1]);
  }
  for (const QVVCurve *c = source->curves.GetHead(); c; c = c->next) {
    // Pool blocks never move, so walking the source stays valid even when both strokes share a
    // pool and it grows here.
    QVVCurve *n = AddCurve(place(c->vertex), place(c->control));
    if (!(type & QVV_NO_LINESCALE))
      for (const QVVLineScale *s = c->lineScales.GetHead(); s; s = s->next)
        n->AddLineScale(s->scale, s->t, s->angle, s->ratio);
    if (c->corner) {
      QVVCorner *k = n->AddCorner();
      k->Copy(c->corner);
      if (matrix) k->MultiplyMatrix(*matrix);
    }
  }
  // With a matrix the bound was not copied, and it can be computed only once the curves are in
  // place.
  if (matrix) RecalcRect();
}
