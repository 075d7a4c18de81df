/*
 * Maps points, ruler vertices and strokes from a source box to a target quadrilateral.
 * SetupBoundPoint stores the corners and must accept them before CalcParam derives the mapping,
 * which ConvTransformPoint and ConvTransformPres then read. CalcParam picks one of three forms: a
 * pure scale and shift, a full homography, or a bilinear map with warped fractions. Points and
 * rulers are moved only by the first two, while strokes follow whichever form was chosen.
 * ApplyTransform builds new strokes in the destination and applies them to its index together at
 * the end.
 */
#include "core/vector/qvvec4transform.h"

#include <algorithm>
#include <cmath>

#include "common/geometry/ulgeometry.h"
#include "core/layers/qvrulerlayer.h"
#include "core/vector/qvresolvetransform.h"
#include "core/vector/qvvec4operation.h"

namespace {

constexpr double kTiny = 1e-8;

double Distance(const UCPointD &p, const UCPointD &a, const UCPointD &b) {
  double foot[2];
  return ulPtPosOnLine(p.x, p.y, a.x, a.y, b.x, b.y, foot, nullptr);
}

// A distance over a box side; a side of no length gives no ratio.
double Ratio(double distance, double side) { return std::fabs(side) < kTiny ? 0.0 : distance / std::fabs(side); }

// Converting a double outside the int range is undefined, so large values stop at the limits and
// non-finite ones become 0. Flooring takes -0.5 to -1, where a plain cast would give 0.
int32_t FloorToInt(double v) {
  if (!std::isfinite(v)) return 0;
  v = std::floor(v);
  return v >= 2147483647.0 ? 2147483647 : v <= -2147483648.0 ? INT32_MIN : static_cast<int32_t>(v);
}

}  // namespace

QVVec4Transform::QVVec4Transform() = default;

// CalcParam divides by the height of edge 0-1 and the width of edge 1-2. If either is under 2,
// both quadrilaterals are rotated by one place, which keeps the corner pairs together. Corners
// (0,0), (100,0), (100,100), (0,100) then start at (100,0). A rotated edge of exactly zero span is
// refused and the stored corners stay as they were.
int QVVec4Transform::SetupBoundPoint(const UCPointD src[4], const UCPointD dst[4]) {
  int shift = 0;
  if (std::fabs(src[1].y - src[0].y) < 2 || std::fabs(src[2].x - src[1].x) < 2) {
    if (src[1].y == src[2].y || src[2].x == src[3].x) return 0;
    shift = 1;
  }
  for (int k = 0; k < 4; ++k) {
    m_source[k] = src[(k + shift) & 3];
    m_target[k] = dst[(k + shift) & 3];
  }
  return 1;
}

void QVVec4Transform::CalcParam() {
  const UCPointD *B = m_source, *D = m_target;
  m_xScale = 1.0 / (B[2].x - B[1].x);
  m_yScale = 1.0 / (B[1].y - B[0].y);
  // Twice the signed area of the target, from the two triangles at D[0]. The corners (0,0),
  // (0,100), (100,100), (100,0) give 20000; their mirror image gives a negative value and sets
  // m_flip.
  const double area = (D[2].x - D[0].x) * (D[1].y - D[0].y) - (D[2].y - D[0].y) * (D[1].x - D[0].x) +
                      (D[2].y - D[0].y) * (D[3].x - D[0].x) - (D[2].x - D[0].x) * (D[3].y - D[0].y);
  m_flip = area < 0 ? 1 : 0;
  tagPOINTD target[4], source[4];
  for (int k = 0; k < 4; ++k) {
    target[k] = tagPOINTD{D[k].x, D[k].y};
    source[k] = tagPOINTD{B[k].x, B[k].y};
  }
  m_diagonal = 0;
  // The coefficients lead from the target back to the source, so mapping a point forward needs
  // their inverse.
  m_projective = qvInitResolveTransform3Work(target, source, m_coef);
  if (m_projective) {
    const double *h = m_coef;
    // No shear and no perspective: each axis is a scale and a shift. m_inverse is not filled in
    // this case, so users of it have to test m_diagonal first.
    if (std::fabs(h[1]) < kTiny && std::fabs(h[3]) < kTiny && std::fabs(h[6]) < kTiny && std::fabs(h[7]) < kTiny) {
      m_diagonal = 1;
      return;
    }
    // The adjugate of the 3 x 3 matrix whose last element is 1, with the row for the divisor w
    // stored first. Dividing by the determinant is unnecessary, as it cancels when x and y are
    // divided by w.
    double *v = m_inverse;
    v[0] = h[3] * h[7] - h[6] * h[4];
    v[1] = h[1] * h[6] - h[7] * h[0];
    v[2] = h[4] * h[0] - h[1] * h[3];
    v[3] = h[4] - h[7] * h[5];
    v[4] = h[7] * h[2] - h[1];
    v[5] = h[1] * h[5] - h[4] * h[2];
    v[6] = h[6] * h[5] - h[3];
    v[7] = h[0] - h[6] * h[2];
    v[8] = h[3] * h[2] - h[0] * h[5];
    return;
  }
  // Compares the target's extent at two opposite sides with that of the box. Unequal near and far
  // values mean the target narrows along that axis.
  m_xRatioNear = Ratio(Distance(D[0], D[1], D[2]), B[0].y - B[1].y);
  m_xRatioFar = Ratio(Distance(D[3], D[1], D[2]), B[2].y - B[3].y);
  m_yRatioNear = Ratio(Distance(D[0], D[2], D[3]), B[0].x - B[3].x);
  m_yRatioFar = Ratio(Distance(D[1], D[2], D[3]), B[1].x - B[2].x);
  // A near side of no length leaves its axis unwarped.
  if (m_xRatioNear < kTiny) m_xRatioFar = m_xRatioNear;
  if (m_yRatioNear < kTiny) m_yRatioFar = m_yRatioNear;
  m_xWarp = Warp{};
  m_yWarp = Warp{};
  if (m_xRatioFar != m_xRatioNear) {
    const double r = m_xRatioFar / m_xRatioNear;
    // Gives c / ((1 - r) * c + r), which keeps 0 and 1 in place. With r = 0.5 the middle 0.5 moves
    // to 0.5 / 0.75, about 0.67, towards the shorter far side. The near ratio cannot be 0 here,
    // because a tiny one was made equal to the far one above.
    m_xWarp = Warp{1, 0, 1 - r, 0, r};
  }
  if (m_yRatioFar != m_yRatioNear) {
    const double r = m_yRatioFar / m_yRatioNear;
    m_yWarp = Warp{0, 1, 0, 1 - r, r};
  }
}

double QVVec4Transform::ApplyWarp(const Warp &w, double c, double d, double fallback) {
  const double den = w.denX * c + w.denY * d + w.den1;
  // Happens for r = 0 at c = 0, for example, where the unwarped fraction 0 is the answer.
  if (std::fabs(den) < kTiny) return fallback;
  const double v = (w.numX * c + w.numY * d) / den;
  return std::isfinite(v) ? v : fallback;
}

void QVVec4Transform::Fractions(const UCPointD &p, double &c, double &d, double &cw, double &dw) const {
  // Positions outside the box are held at its edge: x = 500 on a box from 0 to 100 gives 5,
  // clamped to 1. The scale is negative when the corners run the other way, which still yields 0
  // to 1 inside. A NaN passes through clamp, so it is caught afterwards.
  c = std::clamp((p.x - m_source[1].x) * m_xScale, 0.0, 1.0);
  d = std::clamp((p.y - m_source[0].y) * m_yScale, 0.0, 1.0);
  if (!std::isfinite(c)) c = 0;
  if (!std::isfinite(d)) d = 0;
  cw = m_xRatioFar != m_xRatioNear ? ApplyWarp(m_xWarp, c, d, c) : c;
  dw = m_yRatioFar != m_yRatioNear ? ApplyWarp(m_yWarp, c, d, d) : d;
}

UCPointD QVVec4Transform::ConvTransformPoint(const UCPointD &p) const {
  const double *h = m_coef;
  if (m_projective && m_diagonal)
    return UCPointD(h[0] == 0 ? 0.0 : (p.x - h[2]) / h[0], h[4] == 0 ? 0.0 : (p.y - h[5]) / h[4]);
  if (m_projective) {
    const double *v = m_inverse;
    const double w = v[0] * p.x + v[1] * p.y + v[2];
    // A point on the horizon line has no image; the origin is returned instead of dividing by 0.
    if (w == 0) return UCPointD(0, 0);
    return UCPointD((v[3] * p.x + v[4] * p.y + v[5]) / w, (v[6] * p.x + v[7] * p.y + v[8]) / w);
  }
  double c, d, cw, dw;
  Fractions(p, c, d, cw, dw);
  const UCPointD *D = m_target;
  // Goes down the left and right target sides by dw, then across between those two points by cw.
  const double lx = D[0].x + dw * (D[1].x - D[0].x), ly = D[0].y + dw * (D[1].y - D[0].y);
  const double rx = D[3].x + dw * (D[2].x - D[3].x), ry = D[3].y + dw * (D[2].y - D[3].y);
  return UCPointD(lx + cw * (rx - lx), ly + cw * (ry - ly));
}

UCPoint QVVec4Transform::ConvTransformPoint(const UCPoint &p) const {
  const UCPointD q = ConvTransformPoint(UCPointD(p.x, p.y));
  return UCPoint(FloorToInt(q.x), FloorToInt(q.y));
}

// Multiplies each sample's scale by the local enlargement and appends it to to. The place of a
// sample is taken evenly along the chord by its index, not by its t.
void QVVec4Transform::ConvTransformPres(QVVCurve *from, QVVCurve *to) const {
  const int n = from->GetLineScale().GetCount();
  const UCPoint v = from->GetVertexPoint(), next = from->GetNextPoint();
  // One sample has no spread: it sits at the vertex.
  const double sx = n > 1 ? double(next.x - v.x) / (n - 1) : 0.0, sy = n > 1 ? double(next.y - v.y) / (n - 1) : 0.0;
  const double *h = m_coef;
  int k = 0;
  for (QVVLineScale *s = from->GetLineScale().GetHead(); s; s = s->Next(), ++k) {
    const double x = v.x + k * sx, y = v.y + k * sy;
    double m = 1;
    if (!m_projective) {
      double c, d, cw, dw;
      Fractions(UCPointD(x, y), c, d, cw, dw);
      // The smaller of the two axis ratios decides, so a stroke does not get thicker than the
      // tighter direction allows.
      m = std::min(m_xRatioNear * (1 - cw) + cw * m_xRatioFar, m_yRatioNear * (1 - dw) + dw * m_yRatioFar);
    } else if (m_diagonal) {
      // The coefficient leads back to the source, so a target twice as wide has h[0] = 0.5 and
      // gives a factor of 2. Vertical scaling has no influence here.
      m = h[0] != 0 ? 1.0 / std::fabs(h[0]) : 1.0;
    } else {
      const double *iv = m_inverse;
      // Measures how long a step of one unit in x becomes. Both divisors are tested first, because
      // ConvTransformPoint answers the origin for 0 and the length would be meaningless.
      const double w0 = iv[0] * x + iv[1] * y + iv[2], w1 = iv[0] * (x + 1) + iv[1] * y + iv[2];
      if (w0 != 0 && w1 != 0) {
        const UCPointD a = ConvTransformPoint(UCPointD(x, y)), b = ConvTransformPoint(UCPointD(x + 1, y));
        const double dx = b.x - a.x, dy = b.y - a.y;
        if (dx * dx + dy * dy != 0) m = std::sqrt(dx * dx + dy * dy);
      }
    }
    const float scale = s->scale * static_cast<float>(m);
    to->AddLineScale(std::isfinite(scale) ? scale : s->scale, s->t, s->angle, s->ratio);
  }
}

void QVVec4Transform::TransformPoints(UCPointD *pts, int n, const UCPointD src[4], const UCPointD dst[4]) {
  if (!SetupBoundPoint(src, dst)) return;
  CalcParam();
  if (!m_projective) return;
  for (int i = 0; i < n; ++i) pts[i] = ConvTransformPoint(pts[i]);
}

void QVVec4Transform::TransformRuler(QVRulerObject *ruler, const UCPointD src[4], const UCPointD dst[4]) {
  if (!SetupBoundPoint(src, dst)) return;
  CalcParam();
  if (!m_projective) return;
  const int n = ruler->GetVertexCount();
  for (int i = 0; i < n; ++i)
    if (UCPointD *p = ruler->GetPointDirect(i)) *p = ConvTransformPoint(*p);
}

void QVVec4Transform::ApplyTransform(QVVec4DataBase *from, QVVec4Search *to, const UCPointD src[4],
                                     const UCPointD dst[4], int pressure, UCRect &changed) {
  if (!SetupBoundPoint(src, dst)) return;
  CalcParam();
  QVVec4DataBase *store = to->GetDataBase();
  for (QVVStroke *s = from->GetStroke().GetHead(); s; s = s->Next()) {
    QVVPenHead *head = s->GetPenHead() ? store->GetSamePenHead(s->GetPenHead()) : nullptr;
    int noSamples = s->GetTypeFlag(QVV_NO_LINESCALE);
    // This changes the source strokes themselves: those without samples receive default ones, and
    // those without QVV_SCALE_RADIUS get the flag and have their samples reset. It comes before
    // AddStroke so that the copy's type includes the flag set here.
    if (pressure) {
      if (noSamples) {
        QVVEC4OPERATION::MakeDefaultPressure(s);
        noSamples = 0;
      } else if (!s->GetTypeFlag(QVV_SCALE_RADIUS)) {
        s->SetTypeFlag(QVV_SCALE_RADIUS, 1);
        QVVEC4OPERATION::ClearPressure(s);
      }
    }
    QVVStroke *n = to->AddStroke(s->GetType(), head, s->GetPenRadius(), s->Get32BitColor(), nullptr);
    for (QVVCurve *c = s->GetCurve().GetHead(); c; c = c->Next()) {
      QVVCurve *nc = n->AddCurve(ConvTransformPoint(c->GetVertexPoint()), ConvTransformPoint(c->GetControlPoint()));
      if (const QVVCorner *corner = c->GetCorner()) {
        QVVCorner *copy = nc->AddCorner();
        if (corner->HasGeometry())
          copy->Copy(corner);
        else
          copy->kind = corner->kind;
      }
      if (noSamples) continue;
      if (pressure) {
        ConvTransformPres(c, nc);
      } else {
        for (QVVLineScale *l = c->GetLineScale().GetHead(); l; l = l->Next())
          nc->AddLineScale(l->scale, l->t, l->angle, l->ratio);
      }
    }
    n->SetTailPoint(ConvTransformPoint(s->GetTailPoint()));
    UCPoint a, b;
    if (s->GetTypeFlag(QVV_HEAD_CUT) && s->GetHeadCutPoint(a, b)) {
      a = ConvTransformPoint(a), b = ConvTransformPoint(b);
      // Mirroring exchanges the two sides of a stroke, so the cut points swap places to keep their
      // order relative to its direction.
      m_flip ? n->SetHeadCutPoint(b, a) : n->SetHeadCutPoint(a, b);
    }
    if (s->GetTypeFlag(QVV_TAIL_CUT) && s->GetTailCutPoint(a, b)) {
      a = ConvTransformPoint(a), b = ConvTransformPoint(b);
      m_flip ? n->SetTailCutPoint(b, a) : n->SetTailCutPoint(a, b);
    }
    QVVEC4OPERATION::DeleteTooShortCurve(n, to);
    UCTArray<QVVStroke *> &doomed = to->GetStrokeToDelete();
    bool deleted = false;
    // DeleteTooShortCurve can put the whole stroke on the deletion list; corners and vertices are
    // then left alone.
    for (int i = 0; i < doomed.GetSize() && !deleted; ++i) deleted = doomed[i] == n;
    if (!deleted) {
      QVVEC4OPERATION::RemakeCornerInStroke(n);
      QVVEC4OPERATION::FixStrokeVertex(n);
    }
  }
  to->ApplyEditStroke(changed, 1, 1);
}
