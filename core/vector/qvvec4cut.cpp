/*
 * Divides strokes where they cross an area's border or other strokes, then deletes, copies or
 * recolours the pieces on the wanted side. The entry points first collect the strokes hit, so the
 * index is not edited while it is searched. Crossings come from the base class as a list ordered
 * along the stroke; DivideStrokeAtIntersect turns it into pieces with a parallel list of inside
 * flags and has MakeEraserEdge or MakeEraserExtendLine shape the new ends. The entry points finish
 * with ApplyEditStroke on the indexes they edited, while the lower steps leave that to their
 * caller.
 */
#include "core/vector/qvvec4cut.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/vector/qvlinesegment.h"
#include "core/vector/qvmath.h"
#include "core/vector/qvvec4operation.h"

namespace {

// Points that coincide give (0, 0) instead of a division by zero.
UCPointF Unit(const UCPoint &from, const UCPoint &to) {
  const double dx = to.x - from.x, dy = to.y - from.y, l = std::sqrt(dx * dx + dy * dy);
  return l > 0 ? UCPointF(float(dx / l), float(dy / l)) : UCPointF(0, 0);
}

// Hands the curve back to its pool, so c must not be used afterwards. A curve stores no end point
// of its own: whoever removes the last curve must set the stroke's tail point as well.
void RemoveCurve(QVVStroke *s, QVVCurve *c) {
  s->GetCurve().Unlink(c);
  s->GetCurve().GetPool()->Delete(c);
}

// Scale, angle and ratio of the stroke's width where a sample gives them.
struct Width {
  float r, angle = 0, ratio = 1;
};
// Samples count only as far as the stroke's flags say so: radius 16 with scale 0.5 gives 8 under
// QVV_SCALE_RADIUS and 16 without it. A pen that turns with the stroke ignores the sample angle.
Width WidthOf(QVVStroke *s, float scale, float angle, float ratio) {
  Width w{s->GetPenRadius()};
  if (s->GetTypeFlag(QVV_NO_LINESCALE)) return w;
  if (s->GetTypeFlag(QVV_SCALE_RADIUS)) w.r *= scale;
  if (s->GetTypeFlag(QVV_SCALE_ANGLE) && !s->GetTypeFlag(QVV_TURN_PEN)) w.angle = angle;
  if (s->GetTypeFlag(QVV_SCALE_RATIO)) w.ratio = ratio;
  return w;
}

}  // namespace

void QVVec4Cut::DivideAtBorder(QVVStroke *stroke, QVVec4Search *search, UCTArray<QVVStroke *> &pieces,
                               UCTArray<int> &flags) {
  // Kept apart from state, which IntersectStroke is given to work on: the division needs the side
  // on which the head lies.
  const int h = IsPointInArea(stroke->GetHeadPoint());
  int state = h;
  UCTArray<LINE_INTERSECT> list;
  IntersectStroke(stroke, list, state, 1);
  DivideStrokeAtIntersect(stroke, list, h, search, pieces, flags);
}

void QVVec4Cut::Copy(QVVStroke *stroke, QVVec4Search *dest) {
  QVVStroke *c = dest->AddStroke(nullptr);
  c->Copy(stroke, nullptr, 0);
}

int QVVec4Cut::CutLineInOffscreen(QVVec4Search *search, unsigned mode, UCRect &changed, QVVec4Search *dest,
                                  UCRect *destChanged, int trim, const UCTArray<TRIM_LAYER> *pageLayers) {
  std::vector<QVVStroke *> hit;
  QVVStrokeIterator it;
  for (int more = it.BeginSearch(search, bound); more; more = it.NextStroke())
    if (IsStrokeInArea(it.GetStroke(), mode == 2)) hit.push_back(it.GetStroke());
  if (hit.empty()) return 0;
  // When trimming, mode decides just which strokes are hit; the parts removed then follow from the
  // crossings with other lines.
  if (trim) {
    UCTArray<TRIM_LAYER> layers;
    if (trim == 1 || !pageLayers)
      layers.Add(TRIM_LAYER{search, UCPoint(0, 0)});
    else
      for (int i = 0; i < pageLayers->GetSize(); ++i) layers.Add((*pageLayers)[i]);
    UCRect r(0, 0, 0, 0);
    for (QVVStroke *s : hit) {
      CutLCurveAtOtherLine(s, search, layers, dest);
      // Applied after each stroke, so that the next one is trimmed against what this one has left;
      // sorting waits until the loop is done.
      search->ApplyEditStroke(changed, 1, 0);
      if (dest) dest->ApplyEditStroke(r, 1, 0);
    }
    search->SortStroke(changed);
    if (dest) {
      dest->SortStroke(r);
      if (destChanged) destChanged->UnionRect(&r);
    }
    return 1;
  }
  for (QVVStroke *s : hit) {
    if (mode == 0) {
      CutStrokeAtIntersect(s, search, dest, 0, nullptr);
    } else {
      // The copy has to be taken before the stroke is given up for deletion.
      if (dest) Copy(s, dest);
      search->DeleteStroke(s);
    }
  }
  search->ApplyEditStroke(changed, 1, 1);
  if (dest) {
    UCRect r(0, 0, 0, 0);
    dest->ApplyEditStroke(r, 1, 1);
    if (destChanged) destChanged->UnionRect(&r);
  }
  return 1;
}

int QVVec4Cut::CopyLineInOffscreen(QVVec4Search *search, unsigned mode, UCRect &changed, QVVec4Search *dest,
                                   UCRect &destChanged) {
  std::vector<QVVStroke *> hit;
  QVVStrokeIterator it;
  for (int more = it.BeginSearch(search, bound); more; more = it.NextStroke())
    if (IsStrokeInArea(it.GetStroke(), mode == 2)) hit.push_back(it.GetStroke());
  if (hit.empty()) return 0;
  for (QVVStroke *s : hit) {
    QVVStroke *c = dest->AddStroke(nullptr);
    c->Copy(s, nullptr, 0);
    if (mode == 0) {
      c->RecalcRect();
      // The copy is cut, not the source: deleteOutside is 1 and no dest is given, so the parts
      // outside are dropped. The coordinates are unchanged by copying, so the same area applies.
      CutStrokeAtIntersect(c, dest, nullptr, 1, nullptr);
    }
  }
  search->ApplyEditStroke(changed, 1, 1);
  dest->ApplyEditStroke(destChanged, 1, 1);
  return 1;
}

int QVVec4Cut::CutOrCopySelectedLine(QVVec4Search *search, int cut, UCRect &changed, QVVec4Search *dest,
                                     UCRect *destChanged) {
  int any = 0;
  for (QVVStroke *s = search->GetDataBase()->GetStroke().GetHead(); s; s = s->Next()) {
    if (!s->GetTypeFlag(QVV_SELECTED)) continue;
    any = 1;
    if (dest) dest->AddStroke(nullptr)->Copy(s, nullptr, 0);
    // Deletion is staged until ApplyEditStroke, so s stays linked and s->Next() can still be
    // followed.
    if (cut) search->DeleteStroke(s);
  }
  if (!any) return 0;
  if (cut) search->ApplyEditStroke(changed, 1, 1);
  if (dest) {
    UCRect r(0, 0, 0, 0);
    dest->ApplyEditStroke(r, 1, 1);
    if (destChanged) destChanged->UnionRect(&r);
  }
  return 1;
}

int QVVec4Cut::ChangeColorInOffscreen(QVVec4Search *search, int layerDepth, uint32_t colour, UCRect &changed) {
  // Exactly 0xFFFFFFFF counts as white. On a 2-bit layer any other colour becomes black, so
  // 0xFF336699 is stored as 0xFF000000.
  const int twoBit = layerDepth <= 16, white = colour == 0xFFFFFFFF;
  std::vector<QVVStroke *> hit;
  QVVStrokeIterator it;
  for (int more = it.BeginSearch(search, bound); more; more = it.NextStroke())
    if (IsStrokeInArea(it.GetStroke(), 0)) hit.push_back(it.GetStroke());
  for (QVVStroke *s : hit) {
    UCTArray<QVVStroke *> pieces;
    UCTArray<int> flags;
    DivideAtBorder(s, search, pieces, flags);
    for (int i = 0; i < pieces.GetSize(); ++i) {
      if (!flags[i]) continue;
      QVVStroke *p = pieces[i];
      if (!twoBit) {
        p->Set32BitColor(colour);
      } else {
        p->Set32BitColor(white ? 0xFFFFFFFF : 0xFF000000);
        p->SetTypeFlag(QVV_BLACK_2BIT, !white);
        p->SetTypeFlag(QVV_WHITE_2BIT, white);
      }
      // A stroke that crosses no border is recoloured in place without being replaced, so its
      // bound is added to the changed area here.
      changed.UnionRect(&p->GetBound());
    }
  }
  if (hit.empty()) return 0;
  search->ApplyEditStroke(changed, 1, 1);
  return 1;
}

void QVVec4Cut::CutStrokeAtIntersect(QVVStroke *stroke, QVVec4Search *search, QVVec4Search *dest, int deleteOutside,
                                     UCTArray<QVVStroke *> *kept) {
  UCTArray<QVVStroke *> pieces;
  UCTArray<int> flags;
  DivideAtBorder(stroke, search, pieces, flags);
  for (int i = 0; i < pieces.GetSize(); ++i) {
    // Inside pieces go when deleteOutside is 0, outside pieces when it is 1; the others stay in
    // the index and are reported through kept.
    if (deleteOutside ? !flags[i] : flags[i]) {
      if (dest) Copy(pieces[i], dest);
      search->DeleteStroke(pieces[i]);
    } else if (kept) {
      kept->Add(pieces[i]);
    }
  }
}

// Walks the crossings, which must be ordered from head to tail. rest is the part not yet divided:
// at a crossing DivideStroke yields F before it and G after it, F is recorded and G becomes rest.
// Kind 0 enters the area, so the piece before it lies outside. The final piece takes the state
// reached at the end; an empty list returns the stroke itself, flagged with inside.
void QVVec4Cut::DivideStrokeAtIntersect(QVVStroke *stroke, UCTArray<LINE_INTERSECT> &list, int inside,
                                        QVVec4Search *search, UCTArray<QVVStroke *> &pieces, UCTArray<int> &flags) {
  std::vector<STROKE_CUT_INFO> records;
  STROKE_CUT_INFO cur{};
  QVVStroke *rest = stroke;
  QVVCurve *prevCurve = nullptr;
  float prevT = 0;
  int skip = 0, dividedBefore = 0, state = inside;
  for (int i = 0; i < list.GetSize(); ++i) {
    const LINE_INTERSECT &x = list[i];
    int s = x.kind == 0;
    QVVCurve *curve = x.curve;
    float t = x.t;
    if (x.curve == prevCurve) {
      if (skip) {
        state = s;
        continue;
      }
      // The curve was split by the previous crossing: its rest heads the remainder.
      if (dividedBefore) {
        // x.t refers to the undivided curve, so it is mapped onto the remainder: after a cut at
        // 0.5, a crossing at 0.75 lies at (0.75 - 0.5) / (1 - 0.5) = 0.5.
        t = (x.t - prevT) / (1 - prevT);
        curve = rest->GetCurve().GetHead();
      }
    } else {
      skip = 0;
    }
    UCPoint P = curve->GetPointFromT(t);
    QVVStroke *F = nullptr, *G = nullptr;
    int atStart = 0, atEnd = 0;
    const int isTail = curve == rest->GetCurve().GetTail();
    dividedBefore = QVVEC4OPERATION::DivideStroke(search, P, curve, t, F, G, atStart, atEnd);
    if (dividedBefore) {
      const int entering = x.kind == 0;
      cur.stroke = F;
      cur.inside = x.kind != 0;
      STROKE_CUT_INFO next{};
      if (!x.otherEndCut) {
        cur.tailType = 1;
        // The two ends at a crossing point in opposite directions, so they get the edge with its
        // points swapped; MakeEraserEdge then finds the same angle for both and the cuts run
        // parallel.
        cur.tailA = entering ? x.edgeFrom : x.edgeTo;
        cur.tailB = entering ? x.edgeTo : x.edgeFrom;
        next.headType = 1;
        next.headA = entering ? x.edgeTo : x.edgeFrom;
        next.headB = entering ? x.edgeFrom : x.edgeTo;
      } else {
        // Of the two ends, one narrows to nothing at the butt point (type 2) and the other keeps
        // its width up to the other line's end (type 3).
        cur.tailType = x.sameDirection ? 2 : 3;
        cur.tailA = x.sameDirection ? x.buttPoint : x.otherEnd;
        next.headType = x.sameDirection ? 3 : 2;
        next.headA = x.sameDirection ? x.otherEnd : x.buttPoint;
      }
      records.push_back(cur);
      cur = next;
      rest = G;
      if (atEnd) skip = 1;
    } else if (isTail && atEnd) {
      skip = 1;
      // Nothing follows a crossing at the very tail, so the state goes back to the side before it:
      // entering there leaves the piece outside.
      s = !s;
    }
    prevCurve = x.curve;
    prevT = x.t;
    state = s;
  }
  cur.stroke = rest;
  cur.inside = state;
  records.push_back(cur);
  // Ends are shaped after the last division because shaping can remove curves that later crossings
  // still point to. A piece consumed at its head skips its tail and is deleted, so it appears in
  // neither output list.
  for (const STROKE_CUT_INFO &r : records) {
    int keep = 1;
    if (r.headType == 2 || r.headType == 3) MakeEraserExtendLine(r.stroke, 1, r.headA, r.headType);
    if (r.headType == 1) keep = MakeEraserEdge(r.stroke, 1, r.headA, r.headB);
    if (keep && (r.tailType == 2 || r.tailType == 3)) MakeEraserExtendLine(r.stroke, 0, r.tailA, r.tailType);
    if (keep && r.tailType == 1) keep = MakeEraserEdge(r.stroke, 0, r.tailA, r.tailB);
    if (!keep) {
      search->DeleteStroke(r.stroke);
      continue;
    }
    pieces.Add(r.stroke);
    flags.Add(r.inside);
  }
}

// Gives one end a cut along the edge A-B by storing two corner points, c1 and c2, one on either
// side of the stroke. d points outward at the end and N is the edge's angle to it. A slanted cut
// reaches outward on one side and back into the stroke on the other, so the centre line is
// shortened to V, X units from the end. Returns 0 when the stroke is shorter than that.
int QVVec4Cut::MakeEraserEdge(QVVStroke *stroke, int atHead, const UCPoint &A, const UCPoint &B) {
  QVVCurve *end = atHead ? stroke->GetCurve().GetHead() : stroke->GetCurve().GetTail();
  QVVPenHead *head = stroke->GetPenHead();
  if (!end || !head) return 0;
  const UCPoint E = atHead ? end->GetVertexPoint() : stroke->GetTailPoint();
  const UCPoint other = atHead ? end->GetNextPoint() : end->GetVertexPoint();
  const UCPointF d = end->GetControlPoint() != E ? Unit(end->GetControlPoint(), E) : Unit(other, E);
  const float alpha = QVMATH::UnitVectorToDegree(d);
  float N = QVLinearLine(B, A).CalcDirectionDegree() - alpha;
  if (N < 0) N += 360;
  if (N > 180) N -= 180;
  // An edge has no direction, so -90 becomes 270 and then 90. The clamp limits the slant: 1 / tan
  // is 1.73 at 30 degrees but 5.67 at 10, and grows without bound towards 0.
  N = std::clamp(N, 30.0f, 150.0f);
  const int square = N >= 89 && N <= 91;

  const QVVLineScale *w = atHead ? end->GetLineScale().GetHead() : end->GetLineScale().GetTail();
  const Width wd = w ? WidthOf(stroke, w->scale, w->angle, w->ratio) : WidthOf(stroke, 1, 0, 1);
  const int turn = stroke->GetTypeFlag(QVV_TURN_PEN);
  UCPointF P1, P2;
  head->CalcFarestPoint(wd.r, d, head->FarestAngle(wd.angle), wd.ratio, turn, P1, P2);
  const UCPointF n(d.y, -d.x);
  // The outline's reach to either side of the centre line; the two differ for an asymmetric tip,
  // so each corner uses its own.
  const float u1 = P1.x * n.x + P1.y * n.y, u2 = -(P2.x * n.x + P2.y * n.y);
  UCPointD c1(E.x + double(u1 * n.x), E.y + double(u1 * n.y)), c2(E.x - double(u2 * n.x), E.y - double(u2 * n.y));

  if (!(square && head->kind == 0)) {
    float X = 0;
    if (!square) {
      const float c = 1.0f / std::tan(N * 3.1415927f / 180.0f);
      // With N = 45 and a reach of 16 on both sides, c2 moves 16 outward and X is 16; with N = 135
      // it is c1 that moves outward.
      if (N < 90) {
        c2 = UCPointD(c2.x + double(d.x * c * u2), c2.y + double(d.y * c * u2));
        X = c * u1;
      } else {
        c1 = UCPointD(c1.x - double(d.x * c * u1), c1.y - double(d.y * c * u1));
        X = -c * u2;
      }
    }
    QVVCurve *C = nullptr;
    float t = 0;
    int beyond = 0;
    UCPoint V = QVVEC4OPERATION::CalcPointFromDistanceRough(stroke, X, atHead, C, t, beyond);
    if (beyond) return 0;
    const UCPoint cs = C->GetVertexPoint(), ce = C->GetNextPoint();
    UCPointF q =
        stroke->GetTypeFlag(QVV_STRAIGHT) ? Unit(cs, ce) : QVBezier(cs, C->GetControlPoint(), ce).CalcTangent(t);
    if (atHead) q = UCPointF(-q.x, -q.y);
    // The corner on the set-back side is found again from direction and width at V, as the stroke
    // may bend or change width on the way there.
    Width wv = WidthOf(stroke, 1, 0, 1);
    if (!stroke->GetTypeFlag(QVV_NO_LINESCALE) && stroke->GetTypeFlag(QVV_SCALE_RADIUS)) {
      float s = 1, a = 0, r = 1;
      QVVEC4OPERATION::CalcLineScaleFromT(C, t, stroke->GetTypeFlag(QVV_SCALE_ANGLE) && !turn,
                                          stroke->GetTypeFlag(QVV_SCALE_RATIO), s, a, r);
      wv = WidthOf(stroke, s, a, r);
    }
    UCPointF R1, R2;
    head->CalcFarestPoint(wv.r, q, head->FarestAngle(wv.angle), wv.ratio, turn, R1, R2);
    const UCPointF m(q.y, -q.x);
    const QVLinearLine chord(cs, ce);
    if (N < 90) {
      const double z1 = chord.DistFromLine(UCPointD(V.x + double(R1.x), V.y + double(R1.y)));
      c1 = UCPointD(V.x + z1 * m.x, V.y + z1 * m.y);
    } else {
      const double z2 = chord.DistFromLine(UCPointD(V.x + double(R2.x), V.y + double(R2.y)));
      c2 = UCPointD(V.x - z2 * m.x, V.y - z2 * m.y);
    }
    if (head->kind != 0) {
      // Pens of other kinds than 0 end one radius further back, while the corners stay on the
      // edge: X = 16 with radius 16 becomes 32.
      X += wv.r;
      V = QVVEC4OPERATION::CalcPointFromDistanceRough(stroke, X, atHead, C, t, beyond);
      if (beyond) return 0;
    }
    // Trim the stroke back to V.
    if (!atHead) {
      // Read before the removals below: the end of C is the start of the next curve, which is
      // about to go.
      stroke->SetTailPoint(C->GetNextPoint());
      while (stroke->GetCurve().GetTail() != C) RemoveCurve(stroke, stroke->GetCurve().GetTail());
    } else {
      while (stroke->GetCurve().GetHead() != C) RemoveCurve(stroke, stroke->GetCurve().GetHead());
    }
    // Within 4 units of a curve end (squared distance 16) C is not split, which avoids tiny
    // curves. It is then kept whole or removed whole, and a sole curve that would be removed means
    // the piece is consumed.
    const int nearStart = QVMATH::PointSquareDist(V, C->GetVertexPoint()) <= 16;
    const int nearEnd = QVMATH::PointSquareDist(V, C->GetNextPoint()) <= 16;
    if ((t <= 0.5f && !nearStart) || (t > 0.5f && !nearEnd)) {
      QVVCurve *a, *b;
      QVVEC4OPERATION::DivideCurve(C, t, a, b);
      if (atHead) {
        RemoveCurve(stroke, a);
      } else {
        RemoveCurve(stroke, b);
        stroke->SetTailPoint(V);
      }
    } else if ((atHead && nearStart) || (!atHead && nearEnd)) {
      // nothing more to remove
    } else if (!atHead) {
      if (!C->Prev()) return 0;
      stroke->SetTailPoint(C->GetVertexPoint());
      RemoveCurve(stroke, C);
    } else {
      if (!C->Next()) return 0;
      RemoveCurve(stroke, C);
    }
  }
  // floor rounds negative coordinates the same way as positive ones: -0.5 becomes -1, where a
  // plain cast would give 0.
  const UCPoint p1(int(std::floor(c1.x)), int(std::floor(c1.y))), p2(int(std::floor(c2.x)), int(std::floor(c2.y)));
  if (atHead) {
    stroke->SetHeadCutPoint(p1, p2);
    stroke->SetTypeFlag(QVV_HEAD_CUT, 1);
  } else {
    stroke->SetTailCutPoint(p1, p2);
    stroke->SetTypeFlag(QVV_TAIL_CUT, 1);
  }
  return 1;
}

// Adds a straight curve from one end to target. Type 2 narrows to width 0 there, which needs width
// samples, so default ones are made first; type 3 keeps the width of the old end and leaves a
// stroke without samples as it is.
void QVVec4Cut::MakeEraserExtendLine(QVVStroke *stroke, int atHead, const UCPoint &target, int type) {
  if (type == 2 && stroke->GetTypeFlag(QVV_NO_LINESCALE)) QVVEC4OPERATION::MakeDefaultPressure(stroke);
  // Has to be read after the default samples are made, or type 2 would add none to the new curve.
  const int samples = !stroke->GetTypeFlag(QVV_NO_LINESCALE);
  QVVCurveList &curves = stroke->GetCurve();
  QVVCurve *old = atHead ? curves.GetHead() : curves.GetTail();
  if (!old) return;
  const UCPoint end = atHead ? old->GetVertexPoint() : stroke->GetTailPoint();
  const UCPoint mid((end.x + target.x) >> 1, (end.y + target.y) >> 1);
  QVVCurve *c = curves.GetPool()->New();
  c->Setup(stroke, atHead ? target : end, mid);
  auto reset = [](QVVCurve *k) {
    if (k->GetCorner())
      k->GetCorner()->Init();
    else
      k->AddCorner()->Init();
  };
  if (atHead) {
    curves.LinkBefore(c, old);
    if (samples) {
      const QVVLineScale *S = old->GetLineScale().GetHead();
      const float sc = S ? S->scale : 1, an = S ? S->angle : 0, ra = S ? S->ratio : 1;
      if (type == 2)
        c->AddLineScale(0, 0);
      else
        c->AddLineScale(sc, 0, an, ra);
      c->AddLineScale(sc, 1, an, ra);
    }
    // A corner belongs to the start of its curve, so the joint is at old when extending the head
    // and at the new curve when extending the tail.
    reset(old);
    stroke->SetTypeFlag(QVV_HEAD_CUT, 0);
  } else {
    curves.LinkTail(c);
    stroke->SetTailPoint(target);
    if (samples) {
      const QVVLineScale *S = old->GetLineScale().GetTail();
      const float sc = S ? S->scale : 1, an = S ? S->angle : 0, ra = S ? S->ratio : 1;
      c->AddLineScale(sc, 0, an, ra);
      if (type == 2)
        c->AddLineScale(0, 1);
      else
        c->AddLineScale(sc, 1, an, ra);
    }
    reset(c);
    stroke->SetTypeFlag(QVV_TAIL_CUT, 0);
  }
}

// Erases from the area onwards up to the nearest crossing with another line on either side, or to
// the stroke's end if there is none. Border crossings (kinds 0 and 1) and crossings with other
// lines (kind 2) are merged into one order, and the loop below picks the few at which to cut.
void QVVec4Cut::CutLCurveAtOtherLine(QVVStroke *stroke, QVVec4Search *own, const UCTArray<TRIM_LAYER> &layers,
                                     QVVec4Search *dest) {
  UCTArray<OTHER_LINE> others;
  for (int i = 0; i < layers.GetSize(); ++i) {
    UCRect r = stroke->GetBound();
    // Into the other layer's coordinates: with an offset of 160, a bound starting at 500 is
    // searched from 340.
    r.OffsetRect(-layers[i].offset.x, -layers[i].offset.y);
    QVVStrokeIterator it;
    for (int more = it.BeginSearch(layers[i].search, r); more; more = it.NextStroke())
      others.Add(OTHER_LINE{it.GetStroke(), layers[i].offset});
  }
  int h = IsPointInArea(stroke->GetHeadPoint());
  int state = h;
  UCTArray<LINE_INTERSECT> list;
  IntersectStroke(stroke, list, state, 0);
  IntersectStrokeAtOtherLine(stroke, others, list, 1);
  // Per curve from head to tail, by t; at one t a border crossing wins over another line.
  std::vector<LINE_INTERSECT> ordered;
  for (QVVCurve *c = stroke->GetCurve().GetHead(); c; c = c->Next()) {
    std::vector<LINE_INTERSECT> on;
    for (int i = 0; i < list.GetSize(); ++i) {
      const LINE_INTERSECT &x = list[i];
      if (x.curve != c) continue;
      auto same = std::find_if(on.begin(), on.end(), [&](const LINE_INTERSECT &y) { return y.t == x.t; });
      if (same == on.end())
        on.push_back(x);
      else if (x.kind != 2)
        *same = x;
    }
    std::stable_sort(on.begin(), on.end(), [](const LINE_INTERSECT &a, const LINE_INTERSECT &b) { return a.t < b.t; });
    ordered.insert(ordered.end(), on.begin(), on.end());
  }
  UCTArray<LINE_INTERSECT> cuts;
  int in = h, pending = 0;
  for (size_t i = 0; i < ordered.size(); ++i) {
    const LINE_INTERSECT &x = ordered[i];
    if (in) {
      if (x.kind == 1) in = 0, pending = 1;
    } else if (pending) {
      if (x.kind == 2) {
        // A line crossed between two erased stretches counts only if another follows: leave, line,
        // enter erases the whole gap, while leave, line, line, enter keeps the part between the
        // two lines.
        if (i + 1 == ordered.size() || ordered[i + 1].kind == 2) {
          LINE_INTERSECT leave = x;
          leave.kind = 1;
          cuts.Add(leave);
          pending = 0;
        }
      } else if (x.kind == 0) {
        // The stretch outside between two erased stretches goes too.
        pending = 0;
        in = 1;
      }
    } else if (x.kind == 0) {
      // The stroke enters the area with no line before it, so erasing starts at the head and no
      // cut is needed there.
      if (i == 0) {
        h = 1;
      } else if (ordered[i - 1].kind == 2) {
        LINE_INTERSECT enter = ordered[i - 1];
        enter.kind = 0;
        cuts.Add(enter);
      }
      in = 1;
    }
  }
  UCTArray<QVVStroke *> pieces;
  UCTArray<int> flags;
  DivideStrokeAtIntersect(stroke, cuts, h, own, pieces, flags);
  for (int i = 0; i < pieces.GetSize(); ++i) {
    if (!flags[i]) continue;
    if (dest) Copy(pieces[i], dest);
    own->DeleteStroke(pieces[i]);
  }
}
