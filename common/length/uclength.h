// A length as the user entered it: a value, the unit it was entered in and a resolution, converted to
// pixels or to another unit only when asked. Unit codes: 0 pixels at the length's own resolution,
// 1 cm, 2 mm, 3 inches, 4 picas, 5 points (1/72 inch), 6 Q (0.25 mm), 7 points of 0.3514 mm, 8 points of
// 0.3759 mm, 9 pixels at the fixed resolution; -1 no unit.
#pragma once

#include <cstdint>

class UCArchive;
class UCPreferenceFile;
class UCRegKey;
class UCString;

struct _ULLENGTH {
  double data;        // in the length's unit
  int32_t unit;
  double resolution;  // pixels per inch, for unit 0
};

class UCLength : public _ULLENGTH {
 public:
  // The resolution of unit 9 and of every conversion to or from it.
  static double s_dPixelFixResolution;

  UCLength() : _ULLENGTH{0, -1, 0} {}
  UCLength(double data, int unit) : UCLength() { Set(data, unit, 0); }
  UCLength(double data, int unit, double resolution) : UCLength() { Set(data, unit, resolution); }
  UCLength(const _ULLENGTH &src) : UCLength() { Set(src.data, src.unit, src.resolution); }
  UCLength(const UCLength &src) = default;

  // A unit of -2 keeps the length's own unit; a resolution of 0 or less keeps its own resolution.
  void Set(double data, int unit, double resolution);
  void SetUnit(int unit) { Set(data, unit, 0); }
  UCLength &operator=(const UCLength &src) {
    Set(src.data, src.unit, src.resolution);
    return *this;
  }
  UCLength &operator=(const _ULLENGTH &src) {
    Set(src.data, src.unit, src.resolution);
    return *this;
  }

  double GetData() const { return data; }
  int GetUnit() const { return unit; }
  double GetResolution() const { return resolution; }

  bool operator==(const _ULLENGTH &o) const {
    return data == o.data && resolution == o.resolution && unit == o.unit;
  }
  bool operator!=(const _ULLENGTH &o) const { return !(*this == o); }
  UCLength &operator*=(double v) {
    data *= v;
    return *this;
  }
  UCLength &operator/=(double v) {
    data /= v;
    return *this;
  }
  UCLength operator*(double v) const { return UCLength(*this) *= v; }
  UCLength operator/(double v) const { return UCLength(*this) /= v; }

  double GetAs(int unit) const;
  int GetAsPixel(double dpi) const;
  double GetAsPixelD(double dpi) const;
  // prefUnit 9 measures in pixels at the fixed resolution whatever dpi says.
  int GetAsPixelUsingPref(int prefUnit, double dpi) const;
  double GetAsPixelDUsingPref(int prefUnit, double dpi) const;

  static void GetUnitStr(UCString &out, int unit, int longName);
  void GetUnitStr(UCString &out, int longName) const { GetUnitStr(out, unit, longName); }
  // Decimals shown for the unit.
  static int GetUnitSmall(int unit);
  // "12.50mm": the length in the unit, the unit's name appended without a space when asked.
  void GetLengthStr(UCString &out, int unit, int asInteger, int withUnit, int longName) const;

  // Three values under name + "Data", "Res" and "Unit"; a resolution above 0 replaces the stored one.
  // Reading answers 1 only when all it needs was found.
  int ReadPreference(UCPreferenceFile &file, const char *name, double resolution);
  // format prints the data (null: "%4.3lf").
  void WritePreference(UCPreferenceFile &file, const char *name, double resolution,
                       const char *format = nullptr) const;
  int ReadPreference(UCRegKey &key, const char *name, double resolution);
  void WritePreference(UCRegKey &key, const char *name, double resolution) const;

  // 20 bytes: data, unit, resolution in the archive's byte order.
  void ReadArchive(UCArchive &ar);
  void WriteArchive(UCArchive &ar) const;
};

UCArchive &operator<<(UCArchive &ar, const UCLength &length);
UCArchive &operator>>(UCArchive &ar, UCLength &length);
