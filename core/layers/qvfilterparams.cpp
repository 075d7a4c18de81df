/*
 * Gives the two line-filter parameter sets their starting values, passes them through an archive
 * and compares them. Both sets work alike: the constructor runs Init, one member list in Serialize
 * serves loading and saving, and operator== covers the same members as that list. A new recorded
 * value therefore belongs in all three places.
 */
#include "core/layers/qvfilterparams.h"

#include "common/archive/ucarchive.h"

namespace {

// Compares the stored parts, not the physical length: equal lengths entered in different units
// count as different.
bool sameLength(const UCLength &a, const UCLength &b) {
  return a.data == b.data && a.unit == b.unit && a.resolution == b.resolution;
}

template <class T>
void field(UCArchive &ar, T &value) {
  // The archive's direction picks the operator, so a load overwrites the member and a save only
  // reads it.
  if (ar.IsSaving())
    ar << value;
  else
    ar >> value;
}

// The comma fold runs from left to right, so argument order is archive order; swapping two
// arguments would misread data already written.
template <class... T>
void fields(UCArchive &ar, T &...values) {
  (field(ar, values), ...);
}

}  // namespace

// OverSampling and LineLagTable are left alone, so a later call keeps what editing put there.
void QVFilterCLData::Init() {
  LineLength = UCLength(20, 2);
  LineWidth = UCLength(0.5, 2);
  IntervalDist = UCLength(1, 2);
  Gap = UCLength(0, 2);
  Distance = UCLength(10, 2);
  AdjustCurve = UCLength(0, 2);
  DisturbLength = DisturbWidth = DisturbInterval = DisturbCurve = DisturbGap = 0;
  Interval = 1.0;
  Curve = 0;
  UseDLength = UseDWidth = UseIntervalAngle = UseDInterval = UseDCurve = UseDGap = UseDDistance = UseAdjustCurve = 0;
  UseInLine = 1;
  UseOutLine = 0;
  Color = 0;
  ClearLayer = 0;
  afterClearLayer = 0;
}

void QVFilterCLData::Serialize(UCArchive &ar) {
  // Six lengths come first, then seven doubles, then thirteen 32-bit integers.
  fields(ar, LineLength, LineWidth, IntervalDist, Gap, Distance, AdjustCurve, DisturbLength, DisturbWidth, Interval,
         DisturbInterval, Curve, DisturbCurve, DisturbGap, UseDLength, UseDWidth, UseIntervalAngle, UseDInterval,
         UseDCurve, UseDGap, UseDDistance, UseAdjustCurve, UseInLine, UseOutLine, Color, ClearLayer, afterClearLayer);
}

bool QVFilterCLData::operator==(const QVFilterCLData &o) const {
  // Doubles are compared exactly, and sets that differ only in OverSampling or LineLagTable count
  // as equal.
  return sameLength(LineLength, o.LineLength) && sameLength(LineWidth, o.LineWidth) &&
         sameLength(IntervalDist, o.IntervalDist) && sameLength(Gap, o.Gap) && sameLength(Distance, o.Distance) &&
         sameLength(AdjustCurve, o.AdjustCurve) && DisturbLength == o.DisturbLength &&
         DisturbWidth == o.DisturbWidth && Interval == o.Interval && DisturbInterval == o.DisturbInterval &&
         Curve == o.Curve && DisturbCurve == o.DisturbCurve && DisturbGap == o.DisturbGap &&
         UseDLength == o.UseDLength && UseDWidth == o.UseDWidth && UseIntervalAngle == o.UseIntervalAngle &&
         UseDInterval == o.UseDInterval && UseDCurve == o.UseDCurve && UseDGap == o.UseDGap &&
         UseDDistance == o.UseDDistance && UseAdjustCurve == o.UseAdjustCurve && UseInLine == o.UseInLine &&
         UseOutLine == o.UseOutLine && Color == o.Color && ClearLayer == o.ClearLayer &&
         afterClearLayer == o.afterClearLayer;
}

// Leaves OverSampling, ArrangeType and LineLagTable as they are.
void QVFilterSLData::Init() {
  LineCount = 100;
  LineLength = UCLength(30, 2);
  LineWidth = UCLength(0.5, 2);
  CenterLength = UCLength(0, 2);
  LineLag = UCLength(0, 2);
  DisturbLength = DisturbWidth = DisturbAngle = DisturbCurve = DisturbCenterLength = 0;
  Angle = 0;
  Curve = 0;
  UseDLength = UseDWidth = UseDAngle = UseDCurve = UseDCenterLine = UseAdjustCurve = 0;
  UseInLine = 1;
  UseOutLine = 0;
  Color = 0;
  ClearLayer = 0;
  afterClearLayer = 0;
}

void QVFilterSLData::Serialize(UCArchive &ar) {
  // LineCount precedes the four lengths here, so this layout cannot be read as a focus-line set.
  fields(ar, LineCount, LineLength, LineWidth, CenterLength, LineLag, DisturbLength, DisturbWidth, Angle, DisturbAngle,
         Curve, DisturbCurve, DisturbCenterLength, UseDLength, UseDWidth, UseDAngle, UseDCurve, UseDCenterLine,
         UseAdjustCurve, UseInLine, UseOutLine, Color, ClearLayer, afterClearLayer);
}

bool QVFilterSLData::operator==(const QVFilterSLData &o) const {
  // The three values kept only for editing take no part, just as they are not archived.
  return LineCount == o.LineCount && sameLength(LineLength, o.LineLength) && sameLength(LineWidth, o.LineWidth) &&
         sameLength(CenterLength, o.CenterLength) && sameLength(LineLag, o.LineLag) &&
         DisturbLength == o.DisturbLength && DisturbWidth == o.DisturbWidth && Angle == o.Angle &&
         DisturbAngle == o.DisturbAngle && Curve == o.Curve && DisturbCurve == o.DisturbCurve &&
         DisturbCenterLength == o.DisturbCenterLength && UseDLength == o.UseDLength && UseDWidth == o.UseDWidth &&
         UseDAngle == o.UseDAngle && UseDCurve == o.UseDCurve && UseDCenterLine == o.UseDCenterLine &&
         UseAdjustCurve == o.UseAdjustCurve && UseInLine == o.UseInLine && UseOutLine == o.UseOutLine &&
         Color == o.Color && ClearLayer == o.ClearLayer && afterClearLayer == o.afterClearLayer;
}
