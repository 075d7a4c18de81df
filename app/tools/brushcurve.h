// Which pen input drives a brush value, the pressure and tilt response curves of a brush tool with
// their storage, and the application-wide tables that map every pen packet through them.
#pragma once

#include <cstdint>

#include "platform/ulw/ulwtypes.h"

class UCPreferenceFile;
class UCRegKey;
class UCString;
struct QVDPacket;

class CBrushControlParam {
 public:
  enum : uint32_t {
    kPressure = 0x10000,
    kTilt = 0x20000,
    kAzimuth = 0x40000,
    kSpeed = 0x80000,
    kStrokeDirection = 0x100000,
    kRandom = 0x200000,
    kRotation = 0x400000,
    kTravelDirection = 0x800000,
  };
  CBrushControlParam() = default;
  explicit CBrushControlParam(uint32_t flags) : m_flags(flags) {}
  CBrushControlParam(const CBrushControlParam &) = default;
  CBrushControlParam &operator=(const CBrushControlParam &) = default;
  virtual ~CBrushControlParam() = default;

  virtual int CorrectWrongValue() { return 0; }
  // A missing key keeps the flags; 0 when the store failed.
  virtual int Load(UCPreferenceFile &file, const char *key);
  virtual void Save(UCPreferenceFile &file, const char *key) const;
  virtual void SetDefault() { m_flags = 0; }
  virtual void CopyFrom(const CBrushControlParam &other) { m_flags = other.m_flags; }

  // The drawing engine's input byte.
  uint8_t GetEngineControl() const;

  uint32_t m_flags = 0;
};

void GetControlName(UCString &out, uint32_t flags);

struct CURVE_POINTS {
  POINT points[8];
  int32_t count;
};

inline constexpr int BRUSH_CURVE_CAPACITY = 8;
inline constexpr int PRESSURE_TABLE_SIZE = 4096;
inline constexpr int TILT_TABLE_SIZE = 255;

int SetDefaultPressureCurve(POINT *points, int capacity);
int SetDefaultTiltCurve(POINT *points, int capacity);
// Both answer the number of points; a curve that cannot be used gives the default of its kind.
int ReadPressureCurve(UCPreferenceFile &file, POINT *points, int capacity);
void WritePressureCurve(UCPreferenceFile &file, const POINT *points, int count);
int ReadTiltCurve(UCPreferenceFile &file, POINT *points, int capacity);
void WriteTiltCurve(UCPreferenceFile &file, const POINT *points, int count);
int ReadAppCorrectionCurve(UCRegKey &folder, POINT *points, int capacity, int *found);
void WriteAppCorrectionCurve(UCRegKey &folder, const POINT *points, int count);

// Built on the UI thread; the mapping is one read of a table.
void BuildPressureTable(const POINT *points, int count);
void BuildTiltTable(const POINT *points, int count);
const int32_t *GetPressureTable();
const int32_t *GetTiltTable();
double MapPressure(const QVDPacket &packet);
double MapTilt(const QVDPacket &packet);
