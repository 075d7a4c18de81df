/*
 * Lets the user mark an area with a brush, lasso, polygon or rectangle, draws it as a mask on a
 * scratch layer and passes that mask to ApplyFilter. The first press calls SetTarget, which picks
 * the mode, the shape helper, the scratch layer and the selection limit; drags extend the area,
 * and a release or a closed polygon ends in Apply. m_active marks a gesture in progress and, for a
 * polygon, stays set between clicks. m_changed gathers the drawn area in layer pixels and bounds
 * both masking and refresh. Apply also serves as the way out for dropped gestures, so scratch
 * drawing, capture and flags are cleared in one place.
 */
#include "app/tools/filtertool.h"

#include <algorithm>
#include <cmath>

#include "app/shell/apppreference.h"
#include "app/shell/baseapp.h"
#include "app/tools/brushcursor.h"
#include "app/tools/navigatorredraw.h"
#include "app/tools/shapegesture.h"
#include "app/tools/toolranges.h"
#include "app/tools/toolvalues.h"
#include "app/view/pageview.h"
#include "app/view/pageviewrefresh.h"
#include "app/view/selectarea.h"
#include "app/windows/pagedochandler.h"
#include "common/base/ucalert.h"
#include "common/image/ucvoffscreen.h"
#include "common/pref/ucpreferencefile.h"
#include "common/window/uccursor.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvselectarea.h"
#include "core/documents/qvvectorsetting.h"
#include "core/layers/qvdummylayermanager.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/qvvectorv4layer.h"
#include "core/vector/qvvec4draw.h"
#include "core/vector/qvvec4sampling.h"
#include "platform/ulw/ulhooks.h"
#include "platform/win/winmsg.h"

namespace {

const TOOLVALUERANGES &R() { return GetToolValueRanges(); }

CAppPreference *prefs() {
  CBaseApp *app = GetApp();
  return app ? app->GetPreferences() : nullptr;
}

// Empty rectangles are left out rather than merged: taking minimums with an empty (0, 0, 0, 0)
// would stretch (50, 60, 70, 80) to the origin.
UCRect unite(const UCRect &a, const UCRect &b) {
  if (a.IsRectEmpty()) return b;
  if (b.IsRectEmpty()) return a;
  return UCRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom));
}

// An unknown kind falls back to the brush. The tool tells strokes from shapes by m_mode <=
// kModeBrushTurned, so the two brush modes must stay numbered below the others.
int modeOf(int32_t kind) {
  switch (kind) {
    case CFilterToolParam::kBrushTurned: return CFilterTool::kModeBrushTurned;
    case CFilterToolParam::kLasso: return CFilterTool::kModeLasso;
    case CFilterToolParam::kPolygon: return CFilterTool::kModePolygon;
    case CFilterToolParam::kRectangle: return CFilterTool::kModeRectangle;
    default: return CFilterTool::kModeBrush;
  }
}

// Relies on CreateCursorDraw having stored the tool as user data; the cast itself checks nothing.
CFilterTool *toolOf(CGdiCursorDraw *drawer) { return static_cast<CFilterTool *>(drawer->GetUserData()); }

void fillFromDrawer(BRUSHSIZEINFO *info, CGdiBrushCursorDraw *drawer) {
  if (CFilterTool *tool = toolOf(drawer)) CFilterTool::FillBrushSize(tool, *info);
}

int isBrushCursorShape(int, int, CGdiCursorDraw *drawer) {
  CFilterTool *tool = toolOf(drawer);
  return tool && tool->GetMode() <= CFilterTool::kModeBrushTurned && tool->IsBrushCursorShape();
}

// The downcast holds because CreateCursorDraw installs this routine on a CGdiBrushCursorDraw.
void drawBrushCursorCallback(UCGdi *gdi, int x, int y, CGdiCursorDraw *drawer) {
  DrawBrushOutline(gdi, x, y, static_cast<CGdiBrushCursorDraw *>(drawer)->GetDrawInfo());
}

// Turns sixteenths of a pixel into whole pixels with a margin. A span from 40 to 100 covers pixels
// 2 to 6 and becomes 1 to 8: the right side gets one extra for the part lost in the division and
// one for the margin, as it is exclusive.
UCRect pixelsOf16(const UCRect &r) {
  return UCRect(r.left / 16 - 1, r.top / 16 - 1, r.right / 16 + 2, r.bottom / 16 + 2);
}

}  // namespace

// ---- the area part

CFilterToolParam::CFilterToolParam() { SetDefault(); }

// Load and CorrectWrongValue both trust this list, so a kind missing here is turned back into
// kBrush.
int CFilterToolParam::IsAreaKind(int32_t kind) {
  return kind == kBrush || kind == kBrushTurned || kind == kLasso || kind == kPolygon || kind == kRectangle;
}

void CFilterToolParam::SetDefault() {
  m_areaKind = kBrush;
  m_effectPressure = 1;
  m_syncViewScale = 0;
  R().effectSize.GetPrefUnitLengthDef(m_effectSize, 600);
}

int CFilterToolParam::DoCommand(PARAM_COMMAND &command) {
  // The two ids step the same length and differ only in the flag given to StepLength; other ids
  // leave command untouched.
  if (command.id != 46220 && command.id != 46221) return 0;
  command.changeKind = 1;
  return StepLength(m_effectSize, R().effectSize, command.id == 46221);
}

int CFilterToolParam::CorrectWrongValue() {
  int n = 0;
  if (!IsAreaKind(m_areaKind)) {
    m_areaKind = kBrush;
    n = 1;
  }
  // Joining with |= runs every check whatever the earlier ones answered; a chain of || would stop
  // at the first correction.
  n |= CorrectBool(m_effectPressure);
  n |= CorrectBool(m_syncViewScale);
  n |= R().effectSize.CorrectWrongValue(m_effectSize, 0);
  return n;
}

int CFilterToolParam::Load(UCPreferenceFile &file) {
  try {
    // A missing key and a stored kind that is not in the list are treated alike, so a damaged
    // setting cannot select an unknown mode.
    if (!file.GetPreferenceFile("BrushHeadType", m_areaKind) || !IsAreaKind(m_areaKind)) m_areaKind = kBrush;
    if (!file.GetPreferenceFile("SyncViewScale", m_syncViewScale)) m_syncViewScale = 0;
    ReadLengthInRange(file, "EffectSize", m_effectSize, R().effectSize);
    if (!file.GetPreferenceFile("EffectPressure", m_effectPressure)) m_effectPressure = 1;
  } catch (...) {
    // Values read before the exception stay in place; the answer 0 tells the caller that the rest
    // were not loaded.
    return 0;
  }
  return 1;
}

void CFilterToolParam::Save(UCPreferenceFile &file) {
  try {
    // The key names must match those in Load, or the setting returns to its default at the next
    // start.
    file.SetPreferenceFile("BrushHeadType", m_areaKind);
    file.SetPreferenceFile("SyncViewScale", m_syncViewScale);
    WriteLength(file, "EffectSize", m_effectSize);
    file.SetPreferenceFile("EffectPressure", m_effectPressure);
  } catch (...) {
  }
}

void CFilterToolParam::CopyFrom(const CCommonParamBase &other) {
  // A parameter of another type is ignored, and this one keeps its values.
  const auto *o = dynamic_cast<const CFilterToolParam *>(&other);
  if (!o) return;
  m_flags = o->m_flags;
  m_areaKind = o->m_areaKind;
  m_effectPressure = o->m_effectPressure;
  m_syncViewScale = o->m_syncViewScale;
  m_effectSize = o->m_effectSize;
}

// ---- the tool

CFilterTool::CFilterTool(uint32_t id, int32_t nameId) : CTool(id, nameId) {}

CFilterTool::~CFilterTool() = default;

int CFilterTool::GetHintText(UCString &text) {
  AppendKeyHint(text, 2, 6411);
  AppendKeyHint(text, 5, 6432);
  return 1;
}

int CFilterTool::AllowsBrushResize() {
  CFilterToolParam *p = GetFilterParam();
  return p && (p->m_areaKind == CFilterToolParam::kBrush || p->m_areaKind == CFilterToolParam::kBrushTurned);
}

void CFilterTool::FillBrushSize(CFilterTool *tool, BRUSHSIZEINFO &info) {
  CFilterToolParam *p = tool ? tool->GetFilterParam() : nullptr;
  if (!p) return;
  info.cursorState = static_cast<int32_t>(tool->GetCursorState());
  info.shapeKind = 0;
  const double pixels = p->m_effectSize.GetAsPixelD(600.0);
  const double scale = tool->GetViewScale() > 0 ? tool->GetViewScale() : 1.0;
  // A synchronised size is already meant in screen pixels; otherwise it grows with the view. A
  // size of 40 at scale 0.5 shows as 20, or as 40 when synchronised.
  info.viewSize = static_cast<int32_t>(std::lround(p->m_syncViewScale ? pixels : pixels * scale));
  info.angle = 0;
  info.aspect = 1.0;
  info.polygonCount = 0;
  // Hands out the address of the setting itself, not a copy, so info must not outlive the
  // parameter.
  info.length = &p->m_effectSize;
  info.range = R().effectSize;
  info.followsZoom = p->m_syncViewScale;
  info.changeKind = 1;
}

// The function travels as an untyped pointer, so whoever calls it must cast it back to exactly the
// signature of fillFromDrawer.
void *CFilterTool::GetBrushSizeAccess() { return reinterpret_cast<void *>(&fillFromDrawer); }

void CFilterTool::Initialize() { m_pen = GetPenOp(0); }

int CFilterTool::IsIdle() {
  if (m_active) return 0;
  // Points of an open polygon count as work in progress even when no gesture is active.
  if (m_mode == kModePolygon && m_polygon && m_polygon->GetPointCount() > 0) return 0;
  return 1;
}

void CFilterTool::SetTarget(QVDummyLayerManager *scratch, CPageView *view, QVLayer *layer, QVSelectArea *selection,
                            int flag) {
  CFilterToolParam *p = GetFilterParam();
  m_mode = modeOf(p ? p->m_areaKind : 0);
  if (m_mode == kModeRectangle) {
    // A helper left from the previous gesture is reused; switching to a mode that does not need it
    // frees it.
    if (!m_rectangle) m_rectangle = std::make_unique<CShapeFaceOp>();
    m_rectangle->fromCentre = 0;
  } else {
    m_rectangle.reset();
  }
  if (m_mode == kModePolygon || m_mode == kModeLasso) {
    if (!m_polygon) m_polygon = std::make_unique<CShapeLineOp>();
  } else {
    m_polygon.reset();
  }
  auto *area = dynamic_cast<CSelectArea *>(selection);
  // A selection that is not a CSelectArea has no state to ask for, so 3 stands for an effective
  // one and 0 for none.
  const uint32_t state = area ? area->GetState() : (qvEffectiveSelection(selection) ? 3 : 0);
  // States 0 and 1 put no limit on the filter; other states restrict it to the selection's mask.
  m_limited = selection && state != 0 && state != 1;
  m_manager = scratch;
  // Cleared before the early return, so a failed setup cannot leave the previous gesture's layer
  // in use.
  m_scratch = nullptr;
  if (!scratch || !layer) return;
  const int brush = m_mode <= kModeBrushTurned;
  scratch->SetCurrentLayer(layer, 1, 1, brush, flag);
  QVVectorV4Layer *line = scratch->GetLineLayer(0);
  m_scratch = line;
  scratch->SetDrawColor(0xFF00FF00u);
  scratch->SetShowLine(1);
  if (line) line->SetRenderSettings(line->GetRenderColorize(), line->GetRenderMainColor(), line->GetRenderSubColor(), 128);
  UCRect bounds;
  UCVOffscreen *mask = m_limited ? selection->GetOffscreen(0) : nullptr;
  if (mask && selection->GetRect(bounds, 0)) {
    UCPoint origin;
    selection->GetOffset(origin);
    UCPoint at = origin - layer->GetRealOffset();
    QVPageDocument *page = view ? view->GetDocument() : nullptr;
    const double pageDpi = page ? page->GetBaseResolution() : layer->GetResolution();
    if (pageDpi > 0) {
      // Converts the distance from page to layer resolution: a layer at 300 on a page at 600 gives
      // k = 0.5, and a distance of 40 becomes 20. The test above keeps a page resolution of 0 out
      // of the division.
      const double k = layer->GetResolution() / pageDpi;
      at = UCPoint(static_cast<int>(at.x * k), static_cast<int>(at.y * k));
    }
    scratch->SetSelectArea(mask, at, bounds);
  } else {
    scratch->UnsetSelectArea();
    // Without a mask or its rectangle there is nothing to limit by; clearing the flag keeps Apply
    // from masking with a selection that was never set.
    m_limited = 0;
  }
}

UCPoint CFilterTool::PolygonWindowPoint(CPageView *view, const UCPoint &page) const {
  UCPoint w = page;
  if (view) view->PageToWindowPoint(w, page.x, page.y);
  return w;
}

// Redraws the part of the stroke inside rect16, given in sixteenths of a layer pixel, and
// refreshes only that part of the view.
void CFilterTool::RenderBrush(const UCRect &rect16) {
  if (rect16.IsRectEmpty() || !m_scratch || !m_pen) return;
  auto *line = dynamic_cast<QVVectorV4Layer *>(m_scratch);
  QVVec4Draw *draw = line ? line->GetDraw() : nullptr;
  UCVOffscreen *image = m_scratch->GetOffscreenImage();
  if (!draw || !image) return;
  QVVec4Sampling &s = m_pen->GetSampler();
  draw->Initialize(image, 1);
  draw->SetDrawColor(0xFF000000u, 255, 0, 0, 0);
  // Initialize must be paired with Finalize even when rendering throws, so the handler finalizes
  // before passing the exception on.
  try {
    draw->RenderTempLine(pixelsOf16(rect16), s.GetSampledStroke(), s.GetConnectStroke(), s.GetPreSampleStroke(),
                         s.GetStraightStroke(), 0, 0, 0);
  } catch (...) {
    draw->Finalize();
    throw;
  }
  draw->Finalize();
  const UCRect px = pixelsOf16(rect16);
  // Grows with every rendered piece, because Apply later needs the extent of the whole stroke.
  m_changed = unite(m_changed, px);
  if (m_view && m_layer) {
    CPageViewRefresh refresh(m_view);
    refresh.BeginMode(1, 0);
    refresh.AddRect(m_layer->LayerToPage(px));
  }
}

// Handles three situations: a press with no gesture starts one, a press during a stroke, lasso or
// rectangle drops it, and a press during a polygon adds a point or closes the shape.
void CFilterTool::OnLButtonDown(const TOOL_EVENT &event) {
  TOOL_EVENT e = event;
  CPageView *view = e.view;
  if (!m_active) {
    QVLayer *layer = view ? view->GetCurrentLayer() : nullptr;
    CFilterToolParam *p = GetFilterParam();
    if (layer && p) {
      m_view = view;
      m_layer = layer;
      m_color = e.color;
      CPageDocHandler *doc = view->GetDocHandler();
      QVMain *core = QVMain::GetMain();
      QVSelectArea *selection = doc ? static_cast<QVSelectArea *>(doc->GetSelectArea()) : nullptr;
      // Has to come before the mode is tested, since it sets m_mode and creates the shape helper
      // that the branches below use without a null check.
      SetTarget(core ? core->m_dummyLayerManager : nullptr, view, layer, selection, 1);
      m_changed.SetRectEmpty();
      UCPoint at = e.page;
      if (m_mode <= kModeBrushTurned) {
        // Leaves m_active at 0, so the drags and the release that follow do nothing here.
        if (!m_pen || !m_manager) return;
        m_head = PEN_HEAD_STRUCT{};
        m_head.ratio = 1.0f;
        m_head.kind = m_mode == kModeBrushTurned ? 1 : 0;
        if (m_mode == kModeBrushTurned) {
          // The head turns against the view's rotation, and a negative angle is wrapped: a
          // rotation of 30 gives -30 and then 330.
          float angle = -static_cast<float>(view->GetRotate());
          if (angle < 0) angle += 360.0f;
          m_head.angle = angle;
        }
        const double scale = view->GetScale() > 0 ? view->GetScale() : 1.0;
        // The radius is half the size in sixteenths of a layer pixel: 100 pixels make 1600, hence
        // 800. A synchronised size is then divided by the view scale to keep its size on screen,
        // so at scale 2 it becomes 400.
        double half = p->m_effectSize.GetAsPixelD(layer->GetResolution() * 16) * 0.5;
        if (p->m_syncViewScale) half /= scale;
        const CAppPreference *pref = prefs();
        m_stroke = PEN_STROKE_PARAM();
        m_stroke.targetLayer = layer;
        m_stroke.scratch = m_manager;
        m_stroke.direct = 1;
        // The stroke stores the address of m_head; as both are members, the head outlives this
        // call along with the stroke.
        m_stroke.penHead = &m_head;
        m_stroke.radius = static_cast<float>(half);
        m_stroke.color = UCVOffscreen::ccrTransmit32Bit;
        if (p->m_effectPressure) {
          m_stroke.headFlags = 2u | ((pref && pref->m_toolScratchy) ? 0u : 0x800u);
          m_stroke.pressureWidth = 1;
        } else {
          m_stroke.headFlags = 1u;
        }
        UCRect straight;
        QVVStroke *lineStroke = nullptr;
        m_pen->Start(e, m_stroke, 0, 0, 1, &straight, &lineStroke);
      } else if (m_mode == kModeRectangle) {
        m_rectangle->Reset();
        m_rectangle->Begin(view, at, 1, layer, 0, 0);
      } else {
        m_polygon->Reset();
        m_polygon->Begin(view, at, 1, layer, 0, 0);
        m_polygon->AddPoint(at, 0);
        m_lastWindow = e.window;
      }
      view->SetCapture(nullptr);
      m_changed.SetRectEmpty();
      m_active = 1;
    }
  } else if (m_mode != kModePolygon) {
    Drop(view);
  } else if (m_panning) {
    // While panning, a press adds no point and only restarts the distance the next drag measures.
    m_lastWindow = e.window;
  } else if (m_polygon && m_polygon->IsCollecting()) {
    const UCPoint w = PolygonWindowPoint(view, e.page);
    m_polygon->DrawRubberBand(view, w.x, w.y, 0);
    UCPoint first;
    // A click on the starting point closes the shape; a click elsewhere adds a corner.
    if (m_polygon->HitFirstPoint(first, view, e.page)) {
      ClosePolygon(view, first);
    } else {
      UCPoint at = e.page;
      m_polygon->AddPoint(at, 0);
    }
  } else {
    m_active = 0;
  }
  CTool::OnLButtonDown(event);
}

void CFilterTool::OnLButtonDrag(const TOOL_EVENT &event) {
  TOOL_EVENT e = event;
  CPageView *view = e.view;
  // A gesture belongs to the view it began in, so events from another view are passed over.
  if (m_active && view && view == m_view) {
    if (m_mode <= kModeBrushTurned) {
      UCRect a, b, c;
      // Track reports up to three changed areas; they are joined so that the stroke is rendered
      // once per event.
      if (m_pen && m_pen->Track(e, a, b, c, 0, 1, 0, nullptr)) RenderBrush(unite(unite(a, b), c));
    } else if (m_mode == kModeRectangle) {
      UCPoint at = e.page;
      m_rectangle->SetEndPoint(at, view);
      const UCPoint w = PolygonWindowPoint(view, at);
      m_rectangle->DrawRubberBand(view, w.x, w.y, 0);
      UCPoint start;
      m_rectangle->GetStartInWindow(start, view);
      ShowNavigatorLine(start, w);
      UpdateNavigatorInfo(&start, &w);
    } else if (m_mode == kModePolygon) {
      if (!m_panning) {
        UCPoint moved;
        // A scroll moves the page under the feedback, so the fixed segments have to be drawn again
        // before the rubber band.
        if (AutoScroll(moved, view, &e.window)) m_polygon->Redraw(view);
        const UCPoint w = PolygonWindowPoint(view, e.page);
        m_polygon->DrawRubberBand(view, w.x, w.y, 0);
        FollowInNavigator(view, e.page);
      } else if (e.window.x != m_lastWindow.x || e.window.y != m_lastWindow.y) {
        // Last position minus current one: moving the pointer 10 to the right scrolls by -10, so
        // the page follows the hand.
        view->ScrollBy(m_lastWindow.x - e.window.x, m_lastWindow.y - e.window.y, 1, 1);
        m_lastWindow = e.window;
        m_polygon->Redraw(view);
      }
    } else {
      UCPoint at = e.page;
      const UCPoint w = PolygonWindowPoint(view, at);
      m_polygon->DrawRubberBand(view, w.x, w.y, 0);
      // The lasso takes a point from every drag event, which is what makes its outline freehand.
      m_polygon->AddPoint(at, 0);
    }
  }
  CTool::OnLButtonDrag(event);
}

void CFilterTool::OnLButtonUp(const TOOL_EVENT &event) {
  TOOL_EVENT e = event;
  CPageView *view = e.view;
  if (m_active && view && view == m_view) {
    if (m_mode <= kModeBrushTurned) {
      UCRect a, b;
      const int ok = m_pen ? m_pen->Finish(e, a, b, 0) : 0;
      if (ok) RenderBrush(unite(a, b));
      // A failed stroke still goes through Apply, with 0, so that the scratch drawing and the
      // capture are ended.
      Apply(view, ok ? 1 : 0);
    } else if (m_mode == kModeRectangle) {
      UCPoint at = e.page;
      m_rectangle->SetEndPoint(at, view);
      m_rectangle->DrawRubberBand(view, 0, 0, 1);
      UCRect r;
      const int ok = m_scratch ? m_rectangle->FillMask(view, m_scratch, r) : 0;
      if (ok) m_changed = unite(m_changed, r);
      Apply(view, ok);
    } else if (m_mode == kModePolygon) {
      // The polygon stays open: more clicks follow.
    } else {
      UCPoint at = e.page;
      // The release point is the last corner of the lasso, so it must be added before the mask is
      // filled.
      m_polygon->AddPoint(at, 0);
      m_polygon->DrawRubberBand(view, 0, 0, 1);
      UCRect r;
      const int ok = m_scratch ? m_polygon->FillPolygonMask(view, m_scratch, r) : 0;
      if (ok) m_changed = unite(m_changed, r);
      Apply(view, ok);
    }
  }
  CTool::OnLButtonUp(event);
}

void CFilterTool::ClosePolygon(CPageView *view, const UCPoint &page) {
  if (!m_polygon) return;
  UCPoint first;
  // When the shape is closed on its starting point, that point is not added again; a close by
  // double click or Enter elsewhere makes the pointer position the last corner.
  if (!m_polygon->HitFirstPoint(first, view, page)) {
    UCPoint at = page;
    m_polygon->AddPoint(at, 0);
  }
  m_polygon->DrawHoverMark(view, 0);
  m_polygon->DrawRubberBand(view, 0, 0, 1);
  UCRect r;
  const int ok = m_scratch ? m_polygon->FillPolygonMask(view, m_scratch, r) : 0;
  if (ok) m_changed = unite(m_changed, r);
  // The fixed segments are feedback too: drawing them once more removes them.
  m_polygon->Redraw(view);
  Apply(view, ok);
  // Comes after Apply and drops the points, which IsIdle would otherwise go on counting as an open
  // polygon.
  m_polygon->Reset();
}

void CFilterTool::StepBack(CPageView *view, const UCPoint &window) {
  if (!m_polygon) return;
  if (m_polygon->IsCollecting()) {
    // When no point can be taken back, the step drops the whole polygon.
    if (!m_polygon->RemoveLastPoint(view, window.x, window.y)) {
      Drop(view);
      m_polygon->Reset();
    }
  } else {
    m_active = 0;
  }
}

void CFilterTool::OnDoubleClick(const TOOL_EVENT &e) {
  if (m_mode == kModePolygon && m_active && m_polygon && m_polygon->IsCollecting()) ClosePolygon(e.view, e.page);
}

void CFilterTool::OnRButtonUp(const TOOL_EVENT &e) {
  if (m_mode == kModePolygon && m_active) StepBack(e.view, e.window);
}

void CFilterTool::OnPointerMove(const TOOL_EVENT &e) {
  CTool::OnPointerMove(e);
  if (m_mode != kModePolygon || !m_active || !m_polygon || !m_polygon->IsCollecting()) return;
  CPageView *view = e.view;
  // Asks for the key's state as well as relying on OnKeyDown, and keeps a flag already set; only
  // OnKeyUp or the end of the gesture clears it.
  m_panning = ulGetKeyState(VK_SPACE) ? 1 : m_panning;
  if (m_panning) return;
  UCPoint moved;
  UCPoint where = e.window;
  if (AutoScroll(moved, view, &where)) m_polygon->Redraw(view);
  const UCPoint w = PolygonWindowPoint(view, e.page);
  m_polygon->DrawRubberBand(view, w.x, w.y, 0);
  UCPoint first;
  m_polygon->DrawHoverMark(view, m_polygon->HitFirstPoint(first, view, e.page));
  FollowInNavigator(view, e.page);
}

void CFilterTool::FollowInNavigator(CPageView *view, const UCPoint &page) {
  const int n = m_polygon ? m_polygon->GetPointCount() : 0;
  // The line starts at the last placed point. With no point yet, both ends are the pointer
  // position.
  const UCPoint last = n ? UCPoint(m_polygon->GetPoint(n - 1).x, m_polygon->GetPoint(n - 1).y) : page;
  ShowNavigatorLine(PolygonWindowPoint(view, last), PolygonWindowPoint(view, page));
}

void CFilterTool::OnKeyDown(const TOOL_EVENT &e) {
  CTool::OnKeyDown(e);
  if (m_mode != kModePolygon || !m_active || !m_polygon || !m_polygon->IsCollecting()) return;
  switch (e.key) {
    case VK_BACK:
    case VK_ESCAPE: StepBack(e.view, e.window); break;
    case VK_RETURN: ClosePolygon(e.view, e.page); break;
    case VK_SPACE:
      m_panning = 1;
      // Sets the starting point of the pan; without it the first drag would scroll by the distance
      // from an older position.
      m_lastWindow = e.window;
      break;
    default: break;
  }
}

void CFilterTool::OnKeyUp(const TOOL_EVENT &e) {
  CTool::OnKeyUp(e);
  if (e.key == VK_SPACE) m_panning = 0;
}

int CFilterTool::DoCommand(uint32_t id) {
  CPageView *view = m_polygon ? m_polygon->GetView() : nullptr;
  // While the polygon has a view, the two zoom commands are handled here, so the feedback can be
  // drawn again in the same step.
  if (m_polygon && view && (id == 40802 || id == 40803)) {
    view->ZoomStep(id == 40802, nullptr);
    m_viewChanged = 1;
    // The feedback drawn at the old scale went with the redraw: draw it again at the new one.
    if (m_polygon->IsDrawn()) {
      m_polygon->DrawRubberBand(view, 0, 0, 1);
    }
    m_polygon->Redraw(view);
    // Cleared so that a later OnViewChanged does not draw the segments a second time, which would
    // remove them.
    m_viewChanged = 0;
    return 0;
  }
  return CTool::DoCommand(id);
}

void CFilterTool::OnWheel(const TOOL_EVENT &e) {
  // For wheel events the colour field is read as a signed amount, and 0 means no movement.
  if (!m_polygon || !e.view || static_cast<int32_t>(e.color) == 0) return;
  PassWheelToView(e);
  m_viewChanged = 1;
}

void CFilterTool::OnViewChanged(const TOOL_EVENT &e) {
  // Acts once after a wheel step; other view changes leave the feedback alone, since an extra
  // redraw would erase it.
  if (!m_viewChanged || !m_polygon) return;
  m_lastWindow = e.window;
  m_polygon->Redraw(e.view);
  UCPoint first;
  m_polygon->DrawHoverMark(e.view, m_polygon->HitFirstPoint(first, e.view, e.page));
  m_viewChanged = 0;
}

void CFilterTool::Drop(CPageView *view) { Apply(view, 0); }

// Ends a gesture. Only a result of exactly 1 runs the filter and the refresh; the clearing of the
// sampler, the scratch drawing, the capture and the flags happens for other results too.
void CFilterTool::Apply(CPageView *view, int result) {
  if (result == 1) {
    UCVOffscreen *mask = m_scratch ? m_scratch->GetOffscreenImage() : nullptr;
    if (m_limited && m_manager && mask) {
      // Cuts the drawn area down to the selection; if that yields a masked layer, its image
      // replaces the raw mask.
      m_manager->MaskOffscreen(m_changed, 0);
      if (QVLayer *masked = m_manager->GetMaskedLayer()) mask = masked->GetOffscreenImage();
    }
    // Tells the filter that the area is a plain upright rectangle. A selection limit or a rotated
    // view would make the mask differ from its bounding box.
    const int whole = m_mode == kModeRectangle && !m_limited && view && !view->IsRotate();
    try {
      // An exception becomes an alert and goes no further, so the cleanup below still runs after a
      // failed filter.
      ApplyFilter(view, mask, whole);
    } catch (...) {
      UCAlert alert;
      alert.SetAlertID(kFilterAlert, 0);
      alert.doAlert(GetApp() ? GetApp()->GetMainWindow() : nullptr);
    }
  }
  if (m_mode <= kModeBrushTurned && m_pen) m_pen->GetSampler().Clear();
  if (m_manager) m_manager->EndDraw(m_mode <= kModeBrushTurned);
  if (result == 1 && view && m_layer && !m_changed.IsRectEmpty()) {
    const UCRect page = m_layer->LayerToPage(m_changed);
    {
      // The inner scope destroys refresh before the navigator is redrawn.
      CPageViewRefresh refresh(view);
      refresh.BeginMode(1, 0);
      QVMain *core = QVMain::GetMain();
      if (m_layer->GetLayerType() == QVKIND_VECTOR_V4 && core && core->m_vectorSetting &&
          core->m_vectorSetting->IsCenterLine())
        refresh.renderLayers = 1;
      refresh.AddRect(page);
    }
    RedrawNavigator(page);
  }
  if (view) ReleaseCapture(view);
  m_active = 0;
  m_panning = 0;
}

void CFilterTool::SetCursor(CPageView *view, int x, int y, UCCursor &cursor) {
  if (view) m_viewScale = view->GetScale();
  if (m_panning) {
    cursor.SetStandardCursor(2);
    return;
  }
  CAppPreference *pref = prefs();
  int32_t type = 0, direction = 0;
  if (pref) pref->GetToolCursor(m_info.id, type, direction);
  // In a brush mode, type 5 sets no cursor here; the drawer made by CreateCursorDraw supplies the
  // brush outline.
  if (type == 5 && m_mode <= kModeBrushTurned) return;
  // The area cursors' images lie in the resource library; the standard cursor of the type stands in.
  CTool::SetCursor(view, x, y, cursor);
  // Has to follow the base call, or that call could replace the chosen cursor.
  if (type != 0 && type != 5) cursor.SetStandardCursor(type);
}

// Returns a new drawer that the tool does not keep, so ownership passes to the caller. The
// callbacks reach the tool through the user data, which means the drawer must not be used after
// the tool is gone.
CGdiCursorDraw *CFilterTool::CreateCursorDraw() {
  auto *drawer = new CGdiBrushCursorDraw(nullptr, 0);
  drawer->SetUserData(this);
  drawer->SetShowTest(&isBrushCursorShape);
  drawer->SetDrawRoutine(&drawBrushCursorCallback);
  drawer->SetFillRoutine(&fillFromDrawer);
  return drawer;
}
