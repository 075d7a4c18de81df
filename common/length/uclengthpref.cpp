// The preference-file forms of a length, apart so that the length itself needs no settings code.
#include "common/length/uclength.h"
#include "common/pref/ucpreferencefile.h"
#include "common/string/ucstring.h"

int UCLength::ReadPreference(UCPreferenceFile &file, const char *name, double res) {
  const UCString base(name);
  double d;
  if (!file.GetPreferenceFile(base + "Data", d)) return 0;
  data = d;
  if (res > 0) {
    resolution = res;
  } else {
    double stored;
    if (!file.GetPreferenceFile(base + "Res", stored)) return 0;
    resolution = stored;
  }
  int32_t u;
  if (!file.GetPreferenceFile(base + "Unit", u)) return 0;
  unit = u;
  return 1;
}

void UCLength::WritePreference(UCPreferenceFile &file, const char *name, double res, const char *format) const {
  const UCString base(name);
  file.SetPreferenceFile(base + "Data", data, format ? format : "%4.3lf");
  file.SetPreferenceFile(base + "Res", res > 0 ? res : resolution);
  file.SetPreferenceFile(base + "Unit", static_cast<int32_t>(unit));
}
