// The perspective ruler as far as bitmap folders ask about it: its vanishing points, each with its
// position and six values. The ruler model replaces this class.
#pragma once

#include <cstdint>
#include <vector>

#include "core/layers/qvrulerlayer.h"

class QVRulerVanishV3 : public QVRulerObject {
 public:
  struct _VANISHPOINTINFO {
    double x = 0, y = 0;
    int32_t values[6] = {};
  };
  static constexpr int kType = 6;
  QVRulerVanishV3() : QVRulerObject(kType) {}
  int GetVanishCount() const { return static_cast<int>(m_points.size()); }
  const _VANISHPOINTINFO *GetVanishPointInfoDirect(int i) const {
    return i >= 0 && i < GetVanishCount() ? &m_points[static_cast<size_t>(i)] : nullptr;
  }
  void AddVanishPoint(const _VANISHPOINTINFO &p) { m_points.push_back(p); }

 private:
  std::vector<_VANISHPOINTINFO> m_points;
};
