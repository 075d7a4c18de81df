// The parameter sets of the focus-line and speed-line filters, as commands record them. Lengths keep
// the unit they were entered in; each "Disturb" value is the random spread of the value it follows.
#pragma once

#include <array>
#include <cstdint>

#include "common/length/uclength.h"

class UCArchive;

class QVFilterCLData {
 public:
  QVFilterCLData() { Init(); }
  void Init();
  // Every value in the archive's byte order, in declaration order.
  void Serialize(UCArchive &ar);
  bool operator==(const QVFilterCLData &) const;

  UCLength LineLength, LineWidth, IntervalDist, Gap, Distance, AdjustCurve;
  double DisturbLength, DisturbWidth, Interval, DisturbInterval, Curve, DisturbCurve, DisturbGap;
  int32_t UseDLength, UseDWidth, UseIntervalAngle, UseDInterval, UseDCurve, UseDGap, UseDDistance,
      UseAdjustCurve, UseInLine, UseOutLine, Color, ClearLayer;
  int32_t afterClearLayer;
  // Kept with the filter while it is edited, not in the recorded form.
  int32_t OverSampling = 0;
  std::array<double, 32> LineLagTable{};
  // Every line starts at the same distance again.
  void InitLagTable() { LineLagTable.fill(1.0); }
};

class QVFilterSLData {
 public:
  QVFilterSLData() { Init(); }
  void Init();
  void Serialize(UCArchive &ar);
  bool operator==(const QVFilterSLData &) const;

  int32_t LineCount;
  UCLength LineLength, LineWidth, CenterLength, LineLag;
  double DisturbLength, DisturbWidth, Angle, DisturbAngle, Curve, DisturbCurve, DisturbCenterLength;
  int32_t UseDLength, UseDWidth, UseDAngle, UseDCurve, UseDCenterLine, UseAdjustCurve, UseInLine, UseOutLine,
      Color, ClearLayer;
  int32_t afterClearLayer;
  // Kept with the filter while it is edited, not in the recorded form.
  int32_t OverSampling = 0;
  int32_t ArrangeType = 0;
  std::array<double, 32> LineLagTable{};
  void SetLagTable(double lag) { LineLagTable.fill(lag); }
};
