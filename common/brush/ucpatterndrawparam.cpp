/*
 * Turns brush settings and a pen sample into the parameters of each dab. BeginPlotParam fixes the
 * number of plots, fills a template and builds a generated shape if one is needed; NextPlotParam
 * is then called until it returns 0, and EndPlotParam frees the shape. The Convert methods map pen
 * values to sizes, angles and positions. The plot index, previous plot point and pattern index
 * carry state from one plot to the next, so the order of calls matters.
 */
#include "common/brush/ucpatterndrawparam.h"

#include <algorithm>
#include <cmath>

#include "common/brush/ucpattern.h"
#include "common/geometry/ulnumber.h"
#include "common/mixer/ucfastpixelmixer.h"
#include "platform/ulw/ulmath.h"
#include "platform/ulw/ulrand.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// Compared with the method passed to BeginPlotParam, so it has to equal METHOD_SMUDGE.
constexpr int kSmudgeMethod = 12;

double Radians(double degrees) { return degrees * kPi / 180.0; }

}  // namespace

UCPatternDrawParam::UCPatternDrawParam() { InitParam(); }

UCPatternDrawParam::UCPatternDrawParam(const UCPatternDrawParam &src) { CopyFrom(src); }

UCPatternDrawParam &UCPatternDrawParam::operator=(const UCPatternDrawParam &src) {
  // Copying onto itself would delete the generated pattern.
  if (this != &src) CopyFrom(src);
  return *this;
}

UCPatternDrawParam::~UCPatternDrawParam() { delete m_pGenerated; }

// Copies settings and stroke progress but not the generated pattern, which each object owns alone.
// A copy taken during a stroke therefore has no generated shape until its own BeginPlotParam. The
// designated pattern is shared by pointer.
void UCPatternDrawParam::CopyFrom(const UCPatternDrawParam &src) {
  m_pattern = src.m_pattern;
  m_size = src.m_size;
  m_color = src.m_color;
  m_hardness = src.m_hardness;
  m_sizeRate = src.m_sizeRate;
  m_rotate = src.m_rotate;
  m_interval = src.m_interval;
  m_airbrush = src.m_airbrush;
  m_etc = src.m_etc;
  m_nPlotCount = src.m_nPlotCount;
  m_nPlotIndex = src.m_nPlotIndex;
  m_ptPrevious = src.m_ptPrevious;
  m_bKeepPattern = src.m_bKeepPattern;
  m_nPatternIndex = src.m_nPatternIndex;
  m_nPatternDirection = src.m_nPatternDirection;
  m_nReserved = src.m_nReserved;
  m_pDesignated = src.m_pDesignated;
  m_template = src.m_template;
  delete m_pGenerated;
  m_pGenerated = nullptr;
  // The source will delete that pattern, so keeping the pointer would leave it dangling.
  if (m_template.pPattern == src.m_pGenerated) m_template.pPattern = nullptr;
}

// Resets the settings and the designated pattern; plot and pattern progress are left as they are.
void UCPatternDrawParam::InitParam() {
  InitPatternParam(m_pattern);
  InitSizeParam(m_size);
  InitColorParam(m_color);
  InitHardnessParam(m_hardness);
  InitSizeRateParam(m_sizeRate);
  InitRotateParam(m_rotate);
  InitIntervalParam(m_interval);
  InitAirbrushParam(m_airbrush);
  InitEtcParam(m_etc);
  m_pDesignated = nullptr;
}

// One shared bit is enough: asking for pressure and tilt together gives 1 if any setting uses
// either.
int UCPatternDrawParam::IsUseParamControl(int bits) const {
  const int all = m_size.nControl | m_color.nControl | m_hardness.nControl | m_sizeRate.nControl | m_rotate.nControl |
                  m_interval.nControl | m_airbrush.nScatterControl | m_airbrush.nCountControl;
  return (all & bits) ? 1 : 0;
}

// Returns 1 only if nothing in the settings can make a dab partly transparent. Hardness matters
// for circles alone; rectangles and polygons skip that test.
int UCPatternDrawParam::IsOpaque() const {
  if (m_pattern.nKind == KIND_IMAGES) return 0;
  if (m_pattern.nKind == KIND_CIRCLE && (m_hardness.nHardness != 255 || m_hardness.nControl != 0)) return 0;
  if (m_color.nOpacity != 255 || m_color.nControl != 0) return 0;
  if ((m_color.crColor >> 24) != 255) return 0;
  if (m_etc.bOverSampling) return 0;
  return m_etc.nFadeStep <= 0 ? 1 : 0;
}

// ---- conversions

double UCPatternDrawParam::ConvertParamScale(int control, const UCStrokePoint &p) const {
  // Pressure, tilt and velocity each overwrite the scale, so the last one set wins, while random
  // multiplies it. With pressure 0.8 and velocity 0.25 both enabled the result is 0.75, and a
  // random draw of 0.5 makes it 0.375. Without control bits it stays 1.
  double s = 1;
  if (control & CONTROL_PRESSURE) s = p.pressure;
  if (control & CONTROL_TILT) s = p.tilt;
  if (control & CONTROL_VELOCITY) s = 1 - p.velocity;
  if (control & CONTROL_RANDOM) s *= ulGetRand();
  return s;
}

// The floor applies only under a control: nFloor 51 is 0.2, so a pressure of 0.1 still gives 0.2.
// Hardness and opacity follow the same rule.
double UCPatternDrawParam::ConvertPatternScale(const UCStrokePoint &p) const {
  if (!m_size.nControl) return 1;
  return std::max(m_size.nFloor / 255.0, ConvertParamScale(m_size.nControl, p));
}

double UCPatternDrawParam::ConvertHardnessScale(const UCStrokePoint &p) const {
  if (!m_hardness.nControl) return 1;
  return std::max(m_hardness.nFloor / 255.0, ConvertParamScale(m_hardness.nControl, p));
}

double UCPatternDrawParam::ConvertOpacityScale(const UCStrokePoint &p) const {
  if (!m_color.nControl) return 1;
  return std::max(m_color.nFloor / 255.0, ConvertParamScale(m_color.nControl, p));
}

// Interpolates from fZero to fFull: 0.5 and 1 at scale 0.5 give 0.75. Without a control the result
// is fFull.
double UCPatternDrawParam::ConvertSizeRate(const UCStrokePoint &p) const {
  const double s = m_sizeRate.nControl ? ConvertParamScale(m_sizeRate.nControl, p) : 1;
  return m_sizeRate.fZero + (m_sizeRate.fFull - m_sizeRate.fZero) * s;
}

// Works in radians. The controlled part is limited and stepped first and fAngle is added last, so
// the fixed angle is neither clamped nor rounded.
double UCPatternDrawParam::ConvertRotate(const UCStrokePoint &p, double direction, const UCPointD &centre) const {
  const int control = m_rotate.nControl;
  if (!control) return m_rotate.fAngle;
  const double range = m_rotate.fRange;
  double a;
  if (control & CONTROL_RANDOM) {
    // Spreads the draw over both sides of zero: 0.75 with range 1 gives 0.5.
    a = ulGetRand() * 2 * range - range;
  } else {
    double b = 0;
    // The first matching control wins, so azimuth hides rotation, stroke direction and toward-dab.
    if (control & CONTROL_AZIMUTH)
      b = Radians(p.azimuth);
    else if (control & CONTROL_ROTATION)
      b = Radians(p.rotation);
    else if (control & CONTROL_DIRECTION)
      b = direction;
    else if (control & CONTROL_TOWARD_DAB)
      b = std::atan2(centre.y - p.y, centre.x - p.x) - kPi / 2;
    a = ulRotNormal(b);
    // A negative range means no limit. Otherwise three quarters of a turn becomes minus a quarter
    // before clamping, so the limit works equally in both directions.
    if (range >= 0) {
      if (a > kPi) a -= 2 * kPi;  // the far half of the turn counts as negative
      a = std::clamp(a, -range, range);
    }
  }
  // Steps truncate toward zero: with step 0.5, both 0.8 and -0.8 shrink to a magnitude of 0.5.
  if (a != 0 && m_rotate.fStep > 0) a = std::trunc(a / m_rotate.fStep) * m_rotate.fStep;
  return a + m_rotate.fAngle;
}

int UCPatternDrawParam::ConvertInterval(const UCStrokePoint &p) const {
  if (m_interval.nMode == 0) return 1;
  double s = ConvertParamScale(m_interval.nControl, p);
  // ConvertParamScale shrinks with speed; undoing that makes faster strokes space their dabs
  // toward nFull. From 10 to 50 at velocity 0.25 the interval is 20.
  if (m_interval.nControl & CONTROL_VELOCITY) s = 1 - s;
  int n = m_interval.nZero + static_cast<int>((m_interval.nFull - m_interval.nZero) * s);
  // Mode 2 values are percentages, so they may stay below 1 here; GetNextInterval applies the
  // minimum to the resulting distance.
  if (m_interval.nMode == 1 && n < 1) n = 1;
  return n;
}

// Mode 2 takes a percentage of the current dab size: size 40 at scale 0.5 with interval 25 gives
// 5. The minimum of 1 is applied before the factor, so a factor below 1 can still go under it. A
// factor of 0 or less is ignored.
double UCPatternDrawParam::GetNextInterval(const UCStrokePoint &p, double factor) {
  if (m_etc.bContinue) return 0;
  double d;
  if (m_interval.nMode == 1)
    d = std::max(ConvertInterval(p), 1);
  else if (m_interval.nMode == 2)
    d = std::max(m_size.nSize * ConvertPatternScale(p) * ConvertInterval(p) / 100.0, 1.0);
  else
    d = 1;
  if (factor > 0) d *= factor;
  return d;
}

// At least one plot is made, and no more than kMaxPlots. Counts 1 to 10 at scale 0.5 give 1 + 4 =
// 5.
int UCPatternDrawParam::ConvertPlotCount(const UCStrokePoint &p) const {
  if (!m_airbrush.nMode) return 1;
  const int n = m_airbrush.nCountZero + static_cast<int>((m_airbrush.nCountFull - m_airbrush.nCountZero) *
                                                         ConvertParamScale(m_airbrush.nCountControl, p));
  return std::clamp(n, 1, kMaxPlots);
}

UCPointD UCPatternDrawParam::ConvertPlotPoint(const UCStrokePoint &p) const {
  const UCPointD position(p.x, p.y);
  const int mode = m_airbrush.nMode;
  if (!(mode & AIRBRUSH_SCATTER)) return position;
  const int d = m_airbrush.nScatterZero + static_cast<int>((m_airbrush.nScatterFull - m_airbrush.nScatterZero) *
                                                           ConvertParamScale(m_airbrush.nScatterControl, p));
  // d is a full width, halved as an integer: 25 gives a radius of 12.
  const int r = d / 2;
  if (mode & AIRBRUSH_FIXED_TABLE) {
    const tagPOINTD &k = m_airbrush.plots[std::clamp(m_nPlotIndex, 0, kMaxPlots - 1)];
    // Table entries are in units of the radius, so the same layout grows and shrinks with the
    // scatter size.
    return UCPointD(position.x + k.x * r, position.y + k.y * r);
  }
  const bool first = m_nPlotIndex == 0;
  // The first plot stays on the pen position, which anchors the chain that later plots follow.
  if ((mode & AIRBRUSH_NEAR_PREVIOUS) && (first || r <= 0)) return ConvertPlotPointV3(position, m_ptPrevious, d, first);
  const double theta = Radians(ulGetRand() * 360.0);
  // Two Gaussian offsets, turned by a random angle, cluster the plots around the pen position.
  const double g1 = r * ulGetGaussRand(), g2 = r * ulGetGaussRand();
  const UCPointD scattered(position.x + g1 * std::cos(theta) - g2 * std::sin(theta),
                           position.y + g1 * std::sin(theta) + g2 * std::cos(theta));
  if (mode & AIRBRUSH_NEAR_PREVIOUS) return ConvertPlotPointV3(scattered, m_ptPrevious, d, 0);
  return scattered;
}

// Pulls a point back toward the previous plot until it is at most d / 2 away. With previous (0,
// 0), position (10, 0) and d 8 the result is (4, 0). The division is reached only when the
// distance exceeds a positive half, so it can't be by zero.
UCPointD UCPatternDrawParam::ConvertPlotPointV3(const UCPointD &position, const UCPointD &previous, int d, int first) {
  const int half = d / 2;
  // The first plot of a dab sits on the dab's centre; the chain of later plots starts from it.
  if (half <= 0 || first) return position;
  const double dx = position.x - previous.x, dy = position.y - previous.y;
  const double dist = std::sqrt(dx * dx + dy * dy);
  if (dist <= half) return position;
  return UCPointD(previous.x + dx * half / dist, previous.y + dy * half / dist);
}

void UCPatternDrawParam::AirbrushFixedPlot_FireWork(PDPARAM_AIRBRUSH &airbrush, int perRing, double inner) {
  // The cap also bounds the writes into plots below.
  const int total = std::clamp(airbrush.nCountFull, 0, kMaxPlots);
  if (perRing > 0 && total > 0) {
    // Rounds up, so 10 dots at 4 per ring need 3 rings, and the last one takes the remaining 2.
    const int rings = (total + perRing - 1) / perRing;
    const double c = (1 - inner) / rings;
    const double step = 360.0 / perRing;
    int entry = 0;
    for (int i = 0; i < rings; ++i) {
      const int dots = i == rings - 1 ? total - perRing * (rings - 1) : perRing;
      for (int j = 0; j < dots; ++j) {
        // The radius is jittered across a band of width c centred on inner + c * i. With inner 0.1
        // and three rings, c is 0.3 and ring 1 lies between 0.25 and 0.55.
        const double radius = inner + c * i - c / 2 + ulGetRand() * c;
        // Each ring is turned half a step further than the one inside it, so dots don't line up:
        // at 4 per ring, ring 1 starts at 45 degrees.
        const double a = Radians((j + 0.5 * i) * step);
        airbrush.plots[entry++] = tagPOINTD{radius * std::cos(a), radius * std::sin(a)};
      }
    }
  }
  airbrush.nMode |= AIRBRUSH_FIXED_TABLE;
}

// ---- per stroke

UCPattern *UCPatternDrawParam::ConvertPattern() {
  const int n = std::min(m_pattern.nPatternCount, kMaxPatterns);
  if (n <= 0) return nullptr;
  if (n == 1) return m_pattern.pPatterns[0];
  // The stored index may come from a longer pattern list, so it is brought into range first.
  const int a = std::clamp(m_nPatternIndex, 0, n - 1);
  // With m_bKeepPattern the index moves only on the last plot: out of three plots, indices 0 and 1
  // hold it.
  const bool hold = m_bKeepPattern && m_nPlotIndex < m_nPlotCount - 1;
  if (!hold) {
    switch (m_pattern.nOrder) {
      case ORDER_BACK_AND_FORTH: {
        // Turns round without repeating the end pattern: three patterns run 0, 1, 2, 1, 0. At
        // least two patterns exist here, so the step back stays in range.
        int next = a + m_nPatternDirection;
        if (next >= n) {
          m_nPatternDirection = -1;
          next = a - 1;
        } else if (next < 0) {
          m_nPatternDirection = 1;
          next = a + 1;
        }
        m_nPatternIndex = next;
        break;
      }
      case ORDER_RANDOM:
        m_nPatternIndex = ulRand() % n;
        // Random order returns the new pick at once, whereas the other orders return the current
        // pattern and store the next.
        return m_pattern.pPatterns[m_nPatternIndex];
      default:
        m_nPatternIndex = a + 1 >= n ? 0 : a + 1;
        break;
    }
  }
  return m_pattern.pPatterns[a];
}

// Prepares what stays constant for all plots of this sample. The scales, angle and position are
// left to NextPlotParam, so random controls are drawn again for each plot.
void UCPatternDrawParam::BeginPlotParam(UCVOffscreen *, int method, const UCStrokePoint &p) {
  m_nPlotCount = ConvertPlotCount(p);
  m_nPlotIndex = 0;
  m_ptPrevious = UCPointD(0, 0);
  m_template = PLOTPATTERNPARAM();
  m_template.crColor = m_color.crColor;
  m_template.crSubColor = m_color.crSubColor;
  m_template.fSize = static_cast<float>(m_size.nSize);
  m_template.nOpacity = m_color.nOpacity;
  m_template.nHardness = m_hardness.nHardness;
  m_template.bNotChangeAlpha = m_etc.bNotChangeAlpha;
  // A smudge dab carries what the last one picked up.
  if (method == kSmudgeMethod) UCFastPixelMixer::ConvertSmudgeColor(m_template.crColor);
  delete m_pGenerated;
  m_pGenerated = nullptr;
  // A designated pattern takes the place of the generated shapes. With neither, NextPlotParam
  // picks from the image list.
  if (m_pDesignated) return;
  switch (m_pattern.nKind) {
    case KIND_CIRCLE: m_pGenerated = new UCCirclePattern; break;
    case KIND_RECT: m_pGenerated = new UCRectPattern; break;
    case KIND_POLYGON: m_pGenerated = new UCPolygonPattern(m_pattern.points); break;
    default: break;
  }
  if (m_pGenerated) m_pGenerated->OverSampling(m_etc.bOverSampling);
}

// Returns 0 when the plots are used up or no pattern is available. In the latter case plot has
// already been partly filled and the index has not moved.
int UCPatternDrawParam::NextPlotParam(PLOTPATTERNPARAM &plot, const UCStrokePoint &p, double direction) {
  if (m_nPlotIndex >= m_nPlotCount) return 0;
  plot = m_template;
  plot.ptCenter = ConvertPlotPoint(p);
  // ConvertPattern may advance the pattern index, so it is called only when no other pattern
  // applies, and before the plot index it reads is incremented.
  UCPattern *pattern = m_pGenerated ? m_pGenerated : (m_pDesignated ? m_pDesignated : ConvertPattern());
  if (!pattern) return 0;
  plot.pPattern = pattern;
  plot.fSizeScale = static_cast<float>(ConvertPatternScale(p));
  plot.fOpacityScale = static_cast<float>(ConvertOpacityScale(p));
  plot.fHardnessScale = static_cast<float>(ConvertHardnessScale(p));
  const float rate = static_cast<float>(ConvertSizeRate(p));
  // Rate and angle are stored in the pattern object itself, so a plot has to be drawn before the
  // next call changes them.
  pattern->SetParameter(rate, 1.0f, static_cast<float>(ConvertRotate(p, direction, plot.ptCenter)));
  ++m_nPlotIndex;
  // Updated last, because ConvertPlotPoint above needs the centre of the plot before this one.
  m_ptPrevious = plot.ptCenter;
  return 1;
}

// Deletes the generated shape, so pattern pointers handed out in earlier plots must not be used
// afterwards. The zero count makes NextPlotParam return 0 until the next BeginPlotParam.
void UCPatternDrawParam::EndPlotParam() {
  m_nPlotCount = 0;
  m_nPlotIndex = 0;
  m_ptPrevious = UCPointD(0, 0);
  delete m_pGenerated;
  m_pGenerated = nullptr;
}

// Describes a segment from a to b: size scale and opacity come from a, and b supplies only the end
// scale. Both output pointers may be null.
void UCPatternDrawParam::ParamForBendPattern(const UCStrokePoint &a, const UCStrokePoint &b, PLOTPATTERNPARAM &plot,
                                             float *endScale, int *orientation) const {
  plot.crColor = m_color.crColor;
  plot.crSubColor = m_color.crSubColor;
  plot.fSize = static_cast<float>(m_size.nSize);
  plot.nOpacity = m_color.nOpacity;
  plot.fSizeScale = static_cast<float>(ConvertPatternScale(a));
  plot.fOpacityScale = static_cast<float>(ConvertOpacityScale(a));
  plot.bNotChangeAlpha = m_etc.bNotChangeAlpha;
  if (endScale) *endScale = static_cast<float>(ConvertPatternScale(b));
  if (orientation) {
    // The angle is reduced to a quarter turn: 100 degrees gives 1, 200 gives 2, and 315 or more
    // gives 0.
    const double deg = m_rotate.fAngle * 180.0 / kPi;
    *orientation = deg >= 45 && deg < 135 ? 1 : deg >= 135 && deg < 225 ? 2 : deg >= 225 && deg < 315 ? 3 : 0;
  }
}
