#include "app/tools/pentool.h"

#include <cmath>
#include <cstring>

#include "app/tools/brushcursor.h"
#include "app/tools/snap.h"
#include "app/tools/tooltable.h"
#include "app/view/pageview.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvselectarea.h"
#include "core/documents/qvvectorsetting.h"
#include "core/layers/qvdummylayermanager.h"
#include "core/layers/qvlayer.h"

namespace {

constexpr uint32_t kVectorLayer = 0x80001;
constexpr double kPi = 3.14159265358979323846;

bool isVector(uint32_t kind) { return kind == kVectorLayer; }

// Layers whose pixels are not simply the stroke's colour go through the blending merge.
bool isBlendedKind(uint32_t kind) {
  return kind == 0x101 || kind == 0x200001 || kind == 0x100001 || kind == 0x20000001;
}

const TOOLKINDINFO *kindOf(const char (&id)[5]) { return FindToolKindInfo(ToolFourCC(id)); }

int32_t nameOf(PenKind kind) { return kind == PenKind::pen ? 6014 : kind == PenKind::magic ? 6035 : 6045; }

}  // namespace

// ---- parameter blocks ---------------------------------------------------------------------------

CPenToolParam::CPenToolParam() : CPenToolParamBase(kindOf("PEN ")) {
  m_general.AddFlags(0x10000);
  m_general.m_sizeControl.m_flags = CBrushControlParam::kPressure;
  m_sampling.SetFlags(0x30007);
}

CMagicToolParam::CMagicToolParam() {
  m_descriptor = kindOf("MAGI");
  m_general.m_sizeControl.m_flags = 0;
  m_sampling.SetFlags(0x10005);
}

CPencilToolParam::CPencilToolParam() {
  m_descriptor = kindOf("PNCL");
  m_sampling.SetFlags(0x30003);
  m_color.AddFlags(0x11000);
  m_color.m_opacityControl.m_flags = CBrushControlParam::kPressure;
  m_shape.SetFlags(m_shape.GetFlags() & ~0x30u);
}

void CPenToolParam::GetDefaultPanes(UCTArray<PANEVIEWSTATE> &panes) {
  panes.SetSize(0);
  for (const char *k : {"STNG", "BCMN", "PNGL", "BRSH"}) {
    PANEVIEWSTATE s;
    s.kind = ToolFourCC(*reinterpret_cast<const char(*)[5]>(k));
    panes.Add(s);
  }
}

int CPenToolParam::GetPaneInfo(PANEINFO &info, int index) {
  static const char *const kinds[] = {"STNG", "BCMN", "PNGL", "BRSH"};
  if (index < 0 || index >= 4) return 0;
  info.kind = ToolFourCC(*reinterpret_cast<const char(*)[5]>(kinds[index]));
  info.style = 3;
  info.title[0] = 0;
  return 1;
}

// ---- decisions ----------------------------------------------------------------------------------

void DecidePenTarget(const PEN_TARGET_INPUT &in, PEN_TARGET_RESULT &out) {
  out = PEN_TARGET_RESULT();
  const bool vector = isVector(in.layerKind);
  const bool pencil = in.kind == PenKind::pencil;
  if (vector) {
    out.antiAlias = in.vectorAntiAlias;
  } else if (in.bitCount >= 8 && !pencil) {
    if (in.bitCount == 32) {
      out.keepAlpha = in.keepAlphaKey;
      if (!out.keepAlpha) out.antiAlias = in.antiAliasKey;
    } else {
      out.antiAlias = in.antiAliasKey;
    }
  } else if (in.layerKind == 5 && in.bitCount < 8) {
    out.dither = in.ditherPref;
  }

  if (vector || out.antiAlias || in.selection || (in.snapOn && in.snapVanish) || (pencil && in.bitCount >= 8))
    out.drawingMode = 2;
  else if (in.sampled || !in.hasView || in.snapOn)
    out.drawingMode = 1;

  const int transparent = vector ? 0 : in.transparent;
  out.color = in.color;
  if (vector) {
    out.alpha = 255;
  } else {
    out.alpha = static_cast<int>(in.color >> 24);
    if (in.bitCount < 8 && !out.dither && out.alpha != 0) out.alpha = 255;
  }
  if (in.bitCount < 8 || vector) out.color |= 0xFF000000u;

  if (out.drawingMode == 0) {
    out.mergeMode = 0;
  } else if (pencil) {
    if (in.bitCount >= 8)
      out.mergeMode = (in.compositeMode == 1 ? 4 : 6) + transparent;
    else
      out.mergeMode = transparent ? 5 : 3;
  } else if (transparent) {
    out.mergeMode = 5;
  } else if (out.alpha < 255 || in.layerOpacity < 256 || isBlendedKind(in.layerKind)) {
    out.mergeMode = 3;
  } else if (in.bitCount == 8 && in.layerKind == 5) {
    if (in.monoTraceType == 3 && in.hasSpotColor)
      out.mergeMode = 3;
    else if (in.monoTraceType == 0)
      out.mergeMode = 2;
    else
      out.mergeMode = out.antiAlias ? 3 : 2;
  } else {
    out.mergeMode = 2;
  }
  if (out.mergeMode == 2 && in.parentTranslucent) out.mergeMode = 3;

  out.headKind = out.antiAlias || (pencil && in.bitCount >= 8) ? 8 : 1;
  const bool white = (in.color & 0xFFFFFF) == 0xFFFFFF;
  out.colorize = out.mergeMode == 2 || in.bitCount == 32 || ((in.bitCount == 2 || in.bitCount == 16) && white);
}

int PenDrawerMode(PenKind kind, int bitCount, int alpha, int transparent, int ditherPref, int intoScratch) {
  if (transparent && bitCount > 8 && !intoScratch) return 3;
  if (kind == PenKind::pencil) return bitCount < 8 ? (ditherPref ? 1 : 0) : 2;
  return bitCount < 8 && alpha < 255 ? 1 : 0;
}

UCRect PenRectToPixels(const UCRect &r) {
  return UCRect(r.left / 16 - 1, r.top / 16 - 1, r.right / 16 + 2, r.bottom / 16 + 2);
}

// ---- tools --------------------------------------------------------------------------------------

CPenToolBase::CPenToolBase(PenKind kind, uint32_t id) : CTool(id, nameOf(kind)), m_kind(kind) {}

CPenToolBase::~CPenToolBase() = default;

int CPenToolBase::GetHintText(UCString &text) {
  AppendKeyHint(text, 1, 6024);
  AppendKeyHint(text, 3, 6420);
  AppendKeyHint(text, 5, 6430);
  return 1;
}

void CPenToolBase::Initialize() {
  for (int i = 0; i < CPenOp::kCopies; ++i) m_pens[i] = GetPenOp(i);
}

int CPenToolBase::CanStart(CPageView *view) {
  return CanEditCurrentLayer(view, m_kind == PenKind::pencil ? 1 : 3);
}

void CPenToolBase::SetTarget(QVDummyLayerManager *scratch, CPageView *view, QVLayer *layer,
                             QVSelectArea *selection, int flag) {
  m_layer = layer;
  if (!layer) return;
  auto *param = dynamic_cast<CPenToolParamBase *>(m_param);
  PEN_TARGET_INPUT in;
  in.kind = m_kind;
  in.layerKind = layer->GetLayerType();
  in.bitCount = layer->GetBitCount();
  in.layerOpacity = layer->GetTransparency();
  in.color = m_target.color;
  in.transparent = m_target.colorize;  // press stores the transparent flag here until the decision
  in.hasView = view != nullptr;
  in.selection = qvEffectiveSelection(selection) != nullptr;
  in.snapOn = view ? view->IsSnap() : 0;
  in.snapVanish = view ? view->IsSnapRulerVanish() : 0;
  int traceThreshold = 0;
  layer->GetMonoTraceType(in.monoTraceType, traceThreshold);
  if (param) {
    const CBrushSamplingParam &s = param->m_sampling;
    in.sampled = s.m_samplingOn || s.m_taperIn || s.m_taperOut || s.m_sharpCorner;
    in.antiAliasKey = param->m_shape.m_antiAlias;
    in.keepAlphaKey = param->m_shape.m_keepAlpha;
    in.compositeMode = param->m_color.m_compositeMode;
  }
  QVMain *core = QVMain::GetMain();
  in.vectorAntiAlias = core && core->m_vectorSetting ? core->m_vectorSetting->IsAntiAlias() : 0;
  DecidePenTarget(in, m_target);

  CSnapSymmetry &symmetry = CSnapSymmetry::Get();
  symmetry.Update(view);
  m_copies = symmetry.GetCopyCount();
  if (!scratch) return;
  scratch->SetDrawColor(m_target.color);
  scratch->SetCurrentLayer(layer, m_copies, m_target.headKind, m_target.mergeMode, flag);
  for (int i = 0; i < CPenOp::kCopies; ++i)
    m_scratchLayers[i] = i < m_copies ? reinterpret_cast<QVLayer *>(scratch->GetLineLayer(i)) : nullptr;
  if (m_target.colorize) {
    scratch->Colorize(1);
    scratch->SetMainColor(m_target.color);
    scratch->SetDrawColor(0xFF000000u);
  }
  UCRect bounds;
  if (in.selection && selection->GetRect(bounds, 0)) {
    UCPoint origin;
    selection->GetOffset(origin);
    scratch->SetSelectArea(selection->GetOffscreen(0), origin, bounds);
  } else {
    scratch->UnsetSelectArea();
  }
}

namespace {
CPenToolBase *toolOf(CGdiCursorDraw *drawer) { return static_cast<CPenToolBase *>(drawer->GetUserData()); }

void fillFromDrawer(BRUSHSIZEINFO *info, CGdiBrushCursorDraw *drawer) {
  CPenToolBase *tool = toolOf(drawer);
  if (tool) CPenToolBase::FillBrushSize(tool->GetParam(), tool->GetCursorState(), tool->GetViewScale(), *info);
}

int isBrushCursorShape(int, int, CGdiCursorDraw *drawer) {
  CPenToolBase *tool = toolOf(drawer);
  return tool && tool->IsBrushCursorShape();
}

void drawBrushCursorCallback(UCGdi *gdi, int x, int y, CGdiCursorDraw *drawer) {
  DrawBrushOutline(gdi, x, y, static_cast<CGdiBrushCursorDraw *>(drawer)->GetDrawInfo());
}
}  // namespace

void CPenToolBase::FillBrushSize(CToolParam *param, uint32_t cursorState, double viewScale, BRUSHSIZEINFO &info) {
  auto *pen = dynamic_cast<CPenToolParamBase *>(param);
  if (!pen) return;
  info.cursorState = static_cast<int32_t>(cursorState);
  info.shapeKind = pen->m_shape.m_headType;
  const double pixels = pen->m_general.m_size.GetAsPixelD(600.0);
  info.viewSize = static_cast<int32_t>(std::lround(pen->m_syncViewScale ? pixels : pixels * viewScale));
  info.angle = pen->m_shape.GetOrientationRadians();
  info.aspect = pen->m_shape.m_circleRate / 100.0;
  info.polygonCount = pen->m_shape.m_headType == 2 ? pen->m_shape.m_cornerCount : 0;
  for (int i = 0; i < info.polygonCount && i < 8; ++i) info.polygon[i] = pen->m_shape.m_corners[i];
  info.length = &pen->m_general.m_size;
  info.range = pen->m_sizeRange;
  info.followsZoom = pen->m_syncViewScale;
  info.changeKind = 1;
}

void *CPenToolBase::GetBrushSizeAccess() { return reinterpret_cast<void *>(&fillFromDrawer); }

void CPenToolBase::SetCursor(CPageView *view, int x, int y, UCCursor &cursor) {
  if (view) m_viewScale = view->GetScale();
  CTool::SetCursor(view, x, y, cursor);
}

CGdiCursorDraw *CPenToolBase::CreateCursorDraw() {
  auto *drawer = new CGdiBrushCursorDraw(nullptr, 0);
  drawer->SetUserData(this);
  drawer->SetShowTest(&isBrushCursorShape);
  drawer->SetDrawRoutine(&drawBrushCursorCallback);
  drawer->SetFillRoutine(&fillFromDrawer);
  return drawer;
}

CPenTool::CPenTool() : CPenToolBase(PenKind::pen, ToolFourCC("PEN ")) {}
CMagicTool::CMagicTool() : CPenToolBase(PenKind::magic, ToolFourCC("MAGI")) {}
CPencilTool::CPencilTool() : CPenToolBase(PenKind::pencil, ToolFourCC("PNCL")) {}
