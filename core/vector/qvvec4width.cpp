// Width profiles, corner records at sharp joints, flat cut ends and the mitred seam of closed strokes.
#include <cmath>

#include "core/vector/qvmath.h"
#include "core/vector/qvvec4database.h"
#include "core/vector/qvvec4operation.h"

namespace {

constexpr float kHalfPi = 1.5707964f;

// The pen at one width sample: radius, the tip's extra angle and its ratio factor.
struct Tip {
  float r, angle, ratio;
};

// Without a sample, or with QVV_NO_LINESCALE set, the plain pen radius applies. The sample's angle
// is ignored for a pen that turns with the path.
Tip TipAt(const QVVStroke *s, const QVVLineScale *w) {
  Tip t{s->penRadius, 0.0f, 1.0f};
  if (s->GetTypeFlag(QVV_NO_LINESCALE) || !w) return t;
  if (s->GetTypeFlag(QVV_SCALE_RADIUS)) t.r *= w->scale;
  if (s->GetTypeFlag(QVV_SCALE_ANGLE) && !s->GetTypeFlag(QVV_TURN_PEN)) t.angle = w->angle;
  if (s->GetTypeFlag(QVV_SCALE_RATIO)) t.ratio = w->ratio;
  return t;
}

void Outline(const QVVStroke *s, const Tip &tip, const UCPointF &d, UCPointF &a, UCPointF &b) {
  // CalcFarestPoint leaves its results untouched for some pen kinds, so they start at zero.
  a = b = UCPointF(0, 0);
  s->penHead->CalcFarestPoint(tip.r, d, tip.angle, tip.ratio, s->GetTypeFlag(QVV_TURN_PEN), a, b);
}

UCPointF Unit(const UCPoint &from, const UCPoint &to) { return QVLinearLine(from, to).UnitVector(); }

float Len(const UCPointF &v) { return std::sqrt(v.x * v.x + v.y * v.y); }

// A zero vector yields direction and length 0 instead of a division by zero.
void SetDirection(const UCPointF &v, UCPointF &dir, float &length) {
  if (v.x * v.x + v.y * v.y == 0) {
    dir = UCPointF(0, 0);
    length = 0;
    return;
  }
  length = Len(v);
  dir = UCPointF(v.x / length, v.y / length);
}

UCPointF Project(const UCPointF &x, const UCPointF &n) {
  const float k = x.x * n.x + x.y * n.y;
  return UCPointF(k * n.x, k * n.y);
}

// Outline points of tips other than round circles, brought onto the normals of their own directions.
void ProjectOntoNormals(UCPointF &F, UCPointF &G, float cross, const UCPointF &arriving, const UCPointF &leaving) {
  // The sign of cross pairs F and G with the same directions that MakeCorner and
  // SharpenClosedStrokeEdge used to pick them.
  const UCPointF &f = cross < 0 ? arriving : leaving, &g = cross < 0 ? leaving : arriving;
  F = Project(F, UCPointF(f.y, -f.x));
  G = Project(G, UCPointF(-g.y, g.x));
}

// Where the outline edges through F and G, each at right angles to its own radius, meet; 0 when
// they run (nearly) parallel.
int MitreTip(const UCPointF &F, const UCPointF &G, bool keepAtLimit, UCPointF &T) {
  // N is the cross product of G and F. With F = (0, -8) and G = (8, 0), N is -64 and k is -1, so T
  // becomes (8, -8), the outer corner of a right angle.
  const float N = G.x * F.y - G.y * F.x;
  if (keepAtLimit ? std::fabs(N) < 0.01f : std::fabs(N) <= 0.01f) return 0;
  const float k = (F.y * (F.y - G.y) + F.x * (F.x - G.x)) / N;
  T = UCPointF(G.x - G.y * k, G.y + G.x * k);
  return 1;
}

// Rounds down for negative offsets too: -7.5 becomes -8, where a plain cast would give -7.
UCPoint Floor(const UCPoint &s, const UCPointF &x) {
  return UCPoint(s.x + static_cast<int>(std::floor(x.x)), s.y + static_cast<int>(std::floor(x.y)));
}

}  // namespace

namespace QVVEC4OPERATION {

void ClearPressure(QVVStroke *stroke) {
  for (QVVCurve *c = stroke->curves.GetHead(); c; c = c->next)
    for (QVVLineScale *w = c->lineScales.GetHead(); w; w = w->next) w->scale = 1.0f;
}

void MakeDefaultPressure(QVVStroke *stroke) { ScalePressureForWholeLine(stroke, 1.0f); }

void ScalePressureForWholeLine(QVVStroke *stroke, float factor) {
  // TipAt ignores the samples while QVV_NO_LINESCALE is set and the scale without
  // QVV_SCALE_RADIUS, so both flags change along with the widths.
  stroke->type = (stroke->type & ~QVV_NO_LINESCALE) | QVV_SCALE_RADIUS;
  for (QVVCurve *c = stroke->curves.GetHead(); c; c = c->next) {
    // A curve without samples gets one at each end. Existing samples are multiplied, so two calls
    // with 0.5 leave 0.25.
    if (!c->lineScales.GetHead()) {
      c->AddLineScale(factor, 0.0f);
      c->AddLineScale(factor, 1.0f);
      continue;
    }
    for (QVVLineScale *w = c->lineScales.GetHead(); w; w = w->next) w->scale *= factor;
  }
}

// Writes a sine-shaped entry taper, a stretch of full width and an exit taper in three passes that
// share the current curve, the arc length before it (acc) and the position reached in it (t0). Old
// samples are replaced. The type is not changed, so TipAt uses the new widths only if
// QVV_SCALE_RADIUS is set.
void MakeInOutPressure(QVVStroke *stroke, float in, float out) {
  QVVCurve *c = stroke->curves.GetHead();
  if (!c) return;
  double L = 0;
  for (QVVCurve *k = c; k; k = k->next) L += k->CalcLength();
  // Tapers longer than the line shrink in proportion: 100 and 100 on a line of 100 become 50 each
  // and meet in the middle.
  if (L < static_cast<double>(in) + out) {
    const double f = L / (static_cast<double>(in) + out);
    in = static_cast<float>(in * f);
    out = static_cast<float>(out * f);
  }
  const double outStart = L - out;

  double acc = 0, len = c->CalcLength();
  float t0 = 0, phase = 0;
  c->lineScales.RemoveAll();
  // Old samples go as soon as a curve becomes current, so the passes only append, in rising t.
  auto next = [&] {
    acc += len;
    t0 = 0;
    c = c->next;
    if (!c) return;
    c->lineScales.RemoveAll();
    len = c->CalcLength();
  };
  // Each taper step is at most 32 units of arc long.
  auto steps = [](double arc) { return 1 + static_cast<int>(arc / 32); };

  if (in != 0) {
    while (c) {
      const double end = acc + len;
      float t1 = 1, p1;
      bool last = false;
      if (end >= in) {
        if (len > 0) t1 = static_cast<float>((in - acc) / len);
        // A taper that would end less than 4 units into a curve is dropped there. With in = 102
        // and a first curve of 100, that curve ends just below full width and the second starts at
        // 1.
        if (len * t1 < 4 && len > 0) break;
        // An end less than 4 units before the curve's end moves onto it: in = 98 on a curve of 100
        // gives t1 = 1.
        if (len * (1 - t1) < 4) t1 = 1;
        p1 = kHalfPi;
        last = true;
      } else {
        p1 = static_cast<float>(end / in) * kHalfPi;
      }
      const int n = steps(t1 * len);
      const float dt = t1 / n, dp = (p1 - phase) / n;
      c->AddLineScale(std::sin(phase), 0.0f);
      for (int k = 1; k < n; ++k) c->AddLineScale(std::sin(phase + k * dp), k * dt);
      c->AddLineScale(std::sin(p1), t1);
      // The next curve starts at this phase, so the width does not jump at the joint.
      phase = p1;
      if (t1 == 1)
        next();
      else
        t0 = t1;
      if (last) break;
    }
  }

  while (c) {
    float t1 = 1;
    bool last = false;
    if (out != 0 && outStart <= acc + len) {
      if (len > 0) t1 = static_cast<float>((outStart - acc) / len);
      // An exit taper starting within 4 units of the curve's start begins at that start instead.
      if (len * t1 < 4 && len > 0) {
        t0 = 0;
        break;
      }
      if (len * (1 - t1) < 4) t1 = 1;
      last = true;
    }
    // With t0 above 0, the entry taper has already left a sample of 1 at t0, which also opens the
    // full stretch.
    if (t0 == 0) c->AddLineScale(1.0f, 0.0f);
    if (!last)
      c->AddLineScale(1.0f, 1.0f);
    else if (len * (t1 - t0) >= 4)
      c->AddLineScale(1.0f, t1);
    if (t1 == 1)
      next();
    else if (last)
      t0 = t1;
    if (last) break;
  }

  if (out == 0) return;
  phase = kHalfPi;
  while (c) {
    const float span = 1 - t0;
    const int n = steps(len * span);
    const float dt = span / n;
    // The phase follows the length left after this curve. On the last curve that is 0, so the
    // stroke ends at width 0.
    const float p1 = static_cast<float>((L - (acc + len)) * kHalfPi / out);
    const float dp = (p1 - phase) / n;
    if (t0 == 0) c->AddLineScale(std::sin(phase), 0.0f);
    for (int k = 1; k < n; ++k) c->AddLineScale(std::sin(phase + k * dp), t0 + k * dt);
    c->AddLineScale(std::sin(p1), 1.0f);
    phase = p1;
    next();
  }
}

// Shapes the joint between a curve and its predecessor; the record sits on the curve that starts
// there. The first curve has no such joint, so it loses its corner and the result is null. Kind 0
// is a gentle turn or an unshaped corner, 1 a mitre, 2 a hairpin.
QVVCorner *MakeCorner(QVVCurve *curve) {
  QVVCurve *P = curve->prev;
  if (!P) {
    curve->DeleteCorner();
    return nullptr;
  }
  QVVCorner *corner = curve->AddCorner();
  const QVVStroke *s = curve->stroke;
  if (!s->penHead || !s->GetTypeFlag(QVV_CORNER_BOUND)) return corner;

  const UCPoint V = curve->vertex;
  // Both directions point into the joint, so a straight run gives a dot of -1 and a full reversal
  // 1. A control point lying on the joint has no direction, hence the fallback to the curve's
  // other end.
  const UCPointF u1 = Unit(P->control == V ? P->vertex : P->control, V);
  const UCPointF u2 = Unit(curve->control == V ? curve->GetNextPoint() : curve->control, V);
  const float dot = u1.x * u2.x + u1.y * u2.y;
  const float cross = u2.y * u1.x - u1.y * u2.x;
  // Turns under 30 degrees need no shape: from (0, 0) over (100, 0) to (200, 20) the dot is about
  // -0.98.
  if (dot < -0.866f) return corner;

  // The two samples that touch the joint, so widths must be final before this runs.
  Tip t1 = TipAt(s, P->lineScales.GetTail()), t2 = TipAt(s, curve->lineScales.GetHead());
  t1.r -= 0.0625f;
  t2.r -= 0.0625f;
  if (t1.r <= 0 || t2.r <= 0) return corner;

  UCPointF A1, A2, B1, B2;
  Outline(s, t1, u1, A1, A2);
  Outline(s, t2, u2, B1, B2);
  // Picks the outline points on the outer side of the turn. They are recorded before any
  // projection, so first and second stay on the pen's outline.
  UCPointF F = cross < 0 ? A1 : B1, G = cross < 0 ? B2 : A2;
  SetDirection(F, corner->first, corner->firstLength);
  SetDirection(G, corner->second, corner->secondLength);

  if (dot < 0.866f) {
    const QVVPenHead *h = s->penHead;
    if (h->kind != 0 || h->ratio < 1 || t1.ratio < 1 || t2.ratio < 1) ProjectOntoNormals(F, G, cross, u1, u2);
    UCPointF T;
    if (!MitreTip(F, G, false, T) || !(T.x * T.x + T.y * T.y > 0)) return corner;
    corner->kind = 1;
    SetDirection(T, corner->tip, corner->tipLength);
    return corner;
  }
  corner->kind = 2;
  SetDirection(UCPointF(u1.x + u2.x, u1.y + u2.y), corner->tip, corner->tipLength);
  // In a hairpin the edges would meet very far out or not at all, so the length is fixed from the
  // radii: 8 and 8 give 32.
  corner->tipLength = 2 * (t1.r + t2.r);
  return corner;
}

// Only corners that already exist and ends already cut are redone. Call it after changing widths,
// since both depend on them.
void RemakeCornerInStroke(QVVStroke *stroke) {
  if (stroke->GetTypeFlag(QVV_CORNER_BOUND))
    for (QVVCurve *c = stroke->curves.GetHead(); c; c = c->next)
      if (c->corner) MakeCorner(c);
  if (stroke->GetTypeFlag(QVV_HEAD_CUT)) RemakeStrokeEdge(stroke, 1);
  if (stroke->GetTypeFlag(QVV_TAIL_CUT)) RemakeStrokeEdge(stroke, 0);
}

// Slides the cut points across the end's axis until they lie on the pen outline. With a pen of 8
// and a level axis, (0, 2) moves by 6 to (0, 8) and (0, -3) by 5 to (0, -8). The stroke must have
// a curve.
void RemakeStrokeEdge(QVVStroke *stroke, int atHead) {
  QVVCurve *C = atHead ? stroke->curves.GetHead() : stroke->curves.GetTail();
  const UCPoint E = atHead ? C->vertex : stroke->tailPoint;
  const QVVLineScale *w = atHead ? C->lineScales.GetHead() : C->lineScales.GetTail();
  UCPoint *cut = atHead ? stroke->headCutPoints : stroke->tailCutPoints;
  const uint32_t flag = atHead ? QVV_HEAD_CUT : QVV_TAIL_CUT;
  UCPoint C1(0, 0), C2(0, 0);
  if (stroke->GetTypeFlag(flag)) {
    C1 = cut[0];
    C2 = cut[1];
  }
  const QVLinearLine axis(C->control, E);
  // A control point on the end itself gives no axis, so points and flag stay as they are.
  if (!axis.IsValid()) return;
  const UCPointF U = axis.UnitVector();
  UCPointF Q1, Q2;
  Outline(stroke, TipAt(stroke, w), U, Q1, Q2);
  const float s1 = U.y * Q1.x - U.x * Q1.y;
  const float s2 = U.x * Q2.y - U.y * Q2.x;
  const float k1 = static_cast<float>(s1 - std::fabs(axis.DistFromLine(C1)));
  const float k2 = static_cast<float>(s2 - std::fabs(axis.DistFromLine(C2)));
  cut[0] = UCPoint(C1.x + static_cast<int>(k1 * U.y), C1.y - static_cast<int>(k1 * U.x));
  cut[1] = UCPoint(C2.x - static_cast<int>(k2 * U.y), C2.y + static_cast<int>(k2 * U.x));
  stroke->SetTypeFlag(flag, 1);
}

// Treats the meeting of tail and head as a corner, which MakeCorner cannot do because the first
// curve has no predecessor. The tail is taken to lie on the head vertex, and the head's width
// serves both ends. A turn under 30 degrees leaves the stroke unchanged.
void SharpenClosedStrokeEdge(QVVStroke *stroke) {
  QVVCurve *first = stroke->curves.GetHead(), *last = stroke->curves.GetTail();
  float r = stroke->penRadius;
  if (stroke->GetTypeFlag(QVV_SCALE_RADIUS) && first->lineScales.GetHead()) r *= first->lineScales.GetHead()->scale;
  r -= 0.0625f;
  const UCPoint S = first->vertex;
  const UCPointF uT = Unit(last->vertex, S), uH = Unit(first->GetNextPoint(), S);
  const float dot = uT.x * uH.x + uT.y * uH.y;
  if (dot < -0.866f) return;
  const float cross = uH.y * uT.x - uT.y * uH.x;
  UCPointF T1, T2, H1, H2;
  stroke->penHead->CalcFarestPoint(r, uT, 0, 1, 0, T1, T2);
  stroke->penHead->CalcFarestPoint(r, uH, 0, 1, 0, H1, H2);
  if (dot < 0.866f) {
    UCPointF F = cross < 0 ? T1 : H1, G = cross < 0 ? H2 : T2;
    if (stroke->penHead->kind != 0) ProjectOntoNormals(F, G, cross, uT, uH);
    UCPointF T;
    if (!MitreTip(F, G, true, T)) return;
    // Both ends share the mitre tip so that they close without a notch: a square starting at (0,
    // 0) with a radius of 8 gets (-8, -8) in both.
    const UCPoint tip = Floor(S, T);
    if (cross < 0) {
      stroke->SetHeadCutPoint(Floor(S, H1), tip);
      stroke->SetTailCutPoint(tip, Floor(S, T2));
    } else {
      stroke->SetHeadCutPoint(tip, Floor(S, H2));
      stroke->SetTailCutPoint(Floor(S, T1), tip);
    }
  } else {
    // The same fixed reach as a hairpin in MakeCorner, 2 * (r + r). The head alone is extended,
    // and the tail borrows the head's point on its outer side.
    const float c = 4 * r;
    if (cross < 0) {
      stroke->SetHeadCutPoint(Floor(S, H1), Floor(S, UCPointF(H2.x + c * uH.x, H2.y + c * uH.y)));
      stroke->SetTailCutPoint(Floor(S, H1), Floor(S, T2));
    } else {
      stroke->SetHeadCutPoint(Floor(S, UCPointF(H1.x + c * uH.x, H1.y + c * uH.y)), Floor(S, H2));
      stroke->SetTailCutPoint(Floor(S, T1), Floor(S, H2));
    }
  }
  stroke->SetTypeFlag(QVV_HEAD_CUT | QVV_TAIL_CUT, 1);
}

}  // namespace QVVEC4OPERATION
