/*
 * Splits quadratic curves at their turning points in two passes, along y from the caller's curves
 * into row 0, then along x from a copy of row 0 into row 1. Each pass either divides a curve in
 * two or copies it whole, and puts its samples into the row before the curve. Converting needs
 * Init first and starts by emptying both rows. RegDB then hands row 1 to a vector database.
 */
#include "core/legacy/qvvectorsimplecurve.h"

#include <vector>

#include "core/legacy/qvvectorintersect.h"

void QVVectorSimpleCurve::Init() {
  if (m_initialized) return;
  for (int r = 0; r < 2; ++r) m_curves[r].SetSize(0), m_pres[r].SetSize(0);
  m_initialized = 1;
}

void QVVectorSimpleCurve::Release() {
  if (!m_initialized) return;
  for (int r = 0; r < 2; ++r) {
    m_curves[r] = UCTArray<_VCURVE>();
    m_pres[r] = UCTArray<_VVPRESSURE>();
  }
  m_initialized = 0;
}

void QVVectorSimpleCurve::Cleanup() {
  if (!m_initialized) return;
  for (int r = 0; r < 2; ++r) m_curves[r].SetSize(0), m_pres[r].SetSize(0);
}

int QVVectorSimpleCurve::ConvertSimpleCurve(const _VCURVE *curves, int count, const _VVPRESSURE *pressures) {
  if (!m_initialized) return 0;
  // The input must not lie in this object's own rows, since they are emptied before it is read.
  Cleanup();
  Pass(curves, count, pressures, 0, 1);
  // Row 1 reads row 0, which it must not grow under itself: a copy.
  const UCTArray<_VCURVE> first = m_curves[0];
  const UCTArray<_VVPRESSURE> firstPres = m_pres[0];
  // An empty sample table goes on as null, so curves converted without samples keep their indices
  // in this pass too.
  Pass(first.GetData(), first.GetSize(), firstPres.GetSize() ? firstPres.GetData() : nullptr, 1, 0);
  return GetCurveCount(1);
}

void QVVectorSimpleCurve::Pass(const _VCURVE *curves, int count, const _VVPRESSURE *pressures, int row, int alongY) {
  for (int i = 0; i < count; ++i) {
    const _VCURVE &c = curves[i];
    const double v0 = alongY ? c.start.y : c.start.x, v1 = alongY ? c.control.y : c.control.x;
    const double v2 = alongY ? c.end.y : c.end.x;
    // The slope is zero at t = (v0 - v1) / (v0 - 2 * v1 + v2), here with both sides doubled. For y
    // values 0, 600, 300, d is -1800 and t is -1200 / -1800 = 2/3. When d is 0 the value changes
    // evenly along the curve and has no turn.
    const double d = 2 * (v0 - 2 * v1 + v2);
    if (d != 0) {
      const double t = (2 * v0 - 2 * v1) / d;
      // A turn at either end needs no split. A refused division falls through to the plain copy,
      // so the curve is not lost.
      if (t > 0 && t < 1 && SetDivideCurve(c, pressures, t, row)) continue;
    }
    SetSmipleCurve(c, pressures, row);
  }
}

void QVVectorSimpleCurve::AppendPres(int row, const _VVPRESSURE *from, int n, _VCURVE &curve) {
  // The index must be taken before the samples are added: with 5 in the row, the new ones start at
  // 5.
  curve.firstPres = m_pres[row].GetSize();
  curve.presCount = n;
  for (int k = 0; k < n; ++k) m_pres[row].Add(from[k]);
}

int QVVectorSimpleCurve::SetDivideCurve(const _VCURVE &curve, const _VVPRESSURE *pressures, double t, int row) {
  const tagPOINT whole[3] = {curve.start, curve.control, curve.end};
  tagPOINT a[3], b[3];
  BezierDivide2D(whole, t, a, b);
  const double la = BezierLength2D(a, 64), lb = BezierLength2D(b, 64);
  // This comes before anything is appended, so the caller can still copy the curve whole without
  // leaving stray samples or halves.
  if (la == 0 || lb == 0) return 0;
  _VCURVE first{a[0], a[1], a[2], static_cast<float>(la), 0, 0, 0};
  _VCURVE second{b[0], b[1], b[2], static_cast<float>(lb), 0, 0, 0};
  if (pressures && curve.presCount > 0) {
    UCTArray<_VVPRESSURE> samples, one, two;
    for (int k = 0; k < curve.presCount; ++k) samples.Add(pressures[curve.firstPres + k]);
    QVVectorIntersect::DividePres({whole, &samples, a, &one, b, &two});
    AppendPres(row, one.GetData(), one.GetSize(), first);
    AppendPres(row, two.GetData(), two.GetSize(), second);
  }
  AddCurve(row, first);
  AddCurve(row, second);
  return 1;
}

void QVVectorSimpleCurve::SetSmipleCurve(const _VCURVE &curve, const _VVPRESSURE *pressures, int row) {
  _VCURVE copy = curve;
  if (pressures) AppendPres(row, pressures + curve.firstPres, curve.presCount, copy);
  AddCurve(row, copy);
}

int QVVectorSimpleCurve::RegDB(QVVectorDataBase *db, const _VREGISTINFO &info) const {
  db->Cleanup();
  const int n = GetCurveCount(1);
  if (!n) return 0;
  // Curves converted without samples keep indices that point at none here.
  std::vector<_VCURVE> curves(m_curves[1].GetData(), m_curves[1].GetData() + n);
  for (_VCURVE &c : curves)
    if (c.firstPres < 0 || c.presCount < 0 || c.firstPres + c.presCount > GetPresCount(1)) c.presCount = 0;
  return db->RegPacketFromCurve(curves.data(), n, m_pres[1].GetData(), info);
}

tagRECT QVVectorSimpleCurve::GetCurveExtent(int row) const {
  if (!GetCurveCount(row)) return {0, 0, 0, 0};
  tagRECT r{1, 1, 0, 0};
  for (int i = 0; i < GetCurveCount(row); ++i) {
    const _VCURVE &c = m_curves[row][i];
    // A quadratic curve stays within the triangle of its three points, so the control point may
    // widen the box beyond the curve itself.
    const tagPOINT points[3] = {c.start, c.control, c.end};
    UnionRect(r, r, points, 3);
  }
  return r;
}
