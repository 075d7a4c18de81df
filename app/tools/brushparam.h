// The brush parameter blocks the brush controls and previews read, until the tool framework supplies
// them: the general, colour, sampling and shape sets of a brush, the tool parameters that hold them,
// and the length conversion of a view.
#pragma once

#include <cstdint>
#include <memory>

#include "app/tools/toolparam.h"
#include "common/length/uclength.h"
#include "common/memory/uctarray.h"
#include "core/documents/qvlengthrange.h"

class CBrushPattern;
class QVPageView;
class UCPattern;
class UCPatternDrawParam;

// A response curve: which pen input changes a value, and how much.
class CBrushControlParam {
 public:
  int32_t m_input = 0;  // 0 none, 1 pressure
  int32_t m_minimum = 0;  // percent of the value at the lightest touch
};

// The base of the parameter sets: the flags word, defaults and copies.
class CCommonParamBase {
 public:
  virtual ~CCommonParamBase() = default;
  virtual void ResetToDefaults() = 0;
  uint32_t GetFlags() const { return m_flags; }

 protected:
  uint32_t m_flags = 0;
};

class CBrushGeneralParam : public CCommonParamBase {
 public:
  explicit CBrushGeneralParam(const QVLengthRange *sizeRange);
  CBrushGeneralParam(const CBrushGeneralParam &) = default;
  CBrushGeneralParam &operator=(const CBrushGeneralParam &) = default;
  void ResetToDefaults() override;

  QVLengthRange m_sizeRange;
  UCLength m_size;
  int32_t m_hardness = 100;  // percent
  CBrushControlParam m_sizeControl;
  CBrushControlParam m_hardnessControl;
};

class CBrushColorParam : public CCommonParamBase {
 public:
  CBrushColorParam();
  CBrushColorParam(const CBrushColorParam &) = default;
  CBrushColorParam &operator=(const CBrushColorParam &) = default;
  void ResetToDefaults() override;

  int32_t m_opacity = 100;  // percent
  CBrushControlParam m_opacityControl;
};

// Stroke sampling and the taper of its start and end.
class CBrushSamplingParam : public CCommonParamBase {
 public:
  enum : uint32_t { kHasTaperToggles = 0x2 };
  CBrushSamplingParam();
  CBrushSamplingParam(const CBrushSamplingParam &) = default;
  CBrushSamplingParam &operator=(const CBrushSamplingParam &) = default;
  void ResetToDefaults() override;
  void OfferTaperToggles(int offer) { m_flags = offer ? m_flags | kHasTaperToggles : m_flags & ~kHasTaperToggles; }

  int32_t m_taperIn = 0;
  int32_t m_taperOut = 0;
  UCLength m_taperInLength;
  UCLength m_taperOutLength;
};

class CBrushPatternParam {
 public:
  CBrushPattern *m_pattern = nullptr;  // not owned
};

class CBrushShapeParam : public CCommonParamBase {
 public:
  enum : uint32_t { kHasPatternParam = 0x8 };
  enum : int32_t { kMaxCorners = 8, kGrid = 30 };

  explicit CBrushShapeParam(uint32_t flags = 0);
  CBrushShapeParam(const CBrushShapeParam &src);
  CBrushShapeParam &operator=(const CBrushShapeParam &src);
  ~CBrushShapeParam() override;
  void ResetToDefaults() override;

  // The pattern of head type 3 when one is loaded.
  CBrushPattern *GetHeadPattern() const;
  void SetHeadPattern(CBrushPattern *pattern);
  // A new tip pattern of the head type (null for a pattern head without a loaded image).
  UCPattern *MakePattern() const;
  static void ReleasePattern(UCPattern *pattern);

  int32_t m_headType = 0;  // 0 circle, 1 rectangle, 2 polygon, 3 pattern
  int32_t m_antiAlias = 0;
  int32_t m_circleRate = 100;  // percent
  double m_orientation = 0;    // degrees
  int32_t m_cornerCount = 3;
  POINT m_corners[kMaxCorners] = {};
  CBrushControlParam m_rateControl;
  CBrushControlParam m_orientationControl;

 private:
  std::unique_ptr<CBrushPatternParam> m_patternParam;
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

// The parameters of a brush tool: its size range, general, shape and colour sets.
class CBrushToolParam : public CToolParam {
 public:
  CBrushToolParam();
  QVLengthRange m_sizeRange;
  CBrushGeneralParam m_general;
  CBrushShapeParam m_shape;
  CBrushColorParam m_color;
};

// A raster brush: a brush whose preview is rendered by the brush engine.
class CRasterbrushToolParam : public CBrushToolParam {
 public:
  // The preview's pattern-draw block: the brush's size, opacity and hardness.
  virtual void FillPreviewDraw(UCPatternDrawParam &draw) const;
};

// Pen and shape tools: a pen object with its general, shape, colour and sampling sets.
class CShapeToolParamBase : public CToolParam {
 public:
  CShapeToolParamBase();
  QVLengthRange m_sizeRange;
  CBrushGeneralParam m_general;
  CBrushShapeParam m_shape;
  CBrushColorParam m_color;
  CBrushSamplingParam m_sampling;
};
class CPenToolParamBase : public CShapeToolParamBase {};

// The sampling set of pen and shape tools; null for other tools.
CBrushSamplingParam *GetStrokeOptions(CToolParam *param);

// Whole pixels of a length at the view's document resolution (600 dpi without a view), times the view's
// zoom unless unscaled; the ceiling form rounds up.
int LengthToViewPixels(QVPageView *view, const UCLength &length, int unscaled);
int LengthToViewPixelsCeil(QVPageView *view, const UCLength &length, int unscaled);
