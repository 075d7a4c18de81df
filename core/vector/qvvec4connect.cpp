/*
 * Joins a stroke with nearby strokes of the same colour and pen head. ConnectStroke collects
 * candidates, then repeats one sequence: find where contact starts, follow it while recording
 * pairs of facing points, check that the partner does not stray, decide how the ends fit, and
 * merge. These steps hand results on through stroke, partner, pairs, headMode, tailMode and
 * onePair, so their order is fixed and ClearTempParam must run between attempts. The given stroke
 * takes over the partner's useful ends, and what is left of the partner is staged for deletion.
 */
#include "core/vector/qvvec4connect.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/vector/qvmath.h"
#include "core/vector/qvvec4operation.h"

namespace {

// Holds a sample's values on their own, so that they outlive the RemoveAll on the curve's list.
struct Sample {
  float scale, t, angle, ratio;
};

// The unlinking must come before SetStroke, because the old list is reached through the curve's
// current owner.
void MoveCurveBefore(QVVCurve *c, QVVStroke *to, QVVCurve *before) {
  c->GetStroke()->GetCurve().Unlink(c);
  c->SetStroke(to);
  to->GetCurve().LinkBefore(c, before);
}

void MoveCurveTail(QVVCurve *c, QVVStroke *to) {
  c->GetStroke()->GetCurve().Unlink(c);
  c->SetStroke(to);
  to->GetCurve().LinkTail(c);
}

}  // namespace

void QVVec4Connect::ClearTempParam() {
  partner = nullptr;
  partnerNoPressure = 0;
  pairs.SetSize(0);
  headMode = tailMode = onePair = 0;
}

// Returns 1 if at least one partner was merged. dist must be above 0, since the sampling steps
// divide by it. Without candidates it returns before anything is saved or staged.
int QVVec4Connect::ConnectStroke(QVVec4Search *search, QVVStroke *&a, int dist, UCRect &changed,
                                 UCTArray<QVVStroke *> *deleted) {
  stroke = a;
  distance = dist;
  candidates.SetSize(0);
  UCRect around = a->GetBound();
  around.InflateRect(dist, dist);
  QVVStrokeIterator it;
  for (int more = it.BeginSearch(search, around); more; more = it.NextStroke()) {
    QVVStroke *s = it.GetStroke();
    if (s != a && s->Get32BitColor() == a->Get32BitColor() && s->GetPenHead() == a->GetPenHead()) candidates.Add(s);
  }
  if (!candidates.GetSize()) return 0;
  int joined = 0;
  QVVec4DataBase *store = search->GetDataBase();
  // These sizes separate what was already staged from what this call adds: success reports only
  // the later deletes, failure cuts the lists back to here.
  const int addsBefore = search->GetStrokeToAdd().GetSize();
  const int deletesBefore = search->GetStrokeToDelete().GetSize();
  const int reportedBefore = deleted ? deleted->GetSize() : 0;
  // Each stroke a merge changes is copied first, so that a failure can put back what the user drew.
  saved.SetSize(0);
  // A stroke is saved once, before its first merge, so a rollback after several merges returns to
  // the state before the call. The entry is added before the copy exists, and the copy is stored
  // before it is filled, so dropCopies finds it even if a step between throws.
  auto save = [&](QVVStroke *s) {
    for (int i = 0; i < saved.GetSize(); ++i)
      if (saved[i].stroke == s) return;
    saved.Add(SAVED_STROKE{s, nullptr, 0});
    QVVStroke *copy = store->AddStroke(s->GetType(), s->GetPenHead(), s->GetPenRadius(), s->Get32BitColor(), nullptr);
    saved[saved.GetSize() - 1].copy = copy;
    copy->Copy(s, nullptr, 1);
    saved[saved.GetSize() - 1].complete = 1;  // a copy cut short must never be put back
  };
  auto dropCopies = [&]() {
    for (int i = 0; i < saved.GetSize(); ++i)
      if (saved[i].copy) store->DeleteStroke(saved[i].copy);
    saved.SetSize(0);
  };
  try {
    // A merge changes the stroke's curves, so the walk starts again at its head. The loop ends
    // because MergeTwoStroke removes the partner from candidates, leaving fewer for each restart.
    for (int again = 1; again;) {
      again = 0;
      // Read anew in each round, because the last merge may have reworked the stroke's flags and
      // samples.
      noPressure = stroke->GetTypeFlag(QVV_NO_LINESCALE);
      useAngle = stroke->GetTypeFlag(QVV_SCALE_ANGLE);
      useRatio = stroke->GetTypeFlag(QVV_SCALE_RATIO);
      for (QVVCurve *c = stroke->GetCurve().GetHead(); c;) {
        QVVCurve *found = nullptr, *separation = nullptr;
        float t = 0;
        if (!FindMergeStartPoint(c, found, t)) break;
        partnerNoPressure = partner->GetTypeFlag(QVV_NO_LINESCALE);
        partnerUseAngle = partner->GetTypeFlag(QVV_SCALE_ANGLE);
        partnerUseRatio = partner->GetTypeFlag(QVV_SCALE_RATIO);
        FindSeparatePoint(found, t, separation);
        int direction = 1;
        if (pairs.GetSize() && CheckHeadAndTailB(direction) && DecideMerge(direction)) {
          save(stroke);
          save(partner);
          MergeTwoStroke(search);
          joined = 1;
          ClearTempParam();
          again = 1;
          break;
        }
        ClearTempParam();
        // After a refused pairing the walk resumes behind the curve where contact broke off. If
        // contact lasted to the tail, separation is null and the walk ends.
        c = separation ? separation->Next() : nullptr;
      }
    }
    if (joined) {
      // The staged deletes are copied out before ApplyEditStroke processes the lists.
      if (deleted)
        for (int i = deletesBefore; i < search->GetStrokeToDelete().GetSize(); ++i)
          deleted->Add(search->GetStrokeToDelete()[i]);
      search->RefreshStroke(stroke);
      search->ApplyEditStroke(changed, 1, 1);
    }
  } catch (...) {
    // Back to the strokes as they were, and nothing of this call left staged: the staged deletes would
    // otherwise free the user's strokes at a later, unrelated apply.
    for (int i = 0; i < saved.GetSize(); ++i)
      if (saved[i].complete) Restore(saved[i].stroke, saved[i].copy);
    UCTArray<QVVStroke *> &adds = search->GetStrokeToAdd();
    for (int i = addsBefore; i < adds.GetSize(); ++i) store->DeleteStroke(adds[i]);
    adds.SetSize(addsBefore);
    search->GetStrokeToDelete().SetSize(deletesBefore);
    if (deleted) deleted->SetSize(reportedBefore);
    dropCopies();
    candidates.SetSize(0);
    ClearTempParam();
    throw;
  }
  dropCopies();
  candidates.SetSize(0);
  return joined;
}

// Moves the curves out of the copy instead of duplicating them, so it must run before dropCopies.
// Only the fields listed here are put back; a merge step that changes another field needs it added
// here.
void QVVec4Connect::Restore(QVVStroke *s, QVVStroke *copy) {
  s->DeleteAllCurve();
  while (QVVCurve *c = copy->GetCurve().GetHead()) MoveCurveTail(c, s);
  s->type = copy->type;
  s->penRadius = copy->penRadius;
  s->bound = copy->bound;
  s->maxHalfLineWidth = copy->maxHalfLineWidth;
  s->tailPoint = copy->tailPoint;
  for (int k = 0; k < 2; ++k) {
    s->headCutPoints[k] = copy->headCutPoints[k];
    s->tailCutPoints[k] = copy->tailCutPoints[k];
  }
}

// The limit in best carries over from one candidate to the next, so each has to compete with the
// nearest found so far, and the last one accepted is the result.
int QVVec4Connect::SearchNearestStroke(const UCPoint &p, QVVStroke *&found) {
  int best = distance * distance;
  found = nullptr;
  for (int i = 0; i < candidates.GetSize(); ++i) {
    UCPoint nearest;
    QVVCurve *c = nullptr;
    float t = 0;
    if (QVVEC4OPERATION::FindNearestPoint(candidates[i], p, distance, nearest, best, &c, &t)) found = candidates[i];
  }
  return found != nullptr;
}

// Finds the first contact at or after curve and sets partner. The start point of curve is tried
// alone first, then the curves are sampled in order.
int QVVec4Connect::FindMergeStartPoint(QVVCurve *curve, QVVCurve *&found, float &t) {
  QVVStroke *s = nullptr;
  if (IsPointInArea(curve->GetVertexPoint()) && SearchNearestStroke(curve->GetVertexPoint(), s)) {
    partner = s;
    found = curve;
    t = 0;
    return 1;
  }
  for (QVVCurve *c = curve; c; c = c->Next()) {
    // A curve is sampled only if its end point is near a candidate, which spares the finer search
    // on the others.
    if (!IsCurveInArea(c, 0) || !SearchNearestStroke(c->GetNextPoint(), s)) continue;
    // Steps are at most about distance long: a chord of 95 with distance 10 gives n = 10.
    const int n = int(QVMATH::PointDist(c->GetVertexPoint(), c->GetNextPoint())) / distance + 1;
    for (int k = 0; k <= n; ++k) {
      const float tk = float(k) / float(n);
      const UCPoint p = k < n ? c->GetPointFromT(tk) : c->GetNextPoint();
      if (IsPointInArea(p) && SearchNearestStroke(p, s)) {
        partner = s;
        found = c;
        t = tk;
        return 1;
      }
    }
  }
  return 0;
}

// A stroke without samples keeps the neutral values scale 1, angle 0 and ratio 1.
QVVec4Connect::PRES_PAIR_DATA QVVec4Connect::CreatePresPair(QVVCurve *curveA, float tA, QVVCurve *curveB,
                                                            float tB) const {
  PRES_PAIR_DATA p{curveA, tA, 1, 0, 1, curveB, tB, 1, 0, 1};
  if (!noPressure) QVVEC4OPERATION::CalcLineScaleFromT(curveA, tA, useAngle, useRatio, p.scaleA, p.angleA, p.ratioA);
  if (!partnerNoPressure)
    QVVEC4OPERATION::CalcLineScaleFromT(curveB, tB, partnerUseAngle, partnerUseRatio, p.scaleB, p.angleB, p.ratioB);
  return p;
}

// Follows the stroke from the first contact and records pairs until a sample has no partner point
// within distance. separation is then the curve where that happened, or null if contact held to
// the tail. Pairs found before the break are kept.
void QVVec4Connect::FindSeparatePoint(QVVCurve *curve, float t, QVVCurve *&separation) {
  const int d2 = distance * distance;
  for (QVVCurve *c = curve; c; c = c->Next(), t = 0) {
    if (!IsCurveInArea(c, 0)) {
      separation = c;
      return;
    }
    QVVCurve *refCurve = nullptr;
    float refT = 0;
    UCPoint refNearest;
    int refD = 0;
    // At t = 1 nothing is left of the curve, so n is 0 and only its end point is sampled.
    const int n = t < 1 ? int(QVMATH::PointDist(c->GetPointFromT(t), c->GetNextPoint())) / distance + 1 : 0;
    const float step = n ? (1 - t) / float(n) : 0;
    for (int i = 0; i <= n; ++i) {
      const float ti = i == n ? 1.0f : t + float(i) * step;
      const UCPoint p = c->GetPointFromT(ti);
      int best = d2;
      UCPoint nearest;
      QVVCurve *bc = nullptr;
      float bt = 0;
      if (!IsPointInArea(p) || !QVVEC4OPERATION::FindNearestPoint(partner, p, distance, nearest, best, &bc, &bt)) {
        separation = c;
        return;
      }
      // Thins out crowded pairs between the ends of a curve. A sample whose partner point moved
      // less than half of distance, and less than 0.1 in t, since the reference pair does not add
      // a pair; it replaces the last one if it is closer. For distance 10 the squared limit is 100
      // >> 2 = 25, which is 5 units. The reference point stays put, so slow drift still ends the
      // group.
      if (i > 0 && i < n && refCurve && bc == refCurve && bt - refT < 0.1f &&
          QVMATH::PointSquareDist(nearest, refNearest) < (d2 >> 2)) {
        if (best < refD) {
          pairs[pairs.GetSize() - 1] = CreatePresPair(c, ti, bc, bt);
          refD = best;
        }
        continue;
      }
      pairs.Add(CreatePresPair(c, ti, bc, bt));
      refCurve = bc;
      refT = bt;
      refNearest = nearest;
      refD = best;
    }
  }
  separation = nullptr;
}

// Walks the partner from its head to learn whether it runs with the stroke and whether it stays
// close between the first and last pair. direction becomes 0 if the last pair is met first: with
// the first pair on the fifth curve and the last on the second, the partner runs backwards. Needs
// at least one pair.
int QVVec4Connect::CheckHeadAndTailB(int &direction) {
  const PRES_PAIR_DATA &P0 = pairs[0], &PL = pairs[pairs.GetSize() - 1];
  direction = 1;
  int tracking = 1, first = 0, last = 0;
  for (QVVCurve *cb = partner->GetCurve().GetHead(); cb; cb = cb->Next()) {
    if (tracking) {
      int best = distance * distance;
      UCPoint nearest;
      QVVCurve *ca = nullptr;
      float ta = 0;
      if (!IsCurveInArea(cb, 0) ||
          !QVVEC4OPERATION::FindNearestPoint(stroke, cb->GetVertexPoint(), distance, nearest, best, &ca, &ta)) {
        tracking = 0;
        // Contact was lost with only one of the two pairs reached, so the partner strays inside
        // the overlap and the merge is refused. Losing it after both is harmless; before either,
        // the walk goes on until it meets a pair.
        if (first != last) return 0;
        if (first && last) return 1;
      }
    }
    if (cb == P0.curveB) {
      first = 1;
      tracking = 1;
      if (PL.curveB == cb && !last && PL.tB < P0.tB) direction = 0;
    }
    if (cb == PL.curveB) {
      last = 1;
      tracking = 1;
      if (!first) direction = 0;
    }
  }
  return 1;
}

// Chooses headMode and tailMode from which stroke ends lie at the first and last pair. Mode 1
// means the stroke itself runs on beyond the overlap, 0 means nothing is attached there, 2
// attaches a piece of the partner as it runs, and 3 attaches one reversed. Strokes that merely
// cross midway have no end at a pair and return 0.
int QVVec4Connect::DecideMerge(int direction) {
  const int d2 = distance * distance;
  PRES_PAIR_DATA &P0 = pairs[0], &PL = pairs[pairs.GetSize() - 1];
  QVVStroke *A = stroke, *B = partner;
  auto near = [&](const UCPoint &p, const UCPoint &q) { return QVMATH::PointSquareDist(p, q) <= d2; };
  // An end counts only if the pair is on the outermost curve and also within distance of the end
  // point, since a long end curve may be touched far from its tip.
  int aHead = P0.curveA == A->GetCurve().GetHead() && near(P0.curveA->GetPointFromT(P0.tA), A->GetHeadPoint());
  int aTail = PL.curveA == A->GetCurve().GetTail() && near(PL.curveA->GetPointFromT(PL.tA), A->GetTailPoint());
  const UCPoint Q0 = P0.curveB->GetPointFromT(P0.tB), QL = PL.curveB->GetPointFromT(PL.tB);
  int b0Head = P0.curveB == B->GetCurve().GetHead() && near(Q0, B->GetHeadPoint());
  int b0Tail = P0.curveB == B->GetCurve().GetTail() && near(Q0, B->GetTailPoint());
  int bLHead = PL.curveB == B->GetCurve().GetHead() && near(QL, B->GetHeadPoint());
  int bLTail = PL.curveB == B->GetCurve().GetTail() && near(QL, B->GetTailPoint());
  const float tb0 = P0.tB, tbL = PL.tB;
  // Used where two ends merely meet. p refers into pairs, so it is copied before SetSize drops the
  // element it may name. onePair then makes MergeTwoStroke skip the blending of an overlap.
  auto reduceTo = [&](const PRES_PAIR_DATA &p) {
    const PRES_PAIR_DATA keep = p;
    pairs.SetSize(1);
    pairs[0] = keep;
    onePair = 1;
  };
  // Both ends of the stroke reach past the overlap, so a join needs the whole partner to lie along
  // it.
  auto stepSix = [&]() {
    if ((b0Head && bLTail) || (b0Tail && bLHead)) {
      headMode = tailMode = 1;
      return 1;
    }
    return 0;
  };
  // The stroke's head is outside the overlap, so its own start stays and only the tail can be
  // extended.
  auto stepFive = [&]() {
    if (!aTail) return stepSix();
    if (b0Head) {
      headMode = 1, tailMode = bLTail ? 0 : 2;
      return 1;
    }
    if (b0Tail) {
      headMode = 1, tailMode = bLHead ? 0 : 3;
      return 1;
    }
    if (bLHead || bLTail) {
      const int mode = bLHead ? 2 : 3;
      reduceTo(PL);
      headMode = 1, tailMode = mode;
      return 1;
    }
    return 0;
  };
  // Both pairs lie at the partner's head. Only the one with the smaller t, nearer that head, keeps
  // the claim; on a tie, the stroke's own matching end decides. The tail is treated the same way
  // below with the larger t.
  if (b0Head && bLHead) {
    if (tbL > tb0)
      bLHead = 0;
    else if (tbL < tb0)
      b0Head = 0;
    else if (aHead)
      b0Head = 0;
    else if (aTail)
      bLHead = 0;
  }
  if (b0Tail && bLTail) {
    if (tbL > tb0)
      b0Tail = 0;
    else if (tbL < tb0)
      bLTail = 0;
    else if (aHead)
      b0Tail = 0;
    else if (aTail) {
      bLTail = 0;
      return stepFive();
    } else {
      return stepSix();
    }
  }
  if (!aHead) return stepFive();
  // A short stroke can have both ends near a single partner point. The half of the curve in which
  // the contact lies decides whether it counts as tail or head.
  if (aTail && P0.curveB == PL.curveB && P0.tB == PL.tB) {
    if (P0.tA >= 0.5f) return stepFive();
    aTail = 0;
  }
  // The overlap ends at the partner's tail, so both run the same way, and any part of the partner
  // before the first pair goes in front unreversed.
  if (bLTail) {
    headMode = b0Head ? 0 : 2, tailMode = aTail ? 0 : 1;
    return 1;
  }
  if (bLHead) {
    headMode = b0Tail ? 0 : 3, tailMode = aTail ? 0 : 1;
    return 1;
  }
  // The stroke lies wholly alongside the partner, which may reach out at both ends. direction
  // decides whether its pieces are attached as they are or reversed.
  if (aTail) {
    headMode = tailMode = direction ? 2 : 3;
    if (b0Head || b0Tail) headMode = 0;
    return 1;
  }
  if (b0Head || b0Tail) {
    // Two touching heads need the partner reversed to lead into the stroke; a partner tail at the
    // head already runs the right way.
    const int mode = b0Head ? 3 : 2;
    reduceTo(P0);
    headMode = mode, tailMode = 1;
    return 1;
  }
  return 0;
}

void QVVec4Connect::MergeTwoStroke(QVVec4Search *search) {
  QVVStroke *A = stroke, *B = partner;
  // The index steps back after a removal because the next element moves into the freed place.
  for (int i = 0; i < candidates.GetSize(); ++i)
    if (candidates[i] == B) candidates.RemoveAt(i--);
  const float a = A->GetPenRadius(), b = B->GetPenRadius(), R = std::max(a, b);
  // Gives a stroke without samples default ones, and evens out samples that its width did not
  // follow.
  auto prepare = [](QVVStroke *s) {
    if (s->GetTypeFlag(QVV_NO_LINESCALE))
      QVVEC4OPERATION::MakeDefaultPressure(s);
    else if (!s->GetTypeFlag(QVV_SCALE_RADIUS))
      QVVEC4OPERATION::ClearPressure(s);
  };
  // The narrower stroke takes samples of its share of the larger radius, so that it keeps its width;
  // samples its width did not follow are made even first.
  auto narrow = [](QVVStroke *s, float factor) {
    if (!s->GetTypeFlag(QVV_NO_LINESCALE) && !s->GetTypeFlag(QVV_SCALE_RADIUS)) QVVEC4OPERATION::ClearPressure(s);
    QVVEC4OPERATION::ScalePressureForWholeLine(s, factor);
  };
  int merge = 1;
  // With radii 10 and 5 the result has radius 10, and the narrower stroke's samples are scaled by
  // 0.5 so that it still draws 5 wide.
  if (a > b) {
    prepare(A);
    narrow(B, b / a);
  } else if (a < b) {
    narrow(A, a / b);
    prepare(B);
  } else if (A->GetTypeFlag(QVV_NO_LINESCALE) && B->GetTypeFlag(QVV_NO_LINESCALE)) {
    // Equal radii and no samples on either side: the width is uniform, so there is nothing to
    // blend.
    merge = 0;
  } else {
    prepare(A);
    prepare(B);
  }
  if (merge && !onePair) MergePressure(R);
  // Must follow MergePressure, which multiplies the scales stored in the pairs by the stroke's old
  // radius.
  A->SetPenRadius(R);
  A->SetTypeFlag(QVV_STRAIGHT, 0);

  PRES_PAIR_DATA &P0 = pairs[0], &PL = pairs[pairs.GetSize() - 1];
  auto joint = [&](QVVCurve *c) {
    if (A->GetTypeFlag(QVV_CORNER_BOUND))
      QVVEC4OPERATION::MakeCorner(c);
    else
      c->AddCorner()->Init();
  };
  // Divides B at a pair's point; wantFirst picks the piece to attach.
  auto split = [&](const PRES_PAIR_DATA &p, int wantFirst, int wholeAtStart, QVVStroke *&rest, int &cutCurve) {
    UCPoint point = p.curveB->GetPointFromT(p.tB);
    QVVStroke *first = nullptr, *second = nullptr;
    int atStart = 0, atEnd = 0;
    cutCurve = 0;
    QVVStroke *piece = nullptr;
    if (QVVEC4OPERATION::DivideStroke(search, point, p.curveB, p.tB, first, second, atStart, atEnd)) {
      cutCurve = !atStart && !atEnd;
      piece = wantFirst ? first : second;
      rest = wantFirst ? second : first;
    } else {
      // The point was at an end of B, so B is not divided: it is attached whole if all of it lies
      // on the wanted side, and otherwise left over untouched.
      if (wholeAtStart ? atStart : atEnd) {
        piece = B;
        rest = nullptr;
      } else {
        rest = B;
      }
    }
    return piece;
  };
  if (headMode == 2 || headMode == 3) {
    QVVStroke *rest = nullptr;
    int cutCurve = 0;
    const float t0 = P0.tB;
    const int sameCurve = PL.curveB == P0.curveB;
    QVVStroke *piece = split(P0, headMode == 2, headMode == 3, rest, cutCurve);
    // The cut went through the curve that also holds the last pair, so its t must be restated for
    // the remaining part. With t0 = 0.25, a tB of 0.75 becomes 0.5 / 0.75 = 0.67; when the front
    // part remains, t0 = 0.8 and tB = 0.4 give 0.5.
    if (cutCurve && sameCurve && rest) {
      if (headMode == 2) {
        PL.curveB = rest->GetCurve().GetHead();
        PL.tB = PL.tB <= t0 ? 0 : (PL.tB - t0) / (1 - t0);
      } else {
        PL.curveB = rest->GetCurve().GetTail();
        PL.tB = PL.tB >= t0 ? 1 : PL.tB / t0;
      }
    }
    if (piece) {
      if (headMode == 3) piece->Reverse();
      // Inserting each curve before the same old head keeps the piece's order, and that old head
      // is where the corner belongs.
      QVVCurve *oldHead = A->GetCurve().GetHead();
      while (QVVCurve *c = piece->GetCurve().GetHead()) MoveCurveBefore(c, A, oldHead);
      joint(oldHead);
      A->SetTypeFlag(QVV_HEAD_CUT, 0);
      search->DeleteStroke(piece);
    }
    B = rest;
  }
  // B is now what the head step left over. It is null if the partner was attached whole, and then
  // there is no tail to add.
  if (B && (tailMode == 2 || tailMode == 3)) {
    QVVStroke *rest = nullptr;
    int cutCurve = 0;
    partner = B;
    QVVStroke *piece = split(PL, tailMode == 3, tailMode == 2, rest, cutCurve);
    if (piece) {
      if (tailMode == 3) piece->Reverse();
      QVVCurve *firstMoved = piece->GetCurve().GetHead();
      while (QVVCurve *c = piece->GetCurve().GetHead()) MoveCurveTail(c, A);
      // A stroke's end point is stored apart from its curves, so it must be taken over before the
      // emptied piece is staged for deletion.
      A->SetTailPoint(piece->GetTailPoint());
      joint(firstMoved);
      A->SetTypeFlag(QVV_TAIL_CUT, 0);
      search->DeleteStroke(piece);
    }
    B = rest;
  }
  // What is left of the partner runs alongside the stroke or was not needed, so it goes.
  if (B) search->DeleteStroke(B);
  partner = nullptr;
}

// The wider of the two lines wins: radius 10 at scale 0.6 against radius 5 at scale 1 gives 6 / 10
// = 0.6 for R = 10. The angle lies halfway between the two, and the larger ratio is taken.
// partnerRadius must have been set by MergePressure.
void QVVec4Connect::MakeLineScaleFromPair(const PRES_PAIR_DATA &p, QVVLineScale *w, float t, float R) const {
  const float bw = partnerRadius * p.scaleB, aw = stroke->GetPenRadius() * p.scaleA;
  w->scale = std::max(bw, aw) / R;
  w->angle = useAngle || partnerUseAngle ? QVVEC4OPERATION::CalcDirectionBetweenTwo(p.angleA, p.angleB, 0.5f) : 0;
  w->ratio = useRatio || partnerUseRatio ? std::max(p.ratioA, p.ratioB) : 1;
  w->t = t;
}

// Blends the samples of both strokes into the stroke in three passes: before the first pair, after
// the last pair, and over the overlap. The overlap pass comes last and keeps the outer samples as
// the first two left them.
void QVVec4Connect::MergePressure(float R) {
  partnerRadius = partner->GetPenRadius();
  const PRES_PAIR_DATA P0 = pairs[0], PL = pairs[pairs.GetSize() - 1];
  QVVStroke *A = stroke;
  // If the stroke's own head does not run on, the samples before the first pair take that pair's
  // width, so the line does not change width just before the overlap.
  if (headMode != 1 && !(P0.curveA == A->GetCurve().GetHead() && P0.tA == 0)) {
    for (QVVCurve *c = A->GetCurve().GetHead(); c; c = c->Next()) {
      for (QVVLineScale *w = c->GetLineScale().GetHead(); w; w = w->Next()) {
        // The first sample of the pair's curve is rewritten even if it already lies at or past the
        // pair.
        if (c == P0.curveA && w != c->GetLineScale().GetHead() && w->t >= P0.tA) break;
        MakeLineScaleFromPair(P0, w, w->t, R);
        if (c == P0.curveA && w->t >= P0.tA) break;
      }
      if (c == P0.curveA) break;
    }
  }
  // The same for the tail: later samples on the last pair's curve, and those on the curves behind
  // it, take its width.
  if (tailMode != 1 && !(PL.curveA == A->GetCurve().GetTail() && PL.tA == 1)) {
    int after = 0;
    for (QVVCurve *c = A->GetCurve().GetHead(); c; c = c->Next()) {
      if (c == PL.curveA) after = 1;
      if (!after) continue;
      for (QVVLineScale *w = c->GetLineScale().GetHead(); w; w = w->Next())
        if (c != PL.curveA || w->t > PL.tA) MakeLineScaleFromPair(PL, w, w->t, R);
    }
  }
  // The overlap takes one sample per pair.
  int between = 0;
  for (QVVCurve *c = A->GetCurve().GetHead(); c; c = c->Next()) {
    const int isFirst = c == P0.curveA, isLast = c == PL.curveA;
    if (isFirst) between = 1;
    if (!between) continue;
    int hasPair = 0;
    for (int i = 0; i < pairs.GetSize(); ++i) hasPair |= pairs[i].curveA == c;
    // A curve inside the overlap that got no pair keeps its own samples, since nothing could
    // replace them.
    if (!isFirst && !isLast && !hasPair) continue;
    std::vector<Sample> kept;
    for (QVVLineScale *w = c->GetLineScale().GetHead(); w; w = w->Next()) {
      // A curve strictly inside loses all its old samples. The first and last curves lose only
      // those within the overlap, including one exactly at the pair's t, which the pair replaces.
      bool drop = !isFirst && !isLast;
      if (isFirst && w->t >= P0.tA && (!isLast || w->t <= PL.tA)) drop = true;
      if (isLast && !isFirst && w->t <= PL.tA) drop = true;
      if (!drop) kept.push_back({w->scale, w->t, w->angle, w->ratio});
    }
    for (int i = 0; i < pairs.GetSize(); ++i) {
      if (pairs[i].curveA != c) continue;
      QVVLineScale w;
      MakeLineScaleFromPair(pairs[i], &w, pairs[i].tA, R);
      const Sample s{w.scale, w.t, w.angle, w.ratio};
      // Inserting behind samples of equal t keeps the list sorted and leaves pairs with the same t
      // in the order they were recorded.
      auto at = std::upper_bound(kept.begin(), kept.end(), s.t, [](float t, const Sample &x) { return t < x.t; });
      kept.insert(at, s);
    }
    // The samples must span the whole curve, so the outermost ones are repeated at 0 and 1:
    // samples at 0.3 and 0.8 become 0, 0.3, 0.8 and 1.
    if (!kept.empty()) {
      if (kept.front().t > 0)
        kept.insert(kept.begin(), Sample{kept.front().scale, 0, kept.front().angle, kept.front().ratio});
      if (kept.back().t < 1) kept.push_back(Sample{kept.back().scale, 1, kept.back().angle, kept.back().ratio});
    }
    c->GetLineScale().RemoveAll();
    for (const Sample &s : kept) c->GetLineScale().AddTail()->Setup(s.scale, s.t, s.angle, s.ratio);
    if (isLast) break;
  }
}
