/*
 * Moves named values between the preference stores and memory, and supplies the stepping and
 * conversion rules that go with them. Reads check or clamp what was stored and report through
 * their result whether it was usable, while writes produce the form the matching read expects.
 * Point lists and list settings each share one implementation between their public variants.
 * Reading lengths also depends on a process-wide conversion setting, which must be set before the
 * read it is meant to affect.
 */
#include "app/tools/toolvalues.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/view/pageview.h"
#include "common/base/ucexception.h"
#include "core/documents/qvpagedocument.h"
#include "common/path/ucfilepath.h"
#include "common/pref/ucpreferencefile.h"
#include "common/pref/ucregkey.h"
#include "common/time/uctime.h"
#include "platform/ulw/ulfile.h"
#include "platform/ulw/ulmath.h"

namespace {

struct Conversion {
  int on = 0;
  double resolution = 0;
};
// One shared instance for the process, written by SetLengthConversion and read by ReadLength.
Conversion &conversion() {
  static Conversion c;
  return c;
}

// The two stores name their getters apart.
int getInt(UCPreferenceFile &f, const char *name, int32_t &v) { return f.GetPreferenceFile(name, v); }
// UCRegKey takes the value before the name, the reverse of UCPreferenceFile; these overloads hide
// that from the templates below.
int getInt(UCRegKey &k, const char *name, int32_t &v) { return k.GetValue(v, name); }
int getText(UCPreferenceFile &f, const char *name, UCString &v) { return f.GetPreferenceFile(name, v); }
int getText(UCRegKey &k, const char *name, UCString &v) { return k.GetValue(v, name); }
void setInt(UCPreferenceFile &f, const char *name, int32_t v) { f.SetPreferenceFile(name, v); }
void setInt(UCRegKey &k, const char *name, int32_t v) { k.SetValue(v, name); }
void setText(UCPreferenceFile &f, const char *name, const char *v) { f.SetPreferenceFile(name, v); }
void setText(UCRegKey &k, const char *name, const char *v) { k.SetValue(v, name); }

// Validates the whole list before touching the output, so a rejected list leaves only zeroed
// points. The caller's buffer must hold capacity points.
template <class Store>
int readPointList(Store &store, UCPoint *out, int capacity, int width, int height, const char *listName,
                  const char *countName, const char *widthName, const char *heightName) {
  for (int i = 0; i < capacity; ++i) out[i] = UCPoint(0, 0);
  try {
    int32_t count = 0, storedWidth = 0, storedHeight = 0;
    if (!getInt(store, countName, count)) return 0;
    const int hasWidth = getInt(store, widthName, storedWidth);
    const int hasHeight = getInt(store, heightName, storedHeight);
    UCString text;
    if (!getText(store, listName, text)) return 0;
    std::vector<UCPoint> read(static_cast<size_t>(capacity > 0 ? capacity : 0));
    const int n = ParsePointList(text, read.data(), capacity);
    // The parsed number must equal the stored one. This also rejects a list longer than capacity,
    // because parsing stops at capacity and the numbers then differ.
    if (n < 2 || n != count) return 0;
    // Without a stored size, the x of the last point serves as both width and height. A list
    // ending in (255,255) is thus taken as drawn on a 255 by 255 area.
    if (!hasWidth || !hasHeight || storedWidth == 0 || storedHeight == 0)
      storedWidth = storedHeight = read[static_cast<size_t>(n - 1)].x;
    // No stored size to scale from: the caller falls back to its default curve.
    if (storedWidth <= 0 || storedHeight <= 0) return 0;
    for (int i = 0; i < n; ++i) {
      UCPoint p = read[static_cast<size_t>(i)];
      // The product is formed in 64 bits so that it cannot overflow, and the division drops the
      // fraction: x 128 stored at width 255 and read at width 100 gives 12800 / 255 = 50.
      if (storedWidth != width || storedHeight != height) {
        p.x = static_cast<int32_t>(static_cast<int64_t>(p.x) * width / storedWidth);
        p.y = static_cast<int32_t>(static_cast<int64_t>(p.y) * height / storedHeight);
      }
      out[i] = p;
    }
    return n;
  } catch (const UCException &) {
    for (int i = 0; i < capacity; ++i) out[i] = UCPoint(0, 0);
    return 0;
  }
}

// Saves the size along with the points so that a later read can scale them to another size.
// Exceptions from the store reach the caller here, unlike in readPointList.
template <class Store>
void writePointList(Store &store, const UCPoint *points, int count, int width, int height, const char *listName,
                    const char *countName, const char *widthName, const char *heightName) {
  setInt(store, countName, count);
  setInt(store, widthName, width);
  setInt(store, heightName, height);
  UCString text;
  FormatPointList(text, points, count);
  setText(store, listName, text);
}

double lengthPixels(const UCLength &l) { return l.GetAsPixelD(600); }

// The step of a value in a band table {limit1, limit2} with the three steps.
double bandStep(double value, int down, double limit1, double limit2, const double steps[3]) {
  // Stepping down includes the limit in the finer band, stepping up does not. With limits 2 and 10
  // and steps 0.1, 0.5 and 1, a value of 2 goes down by 0.1 but up by 0.5.
  if (down ? value <= limit1 : value < limit1) return steps[0];
  if (down ? value <= limit2 : value < limit2) return steps[1];
  return steps[2];
}

}  // namespace

// The setting stays in force for every later ReadLength until it is set again, so switch it off
// once the import is done.
void SetLengthConversion(int on, double resolution) {
  conversion().on = on;
  conversion().resolution = resolution;
}

// With no default given, a missing value leaves the output untouched. The default itself is not
// clamped.
int ReadLength(UCPreferenceFile &file, const char *name, UCLength &out, const UCLength *def, const UCLength *lower,
               const UCLength *upper) {
  UCLength read;
  if (!file.GetPreferenceFile(name, read)) {
    if (def) out = *def;
    return 0;
  }
  if (read.GetUnit() == 9) {
    // Rescales the number to 600: a stored 300 with a conversion resolution of 300 becomes 600.
    if (conversion().on && conversion().resolution > 0)
      read = UCLength(read.GetData() * 600.0 / conversion().resolution, 9, 600);
    // Runs with or without the rescaling above, so a length stored in unit 9 always leaves here in
    // millimetres.
    read = UCLength(read.GetAs(2), 2, read.GetResolution());
  }
  // Comparing in pixels lets the value and its limits be in different units. A value out of range
  // is replaced by the limit itself, including the limit's unit.
  if (lower && lengthPixels(read) < lengthPixels(*lower)) read = *lower;
  if (upper && lengthPixels(read) > lengthPixels(*upper)) read = *upper;
  out = read;
  return 1;
}

void WriteLength(UCPreferenceFile &file, const char *name, const UCLength &length) {
  UCLength l = length;
  // Unit 9 is converted before saving, so lengths written here are not rescaled by the conversion
  // setting when read back.
  if (l.GetUnit() == 9) l = UCLength(l.GetAs(2), 2, 600);
  file.SetPreferenceFile(name, l);
}

int ReadLengthInRange(UCPreferenceFile &file, const char *name, UCLength &out, const QVLengthRange &range) {
  UCLength def, lower, upper;
  range.GetPrefUnitLengthDef(def, 600);
  range.GetPrefUnitLengthMin(lower, 600);
  range.GetPrefUnitLengthMax(upper, 600);
  return ReadLength(file, name, out, &def, &lower, &upper);
}

// Steps in millimetres, with the step size chosen from the width of the range and the current
// value. A range of 0.1 to 99.99 spans less than 100 and uses the middle steps, so 3 goes up by
// 0.5 to 3.5.
int StepLength(UCLength &length, const QVLengthRange &range, int down) {
  const double lower = range.GetMMRange().minimum, upper = range.GetMMRange().maximum;
  const double value = length.GetAs(2);
  const double span = upper - lower;
  static const double kWide[3] = {1, 5, 10}, kMid[3] = {0.1, 0.5, 1}, kNarrow[3] = {0.01, 0.05, 0.1};
  double step;
  if (span >= 100)
    step = bandStep(value, down, 20, 100, kWide);
  else if (span >= 10)
    step = bandStep(value, down, 2, 10, kMid);
  else
    step = bandStep(value, down, 0.2, 1, kNarrow);
  // Going through a whole number of steps puts the result on the step grid, even when the starting
  // value was between grid points.
  double next = ulDouble2Int((down ? value - step : value + step) / step) * step;
  // Only the limit in the direction of travel is applied.
  if (down && next < lower) next = lower;
  if (!down && next > upper) next = upper;
  // A length in another unit goes on to be rewritten in millimetres even when its value stays the
  // same; the answer is then still 0.
  if (next == value && length.GetUnit() == 2) return 0;
  const int changed = next != value;
  length = UCLength(next, 2, 600);
  return changed;
}

int StepInt(int32_t &value, const IntRange &range, int down) {
  // Wide ranges move in tens, but near the bottom the step drops to 1 so that small values stay
  // reachable. In a range of 1 to 100, 10 goes down to 9 and up to 20.
  int32_t step = range.maximum - range.minimum >= 50 ? 10 : 1;
  if (down ? value <= step : value < step) step = 1;
  // Integer division drops the remainder, so 25 goes up to 30 and not to 35.
  int32_t next = down ? step * ((value - step) / step) : step * ((value + step) / step);
  if (down && next < range.minimum) next = range.minimum;
  if (!down && next > range.maximum) next = range.maximum;
  const int changed = next != value;
  value = next;
  return changed;
}

// Follows the step sizes of StepInt and lands on whole multiples, except where a limit is
// fractional. In a range of 0.1 to 20, 1 goes down to 0 and is raised to 0.1; the next step up
// returns to 1.
int StepDouble(double &value, const DoubleRange &range, int down) {
  double step = range.maximum - range.minimum >= 50 ? 10 : 1;
  if (down ? value <= step : value < step) step = 1;
  double next = step * ulDouble2Int((down ? value - step : value + step) / step);
  if (down && next < range.minimum) next = range.minimum;
  if (!down && next > range.maximum) next = range.maximum;
  const int changed = next != value;
  value = next;
  return changed;
}

// Turns any value other than 0 and 1 into 1 and reports whether a correction was made.
int CorrectBool(int32_t &value) {
  if (value == 0 || value == 1) return 0;
  value = 1;
  return 1;
}

int ParsePointList(const char *text, UCPoint *out, int capacity) {
  int n = 0;
  const char *p = text ? text : "";
  while (n < capacity) {
    int x = 0, y = 0, used = 0;
    // sscanf reports two conversions even if the closing bracket is missing, but %n is reached
    // only after the bracket. Checking used therefore rejects the unfinished pair: "(1,2)(3,4"
    // yields one point.
    if (std::sscanf(p, " (%d,%d)%n", &x, &y, &used) != 2 || used == 0) break;
    out[n++] = UCPoint(x, y);
    p += used;
  }
  return n;
}

void FormatPointList(UCString &out, const UCPoint *points, int count) {
  std::string s;
  // The longest pair, with two values of -2147483648, takes 25 characters and the terminator.
  char pair[32];
  for (int i = 0; i < count; ++i) {
    std::snprintf(pair, sizeof pair, "(%d,%d)", points[i].x, points[i].y);
    s += pair;
  }
  out = s.c_str();
}

int ReadPointList(UCPreferenceFile &file, UCPoint *out, int capacity, int width, int height, const char *listName,
                  const char *countName, const char *widthName, const char *heightName) {
  return readPointList(file, out, capacity, width, height, listName, countName, widthName, heightName);
}
int ReadPointList(UCRegKey &folder, UCPoint *out, int capacity, int width, int height, const char *listName,
                  const char *countName, const char *widthName, const char *heightName) {
  return readPointList(folder, out, capacity, width, height, listName, countName, widthName, heightName);
}
void WritePointList(UCPreferenceFile &file, const UCPoint *points, int count, int width, int height,
                    const char *listName, const char *countName, const char *widthName, const char *heightName) {
  writePointList(file, points, count, width, height, listName, countName, widthName, heightName);
}
void WritePointList(UCRegKey &folder, const UCPoint *points, int count, int width, int height, const char *listName,
                    const char *countName, const char *widthName, const char *heightName) {
  writePointList(folder, points, count, width, height, listName, countName, widthName, heightName);
}

// The output must have room for 8 points. Count receives the number parsed even when the answer is
// 0, so check the result before using the points.
int ReadPolygon(UCPreferenceFile &file, UCPoint *out, int32_t &count) {
  int32_t stored = 0;
  UCString text;
  const int hasCount = file.GetPreferenceFile("PolyCnt", stored);
  const int hasList = file.GetPreferenceFile("PolyPt", text);
  count = hasList ? ParsePointList(text, out, 8) : 0;
  return hasCount && count == stored && count > 2;
}

// ReadPolygon accepts what is written here only for 3 to 8 points.
void WritePolygon(UCPreferenceFile &file, const UCPoint *points, int32_t count) {
  file.SetPreferenceFile("PolyCnt", count);
  UCString text;
  FormatPointList(text, points, count);
  file.SetPreferenceFile("PolyPt", static_cast<const char *>(text));
}

int ReadScaleSettings(UCPreferenceFile &file, int32_t &lock, double &horizontal, double &vertical,
                      int32_t &startCenter) {
  // Defaults are set before the first read, so an exception leaves usable values in whatever was
  // not reached yet.
  startCenter = 0;
  lock = 0;
  horizontal = vertical = 1.0;
  try {
    file.GetPreferenceFile("StartCenter", startCenter);
    file.GetPreferenceFile("HVRateLock", lock);
    file.GetPreferenceFile("HorzRate", horizontal);
    file.GetPreferenceFile("VertRate", vertical);
  } catch (const UCException &) {
    return 0;
  }
  // Answers 1 even if names were missing; only an exception gives 0.
  return 1;
}

void WriteScaleSettings(UCPreferenceFile &file, int32_t lock, double horizontal, double vertical,
                        int32_t startCenter) {
  try {
    file.SetPreferenceFile("StartCenter", startCenter);
    file.SetPreferenceFile("HVRateLock", lock);
    file.SetPreferenceFile("HorzRate", horizontal);
    file.SetPreferenceFile("VertRate", vertical);
  } catch (const UCException &) {
    // the scale is a convenience; the block's own values are what matters
  }
}

namespace {
// The result is a temporary that lives until the end of the calling expression, long enough for
// the c_str() passed to GetValue or SetValue.
std::string joined(const char *prefix, const char *name) { return std::string(prefix ? prefix : "") + name; }

int readList(UCRegKey &folder, const char *prefix, TOOLLISTSETTINGS &out, bool extended) {
  int all = folder.GetValue(out.width, joined(prefix, "ListWidth").c_str());
  // Combining with &= instead of && keeps reading after a missing value, so the values that do
  // exist are still loaded.
  all &= folder.GetValue(out.height, joined(prefix, "ListHeight").c_str());
  all &= folder.GetValue(out.viewMode, joined(prefix, "ListViewMode").c_str());
  // The short form leaves viewModeEx as the caller had it.
  if (extended) all &= folder.GetValue(out.viewModeEx, joined(prefix, "ListViewModeEx").c_str());
  all &= folder.GetValue(out.sortMode, joined(prefix, "ListSortMode").c_str());
  return all ? 1 : 0;
}

void writeList(UCRegKey &folder, const char *prefix, const TOOLLISTSETTINGS &s, bool extended) {
  folder.SetValue(s.width, joined(prefix, "ListWidth").c_str());
  folder.SetValue(s.height, joined(prefix, "ListHeight").c_str());
  folder.SetValue(s.viewMode, joined(prefix, "ListViewMode").c_str());
  if (extended) folder.SetValue(s.viewModeEx, joined(prefix, "ListViewModeEx").c_str());
  folder.SetValue(s.sortMode, joined(prefix, "ListSortMode").c_str());
}
}  // namespace

int ReadListSettings(UCRegKey &folder, const char *prefix, TOOLLISTSETTINGS &out) {
  return readList(folder, prefix, out, true);
}
int ReadListSettingsShort(UCRegKey &folder, const char *prefix, TOOLLISTSETTINGS &out) {
  return readList(folder, prefix, out, false);
}
void WriteListSettings(UCRegKey &folder, const char *prefix, const TOOLLISTSETTINGS &settings) {
  writeList(folder, prefix, settings, true);
}
void WriteListSettingsShort(UCRegKey &folder, const char *prefix, const TOOLLISTSETTINGS &settings) {
  writeList(folder, prefix, settings, false);
}

namespace {
// The index is the head type, so the order must match the numbers used by the functions below.
const char *const kHeadNames[5] = {"none", "pen", "stamp", "airbrush", "ribbon"};
}

// Nine bytes hold the longest name, "airbrush", with its terminator. Types outside 1 to 4 give
// "none".
void GetBrushHeadName(char out[9], int type) {
  std::snprintf(out, 9, "%s", kHeadNames[type >= 1 && type <= 4 ? type : 0]);
}

// Ignores case. Null, "none" and unknown names all give 0.
int ParseBrushHeadName(const char *text) {
  for (int t = 1; t <= 4; ++t)
    if (text && strcasecmp(text, kHeadNames[t]) == 0) return t;
  return 0;
}

int LoadBrushHeadTypeName2(UCString &out, int type) {
  out.Empty();
  if (type < 1 || type > 4) return 0;
  // The string ids are two apart: types 1 to 4 use 15552, 15554, 15556 and 15558.
  out.LoadStringA(static_cast<unsigned>(15552 + 2 * (type - 1)));
  return 1;
}

// The three tests are nested: every shown kind is also a view kind, and every view kind lies
// within 1 to 13. Keep that in mind when adding a kind to one of them.
int IsPrefChangeKind(int kind) { return kind >= 1 && kind <= 13; }
int IsPrefChangeKindView(int kind) { return (kind >= 1 && kind <= 3) || (kind >= 5 && kind <= 7) || kind == 12; }
int IsPrefChangeKindShown(int kind) { return (kind >= 5 && kind <= 7) || kind == 12; }

namespace {
// Falls back to 600 when there is no view, no document or no positive resolution, so callers can
// multiply by the result without checking.
double viewResolution(QVPageView *view) {
  QVPageDocument *page = view ? view->GetPageDocument() : nullptr;
  return page && page->GetBaseResolution() > 0 ? page->GetBaseResolution() : 600.0;
}
double viewScale(QVPageView *view, int unscaled) { return view && !unscaled ? view->GetScale() : 1.0; }
}  // namespace

int LengthToViewPixels(QVPageView *view, const UCLength &length, int unscaled) {
  // Whole pixels: the fraction is dropped, as the brush controls size their previews.
  return static_cast<int>(length.GetAsPixelD(viewResolution(view)) * viewScale(view, unscaled));
}

int LengthToViewPixelsCeil(QVPageView *view, const UCLength &length, int unscaled) {
  // Where LengthToViewPixels turns 10.1 pixels into 10, this gives 11, so a small positive length
  // still covers at least one pixel.
  return static_cast<int>(std::ceil(length.GetAs(3) * viewResolution(view) * viewScale(view, unscaled)));
}

void ViewPixelsToLength(UCLength &out, QVPageView *view, double resolution, int pixels, int unscaled) {
  const double r = resolution > 0 ? resolution : viewResolution(view);
  const double scale = viewScale(view, unscaled);
  // The scale check avoids a division by zero. At scale 0.5, 50 view pixels become a length of 100
  // pixels, and fractions are kept.
  out = UCLength(scale > 0 ? pixels / scale : pixels, 0, r);
}

void GetFileLocalTime(UCTime &out, const UCFilePath &path) {
  std::string native;
  struct stat st {};
  // A path that cannot be converted is treated like a missing file, and the caller cannot tell
  // that fallback from a real file time.
  if (ulPathToNative(path, native) && ::stat(native.c_str(), &st) == 0) {
    out = static_cast<LONG>(st.st_mtime);
    return;
  }
  out.GetTime();
}
