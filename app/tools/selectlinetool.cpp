// The lasso, the polyline selection and the magic wand.
#include <cmath>

#include "app/commands/toolreplaycommands.h"
#include "app/commands/toolreplaydata.h"
#include "app/shell/apppreference.h"
#include "app/shell/baseapp.h"
#include "app/tools/navigatorredraw.h"
#include "app/tools/selecttool.h"
#include "app/view/pageeditview.h"
#include "common/window/uccursor.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerkind.h"
#include "platform/ulw/ulhooks.h"
#include "platform/win/winmsg.h"

namespace {

// Turns pointer strokes into selection records for three tools: a freehand path, a path of clicked
// vertices and a fill from one click. The two path tools share one line operation and the
// m_inProgress flag: a press starts the path, drags or further presses feed it, and Commit
// converts the points to millimetres, hands them to ApplySelectLine and resets the operation. The
// freehand path is committed on release; the clicked one on its first point, a double click or
// Enter. The fill keeps no path: its press builds a record and applies it at once.
double millimetres(double pixels, double resolution) { return pixels * 25.4 / resolution; }

void lineHints(UCString &text) {
  CTool::AppendKeyHint1(text, 4, 6423);
  CTool::AppendKeyHint3(text, 2, 6422);
  CTool::AppendKeyHint3(text, 6, 6424);
}

}  // namespace

// ---- the line base

CSelectLineToolBase::CSelectLineToolBase(uint32_t id, int32_t nameId, int lasso)
    : CSelectToolBase(id, nameId), m_lassoMode(lasso) {}

CSelectLineToolBase::~CSelectLineToolBase() = default;

// Keeps an operation that already exists, so OnLButtonDown can call this on each press without
// losing the path being drawn.
void CSelectLineToolBase::Initialize() {
  if (!m_op) m_op = std::make_unique<CShapeLineOp>(0);
}

void CSelectLineToolBase::Terminate() { m_op.reset(); }

// A polyline stays open between clicks, so the tool counts as busy until the path is committed or
// dropped.
int CSelectLineToolBase::IsIdle() { return CTool::IsIdle() && !m_inProgress; }

// Drops the path without applying it; works without a view and before Initialize has made the
// operation.
void CSelectLineToolBase::Cancel(CPageView *view) {
  if (m_op) m_op->Reset();
  m_inProgress = 0;
  if (view) ReleaseCapture(view);
}

void CSelectLineToolBase::OnLButtonDown(const TOOL_EVENT &e) {
  Initialize();
  // Read before the base handler runs, so the branch below goes by the state this press found.
  const int collecting = m_inProgress;
  CSelectToolBase::OnLButtonDown(e);
  if (m_moving) return;
  CPageView *view = e.view;
  if (!view) return;
  if (!collecting) {
    CSelectToolParamBase *p = GetSelectParam();
    // The angle lock is passed for the polyline alone, and again for each new path, so a changed
    // setting takes effect with the next path.
    if (!m_lassoMode && p)
      m_op->SetLineParams(0, 1, UCLength(0, 2), UCLength(0, 2), p->m_shapeOp.m_angleLock, p->m_shapeOp.m_angleLockStep);
    m_op->Reset();
    UCPoint at = e.page;
    m_op->Begin(view, at, 257, view->GetCurrentLayer(), 0, 1);
    // The drag and release handlers return early unless the view holds the capture, so without
    // this call they would add nothing to the path.
    view->SetCapture(nullptr);
    m_op->AddPoint(at, 0);
    m_inProgress = 1;
    return;
  }
  if (!m_op->IsTargetValid(view)) {
    m_inProgress = 0;
    return;
  }
  // A lasso normally ends on release; a press that finds one still in progress throws it away
  // instead of extending it.
  if (m_lassoMode) {
    Cancel(view);
    return;
  }
  UCPoint at = e.page;
  // The lock comes before the hit test, so the locked position is both what is compared with the
  // first point and what is added.
  m_op->LockAngle(at, view, 0);
  UCPoint first;
  if (m_op->HitFirstPoint(first, view, at)) {
    m_op->DrawRubberBand(view, 0, 0, 1);
    m_op->DrawPathPreview(view);
    Commit(view);
  } else {
    m_op->AddPoint(at, 0);
  }
}

void CSelectLineToolBase::OnLButtonDrag(const TOOL_EVENT &e) {
  CSelectToolBase::OnLButtonDrag(e);
  CPageView *view = e.view;
  if (m_moving || !m_inProgress || !view || !view->IsCaptured(nullptr)) return;
  UCPoint moved;
  if (AutoScroll(moved, view, nullptr)) m_op->Redraw(view);
  UCPoint at = e.page;
  if (m_lassoMode) {
    m_op->SnapPoint(at);
    const UCPoint w = ShapeWindowPoint(view, at);
    m_op->DrawRubberBand(view, w.x, w.y, 0);
    m_op->AddPoint(at, 1);
  } else {
    m_op->LockAngle(at, view, 1);
    const UCPoint w = ShapeWindowPoint(view, at);
    m_op->DrawRubberBand(view, w.x, w.y, 0);
  }
}

void CSelectLineToolBase::OnLButtonUp(const TOOL_EVENT &e) {
  // Copied before the base handler runs, so the release that ends a move is still recognised if
  // that handler clears the flag.
  const int moving = m_moving;
  CSelectToolBase::OnLButtonUp(e);
  CPageView *view = e.view;
  if (moving || !m_inProgress || !view || !view->IsCaptured(nullptr)) return;
  UCPoint at = e.page;
  m_op->SetEndPoint(at, view);
  // A polyline stays in progress after the release and waits for the next click.
  if (!m_lassoMode) return;
  m_op->DrawRubberBand(view, 0, 0, 1);
  m_op->DrawPathPreview(view);
  m_op->AddPoint(at, 1);
  Commit(view);
}

// Points are page pixels: 300 of them at 600 per inch become 300 * 25.4 / 600 = 12.7 mm. Without a
// page, 600 is assumed.
void CSelectLineToolBase::FillLineRecord(CCommandToolSelectFreeData &record, CPageView *view, const CShapeLineOp &op) {
  QVPageDocument *page = view ? view->GetDocument() : nullptr;
  const double resolution = page ? page->GetBaseResolution() : 600.0;
  record.points.SetSize(0);
  for (int i = 0; i < op.GetPointCount(); ++i) {
    const POINT &p = op.GetPoint(i);
    record.points.Add(UCPointD(millimetres(p.x, resolution), millimetres(p.y, resolution)));
  }
}

void CSelectLineToolBase::Commit(CPageView *view) {
  EndShapeSnap();
  m_inProgress = 0;
  if (view) ReleaseCapture(view);
  // One point makes no line, so the stroke is handled as a plain click and no record is applied.
  if (m_op->GetPointCount() < 2) {
    DeselectOnClick(view);
    m_op->Reset();
    return;
  }
  CCommandToolSelectFreeData record(m_lassoMode ? TOOLSHAPE_LASSO : TOOLSHAPE_POLYLINE);
  FillRecord(record);
  FillLineRecord(record, view, *m_op);
  ApplySelectLine(EditViewOf(view), record);
  m_op->Reset();
}

// ---- lasso

CSelectLassoTool::CSelectLassoTool() : CSelectLineToolBase(ToolFourCC("SLLA"), 6012, 1) { m_iconId = 20102; }

CToolParam *CSelectLassoTool::CreateParam() { return new CSelectLassoToolParam(FindToolKindInfo(m_info.id)); }

int CSelectLassoTool::GetHintText(UCString &text) {
  lineHints(text);
  return 1;
}

int CSelectLassoTool::GetModeCursor(int mode) {
  // The mask keeps the index inside the table: mode 5 reads entry 1.
  static const int kCursors[4] = {137, 138, 142, 140};
  return kCursors[mode & 3];
}

// ---- polyline

CSelectPolylineTool::CSelectPolylineTool() : CSelectLineToolBase(ToolFourCC("SLPL"), 6011, 0) { m_iconId = 20103; }

CToolParam *CSelectPolylineTool::CreateParam() { return new CSelectPolylineToolParam(FindToolKindInfo(m_info.id)); }

int CSelectPolylineTool::GetHintText(UCString &text) {
  lineHints(text);
  AppendKeyHint2(text, 2, 6415);
  return 1;
}

void CSelectPolylineTool::OnLButtonDown(const TOOL_EVENT &e) {
  // While scrolling, the press goes past the line handler to CTool, so it adds no vertex to the
  // open path.
  if (m_inProgress && m_follow.IsScrolling()) {
    m_follow.Press(e.window);
    CTool::OnLButtonDown(e);
    return;
  }
  CSelectLineToolBase::OnLButtonDown(e);
}

void CSelectPolylineTool::OnLButtonDrag(const TOOL_EVENT &e) {
  if (m_inProgress && m_follow.IsScrolling()) {
    CTool::OnLButtonDrag(e);
    m_follow.Drag(e.view, e.window, *m_op);
    return;
  }
  CSelectLineToolBase::OnLButtonDrag(e);
}

void CSelectPolylineTool::OnLButtonUp(const TOOL_EVENT &e) {
  if (m_inProgress && m_follow.IsScrolling()) {
    CTool::OnLButtonUp(e);
    return;
  }
  CSelectLineToolBase::OnLButtonUp(e);
}

void CSelectPolylineTool::OnDoubleClick(const TOOL_EVENT &e) {
  if (m_inProgress && m_op && m_op->IsTargetValid(e.view)) {
    m_op->DrawRubberBand(e.view, 0, 0, 1);
    m_op->DrawPathPreview(e.view);
    Commit(e.view);
  }
  // Also reached when nothing was committed, so a path whose target is no longer valid ends here
  // too.
  m_inProgress = 0;
  m_follow.Stop();
}

void CSelectPolylineTool::RemovePoint(CPageView *view, const UCPoint &window) {
  // A zero answer ends the path. Commit is not called, so the current selection stays as it is.
  if (!m_op->RemoveLastPoint(view, window.x, window.y)) {
    EndShapeSnap();
    if (view) ReleaseCapture(view);
    m_inProgress = 0;
    m_follow.Stop();
  }
}

void CSelectPolylineTool::OnRButtonUp(const TOOL_EVENT &e) {
  if (!m_inProgress) return;
  if (!m_op->IsTargetValid(e.view)) {
    m_inProgress = 0;
    return;
  }
  RemovePoint(e.view, e.window);
}

void CSelectPolylineTool::OnPointerMove(const TOOL_EVENT &e) {
  CSelectToolBase::OnPointerMove(e);
  CPageView *view = e.view;
  if (!m_inProgress || !m_op || !view || !m_op->IsTargetValid(view)) return;
  // While the scroll key is read as held, the rubber band does not follow the pointer.
  if (m_follow.ReadScrollKey()) return;
  TrackPolylinePointer(*this, *m_op, e);
}

void CSelectPolylineTool::OnKeyDown(const TOOL_EVENT &e) {
  CTool::OnKeyDown(e);
  if (!m_inProgress || !m_op) return;
  CPageView *view = e.view;
  switch (e.key) {
    case VK_ESCAPE:
    // Both keys take back one vertex; the path is dropped when RemoveLastPoint answers zero.
    case VK_BACK: RemovePoint(view, e.window); break;
    case VK_RETURN: {
      m_op->DrawRubberBand(view, 0, 0, 1);
      m_op->DrawPathPreview(view);
      UCPoint at = e.page;
      m_op->LockAngle(at, view, 0);
      UCPoint first;
      // Enter takes the pointer position as the last vertex, except on the first point, which is
      // already in the path.
      if (!m_op->HitFirstPoint(first, view, at)) m_op->AddPoint(at, 0);
      Commit(view);
      m_follow.Stop();
      break;
    }
    default: break;
  }
}

int CSelectPolylineTool::DoCommand(uint32_t id) {
  // A nonzero answer means the zoom was dealt with here, so the command must not reach CTool as
  // well.
  if (m_follow.ZoomCommand(m_op.get(), m_inProgress, id)) return 0;
  return CTool::DoCommand(id);
}

void CSelectPolylineTool::OnWheel(const TOOL_EVENT &e) { m_follow.Wheel(e, m_inProgress); }

void CSelectPolylineTool::OnViewChanged(const TOOL_EVENT &e) {
  if (m_follow.TakeViewChange(e, m_op.get())) m_op->Redraw(e.view);
}

void CSelectPolylineTool::SetCursor(CPageView *view, int x, int y, UCCursor &cursor) {
  if (m_follow.IsScrolling()) {
    LoadToolCursor(cursor, 136);
    return;
  }
  if (m_inProgress && m_op && view) {
    UCPoint page, first;
    view->WindowToPagePoint(page, x, y);
    if (m_op->HitFirstPoint(first, view, page)) {
      CBaseApp *app = GetApp();
      CAppPreference *pref = app ? app->GetPreferences() : nullptr;
      int32_t type = 0, direction = 0;
      // Without preferences type stays 0, which gives cursor 797.
      if (pref) pref->GetToolCursor(m_info.id, type, direction);
      switch (type) {
        case 0:
        case 3: LoadToolCursor(cursor, 797); return;
        case 2: LoadToolCursor(cursor, 1117); return;
        case 4: LoadToolCursor(cursor, 1118); return;
        default: return;
      }
    }
  }
  CSelectToolBase::SetCursor(view, x, y, cursor);
}

// ---- magic wand

CSelectWandTool::CSelectWandTool() : CSelectToolBase(ToolFourCC("SLWD"), 6013) { m_iconId = 20104; }

CToolParam *CSelectWandTool::CreateParam() { return new CSelectWandToolParam(FindToolKindInfo(m_info.id)); }

int CSelectWandTool::GetHintText(UCString &text) {
  lineHints(text);
  return 1;
}

int CSelectWandTool::GetModeCursor(int mode) {
  static const int kCursors[4] = {157, 158, 116, 159};
  return kCursors[mode & 3];
}

int CSelectWandTool::CanStart(CPageView *view) {
  if (!view) return 0;
  CSelectToolParamBase *p = GetSelectParam();
  // When several layers are referred to, the state and type of the current layer do not matter.
  if (p && p->m_flood.m_referMultiLayer) return 1;
  QVLayer *layer = view->GetCurrentLayer();
  if (!layer || !layer->IsVisibility()) return 0;
  switch (layer->GetLayerType()) {
    case 0x100:
    case 0x400:
    case 0x800:
    case 0x801:
    case 0x1000:
    case 0x2000:
    case 0x4000001:
    case 0x8000001:
    case 0x10000001: return 0;
    // This type can be filled from only when it has an offscreen image.
    case 0x2000001: return layer->GetOffscreenImage() ? 1 : 0;
    default: return 1;
  }
}

void CSelectWandTool::FillWandRecord(CCommandToolSelectMagicWandData &record, CPageView *view,
                                     const UCPoint &page) const {
  FillRecord(record);
  // Set after FillRecord, so these two values hold whatever it wrote.
  record.shapeKind = TOOLSHAPE_WAND;
  record.shrinkType = 0;
  if (CSelectToolParamBase *p = GetSelectParam()) {
    record.colourMargin = p->m_flood.m_colorMargin;
    record.contiguous = p->m_flood.m_pixelContinuous;
    record.soakIntoNarrow = p->m_flood.m_soakIntoNarrowArea;
    record.expandToDark = p->m_flood.m_expandToDark;
  }
  QVPageDocument *doc = view ? view->GetDocument() : nullptr;
  const double resolution = doc ? doc->GetBaseResolution() : 600.0;
  record.clickX = UCLength(page.x, 0, resolution);
  record.clickY = UCLength(page.y, 0, resolution);
}

void CSelectWandTool::OnLButtonDown(const TOOL_EVENT &e) {
  CSelectToolBase::OnLButtonDown(e);
  if (m_moving || !e.view) return;
  CCommandToolSelectMagicWandData record;
  FillWandRecord(record, e.view, e.page);
  ApplySelectWand(EditViewOf(e.view), record);
}
