// Sampled curve fitting: control samples become a chain of quadratic curves joined halfway between
// them, sharp control samples become corners, and width samples come from the pressure keys.
#include <cmath>

#include "core/vector/qvlinesegment.h"
#include "core/vector/qvmath.h"
#include "core/vector/qvvec4operation.h"
#include "core/vector/qvvec4sampling.h"

namespace {

UCPoint Pos(const QVVec4Sampling::Sample &s) { return UCPoint(s.x, s.y); }

// The shift rounds down, so 3 and 4 give 3, while -3 and 0 give -2.
UCPoint Mid(const UCPoint &a, const UCPoint &b) { return UCPoint((a.x + b.x) >> 1, (a.y + b.y) >> 1); }

// Leaves tailPoint alone, so a caller that deletes the last curve must set the new end itself.
void DeleteCurve(QVVCurve *c) {
  QVVStroke *s = c->stroke;
  s->curves.Unlink(c);
  s->curves.GetPool()->Delete(c);
}

}  // namespace

// Works on a sliding window: while the line runs straight enough, two samples wait, and each new
// one completes a triple that yields one curve. That curve starts at m_anchor, bends toward the
// oldest waiting sample and ends halfway to the next. A sample of type 2 also flushes whatever
// still waits.
void QVVec4Sampling::CurveSampling(Sample s) {
  QVVec4SampleRing<256> &w = m_buffer->window;
  const int last = s.type == 2;
  const Sample *newest = w.Count() ? w.Get(w.end - 1) : nullptr;
  // A repeated position adds nothing to the window, but a closing sample must still go on to the
  // flush below.
  if (newest && newest->x == s.x && newest->y == s.y) {
    if (!last) return;
  } else {
    w.Push(s);
  }
  ClearConnectCurve();
  const int n = w.Count();
  if (last ? n == 0 : n <= 1) return;
  Sample L[3];
  // Copies, because the Drop calls below move the window while the later cases still index by the
  // original order.
  for (int i = 0; i < n && i < 3; ++i) L[i] = *w.Get(w.first + i);
  int left = n;
  bool started = false, corner = false;
  if (L[0].type == 1) {
    m_anchor = L[0];
    m_current = Pos(L[0]);
    w.Drop(1);
    --left;
    started = true;
  }
  // The oldest waiting sample is itself a corner, so the curve runs straight into it and the next
  // curve, which starts there, gets the joint through m_cornerPending.
  if (!started && n >= 2 && IsSharpCorner(m_anchor, L[0], L[1])) {
    CreateBezierCurve(m_anchor, nullptr, L[0], 1);
    m_anchor = L[0];
    m_current = Pos(L[0]);
    m_cornerPending = 1;
    w.Drop(1);
    --left;
    corner = true;
  }
  if (!last && n <= 2) return;
  if (left == 0) return;
  if (n == 3) {
    if (IsSharpCorner(L[0], L[1], L[2])) {
      if (!started && !corner) {
        // The anchor still lies before L[0], so L[0] bends this curve into the corner at L[1]. In
        // the other case the anchor already is L[0] and a straight piece is enough.
        CreateBezierCurve(m_anchor, &L[0], L[1], 1);
        w.Drop(2);
        left -= 2;
      } else {
        CreateBezierCurve(L[0], nullptr, L[1], 1);
        w.Drop(1);
        --left;
      }
      m_anchor = L[1];
      m_current = Pos(L[1]);
      m_cornerPending = 1;
    } else if (!started && !corner) {
      // Ending halfway lets neighbouring curves share a tangent: with samples at (10,0) and (20,0)
      // the curve ends at (15,0), and the next one starts there with (20,0) as its control. The
      // averaged length keeps the width lookup in step with that point.
      Sample M = L[1];
      const UCPoint m = Mid(Pos(L[0]), Pos(L[1]));
      M.x = m.x;
      M.y = m.y;
      M.length = (L[0].length + L[1].length) * 0.5f;
      CreateBezierCurve(m_anchor, &L[0], M, 0);
      MakeConnectLine(M, L[1]);
      m_anchor = M;
      m_current = Pos(L[1]);
      w.Drop(1);
      --left;
    }
  }
  if (!last) return;
  // With three samples one was used above, so the last two are control and end. With only two and
  // none used, L[0] is the control and L[1] the end.
  if (left == 2) {
    const Sample &end = n == 3 ? L[2] : L[1];
    CreateBezierCurve(m_anchor, n == 3 ? &L[1] : &L[0], end, 1);
    m_anchor = end;
    w.Drop(2);
  } else if (left == 1) {
    CreateBezierCurve(m_anchor, nullptr, L[n - 1], 1);
    m_anchor = L[n - 1];
    w.Drop(1);
  }
}

// Joins the samples by straight curves without smoothing. The window keeps the last two samples,
// so a third is there just long enough to test the middle one for a corner.
void QVVec4Sampling::NotSampling(Sample s) {
  QVVec4SampleRing<256> &w = m_buffer->window;
  if (s.type == 1) {
    w.Push(s);
    m_anchor = s;
    m_current = Pos(s);
    return;
  }
  if (s.x == m_anchor.x && s.y == m_anchor.y) return;
  w.Push(s);
  const int n = w.Count();
  const int closed = s.type == 2 ? 1 : 0;
  Sample L[3];
  for (int i = 0; i < n && i < 3; ++i) L[i] = *w.Get(w.first + i);
  if (n == 3) {
    // Must be settled before CreateBezierCurve below, because the joint belongs to the curve that
    // leaves L[1].
    m_cornerPending = IsSharpCorner(L[0], L[1], L[2]);
    w.Drop(1);
  }
  if (n < 2) return;
  const int k = n > 3 ? 2 : n - 1;
  CreateBezierCurve(L[k - 1], nullptr, L[k], closed);
  m_anchor = L[k];
  m_current = Pos(L[k]);
}

// Decides whether the path a-b-c breaks at b. Type 5 forces a corner, and so does b coinciding
// with a or c, where no direction exists.
int QVVec4Sampling::IsSharpCorner(const Sample &a, const Sample &b, const Sample &c) const {
  if (b.type == 5) return 1;
  const double d1x = static_cast<double>(b.x) - a.x, d1y = static_cast<double>(b.y) - a.y;
  const double d2x = static_cast<double>(c.x) - b.x, d2y = static_cast<double>(c.y) - b.y;
  const double q1 = d1x * d1x + d1y * d1y, q2 = d2x * d2x + d2y * d2y;
  if (q1 == 0 || q2 == 0) return 1;
  const float l1 = static_cast<float>(std::sqrt(q1)), l2 = static_cast<float>(std::sqrt(q2));
  const float s = l1 + l2;
  // Short arms must run straighter to pass as smooth: below a total of 30 the cosine must exceed
  // 0.8, about 37 degrees of turn, while from 1000 on 0.4 will do, about 66 degrees.
  const float threshold = s < 30 ? 0.8f : s < 100 ? 0.7f : s < 300 ? 0.6f : s < 1000 ? 0.5f : 0.4f;
  const float cosine = static_cast<float>(d2x / l2) * static_cast<float>(d1x / l1) +
                       static_cast<float>(d2y / l2) * static_cast<float>(d1y / l1);
  if (cosine > threshold) return 0;
  if (cosine < 0) return 1;
  const double d3x = static_cast<double>(c.x) - a.x, d3y = static_cast<double>(c.y) - a.y;
  const double q3 = d3x * d3x + d3y * d3y;
  if (q3 == 0) return 1;
  const float l3 = static_cast<float>(std::sqrt(q3));
  if (s > 2 * l3) return 1;
  // The cross product over l3 is the distance of b from the chord a-c. For (0,0), (10,0), (16,8)
  // the cosine is 0.6 and the distance 80 / 17.9, about 4.5, so the bend is smooth only if the
  // tolerance is larger.
  return std::fabs(d3x * d1y - d3y * d1x) < m_cornerTolerance * l3 ? 0 : 1;
}

void QVVec4Sampling::CreateBezierCurve(const Sample &start, const Sample *middle, const Sample &end, int closed) {
  // Returning here keeps m_cornerPending set, so the joint passes to the next curve that has a
  // length.
  if (start.x == end.x && start.y == end.y) return;
  const UCPoint P0 = Pos(start), P2 = Pos(end);
  const UCPoint C = middle ? Pos(*middle) : Mid(P0, P2);
  QVVStroke *stroke = m_sampled;
  QVVCurve *curve = stroke->AddCurve(P0, C);
  // A curve stores only its vertex and control, so the end must be in place before the tail box is
  // computed.
  stroke->tailPoint = P2;
  if (KeepsWidth()) {
    if (middle) {
      QVBezier seg(P0, C, P2);
      SetCurvePres(&seg, curve, start.length, end.length, 1);
    } else {
      QVLinearLine seg(P0, P2);
      SetCurvePres(&seg, curve, start.length, end.length, 1);
    }
  }
  if (m_cornerPending) {
    if (m_cornerShaping) {
      if (m_shortCorner) {
        // The previous curve was a short closing one, and its mark makes the joint at its far end
        // kind 3 as well.
        m_shortCorner = 0;
        curve->AddCorner()->kind = 3;
      } else if (closed && QVMATH::PointSquareDist(P2, P0) < static_cast<int64_t>(m_endLength) * m_endLength) {
        m_shortCorner = 1;
        curve->AddCorner()->kind = 3;
      } else {
        QVVEC4OPERATION::MakeCorner(curve);
      }
    } else {
      curve->AddCorner();
    }
    m_cornerPending = 0;
  }
  const UCRect tail = stroke->RecalcTailRect();
  m_curveRect.UnionRect(&tail);

  if (!KeepsWidth() || curve->lineScales.GetCount() < 2) return;
  // A width change faster than the curve advances becomes a joint with its own stamp.
  const float chord = P0 == P2 ? 0.0f : static_cast<float>(QVMATH::PointDist(P0, P2));
  const float R = stroke->penRadius;
  float best = -1, tStep = 0;
  int rising = 0;
  // Looks for the largest width jump that outruns the curve. With radius 10, chord 20 and scales
  // 0.2 to 0.9 over a quarter of t, the curve advances 5 while the radius grows 7, so it counts.
  // The split goes to the wider of the two samples.
  for (QVVLineScale *w1 = curve->lineScales.GetHead(); w1->next; w1 = w1->next) {
    const QVVLineScale *w2 = w1->next;
    const float dp = std::fabs(w2->scale - w1->scale), dt = w2->t - w1->t;
    if (!(dt * chord < R * dp) || !(dp > best)) continue;
    best = dp;
    rising = w2->scale > w1->scale;
    tStep = rising ? w2->t : w1->t;
  }
  if (best < 0) return;
  // Too short to split: the whole curve takes the width after a rise or before a fall, and the
  // jump moves to its vertex.
  if (chord < 16) {
    const float v = rising ? curve->lineScales.GetTail()->scale : curve->lineScales.GetHead()->scale;
    for (QVVLineScale *w = curve->lineScales.GetHead(); w; w = w->next) w->scale = v;
    if (curve->prev) curve->AddCorner();
  } else if (tStep * chord < 4) {
    if (rising) curve->lineScales.GetHead()->scale = curve->lineScales.GetHead()->next->scale;
    if (curve->prev) curve->AddCorner();
  } else {
    // Keeps the second part at least about 4 units long and tStep below 1, since DivideCurve
    // divides by 1 - t. A chord of 40 with tStep 1 is split at 0.9. DivideCurve also deletes the
    // curve, so only the two parts may be used afterwards.
    if ((1 - tStep) * chord < 4) tStep = 1 - 4 / chord;
    QVVCurve *first, *second;
    QVVEC4OPERATION::DivideCurve(curve, tStep, first, second);
    second->AddCorner();
    stroke->RecalcRect();
  }
}

// Turns the pressure keys between path lengths L0 and L1 into width samples with t from 0 to 1.
// Keys inside are projected onto the segment. With fewer than two keys the curve gets no samples.
void QVVec4Sampling::SetCurvePres(QVLineSegment *segment, QVVCurve *curve, float L0, float L1, int consume) {
  if (m_keyList.GetCount() < 2) return;
  auto tOf = [&](const SampleNode *n) { return segment->CalcParamTSurely(Pos(n->sample)); };
  auto add = [&](const Sample &s, float t) { curve->AddLineScale(s.pressure, t, s.angle, s.ratio); };
  auto interpolate = [&](const Sample &a, const Sample &b, float L, float t) {
    const float u = (L - a.length) / (b.length - a.length);
    const float angle = m_interpolateAngle ? QVVEC4OPERATION::CalcDirectionBetweenTwo(a.angle, b.angle, u) : 0.0f;
    const float ratio = m_interpolateRatio ? a.ratio + u * (b.ratio - a.ratio) : 1.0f;
    curve->AddLineScale(a.pressure + u * (b.pressure - a.pressure), t, angle, ratio);
  };
  auto endAtOne = [&] { curve->lineScales.GetTail()->t = 1.0f; };

  SampleNode *remembered = nullptr;
  bool opening = true;
  for (SampleNode *an = m_keyList.GetHead(); an && an->next; an = an->next) {
    const Sample &a = an->sample, &b = an->next->sample;
    if (opening) {
      if (L0 == a.length) {
        add(a, 0);
        if (L1 <= L0) {
          curve->AddLineScale(a.pressure > b.pressure ? a.pressure : b.pressure, 1, a.angle, a.ratio);
          break;
        }
        add(b, tOf(an->next));
        opening = false;
        if (L1 == b.length) {
          endAtOne();
          break;
        }
      } else if (a.length < L0 && L0 < b.length) {
        // The curve starts between two keys: with pressure 0.4 at length 10 and 0.8 at length 20,
        // an L0 of 15 gives 0.6 at t 0.
        interpolate(a, b, L0, 0);
        add(b, tOf(an->next));
        opening = false;
        if (L1 == b.length) {
          endAtOne();
          break;
        }
      } else if (a.length > L0) {
        // The curve starts before the first key, so that key's width holds throughout.
        add(a, 0);
        add(a, 1);
        break;
      } else {
        remembered = an->next;
      }
    } else {
      if (L1 == b.length) {
        add(b, 1);
        break;
      }
      if (a.length < L1 && L1 < b.length) {
        interpolate(a, b, L1, 1);
        break;
      }
      // Keys past the curve's end belong to the next curve.
      if (L1 <= a.length) break;
      add(b, tOf(an->next));
      remembered = an->next;
    }
  }
  // The remembered key stays at the head because the next curve may start between it and its
  // follower. Connecting pieces pass 0, as the final curve over the same stretch still needs these
  // keys.
  if (consume && remembered) {
    while (m_keyList.GetHead() != remembered) {
      SampleNode *n = m_keyList.GetHead();
      m_keyList.Unlink(n);
      m_buffer->nodes.Delete(n);
    }
  }
}

// The connecting piece is provisional and goes when the next sample arrives. Its box must join the
// erase area before it is emptied.
void QVVec4Sampling::ClearConnectCurve() {
  if (!m_connect) return;
  m_eraseRect.UnionRect(&m_connect->bound);
  m_connect->DeleteAllCurve();
  m_connect->bound.SetRectEmpty();
  m_connect->maxHalfLineWidth = 0;
}

void QVVec4Sampling::MakeConnectLine(const Sample &a, const Sample &b) {
  if (!m_connect) return;
  ClearConnectCurve();
  if (a.x == b.x && a.y == b.y) return;
  QVVCurve *c = m_connect->AddCurve(Pos(a), Mid(Pos(a), Pos(b)));
  m_connect->tailPoint = Pos(b);
  if (KeepsWidth()) {
    QVLinearLine seg(Pos(a), Pos(b));
    SetCurvePres(&seg, c, a.length, b.length, 0);
  }
  const UCRect r = m_connect->RecalcTailRect();
  m_eraseRect.UnionRect(&r);
}

void QVVec4Sampling::MakeConnectCurve(const Sample &a, const Sample &b, const Sample &c) {
  if (!m_connect) return;
  ClearConnectCurve();
  if (a.x == c.x && a.y == c.y) return;
  QVVCurve *k = m_connect->AddCurve(Pos(a), Pos(b));
  m_connect->tailPoint = Pos(c);
  if (KeepsWidth()) {
    QVBezier seg(Pos(a), Pos(b), Pos(c));
    SetCurvePres(&seg, k, a.length, c.length, 0);
  }
  const UCRect r = m_connect->RecalcTailRect();
  m_eraseRect.UnionRect(&r);
}

// Trims the stroke's end back to a corner or to a width that swallows the end. The search stops
// before the first curve, so a stroke of one curve is left as it is and the cut never empties the
// stroke.
void QVVec4Sampling::ModifyEndShape() {
  QVVStroke *stroke = m_sampled;
  if (!stroke || !stroke->curves.GetHead()) return;
  const float R = stroke->penRadius;
  const int scaled = stroke->GetTypeFlag(QVV_SCALE_RADIUS);
  const QVVLineScale *lastScale = stroke->curves.GetTail()->lineScales.GetTail();
  const float endScale = scaled && lastScale ? lastScale->scale : 1.0f;
  const UCPoint E = stroke->tailPoint;
  float sum = 0;
  QVVCurve *cut = nullptr;
  float cutT = 0;
  for (QVVCurve *c = stroke->curves.GetTail(); c && c->prev; c = c->prev) {
    const float D = static_cast<float>(QVMATH::PointDist(E, c->vertex));
    if (scaled && c->lineScales.GetCount() >= 2) {
      const float reach = static_cast<float>(m_endLength);
      for (QVVLineScale *w = c->lineScales.GetHead(); w->next; w = w->next) {
        const float d = sum + D * (1 - w->t);
        // A wider sample hides the end when its extra radius exceeds its distance: radius 10 with
        // scales 0.9 and 0.2 covers 7 units, so a sample 5 away qualifies.
        if (d < reach && (w->scale - endScale) * R > d) {
          cut = c;
          cutT = w->t;
          break;
        }
      }
    }
    sum += D;
    if (sum > m_endLength) break;
    if (c->corner) {
      cut = c;
      cutT = 0;
    }
  }
  if (!cut) return;

  UCRect box(E.x, E.y, E.x + 1, E.y + 1);
  for (QVVCurve *c = stroke->curves.GetTail(); c;) {
    QVVCurve *prev = c->prev;
    if (c != cut) {
      box.UnionPoint(c->vertex);
      // Moves the end first, so that the curve before still ends where this one began.
      stroke->tailPoint = c->vertex;
      DeleteCurve(c);
      c = prev;
      continue;
    }
    const UCPoint P = c->GetPointFromT(cutT);
    box.UnionPoint(P);
    // A remainder under 4 units is dropped whole, and a cut that close to the present end just
    // moves the end.
    if (cutT == 0 || QVMATH::PointSquareDist(P, c->vertex) < 16) {
      stroke->tailPoint = P;
      DeleteCurve(c);
      // The stroke keeps its first curve even when that has no length.
      if (prev && prev->vertex == P && prev->prev) DeleteCurve(prev);
    } else if (QVMATH::PointSquareDist(P, stroke->tailPoint) < 16) {
      stroke->tailPoint = P;
    } else {
      QVVCurve *first, *second;
      QVVEC4OPERATION::DivideCurve(c, cutT, first, second);
      DeleteCurve(second);
      stroke->tailPoint = P;
    }
    break;
  }
  if (stroke->curves.GetHead()) {
    const UCRect tail = stroke->RecalcTailRect();
    m_curveRect.UnionRect(&tail);
  }
  float r = R;
  // Pen heads other than kind 0 get a wider margin: a radius of 8 becomes 12, and the box grows by
  // 13.
  if (stroke->penHead && stroke->penHead->kind != 0) r *= 1.5f;
  box.InflateRect(static_cast<int>(r) + 1, static_cast<int>(r) + 1);
  m_curveRect.UnionRect(&box);
}
