// The complete description of a raster brush: tip pattern, size, colour and opacity, hardness, size
// rate, rotation, dab interval, airbrush scatter and plot count, and a few switches. Values that follow
// the pen carry control flags naming the pen channel that scales them. During a stroke the drawing asks
// a private copy for the interval to the next dab and for the plots of each dab.
#pragma once

#include <cstdint>

#include "common/brush/ucstroke.h"
#include "common/geometry/ucpoint.h"
#include "common/memory/uctarray.h"

class UCPattern;
class UCVOffscreen;

class UCPatternDrawParam {
 public:
  // Control flags: which pen channel scales a value.
  enum CONTROL {
    CONTROL_RANDOM = 0x01,
    CONTROL_PRESSURE = 0x02,
    CONTROL_TILT = 0x04,
    CONTROL_AZIMUTH = 0x08,
    CONTROL_ROTATION = 0x10,
    CONTROL_VELOCITY = 0x20,  // 1 - velocity
    CONTROL_DIRECTION = 0x40,
    CONTROL_TOWARD_DAB = 0x80,
  };
  enum PATTERN_KIND { KIND_CIRCLE = 0, KIND_RECT = 1, KIND_POLYGON = 2, KIND_IMAGES = 3 };
  enum ORDER { ORDER_TURN = 0, ORDER_BACK_AND_FORTH = 1, ORDER_RANDOM = 2 };
  enum AIRBRUSH_MODE { AIRBRUSH_SCATTER = 0x01, AIRBRUSH_FIXED_TABLE = 0x04, AIRBRUSH_NEAR_PREVIOUS = 0x08 };
  static constexpr int kMaxPatterns = 32;
  static constexpr int kMaxPlots = 256;

  struct PDPARAM_PATTERN {
    int nKind = KIND_CIRCLE;
    UCTArray<tagPOINTD> points;
    UCPattern *pPatterns[kMaxPatterns] = {};  // not owned
    int nPatternCount = 0;
    int nOrder = ORDER_TURN;
  };
  struct PDPARAM_SIZE {
    int nSize = 1;  // dab diameter in destination pixels
    int nFloor = 0;
    int nControl = 0;
  };
  struct PDPARAM_COLOR {
    uint32_t crColor = 0xFF000000u;
    uint32_t crSubColor = 0xFFFFFFFFu;
    int nOpacity = 255;
    int nFloor = 0;
    int nControl = 0;
  };
  struct PDPARAM_HARDNESS {
    int nHardness = 255;
    int nFloor = 0;
    int nControl = 0;
  };
  struct PDPARAM_SIZERATE {
    float fFull = 1.0f;
    float fZero = 100.0f;
    int nControl = 0;
  };
  struct PDPARAM_ROTATE {
    float fAngle = 0;  // radians
    float fRange = 0;
    float fStep = 0;
    int nControl = 0;
  };
  struct PDPARAM_INTERVAL {
    int nMode = 2;  // 0 one pixel, 1 pixels, 2 percent of the dab size
    int nFull = 30;
    int nZero = 100;
    int nControl = 0;
  };
  struct PDPARAM_AIRBRUSH {
    int nMode = 0;
    int nScatterFull = 1;
    int nScatterZero = 100;
    int nScatterControl = 0;
    int nCountFull = 4;
    int nCountZero = 100;
    int nCountControl = 0;
    uint32_t nReserved = 0;
    tagPOINTD plots[kMaxPlots] = {};  // unit offsets of the fixed plot table
  };
  struct PDPARAM_ETC {
    int bOverSampling = 1;
    int nFadeStep = 0;
    int bContinue = 0;
    int bBendPattern = 0;
    int bNotChangeAlpha = 0;
  };

  // One plot of a dab.
  struct PLOTPATTERNPARAM {
    UCPattern *pPattern = nullptr;
    uint32_t crColor = 0;
    uint32_t crSubColor = 0;
    uint32_t nReserved1 = 0;
    UCPointD ptCenter;  // destination pixels
    float fSize = 0;
    int nOpacity = 0;
    int nHardness = 0;
    float fSizeScale = 0;
    float fOpacityScale = 0;
    float fHardnessScale = 0;
    int bNotChangeAlpha = 0;
    uint32_t nReserved2 = 0;
  };

  UCPatternDrawParam();
  // The generated pattern belongs to the object that made it: a copy starts without one.
  UCPatternDrawParam(const UCPatternDrawParam &src);
  UCPatternDrawParam &operator=(const UCPatternDrawParam &src);
  virtual ~UCPatternDrawParam();

  void InitParam();
  static void InitPatternParam(PDPARAM_PATTERN &p) { p = PDPARAM_PATTERN(); }
  static void InitSizeParam(PDPARAM_SIZE &p) { p = PDPARAM_SIZE(); }
  static void InitColorParam(PDPARAM_COLOR &p) { p = PDPARAM_COLOR(); }
  static void InitHardnessParam(PDPARAM_HARDNESS &p) { p = PDPARAM_HARDNESS(); }
  static void InitSizeRateParam(PDPARAM_SIZERATE &p) { p = PDPARAM_SIZERATE(); }
  static void InitRotateParam(PDPARAM_ROTATE &p) { p = PDPARAM_ROTATE(); }
  static void InitIntervalParam(PDPARAM_INTERVAL &p) { p = PDPARAM_INTERVAL(); }
  static void InitAirbrushParam(PDPARAM_AIRBRUSH &p) { p = PDPARAM_AIRBRUSH(); }
  static void InitEtcParam(PDPARAM_ETC &p) { p = PDPARAM_ETC(); }

  void GetPatternParam(PDPARAM_PATTERN &p) const { p = m_pattern; }
  void SetPatternParam(const PDPARAM_PATTERN &p) { m_pattern = p; }
  void GetSizeParam(PDPARAM_SIZE &p) const { p = m_size; }
  void SetSizeParam(const PDPARAM_SIZE &p) { m_size = p; }
  void GetColorParam(PDPARAM_COLOR &p) const { p = m_color; }
  void SetColorParam(const PDPARAM_COLOR &p) { m_color = p; }
  void GetHardnessParam(PDPARAM_HARDNESS &p) const { p = m_hardness; }
  void SetHardnessParam(const PDPARAM_HARDNESS &p) { m_hardness = p; }
  void SetSizeRateParam(const PDPARAM_SIZERATE &p) { m_sizeRate = p; }
  void GetRotateParam(PDPARAM_ROTATE &p) const { p = m_rotate; }
  void SetRotateParam(const PDPARAM_ROTATE &p) { m_rotate = p; }
  void GetIntervalParam(PDPARAM_INTERVAL &p) const { p = m_interval; }
  void SetIntervalParam(const PDPARAM_INTERVAL &p) { m_interval = p; }
  void GetAirbrushParam(PDPARAM_AIRBRUSH &p) const { p = m_airbrush; }
  void SetAirbrushParam(const PDPARAM_AIRBRUSH &p) { m_airbrush = p; }
  void GetEtcParam(PDPARAM_ETC &p) const { p = m_etc; }
  void SetEtcParam(const PDPARAM_ETC &p) { m_etc = p; }

  void SetDrawColor(uint32_t colour) { m_color.crColor = colour; }
  // Used for every plot while set; not owned.
  void SetDesignatedPattern(UCPattern *pattern) { m_pDesignated = pattern; }
  // While set, the pattern image changes only at the last plot of a dab.
  void SetKeepPattern(int on) { m_bKeepPattern = on; }

  int IsOverSampling() const { return m_etc.bOverSampling; }
  int GetFadeStep() const { return m_etc.nFadeStep; }
  int IsContinue() const { return m_etc.bContinue; }
  int IsBendPattern() const { return m_etc.bBendPattern; }
  int IsUseParamControl(int bits) const;
  int IsGrayscaleRendering() const { return m_pattern.nKind != KIND_IMAGES; }
  int IsOpaque() const;
  void ResetPatternState() {
    m_nPatternIndex = 0;
    m_nPatternDirection = 1;
  }

  // Per stroke. The interval is in destination pixels, times factor when factor is above 0.
  double GetNextInterval(const UCStrokePoint &p, double factor);
  void BeginPlotParam(UCVOffscreen *dst, int method, const UCStrokePoint &p);
  // 0 when the dab has no plot left.
  int NextPlotParam(PLOTPATTERNPARAM &plot, const UCStrokePoint &p, double direction);
  void EndPlotParam();
  void ParamForBendPattern(const UCStrokePoint &a, const UCStrokePoint &b, PLOTPATTERNPARAM &plot, float *endScale,
                           int *orientation) const;
  // The next image of the pattern list in the list's order; null without images.
  UCPattern *ConvertPattern();

  // Conversions of one value for a pen point.
  double ConvertParamScale(int control, const UCStrokePoint &p) const;
  double ConvertPatternScale(const UCStrokePoint &p) const;
  double ConvertHardnessScale(const UCStrokePoint &p) const;
  double ConvertOpacityScale(const UCStrokePoint &p) const;
  double ConvertSizeRate(const UCStrokePoint &p) const;
  double ConvertRotate(const UCStrokePoint &p, double direction, const UCPointD &centre) const;
  int ConvertPlotCount(const UCStrokePoint &p) const;
  int ConvertInterval(const UCStrokePoint &p) const;
  UCPointD ConvertPlotPoint(const UCStrokePoint &p) const;
  static UCPointD ConvertPlotPointV3(const UCPointD &position, const UCPointD &previous, int d, int first);
  // Rings of dots for the fixed plot table, and the table switched on.
  static void AirbrushFixedPlot_FireWork(PDPARAM_AIRBRUSH &airbrush, int perRing, double inner);

 private:
  void CopyFrom(const UCPatternDrawParam &src);

  PDPARAM_PATTERN m_pattern;
  PDPARAM_SIZE m_size;
  PDPARAM_COLOR m_color;
  PDPARAM_HARDNESS m_hardness;
  PDPARAM_SIZERATE m_sizeRate;
  PDPARAM_ROTATE m_rotate;
  PDPARAM_INTERVAL m_interval;
  PDPARAM_AIRBRUSH m_airbrush;
  PDPARAM_ETC m_etc;

  int m_nPlotCount = 0;
  int m_nPlotIndex = 0;
  UCPointD m_ptPrevious;
  int m_bKeepPattern = 0;
  int m_nPatternIndex = 0;
  int m_nPatternDirection = 1;
  uint32_t m_nReserved = 0;
  UCPattern *m_pGenerated = nullptr;  // owned
  UCPattern *m_pDesignated = nullptr;
  PLOTPATTERNPARAM m_template;
};
