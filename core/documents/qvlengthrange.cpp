/*
 * Fills one length range in pixels, millimetres and inches, and hands out its bounds in a
 * requested unit. The two SetRangeAll forms differ in how they derive the inches: from the given
 * lengths directly, or from whole pixels when no inch range is given. The public getters and
 * CorrectWrongValue go through GetLength, which picks the stored sub-range for the unit and
 * converts where none is stored.
 */
#include "core/documents/qvlengthrange.h"

#include <cmath>

#include "common/length/uclength.h"
#include "core/documents/qvmain.h"

namespace {

// The numbers follow the order of Bound: 0 is kMax, 1 is kMin and the rest give the default.
template <class T>
T Pick(const QVValueRange<T> &r, int bound) {
  return bound == 0 ? r.maximum : (bound == 1 ? r.minimum : r.defaultValue);
}

// Cuts toward zero instead of rounding: 1 mm at 600 pixels per inch is 23.6 pixels and becomes 23.
int32_t TruncatedPixels(const UCLength &length) { return static_cast<int32_t>(std::trunc(length.GetAs(0))); }

// Read anew at each call, so a changed global unit counts from the next call on. Without a main
// object the unit is 2, millimetres.
uint32_t GlobalUnit() {
  const QVMain *main = QVMain::GetMain();
  return main ? static_cast<uint32_t>(main->m_globalLengthUnit) : 2u;
}

}  // namespace

QVLengthRange::QVLengthRange(double resolution, int unit, double max, double min, double def) {
  SetRangeAll(resolution, unit, max, min, def);
}

QVLengthRange::QVLengthRange(double resolution, const DoubleRange *mm, const IntRange *pixel,
                             const DoubleRange *inch) {
  SetRangeAll(resolution, mm, pixel, inch);
}

QVLengthRange::QVLengthRange(double resolution, int hasMM, DoubleRange mm, int hasPixel, IntRange pixel,
                             int hasInch, DoubleRange inch) {
  // The pointers refer to the by-value parameters, which is enough because SetRangeAll copies the
  // ranges before it returns.
  SetRangeAll(resolution, hasMM ? &mm : nullptr, hasPixel ? &pixel : nullptr, hasInch ? &inch : nullptr);
}

void QVLengthRange::SetRangeAll(double resolution, int unit, double max, double min, double def) {
  m_resolution = resolution;
  const UCLength a(max, unit, resolution), b(min, unit, resolution), c(def, unit, resolution);
  m_mm = DoubleRange(a.GetAs(2), b.GetAs(2), c.GetAs(2));
  m_pixel = IntRange(TruncatedPixels(a), TruncatedPixels(b), TruncatedPixels(c));
  // Taken from the untruncated lengths, so 10 mm stays 10 / 25.4 inches even though the pixel
  // bound is cut to 236.
  m_inch = DoubleRange(a.GetAs(3), b.GetAs(3), c.GetAs(3));
}

void QVLengthRange::SetRangeAll(double resolution, const DoubleRange *mm, const IntRange *pixel,
                                const DoubleRange *inch) {
  m_resolution = resolution;
  // Must come before the pixel step, which reads m_mm. With neither a millimetre nor a pixel range
  // given, the derived pixels are zero.
  SetMMRange(mm);
  if (pixel) {
    m_pixel = *pixel;
  } else {
    auto px = [&](double v) { return TruncatedPixels(UCLength(v, 2, resolution)); };
    m_pixel = IntRange(px(m_mm.maximum), px(m_mm.minimum), px(m_mm.defaultValue));
  }
  if (inch) {
    m_inch = *inch;
  } else {
    auto in = [&](int32_t v) { return UCLength(v, 0, resolution).GetAs(3); };
    // Built from whole pixels: 10 mm at 600 gives 236 pixels and then 236 / 600 inches, slightly
    // less than 10 / 25.4.
    m_inch = DoubleRange(in(m_pixel.maximum), in(m_pixel.minimum), in(m_pixel.defaultValue));
  }
}

void QVLengthRange::GetLength(UCLength &out, Bound bound, uint32_t unit, double resolution) const {
  const double r = resolution == 0 ? m_resolution : resolution;
  const int u = static_cast<int>(unit);
  switch (unit) {
    case 0:
      out = UCLength(Pick(m_pixel, bound), 0, r);
      break;
    case 2:
      out = UCLength(Pick(m_mm, bound), 2, r);
      break;
    case 3:
      out = UCLength(Pick(m_inch, bound), 3, r);
      break;
    case 1:
      // Converted from millimetres, so the pixel truncation does not enter: a default of 5 mm
      // gives exactly 0.5 cm.
      out = UCLength(UCLength(Pick(m_mm, bound), 2, r).GetAs(1), 1, r);
      break;
    default:
      // Starts from whole pixels: a maximum of 236 at 600 becomes 236 / 600 * 72 = 28.32 in unit
      // 5.
      out = UCLength(UCLength(Pick(m_pixel, bound), 0, r).GetAs(u), u, r);
      break;
  }
}

void QVLengthRange::GetLengthMax(UCLength &out, uint32_t unit, double resolution) const {
  GetLength(out, kMax, unit, resolution);
}
void QVLengthRange::GetLengthMin(UCLength &out, uint32_t unit, double resolution) const {
  GetLength(out, kMin, unit, resolution);
}
void QVLengthRange::GetLengthDef(UCLength &out, uint32_t unit, double resolution) const {
  GetLength(out, kDef, unit, resolution);
}
void QVLengthRange::GetPrefUnitLengthMax(UCLength &out, double resolution) const {
  GetLength(out, kMax, GlobalUnit(), resolution);
}
void QVLengthRange::GetPrefUnitLengthMin(UCLength &out, double resolution) const {
  GetLength(out, kMin, GlobalUnit(), resolution);
}
void QVLengthRange::GetPrefUnitLengthDef(UCLength &out, double resolution) const {
  GetLength(out, kDef, GlobalUnit(), resolution);
}

// The bounds are fetched in the value's own unit and resolution, so the plain numbers can be
// compared: 2 cm is held against a maximum of 1 cm, not 10 mm. Values equal to a bound pass, and
// one that is not a number fails both comparisons and is kept.
int QVLengthRange::CorrectWrongValue(UCLength &value, int useDefault) const {
  const uint32_t unit = static_cast<uint32_t>(value.GetUnit());
  const double r = value.GetResolution();
  UCLength min, max, def;
  GetLength(min, kMin, unit, r);
  GetLength(max, kMax, unit, r);
  GetLength(def, kDef, unit, r);
  if (min.GetData() > value.GetData()) {
    value = useDefault ? def : min;
    return 1;
  }
  if (max.GetData() < value.GetData()) {
    value = useDefault ? def : max;
    return 1;
  }
  return 0;
}
