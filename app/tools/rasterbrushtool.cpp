/*
 * Runs a raster brush from pointer events: the first drag event opens a stroke in m_op, later ones
 * extend it and the release closes it. For the opening, GetOffscreenInfo gathers the target image,
 * selection mask and layer backup, and SetupDrawParam turns the tool's settings into draw
 * parameters. Drawn rectangles are converted to page coordinates and refreshed as they appear,
 * while the undo item and the navigator update wait until EndStroke has the whole changed area.
 * The rest supplies the outline cursor, whose callbacks find the tool through the drawer's user
 * data.
 */
#include "app/tools/rasterbrushtool.h"

#include <algorithm>
#include <cmath>

#include "app/history/doitembitmap.h"
#include "app/shell/appcolorset.h"
#include "app/shell/apppreference.h"
#include "app/shell/baseapp.h"
#include "app/tools/brushcurve.h"
#include "app/tools/brushcursor.h"
#include "app/tools/navigatorredraw.h"
#include "app/tools/penop.h"
#include "app/view/pageview.h"
#include "app/view/pageviewrefresh.h"
#include "app/view/selectarea.h"
#include "common/image/ucvoffscreencache.h"
#include "app/windows/pagedochandler.h"
#include "common/brush/ucpatterndrawparam.h"
#include "common/image/ucvoffscreen.h"
#include "common/window/uccursor.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvselectarea.h"
#include "core/layers/qvlayer.h"
#include "app/tools/toolranges.h"
#include "platform/ulw/ulhooks.h"
#include "platform/win/winmsg.h"

namespace {

CRasterbrushTool *toolOf(CGdiCursorDraw *drawer) { return static_cast<CRasterbrushTool *>(drawer->GetUserData()); }

void fillFromDrawer(BRUSHSIZEINFO *info, CGdiBrushCursorDraw *drawer) {
  CRasterbrushTool *tool = toolOf(drawer);
  if (tool) CRasterbrushTool::FillBrushSize(tool->GetParam(), tool->GetCursorState(), tool->GetViewScale(), *info);
}

int isBrushCursorShape(int, int, CGdiCursorDraw *drawer) {
  CRasterbrushTool *tool = toolOf(drawer);
  return tool && tool->IsBrushCursorShape();
}

void drawBrushCursorCallback(UCGdi *gdi, int x, int y, CGdiCursorDraw *drawer) {
  DrawBrushOutline(gdi, x, y, static_cast<CGdiBrushCursorDraw *>(drawer)->GetDrawInfo());
}

// The view's mask: the page selection's mask layer and image while a selection limits drawing.
QVLayer *maskOf(CPageView *view, UCVOffscreen *&image) {
  // Cleared first so that the early returns do not leave the caller with an old image.
  image = nullptr;
  CPageDocHandler *doc = view ? view->GetDocHandler() : nullptr;
  QVSelectArea *selection = doc ? qvEffectiveSelection(static_cast<QVSelectArea *>(doc->GetSelectArea())) : nullptr;
  if (!selection) return nullptr;
  image = selection->GetOffscreen(0);
  return image ? selection->GetLayer(0) : nullptr;
}

UCVOffscreen *backupOf(CPageView *view, QVLayer *layer) {
  CPageDocHandler *doc = view ? view->GetDocHandler() : nullptr;
  CBitmapLayerBackup *backup = doc ? doc->GetLayerBackup() : nullptr;
  // A backup taken of another layer has the wrong content for this one, so it counts as none.
  if (!backup || backup->GetLayer() != layer) return nullptr;
  UCVOffscreenBackup *image = backup->GetImage();
  return image ? image->GetThisOffscreen() : nullptr;
}

}  // namespace

CRasterbrushTool::CRasterbrushTool(uint32_t id, int32_t nameId) : CTool(id, nameId) {}

CRasterbrushTool::~CRasterbrushTool() { DeleteCachedMask(); }

void CRasterbrushTool::DeleteCachedMask() {
  UCVOffscreen::DeleteOffscreen(m_cachedMask);
  m_cachedMask = nullptr;
}

// A parameter object of another type leaves info untouched. info.length points into the parameter
// object, so the result must not outlive it.
void CRasterbrushTool::FillBrushSize(CToolParam *param, uint32_t cursorState, double viewScale, BRUSHSIZEINFO &info) {
  auto *brush = dynamic_cast<CRasterbrushToolParam *>(param);
  if (!brush) return;
  info.cursorState = static_cast<int32_t>(cursorState);
  // With m_syncViewScale set the zoom is ignored: a size of 30 pixels stays 30 at view scale 2,
  // while without it the size becomes 60.
  const double scale = brush->m_syncViewScale ? 1.0 : viewScale;
  if (brush->m_brushStyle == CRasterbrushToolParam::kStyleAirbrush) {
    info.shapeKind = 0;
    info.viewSize = static_cast<int32_t>(std::lround(brush->m_airbrush.m_spraySize.GetAsPixelD(600.0) * scale));
    info.angle = 0;
    info.aspect = 1.0;
    info.polygonCount = 0;
    info.length = &brush->m_airbrush.m_spraySize;
    info.range = GetToolValueRanges().spraySize;
    info.changeKind = 8;
  } else {
    info.shapeKind = brush->m_shape.m_headType;
    info.viewSize = static_cast<int32_t>(std::lround(brush->m_general.m_size.GetAsPixelD(600.0) * scale));
    info.angle = brush->m_shape.GetOrientationRadians();
    info.aspect = brush->m_shape.m_circleRate / 100.0;
    info.polygonCount = brush->m_shape.m_headType == 2 ? brush->m_shape.m_cornerCount : 0;
    for (int i = 0; i < info.polygonCount && i < 8; ++i) info.polygon[i] = brush->m_shape.m_corners[i];
    info.length = &brush->m_general.m_size;
    info.range = brush->m_sizeRange;
    info.changeKind = 1;
  }
  info.followsZoom = brush->m_syncViewScale;
}

// The function pointer travels as a void pointer; whoever receives it must cast it back to the
// exact signature of fillFromDrawer before calling.
void *CRasterbrushTool::GetBrushSizeAccess() { return reinterpret_cast<void *>(&fillFromDrawer); }

void CRasterbrushTool::Terminate() { DeleteCachedMask(); }

int CRasterbrushTool::Deactivate() {
  DeleteCachedMask();
  return CTool::Deactivate();
}

void CRasterbrushTool::SetCursor(CPageView *view, int x, int y, UCCursor &cursor) {
  // Remembered for the size callback, which is given no view of its own.
  if (view) m_viewScale = view->GetScale();
  CBaseApp *app = GetApp();
  CAppPreference *prefs = app ? app->GetPreferences() : nullptr;
  int32_t type = 0, direction = 0;
  if (prefs) prefs->GetToolCursor(m_info.id, type, direction);
  if (type == 5) return;
  // The tool's own cursor image lies in the resource library; the standard one of the type stands in.
  CTool::SetCursor(view, x, y, cursor);
  if (type != 0) cursor.SetStandardCursor(type);
}

CGdiCursorDraw *CRasterbrushTool::CreateCursorDraw() {
  auto *drawer = new CGdiBrushCursorDraw(nullptr, 0);
  // The drawer holds a bare pointer to this tool, so its callbacks must not run after the tool is
  // destroyed.
  drawer->SetUserData(this);
  drawer->SetShowTest(&isBrushCursorShape);
  drawer->SetDrawRoutine(&drawBrushCursorCallback);
  drawer->SetFillRoutine(&fillFromDrawer);
  return drawer;
}

void CRasterbrushTool::GetOffscreenInfo(UCPatternDraw::PDOFFSCREENINFO &info, CPageView *view, QVLayer *layer) {
  CBaseApp *app = GetApp();
  CAppColorSet *colors = app ? app->GetColorSlots() : nullptr;
  const uint32_t display = colors ? colors->GetCurrentDisplayColor() : 0xFF000000u;
  info.nMethod = DrawMethodFor(display);
  if (!view || !layer) return;
  info.pDst = layer->GetOffscreenImage();
  info.nCacheMethod = 1;
  info.pComposite = backupOf(view, layer);
  info.pCloneSrc = nullptr;
  info.ptCloneOrigin = UCPoint(0, 0);
  info.mask.Initialize();

  UCVOffscreen *maskImage = nullptr;
  QVLayer *maskLayer = maskOf(view, maskImage);
  if (!maskLayer || !info.pDst) {
    DeleteCachedMask();
    return;
  }
  UCVOffscreen *use = maskImage;
  const double target = info.pDst->GetResolution();
  // The selection's mask serves directly when either image has fewer than 8 bits or the
  // resolutions agree. Otherwise a copy at the layer's resolution is made and kept in
  // m_cachedMask; if that fails, the original stays in use.
  if (maskImage->GetBitCount() < 8 || info.pDst->GetBitCount() < 8 || maskImage->GetResolution() == target) {
    DeleteCachedMask();
  } else {
    if (!m_cachedMask || m_cachedMask->GetResolution() != target) {
      DeleteCachedMask();
      m_cachedMask = UCVOffPixelMask::CreateMask(maskImage, target);
    }
    if (m_cachedMask) use = m_cachedMask;
  }
  QVPageDocument *page = view->GetDocument();
  const double pageDpi = page ? page->GetBaseResolution() : target;
  // Offsets are scaled from page to layer resolution: with a 300 dpi page and a 600 dpi layer k is
  // 2, so a mask at x 50 and a layer at x 10 give an offset of 80.
  const double k = pageDpi > 0 ? target / pageDpi : 1.0;
  const UCPoint a = maskLayer->GetRealOffset(), b = layer->GetRealOffset();
  UCVOffPixelMask::MaskInfo mask;
  mask.m_pImage = use;
  mask.m_nKind = info.pDst->GetBitCount() < 8 ? 1 : 0;
  mask.m_nReserved = UCVOffscreen::ccrNotTransmit32Bit;
  mask.m_ptOffset = UCPoint(static_cast<int>((a.x - b.x) * k), static_cast<int>((a.y - b.y) * k));
  info.mask.SetMaskInfo(0, mask);
}

void CRasterbrushTool::SetupDrawParam(UCPatternDrawParam &draw, CPageView *view, QVLayer *layer) {
  if (auto *brush = dynamic_cast<CBrushToolParam *>(m_param)) brush->FillDrawParam(draw, view, layer);
}

// Only the top byte counts: 0xFF000000 gives 0, while a color whose top byte is zero gives 3.
int CRasterbrushTool::DrawMethodFor(uint32_t displayColor) { return (displayColor >> 24) == 0 ? 3 : 0; }

// Scaling the first pressure, for example 128 to 0.5, changes the caller's packet. The handlers
// therefore work on a copy of their event, and the base handler then sees the corrected value.
RASTERBRUSH_POINT CRasterbrushTool::MakePoint(TOOL_EVENT &e, int first) {
  // Some devices report the first packet in steps of 1/256.
  if (first && e.packet.pressure >= 1.0) e.packet.pressure /= 256.0;
  RASTERBRUSH_POINT p;
  p.point.x = e.page.x;
  p.point.y = e.page.y;
  p.point.pressure = static_cast<float>(MapPressure(e.packet));
  p.point.azimuth = static_cast<float>(e.packet.tiltDirection);
  p.point.tilt = static_cast<float>(MapTilt(e.packet));
  p.point.rotation = static_cast<float>(e.packet.rotation);
  p.device = e.packet.pointerKind == QVD_POINTER_PEN ? 1 : 0;
  return p;
}

// A press during an open stroke only ends that stroke and skips the base class's press handling; a
// later drag then begins a new one.
void CRasterbrushTool::OnLButtonDown(const TOOL_EVENT &e) {
  if (m_op.IsActive()) {
    // The release of the open stroke was lost.
    OnLButtonUp(e);
    return;
  }
  if (e.view) e.view->SetCapture(nullptr);
  CTool::OnLButtonDown(e);
}

void CRasterbrushTool::OnLButtonDrag(const TOOL_EVENT &event) {
  TOOL_EVENT e = event;
  CPageView *view = e.view;
  // The stroke opens on a drag event, not in the press handler above. If Begin refuses, the
  // operation stays inactive and the next drag tries again.
  if (!m_op.IsActive()) {
    QVLayer *layer = view ? view->GetCurrentLayer() : nullptr;
    CPenOp *pen = GetPenOp(0);
    // The layer of the last stroke of any tool that keeps its end in the first pen operation.
    QVLayer *previous = pen ? pen->GetLastLayer() : nullptr;
    const RASTERBRUSH_POINT p = MakePoint(e, 1);
    if (layer) {
      // Snap and target must be set before Begin, which asks the snap for its mode and compares
      // the layer's image with info.pDst.
      m_op.SetSnap(GetSharedSnap());
      m_op.SetTarget(layer, view);
      UCPatternDraw::PDOFFSCREENINFO info;
      GetOffscreenInfo(info, view, layer);
      UCPatternDrawParam draw;
      SetupDrawParam(draw, view, layer);
      // Opaque drawing with no mask, or with one below 8 bits, goes without the layer backup
      // unless the method is 4 or 5. The test follows SetupDrawParam because IsOpaque is asked of
      // the filled parameters.
      const int method = info.nMethod;
      if (draw.IsOpaque() && (!info.mask.IsEnableMask() || info.mask.GetMaskInfo(0).m_pImage->GetBitCount() < 8) &&
          method != 4 && method != 5)
        info.pComposite = nullptr;
      RASTERBRUSH_POINT start;
      const RASTERBRUSH_POINT *line = nullptr;
      // Shift joins the new stroke to the last recorded end by a line, but only when that end was
      // made on this same layer.
      if (pen && ulGetKeyState(VK_SHIFT) && previous == layer) {
        start.point.x = pen->m_lastEnd.x;
        start.point.y = pen->m_lastEnd.y;
        start.point.pressure = 1.0f;
        line = &start;
      }
      UCRect drawn;
      if (m_op.Begin(info, draw, p, line, drawn) && !drawn.IsRectEmpty()) {
        CPageViewRefresh refresh(view);
        refresh.BeginMode(1, 0);
        refresh.AddRect(layer->LayerToPage(drawn));
        refresh.Flush();
      }
    }
  } else {
    const RASTERBRUSH_POINT p = MakePoint(e, 0);
    UCRect drawn;
    if (m_op.Continue(p, drawn)) {
      CPageViewRefresh refresh(view);
      refresh.BeginMode(1, 0);
      refresh.AddRect(m_op.GetLayer()->LayerToPage(drawn));
      refresh.Flush();
    }
  }
  CTool::OnLButtonDrag(e);
}

void CRasterbrushTool::EndStroke(TOOL_EVENT &e) {
  // Taken from the operation and not from the event, because the stroke belongs to the layer and
  // view it was opened on.
  QVLayer *layer = m_op.GetLayer();
  CPageView *view = m_op.GetView();
  const RASTERBRUSH_POINT p = MakePoint(e, 0);
  UCRect drawn;
  // End must precede the reads below: it feeds the last point and sets the changed rectangle.
  m_op.End(p, drawn);
  if (!drawn.IsRectEmpty() && view) {
    CPageViewRefresh refresh(view);
    refresh.BeginMode(1, 0);
    refresh.AddRect(layer->LayerToPage(drawn));
    refresh.Flush();
  }
  if (CPenOp *pen = GetPenOp(0)) {
    const RASTERBRUSH_POINT &last = m_op.GetPreviousPoint();
    pen->SetLastEnd(layer, UCPointD(last.point.x, last.point.y), last.point.rotation, last.point.pressure,
                    last.point.tilt);
  }
  UCRect changed;
  m_op.GetChangedRect(changed);
  // One undo item covers the whole stroke; a stroke that changed nothing records none.
  if (!changed.IsRectEmpty() && view && layer) {
    CDoItemBitmapLayer::Record(view, layer, changed, GetNameID());
    RedrawNavigator(layer->LayerToPage(changed));
  }
}

void CRasterbrushTool::OnLButtonUp(const TOOL_EVENT &event) {
  TOOL_EVENT e = event;
  if (m_op.IsActive()) {
    try {
      EndStroke(e);
    } catch (...) {
      // An exception skips the normal release below, so the capture is given back here before the
      // exception travels on.
      if (e.view) ReleaseCapture(e.view);
      throw;
    }
  }
  if (e.view) ReleaseCapture(e.view);
  CTool::OnLButtonUp(e);
}

// ---- the custom brush

CCustombrushTool::CCustombrushTool() : CRasterbrushTool(ToolFourCC("CSBR"), 6017) {}

int CCustombrushTool::GetHintText(UCString &text) {
  AppendKeyHint(text, 1, 6024);
  AppendKeyHint(text, 3, 6420);
  AppendKeyHint(text, 5, 6430);
  return 1;
}

void CCustombrushTool::GetOffscreenInfo(UCPatternDraw::PDOFFSCREENINFO &info, CPageView *view, QVLayer *layer) {
  CRasterbrushTool::GetOffscreenInfo(info, view, layer);
  auto *brush = dynamic_cast<CBrushToolParam *>(m_param);
  // A head pattern drops the layer backup that the base class may have put in.
  if (brush && brush->m_shape.GetHeadPattern()) info.pComposite = nullptr;
}
