// Measuring strokes, dividing and repairing curves, joining and copying strokes, and the crossings of
// two strokes.
#include "core/vector/qvvec4operation.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

#include "core/vector/qvmath.h"

namespace {

// A curve's segment, straight on straight-lined strokes, moved by an offset.
class CurveSegment {
 public:
  // Builds both forms and lets the flag choose. The curve must still be linked in its stroke,
  // since its end comes from the next point.
  explicit CurveSegment(const QVVCurve *c, const UCPoint &d = UCPoint(0, 0))
      : m_straight(c->stroke->GetTypeFlag(QVV_STRAIGHT)),
        m_line(c->vertex + d, c->GetNextPoint() + d),
        m_bezier(c->vertex + d, c->control + d, c->GetNextPoint() + d) {}
  // Points into this object, so it may be used on a temporary only within the same expression.
  const QVLineSegment *Get() const { return m_straight ? static_cast<const QVLineSegment *>(&m_line) : &m_bezier; }

 private:
  int m_straight;
  QVLinearLine m_line;
  QVBezier m_bezier;
};

// The box of the curve's points: vertex, end and (unless straight) control.
UCRect PointBox(const QVVCurve *c) {
  UCRect r;
  r.Pt2Rect(c->vertex, c->GetNextPoint());
  // A quadratic curve stays inside the triangle of its three points, so this box encloses it
  // without solving for extremes.
  if (!c->stroke->GetTypeFlag(QVV_STRAIGHT)) r.UnionPoint(c->control);
  return r;
}

// A nearest point found: the outputs the caller asked for.
void TakeNearest(const UCPoint &q, float at, QVVCurve *c, UCPoint &nearest, QVVCurve **curve, float *t) {
  nearest = q;
  // The parameter is reported only together with the curve, so asking for t alone yields nothing.
  if (!curve) return;
  *curve = c;
  if (t) *t = at;
}

QVVLineScale *AppendCopy(QVVCurve *c, const QVVLineScale *src, float t) {
  QVVLineScale *w = c->lineScales.AddTail();
  // Copy first, then t, or the source's t would overwrite the new one.
  w->Copy(src);
  w->t = t;
  return w;
}

// Moves the curve to the tail of another stroke of the same store.
void MoveCurve(QVVCurve *c, QVVStroke *to) {
  // The old list is reached through the curve's stroke, so unlinking must come before the owner
  // changes.
  c->stroke->curves.Unlink(c);
  c->stroke = to;
  to->curves.LinkTail(c);
}

}  // namespace

namespace QVVEC4OPERATION {

// Turns the short way round, for angles from 0 to 360: from 350 to 10 the difference -340 becomes
// 20, and halfway gives 360, which wraps to 0.
float CalcDirectionBetweenTwo(float a, float b, float u) {
  float d = b - a;
  if (d > 180)
    d -= 360;
  else if (d < -180)
    d += 360;
  float r = a + d * u;
  if (r >= 360)
    r -= 360;
  else if (r < 0)
    r += 360;
  return r;
}

// Reads the width at t from the curve's samples. Without samples the outputs keep the caller's
// values, so they need sensible defaults beforehand.
void CalcLineScaleFromT(QVVCurve *curve, float t, int wantAngle, int wantRatio, float &scale, float &angle,
                        float &ratio) {
  QVVLineScale *s = curve->lineScales.GetHead();
  if (!s) return;
  if (t <= 0 || t >= 1) {
    const QVVLineScale *w = t <= 0 ? s : curve->lineScales.GetTail();
    scale = w->scale;
    if (wantAngle) angle = w->angle;
    if (wantRatio) ratio = w->ratio;
    return;
  }
  for (; s->next; s = s->next) {
    const QVVLineScale *n = s->next;
    // Steps on until the next sample lies beyond t, so two samples at the same t never cause a
    // division by zero. Scales 0.4 at t 0 and 0.8 at t 0.5 give 0.6 at t 0.25.
    if (!(t < n->t)) continue;
    const float f = (t - s->t) / (n->t - s->t);
    scale = f * n->scale + (1 - f) * s->scale;
    angle = CalcDirectionBetweenTwo(s->angle, n->angle, f);
    ratio = f * n->ratio + (1 - f) * s->ratio;
    return;
  }
}

// bestSq goes in as the squared limit and comes out as the best found, so one search can run over
// several strokes. The radius r only selects curves by box; the distance itself is checked against
// bestSq alone.
int FindNearestPoint(QVVStroke *stroke, const UCPoint &p, int r, UCPoint &nearest, int &bestSq, QVVCurve **curve,
                     float *t) {
  const UCRect S(p.x - r, p.y - r, p.x + r, p.y + r);
  if (!stroke->bound.IsIntersectRect(&S)) return 0;
  int found = 0;
  for (QVVCurve *c = stroke->curves.GetHead(); c; c = c->next) {
    if (!PointBox(c).IsIntersectRect(&S)) continue;
    float at = 0;
    const UCPoint q = CurveSegment(c).Get()->CalcNearestPoint(p, &at);
    const int d = QVMATH::PointSquareDist(p, q);
    // Equal distances pass, so the later curve wins a tie, as at a shared vertex.
    if (bestSq < d) continue;
    bestSq = d;
    TakeNearest(q, at, c, nearest, curve, t);
    found = 1;
  }
  return found;
}

// Measures to the vertices first, then solves only the two curves that meet at the nearest one. A
// long curve passing p far from its vertices can be missed here, while FindNearestPoint would test
// it.
int FindNearestPointFast(QVVStroke *stroke, const UCPoint &p, int r, UCPoint &nearest, QVVCurve **curve, float *t) {
  const UCRect S(p.x - r, p.y - r, p.x + r, p.y + r);
  if (!stroke->bound.IsIntersectRect(&S)) return 0;
  QVVCurve *candidate = nullptr;
  int best = 0;
  for (QVVCurve *c = stroke->curves.GetHead(); c; c = c->next) {
    const int d = QVMATH::PointSquareDist(p, c->vertex);
    if (!candidate || d <= best) {
      candidate = c;
      best = d;
    }
  }
  if (!candidate) return 0;
  // The stroke's end is no curve's vertex, so it is compared separately and stands for the last
  // curve.
  if (QVMATH::PointSquareDist(p, stroke->tailPoint) <= best) candidate = stroke->curves.GetTail();
  int limit = r * r, found = 0;
  for (QVVCurve *c : {candidate, candidate->prev}) {
    if (!c) continue;
    float at = 0;
    const UCPoint q = CurveSegment(c).Get()->CalcNearestPoint(p, &at);
    const int d = QVMATH::PointSquareDist(p, q);
    if (d >= limit) continue;
    limit = d;
    TakeNearest(q, at, c, nearest, curve, t);
    found = 1;
  }
  return found;
}

// Measures along chords, not arcs, and needs a stroke with at least one curve. With chords of 30
// and 50, a distance of 40 from the head lands on the second curve at t 10 / 50 = 0.2; walking
// from the tail gives 1 - 0.8, the same place.
UCPoint CalcPointFromDistanceRough(QVVStroke *stroke, double distance, int fromHead, QVVCurve *&curve, float &t,
                                   int &beyond) {
  QVVCurve *c = fromHead ? stroke->curves.GetHead() : stroke->curves.GetTail();
  // No distance at all is the start of the walk, also where its first chord is 0.
  if (distance <= 0) {
    curve = c;
    beyond = 0;
    t = fromHead ? 0.0f : 1.0f;
    return fromHead ? c->vertex : stroke->tailPoint;
  }
  double sum = 0;
  for (; c; c = fromHead ? c->next : c->prev) {
    const double chord = QVMATH::PointDist(c->vertex, c->GetNextPoint());
    if (distance <= sum + chord) {
      curve = c;
      beyond = 0;
      const float f = chord > 0 ? static_cast<float>((distance - sum) / chord) : 0.0f;
      t = fromHead ? f : 1 - f;
      return c->GetPointFromT(t);
    }
    sum += chord;
  }
  // The stroke is shorter than the distance, so the far end of the walk is returned.
  beyond = 1;
  if (fromHead) {
    curve = stroke->curves.GetTail();
    t = 1;
    return stroke->tailPoint;
  }
  curve = stroke->curves.GetHead();
  t = 0;
  return curve->vertex;
}

// Replaces the curve by two at the same place in the list and deletes it, so pointers to it die
// here. t must lie strictly between 0 and 1, as the samples are rescaled by t and by 1 - t.
void DivideCurve(QVVCurve *curve, float t, QVVCurve *&first, QVVCurve *&second) {
  QVVStroke *s = curve->stroke;
  QVBezier a, b;
  QVBezier(curve->vertex, curve->control, curve->GetNextPoint()).Divide(t, a, b);
  auto make = [&](const QVBezier &part) {
    QVVCurve *c = s->curves.GetPool()->New();
    c->Setup(s, part.GetStart(), part.GetControl());
    // Both parts go in before the old curve, one after the other, which leaves them in drawing
    // order.
    s->curves.LinkBefore(c, curve);
    return c;
  };
  first = make(a);
  second = make(b);
  // A corner sits at a curve's starting vertex, so the first part inherits it and the new joint
  // has none.
  if (curve->corner) first->AddCorner()->Copy(curve->corner);

  if (const QVVLineScale *w = curve->lineScales.GetHead()) {
    QVVLineScale *written = nullptr;
    // Samples at 0, 0.4, 0.8 and 1 split at 0.5 become 0, 0.8 and 1 on the first part and 0, 0.6
    // and 1 on the second. The width at the split is blended a quarter of the way from the sample
    // at 0.4 to that at 0.8.
    for (;;) {
      written = AppendCopy(first, w, w->t / t);
      if (!w->next || w->next->t >= t) break;
      w = w->next;
    }
    const QVVLineScale *n = w->next, *rest;
    if (!n) {
      // The samples end before the split: the rest keeps the last width.
      AppendCopy(first, w, 1.0f);
      AppendCopy(second, w, 0.0f);
      rest = nullptr;
    } else if (t - w->t < 0.001f && written->t > 0) {
      // The last sample written is practically at the split and becomes the end. The head sample
      // at t 0 is excluded, because moving it would leave the first part without a start.
      written->t = 1.0f;
      AppendCopy(second, w, 0.0f);
      rest = n;
    } else if (n->t - t < 0.001f) {
      AppendCopy(first, n, 1.0f);
      AppendCopy(second, n, 0.0f);
      rest = n->next;
    } else {
      const float f = (t - w->t) / (n->t - w->t);
      QVVLineScale v;
      v.Setup(f * n->scale + (1 - f) * w->scale, 0, CalcDirectionBetweenTwo(w->angle, n->angle, f),
              f * n->ratio + (1 - f) * w->ratio);
      AppendCopy(first, &v, 1.0f);
      AppendCopy(second, &v, 0.0f);
      rest = n;
    }
    for (; rest; rest = rest->next) AppendCopy(second, rest, (rest->t - t) / (1 - t));
    // A part needs a start and an end sample, so a lone one is doubled.
    if (second->lineScales.GetCount() == 1) AppendCopy(second, second->lineScales.GetHead(), 1.0f);
    second->lineScales.GetTail()->t = 1.0f;
  }
  // Comes last, since the corner and samples above are read from the old curve.
  s->curves.Unlink(curve);
  s->curves.GetPool()->Delete(curve);
}

void DivideCurve(QVVCurve *curve, float t) {
  QVVCurve *a, *b;
  DivideCurve(curve, t, a, b);
}

// Splits a stroke into two new ones and deletes the old one, so its pointer is dead after a return
// of 1. A point within 4 units of the curve's nearer end snaps to that vertex: (103,50) becomes
// (100,50).
int DivideStroke(QVVec4Search *index, UCPoint &point, QVVCurve *curve, float t, QVVStroke *&before,
                 QVVStroke *&after, int &atStart, int &atEnd) {
  QVVStroke *stroke = curve->stroke;
  atStart = atEnd = 0;
  if (t <= 0.5f && QVMATH::PointSquareDist(point, curve->vertex) <= 16) {
    atStart = 1;
    point = curve->vertex;
  } else if (t > 0.5f && QVMATH::PointSquareDist(point, curve->GetNextPoint()) <= 16) {
    atEnd = 1;
    point = curve->GetNextPoint();
  }
  // A cut at the stroke's own head or tail would leave one side empty. before and after are not
  // set then, though point may already have snapped.
  if ((atStart && !curve->prev) || (atEnd && !curve->next)) return 0;

  const uint32_t type = stroke->type;
  // Each half loses the cut mark on the side where the new division lies.
  before = index->AddStroke(type & ~QVV_TAIL_CUT, stroke->penHead, stroke->penRadius, stroke->color, stroke);
  after = index->AddStroke(type & ~QVV_HEAD_CUT, stroke->penHead, stroke->penRadius, stroke->color, stroke);
  while (stroke->curves.GetHead() != curve) MoveCurve(stroke->curves.GetHead(), before);
  if (atEnd) {
    MoveCurve(curve, before);
  } else if (!atStart) {
    QVVCurve *a, *b;
    DivideCurve(curve, t, a, b);
    MoveCurve(a, before);
  }
  while (QVVCurve *c = stroke->curves.GetHead()) MoveCurve(c, after);
  // Set only now, because dividing the last curve still reads the old stroke's end.
  before->tailPoint = point;
  after->tailPoint = stroke->tailPoint;
  if (stroke->GetTypeFlag(QVV_HEAD_CUT)) before->SetHeadCutPoint(stroke->headCutPoints[0], stroke->headCutPoints[1]);
  if (stroke->GetTypeFlag(QVV_TAIL_CUT)) after->SetTailCutPoint(stroke->tailCutPoints[0], stroke->tailCutPoints[1]);
  index->DeleteStroke(stroke);
  return 1;
}

// Measures the turn between the two control legs and halves the curve until each part turns less
// than 30 degrees or is too small. The curve may be replaced, so its pointer must not be used
// after a return of 1.
int DivideTooSharpCurve(QVVCurve *curve) {
  const UCPoint V = curve->vertex, C = curve->control, E = curve->GetNextPoint();
  float a = std::fabs(QVMATH::CalcDirectionDegree(C, E) - QVMATH::CalcDirectionDegree(V, C));
  // Directions wrap: 350 and 10 differ by 340, which is really 20.
  if (a >= 180) a = 360 - a;
  if (a < 30) return 0;
  const UCPoint M = curve->GetPointFromT(0.5f);
  // With the middle under 8 units from an end, the control moves onto the chord instead, which
  // flattens the curve and ends the recursion.
  if (QVMATH::PointSquareDist(M, V) < 64 || QVMATH::PointSquareDist(M, E) < 64) {
    curve->control = QVLinearLine(V, E).CalcNearestPoint(C, nullptr);
    return 1;
  }
  QVVCurve *first, *second;
  DivideCurve(curve, 0.5f, first, second);
  DivideTooSharpCurve(first);
  DivideTooSharpCurve(second);
  return 1;
}

int DivideTooSharpCurve(QVVStroke *stroke, QVVec4Search *index) {
  int changed = 0;
  for (QVVCurve *c = stroke->curves.GetHead(); c;) {
    // Fetched first, since the curve may be replaced. Its parts are linked before this neighbour,
    // so they are not visited again.
    QVVCurve *next = c->next;
    changed |= DivideTooSharpCurve(c);
    c = next;
  }
  const int deleted = DeleteTooShortCurve(stroke, index);
  if (deleted && !stroke->curves.GetHead()) return 1;
  if (!deleted && !changed) return 0;
  index->RefreshStroke(stroke);
  return 1;
}

// Splits curves whose chord exceeds maxLength into parts equal in t. A maxLength of 0 or less
// clears the straight flag and divides nothing.
void DivideLongCurve(QVVStroke *stroke, int maxLength) {
  stroke->SetTypeFlag(QVV_STRAIGHT, 0);
  const int64_t limit = int64_t{maxLength} * maxLength;
  for (QVVCurve *c = stroke->curves.GetHead(); c;) {
    QVVCurve *next = c->next;
    const int d2 = QVMATH::PointSquareDist(c->vertex, c->GetNextPoint());
    if (d2 > limit && maxLength > 0) {
      const int n = static_cast<int>(std::sqrt(static_cast<double>(d2)) / maxLength);
      QVVCurve *rest = c, *first;
      // A chord of 250 with a maximum of 100 gives n = 2 and three parts: cutting at 1/3 and then
      // at 1/2 of the rest makes them equal.
      for (int k = 0, parts = n + 1; k < n; ++k, --parts) DivideCurve(rest, 1.0f / parts, first, rest);
    }
    c = next;
  }
}

// Removes a curve whose chord is at most 4 units. The curve before it then ends at the next
// vertex, or at the stroke's end. If it was the only curve the whole stroke is deleted, so the
// caller's stroke pointer may be dead.
int DeleteTooShortCurve(QVVCurve *curve, QVVec4Search *index) {
  if (QVMATH::PointSquareDist(curve->vertex, curve->GetNextPoint()) > 16) return 0;
  QVVStroke *stroke = curve->stroke;
  if (stroke->curves.GetCount() == 1) {
    index->DeleteStroke(stroke);
    return 1;
  }
  stroke->curves.Unlink(curve);
  stroke->curves.GetPool()->Delete(curve);
  index->RefreshStroke(stroke);
  return 1;
}

int DeleteTooShortCurve(QVVStroke *stroke, QVVec4Search *index) {
  int any = 0;
  for (QVVCurve *c = stroke->curves.GetHead(); c;) {
    QVVCurve *next = c->next;
    any |= DeleteTooShortCurve(c, index);
    c = next;
  }
  return any;
}

// Gives each control a place of its own, then repairs the joints: sharp ones become corners, and
// nearly straight ones are made smooth.
void FixStrokeVertex(QVVStroke *stroke) {
  for (QVVCurve *c = stroke->curves.GetHead(); c; c = c->next) {
    const UCPoint E = c->GetNextPoint();
    if (c->control == c->vertex || c->control == E) c->control = (c->vertex + E) / 2;
  }
  QVVCurve *first = stroke->curves.GetHead();
  if (!first) return;
  UCPoint P = first->control;
  for (QVVCurve *c = first->next; c; c = c->next) {
    const UCPoint N = c->control, V = c->vertex;
    if (!c->corner) {
      // The angle at the joint between the two neighbouring controls, where 180 means straight on.
      float a = QVMATH::CalcDirectionDegree(V, N) - QVMATH::CalcDirectionDegree(V, P);
      if (a < 0) a += 360;
      if (a > 180) a = 360 - a;
      if (a < 150) {
        MakeCorner(c);
      } else {
        // Puts the joint on the line between both controls so the tangents agree: controls (0,0)
        // and (20,0) with a joint at (10,1) make about 169 degrees, and the joint moves to (10,0).
        const UCPoint q = QVLinearLine(P, N).CalcNearestPoint(V, nullptr);
        if (q != P && q != N) c->vertex = q;
      }
    }
    P = N;
  }
}

// Appends b to a and deletes b. The flags turn the strokes so that a's tail meets b's head, and
// both must have curves.
void ConnectStrokeEdge(QVVStroke *a, QVVStroke *b, int reverseA, int bForward, QVVec4Search *index) {
  const float ra = a->penRadius, rb = b->penRadius;
  // The larger radius wins and the thinner stroke's pressures shrink to match: with radii 10 and
  // 5, b is scaled by 0.5. This must happen while the curves are still in separate strokes.
  if (rb < ra) {
    ScalePressureForWholeLine(b, rb / ra);
  } else if (rb > ra) {
    ScalePressureForWholeLine(a, ra / rb);
    a->penRadius = rb;
  }
  if (reverseA) a->Reverse();
  if (!bForward) b->Reverse();
  QVVCurve *L = a->curves.GetTail(), *bFirst = b->curves.GetHead();
  // The joint goes halfway between the two ends. As a's last curve will end at this vertex, both
  // ends meet without a gap.
  bFirst->vertex = UCPoint((a->tailPoint.x + bFirst->vertex.x) >> 1, (a->tailPoint.y + bFirst->vertex.y) >> 1);
  while (QVVCurve *c = b->curves.GetHead()) MoveCurve(c, a);
  if (b->GetTypeFlag(QVV_TAIL_CUT))
    a->SetTailCutPoint(b->tailCutPoints[0], b->tailCutPoints[1]);
  else
    a->SetTypeFlag(QVV_TAIL_CUT, 0);
  a->tailPoint = b->tailPoint;
  // Moving the joint can bend the curves on either side of it too sharply.
  DivideTooSharpCurve(L);
  DivideTooSharpCurve(bFirst);
  index->DeleteStroke(b);
  index->RefreshStroke(a);
}

QVVStroke *CopyStroke(QVVStroke *source, QVVec4Search *index, UCMatrix2D *matrix, int keepAllFlags) {
  QVVStroke *s = index->GetDataBase()->AddStroke(nullptr);
  s->Copy(source, matrix, keepAllFlags);
  // The index gets the stroke only once it holds its copied geometry.
  index->AddStrokeDirect(s);
  return s;
}

void CopyAllStroke(QVVec4DataBase *from, QVVec4Search *to, UCMatrix2D *matrix, int keepAllFlags, int skipWhite) {
  // Copies into the same store land behind its old tail and are not copied again.
  QVVStroke *last = from->GetStroke().GetTail();
  for (QVVStroke *s = from->GetStroke().GetHead(); s; s = s == last ? nullptr : s->next) {
    if (skipWhite && (s->GetTypeFlag(QVV_WHITE_2BIT) || s->color == 0xFFFFFFFFu)) continue;
    CopyStroke(s, to, matrix, keepAllFlags);
  }
}

// Appends the crossings of a with b moved by offset, keeping what out already holds. Comparing a
// stroke with itself finds where it crosses itself.
int FindTwoStrokeIntersect(QVVStroke *a, QVVStroke *b, UCTArray<TWO_LINE_INTERSECT> &out, UCPoint offset,
                           int withEnds) {
  const int same = a == b;
  UCTArray<UCRect> boxes;
  UCTArray<QVVCurve *> curves;
  for (QVVCurve *c = b->curves.GetHead(); c; c = c->next) {
    UCRect r = PointBox(c);
    r.OffsetRect(offset);
    boxes.Add(r);
    curves.Add(c);
  }

  // Probes hold a segment with its virtual table, which the plain array's raw copies would not carry.
  std::vector<HEAD_TAIL_INFO> probes;
  // Extends a cut end outward by three parallel lines, one through each cut point and one from the
  // end itself. For an end at (100,0) heading right with cut points (104,5) and (98,-5), the first
  // two run from x 84 to 120 and the third from 100 to 120.
  auto addEnd = [&](const UCPoint &end, const UCPoint &inner, const UCPoint *cut, int head) {
    const UCPoint E = end + offset, P = inner + offset, C1 = cut[0] + offset, C2 = cut[1] + offset;
    const UCPointF U = QVLinearLine(P, E).UnitVector();
    const float e1 = (C1.x - E.x) * U.x + (C1.y - E.y) * U.y;
    const float e2 = (C2.x - E.x) * U.x + (C2.y - E.y) * U.y;
    const float l = e1 > e2 ? e1 : e2;
    auto at = [&](const UCPoint &p, float f) {
      return UCPoint(p.x + static_cast<int>(f * U.x), p.y + static_cast<int>(f * U.y));
    };
    auto add = [&](const UCPoint &from, const UCPoint &to) {
      HEAD_TAIL_INFO info;
      info.line = QVLinearLine(from, to);
      info.bound = info.line.GetRect();
      info.head = head;
      probes.push_back(info);
    };
    add(at(C1, -(e1 + 16)), at(C1, l - e1 + 16));
    add(at(C2, -(e2 + 16)), at(C2, l - e2 + 16));
    add(E, at(E, l + 16));
  };
  if (withEnds && b->GetTypeFlag(QVV_HEAD_CUT))
    addEnd(b->curves.GetHead()->vertex, b->curves.GetHead()->control, b->headCutPoints, 1);
  if (withEnds && b->GetTypeFlag(QVV_TAIL_CUT))
    addEnd(b->tailPoint, b->curves.GetTail()->control, b->tailCutPoints, 0);

  int found = 0;
  UCTArray<QVLineSegment::CROSS_POINT> cross;
  int k = 0;
  for (QVVCurve *CA = a->curves.GetHead(); CA; CA = CA->next, ++k) {
    const CurveSegment SA(CA);
    const UCRect QA = PointBox(CA);
    // Within one stroke each pair is met once, and the crossing is then recorded from both sides.
    for (int j = same ? k + 1 : 0; j < curves.GetSize(); ++j) {
      QVVCurve *CB = curves[j];
      // Neighbouring curves share a vertex, which would otherwise count as a crossing.
      if (!boxes[j].IsIntersectRect(&QA) || CB == CA->next || CA == CB->next) continue;
      const CurveSegment SB(CB, offset);
      cross.SetSize(0);
      SA.Get()->FindCrossPoints(SB.Get(), cross, 0);
      for (int i = 0; i < cross.GetSize(); ++i) {
        out.Add({CA, cross[i].t, CB, cross[i].otherT, 0});
        if (same) out.Add({CB, cross[i].otherT, CA, cross[i].t, 0});
        found = 1;
      }
    }
    for (int p = 0; p < static_cast<int>(probes.size()); ++p) {
      const HEAD_TAIL_INFO &probe = probes[p];
      if (!probe.bound.IsIntersectRect(&QA)) continue;
      // The curve that carries the cut end always touches its own extension, so it is left out.
      if (same && ((probe.head && !CA->prev) || (!probe.head && !CA->next))) continue;
      cross.SetSize(0);
      SA.Get()->FindCrossPoints(&probe.line, cross, 0);
      for (int i = 0; i < cross.GetSize(); ++i) {
        // A hit on an extension has no parameter on b, so it is booked at b's head with t 0 or its
        // tail with t 1.
        out.Add({CA, cross[i].t, probe.head ? b->curves.GetHead() : b->curves.GetTail(), probe.head ? 0.0f : 1.0f,
                 p == static_cast<int>(probes.size()) - 1 ? 1 : 0});
        found = 1;
      }
    }
  }
  return found;
}

}  // namespace QVVEC4OPERATION
