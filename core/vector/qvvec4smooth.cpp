/*
 * Gathers the strokes to smooth, works through them one by one and hands the outcome to the search
 * index in a single ApplyEditStroke. In SmoothStroke, CalcControlPoint proposes one curve for two
 * neighbours, ConnectCurve puts it in place, and width samples are thinned afterwards. The
 * tolerances from SetupParamFromSmoothLevel, with mode and wholeStroke, steer these steps and must
 * be set before them. A curve stores its start and control point and ends where the next one
 * starts, so moving a vertex reshapes two curves.
 */
#include "core/vector/qvvec4smooth.h"

#include <cmath>
#include <vector>

#include "common/base/ucexception.h"
#include "common/thread/ucabort.h"
#include "core/vector/qvlinesegment.h"
#include "core/vector/qvmath.h"
#include "core/vector/qvvec4operation.h"

namespace {

constexpr int kAbort = 0x20010004;

// Holds plain values, so a curve's sample list can be emptied and refilled from them.
struct Sample {
  float scale, t, angle, ratio;
};

std::vector<Sample> Samples(QVVCurve *c) {
  std::vector<Sample> v;
  for (QVVLineScale *w = c->GetLineScale().GetHead(); w; w = w->Next())
    v.push_back({w->scale, w->t, w->angle, w->ratio});
  return v;
}

void SetSamples(QVVCurve *c, const std::vector<Sample> &v) {
  c->GetLineScale().RemoveAll();
  for (const Sample &s : v) c->GetLineScale().AddTail()->Setup(s.scale, s.t, s.angle, s.ratio);
}

}  // namespace

// The limits are squared to compare with PointSquareDist without a root. Level 2 with factor 1
// gives 128 * 128 = 16384 for chords, 32 * 32 = 1024 for deviation and a ratio of 0.1. The
// products are unsigned because signed overflow would be undefined. The factor widens only the
// sample spacing.
void QVVec4Smooth::SetupParamFromSmoothLevel(int level, int factor) {
  const unsigned L = unsigned(level), F = unsigned(factor);
  ratio = level * 0.05;
  maxDistSq = int32_t((64 * L) * (64 * L));
  maxDevSq = int32_t((16 * L) * (16 * L));
  minSampleDistSq = int32_t((64 * L * F) * (64 * L * F));
  maxArea = level * 1024.0;
}

int QVVec4Smooth::Run(QVVec4DataBase *store, QVVec4Search *search, int passes, int selectedOnly, int fromIndex,
                      UCRect &changed, int sort) {
  UCAbort abort;
  std::vector<QVVStroke *> strokes;
  if (fromIndex) {
    // Strokes are collected before any is changed, since SmoothStroke refreshes the same index
    // this iterator walks.
    QVVStrokeIterator it;
    for (int more = it.BeginSearch(search, bound); more; more = it.NextStroke())
      if (IsStrokeInArea(it.GetStroke(), 0)) strokes.push_back(it.GetStroke());
  } else {
    for (QVVStroke *s = store->GetStroke().GetHead(); s; s = s->Next())
      if (!selectedOnly || s->GetTypeFlag(QVV_SELECTED)) strokes.push_back(s);
  }
  int done = 0;
  try {
    for (QVVStroke *s : strokes) {
      SmoothStroke(s, passes, search);
      // Set before the abort check, so an abort right after the first stroke still applies that
      // stroke.
      done = 1;
      abort.CheckAbort();
    }
  } catch (const UCException &e) {
    if (done) search->ApplyEditStroke(changed, 1, sort);
    if (e.GetErrorCode() == kAbort) return done;
    throw;
  } catch (...) {
    if (done) search->ApplyEditStroke(changed, 1, sort);
    throw;
  }
  if (done) search->ApplyEditStroke(changed, 1, sort);
  return done;
}

int QVVec4Smooth::SmoothLine(QVVec4DataBase *store, QVVec4Search *search, int level, int m, int whole, int selection,
                             UCRect &changed) {
  mode = m;
  wholeStroke = whole || selection ? 1 : 0;
  SetupParamFromSmoothLevel(level, 1);
  // With an area and no selection the index is searched; with both, the selected strokes are taken
  // whole; without an area every stroke in the store is taken.
  const int fromIndex = !selection && hasArea;
  return Run(store, search, level, hasArea && !fromIndex, fromIndex, changed, 1);
}

void QVVec4Smooth::SmoothLineForVectorize(QVVec4DataBase *store, QVVec4Search *search, int level, int factor) {
  mode = 2;
  wholeStroke = 1;
  SetupParamFromSmoothLevel(level, factor);
  UCRect changed(0, 0, 0, 0);
  Run(store, search, 3, 0, 0, changed, 0);
}

void QVVec4Smooth::SmoothStroke(QVVStroke *stroke, int passes, QVVec4Search *search) {
  if (mode == 1) {
    QVVEC4OPERATION::DivideLongCurve(stroke, 1000);
    SmoothCorner(stroke);
  }
  // SmoothCorner clears QVV_STRAIGHT when it rounds a corner, so it has to run before this test.
  // The loop ends early once a pass merges nothing.
  if (!stroke->GetTypeFlag(QVV_STRAIGHT))
    for (int i = 0; i < passes && SmoothCenterLine(stroke); ++i) {
    }
  if (mode == 1) ReduceCurveRatio(stroke);
  SmoothPressure(stroke);
  QVVEC4OPERATION::FixStrokeVertex(stroke);
  QVVEC4OPERATION::DivideTooSharpCurve(stroke, search);
  search->RefreshStroke(stroke);
}

int QVVec4Smooth::SmoothCorner(QVVStroke *stroke) {
  int any = 0;
  QVVCurve *c = stroke->GetCurve().GetHead();
  // Starts at the second curve, because a corner is removed by merging its curve with the one
  // before.
  c = c ? c->Next() : nullptr;
  while (c) {
    QVVCurve *next = c->Next();
    if (c->GetCorner() && (wholeStroke || IsPointInArea(c->GetVertexPoint()))) {
      stroke->SetTypeFlag(QVV_STRAIGHT, 0);
      UCPoint P;
      // Without the check both chord distances stay 0, so any crossing away from the corner is
      // rejected and P is the corner point itself.
      CalcControlPoint(c->Prev(), c, 0, P);
      ConnectCurve(c->Prev(), c, P);
      any = 1;
    }
    c = next;
  }
  return any;
}

int QVVec4Smooth::SmoothCenterLine(QVVStroke *stroke) {
  int any = 0;
  QVVCurve *first = stroke->GetCurve().GetHead();
  while (first && first->Next()) {
    QVVCurve *second = first->Next();
    UCPoint P;
    if (!second->GetCorner() && InArea(second) && CalcControlPoint(first, second, 1, P)) {
      ConnectCurve(first, second, P);
      any = 1;
      // Continues behind the merged curve, so a curve takes part in at most one merge per pass:
      // four curves become two, and the next pass may make them one.
      first = second->Next();
    } else {
      first = second;
    }
  }
  return any;
}

// Finds the control point for one curve from the start of first to the end of second. With check
// set it returns 0 if both chords are too long or the new curve strays too far from the old ones.
int QVVec4Smooth::CalcControlPoint(QVVCurve *first, QVVCurve *second, int check, UCPoint &P) {
  const UCPoint S = first->GetVertexPoint(), M = second->GetVertexPoint(), E = second->GetNextPoint();
  int d1 = 0, d2 = 0;
  if (check) {
    d1 = QVMATH::PointSquareDist(S, M);
    d2 = QVMATH::PointSquareDist(M, E);
    if (d1 > maxDistSq && d2 > maxDistSq) return 0;
  }
  P = M;
  const QVLinearLine a(S, first->GetControlPoint()), b(E, second->GetControlPoint());
  float diff = std::fabs(a.CalcDirectionDegree() - b.CalcDirectionDegree());
  // Folds the difference to at most 180, so 190 degrees becomes 170. From 178 on the end tangents
  // are nearly parallel and would cross far away, so the joint M serves as control point.
  if (diff > 180) diff = 360 - diff;
  if (diff > 90 && diff < 178) {
    UCPointD x[2];
    if (a.CalcCrossPoint(b, x, 0)) {
      P = UCPoint(int(x[0].x), int(x[0].y));
      const int d = QVMATH::PointSquareDist(P, M);
      if (d > d1 || d > d2) P = M;
    }
  }
  if (!check) return 1;
  const QVBezier C(S, P, E);
  double error = 0;
  for (QVVCurve *c : {first, second}) {
    const QVBezier part(c->GetVertexPoint(), c->GetControlPoint(), c->GetNextPoint());
    const double L = part.CalcLengthFast();
    // Probes about every 64 units, at least twice per curve: a length of 300 gives four points, at
    // t = 0.25, 0.5, 0.75 and 1.
    const int n = std::max(2, int(L / 64));
    float t = 0;
    for (int i = 1; i <= n; ++i) {
      t += 1.0f / float(n);
      const UCPoint Q = part.GetPoint(t), R = C.CalcNearestPoint(Q, nullptr);
      const int d = QVMATH::PointSquareDist(Q, R);
      if (d > maxDevSq) return 0;
      // Sums deviation times step length, roughly the area between old and new curve, over both
      // curves. Four deviations of 10 on a length of 300 add 4 * 10 * 75 = 3000, which exceeds the
      // 2048 of level 2.
      if (mode == 2) error += std::sqrt(double(d)) * L / n;
    }
  }
  return mode == 2 && error > maxArea ? 0 : 1;
}

void QVVec4Smooth::ConnectCurve(QVVCurve *first, QVVCurve *second, const UCPoint &P) {
  QVVStroke *stroke = first->GetStroke();
  // Must be read before second gets its new vertex, which overwrites the old joint.
  const int keepTangent = second->GetVertexPoint() == P;
  if (!stroke->GetTypeFlag(QVV_NO_LINESCALE)) {
    const double L1 = first->CalcLength(), L2 = second->CalcLength();
    // Splits the range 0 to 1 by length. Lengths 100 and 300 give e = 0.25, so t = 0.5 moves to
    // 0.125 from first and to 0.625 from second. Two curves of no length share it evenly.
    const float e = L1 + L2 > 0 ? float(L1 / (L1 + L2)) : 0.5f;
    std::vector<Sample> a = Samples(first), b = Samples(second), merged;
    // The last sample of first is dropped, because the first sample of second takes its place at
    // the joint.
    for (size_t i = 0; i + 1 < a.size(); ++i) merged.push_back({a[i].scale, a[i].t * e, a[i].angle, a[i].ratio});
    for (Sample s : b) {
      s.t = e + (1 - e) * s.t;
      merged.push_back(s);
    }
    SetSamples(second, merged);
  }
  second->SetVertexPoint(first->GetVertexPoint());
  second->SetControlPoint(P);
  second->DeleteCorner();
  if (first->GetCorner()) second->AddCorner()->Copy(first->GetCorner());
  stroke->GetCurve().Unlink(first);
  // first is gone from here on; its vertex and corner were taken over above, and callers may go on
  // only with second.
  stroke->GetCurve().GetPool()->Delete(first);
  // With the control point on the old joint the end tangents have turned. Each neighbouring joint
  // without a corner is moved onto the line between the control points beside it, which keeps the
  // join smooth.
  if (keepTangent) {
    if (!second->GetCorner() && second->Prev()) {
      const QVLinearLine l(second->Prev()->GetControlPoint(), P);
      if (l.IsValid()) second->SetVertexPoint(l.CalcNearestPoint(second->GetVertexPoint(), nullptr));
    }
    QVVCurve *N = second->Next();
    if (N && !N->GetCorner()) {
      const QVLinearLine l(N->GetControlPoint(), P);
      if (l.IsValid()) N->SetVertexPoint(l.CalcNearestPoint(N->GetVertexPoint(), nullptr));
    }
  }
}

void QVVec4Smooth::ReduceCurveRatio(QVVStroke *stroke) {
  for (QVVCurve *c = stroke->GetCurve().GetHead(); c; c = c->Next()) {
    if (!InArea(c)) continue;
    const UCPoint S = c->GetVertexPoint(), E = c->GetNextPoint(), k = c->GetControlPoint();
    // Draws the control point towards the middle of the chord: at ratio 0.1 a control x of 200
    // over a chord middle of 100 becomes 190. Vertices wait for the second loop, so chords here
    // are measured between the old joints.
    c->SetControlPoint(UCPoint(int(ratio * (S.x + E.x) / 2.0 + (1 - ratio) * k.x),
                               int(ratio * (S.y + E.y) / 2.0 + (1 - ratio) * k.y)));
  }
  QVVCurve *c = stroke->GetCurve().GetHead();
  for (c = c ? c->Next() : nullptr; c; c = c->Next()) {
    if (c->GetCorner() || !InArea(c)) continue;
    const UCPoint a = c->Prev()->GetControlPoint(), b = c->GetControlPoint();
    c->SetVertexPoint(UCPoint((a.x + b.x) / 2, (a.y + b.y) / 2));
  }
}

// Drops a sample when the last kept one and the one after it lie closer than the limit. The first
// and last samples stay, so the covered range of t does not shrink.
int QVVec4Smooth::SmoothPressure(QVVStroke *stroke) {
  if (stroke->GetTypeFlag(QVV_NO_LINESCALE)) return 0;
  int any = 0;
  for (QVVCurve *c = stroke->GetCurve().GetHead(); c; c = c->Next()) {
    if (c->GetLineScale().GetCount() < 3 || !InArea(c)) continue;
    std::vector<Sample> v = Samples(c), kept;
    kept.push_back(v[0]);
    size_t a = 0;
    for (size_t b = 1; b + 1 < v.size(); ++b) {
      const size_t cc = b + 1;
      if (QVMATH::PointSquareDist(c->GetPointFromT(v[a].t), c->GetPointFromT(v[cc].t)) < minSampleDistSq) {
        any = 1;  // b goes; a stays the first of the next triple
      } else {
        kept.push_back(v[b]);
        a = b;
      }
    }
    kept.push_back(v.back());
    if (kept.size() != v.size()) SetSamples(c, kept);
  }
  return any;
}
