// Reads arbitrary bytes as the settings file of every filter dialog's record, checks the values stay in
// the dialogs' ranges, then writes them and reads them back unchanged.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/filters/filterdlgdata.h"
#include "common/base/ucexception.h"
#include "common/path/ucfilepath.h"

// Every record here is given its settings folder, so the program's own is never asked for.
const UCFilePath *GetAppSettingsFolder() { return nullptr; }

namespace {

// Traps in every build, where an assert would vanish under NDEBUG.
void check(bool ok) {
  if (!ok) __builtin_trap();
}

// The record's run-time type picks the ranges to check. Level and tone curve records match none of
// the branches, so only their preview flag is checked.
void checkRange(const CFilterDlgData &d) {
  check(d.preview == 0 || d.preview == 1);
  if (auto *c = dynamic_cast<const CFilterContrastDlgData *>(&d)) {
    check(c->brightness >= -100 && c->brightness <= 100);
    check(c->contrast >= -100 && c->contrast <= 100);
  } else if (auto *p = dynamic_cast<const CFilterPosterizeDlgData *>(&d)) {
    check(p->levels >= 2 && p->levels <= 20);
  } else if (auto *s = dynamic_cast<const CFilterSHDDlgData *>(&d)) {
    check(s->resolution > 0);
    check(s->thresholdMode >= 0 && s->thresholdMode <= 2);
    check(s->thresholdSize >= 1 && s->thresholdSize <= 255);
  }
}

// Both arguments must be of the same record type: only a is tested with dynamic_cast, and b is
// then cast without a check. roundTrip meets this by making both from one template argument.
bool same(const CFilterDlgData &a, const CFilterDlgData &b) {
  if (a.preview != b.preview || a.rect.left != b.rect.left || a.rect.top != b.rect.top ||
      a.rect.right != b.rect.right || a.rect.bottom != b.rect.bottom)
    return false;
  if (auto *c = dynamic_cast<const CFilterContrastDlgData *>(&a)) {
    auto *d = static_cast<const CFilterContrastDlgData *>(&b);
    return c->brightness == d->brightness && c->contrast == d->contrast;
  }
  if (auto *p = dynamic_cast<const CFilterPosterizeDlgData *>(&a))
    return p->levels == static_cast<const CFilterPosterizeDlgData *>(&b)->levels;
  if (auto *s = dynamic_cast<const CFilterSHDDlgData *>(&a)) {
    auto *t = static_cast<const CFilterSHDDlgData *>(&b);
    return s->resolution == t->resolution && s->thresholdMode == t->thresholdMode &&
           s->thresholdSize == t->thresholdSize;
  }
  // Level and tone curve records end here, compared by preview and rect alone.
  return true;
}

// Loads, checks, saves and loads again in the same folder. A refusal of the first load or of the
// save ends the check quietly, but the second load is outside any try, so a file that Save wrote
// and Load refuses stops the run.
template <class Record>
void roundTrip(const UCFilePath &root) {
  Record read;
  try {
    read.Load(&root);
  } catch (const UCException &) {
    return;
  }
  checkRange(read);
  try {
    read.Save(1, &root);
  } catch (const UCException &) {
    return;
  }
  Record back;
  back.Load(&root);
  check(same(read, back));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // The shift binds tighter than the comparison, so 65536 bytes are accepted and 65537 are not.
  if (size > 1 << 16) return 0;
  namespace fs = std::filesystem;
  const char *tmp = std::getenv("TMPDIR");
  // The process id keeps parallel runs from overwriting each other's files.
  static const fs::path root = fs::path(tmp && *tmp ? tmp : "/tmp") / ("fuzz_filtersettings_" + std::to_string(getpid()));
  // Each section gets the same bytes, and they are rewritten for every input because Save may have
  // replaced them during the previous one.
  for (const char *section : {"FilterContrast", "FilterLevel", "FilterPosterize", "FilterSHD", "FilterToneCurve"}) {
    const fs::path folder = root / "Data" / section;
    std::error_code error;
    // The error_code overload does not throw; if the folder could not be made, fopen fails below
    // and the input is skipped.
    fs::create_directories(folder, error);
    FILE *f = std::fopen((folder / "pref.pff").c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  const UCFilePath where(root.c_str());
  roundTrip<CFilterContrastDlgData>(where);
  roundTrip<CFilterLevelDlgData>(where);
  roundTrip<CFilterPosterizeDlgData>(where);
  roundTrip<CFilterSHDDlgData>(where);
  roundTrip<CFilterToneCurveDlgData>(where);
  return 0;
}
