/*
 * Gives the parameter records of focus lines and speed lines their defaults, ranges, copying,
 * comparison and storage. An archive stores a record by position, so saving and loading must keep
 * the same order, and a load judges from the bytes left in the section which trailing groups are
 * present. A preference file stores it by label, through one key list per record that serves both
 * directions. Unit 2 of a length is millimetres, and the lag tables hold plain millimetres. A new
 * member has to be added to the copy, the comparison and both kinds of storage.
 */
#include "core/plugins/qvfilterparams.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/archive/ucarchive.h"
#include "common/base/ucexception.h"
#include "common/pref/ucpreferencefile.h"
#include "common/string/ucstring.h"

namespace {

constexpr uint32_t kLength = 20;  // a length value in the archive: value, unit, resolution
constexpr double kLagLimit = 2000;

// The largest value comes first, as in the DoubleRange and IntRange initialisers further down:
// MM(50, 0.1, 10) runs from 0.1 to 50 mm and defaults to 10.
QVLengthRange MM(double max, double min, double def) { return QVLengthRange(600.0, 2, max, min, def); }

UCLength PrefDefault(const QVLengthRange &range) {
  UCLength out;
  range.GetPrefUnitLengthDef(out, 600.0);
  return out;
}

// Tells whether a group of fields is still to come. The loaders ask for the whole size of a group
// before reading any of it, so a shorter record takes the fallback values instead of running past
// its section.
bool Has(UCArchive &ar, uint32_t bytes) { return ar.GetRemainingSectionSize() >= bytes; }

// Within what the filter's dialog lets a person set, give or take the rounding of a unit change; a value
// beyond it (or no number at all) is a damaged record.
bool WithinDialogRange(double v, double minimum, double maximum) {
  // For a range of 0.1 to 50 the slack is 5e-8, so a length of 0.1 mm that comes back from another
  // unit as 0.0999999999 still passes.
  const double slack = 1e-9 * std::max(std::fabs(minimum), std::fabs(maximum));
  return std::isfinite(v) && v >= minimum - slack && v <= maximum + slack;
}

// The table as a block of little-endian doubles.
void LagToBlock(const QVFilterLagTable &table, unsigned char *block) {
  for (int i = 0; i < QVFILTER_LAG_COUNT; ++i) {
    uint64_t bits;
    std::memcpy(&bits, &table[i], 8);
    // Shifting the bit pattern gives the same bytes on hosts of either byte order: 1.0 is
    // 3FF0000000000000 and is stored as six zero bytes, then F0, then 3F.
    for (int b = 0; b < 8; ++b) block[i * 8 + b] = static_cast<unsigned char>(bits >> (8 * b));
  }
}

void BlockToLag(const unsigned char *block, QVFilterLagTable &table) {
  for (int i = 0; i < QVFILTER_LAG_COUNT; ++i) {
    uint64_t bits = 0;
    // The cast comes before the shift because a byte would be promoted to int, which cannot be
    // shifted by 32 or more.
    for (int b = 0; b < 8; ++b) bits |= static_cast<uint64_t>(block[i * 8 + b]) << (8 * b);
    std::memcpy(&table[i], &bits, 8);
  }
}

// The count stands before the nested section and the values inside it; ReadLag relies on this
// order.
void WriteLag(UCArchive &ar, const QVFilterLagTable &table) {
  ar << int32_t(QVFILTER_LAG_COUNT);
  ar.BeginSection();
  for (double v : table) ar << v;
  ar.EndSection();
}

// The count is limited to the table; the nested section bounds the values read.
void ReadLag(UCArchive &ar, QVFilterLagTable &table, bool clamp) {
  int32_t count = 0;
  ar >> count;
  ar.BeginSection();
  // A negative count reads nothing, and entries past a short count keep what the caller put in the
  // table beforehand.
  const int n = std::clamp<int32_t>(count, 0, QVFILTER_LAG_COUNT);
  for (int i = 0; i < n && Has(ar, 8); ++i) {
    double v;
    ar >> v;
    table[i] = clamp ? std::clamp(v, -kLagLimit, kLagLimit) : v;
  }
  ar.EndSection();
}

void ReadName(UCPreferenceFile &file, char (&name)[256]) {
  UCString text;
  if (!file.GetPreferenceFile("Name", text)) return;
  // Zeroing the whole buffer and copying at most 255 bytes keeps the last byte 0 as terminator and
  // leaves no old bytes behind a shorter name. operator== compares all 256 bytes and would
  // otherwise see a difference.
  std::memset(name, 0, sizeof name);
  std::strncpy(name, text.GetStr(), 255);
}

// Returns 0 and leaves the table untouched when the block cannot be read, which is why the bytes
// go to a local buffer first.
int ReadLagBlock(UCPreferenceFile &file, QVFilterLagTable &table) {
  unsigned char block[QVFILTER_LAG_COUNT * 8];
  if (!file.GetPreferenceFile("LineLagTable", static_cast<int>(sizeof block), block)) return 0;
  BlockToLag(block, table);
  return 1;
}

void WriteLagBlock(UCPreferenceFile &file, const QVFilterLagTable &table) {
  unsigned char block[QVFILTER_LAG_COUNT * 8];
  LagToBlock(table, block);
  file.SetPreferenceFile("LineLagTable", static_cast<int>(sizeof block), static_cast<const void *>(block));
}


}  // namespace

// ---- ranges

const QVLengthRange &QVFilterCLRanges::LineLength() {
  // Built on the first call and shared from then on, so a length range can be used without regard
  // to the order in which static objects of different files are constructed.
  static const QVLengthRange r = MM(600, 1, 20);
  return r;
}
const QVLengthRange &QVFilterCLRanges::LineWidth() {
  static const QVLengthRange r = MM(10, 0, 0.25);
  return r;
}
const QVLengthRange &QVFilterCLRanges::IntervalDist() {
  static const QVLengthRange r = MM(50, 0.1, 10);
  return r;
}
const QVLengthRange &QVFilterCLRanges::Distance() {
  static const QVLengthRange r = MM(150, 0, 10);
  return r;
}
const QVLengthRange &QVFilterCLRanges::Gap() {
  static const QVLengthRange r = MM(300, 0, 0);
  return r;
}
const QVLengthRange &QVFilterCLRanges::AdjustCurve() {
  static const QVLengthRange r = MM(600, 1, 20);
  return r;
}
const DoubleRange QVFilterCLRanges::Interval{50, 0.5, 2.5};
const DoubleRange QVFilterCLRanges::Curve{100, -100, 0};
const DoubleRange QVFilterCLRanges::Disturb{4, 0, 0};

const IntRange QVFilterSLRanges::LineCount{300, 1, 8};
const QVLengthRange &QVFilterSLRanges::LineLength() {
  static const QVLengthRange r = MM(600, 1, 30);
  return r;
}
const QVLengthRange &QVFilterSLRanges::LineWidth() {
  static const QVLengthRange r = MM(10, 0, 0.25);
  return r;
}
const QVLengthRange &QVFilterSLRanges::LineLag() {
  static const QVLengthRange r = MM(150, 0, 0);
  return r;
}
const QVLengthRange &QVFilterSLRanges::CenterLength() {
  static const QVLengthRange r = MM(50, 0, 2);
  return r;
}
const DoubleRange QVFilterSLRanges::Angle{359.9, 0, 0};
const DoubleRange QVFilterSLRanges::Curve{100, -100, 0};
const DoubleRange QVFilterSLRanges::Disturb{4, 0, 0};

// ---- focus lines

void QVFilterCLData::Init() {
  // The six lengths take their defaults from the ranges, while Interval below repeats the 2.5 of
  // its range, so those two have to change together.
  LineLength = PrefDefault(QVFilterCLRanges::LineLength());
  LineWidth = PrefDefault(QVFilterCLRanges::LineWidth());
  Gap = PrefDefault(QVFilterCLRanges::Gap());
  Distance = PrefDefault(QVFilterCLRanges::Distance());
  IntervalDist = PrefDefault(QVFilterCLRanges::IntervalDist());
  AdjustCurve = PrefDefault(QVFilterCLRanges::AdjustCurve());
  DisturbLength = DisturbWidth = Curve = DisturbCurve = DisturbGap = DisturbInterval = 0;
  Interval = 2.5;
  InLineRate = OutLineRate = 50;
  UseDLength = UseDWidth = UseDInterval = UseDCurve = UseDGap = UseDDistance = UseInLine = UseOutLine = 0;
  UseIntervalAngle = 1;
  UseAdjustCurve = 1;
  Color = 0;
  Center = UCPoint(0, 0);
  RandomBase = 257;
  OverSampling = 0;
  ClearLayer = 0;
  std::memset(Name, 0, sizeof Name);
  InitLagTable();
}

// Turns a lag entry into a point: the index gives the direction in equal steps of a full circle,
// the entry the distance from Center in millimetres. Center is added unscaled, so it has to be in
// pixels of the given resolution. An entry of 25.4 at 600 pixels per inch, a quarter of the way
// round, gives Center.x, Center.y + 600.
void QVFilterCLData::TransformLineLag(UCPoint &out, int index, double resolution) const {
  const double theta = index * 2 * M_PI / QVFILTER_LAG_COUNT;
  // The mask wraps the index, negative ones included, and works only while the table size is a
  // power of two.
  const double r = LineLagTable[index & (QVFILTER_LAG_COUNT - 1)] / 25.4 * resolution;
  // The offset is cut towards zero before Center is added, so 10.7 and -10.7 become 10 and -10
  // wherever Center lies.
  out = UCPoint(static_cast<int>(std::trunc(std::cos(theta) * r)) + Center.x,
                static_cast<int>(std::trunc(std::sin(theta) * r)) + Center.y);
}

void QVFilterCLData::Copy(const QVFilterCLData &s, int withName) {
  if (this == &s) return;
  char name[256];
  // Without withName the record gets its own name back at the end, so settings can be taken over
  // without renaming it.
  std::memcpy(name, withName ? s.Name : Name, sizeof name);
  LineLength = s.LineLength, DisturbLength = s.DisturbLength, LineWidth = s.LineWidth, DisturbWidth = s.DisturbWidth;
  Curve = s.Curve, DisturbCurve = s.DisturbCurve, Gap = s.Gap, DisturbGap = s.DisturbGap, Distance = s.Distance;
  LineLagTable = s.LineLagTable;
  Interval = s.Interval, IntervalDist = s.IntervalDist, DisturbInterval = s.DisturbInterval;
  AdjustCurve = s.AdjustCurve, InLineRate = s.InLineRate, OutLineRate = s.OutLineRate;
  UseDLength = s.UseDLength, UseDWidth = s.UseDWidth, UseIntervalAngle = s.UseIntervalAngle;
  UseDInterval = s.UseDInterval, UseDCurve = s.UseDCurve, UseDGap = s.UseDGap, UseDDistance = s.UseDDistance;
  UseAdjustCurve = s.UseAdjustCurve, UseInLine = s.UseInLine, UseOutLine = s.UseOutLine;
  Color = s.Color, Center = s.Center, RandomBase = s.RandomBase, OverSampling = s.OverSampling;
  ClearLayer = s.ClearLayer;
  std::memcpy(Name, name, sizeof Name);
}

// Doubles are compared without a tolerance, so a NaN in one of them makes a record differ even
// from itself.
bool QVFilterCLData::operator==(const QVFilterCLData &o) const {
  return LineLength == o.LineLength && DisturbLength == o.DisturbLength && LineWidth == o.LineWidth &&
         DisturbWidth == o.DisturbWidth && Curve == o.Curve && DisturbCurve == o.DisturbCurve && Gap == o.Gap &&
         DisturbGap == o.DisturbGap && Distance == o.Distance && LineLagTable == o.LineLagTable &&
         Interval == o.Interval && IntervalDist == o.IntervalDist && DisturbInterval == o.DisturbInterval &&
         AdjustCurve == o.AdjustCurve && InLineRate == o.InLineRate && OutLineRate == o.OutLineRate &&
         UseDLength == o.UseDLength && UseDWidth == o.UseDWidth && UseIntervalAngle == o.UseIntervalAngle &&
         UseDInterval == o.UseDInterval && UseDCurve == o.UseDCurve && UseDGap == o.UseDGap &&
         UseDDistance == o.UseDDistance && UseAdjustCurve == o.UseAdjustCurve && UseInLine == o.UseInLine &&
         UseOutLine == o.UseOutLine && Color == o.Color && Center == o.Center && RandomBase == o.RandomBase &&
         OverSampling == o.OverSampling && ClearLayer == o.ClearLayer && std::memcmp(Name, o.Name, sizeof Name) == 0;
}

// Saves or loads by the archive's direction. The lengths are stored twice, first as plain
// millimetres and later as full UCLength values; a load prefers the later ones and falls back to
// the first when the section ends before them. The name is not stored, so a load clears it.
void QVFilterCLData::Serialize(UCArchive &ar) {
  ar.BeginSection();
  if (ar.IsSaving()) {
    // The closing 0.0 holds the place of a single disturbance value, which a load uses only when
    // the five separate ones are absent.
    ar << LineLength.GetAs(2) << LineWidth.GetAs(2) << Gap.GetAs(2) << Distance.GetAs(2) << Interval << 0.0;
    ar << InLineRate << OutLineRate << UseDLength << UseDWidth << UseDInterval << UseDGap << UseDDistance << UseInLine
       << UseOutLine << Color;
    ar << int32_t(Center.x) << int32_t(Center.y) << RandomBase;
    ar << DisturbLength << DisturbWidth << DisturbCurve << DisturbGap << DisturbInterval << Curve << UseDCurve;
    // The load tests the same flag, which it has read by then, so both sides agree on whether the
    // table is there.
    if (!UseDDistance) WriteLag(ar, LineLagTable);
    ar << OverSampling;
    ar << LineLength << LineWidth << Gap << Distance << ClearLayer;
    ar << UseIntervalAngle << IntervalDist << UseAdjustCurve << AdjustCurve;
    ar.EndSection();
    return;
  }
  std::memset(Name, 0, sizeof Name);
  double ll, lw, gap, dist, disturb;
  ar >> ll >> lw >> gap >> dist >> Interval >> disturb;
  ar >> InLineRate >> OutLineRate >> UseDLength >> UseDWidth >> UseDInterval >> UseDGap >> UseDDistance >> UseInLine >>
      UseOutLine >> Color;
  int32_t cx, cy;
  ar >> cx >> cy >> RandomBase;
  Center = UCPoint(cx, cy);
  // Six doubles and one flag, 52 bytes. With less left, the single disturbance value stands for
  // all five and the curve is 0.
  if (Has(ar, 6 * 8 + 4)) {
    ar >> DisturbLength >> DisturbWidth >> DisturbCurve >> DisturbGap >> DisturbInterval >> Curve >> UseDCurve;
  } else {
    DisturbLength = DisturbWidth = DisturbCurve = DisturbGap = DisturbInterval = disturb;
    Curve = 0;
    UseDCurve = 0;
  }
  LineLagTable.fill(Distance.GetAs(2));
  bool lag = false, over = false;
  if (!UseDDistance && Has(ar, 4)) {
    ReadLag(ar, LineLagTable, true);
    lag = true;
  }
  if (Has(ar, 4)) {
    ar >> OverSampling;
    over = true;
  }
  // Neither the table nor OverSampling was read, so every direction gets the record's own plain
  // distance.
  if (!lag && !over) LineLagTable.fill(dist);
  if (Has(ar, 4 * kLength + 4)) {
    ar >> LineLength >> LineWidth >> Gap >> Distance >> ClearLayer;
  } else {
    LineLength = UCLength(ll, 2), LineWidth = UCLength(lw, 2), Gap = UCLength(gap, 2), Distance = UCLength(dist, 2);
    ClearLayer = 0;
  }
  // Flag, length, flag, length: 4 + 20 + 4 + 20 = 48 bytes. Without them UseAdjustCurve becomes 0,
  // where Init sets 1.
  if (Has(ar, 4 + kLength + 4 + kLength)) {
    ar >> UseIntervalAngle >> IntervalDist >> UseAdjustCurve >> AdjustCurve;
  } else {
    UseIntervalAngle = 1;
    IntervalDist = PrefDefault(QVFilterCLRanges::IntervalDist());
    UseAdjustCurve = 0;
    AdjustCurve = PrefDefault(QVFilterCLRanges::AdjustCurve());
  }
  // The intervals set how many lines there are: one far below its range asks for tens of thousands.
  const DoubleRange &stepMM = QVFilterCLRanges::IntervalDist().GetMMRange();
  // Interval has to lie in 0.5 to 50 and IntervalDist in 0.1 to 50 mm. The members are already
  // overwritten when this fails, so after the error the record no longer holds its earlier values.
  if (!WithinDialogRange(Interval, QVFilterCLRanges::Interval.minimum, QVFilterCLRanges::Interval.maximum) ||
      !WithinDialogRange(IntervalDist.GetAs(2), stepMM.minimum, stepMM.maximum))
    ucThrowError(UC_ERR_FILE_FORMAT);
  ar.EndSection();
}

// The record's preference keys in their stored order, each handed to visit(label, member) to be
// written or read.
template <class Data, class Visit>
static void CLKeys(Data &d, Visit visit) {
  // Data is deduced as const for saving and non-const for loading, so one list serves both and the
  // labels cannot drift apart. A label is the stored name of its value: renaming one cuts existing
  // presets off from it.
  visit("LineLength", d.LineLength);
  visit("DisturbLength", d.DisturbLength);
  visit("LineWidth", d.LineWidth);
  visit("DisturbWidth", d.DisturbWidth);
  visit("Curve", d.Curve);
  visit("DisturbCurve", d.DisturbCurve);
  visit("Gap", d.Gap);
  visit("DisturbGap", d.DisturbGap);
  visit("Distance", d.Distance);
  visit("UseIntervalAngle", d.UseIntervalAngle);
  visit("Interval", d.Interval);
  visit("IntervalDist", d.IntervalDist);
  visit("DisturbInterval", d.DisturbInterval);
  visit("InLineRate", d.InLineRate);
  visit("OutLineRate", d.OutLineRate);
  visit("UseDLength", d.UseDLength);
  visit("UseDWidth", d.UseDWidth);
  visit("UseDInterval", d.UseDInterval);
  visit("UseDCurve", d.UseDCurve);
  visit("UseDGap", d.UseDGap);
  visit("UseDDistance", d.UseDDistance);
  visit("UseAdjustCurve", d.UseAdjustCurve);
  visit("AdjustCurve", d.AdjustCurve);
  visit("UseInLine", d.UseInLine);
  visit("UseOutLine", d.UseOutLine);
  visit("CenterX", d.Center.x);
  visit("CenterY", d.Center.y);
  visit("RandomBase", d.RandomBase);
  visit("OverSampling", d.OverSampling);
  visit("ClearLayer", d.ClearLayer);
}

int QVFilterCLData::RegSetValueA(UCPreferenceFile &f, int) const {
  CLKeys(*this, [&](const char *label, const auto &value) { f.SetPreferenceFile(label, value); });
  WriteLagBlock(f, LineLagTable);
  f.SetPreferenceFile("Name", static_cast<const char *>(Name));
  return 1;
}

int QVFilterCLData::RegQueryValueA(UCPreferenceFile &f, int) {
  CLKeys(*this, [&](const char *label, auto &value) { f.GetPreferenceFile(label, value); });
  // The result is ignored: without a stored block the table stays as it was, and the clamp below
  // runs over those entries.
  ReadLagBlock(f, LineLagTable);
  for (double &v : LineLagTable) v = std::clamp(v, -kLagLimit, kLagLimit);
  // A preset's intervals are held in the dialog's ranges, as its lag entries are; no number is the default.
  const DoubleRange &angle = QVFilterCLRanges::Interval;
  // The test for a finite number comes first because clamp would hand a NaN back unchanged. 0.01
  // becomes 0.5, 80 becomes 50, and NaN or an infinity becomes 2.5.
  Interval = std::isfinite(Interval) ? std::clamp(Interval, angle.minimum, angle.maximum) : angle.defaultValue;
  const DoubleRange &stepMM = QVFilterCLRanges::IntervalDist().GetMMRange();
  // A length within the range is left alone and so keeps its unit; one outside it is rebuilt in
  // millimetres, 60 mm as 50 and NaN as the default 10.
  if (!WithinDialogRange(IntervalDist.GetAs(2), stepMM.minimum, stepMM.maximum))
    IntervalDist = UCLength(std::isfinite(IntervalDist.GetAs(2)) ? std::clamp(IntervalDist.GetAs(2), stepMM.minimum, stepMM.maximum)
                                                                 : stepMM.defaultValue,
                            2);
  ReadName(f, Name);
  return 1;
}

// ---- speed lines

void QVFilterSLData::Init() {
  // Repeats the default of QVFilterSLRanges::LineCount, so the two have to change together.
  LineCount = 8;
  LineLength = PrefDefault(QVFilterSLRanges::LineLength());
  LineWidth = PrefDefault(QVFilterSLRanges::LineWidth());
  CenterLength = PrefDefault(QVFilterSLRanges::CenterLength());
  LineLag = PrefDefault(QVFilterSLRanges::LineLag());
  DisturbLength = DisturbWidth = Curve = DisturbCurve = DisturbCenterLength = Angle = DisturbAngle = 0;
  ArrangeType = 0;
  InLineRate = OutLineRate = 50;
  UseDLength = UseDWidth = UseDAngle = UseDCurve = UseDCenterLine = UseDLag = 0;
  UseAdjustCurve = 1;
  UseInLine = UseOutLine = 1;
  Color = 0;
  Center = UCPoint(0, 0);
  RandomBase = 257;
  OverSampling = 0;
  ClearLayer = 0;
  std::memset(Name, 0, sizeof Name);
  InitLagTable();
}

void QVFilterSLData::Copy(const QVFilterSLData &s, int withName) {
  if (this == &s) return;
  char name[256];
  std::memcpy(name, withName ? s.Name : Name, sizeof name);
  LineCount = s.LineCount, LineLength = s.LineLength, DisturbLength = s.DisturbLength, LineWidth = s.LineWidth;
  DisturbWidth = s.DisturbWidth, Curve = s.Curve, DisturbCurve = s.DisturbCurve, CenterLength = s.CenterLength;
  DisturbCenterLength = s.DisturbCenterLength, LineLag = s.LineLag, LineLagTable = s.LineLagTable;
  ArrangeType = s.ArrangeType, Angle = s.Angle, DisturbAngle = s.DisturbAngle;
  InLineRate = s.InLineRate, OutLineRate = s.OutLineRate;
  UseDLength = s.UseDLength, UseDWidth = s.UseDWidth, UseDAngle = s.UseDAngle, UseDCurve = s.UseDCurve;
  UseDCenterLine = s.UseDCenterLine, UseDLag = s.UseDLag, UseAdjustCurve = s.UseAdjustCurve;
  UseInLine = s.UseInLine, UseOutLine = s.UseOutLine, Color = s.Color, Center = s.Center;
  RandomBase = s.RandomBase, OverSampling = s.OverSampling, ClearLayer = s.ClearLayer;
  std::memcpy(Name, name, sizeof Name);
}

// Members count whatever the flags hold: two records that differ only in LineLagTable are unequal,
// even with UseDLag at 0 in both.
bool QVFilterSLData::operator==(const QVFilterSLData &o) const {
  return LineCount == o.LineCount && LineLength == o.LineLength && DisturbLength == o.DisturbLength &&
         LineWidth == o.LineWidth && DisturbWidth == o.DisturbWidth && Curve == o.Curve &&
         DisturbCurve == o.DisturbCurve && CenterLength == o.CenterLength &&
         DisturbCenterLength == o.DisturbCenterLength && LineLag == o.LineLag && LineLagTable == o.LineLagTable &&
         ArrangeType == o.ArrangeType && Angle == o.Angle && DisturbAngle == o.DisturbAngle &&
         InLineRate == o.InLineRate && OutLineRate == o.OutLineRate && UseDLength == o.UseDLength &&
         UseDWidth == o.UseDWidth && UseDAngle == o.UseDAngle && UseDCurve == o.UseDCurve &&
         UseDCenterLine == o.UseDCenterLine && UseDLag == o.UseDLag && UseAdjustCurve == o.UseAdjustCurve &&
         UseInLine == o.UseInLine && UseOutLine == o.UseOutLine && Color == o.Color && Center == o.Center &&
         RandomBase == o.RandomBase && OverSampling == o.OverSampling && ClearLayer == o.ClearLayer &&
         std::memcmp(Name, o.Name, sizeof Name) == 0;
}

// Works like the focus-line version, with lengths stored twice and the name cleared on loading,
// but in a field order of its own, so neither record can be read as the other.
void QVFilterSLData::Serialize(UCArchive &ar) {
  ar.BeginSection();
  if (ar.IsSaving()) {
    ar << LineCount << LineLength.GetAs(2) << DisturbLength << LineWidth.GetAs(2) << DisturbWidth << Curve
       << DisturbCurve << CenterLength.GetAs(2) << DisturbCenterLength << LineLag.GetAs(2) << Angle << DisturbAngle;
    ar << InLineRate << OutLineRate << UseDLength << UseDWidth << UseDAngle << UseDCurve << UseDCenterLine << UseDLag
       << UseInLine << UseOutLine << Color << int32_t(Center.x) << int32_t(Center.y) << RandomBase;
    ar << ArrangeType;
    // Written without a condition, so a load needs no flag to know that the table follows
    // ArrangeType.
    WriteLag(ar, LineLagTable);
    ar << OverSampling;
    ar << LineLength << LineWidth << CenterLength << LineLag << ClearLayer << UseAdjustCurve;
    ar.EndSection();
    return;
  }
  std::memset(Name, 0, sizeof Name);
  double ll, lw, cl, lg;
  ar >> LineCount >> ll >> DisturbLength >> lw >> DisturbWidth >> Curve >> DisturbCurve >> cl >> DisturbCenterLength >>
      lg >> Angle >> DisturbAngle;
  ar >> InLineRate >> OutLineRate >> UseDLength >> UseDWidth >> UseDAngle >> UseDCurve >> UseDCenterLine >> UseDLag >>
      UseInLine >> UseOutLine >> Color;
  int32_t cx, cy;
  ar >> cx >> cy >> RandomBase;
  Center = UCPoint(cx, cy);
  LineLagTable.fill(LineLag.GetAs(2));
  // ArrangeType and the table's count, 8 bytes, are the least this group can hold; ReadLag checks
  // for the values behind the count itself. A record without the group gets OverSampling 1, where
  // Init sets 0.
  if (Has(ar, 4 + 4)) {
    ar >> ArrangeType;
    ReadLag(ar, LineLagTable, false);
    if (Has(ar, 4)) ar >> OverSampling;
  } else {
    ArrangeType = 0;
    OverSampling = 1;
  }
  // Four lengths and two flags, 4 * 20 + 4 + 4 = 88 bytes. Otherwise the lengths are made from the
  // millimetre values read at the start.
  if (Has(ar, 4 * kLength + 4 + 4)) {
    ar >> LineLength >> LineWidth >> CenterLength >> LineLag >> ClearLayer >> UseAdjustCurve;
  } else {
    LineLength = UCLength(ll, 2), LineWidth = UCLength(lw, 2), CenterLength = UCLength(cl, 2);
    LineLag = UCLength(lg, 2);
    ClearLayer = 0;
    UseAdjustCurve = 0;
  }
  ar.EndSection();
}

// The record's preference keys in their stored order, each handed to visit(label, member) to be
// written or read.
template <class Data, class Visit>
static void SLKeys(Data &d, Visit visit) {
  // Many labels are the same as for focus lines, LineLength and Curve among them, so the two kinds
  // of record need separate places in the preferences or they would overwrite each other.
  visit("LineCount", d.LineCount);
  visit("LineLength", d.LineLength);
  visit("DisturbLength", d.DisturbLength);
  visit("LineWidth", d.LineWidth);
  visit("DisturbWidth", d.DisturbWidth);
  visit("Curve", d.Curve);
  visit("DisturbCurve", d.DisturbCurve);
  visit("CenterLength", d.CenterLength);
  visit("DisturbCenterLength", d.DisturbCenterLength);
  visit("LineLag", d.LineLag);
  visit("ArrangeType", d.ArrangeType);
  visit("Angle", d.Angle);
  visit("DisturbAngle", d.DisturbAngle);
  visit("InLineRate", d.InLineRate);
  visit("OutLineRate", d.OutLineRate);
  visit("UseDLength", d.UseDLength);
  visit("UseDWidth", d.UseDWidth);
  visit("UseDAngle", d.UseDAngle);
  visit("UseDCurve", d.UseDCurve);
  visit("UseDCenterLine", d.UseDCenterLine);
  visit("UseDLag", d.UseDLag);
  visit("UseAdjustCurve", d.UseAdjustCurve);
  visit("UseInLine", d.UseInLine);
  visit("UseOutLine", d.UseOutLine);
  visit("Color", d.Color);
  visit("CenterX", d.Center.x);
  visit("CenterY", d.Center.y);
  visit("RandomBase", d.RandomBase);
  visit("OverSampling", d.OverSampling);
  visit("ClearLayer", d.ClearLayer);
}

int QVFilterSLData::RegSetValueA(UCPreferenceFile &f, int) const {
  SLKeys(*this, [&](const char *label, const auto &value) { f.SetPreferenceFile(label, value); });
  WriteLagBlock(f, LineLagTable);
  f.SetPreferenceFile("Name", static_cast<const char *>(Name));
  return 1;
}

int QVFilterSLData::RegQueryValueA(UCPreferenceFile &f, int) {
  SLKeys(*this, [&](const char *label, auto &value) { f.GetPreferenceFile(label, value); });
  // A missing block or name leaves that member as it was, so the record should already hold usable
  // values, such as those from Init, before the call.
  ReadLagBlock(f, LineLagTable);
  ReadName(f, Name);
  return 1;
}
