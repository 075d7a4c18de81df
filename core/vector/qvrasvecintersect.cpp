/*
 * Answers containment questions about stroke geometry and finds the spots where strokes can be
 * cut. An area setter fills bound in stroke units, plus a locked mask and its scale when the area
 * is an image. The point test checks bound first and then the mask bit; the curve and stroke tests
 * build on it, and so does the border search, which samples along a curve and passes the inside
 * state on to the next one. With no area set, the containment tests answer 1 while the border
 * search finds nothing. Crossings with other strokes are computed without consulting the area.
 */
#include "core/vector/qvrasvecintersect.h"

#include <cmath>

#include "core/vector/qvlinesegment.h"
#include "core/vector/qvvec4operation.h"

namespace {

// Neighbours by chain code: 0 +x, then counter-clockwise on screen (y grows downwards).
const int kCode[8][2] = {{1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1}};

// Reduces the step to its signs first, so a distance of any length maps to one of eight
// directions: (5, -3) becomes (1, -1), code 1.
int CodeOf(int dx, int dy) {
  dx = dx > 0 ? 1 : dx < 0 ? -1 : 0;
  dy = dy > 0 ? 1 : dy < 0 ? -1 : 0;
  for (int c = 0; c < 8; ++c)
    if (kCode[c][0] == dx && kCode[c][1] == dy) return c;
  // Reached for a zero step, which matches no entry; callers then get direction +x.
  return 0;
}

// Length in stroke units, from which callers derive their sample count.
double ChordOrLength(QVVCurve *curve, int straight) {
  const UCPoint s = curve->GetVertexPoint(), e = curve->GetNextPoint();
  if (straight) return QVLinearLine(s, e).Length();
  return QVBezier(s, curve->GetControlPoint(), e).CalcLengthFast();
}

}  // namespace

QVRasVecIntersect::QVRasVecIntersect(const QVRasVecIntersect &src) { *this = src; }

QVRasVecIntersect &QVRasVecIntersect::operator=(const QVRasVecIntersect &src) {
  if (this == &src) return *this;
  // The old lock is released while areaMask still names the mask it was taken on.
  maskLock.Unlock();
  areaMask = src.areaMask;
  byMask = src.byMask;
  bound = src.bound;
  maskRect = src.maskRect;
  hasArea = src.hasArea;
  scale = src.scale;
  invScale = src.invScale;
  offset = src.offset;
  // Each copy holds its own read lock on the mask.
  if (areaMask && byMask) maskLock.Lock(areaMask, 0);
  return *this;
}

// Scale 1 and offset 0 make the sampling in IntersectCurve count in stroke units, since there are
// no mask pixels to follow.
void QVRasVecIntersect::SetIntersectAreaByVecRect(const UCRect &rect) {
  maskLock.Unlock();
  areaMask = nullptr;
  byMask = 0;
  scale = invScale = 1.0;
  offset = UCPoint(0, 0);
  bound = rect;
  maskRect = UCRect(0, 0, 0, 0);
  hasArea = 1;
}

void QVRasVecIntersect::ClearIntersectArea() {
  SetIntersectAreaByVecRect(UCRect(0, 0, 0, 0));
  // Must follow the call above, which sets hasArea to 1.
  hasArea = 0;
}

void QVRasVecIntersect::SetIntersectAreaByOffscr(UCVOffscreen *mask, double resolution, const UCRect *clip,
                                                 const UCPoint *at) {
  maskLock.Unlock();
  areaMask = mask;
  byMask = 1;
  maskLock.Lock(mask, 0);
  // Stroke units per mask pixel, at 16 units per layer pixel: a 600 dpi layer with a 300 dpi mask
  // gives 32.
  scale = resolution * 16 / mask->GetResolution();
  invScale = 1 / scale;
  offset = UCPoint(0, 0);
  // SetOffset multiplies by scale, and bound below is derived from the offset, so this step has to
  // stay between the two.
  if (at) SetOffset(*at);
  tagRECT extent{0, 0, 0, 0};
  mask->GetExtentBlock(extent);
  maskRect = UCRect(extent.left, extent.top, extent.right, extent.bottom);
  if (clip) maskRect.IntersectRect(clip);
  bound = RectOffscrToVector(maskRect);
  hasArea = 1;
}

void QVRasVecIntersect::SetOffset(const UCPoint &o) {
  offset = UCPoint(int(std::floor(o.x * scale)), int(std::floor(o.y * scale)));
}

UCPoint QVRasVecIntersect::PosOffscrToVector(const UCPoint &q) const {
  return UCPoint(int(std::floor(q.x * scale)) + offset.x, int(std::floor(q.y * scale)) + offset.y);
}

// Floor rather than truncation keeps pixels equally wide across zero: with scale 32 and offset 0,
// x = -1 belongs to pixel -1, where truncation would put it in pixel 0.
UCPoint QVRasVecIntersect::PosVectorToOffscr(const UCPoint &p) const {
  return UCPoint(int(std::floor((p.x - offset.x) * invScale)), int(std::floor((p.y - offset.y) * invScale)));
}

UCRect QVRasVecIntersect::RectVectorToOffscr(const UCRect &r) const {
  const UCPoint a = PosVectorToOffscr(UCPoint(r.left, r.top)), b = PosVectorToOffscr(UCPoint(r.right, r.bottom));
  return UCRect(a.x, a.y, b.x, b.y);
}

UCRect QVRasVecIntersect::RectOffscrToVector(const UCRect &r) const {
  const UCPoint a = PosOffscrToVector(UCPoint(r.left, r.top)), b = PosOffscrToVector(UCPoint(r.right, r.bottom));
  return UCRect(a.x, a.y, b.x, b.y);
}

// The leftmost pixel of a byte is its high bit: x = 10 tests 0x80 >> 2 = 0x20. A null or empty
// span counts as outside.
int QVRasVecIntersect::MaskPixel(int x, int y) {
  int count = 0;
  const unsigned char *p = areaMask->GetSpan(x, y, count);
  return p && count > 0 && (*p & (0x80 >> (x & 7))) ? 1 : 0;
}

int QVRasVecIntersect::IsPointInArea(const UCPoint &p) {
  if (!hasArea) return 1;
  // Also keeps mask reads within the clipped part of the image, because bound was made from
  // maskRect.
  if (!bound.PtInRect(p)) return 0;
  if (!byMask) return 1;
  const UCPoint q = PosVectorToOffscr(p);
  return MaskPixel(q.x, q.y);
}

UCRect QVRasVecIntersect::CurveBox(QVVCurve *curve, int straight) const {
  const UCPoint s = curve->GetVertexPoint(), e = curve->GetNextPoint();
  // The extra 1 gives a horizontal or vertical line a box that is not empty.
  UCRect box(std::min(s.x, e.x), std::min(s.y, e.y), std::max(s.x, e.x) + 1, std::max(s.y, e.y) + 1);
  if (!straight) {
    const UCPoint c = curve->GetControlPoint();
    // A quadratic curve stays within the triangle of its two ends and control point, so adding
    // that point makes the box cover the curve without solving for its extremes.
    box.UnionRect(UCRect(c.x, c.y, c.x + 1, c.y + 1));
  }
  return box;
}

int QVRasVecIntersect::IsCurveInArea(QVVCurve *curve, int whole) {
  if (!hasArea) return 1;
  const int straight = curve->GetStroke()->GetTypeFlag(QVV_STRAIGHT);
  const UCRect box = CurveBox(curve, straight);
  if (!box.IsIntersectRect(&bound)) return 0;
  const UCPoint s = curve->GetVertexPoint(), e = curve->GetNextPoint(), c = curve->GetControlPoint();
  // The ends settle many cases cheaply. Past this loop both ends are inside when whole is 1, and
  // both are outside when it is 0; the code below relies on that.
  for (const UCPoint &p : {s, e}) {
    const int in = IsPointInArea(p);
    if (whole && !in) return 0;
    if (!whole && in) return 1;
  }
  if (byMask) {
    // About one sample per mask pixel: 320 units at scale 32 give n = 10, tested at t = 0.1 to
    // 0.9. With n of 1 or less the ends alone decide.
    const int n = int(ChordOrLength(curve, straight) * invScale);
    const QVLinearLine line(s, e);
    const QVBezier bz(s, c, e);
    for (int k = 1; k < n; ++k) {
      const float t = float(k) / float(n);
      const int in = IsPointInArea(straight ? line.GetPoint(t) : bz.GetPoint(t));
      if (whole && !in) return 0;
      if (!whole && in) return 1;
    }
    return whole;
  }
  if (straight) {
    UCPoint pts[2];
    // A rectangle is convex, so two inside ends mean the whole line is inside; otherwise the line
    // has to cross a side.
    return whole ? 1 : QVLinearLine(s, e).CrossWithRect(bound, pts) > 0;
  }
  UCTArray<QVLineSegment::CROSS_POINT> crossings;
  // With the ends and the control point inside, the convex rectangle holds the whole curve. A
  // control point outside proves nothing, so the crossings are counted instead.
  if (whole && IsPointInArea(c)) return 1;
  QVBezier(s, c, e).CrossWithRect(bound, crossings);
  return whole ? crossings.GetSize() == 0 : crossings.GetSize() > 0;
}

// The first curve that contradicts whole, or satisfies a partial test, ends the loop. A stroke
// without curves that passes the bound test returns whole.
int QVRasVecIntersect::IsStrokeInArea(QVVStroke *stroke, int whole) {
  if (!hasArea) return 1;
  if (!stroke->GetBound().IsIntersectRect(&bound)) return 0;
  for (QVVCurve *c = stroke->GetCurve().GetHead(); c; c = c->Next()) {
    const int in = IsCurveInArea(c, whole);
    if (whole && !in) return 0;
    if (!whole && in) return 1;
  }
  return whole;
}

int QVRasVecIntersect::SelectStroke(QVVec4Search *search, int whole) {
  QVVStrokeIterator it;
  int any = 0;
  // The search narrows the candidates to those near bound; the exact test follows for each.
  for (int more = it.BeginSearch(search, bound); more; more = it.NextStroke()) {
    QVVStroke *s = it.GetStroke();
    if (IsStrokeInArea(s, whole)) {
      s->SetTypeFlag(QVV_SELECTED, 1);
      any = 1;
    }
  }
  return any;
}

int QVRasVecIntersect::IntersectStroke(QVVStroke *stroke, UCTArray<LINE_INTERSECT> &out, int &inside, int withEdge) {
  if (!hasArea) return 0;
  // A stroke beyond bound is still walked when inside is 1, because the change to outside has yet
  // to be recorded.
  if (!stroke->GetBound().IsIntersectRect(&bound) && !inside) return 0;
  int any = 0;
  const int straight = stroke->GetTypeFlag(QVV_STRAIGHT);
  for (QVVCurve *c = stroke->GetCurve().GetHead(); c; c = c->Next())
    any |= IntersectCurve(c, straight, out, inside, withEdge);
  return any;
}

// Walks the curve in equal steps of t and records a crossing where the area test differs from
// inside. The recorded t is the first sample in the new state, so it lies up to one step past the
// true border. Samples run from 0 to just below 1; the end point is left to the next curve's first
// sample.
int QVRasVecIntersect::IntersectCurve(QVVCurve *curve, int straight, UCTArray<LINE_INTERSECT> &out, int &inside,
                                      int withEdge) {
  if (!hasArea) return 0;
  const UCRect box = CurveBox(curve, straight);
  if (!box.IsIntersectRect(&bound) && !inside) return 0;
  int n;
  // A curve strictly inside a rectangle cannot cross it, so one sample at t = 0 is enough to bring
  // inside up to date. Otherwise there are two samples per mask pixel, or per stroke unit for a
  // rectangle.
  if (!byMask && box.left > bound.left && box.top > bound.top && box.right < bound.right && box.bottom < bound.bottom)
    n = 1;
  else
    n = int(2 * ChordOrLength(curve, straight) * invScale);
  // A curve too short for a sample leaves inside unchanged for the next one.
  if (n <= 0) return 0;
  const float step = 1.0f / float(n);
  const UCPoint s = curve->GetVertexPoint(), e = curve->GetNextPoint();
  const QVLinearLine line(s, e);
  const QVBezier bz(s, curve->GetControlPoint(), e);
  UCPoint prev(0, 0);
  int any = 0;
  float t = 0;
  for (int c = 0; c < n;) {
    const UCPoint p = straight ? line.GetPoint(t) : bz.GetPoint(t);
    const int in = IsPointInArea(p);
    if (in == inside) {
      c += 1;
      t += step;
    } else {
      LINE_INTERSECT r{};
      r.kind = in ? 0 : 1;
      r.curve = curve;
      r.t = t;
      if (withEdge) {
        if (byMask) {
          // The arguments are swapped on leaving, so the inside point comes first in both cases.
          TraceSeveralPixel(in ? p : prev, in ? prev : p, 10, r.edgeFrom, r.edgeTo);
        } else {
          const int x = p.x, y = p.y;
          // Picks the nearest side; on a tie the earlier of left, right, top, bottom wins.
          int side = 0, best = std::abs(x - bound.left);
          const int d[4] = {best, std::abs(x - bound.right), std::abs(y - bound.top), std::abs(y - bound.bottom)};
          for (int k = 1; k < 4; ++k)
            if (d[k] < best) best = d[k], side = k;
          // Edge directions run counter-clockwise on screen: down the left side, right along the
          // bottom, up the right side, left along the top. At (100, 50) on the left side the edge
          // goes from (100, 40) to (100, 60).
          static const int from[4][2] = {{0, -10}, {0, 10}, {10, 0}, {-10, 0}};
          r.edgeFrom = UCPoint(x + from[side][0], y + from[side][1]);
          r.edgeTo = UCPoint(x - from[side][0], y - from[side][1]);
        }
      }
      out.Add(r);
      any = 1;
      inside = in;
      // Skipping four steps keeps a ragged border from giving several crossings in a row: with n =
      // 100, a crossing at t = 0.30 is followed by a sample at 0.34.
      c += 4;
      t += 4 * step;
    }
    prev = p;
  }
  return any;
}

// Follows the mask border both ways from the inside pixel and returns the two points reached,
// which give the local edge direction. The first walk keeps the outside on its left, the second on
// its right. On a left border, first ends up above and second below, the same orientation as the
// rectangle case.
void QVRasVecIntersect::TraceSeveralPixel(const UCPoint &in, const UCPoint &out, int steps, UCPoint &first,
                                          UCPoint &second) {
  const UCPoint a = PosVectorToOffscr(in), b = PosVectorToOffscr(out);
  const int d = CodeOf(a.x - b.x, a.y - b.y);
  for (int walk = 0; walk < 2; ++walk) {
    const int turn = walk == 0 ? 2 : -2;
    // Walks use the four even codes, so a diagonal start is rounded up for one walk and down for
    // the other: d = 1 gives 2 and 0. For d = 7 the first gives 8, which the mask below wraps to
    // 0.
    int c = walk == 0 ? (d + 1) & ~1 : d & ~1;
    c &= 7;
    UCPoint at = a;
    for (int i = 0; i < steps; ++i) {
      // Tries the turn toward the outside first, then swings back a quarter turn at a time, so the
      // walk hugs the border instead of cutting through the area.
      c = (c + turn + 8) & 7;
      UCPoint next = at;
      for (int k = 0; k < 4; ++k) {
        next = UCPoint(at.x + kCode[c][0], at.y + kCode[c][1]);
        if (maskRect.PtInRect(next) && MaskPixel(next.x, next.y)) break;
        c = (c - turn + 8) & 7;
      }
      at = next;
    }
    (walk == 0 ? first : second) = PosOffscrToVector(at);
  }
}

// Takes points 0.2 in t to either side as a direction for the line. At a joint they come from the
// neighbouring curves, at 0.8 of the previous one and 0.2 of the next.
void QVRasVecIntersect::TraceShortVector(QVVCurve *curve, float t, UCPoint &after, UCPoint &before) {
  int haveBefore = 0;
  if (t > 0) {
    before = curve->GetPointFromT(t - 0.2f);
    haveBefore = 1;
  } else if (curve->Prev()) {
    before = curve->Prev()->GetPointFromT(0.8f);
    haveBefore = 1;
  }
  if (t < 1) {
    after = curve->GetPointFromT(t + 0.2f);
    if (!haveBefore) before = curve->GetNextPoint() * 2 - after;
  } else if (curve->Next()) {
    after = curve->Next()->GetPointFromT(0.2f);
  } else {
    after = curve->GetVertexPoint() * 2 - before;
  }
}

int QVRasVecIntersect::CalcButtPoint(QVVStroke *stroke, QVVCurve *C, float t, QVVStroke *S2, QVVCurve *C2, float t2,
                                     const UCPoint &d, LINE_INTERSECT &r) {
  // The nearer end of the other curve decides which cut is used.
  const int atHead = t2 < 0.5f;
  UCPoint A, B;
  if (atHead ? !(S2->GetTypeFlag(QVV_HEAD_CUT) && S2->GetHeadCutPoint(A, B))
             : !(S2->GetTypeFlag(QVV_TAIL_CUT) && S2->GetTailCutPoint(A, B)))
    return 0;
  // The other stroke's points are shifted by d before they are compared with this stroke.
  A = A + d;
  B = B + d;
  const UCPoint E = (atHead ? C2->GetVertexPoint() : S2->GetTailPoint()) + d;
  const UCPoint ctl = C2->GetControlPoint() + d;
  const double vx = E.x - ctl.x, vy = E.y - ctl.y, vl = std::sqrt(vx * vx + vy * vy);
  // A control point on the end leaves no direction to work with; r is still untouched here, so the
  // caller can fall back.
  if (vl == 0) return 0;
  const double ux = vx / vl, uy = vy / vl;
  const UCPointF T = QVBezier(C->GetVertexPoint(), C->GetControlPoint(), C->GetNextPoint()).CalcTangent(t);
  const UCPointD P = C->GetPointDFromT(t);
  float rad = stroke->GetPenRadius(), scale = 1, angle = 0, ratio = 1;
  const int turn = stroke->GetTypeFlag(QVV_TURN_PEN);
  if (!stroke->GetTypeFlag(QVV_NO_LINESCALE))
    QVVEC4OPERATION::CalcLineScaleFromT(C, t, stroke->GetTypeFlag(QVV_SCALE_ANGLE) && !turn,
                                        stroke->GetTypeFlag(QVV_SCALE_RATIO), scale, angle, ratio);
  if (stroke->GetTypeFlag(QVV_SCALE_RADIUS)) rad *= scale;
  // Limits how far the butt point may lie from the crossing, four pen radii.
  const double L = 4.0 * rad;
  UCPointF left(0, 0), right(0, 0);
  if (QVVPenHead *h = stroke->GetPenHead()) h->CalcFarestPoint(rad, T, h->FarestAngle(angle), ratio, turn, left, right);
  const double dot = ux * T.x + uy * T.y, cross = uy * T.x - T.y * ux;
  r.sameDirection = dot > 0;
  // Stays the result when the two lines are parallel and have no meeting point.
  UCPointD X(P.x + T.x * L, P.y + T.y * L);
  if (cross != 0) {
    // The sign of cross picks the side of this stroke's outline, and together with dot the end of
    // the cut.
    const UCPointF off = cross > 0 ? right : left;
    const UCPointD Q(P.x + off.x, P.y + off.y);
    const UCPoint M = cross * dot > 0 ? A : B;
    // The line through Q along T meets the line through M along u.
    const double den = double(T.x) * uy - double(T.y) * ux;
    if (den != 0) {
      // With Q = (0, 5), T = (1, 0), M = (8, 0) and u = (0, 1), den is 1 and k is 8, so X = (8,
      // 5).
      const double k = ((M.x - Q.x) * uy - (M.y - Q.y) * ux) / den;
      X = UCPointD(Q.x + T.x * k, Q.y + T.y * k);
    }
    const double dx = X.x - P.x, dy = X.y - P.y, len = std::sqrt(dx * dx + dy * dy);
    // Nearly parallel lines meet far away, so X is pulled back along its direction: with L = 40, a
    // point 100 to the right of P moves to 40.
    if (len > L) X = UCPointD(P.x + dx * L / len, P.y + dy * L / len);
  }
  r.buttPoint = UCPoint(int(std::floor(X.x + 0.5)), int(std::floor(X.y + 0.5)));
  return 1;
}

int QVRasVecIntersect::IntersectStrokeAtOtherLine(QVVStroke *stroke, UCTArray<OTHER_LINE> &others,
                                                  UCTArray<LINE_INTERSECT> &out, int withEdge) {
  int any = 0;
  UCTArray<QVVEC4OPERATION::TWO_LINE_INTERSECT> found;
  for (int i = 0; i < others.GetSize(); ++i) {
    QVVStroke *S2 = others[i].stroke;
    const UCPoint d = others[i].offset;
    UCRect r2 = S2->GetBound();
    r2.OffsetRect(d.x, d.y);
    if (!r2.IsIntersectRect(&stroke->GetBound())) continue;
    // The list is reused, so the previous pair's crossings must go first.
    found.SetSize(0);
    if (!QVVEC4OPERATION::FindTwoStrokeIntersect(stroke, S2, found, d, 1)) continue;
    for (int k = 0; k < found.GetSize(); ++k) {
      const QVVEC4OPERATION::TWO_LINE_INTERSECT &x = found[k];
      LINE_INTERSECT r{};
      r.kind = 2;
      r.curve = x.curve;
      r.t = x.t;
      // Without withEdge this keeps the raw end flag, and buttPoint and otherEnd stay zero.
      r.otherEndCut = x.endFlag;
      if (withEdge) {
        if (r.otherEndCut) {
          if (!CalcButtPoint(stroke, x.curve, x.t, S2, x.otherCurve, x.otherT, d, r))
            r.otherEndCut = 0;
          else
            r.otherEnd = (x.otherT < 0.5f ? x.otherCurve->GetVertexPoint() : x.otherCurve->GetNextPoint()) + d;
        }
        // Also taken when CalcButtPoint has just cleared the flag, so such a crossing still gets
        // an edge direction, running from the later point on the other line to the earlier one.
        if (!r.otherEndCut) {
          UCPoint a, b;
          TraceShortVector(x.otherCurve, x.otherT, a, b);
          r.edgeFrom = a + d;
          r.edgeTo = b + d;
        }
      }
      out.Add(r);
      any = 1;
    }
  }
  return any;
}
