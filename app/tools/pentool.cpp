/*
 * Draws strokes of the pen, magic pen and pencil on raster and vector layers, through gesture code
 * that also knows an eraser kind. A press fixes colour, drawing mode and merge mode in SetTarget
 * and fills m_stroke and m_head; drags feed Track and show its rectangles through Preview and
 * Render; the release finishes the strokes and, in drawing mode 2, moves them from the scratch
 * layer to the layer. m_changed holds pixels waiting for a view refresh, while m_dirty gathers the
 * whole stroke for the history and the navigator. Initialize must fill m_pens before a press, or
 * nothing is drawn.
 */
#include "app/tools/pentool.h"

#include <cmath>
#include <cstring>

#include "app/history/doitembitmap.h"
#include "app/shell/apppreference.h"
#include "app/shell/baseapp.h"
#include "app/tools/brushcursor.h"
#include "app/tools/navigatorredraw.h"
#include "app/dialogs/penpanes.h"
#include "app/view/pageviewrefresh.h"
#include "app/view/selectarea.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/palettewindow.h"
#include "core/layers/qvvectorv4layer.h"
#include "core/vector/qvvec4connect.h"
#include "core/vector/qvvec4cut.h"
#include "core/vector/qvvec4draw.h"
#include "core/vector/qvvec4operation.h"
#include "core/vector/qvrasvecintersect.h"
#include "core/vector/qvvec4search.h"
#include "core/vector/qvvec4database.h"
#include "app/tools/snap.h"
#include "app/tools/tooltable.h"
#include "app/view/pageview.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvselectarea.h"
#include "core/documents/qvvectorsetting.h"
#include "core/layers/qvdummylayermanager.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/documents/qvpagedocument.h"
#include "common/vmem/ucvirtualmemory.h"
#include "platform/res/qvres.h"

namespace {

constexpr uint32_t kVectorLayer = 0x80001;
constexpr double kPi = 3.14159265358979323846;

bool isVector(uint32_t kind) { return kind == kVectorLayer; }

// Layers whose pixels are not simply the stroke's colour go through the blending merge.
bool isBlendedKind(uint32_t kind) {
  // For these kinds DecidePenTarget picks merge mode 3 where an opaque stroke would otherwise get
  // 2.
  return kind == 0x101 || kind == 0x200001 || kind == 0x100001 || kind == 0x20000001;
}

// Whether a folder enclosing the layer is drawn at less than full opacity.
int HasTranslucentParent(QVLayer *layer) {
  QVPageDocument *page = layer->GetPageDocument();
  QVLayerArray *list = page ? page->GetLayerArray() : nullptr;
  if (!list) return 0;
  int index = 0;
  // The walk goes outward from the layer, with index as its running position. 256 is full opacity,
  // so one enclosing folder at 255 is enough to return 1. A layer without a page or layer list has
  // returned 0 above.
  for (QVLayer *up = list->GetFirstUpperIndentLayer(layer, index); up; up = list->GetNextUpperIndentLayer(up, index))
    if (up->GetTransparency() < 256) return 1;
  return 0;
}

const TOOLKINDINFO *kindOf(const char (&id)[5]) { return FindToolKindInfo(ToolFourCC(id)); }

// Each pen tool's own cursor.
int ownCursorOf(PenKind kind) {
  switch (kind) {
    case PenKind::pen: return 20480;
    case PenKind::pencil: return 20481;
    case PenKind::magic: return 20482;
    default: return 20483;
  }
}

int32_t nameOf(PenKind kind) {
  switch (kind) {
    case PenKind::pen: return 6014;
    case PenKind::magic: return 6035;
    case PenKind::pencil: return 6045;
    default: return 6015;
  }
}

}  // namespace

// ---- parameter blocks ---------------------------------------------------------------------------

CPenToolParam::CPenToolParam() : CPenToolParamBase(kindOf("PEN ")) {
  m_general.AddFlags(0x10000);
  m_general.m_sizeControl.m_flags = CBrushControlParam::kPressure;
  // FillStroke tests bits 0x1, 0x2 and 0x4 of these flags before it uses the sampling level, the
  // taper lengths and the sharp corner. 0x30007 has all three on.
  m_sampling.SetFlags(0x30007);
}

CMagicToolParam::CMagicToolParam() {
  // The base constructor has already run, so this replaces the descriptor it left.
  m_descriptor = kindOf("MAGI");
  m_general.m_sizeControl.m_flags = 0;
  // 0x10005 has 0x1 and 0x4 but not 0x2: sampling and sharp corners without taper, in line with
  // FillStroke, which skips the taper for the magic kind.
  m_sampling.SetFlags(0x10005);
}

CPencilToolParam::CPencilToolParam() {
  m_descriptor = kindOf("PNCL");
  // 0x30003 leaves out 0x4, the sharp corner bit, which FillStroke does not read for a pencil
  // anyway.
  m_sampling.SetFlags(0x30003);
  m_color.AddFlags(0x11000);
  // FillStroke puts this control in the stroke's width slot on layers of 8 bits or more, and on
  // lower depths when dithering is on, so it is what drives the pencil there.
  m_color.m_opacityControl.m_flags = CBrushControlParam::kPressure;
  m_shape.SetFlags(m_shape.GetFlags() & ~0x30u);
}

void CPenToolParam::GetDefaultPanes(UCTArray<PANEVIEWSTATE> &panes) {
  panes.SetSize(0);
  for (const char *k : {"STNG", "BCMN", "PNGL", "BRSH"}) {
    PANEVIEWSTATE s;
    // ToolFourCC takes an array of five characters, while the loop holds a plain pointer. The cast
    // holds only for literals of exactly four characters plus the terminator.
    s.kind = ToolFourCC(*reinterpret_cast<const char(*)[5]>(k));
    panes.Add(s);
  }
}

// The index is the one CreatePenPane and PenPaneTitle use, so the order of kinds must stay in step
// with theirs and with GetDefaultPanes. An index outside 0 to 3 returns 0 and leaves info
// untouched; 0 and 1 succeed with an empty title.
int CPenToolParam::GetPaneInfo(PANEINFO &info, int index) {
  static const char *const kinds[] = {"STNG", "BCMN", "PNGL", "BRSH"};
  if (index < 0 || index >= 4) return 0;
  info.kind = ToolFourCC(*reinterpret_cast<const char(*)[5]>(kinds[index]));
  info.style = 3;
  PenPaneTitle(index, info.title);
  return 1;
}

UCWindow *CPenToolParam::CreatePane(UCWindow *parent, int index) { return CreatePenPane(this, parent, index, 0); }

void CPenToolParam::AttachPane(UCWindow *dialog, int index) { AttachPenPane(this, dialog, index, 0); }

// ---- decisions ----------------------------------------------------------------------------------

void DecidePenTarget(const PEN_TARGET_INPUT &in, PEN_TARGET_RESULT &out) {
  // The result rests on the input alone, and the steps build on each other: antiAlias helps choose
  // drawingMode, drawingMode and alpha choose mergeMode, and mergeMode helps choose colorize.
  // Moving a step up would make it read a default value.
  out = PEN_TARGET_RESULT();
  const bool vector = isVector(in.layerKind);
  const bool pencil = in.kind == PenKind::pencil;
  if (vector) {
    out.antiAlias = in.vectorAntiAlias;
  } else if (in.bitCount >= 8 && !pencil) {
    if (in.bitCount == 32) {
      // On 32-bit layers keeping the alpha wins over smoothing: with both keys set, antiAlias
      // stays 0.
      out.keepAlpha = in.keepAlphaKey;
      if (!out.keepAlpha) out.antiAlias = in.antiAliasKey;
    } else {
      out.antiAlias = in.antiAliasKey;
    }
  } else if (in.layerKind == 5 && in.bitCount < 8) {
    out.dither = in.ditherPref;
  }

  // Mode 0 draws straight into the layer. Mode 1 draws the sampled stroke into the layer and the
  // parts still pending into the scratch layer. Mode 2 keeps the whole stroke in the scratch layer
  // until the release, which vector layers, smoothing, selections, vanishing snap rulers and
  // pencils on 8 bits or more need. A plain pen with a view, no sampling and no snapping stays at
  // 0.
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
    // Below 8 bits a pixel cannot hold partial ink, so without dithering an alpha of 127 becomes
    // 255. Zero stays zero. The colour itself is made opaque next, which is why the alpha is taken
    // from in.color and kept apart.
    if (in.bitCount < 8 && !out.dither && out.alpha != 0) out.alpha = 255;
  }
  if (in.bitCount < 8 || vector) out.color |= 0xFF000000u;

  if (out.drawingMode == 0) {
    out.mergeMode = 0;
  } else if (pencil) {
    // With transparent at 1 the pencil's modes 4 and 6 become 5 and 7.
    if (in.bitCount >= 8)
      out.mergeMode = (in.compositeMode == 1 ? 4 : 6) + transparent;
    else
      out.mergeMode = transparent ? 5 : 3;
  } else if (transparent) {
    out.mergeMode = 5;
  } else if (out.alpha < 255 || in.layerOpacity < 256 || isBlendedKind(in.layerKind)) {
    out.mergeMode = 3;
  } else if (in.bitCount == 8 && in.layerKind == 5) {
    // For 8-bit layers of kind 5 the trace type decides: 3 with a spot colour gives mode 3, 0
    // gives mode 2, and the rest follow smoothing. An opaque smoothed stroke at trace type 1
    // therefore gets mode 3 and the same stroke unsmoothed gets 2.
    if (in.monoTraceType == 3 && in.hasSpotColor)
      out.mergeMode = 3;
    else if (in.monoTraceType == 0)
      out.mergeMode = 2;
    else
      out.mergeMode = out.antiAlias ? 3 : 2;
  } else {
    out.mergeMode = 2;
  }
  // This must come before colorize is worked out, since a stroke raised from 2 to 3 here no longer
  // asks for a colourised scratch layer on that ground.
  if (out.mergeMode == 2 && in.parentTranslucent) out.mergeMode = 3;

  out.headKind = out.antiAlias || (pencil && in.bitCount >= 8) ? 8 : 1;
  const bool white = (in.color & 0xFFFFFF) == 0xFFFFFF;
  out.colorize = out.mergeMode == 2 || in.bitCount == 32 || ((in.bitCount == 2 || in.bitCount == 16) && white);
}

// Picks the mode handed to SetDrawColor. Mode 3 is for taking colour away directly from a layer of
// more than 8 bits; in the scratch layer the merge does that instead. An opaque pen gets 0, a
// pencil on an 8-bit layer 2, and a pen with alpha 127 on a 1-bit layer 1.
int PenDrawerMode(PenKind kind, int bitCount, int alpha, int transparent, int ditherPref, int intoScratch) {
  if (transparent && bitCount > 8 && !intoScratch) return 3;
  if (kind == PenKind::pencil) return bitCount < 8 ? (ditherPref ? 1 : 0) : 2;
  return bitCount < 8 && alpha < 255 ? 1 : 0;
}

// Packs the head's settings into one word. A control counts as set when any of its upper 16 flag
// bits is on, and a null control counts as unset. With only the width set, a black colour, a 1-bit
// layer and scratchy off, the result is 0x2 | 0x100 | 0x800 = 0x902.
unsigned PenHeadFlags(const CBrushControlParam *width, const CBrushControlParam *rate,
                      const CBrushControlParam *angle, int sharpCorner, int bitCount, uint32_t color, int scratchy) {
  auto set = [](const CBrushControlParam *c) { return c && (c->m_flags & 0xFFFF0000u); };
  unsigned f = 0;
  if (set(width)) f |= 0x2;
  if (set(angle)) {
    f |= 0x4;
    if (angle->m_flags & CBrushControlParam::kStrokeDirection) f |= 0x80;
  }
  if (set(rate)) f |= 0x8;
  // Bit 0x1 marks a head that no control changes, so it excludes 0x2, 0x4 and 0x8 and has to be
  // decided after them.
  if (!(f & 0xE)) f |= 0x1;
  // A randomly turning head gets no sharp corner flag, even when the corner is asked for.
  if (sharpCorner && !(angle && (angle->m_flags & CBrushControlParam::kRandom))) f |= 0x40;
  if (bitCount < 8 || bitCount == 16) f |= (color & 0xFFFFFF) == 0xFFFFFF ? 0x200 : 0x100;
  if (!scratchy) f |= 0x800;
  return f;
}

// Stroke rectangles are in sixteenths of a pixel. The margin makes up for the division dropping
// fractions and leaves room at the edges: 33 to 47 becomes 2 - 1 = 1 to 2 + 2 = 4. Clipping to the
// layer is left to onLayer.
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
  // The gesture loops stop at the first null entry, and Preview, Merge and CommitVector index
  // m_pens without a check of their own, relying on those loops.
  for (int i = 0; i < CPenOp::kCopies; ++i) m_pens[i] = GetPenOp(i);
}

int CPenToolBase::CanStart(CPageView *view) {
  return CanEditCurrentLayer(view, m_kind == PenKind::pencil ? 1 : 3);
}

// Collects what DecidePenTarget needs, stores its answer in m_target and readies the scratch
// layers. It reads m_stroke.color and m_transparent, so the press must set both first. A null
// layer only clears m_layer and leaves the earlier m_target in place.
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
  in.parentTranslucent = HasTranslucentParent(layer);
  in.color = m_stroke.color;
  in.transparent = m_transparent;
  in.hasView = view != nullptr;
  in.selection = qvEffectiveSelection(selection) != nullptr;
  in.snapOn = view ? view->IsSnap() : 0;
  in.snapVanish = view ? view->IsSnapRulerVanish() : 0;
  int traceThreshold = 0;
  layer->GetMonoTraceType(in.monoTraceType, traceThreshold);
  if (param) {
    const CBrushSamplingParam &s = param->m_sampling;
    // Sharp corners and tapers need sampling as much as the sampling switch itself does, so any
    // one of them rules out drawing mode 0.
    in.sampled = s.m_samplingOn || s.m_taperIn || s.m_taperOut || s.m_sharpCorner;
    in.antiAliasKey = param->m_shape.m_antiAlias;
    in.keepAlphaKey = param->m_shape.m_keepAlpha;
    in.compositeMode = param->m_color.m_compositeMode;
  }
  QVMain *core = QVMain::GetMain();
  if (CBaseApp *app = GetApp())
    if (CAppPreference *pref = app->GetPreferences()) in.ditherPref = pref->m_toolUseDither;
  in.vectorAntiAlias = core && core->m_vectorSetting ? core->m_vectorSetting->IsAntiAlias() : 0;
  DecidePenTarget(in, m_target);

  CSnapSymmetry &symmetry = CSnapSymmetry::Get();
  symmetry.Update(view);
  m_copies = symmetry.GetCopyCount();
  // m_target and m_copies are already valid here; what follows only concerns the scratch manager.
  if (!scratch) return;
  scratch->SetDrawColor(m_target.color);
  scratch->SetCurrentLayer(layer, m_copies, m_target.headKind, m_target.mergeMode, flag);
  for (int i = 0; i < CPenOp::kCopies; ++i)
    m_scratchLayers[i] = i < m_copies ? static_cast<QVLayer *>(scratch->GetLineLayer(i)) : nullptr;
  // A colourised scratch layer is drawn in black and shown in the main colour, so the target
  // colour moves to SetMainColor. Merge puts the draw colour back before it uses the pixels.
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
    // The manager serves stroke after stroke, so a selection set for an earlier one has to be
    // removed.
    scratch->UnsetSelectArea();
  }
}

namespace {
// The user data is an untyped pointer stored by CreateCursorDraw from a CPenToolBase pointer. It
// must be cast back to that same type, not to a derived tool.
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
  // With m_syncViewScale the size is meant for the screen and is used as it is; otherwise it grows
  // with the zoom. A 20 pixel pen at scale 0.5 shows as 20 in the first case and as 10 in the
  // second. FillStroke divides the radius by the scale to match.
  info.viewSize = static_cast<int32_t>(std::lround(pen->m_syncViewScale ? pixels : pixels * viewScale));
  info.angle = pen->m_shape.GetOrientationRadians();
  info.aspect = pen->m_shape.m_circleRate / 100.0;
  info.polygonCount = pen->m_shape.m_headType == 2 ? pen->m_shape.m_cornerCount : 0;
  for (int i = 0; i < info.polygonCount && i < 8; ++i) info.polygon[i] = pen->m_shape.m_corners[i];
  // This is a pointer into the parameter block, so info must not be used after the block is gone.
  info.length = &pen->m_general.m_size;
  info.range = pen->m_sizeRange;
  info.followsZoom = pen->m_syncViewScale;
  info.changeKind = 1;
}

// The function travels as an untyped pointer: whoever calls it must cast it back to the signature
// of fillFromDrawer.
void *CPenToolBase::GetBrushSizeAccess() { return reinterpret_cast<void *>(&fillFromDrawer); }

void CPenToolBase::SetCursor(CPageView *view, int x, int y, UCCursor &cursor) {
  if (view) m_viewScale = view->GetScale();
  CBaseApp *app = GetApp();
  const CAppPreference *p = app ? app->GetPreferences() : nullptr;
  int32_t type = 0, direction = 0;
  if (p) p->GetToolCursor(GetKindId(), type, direction);
  // Type 5 leaves the cursor to the brush outline.
  if (type == 5) return;
  if (type != 0) {
    cursor.SetStandardCursor(type);
    return;
  }
  cursor.LoadCursorA(qvResGetModuleHandle("qvwRes"), ownCursorOf(m_kind));
  // When the tool's own cursor cannot be loaded, the base class chooses one.
  if (cursor.IsValid()) cursor.SetCursor(nullptr);
  else CTool::SetCursor(view, x, y, cursor);
}

CGdiCursorDraw *CPenToolBase::CreateCursorDraw() {
  auto *drawer = new CGdiBrushCursorDraw(nullptr, 0);
  // The drawer keeps a plain pointer to this tool and its callbacks go through it, so none of them
  // may run once the tool is destroyed.
  drawer->SetUserData(this);
  drawer->SetShowTest(&isBrushCursorShape);
  drawer->SetDrawRoutine(&drawBrushCursorCallback);
  drawer->SetFillRoutine(&fillFromDrawer);
  return drawer;
}

CPenTool::CPenTool() : CPenToolBase(PenKind::pen, ToolFourCC("PEN ")) {}
CMagicTool::CMagicTool() : CPenToolBase(PenKind::magic, ToolFourCC("MAGI")) {}
CPencilTool::CPencilTool() : CPenToolBase(PenKind::pencil, ToolFourCC("PNCL")) {}

// ---- gesture ------------------------------------------------------------------------------------

namespace {
CAppPreference *prefs() {
  CBaseApp *app = GetApp();
  return app ? app->GetPreferences() : nullptr;
}
UCRect unite(const UCRect &a, const UCRect &b) {
  // An empty rectangle is left out, not merged in: uniting the default one at the origin with (40,
  // 40, 50, 50) must give the latter and not stretch back to (0, 0).
  if (a.IsRectEmpty()) return b;
  if (b.IsRectEmpty()) return a;
  return UCRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom));
}
}  // namespace

// Takes sixteenths of a pixel and stores pixels. The two sums part ways later: m_changed is
// emptied after each refresh, m_dirty only at the next press.
void CPenToolBase::AddChanged(const UCRect &rect16) {
  if (rect16.IsRectEmpty()) return;
  const UCRect px = PenRectToPixels(rect16);
  m_changed = unite(m_changed, px);
  m_dirty = unite(m_dirty, px);
}

// Draws up to four strokes inside rect, given in sixteenths of a pixel, into the scratch layer or
// the layer itself. The drawing object comes from the copy's line layer in both cases, so without
// a manager even a direct stroke draws nothing. An empty rectangle returns early and leaves
// m_changed alone.
void CPenToolBase::Render(int copy, const UCRect &rect, int intoScratch, int init, QVVStroke *s1, QVVStroke *s2,
                          QVVStroke *s3, QVVStroke *s4) {
  if (rect.IsRectEmpty() || !m_layer) return;
  auto *line = m_manager ? m_manager->GetLineLayer(copy) : nullptr;
  QVVec4Draw *draw = line ? line->GetDraw() : nullptr;
  UCVOffscreen *target = intoScratch ? (line ? line->GetOffscreenImage() : nullptr) : m_layer->GetOffscreenImage();
  if (!draw || !target) return;
  const int bits = m_layer->GetBitCount();
  const CAppPreference *pref = prefs();
  const int dither = pref ? pref->m_toolUseDither : 0;
  int mode = PenDrawerMode(m_kind, bits, m_target.alpha, m_transparent, dither, intoScratch);
  uint32_t colour = m_target.color;
  int alpha = m_target.alpha;
  if (intoScratch) {
    // The scratch layer receives black as a measure of cover, and the real colour comes in with
    // the merge or the colourising. The alpha is passed on only for mode 1 or a transparent
    // stroke; otherwise it is full here.
    colour = 0xFF000000u;
    alpha = mode == 1 || m_transparent ? m_target.alpha : 255;
  }
  draw->Initialize(target, init);
  // Ink is taken away directly in three ways: the eraser with full strength, a transparent colour
  // on 8 bits or less with the stroke's alpha, and a transparent colour on deeper layers through
  // mode 3 in the last branch.
  if (m_kind == PenKind::eraser && !intoScratch)
    draw->SetDrawColor(0, 255, 0, 1, 0);
  else if (m_transparent && bits <= 8 && !intoScratch)
    draw->SetDrawColor(0, alpha, mode, 1, m_kind == PenKind::pencil);
  else
    draw->SetDrawColor(colour, alpha, mode, 0, m_kind == PenKind::pencil);
  draw->SetPrevRotate(m_usePreviewAngle ? &m_previewAngle : nullptr);
  try {
    draw->RenderTempLine(PenRectToPixels(rect), s1, s2, s3, s4, m_target.antiAlias, 0, m_target.keepAlpha);
  } catch (...) {
    // Finalize must pair with Initialize on the failing path too; the gesture's own handler then
    // ends the stroke.
    draw->Finalize();
    throw;
  }
  draw->Finalize();
  // Reached only when the drawing succeeded, so a failed piece is not counted as changed.
  AddChanged(rect);
}

// The three rectangles come from Track, or two of them from Finish, and mean different things per
// mode. In mode 1 a receives the sampled stroke for good while b and c only update the scratch
// layer. In mode 2 nothing reaches the layer yet, so both passes redraw their area from the
// sampled, connecting, pending and straight strokes together.
void CPenToolBase::Preview(int copy, const UCRect &a, const UCRect &b, const UCRect &c) {
  QVVec4Sampling &s = m_pens[copy]->GetSampler();
  switch (m_target.drawingMode) {
    case 0:
      Render(copy, a, 0, 0, s.GetSampledStroke(), nullptr, nullptr, nullptr);
      break;
    case 1:
      Render(copy, a, 0, 0, s.GetSampledStroke(), nullptr, nullptr, nullptr);
      Render(copy, b, 1, 0, s.GetPreSampleStroke(), nullptr, nullptr, nullptr);
      Render(copy, c, 1, 1, s.GetConnectStroke(), s.GetPreSampleStroke(), nullptr, nullptr);
      break;
    default:
      Render(copy, b, 1, 1, s.GetSampledStroke(), s.GetConnectStroke(), s.GetPreSampleStroke(), s.GetStraightStroke());
      Render(copy, unite(a, c), 1, 1, s.GetSampledStroke(), s.GetConnectStroke(), s.GetPreSampleStroke(),
             s.GetStraightStroke());
      break;
  }
}

// Turns the parameter block into m_stroke and m_head for one stroke. It needs m_view, m_layer and
// m_stroke.color set beforehand and falls back to scale 1, 600 dpi and 8 bits when view or layer
// is missing. Lengths end up in sixteenths of a layer pixel.
void CPenToolBase::FillStroke(const CPenToolParamBase &param, const CAppPreference *pref) {
  const CBrushSamplingParam &s = param.m_sampling;
  const double resolution = m_layer ? m_layer->GetResolution() : 600.0;
  const double scale = m_view && m_view->GetScale() > 0 ? m_view->GetScale() : 1.0;
  const int magnet = m_kind == PenKind::pencil ? 0 : param.GetMagnetDistance();
  m_stroke.magnetDistance = magnet;
  if (m_kind != PenKind::pencil) m_stroke.sharpCorner = (s.GetFlags() & 0x4) ? s.m_sharpCorner : 0;
  m_stroke.samplingLevel = (s.GetFlags() & 0x1) ? s.GetSamplingLevel() : 0;
  m_stroke.flickerStrength = pref ? pref->m_toolFrickerReduction : 0;
  m_stroke.samplingBySpeed = s.m_samplingBySpeed;
  m_stroke.samplingViewScale = s.m_samplingViewScale;
  if (m_kind != PenKind::magic && (s.GetFlags() & 0x2)) {
    m_stroke.inLength = s.GetInDrawLinePixels(resolution) * 16;
    m_stroke.outLength = s.GetOutDrawLinePixels(resolution) * 16;
    m_stroke.inOutBySpeed = s.m_taperBySpeed;
  }

  m_head = PEN_HEAD_STRUCT{};
  m_head.ratio = static_cast<float>(param.m_shape.m_circleRate / 100.0);
  // The view's rotation is taken off so the head keeps its angle on the screen, then the result is
  // brought into 0 to 360: an orientation of 30 in a view turned by 90 gives -60, stored as 300.
  double angle = param.m_shape.m_orientation - (m_view ? m_view->GetRotate() : 0);
  angle = std::fmod(angle, 360.0);
  if (angle < 0) angle += 360.0;
  m_head.angle = static_cast<float>(angle);
  m_head.kind = static_cast<uint32_t>(param.m_shape.m_headType);
  if (m_head.kind == 2) {
    m_head.pointCount = std::min<int32_t>(param.m_shape.m_cornerCount, CBrushShapeParam::kMaxCorners);
    for (int i = 0; i < m_head.pointCount; ++i)
      m_head.points[i] = UCPoint(param.m_shape.m_corners[i].x, param.m_shape.m_corners[i].y);
  }
  // The size is a diameter, hence the half: 30 pixels give 30 * 16 / 2 = 240.
  m_stroke.radius = static_cast<float>(param.m_general.m_size.GetAsPixelD(resolution) * 16 / 2);
  if (param.m_syncViewScale) {
    // Dividing by the zoom keeps the stroke's size on the screen constant: at scale 0.5 a radius
    // of 240 becomes 480. The tapers follow, so their proportion to the width holds.
    m_stroke.radius = static_cast<float>(m_stroke.radius / scale);
    m_stroke.inLength = static_cast<float>(m_stroke.inLength / scale);
    m_stroke.outLength = static_cast<float>(m_stroke.outLength / scale);
  }

  m_connectDistance = 0;
  if (magnet) {
    double level = m_stroke.samplingLevel;
    if (s.m_samplingViewScale) level /= std::sqrt(2 * scale);
    // The reach for joining strokes grows with the sampling level, but is never under four times
    // the magnet distance. With magnet 5, level 3 gives 20 and level 6 gives 35. With view scaling
    // on at scale 2 the level is first halved, since the square root of 4 is 2, so level 8 counts
    // as 4 and gives 25.
    m_connectDistance = level > 3 ? static_cast<int>(std::lround((level + 1) * magnet)) : magnet * 4;
  }
  m_removeOverlap = param.m_removeOverlap;

  const CBrushControlParam *size = &param.m_general.m_sizeControl;
  const bool sizeSet = (size->m_flags & 0xFFFF0000u) != 0;
  const CBrushControlParam *width = sizeSet ? size : nullptr;
  if (m_kind == PenKind::pencil) {
    const int dither = pref ? pref->m_toolUseDither : 0;
    // The pencil uses its size control only below 8 bits without dithering. Elsewhere the opacity
    // control takes the width slot.
    const bool useSize = m_layer && m_layer->GetBitCount() < 8 && !dither;
    width = useSize ? size : &param.m_color.m_opacityControl;
    m_stroke.pressureWidth = 1;
  } else {
    m_stroke.pressureWidth = sizeSet;
  }
  m_stroke.widthSelector = width;
  m_stroke.rateSelector = &param.m_shape.m_rateControl;
  m_stroke.angleSelector = &param.m_shape.m_orientationControl;
  m_stroke.headFlags = PenHeadFlags(width, m_stroke.rateSelector, m_stroke.angleSelector, m_stroke.sharpCorner,
                                    m_layer ? m_layer->GetBitCount() : 8, m_stroke.color,
                                    pref ? pref->m_toolScratchy : 0);
  // PenHeadFlags may have raised 0x2 because of the opacity control in the width slot. It stays
  // only when the size control is set as well.
  if (m_kind == PenKind::pencil && !sizeSet) m_stroke.headFlags &= ~0x2u;
}

void CPenToolBase::OnLButtonDown(const TOOL_EVENT &e) {
  // A second press during a stroke starts nothing new and goes on to the base class alone.
  if (!m_drawing) {
    try {
      m_view = e.view;
      CPageDocHandler *doc = m_view ? m_view->GetDocHandler() : nullptr;
      if (doc) doc->ClearVectorSelection(1);
      QVLayer *layer = m_view ? m_view->GetCurrentLayer() : nullptr;
      auto *param = dynamic_cast<CPenToolParamBase *>(m_param);
      if (param && layer) {
        const CAppPreference *pref = prefs();
        const int maxOpacity = 100;
        const int opacity = param->m_color.m_opacity;
        uint32_t colour = e.color;
        // The opacity percentage scales the colour's alpha, rounding down: 255 at 50 percent gives
        // 127. A result of 0 means the transparent colour.
        const uint32_t alpha = (colour >> 24) * static_cast<uint32_t>(opacity) / maxOpacity;
        // Monochrome and gray layers hold ink alone: their white is no ink, so the white colour takes ink
        // away.
        const int bits = layer->GetBitCount();
        const bool whiteOnGray = m_kind != PenKind::eraser && (bits == 1 || bits == 8) &&
                                 (colour & 0xFFFFFFu) == 0xFFFFFFu && alpha != 0;
        m_transparent = alpha == 0 || whiteOnGray;
        // White on gray becomes black with the scaled alpha, since it now states how much ink to
        // take away. A transparent colour has no alpha of its own to use, so it gets the opacity
        // alone: 50 percent gives 127 there too. An ordinary colour keeps its RGB under the new
        // alpha.
        colour = whiteOnGray     ? alpha << 24
                 : m_transparent ? static_cast<uint32_t>(opacity * 255 / maxOpacity) << 24
                                 : (colour & 0xFFFFFFu) | alpha << 24;
        m_stroke = PEN_STROKE_PARAM();
        m_stroke.color = colour;
        QVMain *core = QVMain::GetMain();
        m_manager = core ? core->m_dummyLayerManager : nullptr;
        m_selection = doc ? static_cast<QVSelectArea *>(doc->GetSelectArea()) : nullptr;
        // SetTarget reads the colour stored just before and sets m_layer and m_copies, on which
        // FillStroke and the loop below depend. It cannot move ahead of the reset of m_stroke.
        SetTarget(m_manager, m_view, layer, m_selection, 1);
        if (m_kind == PenKind::pencil) {
          m_stroke.pressureWidth = 1;
        }
        FillStroke(*param, pref);
        m_stroke.penHead = &m_head;
        m_stroke.targetLayer = layer;
        m_stroke.scratch = m_manager;
        m_stroke.direct = m_target.drawingMode == 0;
        // From here on the stroke carries the decided colour, which is fully opaque on vector
        // layers and below 8 bits; its former alpha lives on in m_target.alpha.
        m_stroke.color = m_target.color;
        m_dirty = UCRect();
        m_changed = UCRect();
        CPageViewRefresh refresh(m_view);
        refresh.BeginMode(1, 0);
        CSnapSymmetry::Get().Update(m_view);
        m_drawing = 1;
        for (int i = 0; i < m_copies && m_pens[i]; ++i) {
          TOOL_EVENT copy = e;
          UCRect straight;
          QVVStroke *line = nullptr;
          // Start returns a line and its rectangle when the press draws a straight line at once.
          // It works on a copy of the event, so each symmetry copy begins from the same input.
          m_pens[i]->Start(copy, m_stroke, i, 1, m_strokeBegin, &straight, &line);
          // Only the scratch layer starts afresh: the layer keeps what lies under the line's rectangle.
          const int scratch = m_target.drawingMode == 2;
          if (line && !straight.IsRectEmpty()) Render(i, straight, scratch, scratch, line, nullptr, nullptr, nullptr);
        }
        // Rectangles are in layer pixels, but the view wants page coordinates.
        if (!m_changed.IsRectEmpty()) refresh.AddRect(m_layer->LayerToPage(m_changed));
        m_changed = UCRect();
        refresh.Flush();
      }
    } catch (...) {
      AbortCleanUp();
    }
  }
  CTool::OnLButtonDown(e);
}

// Feeds the move to each symmetry copy and draws what Track reports. The refresh then covers the
// copies' rectangles united, and m_changed is emptied so the next move refreshes only its own
// pixels.
void CPenToolBase::OnLButtonDrag(const TOOL_EVENT &e) {
  if (m_drawing) {
    try {
      CPageViewRefresh refresh(m_view);
      refresh.BeginMode(1, 0);
      for (int i = 0; i < m_copies && m_pens[i]; ++i) {
        QVVec4Sampling &s = m_pens[i]->GetSampler();
        m_usePreviewAngle = 0;
        if (m_target.drawingMode == 0 && (m_stroke.headFlags & 0x80) && s.GetSampledStroke() &&
            s.GetSampledStroke()->curves.GetHead()) {
          // When the head follows the stroke's direction and is drawn straight into the layer,
          // Render is given the direction of the stroke's first curve, less a quarter turn.
          m_previewAngle = s.GetSampledStroke()->curves.GetHead()->CalcDirection(0) - 90.0f;
          m_usePreviewAngle = 1;
        }
        TOOL_EVENT copy = e;
        UCRect a, b, c;
        if (m_pens[i]->Track(copy, a, b, c, i, 1, 0, nullptr)) Preview(i, a, b, c);
      }
      if (!m_changed.IsRectEmpty()) refresh.AddRect(m_layer->LayerToPage(m_changed));
      m_changed = UCRect();
    } catch (...) {
      AbortCleanUp();
      // After a failure the pixels already drawn are still refreshed and recorded, as AbortCleanUp
      // leaves m_changed and m_dirty alone.
      FinishGesture();
    }
  }
  CTool::OnLButtonDrag(e);
}

void CPenToolBase::OnLButtonUp(const TOOL_EVENT &e) {
  if (m_drawing) {
    try {
      const CAppPreference *pref = prefs();
      const int strength =
          m_kind == PenKind::eraser || !pref ? 0 : std::max(0, static_cast<int>(pref->m_toolFrickerReduction));
      for (int i = 0; i < m_copies && m_pens[i]; ++i) {
        // Flicker reduction is given the last position again, strength + 1 times in all, before
        // Finish closes the stroke: a strength of 2 makes three Track calls. The eraser, or a
        // missing preference object, gives a single one.
        for (int k = 0; k <= strength; ++k) {
          TOOL_EVENT copy = e;
          UCRect a, b, c;
          if (m_pens[i]->Track(copy, a, b, c, i, 0, 0, nullptr)) Preview(i, a, b, c);
        }
        TOOL_EVENT copy = e;
        UCRect a, b;
        if (m_pens[i]->Finish(copy, a, b, i)) Preview(i, a, b, UCRect());
      }
      // In modes 0 and 1 the layer already holds the stroke. In mode 2 it is moved now, before
      // AbortCleanUp clears the samplers and ends the scratch drawing it is read from.
      if (m_target.drawingMode == 2)
        for (int i = 0; i < m_copies && m_pens[i]; ++i) {
          if (m_kind == PenKind::eraser)
            ApplyFootprint(i);
          else if (m_layer->GetLayerType() == 0x80001)
            CommitVector(i);
          else
            Merge(i);
        }
    } catch (...) {
    }
    // Both calls run whether the steps above succeeded or threw, so the tool leaves the drawing
    // state either way.
    AbortCleanUp();
    FinishGesture();
  }
  CTool::OnLButtonUp(e);
}

namespace {
UCRect strokeArea(QVVec4Sampling &s) {
  UCRect r;
  if (QVVStroke *a = s.GetSampledStroke()) r = unite(r, a->bound);
  if (QVVStroke *b = s.GetStraightStroke()) r = unite(r, b->bound);
  return r;
}
UCRect onLayer(const UCRect &px, QVLayer *layer) {
  // Right and bottom are exclusive. On a layer 300 wide, -3 to 20 becomes 0 to 20, and a rectangle
  // wholly outside comes back empty, which the callers take as nothing to do.
  UCRect r(std::max(px.left, 0), std::max(px.top, 0), std::min(px.right, layer->GetWidth()),
           std::min(px.bottom, layer->GetHeight()));
  return r.left < r.right && r.top < r.bottom ? r : UCRect();
}
}  // namespace

// Blends one copy's scratch pixels with the layer over the stroke's area. The result is built in
// the manager's own picture and then copied back over the same rectangle.
void CPenToolBase::Merge(int copy) {
  const UCRect area16 = strokeArea(m_pens[copy]->GetSampler());
  if (area16.IsRectEmpty() || !m_manager) return;
  const UCRect px = onLayer(PenRectToPixels(area16), m_layer);
  if (px.IsRectEmpty()) return;
  UCVOffscreen *base = m_layer->GetOffscreenImage();
  int mode = m_target.mergeMode;
  // Mode 2 matters for the choice of a colourised scratch layer; the merge itself is done as mode
  // 3.
  if (mode == 2) mode = 3;
  // A colourised scratch layer is drawn black; the merge lays the colour itself.
  if (m_target.colorize) m_manager->SetDrawColor(m_target.color);
  m_manager->MergeOffscreen(base, px, mode, copy, m_target.keepAlpha);
  if (UCVOffscreen *merged = m_manager->GetMergedOffscreen())
    base->Copy(px.left, px.top, px.Width(), px.Height(), merged, px.left, px.top, 0);
  m_dirty = unite(m_dirty, px);
  m_changed = unite(m_changed, px);
}

namespace {
// A 1-bit picture of strokes on a line layer's image grid, over px.
UCVOffscreen *NewStrokeMask(QVVectorV4Layer *line, const UCTArray<QVVStroke *> &strokes, const UCRect &px) {
  UCVOffscreen *like = line->GetOffscreenImage();
  QVVec4Draw *draw = line->GetDraw();
  if (!like || !draw) return nullptr;
  UCVOffscreen *mask = UCVOffscreen::CreateOffscreen(1);
  try {
    // The mask takes the scratch picture's size and resolution so that px means the same pixels in
    // both.
    mask->Create(ucGetVirtualMemory(), like->GetWidth(), like->GetHeight(), like->GetResolution());
    draw->Initialize(mask, 1);
    draw->SetDrawColor(0xFF000000u, 255, 0, 0, 0);
    for (int i = 0; i < strokes.GetSize(); ++i) draw->RenderTempLine(px, strokes[i], nullptr, nullptr, nullptr, 0, 0, 0);
    draw->Finalize();
  } catch (...) {
    draw->Finalize();
    // The caller receives the mask only on success and must delete it, so a failure has to free it
    // here.
    UCVOffscreen::DeleteOffscreen(mask);
    throw;
  }
  return mask;
}
}  // namespace

// Turns one copy's strokes into strokes of the vector layer, in a fixed order: copy, cut to the
// selection, join to neighbours, remove what is overlapped, apply, redraw. Each step works on the
// list added as the previous one left it.
void CPenToolBase::CommitVector(int copy) {
  QVVec4Sampling &s = m_pens[copy]->GetSampler();
  const UCRect area16 = strokeArea(s);
  auto *vector = dynamic_cast<QVVectorV4Layer *>(m_layer);
  if (area16.IsRectEmpty() || !vector) return;
  const UCRect px = onLayer(PenRectToPixels(area16), m_layer);
  if (px.IsRectEmpty()) return;
  QVVec4Search *search = vector->GetSearch();
  UCTArray<QVVStroke *> added;
  for (QVVStroke *stroke : {s.GetSampledStroke(), s.GetStraightStroke()})
    if (stroke)
      if (QVVStroke *copy = QVVEC4OPERATION::CopyStroke(stroke, search, nullptr, 0)) added.Add(copy);
  int edited = 0;
  UCRect changed;
  // Only the parts inside the selection stay.
  auto *area = dynamic_cast<CSelectArea *>(qvEffectiveSelection(m_selection));
  if (area && added.GetSize() > 0) {
    QVVec4Cut cut;
    area->SetupVectorIntersect(cut, m_layer);
    UCTArray<QVVStroke *> inside;
    for (int i = 0; i < added.GetSize(); ++i) cut.CutStrokeAtIntersect(added[i], search, nullptr, 1, &inside);
    // The cut pieces replace the whole strokes, so joining and overlap removal see only what lies
    // inside the selection. If nothing does, the list is empty and both steps are skipped.
    added = inside;
    UCRect applied;
    search->ApplyEditStroke(applied, 1, 1);
    changed = unite(changed, applied);
    edited = 1;
  }
  if (added.GetSize() > 0 && m_connectDistance > 0) {
    QVVec4Connect connect;
    UCTArray<QVVStroke *> absorbed;
    for (int i = 0; i < added.GetSize(); ++i) {
      QVVStroke *stroke = added[i];
      bool gone = false;
      for (int k = 0; k < absorbed.GetSize(); ++k) gone = gone || absorbed[k] == stroke;
      // An earlier join in this loop may have absorbed this stroke; it must not be joined again.
      if (gone) continue;
      UCRect joined;
      if (connect.ConnectStroke(search, stroke, m_connectDistance, joined, &absorbed)) {
        edited = 1;
        changed = unite(changed, joined);
        added[i] = stroke;
      }
    }
    // Absorbed strokes are dropped by comparing pointers, without looking into them, so the steps
    // below work only with strokes that still stand.
    UCTArray<QVVStroke *> kept;
    for (int i = 0; i < added.GetSize(); ++i) {
      bool gone = false;
      for (int k = 0; k < absorbed.GetSize(); ++k) gone = gone || absorbed[k] == added[i];
      if (!gone) kept.Add(added[i]);
    }
    added = kept;
  }
  // A straight Shift line never removes what it crosses.
  if (added.GetSize() > 0 && m_removeOverlap && !s.GetStraightStroke()) {
    QVVectorV4Layer *line = m_manager ? m_manager->GetLineLayer(copy) : nullptr;
    UCVOffscreen *scratch = line ? line->GetOffscreenImage() : nullptr;
    // Cut or smoothed strokes no longer match the scratch pixels: the mask is drawn from what was kept.
    UCVOffscreen *own = nullptr;
    if (scratch && (area || m_target.antiAlias)) own = NewStrokeMask(line, added, px);
    // Only a mask made here is deleted when the block ends, by exception or not. The scratch
    // picture belongs to its line layer.
    struct Drop {
      UCVOffscreen *image;
      ~Drop() {
        if (image) UCVOffscreen::DeleteOffscreen(image);
      }
    } drop{own};
    if (UCVOffscreen *mask = own ? own : scratch) {
      QVRasVecIntersect inside;
      inside.SetIntersectAreaByOffscr(mask, m_layer->GetResolution(), &px, nullptr);
      for (QVVStroke *old = vector->GetDataBase()->GetStroke().GetHead(); old; old = old->next) {
        bool isNew = false;
        for (int i = 0; i < added.GetSize(); ++i) isNew = isNew || added[i] == old;
        UCRect meet;
        // The new strokes are in the database too and lie under their own mask, so they must be
        // passed over. The test of bounds, both in sixteenths of a pixel, spares distant strokes
        // the costlier area test.
        if (isNew || !meet.IntersectRect(&old->bound, &area16)) continue;
        if (inside.IsStrokeInArea(old, 0)) {
          search->DeleteStroke(old);
          edited = 1;
        }
      }
    }
  }
  if (edited) {
    UCRect applied;
    search->ApplyEditStroke(applied, 1, 0);
    changed = unite(changed, applied);
  }
  // changed is in sixteenths of a pixel and px in pixels, so it is converted before they are
  // united. The redraw thus also covers joined, cut or removed strokes that reach beyond the new
  // one.
  const UCRect all = onLayer(unite(px, changed.IsRectEmpty() ? UCRect() : PenRectToPixels(changed)), m_layer);
  const int aa = m_target.antiAlias;
  vector->DrawOffscreen(all.IsRectEmpty() ? px : all, &aa);
  m_dirty = unite(m_dirty, px);
  m_changed = unite(m_changed, px);
}

// OnLButtonUp calls this for the eraser kind in drawing mode 2; this body leaves the layer as it
// is.
void CPenToolBase::ApplyFootprint(int) {}

// Ends the drawing state after a normal release as well as after a failure. It clears the samplers
// and ends the scratch drawing, so whatever should reach the layer must have been merged before.
// The change rectangles stay for FinishGesture.
void CPenToolBase::AbortCleanUp() {
  if (m_cursorDraw) m_cursorDraw->Hide();
  for (int i = 0; i < CPenOp::kCopies; ++i)
    if (m_pens[i]) m_pens[i]->GetSampler().Clear();
  if (m_manager) m_manager->EndDraw(1);
  m_drawing = 0;
  if (m_view) ReleaseCapture(m_view);
}

void CPenToolBase::FinishGesture() {
  // Nothing was drawn, so there is no refresh, no history record and no navigator update.
  if (m_changed.IsRectEmpty() && m_dirty.IsRectEmpty()) return;
  if (!m_changed.IsRectEmpty() && m_view && m_layer) {
    const UCRect page = m_layer->LayerToPage(m_changed);
    CPageViewRefresh refresh(m_view);
    refresh.BeginMode(1, 0);
    QVMain *core = QVMain::GetMain();
    // With centre lines shown on a vector layer the refresh is also asked to render the layers.
    if (isVector(m_layer->GetLayerType()) && core && core->m_vectorSetting && core->m_vectorSetting->IsCenterLine())
      refresh.renderLayers = 1;
    refresh.AddRect(page);
  }
  // Must follow the refresh above, which still needs m_changed on its own; the record below then
  // covers the whole stroke.
  m_dirty = unite(m_dirty, m_changed);
  m_changed = UCRect();
  if (m_view && m_layer && !m_dirty.IsRectEmpty())
    CDoItemBitmapLayer::RecordDelayed(m_view, m_layer, m_dirty, GetNameID());
  // The navigator is told once per stroke: all of it, not the piece drawn last.
  if (m_layer && !m_dirty.IsRectEmpty()) RedrawNavigator(m_layer->LayerToPage(m_dirty));
}

void CPenToolBase::GetIconID(CResourceID &out) {
  // The kind's number is used as an index without a check, so a new kind needs an entry here at
  // its own position.
  static constexpr int kIcons[] = {20110, 20112, 20111, 20113};  // by PenKind
  out = CResourceID(kIcons[static_cast<int>(m_kind)], 1);
}
