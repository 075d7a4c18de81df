/*
 * Holds the settings of the raster brushes and translates them into the parameters the pattern
 * drawer works from. On top of the general brush settings of the base class it keeps interval,
 * airbrush and brush style, and takes them through correction, reading, writing and FillDrawParam
 * by calling the base first and then its own parts. The custom brush adds pattern images, which
 * are loaded on activation, released on deactivation and handed over by FillDrawPatterns.
 */
#include <algorithm>
#include <cstring>
#include <strings.h>

#include "app/tools/brushparam.h"
#include "app/tools/brushpattern.h"
#include "app/tools/brushpatternparam.h"
#include "app/dialogs/rasterbrushpanes.h"
#include "app/tools/rasterbrushtool.h"
#include "app/tools/toolranges.h"
#include "app/tools/toolvalues.h"
#include "common/brush/ucpattern.h"
#include "common/brush/ucpatterndrawparam.h"
#include "common/pref/ucpreferencefile.h"
#include "core/documents/qvpageview.h"

namespace {

// The position of a text is the style number: ParseBrushStyle returns the index and BrushStyleText
// looks it up, so reordering the list changes what saved texts mean.
const char *const kStyleTexts[] = {"none", "pen", "stamp", "airbrush", "ribbon"};

const QVLengthRange &defaultSizeRange() {
  static const QVLengthRange range(600.0, 2, 100.0, 0.1, 1.0);
  return range;
}

void paneRecord(PANEINFO &info, uint32_t kind, int32_t caption) {
  info.kind = kind;
  info.style = 3;
  info.title[0] = 0;
  if (caption) {
    UCString text;
    text.LoadStringA(static_cast<unsigned>(caption));
    // strncpy does not terminate a text that fills the buffer, hence the zero written into the
    // last byte.
    std::strncpy(info.title, text, sizeof info.title - 1);
    info.title[sizeof info.title - 1] = 0;
  }
}

}  // namespace

CRasterbrushToolParam::CRasterbrushToolParam() : CRasterbrushToolParam(nullptr, defaultSizeRange()) {}

CRasterbrushToolParam::CRasterbrushToolParam(const TOOLKINDINFO *descriptor, const QVLengthRange &sizeRange)
    : CBrushToolParam(descriptor, sizeRange) {
  m_interval.AddFlags(0x10000);
  m_airbrush.AddFlags(0x30000);
  m_general.AddFlags(0x50004);
  m_color.AddFlags(0x10000);
  m_shape.AddFlags(0x30000);
}

// Compares without regard to case, so "Pen" gives 1. Null or unknown text gives kStyleNone, unlike
// a missing entry, for which ReadValues picks the stamp.
int CRasterbrushToolParam::ParseBrushStyle(const char *text) {
  for (int i = 0; i < 5; ++i)
    if (text && strcasecmp(text, kStyleTexts[i]) == 0) return i;
  return kStyleNone;
}

const char *CRasterbrushToolParam::BrushStyleText(int style) {
  return style >= 0 && style < 5 ? kStyleTexts[style] : kStyleTexts[kStyleStamp];
}

void CRasterbrushToolParam::GetDefaultPanes(UCTArray<PANEVIEWSTATE> &panes) {
  panes.SetSize(0);
  for (int i = 0; i < GetPaneCount(); ++i) {
    PANEINFO info;
    GetPaneInfo(info, i);
    PANEVIEWSTATE s;
    s.kind = info.kind;
    panes.Add(s);
  }
}

int CRasterbrushToolParam::GetPaneInfo(PANEINFO &info, int index) {
  static const struct {
    char kind[5];
    int32_t caption;
  } panes[] = {{"STNG", 0}, {"BCMN", 0}, {"RBGL", 15501}, {"RBSP", 15502}, {"RBAB", 15503}};
  // The table's own length is checked too, so a larger GetPaneCount cannot index past its five
  // entries.
  if (index < 0 || index >= GetPaneCount() || index >= 5) return 0;
  paneRecord(info, ToolFourCC(panes[index].kind), panes[index].caption);
  return 1;
}

UCWindow *CRasterbrushToolParam::CreatePane(UCWindow *parent, int index) {
  return CreateRasterbrushPane(this, parent, index);
}

void CRasterbrushToolParam::AttachPane(UCWindow *dialog, int index) { AttachRasterbrushPane(this, dialog, index); }

int CRasterbrushToolParam::DoCommand(PARAM_COMMAND &command) {
  if (CBrushToolParam::DoCommand(command)) return 1;
  if (m_interval.DoCommand(command)) return 1;
  return m_airbrush.DoCommand(command);
}

int CRasterbrushToolParam::CorrectWrongValue() {
  // The results are or-ed together, so the later corrections run even when an earlier one changed
  // something.
  int n = CBrushToolParam::CorrectWrongValue();
  n |= m_interval.CorrectWrongValue();
  n |= m_airbrush.CorrectWrongValue();
  if (m_brushStyle < kStyleNone || m_brushStyle > kStyleRibbon) {
    m_brushStyle = kStyleStamp;
    n = 1;
  }
  return n;
}

void CRasterbrushToolParam::ReadValues(UCPreferenceFile &file) {
  CBrushToolParam::ReadValues(file);
  // Takes the brush size as the base class has just left it, so the base must read first.
  m_interval.Load(file, m_general.m_size);
  m_airbrush.Load(file);
  UCString text;
  m_brushStyle = file.GetPreferenceFile("BrushStyle", text) ? ParseBrushStyle(text) : kStyleStamp;
}

void CRasterbrushToolParam::WriteValues(UCPreferenceFile &file) {
  CBrushToolParam::WriteValues(file);
  m_interval.Save(file, m_general.m_size);
  m_airbrush.Save(file);
  file.SetPreferenceFile("BrushStyle", BrushStyleText(m_brushStyle));
}

void CRasterbrushToolParam::FillDrawParam(UCPatternDrawParam &draw, QVPageView *view, QVLayer *layer) {
  CBrushToolParam::FillDrawParam(draw, view, layer);
  const int style = m_brushStyle;
  UCPatternDrawParam::PDPARAM_INTERVAL interval;
  interval.nMode = style == kStylePen || style == kStyleRibbon ? 0 : 2;
  interval.nFull = m_interval.m_intervalPercent;
  // The minimum is a percentage of the full interval: 40 with a minimum of 50 gives 20.
  interval.nZero = interval.nFull * m_interval.m_intervalMinimum / 100;
  interval.nControl = m_interval.m_intervalControl.GetEngineControl();
  draw.SetIntervalParam(interval);

  UCPatternDrawParam::PDPARAM_AIRBRUSH air;
  // Scatter is switched on for the none and airbrush styles; the others get mode 0, although the
  // values below are filled in for them too.
  air.nMode = style == kStyleNone || style == kStyleAirbrush ? UCPatternDrawParam::AIRBRUSH_SCATTER : 0;
  // Without both a view and a layer the length cannot be measured on the view, so it is taken at a
  // resolution of 600.
  int spray = view && layer ? LengthToViewPixels(view, m_airbrush.m_spraySize, 1)
                            : m_airbrush.m_spraySize.GetAsPixel(600);
  spray = std::max(1, spray);
  air.nScatterFull = spray;
  air.nScatterZero = spray * m_airbrush.m_sprayMinimum / 100;
  air.nScatterControl = m_airbrush.m_sprayControl.GetEngineControl();
  air.nCountFull = m_airbrush.m_density;
  air.nCountZero = m_airbrush.m_densityMinimum * m_airbrush.m_density / 100;
  air.nCountControl = m_airbrush.m_densityControl.GetEngineControl();
  draw.SetAirbrushParam(air);

  if (style == kStyleRibbon && m_shape.m_headType == UCPatternDrawParam::KIND_IMAGES) {
    UCPatternDrawParam::PDPARAM_ETC etc;
    // Reading a block before writing it back keeps the fields already set in it; only the bending
    // flag and, below, the angle are replaced.
    draw.GetEtcParam(etc);
    etc.bBendPattern = 1;
    draw.SetEtcParam(etc);
    UCPatternDrawParam::PDPARAM_ROTATE rotate;
    draw.GetRotateParam(rotate);
    rotate.fAngle = static_cast<float>(m_shape.GetOrientationRadians());
    draw.SetRotateParam(rotate);
  }
}

// ---- the custom brush

CCustombrushToolParam::CCustombrushToolParam()
    : CRasterbrushToolParam(FindToolKindInfo(ToolFourCC("CSBR")), GetToolValueRanges().brushSizeCustom) {
  m_shape.AddFlags(CBrushShapeParam::kHasPatternParam);
  m_shape.SetDefault();
}

int CCustombrushToolParam::Activate() {
  CRasterbrushToolParam::Activate();
  m_shapeActive = 1;
  m_shape.LoadPatternImages();
  return 1;
}

int CCustombrushToolParam::Deactivate() {
  m_shapeActive = 0;
  m_shape.ReleasePatternImages();
  return CRasterbrushToolParam::Deactivate();
}

// Derived from the other settings when saving: 0 for image heads, 2 for a head at full hardness
// that no control varies, 1 for the rest.
int CCustombrushToolParam::BlendType() const {
  if (m_shape.m_headType == UCPatternDrawParam::KIND_IMAGES) return 0;
  const bool fullHardness = m_general.m_hardness >= GetToolValueRanges().hardness.maximum;
  return fullHardness && m_general.m_hardnessControl.GetEngineControl() == 0 ? 2 : 1;
}

void CCustombrushToolParam::WriteValues(UCPreferenceFile &file) {
  CRasterbrushToolParam::WriteValues(file);
  file.SetPreferenceFile("ColorPatternBlendType", static_cast<int32_t>(BlendType()));
}

void CCustombrushToolParam::FillDrawParam(UCPatternDrawParam &draw, QVPageView *view, QVLayer *layer) {
  CRasterbrushToolParam::FillDrawParam(draw, view, layer);
  if (m_shape.m_headType == UCPatternDrawParam::KIND_IMAGES) FillDrawPatterns(draw, m_shape.GetPatternParam());
}

// Mode 0 takes the first pattern alone, other modes take up to kMaxPatterns; modes 1 to 3 become
// orders 0 to 2. A null selection leaves the count at 0.
void FillDrawPatterns(UCPatternDrawParam &draw, CBrushPatternParam *selection) {
  UCPatternDrawParam::PDPARAM_PATTERN pattern;
  draw.GetPatternParam(pattern);
  pattern.nPatternCount = 0;
  const int mode = selection ? selection->m_mode : 0;
  const int count = !selection ? 0 : mode == 0 ? std::min(1, selection->GetCount())
                                               : std::min(UCPatternDrawParam::kMaxPatterns, selection->GetCount());
  pattern.nOrder = mode >= 1 && mode <= 3 ? mode - 1 : UCPatternDrawParam::ORDER_TURN;
  for (int i = 0; i < count; ++i) {
    CBrushPattern *document = selection->GetAt(i);
    UCImagePattern *image = document && document->EnsureImageLoaded() ? document->GetImagePattern() : nullptr;
    // The count grows only with a loaded image, so the array has no gaps: three entries whose
    // second fails to load give two patterns.
    if (image) pattern.pPatterns[pattern.nPatternCount++] = image;
  }
  draw.SetPatternParam(pattern);
}
