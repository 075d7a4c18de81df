// Perspective guide rays: from each of up to ten vanishing points, straight black lines at equal
// angular steps, clipped to the filter's page rectangle.
#pragma once

#include <cstdint>

#include "core/plugins/qvfilter.h"

inline constexpr int QVFILTER_VP_POINTS = 10;
// Rays of one point at most, whatever its stored step.
inline constexpr int QVFILTER_MAX_VP_RAYS = 36000;

class QVFilterVPData {
 public:
  QVFilterVPData() { Init(); }
  QVFilterVPData(const QVFilterVPData &) = default;
  QVFilterVPData &operator=(const QVFilterVPData &) = default;
  ~QVFilterVPData() {}

  void Init();
  void Copy(const QVFilterVPData &source) { *this = source; }
  void Serialize(UCArchive &ar);

  double DefaultStep;
  double LineWidth;  // millimetres
  int32_t Points[QVFILTER_VP_POINTS][2];
  double Steps[QVFILTER_VP_POINTS];
  int32_t Count;
};

class QVFilterVanishingPoint : public QVFilter {
 public:
  QVFilterVanishingPoint() = default;
  uint32_t GetType() const override { return QVFILTER_VANISHING_POINT; }
  UCString GetFilterName() const override { return qvFilterText(4000); }
  void ChangeResolution(double newResolution, double oldResolution, UCPoint offset) override;
  void Copy(const QVFilter &source) override;
  void Serialize(UCArchive &ar) override { m_vpData.Serialize(ar); }
  void DoFilter(int quick) override;
  int32_t ScalarMMToLayer(double mm) const;
  // The rays a point of this step draws: none unless the step is a positive number.
  static int RayCount(double step);

  QVFilterVPData m_vpData;
};
