// The value blocks of the brush and fill tools (size, tip, colour, airbrush, interval, sampling, fill
// and shape options) with their preset keys and shortcut commands, the brush tool parameters that join
// them with the response curves, and the record through which a brush describes its tip.
#pragma once

#include <cstdint>
#include <memory>

#include "app/tools/brushcurve.h"
#include "app/tools/toolparam.h"
#include "common/geometry/ucpoint.h"
#include "common/length/uclength.h"
#include "common/memory/uctarray.h"
#include "core/documents/qvlengthrange.h"

class CBrushPattern;
class CBrushPatternParam;
class QVLayer;
class QVPageView;
class UCPattern;
class UCPatternDrawParam;
class UCPreferenceFile;
struct tagPOINTD;

// A group of values; a set feature bit enables the values it names for reading, writing and commands.
class CCommonParamBase {
 public:
  CCommonParamBase() = default;
  CCommonParamBase(const CCommonParamBase &) = default;
  CCommonParamBase &operator=(const CCommonParamBase &) = default;
  virtual void CopyFlags(const CCommonParamBase &other) { m_flags = other.m_flags; }
  virtual ~CCommonParamBase() = default;
  // 1 when the command is this block's and changed a value.
  virtual int DoCommand(PARAM_COMMAND &command) = 0;
  virtual int CorrectWrongValue() = 0;
  // 0 when the store failed; the values read until then stay.
  virtual int Load(UCPreferenceFile &file) = 0;
  virtual void Save(UCPreferenceFile &file) = 0;
  virtual void SetDefault() = 0;
  virtual void CopyFrom(const CCommonParamBase &other) = 0;

  uint32_t GetFlags() const { return m_flags; }
  void SetFlags(uint32_t flags) { m_flags = flags; }
  void AddFlags(uint32_t flags) { m_flags |= flags; }

 protected:
  uint32_t m_flags = 0;
};

class CBrushGeneralParam : public CCommonParamBase {
 public:
  explicit CBrushGeneralParam(const QVLengthRange *sizeRange);
  int DoCommand(PARAM_COMMAND &command) override;
  int CorrectWrongValue() override;
  int Load(UCPreferenceFile &file) override;
  void Save(UCPreferenceFile &file) override;
  void SetDefault() override;
  void CopyFrom(const CCommonParamBase &other) override;

  UCLength m_size;
  const QVLengthRange *m_sizeRange;  // the tool's
  int32_t m_hardness = 100;
  CBrushControlParam m_sizeControl;
  int32_t m_sizeMinimum = 0;
  CBrushControlParam m_hardnessControl;
  int32_t m_hardnessMinimum = 0;
};

class CBrushShapeParam : public CCommonParamBase {
 public:
  enum : uint32_t { kHasPatternParam = 0x8 };
  enum : int32_t { kMaxCorners = 8, kGrid = 30 };

  explicit CBrushShapeParam(uint32_t flags = 0);
  CBrushShapeParam(const CBrushShapeParam &src);
  CBrushShapeParam &operator=(const CBrushShapeParam &src);
  ~CBrushShapeParam() override;
  int DoCommand(PARAM_COMMAND &command) override;
  int CorrectWrongValue() override;
  int Load(UCPreferenceFile &file) override;
  void Save(UCPreferenceFile &file) override;
  void SetDefault() override;
  void CopyFrom(const CCommonParamBase &other) override;

  double GetOrientationRadians() const;
  void GetPolygonPoints(UCTArray<tagPOINTD> &out) const;
  // Circle, rectangle and polygon tips are new; the image tip belongs to the pattern selection.
  UCPattern *CreateHeadPattern();
  void ReleaseHeadPattern(UCPattern *pattern);
  // The document whose image a pattern head draws with, when one is held.
  CBrushPattern *GetHeadPattern() const;
  int LoadPatternImages();
  void ReleasePatternImages();
  void SetPatternKeepLoaded(int keep);
  int SetPatternFile(const UCFilePath &path, int keepLoaded, const UCFilePath &copyPath);
  CBrushPatternParam *GetPatternParam() const { return m_patternParam.get(); }

  // A plain tip of the head type for previews and lists, without touching the pattern selection.
  UCPattern *MakePattern() const;
  static void ReleasePattern(UCPattern *pattern);

  int32_t m_headType = 0;  // 0 circle, 1 rectangle, 2 polygon, 3 pattern
  int32_t m_circleRate = 100;
  double m_orientation = 0;  // degrees
  int32_t m_antiAlias = 0;
  int32_t m_keepAlpha = 0;
  int32_t m_cornerCount = 3;
  POINT m_corners[kMaxCorners] = {};
  CBrushControlParam m_rateControl;
  int32_t m_rateMinimum = 0;
  CBrushControlParam m_orientationControl;
  double m_orientationRange = 180;
  double m_orientationStep = 3;

 private:
  std::unique_ptr<CBrushPatternParam> m_patternParam;
};

class CBrushColorParam : public CCommonParamBase {
 public:
  CBrushColorParam();
  int DoCommand(PARAM_COMMAND &command) override;
  int CorrectWrongValue() override;
  int Load(UCPreferenceFile &file) override;
  void Save(UCPreferenceFile &file) override;
  void SetDefault() override;
  void CopyFrom(const CCommonParamBase &other) override;
  uint32_t GetLayerColor(uint32_t color, QVLayer *layer) const;

  int32_t m_opacity = 100;
  int32_t m_compositeMode = 0;
  CBrushControlParam m_opacityControl;
  int32_t m_opacityMinimum = 0;
};

class CBrushAirbrushParam : public CCommonParamBase {
 public:
  CBrushAirbrushParam();
  int DoCommand(PARAM_COMMAND &command) override;
  int CorrectWrongValue() override;
  int Load(UCPreferenceFile &file) override;
  void Save(UCPreferenceFile &file) override;
  void SetDefault() override;
  void CopyFrom(const CCommonParamBase &other) override;

  UCLength m_spraySize;
  int32_t m_density = 4;
  CBrushControlParam m_sprayControl;
  int32_t m_sprayMinimum = 0;
  CBrushControlParam m_densityControl;
  int32_t m_densityMinimum = 0;
};

// Bit 0x1: the percent of the brush size governs the interval, else the length does.
class CBrushStrokeParam : public CCommonParamBase {
 public:
  CBrushStrokeParam();
  int DoCommand(PARAM_COMMAND &command) override;
  int CorrectWrongValue() override;
  int Load(UCPreferenceFile &file) override { return Load(file, UCLength(0.0, 2)); }
  void Save(UCPreferenceFile &file) override { Save(file, UCLength(0.0, 2)); }
  int Load(UCPreferenceFile &file, const UCLength &brushSize);
  void Save(UCPreferenceFile &file, const UCLength &brushSize);
  void SetDefault() override;
  void CopyFrom(const CCommonParamBase &other) override;

  UCLength m_interval;
  int32_t m_intervalPercent = 25;
  CBrushControlParam m_intervalControl;
  int32_t m_intervalMinimum = 0;
};

// Stroke sampling and the taper of a stroke's start and end.
class CBrushSamplingParam : public CCommonParamBase {
 public:
  enum : uint32_t { kHasTaperToggles = 0x2 };
  CBrushSamplingParam();
  int DoCommand(PARAM_COMMAND &command) override;
  int CorrectWrongValue() override;
  int Load(UCPreferenceFile &file) override;
  void Save(UCPreferenceFile &file) override;
  void SetDefault() override;
  void CopyFrom(const CCommonParamBase &other) override;
  void OfferTaperToggles(int offer) { m_flags = offer ? m_flags | kHasTaperToggles : m_flags & ~kHasTaperToggles; }

  double GetSamplingLevel() const { return m_samplingOn ? m_samplingLevel : 0; }
  float GetInDrawLinePixels(double resolution) const;
  float GetOutDrawLinePixels(double resolution) const;

  int32_t m_samplingOn = 0;
  double m_samplingLevel = 4.0;
  int32_t m_taperIn = 0;
  int32_t m_taperOut = 0;
  UCLength m_taperInLength;
  UCLength m_taperOutLength;
  int32_t m_sharpCorner = 0;
  int32_t m_samplingBySpeed = 1;
  int32_t m_samplingViewScale = 1;
  int32_t m_taperBySpeed = 1;
};

class CFloodParam : public CCommonParamBase {
 public:
  CFloodParam();
  int DoCommand(PARAM_COMMAND &command) override;
  int CorrectWrongValue() override;
  int Load(UCPreferenceFile &file) override;
  void Save(UCPreferenceFile &file) override;
  void SetDefault() override;
  void CopyFrom(const CCommonParamBase &other) override;

  int32_t m_referMultiLayer = 0;
  int32_t m_referLayerType = 0;
  int32_t m_notReferDraft = 1;
  int32_t m_vectorCenter = 0;
  int32_t m_pixelContinuous = 1;
  int32_t m_closeGapUse = 0;
  UCLength m_closeGap;
  double m_colorMargin = 10;
  int32_t m_expandUse = 0;
  UCLength m_expand;
  int32_t m_notReferText = 0;
  int32_t m_useFrame = 0;
  int32_t m_soakIntoNarrowArea = 0;
  int32_t m_expandToDark = 0;
};

uint32_t MakeFloodFillFlags(int referMultiLayer, int referLayerType, int notReferDraft, int vectorCenter,
                            int pixelContinuous, int notReferText, int useFrame, int soakIntoNarrowArea,
                            int expandToDark);

class CShapeOpParam : public CCommonParamBase {
 public:
  CShapeOpParam();
  int DoCommand(PARAM_COMMAND &command) override;
  int CorrectWrongValue() override;
  int Load(UCPreferenceFile &file) override;
  void Save(UCPreferenceFile &file) override;
  void SetDefault() override;
  void CopyFrom(const CCommonParamBase &other) override;

  int32_t m_angleLock = 0;
  int32_t m_angleLockStep = 45;
  int32_t m_startCenter = 0;
  int32_t m_rateLock = 0;
  double m_horzRate = 1.0;
  double m_vertRate = 1.0;
  int32_t m_enableRotate = 0;
};

// The brush-tip data a raster-brush preview draws with, built from a shape.
struct BRUSHTIPDATA {
  UCPattern *pattern = nullptr;
  double flatness = 1.0;
  double angle = 0;  // radians
};
// Null without a tip for the shape; FreeBrushTip releases it.
BRUSHTIPDATA *BuildBrushTip(const CBrushShapeParam &shape);
void FreeBrushTip(BRUSHTIPDATA *tip);

class CBrushToolParam : public CToolParam {
 public:
  CBrushToolParam();
  CBrushToolParam(const TOOLKINDINFO *descriptor, const QVLengthRange &sizeRange);

  int HasVariantData() override { return 1; }
  void GetSummaryText(UCString &text, CResourceID &icon) override;
  int DoCommand(PARAM_COMMAND &command) override;
  int Activate() override;
  int Resume() override;
  int CorrectWrongValue() override;
  void ReadValues(UCPreferenceFile &file) override;
  void WriteValues(UCPreferenceFile &file) override;
  int ReadExtra(UCPreferenceFile &file) override;
  void WriteExtra(UCPreferenceFile &file) override;
  virtual void FillDrawParam(UCPatternDrawParam &draw, QVPageView *view, QVLayer *layer);

  QVLengthRange m_sizeRange;
  CBrushGeneralParam m_general;
  CBrushShapeParam m_shape;
  CBrushColorParam m_color;
  int32_t m_syncViewScale = 0;
  CURVE_POINTS m_pressureCurve;
  CURVE_POINTS m_tiltCurve;
};

// How a brush tool describes its tip to the brush cursor and the size-drag tool.
struct BRUSHSIZEINFO {
  int32_t cursorState = 0;
  int32_t shapeKind = 0;
  int32_t viewSize = 0;  // screen pixels
  double angle = 0;      // radians
  double aspect = 1.0;
  int32_t polygonCount = 0;
  POINT polygon[8] = {};  // in 1/30
  UCLength *length = nullptr;
  QVLengthRange range;
  int32_t followsZoom = 0;
  int32_t changeKind = 1;
};

// A raster brush: a brush whose dabs the pattern drawer places, with its interval, airbrush and style.
class CRasterbrushToolParam : public CBrushToolParam {
 public:
  enum : int32_t { kStyleNone, kStylePen, kStyleStamp, kStyleAirbrush, kStyleRibbon };

  CRasterbrushToolParam();
  CRasterbrushToolParam(const TOOLKINDINFO *descriptor, const QVLengthRange &sizeRange);

  void GetDefaultPanes(UCTArray<PANEVIEWSTATE> &panes) override;
  int GetPaneCount() override { return 4; }
  int GetPaneInfo(PANEINFO &info, int index) override;
  UCWindow *CreatePane(UCWindow *parent, int index) override;
  void AttachPane(UCWindow *dialog, int index) override;
  int DoCommand(PARAM_COMMAND &command) override;
  int CorrectWrongValue() override;
  void ReadValues(UCPreferenceFile &file) override;
  void WriteValues(UCPreferenceFile &file) override;
  void FillDrawParam(UCPatternDrawParam &draw, QVPageView *view, QVLayer *layer) override;

  // "BrushStyle": the texts of the styles, any other text 0.
  static int ParseBrushStyle(const char *text);
  static const char *BrushStyleText(int style);

  CBrushStrokeParam m_interval;
  CBrushAirbrushParam m_airbrush;
  int32_t m_brushStyle = kStyleStamp;
};

// Pen and shape tools: a pen object with its general, shape, colour and sampling sets.
class CShapeToolParamBase : public CToolParam {
 public:
  CShapeToolParamBase();
  explicit CShapeToolParamBase(const TOOLKINDINFO *descriptor);
  int HasVariantData() override { return 1; }
  QVLengthRange m_sizeRange;
  CBrushGeneralParam m_general;
  CBrushShapeParam m_shape;
  CBrushColorParam m_color;
  CBrushSamplingParam m_sampling;
};
// The line tools' block: the shape tools' sets plus the magnet, overlap removal and view-scale keys.
class CPenToolParamBase : public CShapeToolParamBase {
 public:
  CPenToolParamBase();
  explicit CPenToolParamBase(const TOOLKINDINFO *descriptor);
  int DoCommand(PARAM_COMMAND &command) override;
  int CorrectWrongValue() override;
  void ReadValues(UCPreferenceFile &file) override;
  void WriteValues(UCPreferenceFile &file) override;
  int Activate() override;
  int Resume() override;
  int ReadExtra(UCPreferenceFile &file) override;
  void WriteExtra(UCPreferenceFile &file) override;
  // 8, 12 or 20 screen pixels; 0 with the magnet off.
  int GetMagnetDistance() const;

  CURVE_POINTS m_pressureCurve;
  CURVE_POINTS m_tiltCurve;

  int32_t m_syncViewScale = 0;
  int32_t m_magnetOn = 0;
  int32_t m_magnetPower = 2;
  int32_t m_removeOverlap = 0;
};

// The sampling set of pen and shape tools; null for other tools.
CBrushSamplingParam *GetStrokeOptions(CToolParam *param);

// Whole pixels of a length at the view's document resolution (600 dpi without a view), times the view's
// zoom unless unscaled; the ceiling form rounds up.
