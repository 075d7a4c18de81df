/*
 * Turns pen pressure and tilt into factors through two shared lookup tables, and keeps the curves
 * behind those tables in brush files and in the application's registry folder. A curve is read as
 * a list of points, or replaced by a default when the list is unusable, and a Build function
 * spreads it over its table. MapPressure and MapTilt then only look up an entry, so the table must
 * be built before they are called. The control flags and their display names are handled here too.
 */
#include "app/tools/brushcurve.h"

#include <cmath>
#include <cstring>

#include "app/tools/toolvalues.h"
#include "common/geometry/ulnumber.h"
#include "common/pref/ucpreferencefile.h"
#include "common/string/ucstring.h"
#include "platform/win/wintablet.h"

namespace {
// Ties a control flag of the parameters to its bit for the brush engine and to the string resource
// of its name.
struct SourceBit {
  uint32_t flag;
  uint8_t engine;
  unsigned text;
};
// In the order in which a name is chosen.
constexpr SourceBit kSources[] = {
    {CBrushControlParam::kPressure, 0x02, 16034},        {CBrushControlParam::kTilt, 0x04, 16036},
    {CBrushControlParam::kAzimuth, 0x08, 16038},         {CBrushControlParam::kRotation, 0x10, 16040},
    {CBrushControlParam::kSpeed, 0x20, 16042},           {CBrushControlParam::kStrokeDirection, 0x40, 16044},
    {CBrushControlParam::kTravelDirection, 0x80, 16046}, {CBrushControlParam::kRandom, 0x01, 16032},
};

int32_t g_pressureTable[PRESSURE_TABLE_SIZE];
int32_t g_tiltTable[TILT_TABLE_SIZE];

void buildTable(const POINT *points, int count, int32_t *table, int size) {
  ulGetBsplineIntTable(points, static_cast<unsigned>(count), table, static_cast<unsigned>(size));
  if (count <= 0) return;
  // The spline need not end exactly on its end points, so the ends are pinned: a curve starting at
  // y 0 gives exactly 0, and one ending at or above size - 1 gives exactly 1.0 in readTable. The
  // early return above keeps an empty list from being indexed.
  if (points[0].y == 0) table[0] = 0;
  if (points[count - 1].y >= size - 1) table[size - 1] = size - 1;
}

// Keeps the index inside the table and scales the entry by size - 1; entries where the curve
// overshoots are cut to 1.0.
double readTable(const int32_t *table, int size, int index) {
  if (index < 0) index = 0;
  if (index > size - 1) index = size - 1;
  const double v = table[index] / static_cast<double>(size - 1);
  return v > 1.0 ? 1.0 : v;
}

constexpr double kDegree = 3.14159265358979323846 / 180.0;
}  // namespace

int CBrushControlParam::Load(UCPreferenceFile &file, const char *key) {
  try {
    file.GetPreferenceFile(key, m_flags);
  } catch (...) {
    // A read that throws is reported as 0, so the caller sees no exception.
    return 0;
  }
  return 1;
}

void CBrushControlParam::Save(UCPreferenceFile &file, const char *key) const { file.SetPreferenceFile(key, m_flags); }

// Translates each set flag on its own, since the two sets of bits differ: pressure and random
// together give 0x02 | 0x01 = 0x03.
uint8_t CBrushControlParam::GetEngineControl() const {
  uint8_t out = 0;
  for (const SourceBit &s : kSources)
    if (m_flags & s.flag) out |= s.engine;
  return out;
}

// Names just one source, the first in table order: with pressure and tilt both set it is pressure,
// text 16034. Slot 8 holds the name for no source at all. Each string is loaded on first use and
// kept from then on.
void GetControlName(UCString &out, uint32_t flags) {
  static UCString names[9];
  static bool loaded[9] = {};
  int slot = 8;
  unsigned text = 16030;
  for (int i = 0; i < 8; ++i)
    if (flags & kSources[i].flag) {
      slot = i;
      text = kSources[i].text;
      break;
    }
  if (!loaded[slot]) {
    names[slot].LoadStringA(text);
    loaded[slot] = true;
  }
  out = names[slot];
}

// A straight line from 0, 0 to 4096, 4096. The first point comes from the memset, and the capacity
// must be at least 2.
int SetDefaultPressureCurve(POINT *points, int capacity) {
  std::memset(points, 0, sizeof(POINT) * static_cast<size_t>(capacity));
  points[1] = POINT{4096, 4096};
  return 2;
}

// Rises to 255 at 130, stays there up to 200 and falls to 130 at the end. The capacity must be at
// least 4.
int SetDefaultTiltCurve(POINT *points, int capacity) {
  std::memset(points, 0, sizeof(POINT) * static_cast<size_t>(capacity));
  points[1] = POINT{130, 255};
  points[2] = POINT{200, 255};
  points[3] = POINT{255, 130};
  return 4;
}

int ReadPressureCurve(UCPreferenceFile &file, POINT *points, int capacity) {
  UCPoint read[BRUSH_CURVE_CAPACITY];
  const int n = ReadPointList(file, read, BRUSH_CURVE_CAPACITY, 4096, 4096, "PrsPt", "PrsCnt", "PrsSmpIn", "PrsSmpOut");
  // A curve has to reach full pressure, so a list whose last x is not 4096 is replaced as a whole,
  // as is one too long for the caller.
  if (n <= 0 || n > capacity || read[n - 1].x != 4096) return SetDefaultPressureCurve(points, capacity);
  for (int i = 0; i < n; ++i) points[i] = POINT{read[i].x, read[i].y};
  return n;
}

void WritePressureCurve(UCPreferenceFile &file, const POINT *points, int count) {
  UCPoint scaled[BRUSH_CURVE_CAPACITY];
  if (count > BRUSH_CURVE_CAPACITY) count = BRUSH_CURVE_CAPACITY;
  for (int i = 0; i < count; ++i) {
    // Files hold the curve in 0 to 256, a sixteenth of the 4096 used in memory: 2048 is written as
    // 128, and so is 2050, so steps finer than 16 are lost.
    const int x = static_cast<int>(std::lround(points[i].x * 0.0625));
    const int y = static_cast<int>(std::lround(points[i].y * 0.0625));
    scaled[i] = UCPoint(x > 256 ? 256 : x, y > 256 ? 256 : y);
  }
  WritePointList(file, scaled, count, 256, 256, "PrsPt", "PrsCnt", "PrsSmpIn", "PrsSmpOut");
}

int ReadTiltCurve(UCPreferenceFile &file, POINT *points, int capacity) {
  UCPoint read[BRUSH_CURVE_CAPACITY];
  const int n = ReadPointList(file, read, BRUSH_CURVE_CAPACITY, 255, 255, "TiltPt", "TiltCnt", "TiltSmpIn", "TiltSmpOut");
  if (n <= 0 || n > capacity) return SetDefaultTiltCurve(points, capacity);
  for (int i = 0; i < n; ++i) points[i] = POINT{read[i].x, read[i].y};
  return n;
}

void WriteTiltCurve(UCPreferenceFile &file, const POINT *points, int count) {
  UCPoint out[BRUSH_CURVE_CAPACITY];
  if (count > BRUSH_CURVE_CAPACITY) count = BRUSH_CURVE_CAPACITY;
  for (int i = 0; i < count; ++i) out[i] = UCPoint(points[i].x, points[i].y);
  WritePointList(file, out, count, 255, 255, "TiltPt", "TiltCnt", "TiltSmpIn", "TiltSmpOut");
}

int ReadAppCorrectionCurve(UCRegKey &folder, POINT *points, int capacity, int *found) {
  UCPoint read[BRUSH_CURVE_CAPACITY];
  const int n = ReadPointList(folder, read, BRUSH_CURVE_CAPACITY, 4096, 4096, "PrsPt2", "PrsCnt2", "PrsSmpIn", "PrsSmpOut");
  // Set before the check of the last point, so found can be 1 although the default curve is
  // returned.
  if (found) *found = n > 0 && n <= capacity ? 1 : 0;
  if (n <= 0 || n > capacity || read[n - 1].x != 4096) return SetDefaultPressureCurve(points, capacity);
  for (int i = 0; i < n; ++i) points[i] = POINT{read[i].x, read[i].y};
  return n;
}

void WriteAppCorrectionCurve(UCRegKey &folder, const POINT *points, int count) {
  UCPoint out[BRUSH_CURVE_CAPACITY];
  if (count > BRUSH_CURVE_CAPACITY) count = BRUSH_CURVE_CAPACITY;
  for (int i = 0; i < count; ++i) out[i] = UCPoint(points[i].x, points[i].y);
  // Written at the full 4096 scale under its own point and count keys, so nothing is rounded here.
  WritePointList(folder, out, count, 4096, 4096, "PrsPt2", "PrsCnt2", "PrsSmpIn", "PrsSmpOut");
}

void BuildPressureTable(const POINT *points, int count) {
  buildTable(points, count, g_pressureTable, PRESSURE_TABLE_SIZE);
}
void BuildTiltTable(const POINT *points, int count) { buildTable(points, count, g_tiltTable, TILT_TABLE_SIZE); }
const int32_t *GetPressureTable() { return g_pressureTable; }
const int32_t *GetTiltTable() { return g_tiltTable; }

double MapPressure(const QVDPacket &packet) {
  // Device pressures above 1 and below 0 reach here too: the index is kept inside the table.
  const double p = packet.pressure * 4095.0;
  // Fractions are cut off: pressure 0.5 gives 2047.5 and so entry 2047.
  const int index = p >= 4095.0 ? 4095 : (p <= 0 ? 0 : static_cast<int>(p));
  return readTable(g_pressureTable, PRESSURE_TABLE_SIZE, index);
}

// Looks up the tilt angle, 0 to 90 degrees, as entry 0 to 254: 45 degrees gives 127. With valid
// pen angles the pen's rotation counts as well. If it lies within 90 degrees of the direction
// opposite the tilt, the last entry is used; otherwise the angle grows with the difference between
// tilt direction and rotation.
double MapTilt(const QVDPacket &packet) {
  const double t = packet.tiltAngle, a = packet.tiltDirection, r = packet.rotation;
  double angle = t;
  int full = 0;
  if (packet.penKind == QVD_ANGLES_VALID) {
    double c = a + 180.0;
    if (c >= 360.0) c -= 360.0;
    double d = std::fabs(c - r);
    if (d > 180.0) d = 360.0 - d;
    if (d < 90.0) {
      full = 1;
    } else {
      double g = a - r;
      // Only the cosine of g is used, so a whole turn more or less does not change the result.
      if (std::fabs(g) > 180.0) g -= 360.0;
      // For a tilt of 60, direction 30 and rotation 0, the cosines multiply to 0.433, which is an
      // angle of about 64.3 degrees and entry 181.
      if (g != 0.0) angle = std::acos(std::cos(t * kDegree) * std::cos(g * kDegree)) / kDegree;
    }
  }
  int index = 254;
  if (!full) {
    const double x = angle / 90.0 * 254.0;
    index = x >= 254.0 ? 254 : (x <= 0 ? 0 : static_cast<int>(x));
  }
  return readTable(g_tiltTable, TILT_TABLE_SIZE, index);
}
