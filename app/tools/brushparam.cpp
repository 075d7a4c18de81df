#include "app/tools/brushparam.h"

#include <algorithm>
#include <cmath>

#include "app/tools/brushpattern.h"
#include "common/brush/ucpattern.h"
#include "common/brush/ucpatterndrawparam.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvpageview.h"

namespace {
// Sizes in millimetres: 0.1 to 100, 1 by default.
QVLengthRange defaultSizeRange() { return QVLengthRange(600.0, 2, 100.0, 0.1, 1.0); }
}  // namespace

CBrushGeneralParam::CBrushGeneralParam(const QVLengthRange *sizeRange)
    : m_sizeRange(sizeRange ? *sizeRange : defaultSizeRange()) {
  m_flags = 1;
  ResetToDefaults();
}

void CBrushGeneralParam::ResetToDefaults() {
  m_sizeRange.GetLengthDef(m_size, 2, 0);
  m_hardness = 100;
  m_sizeControl = CBrushControlParam{1, 0};
  m_hardnessControl = CBrushControlParam{};
}

CBrushColorParam::CBrushColorParam() {
  m_flags = 1;
  ResetToDefaults();
}

void CBrushColorParam::ResetToDefaults() {
  m_opacity = 100;
  m_opacityControl = CBrushControlParam{};
}

CBrushSamplingParam::CBrushSamplingParam() {
  m_flags = 1;
  ResetToDefaults();
}

void CBrushSamplingParam::ResetToDefaults() {
  m_taperIn = 0;
  m_taperOut = 0;
  m_taperInLength = UCLength(2.0, 2);
  m_taperOutLength = UCLength(2.0, 2);
}

CBrushShapeParam::CBrushShapeParam(uint32_t flags) {
  m_flags = 3 | flags;
  ResetToDefaults();
}

CBrushShapeParam::CBrushShapeParam(const CBrushShapeParam &src) { *this = src; }

CBrushShapeParam &CBrushShapeParam::operator=(const CBrushShapeParam &src) {
  if (this == &src) return *this;
  m_flags = src.m_flags;
  m_headType = src.m_headType;
  m_antiAlias = src.m_antiAlias;
  m_circleRate = src.m_circleRate;
  m_orientation = src.m_orientation;
  m_cornerCount = src.m_cornerCount;
  for (int i = 0; i < kMaxCorners; ++i) m_corners[i] = src.m_corners[i];
  m_rateControl = src.m_rateControl;
  m_orientationControl = src.m_orientationControl;
  m_patternParam.reset(src.m_patternParam ? new CBrushPatternParam(*src.m_patternParam) : nullptr);
  return *this;
}

CBrushShapeParam::~CBrushShapeParam() = default;

void CBrushShapeParam::ResetToDefaults() {
  m_headType = 0;
  m_circleRate = 100;
  m_orientation = 0;
  m_antiAlias = 0;
  m_rateControl = CBrushControlParam{};
  m_orientationControl = CBrushControlParam{};
  m_cornerCount = 3;
  const POINT triangle[3] = {{0, -30}, {-30, 30}, {30, 30}};
  for (int i = 0; i < kMaxCorners; ++i) m_corners[i] = i < 3 ? triangle[i] : POINT{0, 0};
  m_patternParam.reset((m_flags & kHasPatternParam) ? new CBrushPatternParam : nullptr);
}

CBrushPattern *CBrushShapeParam::GetHeadPattern() const {
  return m_headType == 3 && m_patternParam ? m_patternParam->m_pattern : nullptr;
}

void CBrushShapeParam::SetHeadPattern(CBrushPattern *pattern) {
  if (!m_patternParam) m_patternParam = std::make_unique<CBrushPatternParam>();
  m_patternParam->m_pattern = pattern;
}

UCPattern *CBrushShapeParam::MakePattern() const {
  switch (m_headType) {
    case 0: return new UCCirclePattern;
    case 1: return new UCRectPattern;
    case 2: {
      const int count = m_cornerCount < 3 ? 3 : (m_cornerCount > kMaxCorners ? kMaxCorners : m_cornerCount);
      return new UCPolygonPattern(m_corners, count, 1.0f / static_cast<float>(kGrid));
    }
    default: return nullptr;  // an image tip belongs to its pattern document
  }
}

void CBrushShapeParam::ReleasePattern(UCPattern *pattern) { delete pattern; }

BRUSHTIPDATA *BuildBrushTip(const CBrushShapeParam &shape) {
  auto *tip = new BRUSHTIPDATA;
  tip->pattern = shape.MakePattern();
  tip->flatness = shape.m_circleRate / 100.0;
  tip->angle = shape.m_orientation * 0.017453292519943295;
  if (tip->pattern)
    tip->pattern->SetParameter(static_cast<float>(tip->flatness), 1.0f, static_cast<float>(tip->angle));
  return tip;
}

void FreeBrushTip(BRUSHTIPDATA *tip) {
  if (!tip) return;
  CBrushShapeParam::ReleasePattern(tip->pattern);
  delete tip;
}

CBrushToolParam::CBrushToolParam() : m_sizeRange(defaultSizeRange()), m_general(&m_sizeRange) {}

void CRasterbrushToolParam::FillPreviewDraw(UCPatternDrawParam &draw) const {
  UCPatternDrawParam::PDPARAM_SIZE size;
  size.nSize = std::max(1, LengthToViewPixels(nullptr, m_general.m_size, 1));
  draw.SetSizeParam(size);
  UCPatternDrawParam::PDPARAM_COLOR color;
  color.nOpacity = m_color.m_opacity * 255 / 100;
  draw.SetColorParam(color);
  UCPatternDrawParam::PDPARAM_HARDNESS hardness;
  hardness.nHardness = m_general.m_hardness * 255 / 100;
  draw.SetHardnessParam(hardness);
}

CShapeToolParamBase::CShapeToolParamBase() : m_sizeRange(defaultSizeRange()), m_general(&m_sizeRange) {
  m_sampling.OfferTaperToggles(1);
}

CBrushSamplingParam *GetStrokeOptions(CToolParam *param) {
  auto *shape = dynamic_cast<CShapeToolParamBase *>(param);
  return shape ? &shape->m_sampling : nullptr;
}

namespace {
double viewPixels(QVPageView *view, const UCLength &length, int unscaled) {
  QVPageDocument *document = view ? view->GetPageDocument() : nullptr;
  const double dpi = document ? document->GetBaseResolution() : 600.0;
  double pixels = length.GetAsPixelD(dpi);
  if (view && !unscaled) pixels *= view->GetScale();
  return pixels;
}
}  // namespace

int LengthToViewPixels(QVPageView *view, const UCLength &length, int unscaled) {
  return static_cast<int>(viewPixels(view, length, unscaled));
}

int LengthToViewPixelsCeil(QVPageView *view, const UCLength &length, int unscaled) {
  return static_cast<int>(std::ceil(viewPixels(view, length, unscaled)));
}
