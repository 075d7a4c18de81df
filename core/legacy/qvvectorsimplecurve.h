// Quadratic curves split into pieces that each run one way in x and one way in y, their pressure
// samples divided with them: row 0 holds the curves split where y turns, row 1 those split again where
// x turns. Each curve's first-pressure index points into its own row's samples.
#pragma once

#include <cstdint>

#include "common/memory/uctarray.h"
#include "core/legacy/qvvectorbase.h"
#include "core/legacy/qvvectordata.h"

class QVVectorSimpleCurve : public QVVectorBase {
 public:
  QVVectorSimpleCurve() = default;
  QVVectorSimpleCurve(const QVVectorSimpleCurve &) = default;
  QVVectorSimpleCurve &operator=(const QVVectorSimpleCurve &) = default;
  ~QVVectorSimpleCurve() override { Release(); }

  void Init();
  void Release();
  void Cleanup();
  int IsInit() const { return m_initialized; }

  // The number of curves in row 1; 0 before Init. Pressures may be null.
  int ConvertSimpleCurve(const _VCURVE *curves, int count, const _VVPRESSURE *pressures);
  // 1 when the curve went into the row as two halves; a half of length 0 is never made.
  int SetDivideCurve(const _VCURVE &curve, const _VVPRESSURE *pressures, double t, int row);
  void SetSmipleCurve(const _VCURVE &curve, const _VVPRESSURE *pressures, int row);
  // Empties db and registers row 1 as one packet; 0 when row 1 is empty.
  int RegDB(QVVectorDataBase *db, const _VREGISTINFO &info) const;
  tagRECT GetCurveExtent(int row) const;

  int GetCurveCount(int row) const { return m_curves[row].GetSize(); }
  int GetPresCount(int row) const { return m_pres[row].GetSize(); }
  const _VCURVE &GetCurve(int row, int i) const { return m_curves[row][i]; }
  _VCURVE *LockCurve(int row) { return m_curves[row].GetData(); }
  void UnlockCurve(int) {}
  _VVPRESSURE *LockPres(int row) { return m_pres[row].GetData(); }
  void UnlockPres(int) {}
  void AddCurve(int row, const _VCURVE &c) { m_curves[row].Add(c); }
  void AddPres(int row, const _VVPRESSURE &p) { m_pres[row].Add(p); }
  // The tables grow in steps of 256 entries by themselves; these make room ahead.
  void ReallocCurve(int row, int n) { Room(m_curves[row], n); }
  void ReallocPres(int row, int n) { Room(m_pres[row], n); }

 private:
  template <class A>
  static void Room(A &a, int n) {
    const int count = a.GetSize();
    if (n > a.GetCapacity()) a.SetSize(n), a.SetSize(count);
  }
  // Appends samples to the row, giving the curve their place.
  void AppendPres(int row, const _VVPRESSURE *from, int n, _VCURVE &curve);
  void Pass(const _VCURVE *curves, int count, const _VVPRESSURE *pressures, int row, int alongY);

  int32_t m_initialized = 0;
  UCTArray<_VCURVE> m_curves[2];
  UCTArray<_VVPRESSURE> m_pres[2];
};
