#include "common/length/uclength.h"

#include <cmath>

#include "common/archive/ucarchive.h"
#include "common/base/ucexception.h"
#include "common/string/ucstring.h"
#include "platform/ulw/ulmath.h"

double UCLength::s_dPixelFixResolution = 600.0;

namespace {

bool KnownUnit(int unit) { return unit >= 0 && unit <= 9; }

// Millimetres of one unit of the metric units, 0 for the others.
double MetricMillimetres(int unit) {
  switch (unit) {
    case 1: return 10;
    case 2: return 1;
    case 6: return 0.25;
    default: return 0;
  }
}

// Millimetres of one typographic point of the units 7 and 8.
double PointMillimetres(int unit) { return unit == 7 ? 0.3514 : 0.3759; }

// Units in one inch; 0 where a pixel unit has no resolution.
double PerInch(int unit, double resolution) {
  switch (unit) {
    case 0: return resolution;
    case 1: return 2.54;
    case 2: return 25.4;
    case 3: return 1;
    case 4: return 6;
    case 5: return 72;
    case 6: return 101.6;
    case 7:
    case 8: return 25.4 / PointMillimetres(unit);
    default: return UCLength::s_dPixelFixResolution;
  }
}

// data * to / from; a product past the doubles whose quotient is not is taken the other way round.
double Scaled(double data, double to, double from) {
  const double v = data * to / from;
  if (std::isfinite(v) || !std::isfinite(data)) return v;
  return data * (to / from);
}

}  // namespace

void UCLength::Set(double d, int u, double r) {
  data = d;
  if (u != -2) unit = u;
  if (r > 0) resolution = r;
}

double UCLength::GetAs(int target) const {
  if (!KnownUnit(target) || !KnownUnit(unit)) return 0;
  if (target == unit) return data;
  // A pixel length without a resolution has no size.
  if (unit == 0 && resolution <= 0) return 0;
  if (target == 7 || target == 8) return GetAs(2) / PointMillimetres(target);
  if (unit == 7 || unit == 8) return UCLength(data * PointMillimetres(unit), 2, resolution).GetAs(target);
  if (MetricMillimetres(unit) && MetricMillimetres(target)) {
    const double mm = data * MetricMillimetres(unit);
    return target == 6 ? mm * 4 : mm / MetricMillimetres(target);
  }
  return Scaled(data, PerInch(target, resolution), PerInch(unit, resolution));
}

double UCLength::GetAsPixelD(double dpi) const {
  if (!KnownUnit(unit)) return 0;
  if (unit == 0 && resolution <= 0) return 0;
  return Scaled(data, dpi, PerInch(unit, resolution));
}

int UCLength::GetAsPixel(double dpi) const { return ulDouble2Int(GetAsPixelD(dpi)); }

int UCLength::GetAsPixelUsingPref(int prefUnit, double dpi) const {
  if (prefUnit != 9) return GetAsPixel(dpi);
  return ulDouble2Int(unit == 9 ? data : GetAs(9));
}

double UCLength::GetAsPixelDUsingPref(int prefUnit, double dpi) const {
  if (prefUnit != 9) return GetAsPixelD(dpi);
  return unit == 9 ? data : GetAs(9);
}

void UCLength::GetUnitStr(UCString &out, int unit, int longName) {
  static const char *const kShort[10] = {"px", "cm", "mm", "in", "pica", "pt", "Q", "pt", "pt", "px"};
  static const char *const kLong[10] = {"pixels", "cm", "mm", "inch", "pica", "pt", "Q", "pt", "pt", "pixels"};
  out = KnownUnit(unit) ? (longName ? kLong[unit] : kShort[unit]) : "";
}

int UCLength::GetUnitSmall(int unit) {
  static const int kDecimals[10] = {0, 2, 2, 3, 2, 2, 2, 0, 0, 1};
  return KnownUnit(unit) ? kDecimals[unit] : 0;
}

void UCLength::GetLengthStr(UCString &out, int target, int asInteger, int withUnit, int longName) const {
  if (target == 0 || asInteger) {
    // Whole pixels are those of the length's own resolution.
    out.SetNumber(ulDouble2Int(GetAs(target)), "%d");
  } else {
    UCString format;
    format.Format("%%.%df", GetUnitSmall(target));
    out.SetNumber(GetAs(target), format);
  }
  if (withUnit) {
    UCString name;
    GetUnitStr(name, target, longName);
    out += name;
  }
}

void UCLength::ReadArchive(UCArchive &ar) {
  double d, r;
  int32_t u;
  ar >> d >> u >> r;
  UCLength read(*this);
  read.Set(d, u, r);
  // Writers store lengths in millimetres too: one that reaches no number there could not be read back.
  if (!std::isfinite(read.GetAs(2))) ucThrowError(UC_ERR_FILE_FORMAT);
  *this = read;
}

void UCLength::WriteArchive(UCArchive &ar) const { ar << data << unit << resolution; }

UCArchive &operator<<(UCArchive &ar, const UCLength &length) {
  length.WriteArchive(ar);
  return ar;
}

UCArchive &operator>>(UCArchive &ar, UCLength &length) {
  length.ReadArchive(ar);
  return ar;
}
