// Allowed ranges of settings with their defaults, held maximum first, then minimum, then default; each
// corrects a value outside it. QVLengthRange keeps one length range in pixels (at its resolution),
// millimetres and inches side by side.
#pragma once

#include <cstdint>

class UCLength;

template <class T>
struct QVValueRange {
  T maximum{};
  T minimum{};
  T defaultValue{};

  QVValueRange() = default;
  QVValueRange(T max, T min) : maximum(max), minimum(min), defaultValue(min) {}
  QVValueRange(T max, T min, T def) : maximum(max), minimum(min), defaultValue(def) {}

  // Inclusive bounds; a value outside becomes the default (useDefault) or the bound it passed, and the
  // answer is 1. A value that is not a number is kept.
  int CorrectWrongValue(T &value, int useDefault) const {
    if (value < minimum) {
      value = useDefault ? defaultValue : minimum;
      return 1;
    }
    if (value > maximum) {
      value = useDefault ? defaultValue : maximum;
      return 1;
    }
    return 0;
  }
};

using IntRange = QVValueRange<int32_t>;
using UIntRange = QVValueRange<uint32_t>;
using DoubleRange = QVValueRange<double>;

class QVLengthRange {
 public:
  QVLengthRange() = default;
  QVLengthRange(double resolution, int unit, double max, double min, double def);
  QVLengthRange(double resolution, const DoubleRange *mm, const IntRange *pixel, const DoubleRange *inch);
  QVLengthRange(double resolution, int hasMM, DoubleRange mm, int hasPixel, IntRange pixel, int hasInch,
                DoubleRange inch);

  // A null range zeroes that sub-range only.
  void SetPixelRange(const IntRange *range) { m_pixel = range ? *range : IntRange(); }
  void SetMMRange(const DoubleRange *range) { m_mm = range ? *range : DoubleRange(); }
  void SetInchRange(const DoubleRange *range) { m_inch = range ? *range : DoubleRange(); }
  // The three lengths given in unit, converted into all three sub-ranges (pixels truncated).
  void SetRangeAll(double resolution, int unit, double max, double min, double def);
  // A missing pixel range follows the millimetre range, a missing inch range the pixel range.
  void SetRangeAll(double resolution, const DoubleRange *mm, const IntRange *pixel, const DoubleRange *inch);

  // Resolution 0 takes the range's own. Centimetres come from the millimetre bounds, units above
  // inches from the pixel bounds.
  void GetLengthMax(UCLength &out, uint32_t unit, double resolution) const;
  void GetLengthMin(UCLength &out, uint32_t unit, double resolution) const;
  void GetLengthDef(UCLength &out, uint32_t unit, double resolution) const;
  // In the core library's global length unit.
  void GetPrefUnitLengthMax(UCLength &out, double resolution) const;
  void GetPrefUnitLengthMin(UCLength &out, double resolution) const;
  void GetPrefUnitLengthDef(UCLength &out, double resolution) const;

  // A length outside the range takes the default or the bound whole (value, unit, resolution).
  int CorrectWrongValue(UCLength &value, int useDefault) const;

  const IntRange &GetPixelRange() const { return m_pixel; }
  const DoubleRange &GetMMRange() const { return m_mm; }
  const DoubleRange &GetInchRange() const { return m_inch; }
  double GetResolution() const { return m_resolution; }

 private:
  enum Bound { kMax, kMin, kDef };
  void GetLength(UCLength &out, Bound bound, uint32_t unit, double resolution) const;

  IntRange m_pixel;
  DoubleRange m_mm;
  DoubleRange m_inch;
  double m_resolution = 0;
};
