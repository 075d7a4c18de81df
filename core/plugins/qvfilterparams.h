// The parameter records of the focus-line and speed-line filters: what the layer stores with the
// filter, what presets keep in preference files. Lengths keep the unit they were entered in; each
// "Disturb" factor (0 to 4) is the random spread of the value it follows. The line lag tables are in
// millimetres.
#pragma once

#include <array>
#include <cstdint>

#include "common/geometry/ucpoint.h"
#include "common/length/uclength.h"
#include "core/documents/qvlengthrange.h"

class UCArchive;
class UCPreferenceFile;

inline constexpr int QVFILTER_LAG_COUNT = 512;
using QVFilterLagTable = std::array<double, QVFILTER_LAG_COUNT>;

// The ranges the property dialogs keep the values in, millimetres at 600 pixels per inch.
struct QVFilterCLRanges {
  static const QVLengthRange &LineLength();
  static const QVLengthRange &LineWidth();
  static const QVLengthRange &IntervalDist();
  static const QVLengthRange &Distance();
  static const QVLengthRange &Gap();
  static const QVLengthRange &AdjustCurve();
  static const DoubleRange Interval, Curve, Disturb;
};

struct QVFilterSLRanges {
  static const IntRange LineCount;
  static const QVLengthRange &LineLength();
  static const QVLengthRange &LineWidth();
  static const QVLengthRange &LineLag();
  static const QVLengthRange &CenterLength();
  static const DoubleRange Angle, Curve, Disturb;
};

class QVFilterCLData {
 public:
  QVFilterCLData() { Init(); }
  QVFilterCLData(const QVFilterCLData &source) { Copy(source, 1); }
  QVFilterCLData &operator=(const QVFilterCLData &source) {
    Copy(source, 1);
    return *this;
  }
  ~QVFilterCLData() = default;

  void Init();
  void InitLagTable() { SetLagTable(Distance.GetAs(2)); }
  void SetLagTable(double mm) { LineLagTable.fill(mm); }
  // The page point of lag entry index about the centre.
  void TransformLineLag(UCPoint &out, int index, double resolution) const;
  void Copy(const QVFilterCLData &source, int withName);
  int RegSetValueA(UCPreferenceFile &file, int) const;
  int RegQueryValueA(UCPreferenceFile &file, int);
  void Serialize(UCArchive &ar);
  bool operator==(const QVFilterCLData &other) const;

  UCLength LineLength;
  double DisturbLength;
  UCLength LineWidth;
  double DisturbWidth;
  double Curve;
  double DisturbCurve;
  UCLength Gap;
  double DisturbGap;
  UCLength Distance;
  QVFilterLagTable LineLagTable;
  double Interval;
  UCLength IntervalDist;
  double DisturbInterval;
  UCLength AdjustCurve;
  int32_t InLineRate, OutLineRate;
  int32_t UseDLength, UseDWidth, UseIntervalAngle, UseDInterval, UseDCurve, UseDGap, UseDDistance, UseAdjustCurve,
      UseInLine, UseOutLine;
  int32_t Color;
  UCPoint Center;
  uint32_t RandomBase;
  int32_t OverSampling;
  int32_t ClearLayer;
  char Name[256];
};

class QVFilterSLData {
 public:
  QVFilterSLData() { Init(); }
  QVFilterSLData(const QVFilterSLData &source) { Copy(source, 1); }
  QVFilterSLData &operator=(const QVFilterSLData &source) {
    Copy(source, 1);
    return *this;
  }
  ~QVFilterSLData() = default;

  void Init();
  void InitLagTable() { SetLagTable(LineLag.GetAs(2)); }
  void SetLagTable(double mm) { LineLagTable.fill(mm); }
  void Copy(const QVFilterSLData &source, int withName);
  int RegSetValueA(UCPreferenceFile &file, int) const;
  int RegQueryValueA(UCPreferenceFile &file, int);
  void Serialize(UCArchive &ar);
  bool operator==(const QVFilterSLData &other) const;

  int32_t LineCount;
  UCLength LineLength;
  double DisturbLength;
  UCLength LineWidth;
  double DisturbWidth;
  double Curve;
  double DisturbCurve;
  UCLength CenterLength;
  double DisturbCenterLength;
  UCLength LineLag;
  QVFilterLagTable LineLagTable;
  int32_t ArrangeType;
  double Angle;
  double DisturbAngle;
  int32_t InLineRate, OutLineRate;
  int32_t UseDLength, UseDWidth, UseDAngle, UseDCurve, UseDCenterLine, UseDLag, UseAdjustCurve, UseInLine,
      UseOutLine;
  int32_t Color;
  UCPoint Center;
  uint32_t RandomBase;
  int32_t OverSampling;
  int32_t ClearLayer;
  char Name[256];
};
