// The settings forms of a length, apart so that the length itself needs no settings code.
#include "common/length/uclength.h"
#include "common/pref/ucpreferencefile.h"
#include "common/pref/ucregkey.h"
#include "common/string/ucstring.h"

namespace {

// The three values under name + "Data", "Res" and "Unit", through get(label, value) of either store.
template <class Get>
int ReadLength(UCLength &length, const char *name, double resolution, Get get) {
  // All entries share this base, so "Width" reads "WidthData", "WidthRes" and "WidthUnit".
  const UCString base(name);
  double data;
  // When the first entry is missing, 0 is returned before any member is assigned.
  if (!get(base + "Data", data)) return 0;
  length.data = data;
  // A positive resolution from the caller replaces the stored one, and "Res" is then not looked
  // up, so it may be absent.
  if (resolution > 0) {
    length.resolution = resolution;
  } else {
    double stored;
    if (!get(base + "Res", stored)) return 0;
    length.resolution = stored;
  }
  int32_t unit;
  if (!get(base + "Unit", unit)) return 0;
  length.unit = unit;
  return 1;
}

}  // namespace

int UCLength::ReadPreference(UCPreferenceFile &file, const char *name, double res) {
  // The parameter is auto & because ReadLength fetches both doubles and an int32_t through the
  // same callable.
  return ReadLength(*this, name, res, [&](const UCString &label, auto &v) {
    return file.GetPreferenceFile(label, v);
  });
}

void UCLength::WritePreference(UCPreferenceFile &file, const char *name, double res, const char *format) const {
  const UCString base(name);
  // A null format means three decimals, so 12.25 is written as 12.250.
  file.SetPreferenceFile(base + "Data", data, format ? format : "%4.3lf");
  file.SetPreferenceFile(base + "Res", res > 0 ? res : resolution);
  file.SetPreferenceFile(base + "Unit", static_cast<int32_t>(unit));
}

int UCLength::ReadPreference(UCRegKey &key, const char *name, double res) {
  // The key takes the value before the label, so the lambda swaps the order ReadLength uses.
  return ReadLength(*this, name, res, [&](const UCString &label, auto &v) { return key.GetValue(v, label); });
}

void UCLength::WritePreference(UCRegKey &key, const char *name, double res) const {
  const UCString base(name);
  key.SetValue(data, base + "Data", 0);
  key.SetValue(res > 0 ? res : resolution, base + "Res", 0);
  key.SetValue(static_cast<int32_t>(unit), base + "Unit");
}
