/*
 * Holds the setting blocks of the brush, fill and shape tools and turns a brush's blocks into the
 * drawing engine's parameters. The blocks share one scheme: m_flags says which optional settings a
 * tool offers, Load and Save skip those whose bit is clear, and CorrectWrongValue brings numbers
 * into range as a separate step. CBrushToolParam joins the size, shape and colour blocks with two
 * pen curves. Its Activate turns the curves into the application-wide tables, and its
 * FillDrawParam combines the blocks with the view, the layer and the preferences.
 */
#include "app/tools/brushparam.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/shell/apppreference.h"
#include "app/shell/appcolorset.h"
#include "app/shell/baseapp.h"
#include "app/tools/brushpattern.h"
#include "app/tools/brushpatternparam.h"
#include "app/tools/toolranges.h"
#include "app/tools/toolvalues.h"
#include "common/brush/ucpattern.h"
#include "common/brush/ucpatterndrawparam.h"
#include "common/pref/ucpreferencefile.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvpageview.h"
#include "core/layers/qvlayer.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRadian = kPi / 180.0;
constexpr const char *kRealFormat = "%.4lf";

const TOOLVALUERANGES &R() { return GetToolValueRanges(); }

// The range of a block made without its tool: 0.1 to 100 mm, 1 by default.
const QVLengthRange &looseSizeRange() {
  static const QVLengthRange range(600.0, 2, 100.0, 0.1, 1.0);
  return range;
}

// A missing key gives the value the key stands for when absent.
void readInt(UCPreferenceFile &f, const char *key, int32_t &v, int32_t missing) {
  if (!f.GetPreferenceFile(key, v)) v = missing;
}
void readReal(UCPreferenceFile &f, const char *key, double &v, double missing) {
  if (!f.GetPreferenceFile(key, v)) v = missing;
}
void writeReal(UCPreferenceFile &f, const char *key, double v) { f.SetPreferenceFile(key, v, kRealFormat); }

int clampInt(int32_t &v, const IntRange &r) { return r.CorrectWrongValue(v, 0); }
int clampReal(double &v, const DoubleRange &r) { return r.CorrectWrongValue(v, 0); }
int clampLength(UCLength &v, const QVLengthRange &r) { return r.CorrectWrongValue(v, 0); }
int clampBool(int32_t &v) { return CorrectBool(v); }

// Unlike readInt, a missing key leaves the flags the control already had. They are cleared only
// when Load answers 0, so that after a failed read no pen input drives the value.
void loadControl(UCPreferenceFile &f, const char *key, CBrushControlParam &c) {
  if (!c.Load(f, key)) c.m_flags = 0;
}

int toggle(int32_t &v) {
  v = v == 0 ? 1 : 0;
  return 1;
}

// A stepped command of a block: the change kind is reported whenever the bit allows it.
int stepped(PARAM_COMMAND &cmd, uint32_t kind, int changed) {
  // The step has already run as an argument of this call. The kind is written even when changed is
  // 0, so the return value, not changeKind, tells whether anything moved.
  cmd.changeKind = kind;
  return changed;
}

// The cast is unchecked: CopyFrom takes the common base, and the caller must pass a block of the
// same class, otherwise members are read from a foreign object.
template <class T>
const T &same(const CCommonParamBase &other) {
  return static_cast<const T &>(other);
}

double lengthMM(const UCLength &l) { return l.GetAs(2); }

}  // namespace

// ---- general ------------------------------------------------------------------------------------

CBrushGeneralParam::CBrushGeneralParam(const QVLengthRange *sizeRange) : m_sizeRange(sizeRange) {
  m_flags = 0x1;
  SetDefault();
}

void CBrushGeneralParam::SetDefault() {
  const QVLengthRange &range = m_sizeRange ? *m_sizeRange : looseSizeRange();
  range.GetPrefUnitLengthDef(m_size, 600);
  m_hardness = 100;
  m_sizeMinimum = 0;
  m_hardnessMinimum = 0;
  m_sizeControl.SetDefault();
  m_hardnessControl.SetDefault();
}

// The ids come in pairs whose low bit is the direction: 46220 steps the size up and 46221 steps it
// down. A clear bit answers 0, as does an id of another block, which lets CBrushToolParam offer
// the command to the next one.
int CBrushGeneralParam::DoCommand(PARAM_COMMAND &cmd) {
  const int down = cmd.id & 1;
  switch (cmd.id) {
    case 46220:
    case 46221:
      if (!(m_flags & 0x1) || !m_sizeRange) return 0;
      return stepped(cmd, 1, StepLength(m_size, *m_sizeRange, down));
    case 46230:
    case 46231:
      if (!(m_flags & 0x4)) return 0;
      return stepped(cmd, 3, StepInt(m_hardness, R().hardness, down));
    default:
      return 0;
  }
}

// Joined with |= and not with ||, so every value is corrected even after an earlier one reported a
// change. Without a range the size has no limits to be held to and is left alone.
int CBrushGeneralParam::CorrectWrongValue() {
  int n = m_sizeRange ? clampLength(m_size, *m_sizeRange) : 0;
  n |= clampInt(m_sizeMinimum, R().brushSizeMinimum);
  n |= clampInt(m_hardness, R().hardness);
  n |= clampInt(m_hardnessMinimum, R().hardnessMinimum);
  return n;
}

// Integers are taken as stored; CorrectWrongValue has to follow before they can be relied on to be
// in range. If the store throws, the values read up to then stay and the answer is 0.
int CBrushGeneralParam::Load(UCPreferenceFile &f) {
  try {
    if ((m_flags & 0x1) && m_sizeRange) ReadLengthInRange(f, "BrushSize", m_size, *m_sizeRange);
    // The dynamics bit of a value is its own bit shifted up by 16: 0x1 gives 0x10000 for the size
    // and 0x4 gives 0x40000 for the hardness. It covers the minimum and the control together.
    if (m_flags & 0x10000) {
      readInt(f, "BrushSizeMinimum", m_sizeMinimum, 0);
      loadControl(f, "ScaleControlParameters", m_sizeControl);
    }
    if (m_flags & 0x4) readInt(f, "Hardness", m_hardness, 100);
    if (m_flags & 0x40000) {
      readInt(f, "HardnessMinimum", m_hardnessMinimum, 0);
      loadControl(f, "HardnessControlParameters", m_hardnessControl);
    }
  } catch (...) {
    return 0;
  }
  return 1;
}

void CBrushGeneralParam::Save(UCPreferenceFile &f) {
  try {
    if (m_flags & 0x1) WriteLength(f, "BrushSize", m_size);
    if (m_flags & 0x10000) {
      f.SetPreferenceFile("BrushSizeMinimum", m_sizeMinimum);
      m_sizeControl.Save(f, "ScaleControlParameters");
    }
    if (m_flags & 0x4) f.SetPreferenceFile("Hardness", m_hardness);
    if (m_flags & 0x40000) {
      f.SetPreferenceFile("HardnessMinimum", m_hardnessMinimum);
      m_hardnessControl.Save(f, "HardnessControlParameters");
    }
  } catch (...) {
  }
}

// m_sizeRange is not copied: it points at the range this block was made with, and taking the
// other's pointer would tie the block to a range that can go away with another tool.
void CBrushGeneralParam::CopyFrom(const CCommonParamBase &other) {
  const auto &o = same<CBrushGeneralParam>(other);
  m_flags = o.m_flags;
  m_size = o.m_size;
  m_hardness = o.m_hardness;
  m_sizeControl.CopyFrom(o.m_sizeControl);
  m_sizeMinimum = o.m_sizeMinimum;
  m_hardnessControl.CopyFrom(o.m_hardnessControl);
  m_hardnessMinimum = o.m_hardnessMinimum;
}

// ---- tip shape ----------------------------------------------------------------------------------

CBrushShapeParam::CBrushShapeParam(uint32_t flags) {
  // The flags must be complete before SetDefault runs, since it looks at kHasPatternParam to
  // decide whether to create the pattern block.
  m_flags = 0x3 | flags;
  SetDefault();
}

// Copying goes through CopyFrom because the pattern block is owned and has to be duplicated, not
// shared.
CBrushShapeParam::CBrushShapeParam(const CBrushShapeParam &src) : CCommonParamBase() { CopyFrom(src); }

CBrushShapeParam &CBrushShapeParam::operator=(const CBrushShapeParam &src) {
  if (this != &src) CopyFrom(src);
  return *this;
}

CBrushShapeParam::~CBrushShapeParam() = default;

void CBrushShapeParam::SetDefault() {
  m_headType = 0;
  m_circleRate = 100;
  m_orientation = 0;
  m_antiAlias = 0;
  m_keepAlpha = 0;
  m_rateMinimum = 0;
  m_orientationRange = 180;
  m_orientationStep = 3;
  m_rateControl.SetDefault();
  m_orientationControl.SetDefault();
  m_cornerCount = 3;
  // Corners are whole numbers on a grid where 30 is one unit, so GetPolygonPoints turns this
  // default into (0, -1), (-1, 1) and (1, 1). Unused corners are zeroed.
  const POINT triangle[3] = {{0, -30}, {-30, 30}, {30, 30}};
  for (int i = 0; i < kMaxCorners; ++i) m_corners[i] = i < 3 ? triangle[i] : POINT{0, 0};
  m_patternParam.reset((m_flags & kHasPatternParam) ? new CBrushPatternParam : nullptr);
}

int CBrushShapeParam::DoCommand(PARAM_COMMAND &cmd) {
  if (cmd.id != 46104 || !(m_flags & 0x10)) return 0;
  return stepped(cmd, 12, toggle(m_antiAlias));
}

int CBrushShapeParam::CorrectWrongValue() {
  // Head types run from 0 to 3: circle, rectangle, polygon and image pattern. The corner count is
  // not corrected here; the methods that walk m_corners by that count clamp it themselves.
  int n = clampInt(m_headType, IntRange(3, 0, 0));
  n |= clampBool(m_antiAlias);
  n |= clampBool(m_keepAlpha);
  n |= clampInt(m_circleRate, R().trueCircleRate);
  n |= clampInt(m_rateMinimum, R().trueCircleRateMinimum);
  n |= clampReal(m_orientation, R().headOrientation);
  n |= clampReal(m_orientationRange, R().headOrientationRange);
  n |= clampReal(m_orientationStep, R().headOrientationStep);
  if (m_patternParam) n |= m_patternParam->CorrectWrongValue();
  return n;
}

int CBrushShapeParam::Load(UCPreferenceFile &f) {
  try {
    readInt(f, "BrushHeadType", m_headType, 0);
    if (m_flags & 0x10) readInt(f, "AntiAlias", m_antiAlias, 0);
    if (m_flags & 0x20) readInt(f, "NotChangeAlpha", m_keepAlpha, 0);
    if (m_flags & 0x1) readInt(f, "TrueCircleRate", m_circleRate, 100);
    if (m_flags & 0x10000) {
      readInt(f, "TrueCircleRateMinimum", m_rateMinimum, 0);
      loadControl(f, "HeadRateControlParameters", m_rateControl);
    }
    if (m_flags & 0x2) readReal(f, "HeadOrientation", m_orientation, R().headOrientation.defaultValue);
    if (m_flags & 0x20000) {
      readReal(f, "HeadOrientationRange", m_orientationRange, R().headOrientationRange.defaultValue);
      readReal(f, "HeadOrientationStep", m_orientationStep, R().headOrientationStep.defaultValue);
      loadControl(f, "HeadOrientationControlParameters", m_orientationControl);
    }
    if (m_flags & 0x4) {
      UCPoint points[kMaxCorners];
      int32_t count = 0;
      // The polygon is read into a local array first, and the members change only if it has 3 to
      // kMaxCorners corners. A file with 2 corners therefore keeps the polygon the block already
      // had.
      if (ReadPolygon(f, points, count) && count >= 3 && count <= kMaxCorners) {
        m_cornerCount = count;
        for (int i = 0; i < kMaxCorners; ++i) m_corners[i] = i < count ? POINT{points[i].x, points[i].y} : POINT{0, 0};
      }
    }
    // A pattern block that fails to load makes the whole call answer 0, though the values read
    // above have already been taken over.
    if ((m_flags & kHasPatternParam) && m_patternParam && !m_patternParam->Load(f)) return 0;
  } catch (...) {
    return 0;
  }
  return 1;
}

void CBrushShapeParam::Save(UCPreferenceFile &f) {
  try {
    f.SetPreferenceFile("BrushHeadType", static_cast<uint32_t>(m_headType));
    if (m_flags & 0x10) f.SetPreferenceFile("AntiAlias", m_antiAlias);
    if (m_flags & 0x20) f.SetPreferenceFile("NotChangeAlpha", m_keepAlpha);
    if (m_flags & 0x1) f.SetPreferenceFile("TrueCircleRate", m_circleRate);
    if (m_flags & 0x10000) {
      f.SetPreferenceFile("TrueCircleRateMinimum", m_rateMinimum);
      m_rateControl.Save(f, "HeadRateControlParameters");
    }
    if (m_flags & 0x2) writeReal(f, "HeadOrientation", m_orientation);
    if (m_flags & 0x20000) {
      writeReal(f, "HeadOrientationRange", m_orientationRange);
      writeReal(f, "HeadOrientationStep", m_orientationStep);
      m_orientationControl.Save(f, "HeadOrientationControlParameters");
    }
    if (m_flags & 0x4) {
      UCPoint points[kMaxCorners];
      const int count = std::clamp<int32_t>(m_cornerCount, 0, kMaxCorners);
      for (int i = 0; i < count; ++i) points[i] = UCPoint(m_corners[i].x, m_corners[i].y);
      WritePolygon(f, points, count);
    }
    if ((m_flags & kHasPatternParam) && m_patternParam) m_patternParam->Save(f);
  } catch (...) {
  }
}

void CBrushShapeParam::CopyFrom(const CCommonParamBase &other) {
  const auto &o = same<CBrushShapeParam>(other);
  // Needed for a copy onto itself: the reset below would destroy the pattern block before it could
  // be copied from.
  if (&o == this) return;
  m_flags = o.m_flags;
  m_headType = o.m_headType;
  m_circleRate = o.m_circleRate;
  m_orientation = o.m_orientation;
  m_antiAlias = o.m_antiAlias;
  m_keepAlpha = o.m_keepAlpha;
  m_cornerCount = o.m_cornerCount;
  for (int i = 0; i < kMaxCorners; ++i) m_corners[i] = o.m_corners[i];
  m_rateControl.CopyFrom(o.m_rateControl);
  m_rateMinimum = o.m_rateMinimum;
  m_orientationControl.CopyFrom(o.m_orientationControl);
  m_orientationRange = o.m_orientationRange;
  m_orientationStep = o.m_orientationStep;
  m_patternParam.reset();
  // The flag decides whether the copy has a pattern block. If the source has the flag but no
  // block, the copy gets a newly constructed one.
  if (m_flags & kHasPatternParam) {
    m_patternParam = std::make_unique<CBrushPatternParam>();
    if (o.m_patternParam) m_patternParam->CopyFrom(*o.m_patternParam);
  }
}

double CBrushShapeParam::GetOrientationRadians() const { return m_orientation * kPi / 180.0; }

// Converts grid values to units of the tip: -30 becomes -1 and 15 becomes 0.5. The output is
// emptied first, and a count of zero or less gives no points.
void CBrushShapeParam::GetPolygonPoints(UCTArray<tagPOINTD> &out) const {
  out.SetSize(0);
  const double scale = 1.0f / 30.0f;
  const int count = std::clamp<int32_t>(m_cornerCount, 0, kMaxCorners);
  for (int i = 0; i < count; ++i) out.Add(tagPOINTD{m_corners[i].x * scale, m_corners[i].y * scale});
}

// The caller owns the result and gives it back through ReleasePattern. Head type 3 gives null, as
// its image comes from CreateHeadPattern. A polygon is always passed with at least three corners.
UCPattern *CBrushShapeParam::MakePattern() const {
  switch (m_headType) {
    case 0: return new UCCirclePattern;
    case 1: return new UCRectPattern;
    case 2: {
      const int count = std::clamp<int32_t>(m_cornerCount, 3, kMaxCorners);
      return new UCPolygonPattern(m_corners, count, 1.0f / static_cast<float>(kGrid));
    }
    default: return nullptr;
  }
}

void CBrushShapeParam::ReleasePattern(UCPattern *pattern) { delete pattern; }

// Gives a pattern with flatness, angle and oversampling set. Ownership depends on the head type:
// types 0 to 2 are new objects, while type 3 lends the first image of the pattern block after
// loading the images. Pair each result with ReleaseHeadPattern, which picks the matching way to
// let go.
UCPattern *CBrushShapeParam::CreateHeadPattern() {
  UCPattern *pattern = nullptr;
  if (m_headType >= 0 && m_headType <= 2) {
    pattern = MakePattern();
  } else if (m_headType == 3 && m_patternParam && m_patternParam->LoadImages() &&
             m_patternParam->GetCount() > 0) {
    pattern = m_patternParam->GetAt(0)->GetImagePattern();
  }
  if (!pattern) return nullptr;
  pattern->SetParameter(static_cast<float>(m_circleRate / 100.0), 1.0f,
                        static_cast<float>(GetOrientationRadians()));
  pattern->SetOverSampling(m_antiAlias);
  return pattern;
}

// m_headType must still be what it was when the pattern was created. With type 3 the images are
// released and the pattern is not deleted, as it belongs to the pattern block; a type changed in
// between would lead to the wrong branch.
void CBrushShapeParam::ReleaseHeadPattern(UCPattern *pattern) {
  if (!pattern) return;
  if (m_headType == 3 && m_patternParam) {
    m_patternParam->ReleaseImages();
    return;
  }
  delete pattern;
}

CBrushPattern *CBrushShapeParam::GetHeadPattern() const {
  return m_headType == 3 && m_patternParam && m_patternParam->GetCount() > 0 ? m_patternParam->GetAt(0) : nullptr;
}

int CBrushShapeParam::LoadPatternImages() {
  return m_headType == 3 && m_patternParam ? m_patternParam->LoadImages() : 0;
}

void CBrushShapeParam::ReleasePatternImages() {
  if (m_headType == 3 && m_patternParam) m_patternParam->ReleaseImages();
}

void CBrushShapeParam::SetPatternKeepLoaded(int keep) {
  if (m_headType == 3 && m_patternParam) m_patternParam->m_keepLoaded = keep;
}

// The head type changes to 3 only after the pattern block has accepted the file, so on failure it
// keeps its previous value. The block is created here if there is none yet.
int CBrushShapeParam::SetPatternFile(const UCFilePath &path, int keepLoaded, const UCFilePath &copyPath) {
  if (!m_patternParam) m_patternParam = std::make_unique<CBrushPatternParam>();
  if (!m_patternParam->SetPatternFile(path, keepLoaded, copyPath)) return 0;
  m_headType = 3;
  return 1;
}

// The caller owns the tip and returns it through FreeBrushTip. For head type 3 the pattern stays
// null while flatness and angle are still filled, so a reader has to test the pattern first.
BRUSHTIPDATA *BuildBrushTip(const CBrushShapeParam &shape) {
  auto *tip = new BRUSHTIPDATA;
  tip->pattern = shape.MakePattern();
  tip->flatness = shape.m_circleRate / 100.0;
  tip->angle = shape.GetOrientationRadians();
  if (tip->pattern)
    tip->pattern->SetParameter(static_cast<float>(tip->flatness), 1.0f, static_cast<float>(tip->angle));
  return tip;
}

void FreeBrushTip(BRUSHTIPDATA *tip) {
  if (!tip) return;
  CBrushShapeParam::ReleasePattern(tip->pattern);
  delete tip;
}

// ---- colour -------------------------------------------------------------------------------------

CBrushColorParam::CBrushColorParam() {
  m_flags = 0x1;
  SetDefault();
}

void CBrushColorParam::SetDefault() {
  m_opacity = 100;
  m_opacityMinimum = 0;
  // The constructor sets only bit 0x1, so a new block starts with mode 0. If a tool adds 0x1000
  // afterwards, 2 comes in through another SetDefault or a Load without the key.
  m_compositeMode = (m_flags & 0x1000) ? 2 : 0;
  m_opacityControl.SetDefault();
}

int CBrushColorParam::DoCommand(PARAM_COMMAND &cmd) {
  if ((cmd.id != 46222 && cmd.id != 46223) || !(m_flags & 0x1)) return 0;
  return stepped(cmd, 2, StepInt(m_opacity, R().colorOpacity, cmd.id & 1));
}

int CBrushColorParam::CorrectWrongValue() {
  int n = clampInt(m_opacity, R().colorOpacity);
  n |= clampInt(m_opacityMinimum, R().colorOpacityMinimum);
  n |= IntRange(2, 0, 2).CorrectWrongValue(m_compositeMode, 1);
  return n;
}

int CBrushColorParam::Load(UCPreferenceFile &f) {
  try {
    if (m_flags & 0x1) readInt(f, "ColorOpacity", m_opacity, 100);
    if (m_flags & 0x10000) {
      readInt(f, "ColorOpacityMinimum", m_opacityMinimum, 0);
      loadControl(f, "OpacityControlParameters", m_opacityControl);
    }
    if (m_flags & 0x1000) {
      readInt(f, "ColorCompositMode", m_compositeMode, 2);
      // An unknown mode goes to 2, not to the nearest end: a stored -1 becomes 2 and not 0.
      if (m_compositeMode < 0 || m_compositeMode > 2) m_compositeMode = 2;
    }
  } catch (...) {
    return 0;
  }
  return 1;
}

void CBrushColorParam::Save(UCPreferenceFile &f) {
  try {
    if (m_flags & 0x1) f.SetPreferenceFile("ColorOpacity", m_opacity);
    if (m_flags & 0x10000) {
      f.SetPreferenceFile("ColorOpacityMinimum", m_opacityMinimum);
      m_opacityControl.Save(f, "OpacityControlParameters");
    }
    if (m_flags & 0x1000) f.SetPreferenceFile("ColorCompositMode", m_compositeMode);
  } catch (...) {
  }
}

void CBrushColorParam::CopyFrom(const CCommonParamBase &other) {
  const auto &o = same<CBrushColorParam>(other);
  m_flags = o.m_flags;
  m_opacity = o.m_opacity;
  m_compositeMode = o.m_compositeMode;
  m_opacityControl.CopyFrom(o.m_opacityControl);
  m_opacityMinimum = o.m_opacityMinimum;
}

uint32_t CBrushColorParam::GetLayerColor(uint32_t color, QVLayer *) const { return color; }

// ---- airbrush -----------------------------------------------------------------------------------

CBrushAirbrushParam::CBrushAirbrushParam() {
  m_flags = 0x3;
  SetDefault();
}

void CBrushAirbrushParam::SetDefault() {
  R().spraySize.GetPrefUnitLengthDef(m_spraySize, 600);
  m_density = 4;
  m_sprayMinimum = 0;
  m_densityMinimum = 0;
  m_sprayControl.SetDefault();
  m_densityControl.SetDefault();
}

int CBrushAirbrushParam::DoCommand(PARAM_COMMAND &cmd) {
  const int down = cmd.id & 1;
  // The two tests are separate, so a clear bit for the spray size does not block the density. The
  // odd id steps down: 46227 shrinks the spray size.
  if ((cmd.id == 46226 || cmd.id == 46227) && (m_flags & 0x1))
    return stepped(cmd, 8, StepLength(m_spraySize, R().spraySize, down));
  if ((cmd.id == 46228 || cmd.id == 46229) && (m_flags & 0x2))
    return stepped(cmd, 9, StepInt(m_density, R().density, down));
  return 0;
}

int CBrushAirbrushParam::CorrectWrongValue() {
  int n = clampLength(m_spraySize, R().spraySize);
  n |= clampInt(m_sprayMinimum, R().spraySizeMinimum);
  n |= clampInt(m_density, R().density);
  n |= clampInt(m_densityMinimum, R().densityMinimum);
  return n;
}

int CBrushAirbrushParam::Load(UCPreferenceFile &f) {
  try {
    if (m_flags & 0x1) ReadLengthInRange(f, "SpraySize", m_spraySize, R().spraySize);
    if (m_flags & 0x10000) {
      readInt(f, "SpraySizeMinimum", m_sprayMinimum, 0);
      loadControl(f, "SprayControlParameters", m_sprayControl);
    }
    // A missing density gives 4, the same number SetDefault uses; the two places have to be
    // changed together.
    if (m_flags & 0x2) readInt(f, "Density", m_density, 4);
    if (m_flags & 0x20000) {
      readInt(f, "DensityMinimum", m_densityMinimum, 0);
      loadControl(f, "DensityControlParameters", m_densityControl);
    }
  } catch (...) {
    return 0;
  }
  return 1;
}

void CBrushAirbrushParam::Save(UCPreferenceFile &f) {
  try {
    if (m_flags & 0x1) WriteLength(f, "SpraySize", m_spraySize);
    if (m_flags & 0x10000) {
      f.SetPreferenceFile("SpraySizeMinimum", m_sprayMinimum);
      m_sprayControl.Save(f, "SprayControlParameters");
    }
    if (m_flags & 0x2) f.SetPreferenceFile("Density", m_density);
    if (m_flags & 0x20000) {
      f.SetPreferenceFile("DensityMinimum", m_densityMinimum);
      m_densityControl.Save(f, "DensityControlParameters");
    }
  } catch (...) {
  }
}

void CBrushAirbrushParam::CopyFrom(const CCommonParamBase &other) {
  const auto &o = same<CBrushAirbrushParam>(other);
  m_flags = o.m_flags;
  m_spraySize = o.m_spraySize;
  m_density = o.m_density;
  m_sprayControl.CopyFrom(o.m_sprayControl);
  m_sprayMinimum = o.m_sprayMinimum;
  m_densityControl.CopyFrom(o.m_densityControl);
  m_densityMinimum = o.m_densityMinimum;
}

// ---- interval -----------------------------------------------------------------------------------

CBrushStrokeParam::CBrushStrokeParam() {
  m_flags = 0x1;
  SetDefault();
}

void CBrushStrokeParam::SetDefault() {
  R().strokeInterval.GetPrefUnitLengthDef(m_interval, 600);
  m_intervalPercent = 25;
  m_intervalMinimum = 0;
  m_intervalControl.SetDefault();
}

// Only the percentage is stepped. m_interval keeps its old length until Save works it out again
// from the brush size.
int CBrushStrokeParam::DoCommand(PARAM_COMMAND &cmd) {
  if ((cmd.id != 46224 && cmd.id != 46225) || !(m_flags & 0x1)) return 0;
  return stepped(cmd, 4, StepInt(m_intervalPercent, R().strokeIntervalPercent, cmd.id & 1));
}

int CBrushStrokeParam::CorrectWrongValue() {
  int n = clampInt(m_intervalPercent, R().strokeIntervalPercent);
  n |= clampInt(m_intervalMinimum, R().strokeIntervalMinimum);
  return n;
}

// brushSize must already be loaded, because a file without the percentage has it worked out from
// the length: 2.5 mm on a 10 mm brush gives 25. The cast cuts the fraction off, so 33.9 becomes
// 33. If the length is missing too, or the size is 0, the percentage is 25.
int CBrushStrokeParam::Load(UCPreferenceFile &f, const UCLength &brushSize) {
  try {
    const int hasPercent = f.GetPreferenceFile("StrokeIntervalPercent", m_intervalPercent);
    const int hasInterval = ReadLengthInRange(f, "StrokeInterval", m_interval, R().strokeInterval);
    if (!hasPercent) {
      m_intervalPercent = 25;
      const double size = lengthMM(brushSize);
      if (hasInterval && size > 0)
        m_intervalPercent = static_cast<int32_t>(lengthMM(m_interval) / size * 100.0);
    }
    if (m_flags & 0x10000) {
      readInt(f, "StrokeIntervalMinimum", m_intervalMinimum, 0);
      loadControl(f, "IntervalControlParameters", m_intervalControl);
    }
  } catch (...) {
    return 0;
  }
  return 1;
}

// Changes the block as well as the file, since it first brings the two forms of the spacing into
// line. With bit 0x1 the percentage leads: 25 on a 10 mm brush makes m_interval 2.5 mm. Without
// the bit the length leads and the percentage is derived, except for a size of 0, where the
// division is skipped and the old percentage is written.
void CBrushStrokeParam::Save(UCPreferenceFile &f, const UCLength &brushSize) {
  const double size = lengthMM(brushSize);
  if (m_flags & 0x1)
    m_interval = UCLength(size * m_intervalPercent / 100.0, 2, brushSize.GetResolution());
  else if (size > 0)
    m_intervalPercent = static_cast<int32_t>(lengthMM(m_interval) / size * 100.0);
  try {
    f.SetPreferenceFile("StrokeIntervalPercent", m_intervalPercent);
    WriteLength(f, "StrokeInterval", m_interval);
    if (m_flags & 0x10000) {
      f.SetPreferenceFile("StrokeIntervalMinimum", m_intervalMinimum);
      m_intervalControl.Save(f, "IntervalControlParameters");
    }
  } catch (...) {
  }
}

void CBrushStrokeParam::CopyFrom(const CCommonParamBase &other) {
  const auto &o = same<CBrushStrokeParam>(other);
  m_flags = o.m_flags;
  m_interval = o.m_interval;
  m_intervalPercent = o.m_intervalPercent;
  m_intervalControl.CopyFrom(o.m_intervalControl);
  m_intervalMinimum = o.m_intervalMinimum;
}

// ---- sampling -----------------------------------------------------------------------------------

CBrushSamplingParam::CBrushSamplingParam() {
  m_flags = 0x1;
  SetDefault();
}

void CBrushSamplingParam::SetDefault() {
  m_samplingOn = 0;
  m_samplingLevel = 4.0;
  m_taperIn = 0;
  m_taperOut = 0;
  R().inOutDrawLine.GetPrefUnitLengthDef(m_taperInLength, 600);
  R().inOutDrawLine.GetPrefUnitLengthDef(m_taperOutLength, 600);
  m_sharpCorner = 0;
  m_samplingBySpeed = 1;
  m_samplingViewScale = 1;
  m_taperBySpeed = 1;
}

int CBrushSamplingParam::DoCommand(PARAM_COMMAND &cmd) {
  const int down = cmd.id & 1;
  const bool sampling = m_flags & 0x1, taper = m_flags & 0x2;
  switch (cmd.id) {
    // Only the two taper switches report a change kind. The other commands return their result
    // directly and leave cmd.changeKind as the caller set it.
    case 46200: return taper ? stepped(cmd, 10, toggle(m_taperIn)) : 0;
    case 46201: return taper ? stepped(cmd, 11, toggle(m_taperOut)) : 0;
    case 46202: return sampling ? toggle(m_samplingOn) : 0;
    case 46203: return taper ? toggle(m_taperBySpeed) : 0;
    case 46204: return sampling ? toggle(m_samplingBySpeed) : 0;
    case 46205: return sampling ? toggle(m_samplingViewScale) : 0;
    case 46232:
    case 46233: return taper ? StepLength(m_taperInLength, R().inOutDrawLine, down) : 0;
    case 46234:
    case 46235: return taper ? StepLength(m_taperOutLength, R().inOutDrawLine, down) : 0;
    case 46236:
    case 46237: return sampling ? StepDouble(m_samplingLevel, R().samplingLevel, down) : 0;
    default: return 0;
  }
}

int CBrushSamplingParam::CorrectWrongValue() {
  int n = 0;
  for (int32_t *b : {&m_samplingOn, &m_taperIn, &m_taperOut, &m_sharpCorner, &m_samplingBySpeed,
                     &m_samplingViewScale, &m_taperBySpeed})
    n |= clampBool(*b);
  n |= clampReal(m_samplingLevel, R().samplingLevel);
  n |= clampLength(m_taperInLength, R().inOutDrawLine);
  n |= clampLength(m_taperOutLength, R().inOutDrawLine);
  return n;
}

int CBrushSamplingParam::Load(UCPreferenceFile &f) {
  try {
    if (m_flags & 0x1) {
      readInt(f, "SamplingOn", m_samplingOn, 0);
      // The real-valued key comes first. Failing that, the whole number under SamplingLevel is
      // used, held between 0.1 and 20: 0 becomes 0.1 and 50 becomes 20. With neither key the level
      // is 4.
      if (!f.GetPreferenceFile("SamplingLevel2", m_samplingLevel)) {
        int32_t level = 0;
        m_samplingLevel = f.GetPreferenceFile("SamplingLevel", level) ? std::clamp(double(level), 0.1, 20.0) : 4.0;
      }
    }
    // In this block the high bits do not cover a minimum and a control: 0x10000 stands for the two
    // sampling switches and 0x20000 for the speed switch of the tapers.
    if (m_flags & 0x10000) {
      readInt(f, "SamplingBySpeed", m_samplingBySpeed, 1);
      readInt(f, "SamplingViewScale", m_samplingViewScale, 1);
    }
    if (m_flags & 0x2) {
      readInt(f, "InDrawLineOn", m_taperIn, 0);
      ReadLengthInRange(f, "InDrawLine", m_taperInLength, R().inOutDrawLine);
      readInt(f, "OutDrawLineOn", m_taperOut, 0);
      ReadLengthInRange(f, "OutDrawLine", m_taperOutLength, R().inOutDrawLine);
      // InOutDrawLine is a master switch: a stored 0 turns both tapers off whatever their own keys
      // say. It has to be read after them, or their values would overwrite the result. A missing
      // key or another value leaves them as read.
      int32_t both = 1;
      if (f.GetPreferenceFile("InOutDrawLine", both) && both == 0) m_taperIn = m_taperOut = 0;
    }
    if (m_flags & 0x20000) readInt(f, "InOutDrawLineBySpeed", m_taperBySpeed, 1);
    if (m_flags & 0x4) readInt(f, "SharpCorner", m_sharpCorner, 0);
  } catch (...) {
    return 0;
  }
  return 1;
}

void CBrushSamplingParam::Save(UCPreferenceFile &f) {
  try {
    if (m_flags & 0x1) {
      f.SetPreferenceFile("SamplingOn", m_samplingOn);
      writeReal(f, "SamplingLevel2", m_samplingLevel);
    }
    if (m_flags & 0x10000) {
      f.SetPreferenceFile("SamplingBySpeed", m_samplingBySpeed);
      f.SetPreferenceFile("SamplingViewScale", m_samplingViewScale);
    }
    if (m_flags & 0x2) {
      f.SetPreferenceFile("InDrawLineOn", m_taperIn);
      WriteLength(f, "InDrawLine", m_taperInLength);
      f.SetPreferenceFile("OutDrawLineOn", m_taperOut);
      WriteLength(f, "OutDrawLine", m_taperOutLength);
    }
    if (m_flags & 0x20000) f.SetPreferenceFile("InOutDrawLineBySpeed", m_taperBySpeed);
    if (m_flags & 0x4) f.SetPreferenceFile("SharpCorner", m_sharpCorner);
  } catch (...) {
  }
}

void CBrushSamplingParam::CopyFrom(const CCommonParamBase &other) {
  const auto &o = same<CBrushSamplingParam>(other);
  m_flags = o.m_flags;
  m_samplingOn = o.m_samplingOn;
  m_samplingLevel = o.m_samplingLevel;
  m_taperIn = o.m_taperIn;
  m_taperOut = o.m_taperOut;
  m_taperInLength = o.m_taperInLength;
  m_taperOutLength = o.m_taperOutLength;
  m_sharpCorner = o.m_sharpCorner;
  m_samplingBySpeed = o.m_samplingBySpeed;
  m_samplingViewScale = o.m_samplingViewScale;
  m_taperBySpeed = o.m_taperBySpeed;
}

// A taper that is switched off counts as 0 pixels, while its length stays stored for when it is
// switched on again.
float CBrushSamplingParam::GetInDrawLinePixels(double resolution) const {
  return m_taperIn ? static_cast<float>(m_taperInLength.GetAsPixelD(resolution)) : 0.0f;
}

float CBrushSamplingParam::GetOutDrawLinePixels(double resolution) const {
  return m_taperOut ? static_cast<float>(m_taperOutLength.GetAsPixelD(resolution)) : 0.0f;
}

// ---- fill ---------------------------------------------------------------------------------------

CFloodParam::CFloodParam() { SetDefault(); }

void CFloodParam::SetDefault() {
  m_referMultiLayer = 0;
  m_referLayerType = 0;
  m_notReferDraft = 1;
  m_vectorCenter = 0;
  m_pixelContinuous = 1;
  m_closeGapUse = 0;
  R().floodCloseGap.GetPrefUnitLengthDef(m_closeGap, 600);
  m_colorMargin = 10;
  m_expandUse = 0;
  R().floodExpand.GetPrefUnitLengthDef(m_expand, 600);
  m_notReferText = 0;
  m_useFrame = 0;
  // The default depends on the flags: without bit 0x20 it is 0. Code that adds the bit later gets
  // 1 through another SetDefault or a Load without the key.
  m_soakIntoNarrowArea = (m_flags & 0x20) ? 1 : 0;
  m_expandToDark = 0;
}

int CFloodParam::DoCommand(PARAM_COMMAND &cmd) {
  switch (cmd.id) {
    case 46309: return toggle(m_expandUse);
    case 46310: return toggle(m_closeGapUse);
    case 46311: return toggle(m_referMultiLayer);
    case 46312: return toggle(m_pixelContinuous);
    default: return 0;
  }
}

int CFloodParam::CorrectWrongValue() {
  int n = 0;
  for (int32_t *b : {&m_referMultiLayer, &m_notReferDraft, &m_vectorCenter, &m_pixelContinuous, &m_closeGapUse,
                     &m_expandUse, &m_notReferText, &m_useFrame, &m_soakIntoNarrowArea, &m_expandToDark})
    n |= clampBool(*b);
  // The upper end 3 must match kByType in MakeFloodFillFlags, which has one entry for each type
  // from 0 to 3.
  n |= clampInt(m_referLayerType, IntRange(3, 0, 0));
  n |= clampLength(m_closeGap, R().floodCloseGap);
  n |= clampReal(m_colorMargin, R().floodColorMargin);
  n |= clampLength(m_expand, R().floodExpand);
  return n;
}

int CFloodParam::Load(UCPreferenceFile &f) {
  try {
    readInt(f, "FloodReferMultiLayer", m_referMultiLayer, 0);
    readInt(f, "FloodReferLayerType", m_referLayerType, 0);
    if (m_referLayerType > 3) m_referLayerType = 0;
    // A missing key gives 0 here, while SetDefault uses 1, so loading a file without the key is
    // not the same as setting the defaults.
    readInt(f, "FloodNotReferDraft", m_notReferDraft, 0);
    if (m_flags & 0x2) readInt(f, "FloodVectorCenter", m_vectorCenter, 0);
    if (m_flags & 0x4) readInt(f, "FloodPixelContinuous", m_pixelContinuous, 1);
    if (m_flags & 0x1) {
      readInt(f, "FloodCloseGapUse", m_closeGapUse, 0);
      ReadLengthInRange(f, "FloodCloseGap", m_closeGap, R().floodCloseGap);
    }
    if (m_flags & 0x8) readReal(f, "FloodColorMargin", m_colorMargin, 10);
    readInt(f, "FloodExpandUse", m_expandUse, 0);
    ReadLengthInRange(f, "FloodExpand", m_expand, R().floodExpand);
    readInt(f, "FloodNotReferText", m_notReferText, 0);
    if (m_flags & 0x10) readInt(f, "FloodUseFrame", m_useFrame, 0);
    if (m_flags & 0x20) readInt(f, "FloodSoakIntoNarrowArea", m_soakIntoNarrowArea, 1);
    if (m_flags & 0x40) readInt(f, "FloodExpandToDark", m_expandToDark, 0);
  } catch (...) {
    return 0;
  }
  return 1;
}

void CFloodParam::Save(UCPreferenceFile &f) {
  try {
    f.SetPreferenceFile("FloodReferMultiLayer", m_referMultiLayer);
    f.SetPreferenceFile("FloodReferLayerType", m_referLayerType);
    f.SetPreferenceFile("FloodNotReferDraft", m_notReferDraft);
    if (m_flags & 0x2) f.SetPreferenceFile("FloodVectorCenter", m_vectorCenter);
    if (m_flags & 0x4) f.SetPreferenceFile("FloodPixelContinuous", m_pixelContinuous);
    if (m_flags & 0x1) {
      f.SetPreferenceFile("FloodCloseGapUse", m_closeGapUse);
      WriteLength(f, "FloodCloseGap", m_closeGap);
    }
    if (m_flags & 0x8) writeReal(f, "FloodColorMargin", m_colorMargin);
    f.SetPreferenceFile("FloodExpandUse", m_expandUse);
    WriteLength(f, "FloodExpand", m_expand);
    f.SetPreferenceFile("FloodNotReferText", m_notReferText);
    if (m_flags & 0x10) f.SetPreferenceFile("FloodUseFrame", m_useFrame);
    if (m_flags & 0x20) f.SetPreferenceFile("FloodSoakIntoNarrowArea", m_soakIntoNarrowArea);
    if (m_flags & 0x40) f.SetPreferenceFile("FloodExpandToDark", m_expandToDark);
  } catch (...) {
  }
}

void CFloodParam::CopyFrom(const CCommonParamBase &other) {
  const auto &o = same<CFloodParam>(other);
  m_flags = o.m_flags;
  m_referMultiLayer = o.m_referMultiLayer;
  m_referLayerType = o.m_referLayerType;
  m_notReferDraft = o.m_notReferDraft;
  m_vectorCenter = o.m_vectorCenter;
  m_pixelContinuous = o.m_pixelContinuous;
  m_closeGapUse = o.m_closeGapUse;
  m_closeGap = o.m_closeGap;
  m_colorMargin = o.m_colorMargin;
  m_expandUse = o.m_expandUse;
  m_expand = o.m_expand;
  m_notReferText = o.m_notReferText;
  m_useFrame = o.m_useFrame;
  m_soakIntoNarrowArea = o.m_soakIntoNarrowArea;
  m_expandToDark = o.m_expandToDark;
}

// Packs the switches into one flag word. With referMultiLayer on, layer type 2, notReferDraft and
// pixelContinuous on and the rest off, the result is 0x20 | 0x100 = 0x120.
uint32_t MakeFloodFillFlags(int referMultiLayer, int referLayerType, int notReferDraft, int vectorCenter,
                            int pixelContinuous, int notReferText, int useFrame, int soakIntoNarrowArea,
                            int expandToDark) {
  uint32_t flags = 0;
  if (referMultiLayer) {
    // The bits do not follow the order of the types, hence the table. A type outside 0 to 3 adds
    // no bit, and without referMultiLayer the type is not looked at.
    static const uint32_t kByType[4] = {0x10, 0x40, 0x20, 0x800};
    if (referLayerType >= 0 && referLayerType <= 3) flags |= kByType[referLayerType];
  }
  if (notReferDraft) flags |= 0x100;
  if (notReferText) flags |= 0x400;
  if (vectorCenter) flags |= 0x200;
  // The sense is reversed here: the bit is set when pixelContinuous is off.
  if (!pixelContinuous) flags |= 0x4;
  if (useFrame) flags |= 0x400000;
  if (soakIntoNarrowArea) flags |= 0x4000000;
  if (expandToDark) flags |= 0x800000;
  return flags;
}

// ---- shape options ------------------------------------------------------------------------------

CShapeOpParam::CShapeOpParam() { SetDefault(); }

void CShapeOpParam::SetDefault() {
  m_angleLock = 0;
  m_angleLockStep = 45;
  m_startCenter = 0;
  m_rateLock = 0;
  m_horzRate = 1.0;
  m_vertRate = 1.0;
  m_enableRotate = 0;
}

int CShapeOpParam::DoCommand(PARAM_COMMAND &cmd) {
  if (!(m_flags & 0x1)) return 0;
  switch (cmd.id) {
    case 46106: return toggle(m_startCenter);
    case 46107: return toggle(m_rateLock);
    case 46108: return toggle(m_enableRotate);
    default: return 0;
  }
}

int CShapeOpParam::CorrectWrongValue() {
  int n = clampBool(m_enableRotate);
  n |= clampBool(m_angleLock);
  // IntRange takes maximum, minimum and default in that order, so the step is held between 1 and
  // 90, with 45 as the default.
  n |= clampInt(m_angleLockStep, IntRange(90, 1, 45));
  return n;
}

int CShapeOpParam::Load(UCPreferenceFile &f) {
  try {
    if (m_flags & 0x1) {
      ReadScaleSettings(f, m_rateLock, m_horzRate, m_vertRate, m_startCenter);
      readInt(f, "EnableRotate", m_enableRotate, 0);
    }
    // The angle lock is read whatever the flags are; only the scale settings and rotation depend
    // on bit 0x1.
    readInt(f, "AngleLock", m_angleLock, 0);
    readInt(f, "AngleLockStep", m_angleLockStep, 45);
  } catch (...) {
    return 0;
  }
  return 1;
}

void CShapeOpParam::Save(UCPreferenceFile &f) {
  try {
    if (m_flags & 0x1) {
      WriteScaleSettings(f, m_rateLock, m_horzRate, m_vertRate, m_startCenter);
      f.SetPreferenceFile("EnableRotate", m_enableRotate);
    }
    f.SetPreferenceFile("AngleLock", m_angleLock);
    f.SetPreferenceFile("AngleLockStep", m_angleLockStep);
  } catch (...) {
  }
}

void CShapeOpParam::CopyFrom(const CCommonParamBase &other) {
  const auto &o = same<CShapeOpParam>(other);
  m_flags = o.m_flags;
  m_angleLock = o.m_angleLock;
  m_angleLockStep = o.m_angleLockStep;
  m_startCenter = o.m_startCenter;
  m_rateLock = o.m_rateLock;
  m_horzRate = o.m_horzRate;
  m_vertRate = o.m_vertRate;
  m_enableRotate = o.m_enableRotate;
}

// ---- brush tool parameters ----------------------------------------------------------------------

CBrushToolParam::CBrushToolParam() : CBrushToolParam(nullptr, looseSizeRange()) {}

// m_general stores the address of m_sizeRange and already reads through it in its own constructor,
// so m_sizeRange has to be declared before m_general. Members are built in the order of
// declaration, whatever this list says.
CBrushToolParam::CBrushToolParam(const TOOLKINDINFO *descriptor, const QVLengthRange &sizeRange)
    : CToolParam(descriptor), m_sizeRange(sizeRange), m_general(&m_sizeRange) {
  // Adds the polygon corners (0x4) and the pen dynamics of flatness (0x10000) and angle (0x20000),
  // so the shape block's Load and Save include them.
  m_shape.AddFlags(0x30004);
  m_syncViewScale = 0;
  m_pressureCurve.count = SetDefaultPressureCurve(m_pressureCurve.points, BRUSH_CURVE_CAPACITY);
  m_tiltCurve.count = SetDefaultTiltCurve(m_tiltCurve.points, BRUSH_CURVE_CAPACITY);
}

void CBrushToolParam::GetSummaryText(UCString &text, CResourceID & /*icon*/) {
  CBaseApp *app = GetApp();
  const CAppPreference *pref = app ? app->GetPreferences() : nullptr;
  const int unit = pref ? pref->m_otherGlobalLengthUnit : 2;
  char buffer[64];
  // Units 0 and 9 show the size as whole pixels at 600 dpi; others show the number the length
  // itself holds, with one decimal. Without an application or preferences the unit is taken as 2.
  if (unit != 0 && unit != 9)
    std::snprintf(buffer, sizeof buffer, "%.1f", m_general.m_size.GetData());
  else
    std::snprintf(buffer, sizeof buffer, "%d", m_general.m_size.GetAsPixel(600));
  text += buffer;
}

// The blocks are asked in turn and the first that reports a change ends the search. Their command
// ids do not overlap, so a 0 from the owner of an id falls through the rest, which answer 0 too.
int CBrushToolParam::DoCommand(PARAM_COMMAND &command) {
  if (m_general.DoCommand(command)) return 1;
  if (m_shape.DoCommand(command)) return 1;
  return m_color.DoCommand(command);
}

// The tables are shared by the whole application, so a brush has to rebuild both when it becomes
// active; otherwise pen packets would still be mapped through the curves of the brush used before.
int CBrushToolParam::Activate() {
  CToolParam::Activate();
  BuildPressureTable(m_pressureCurve.points, m_pressureCurve.count);
  BuildTiltTable(m_tiltCurve.points, m_tiltCurve.count);
  return 1;
}

// The qualified name calls this class's Activate even if a derived class overrides it, so such an
// override does not run from here.
int CBrushToolParam::Resume() { return CBrushToolParam::Activate(); }

int CBrushToolParam::CorrectWrongValue() {
  int n = m_general.CorrectWrongValue();
  n |= CorrectBool(m_syncViewScale);
  n |= m_color.CorrectWrongValue();
  n |= m_shape.CorrectWrongValue();
  return n;
}

// The results of the blocks are ignored: one that fails keeps what it had read, and the next is
// still loaded. Values are not checked here; that is left to CorrectWrongValue.
void CBrushToolParam::ReadValues(UCPreferenceFile &file) {
  m_general.Load(file);
  readInt(file, "SyncViewScale", m_syncViewScale, 0);
  m_color.Load(file);
  m_shape.Load(file);
}

void CBrushToolParam::WriteValues(UCPreferenceFile &file) {
  m_general.Save(file);
  file.SetPreferenceFile("SyncViewScale", m_syncViewScale);
  m_color.Save(file);
  m_shape.Save(file);
}

// The readers give a default curve when the stored one cannot be used, so there is no failure to
// report. Only the tool's own points change; the shared tables follow at the next Activate.
int CBrushToolParam::ReadExtra(UCPreferenceFile &file) {
  m_pressureCurve.count = ReadPressureCurve(file, m_pressureCurve.points, BRUSH_CURVE_CAPACITY);
  m_tiltCurve.count = ReadTiltCurve(file, m_tiltCurve.points, BRUSH_CURVE_CAPACITY);
  return 1;
}

void CBrushToolParam::WriteExtra(UCPreferenceFile &file) {
  WritePressureCurve(file, m_pressureCurve.points, m_pressureCurve.count);
  WriteTiltCurve(file, m_tiltCurve.points, m_tiltCurve.count);
}

// Hands the settings to the engine one group after another. Percentages become 0 to 255 in whole
// numbers, multiplied before they are divided: 50 * 255 / 100 gives 127, while 50 / 100 first
// would give 0. The view and the layer may each be null, which drops the corrections that depend
// on them.
void CBrushToolParam::FillDrawParam(UCPatternDrawParam &draw, QVPageView *view, QVLayer *layer) {
  QVPageDocument *page = view ? view->GetPageDocument() : nullptr;
  int size;
  if (page && layer) {
    const double pageDpi = page->GetBaseResolution();
    // Goes by way of whole pixels on the page, so the fraction is cut twice: 1 mm is 23.6 pixels
    // on a 600 dpi page, kept as 23, and on a 300 dpi layer 11.5 becomes 11. A page resolution of
    // 0 skips the division and ends with the minimum of 1 pixel below.
    const int pagePixels = static_cast<int>(m_general.m_size.GetAs(3) * pageDpi);
    size = pageDpi > 0 ? static_cast<int>(pagePixels * layer->GetResolution() / pageDpi) : pagePixels;
  } else {
    size = static_cast<int>(m_general.m_size.GetAsPixelD(m_general.m_size.GetResolution() > 0
                                                             ? m_general.m_size.GetResolution()
                                                             : 600.0));
  }
  if (size <= 0) size = 1;

  double angle = m_shape.GetOrientationRadians();
  if (view && layer) {
    // Turning the tip back by the view's rotation keeps its angle steady on the screen: 45 degrees
    // in a view rotated by 30 gives 15.
    angle -= view->GetRotate() * kRadian;
    // One mirrored axis reverses the turning direction, so the angle is negated; two mirrored axes
    // cancel out in this respect. std::fmod keeps the sign of its input, hence the added full
    // turn: 15 degrees becomes -15 and then 345.
    if ((view->GetReverseH() != 0) != (view->GetReverseV() != 0)) {
      float a = static_cast<float>(-angle);
      a = std::fmod(a, static_cast<float>(2 * kPi));
      if (a < 0) a += static_cast<float>(2 * kPi);
      angle = a;
    }
  }

  UCPatternDrawParam::PDPARAM_PATTERN pattern;
  pattern.nKind = m_shape.m_headType;
  if (m_shape.m_headType == 2) m_shape.GetPolygonPoints(pattern.points);
  draw.SetPatternParam(pattern);

  UCPatternDrawParam::PDPARAM_SIZE sizeBlock;
  sizeBlock.nSize = size;
  sizeBlock.nFloor = m_general.m_sizeMinimum * 255 / 100;
  sizeBlock.nControl = m_general.m_sizeControl.GetEngineControl();
  draw.SetSizeParam(sizeBlock);

  CBaseApp *app = GetApp();
  const CAppPreference *pref = app ? app->GetPreferences() : nullptr;
  const int dither = pref ? pref->m_toolUseDither : 0;
  // A layer of less than 8 bits cannot hold all the in-between levels of a soft stroke, so
  // hardness and opacity get their own rules below, which depend on the dither setting.
  const bool lowDepth = layer && layer->GetBitCount() < 8;

  UCPatternDrawParam::PDPARAM_HARDNESS hardness;
  hardness.nHardness = m_general.m_hardness * 255 / 100;
  hardness.nFloor = m_general.m_hardnessMinimum * 255 / 100;
  hardness.nControl = m_general.m_hardnessControl.GetEngineControl();
  // Raising the floor together with the value matters: with both at 255 the pen input has no span
  // left to soften the edge.
  if (lowDepth && !dither) hardness.nHardness = hardness.nFloor = 255;
  draw.SetHardnessParam(hardness);

  UCPatternDrawParam::PDPARAM_SIZERATE rate;
  rate.fFull = static_cast<float>(m_shape.m_circleRate / 100.0);
  // The lower end is a share of the full rate: rate 80 with minimum 50 gives 0.8 and 0.4.
  rate.fZero = static_cast<float>(rate.fFull * m_shape.m_rateMinimum / 100.0);
  rate.nControl = m_shape.m_rateControl.GetEngineControl();
  draw.SetSizeRateParam(rate);

  UCPatternDrawParam::PDPARAM_ROTATE rotate;
  rotate.fAngle = static_cast<float>(angle);
  rotate.fRange = static_cast<float>(m_shape.m_orientationRange * kRadian);
  rotate.fStep = static_cast<float>(m_shape.m_orientationStep * kRadian);
  rotate.nControl = m_shape.m_orientationControl.GetEngineControl();
  draw.SetRotateParam(rotate);

  UCPatternDrawParam::PDPARAM_COLOR color;
  CAppColorSet *colors = app ? app->GetColorSlots() : nullptr;
  if (colors) {
    color.crColor = colors->GetCurrentDisplayColor();
    color.crSubColor = colors->GetOtherDisplayColor();
  }
  color.nOpacity = m_color.m_opacity * 255 / 100;
  color.nFloor = m_color.m_opacityMinimum * 255 / 100;
  color.nControl = m_color.m_opacityControl.GetEngineControl();
  if (layer) {
    color.crColor = m_color.GetLayerColor(color.crColor, layer);
    color.crSubColor = m_color.GetLayerColor(color.crSubColor, layer);
    if (lowDepth) {
      // Without dithering the stroke is fully opaque at any pen input. With it, layers other than
      // type 5 get the full span from 0 to 255, while type 5 keeps the set percentages, so an
      // opacity of 40 stays 102.
      if (!dither) {
        color.nOpacity = color.nFloor = 255;
      } else if (layer->GetLayerType() != 5) {
        color.nOpacity = 255;
        color.nFloor = 0;
      }
    }
  }
  draw.SetColorParam(color);

  UCPatternDrawParam::PDPARAM_INTERVAL interval;
  interval.nMode = 2;
  interval.nFull = 17;
  interval.nZero = 0;
  interval.nControl = 0;
  draw.SetIntervalParam(interval);

  UCPatternDrawParam::PDPARAM_ETC etc;
  // The anti-alias value counts only when the shape block offers it; a value left in m_antiAlias
  // while bit 0x10 is clear has no effect.
  etc.bOverSampling = (m_shape.GetFlags() & 0x10) ? m_shape.m_antiAlias : 0;
  etc.nFadeStep = 0;
  etc.bContinue = 0;
  etc.bBendPattern = 0;
  etc.bNotChangeAlpha = m_shape.m_keepAlpha;
  draw.SetEtcParam(etc);
}

CShapeToolParamBase::CShapeToolParamBase() : CShapeToolParamBase(nullptr) {}

CShapeToolParamBase::CShapeToolParamBase(const TOOLKINDINFO *descriptor)
    : CToolParam(descriptor), m_sizeRange(looseSizeRange()), m_general(&m_sizeRange) {
  m_sampling.OfferTaperToggles(1);
}

// Answers null for a null param or a tool that is not a shape tool. The pointer leads into param
// itself, so it is valid only as long as param lives.
CBrushSamplingParam *GetStrokeOptions(CToolParam *param) {
  auto *shape = dynamic_cast<CShapeToolParamBase *>(param);
  return shape ? &shape->m_sampling : nullptr;
}

