/*
 * Turns pointer gestures into selection steps for the rectangle and ellipse tools, and gives the
 * selection tools their shared mode, move, cursor and parameter handling. A press while idle fixes
 * the combine mode from Shift, Alt and the stored lock; with mode 0 on a selected point the
 * gesture becomes a move, otherwise the face tools start a box. The release either commits a
 * record built from the parameter block and the box, treats a tiny box as a click, or keeps the
 * box open for a rotation that a later press or key ends. m_mode, m_moving and m_moveItem carry
 * this state from event to event, so the handlers depend on the order press, drag, release.
 */
#include "app/tools/selecttool.h"

#include <cmath>

#include "app/commands/toolreplaycommands.h"
#include "app/commands/toolreplaydata.h"
#include "app/history/doitemselectarea.h"
#include "app/history/domanager.h"
#include "app/shell/apppreference.h"
#include "app/shell/baseapp.h"
#include "app/tools/navigatorredraw.h"
#include "app/tools/toolvalues.h"
#include "app/view/pageeditview.h"
#include "app/view/selectarea.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/pagewindow.h"
#include "common/pref/ucpreferencefile.h"
#include "common/window/uccursor.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvlayer.h"
#include "platform/res/qvres.h"
#include "platform/ulw/ulhooks.h"
#include "platform/win/winmsg.h"

namespace {

// Parameter blocks keep a reference to their pane list, so the lists need static lifetime; a
// temporary would leave the reference dangling.
const CToolPaneList kFacePanes{{"STNG", 0}, {"SLCT", 15515}, {"OPFC", 15505}};

CAppPreference *prefs() {
  CBaseApp *app = GetApp();
  return app ? app->GetPreferences() : nullptr;
}

// A key the file lacks sets the given default instead of keeping the old value, so reading into a
// used block does not mix two states.
void readInt(UCPreferenceFile &f, const char *key, int32_t &v, int32_t missing) {
  if (!f.GetPreferenceFile(key, v)) v = missing;
}

// An inch is 25.4 mm: 60 pixels at a resolution of 600 give 2.54 mm.
double millimetres(double pixels, double resolution) { return pixels * 25.4 / resolution; }

}  // namespace

void LoadToolCursor(UCCursor &cursor, int id) {
  cursor.LoadCursorA(qvResGetModuleHandle("qvwRes"), id);
  if (cursor.IsValid())
    cursor.SetCursor(nullptr);
  else
    cursor.SetStandardCursor(0);
}

// ---- parameters

CSelectToolParamBase::CSelectToolParamBase(const TOOLKINDINFO *descriptor, const CToolPaneList &panes,
                                           uint32_t floodFlags, int32_t shapeOpFlags)
    : CToolParam(descriptor), m_panes(panes), m_hasShapeOp(shapeOpFlags >= 0) {
  m_flood.SetFlags(floodFlags);
  m_flood.SetDefault();
  // The cast runs only for flags of 0 or more, since -1 as unsigned would set every mask bit. A
  // mask of 0 still counts as having shape options.
  if (m_hasShapeOp) m_shapeOp.SetFlags(static_cast<uint32_t>(shapeOpFlags));
  m_shapeOp.SetDefault();
}

// Returns 1 once a command is taken. The block's own ids come first, then the shape options if the
// block has them, and the fill options get whatever is left.
int CSelectToolParamBase::DoCommand(PARAM_COMMAND &command) {
  switch (command.id) {
    case 46104: m_antiAlias = !m_antiAlias; return 1;
    case 46300:
    case 46301:
    case 46302:
    // The offset from the first id is the mode itself: 46302 stores 2, which CombineMode later
    // yields when no modifier key is held.
    case 46303: m_selectLock = static_cast<int32_t>(command.id - 46300); return 1;
    default: break;
  }
  if (m_hasShapeOp && m_shapeOp.DoCommand(command)) return 1;
  return m_flood.DoCommand(command);
}

int CSelectToolParamBase::CorrectWrongValue() {
  int n = 0;
  if (m_selectLock < 0 || m_selectLock > 3) {
    m_selectLock = 0;
    n = 1;
  }
  // The non-short-circuit |= lets each part be corrected even when an earlier one has already
  // reported a change.
  n |= CorrectBool(m_antiAlias);
  n |= m_flood.CorrectWrongValue();
  if (m_hasShapeOp) {
    n |= m_shapeOp.CorrectWrongValue();
    // The shrink of a new area is chosen per gesture; a stored one is not carried over.
    m_shrinkType = 0;
  }
  return n;
}

void CSelectToolParamBase::ReadValues(UCPreferenceFile &file) {
  readInt(file, "SelectLock", m_selectLock, 0);
  // Out-of-range values load as 0, so a stored 7 becomes the plain "new selection" mode.
  if (m_selectLock < 0 || m_selectLock > 3) m_selectLock = 0;
  readInt(file, "SelectAntiAlias", m_antiAlias, 0);
  if (m_hasShapeOp) {
    readInt(file, "SelectShrinkType", m_shrinkType, 0);
    if (m_shrinkType < 0 || m_shrinkType > 4) m_shrinkType = 0;
  }
  m_flood.Load(file);
  if (m_hasShapeOp) m_shapeOp.Load(file);
}

// Uses the same keys and the same shape-option condition as ReadValues. A key renamed on one side
// only would read back as its default.
void CSelectToolParamBase::WriteValues(UCPreferenceFile &file) {
  file.SetPreferenceFile("SelectLock", m_selectLock);
  file.SetPreferenceFile("SelectAntiAlias", m_antiAlias);
  if (m_hasShapeOp) file.SetPreferenceFile("SelectShrinkType", m_shrinkType);
  m_flood.Save(file);
  if (m_hasShapeOp) m_shapeOp.Save(file);
}

CSelectFaceToolParamBase::CSelectFaceToolParamBase(const TOOLKINDINFO *descriptor)
    : CSelectToolParamBase(descriptor, kFacePanes, 0, 1) {}

CSelectLineToolParamBase::CSelectLineToolParamBase(const TOOLKINDINFO *descriptor, const CToolPaneList &panes)
    : CSelectToolParamBase(descriptor, panes, 0, 0) {}

namespace {
const CToolPaneList kLassoPanes{{"STNG", 0}, {"SLCT", 15515}};
const CToolPaneList kPolylinePanes{{"STNG", 0}, {"SLCT", 15515}, {"OPLN", 15504}};
const CToolPaneList kWandPanes{{"STNG", 0}, {"SLCT", 15515}, {"FLRF", 15510}, {"WAND", 15518}};
}  // namespace

CSelectLassoToolParam::CSelectLassoToolParam(const TOOLKINDINFO *descriptor)
    : CSelectLineToolParamBase(descriptor, kLassoPanes) {}

CSelectPolylineToolParam::CSelectPolylineToolParam(const TOOLKINDINFO *descriptor)
    : CSelectLineToolParamBase(descriptor, kPolylinePanes) {}

// The -1 leaves the wand without shape options, so its shrink type is neither loaded nor saved and
// FillRecord writes 0 for it.
CSelectWandToolParam::CSelectWandToolParam(const TOOLKINDINFO *descriptor)
    : CSelectToolParamBase(descriptor, kWandPanes, 12, -1) {}

// ---- the base: mode and moving the selection

CSelectToolBase::CSelectToolBase(uint32_t id, int32_t nameId) : CTool(id, nameId) {}

// The tool owns the item until EndMove passes it on, so a tool destroyed in the middle of a move
// frees it here.
CSelectToolBase::~CSelectToolBase() { delete m_moveItem; }

// Held keys win over the lock: Shift with lock 2 gives 1, and Alt with lock 3 gives 2. Without
// keys a stray lock such as 7 gives 0.
int CSelectToolBase::CombineMode(int shift, int alt, int32_t selectLock) {
  if (shift) return alt ? 3 : 1;
  if (alt) return 2;
  return selectLock >= 1 && selectLock <= 3 ? selectLock : 0;
}

// Overwrites m_mode with the keys held right now. Callers guard it with IsIdle, so that pressing
// or letting go of a key during a gesture cannot change its mode.
int CSelectToolBase::TakeMode() {
  CSelectToolParamBase *p = GetSelectParam();
  m_mode = CombineMode(ulGetKeyState(VK_SHIFT) ? 1 : 0, ulGetKeyState(VK_MENU) ? 1 : 0, p ? p->m_selectLock : 0);
  return m_mode;
}

CPageEditView *CSelectToolBase::EditViewOf(CPageView *view) { return dynamic_cast<CPageEditView *>(view); }

// Null when the view, its handler or the area is absent; a non-null result therefore also proves
// that the view and its handler exist.
CSelectArea *CSelectToolBase::AreaOf(CPageView *view) {
  CPageDocHandler *h = view ? view->GetDocHandler() : nullptr;
  return h ? h->GetSelectArea() : nullptr;
}

// Without a parameter block only the mode is written, and the other fields keep the values the
// record was constructed with.
void CSelectToolBase::FillRecord(CCommandToolSelectData &record) const {
  CSelectToolParamBase *p = GetSelectParam();
  record.mode = m_mode;
  if (!p) return;
  record.shrinkType = p->HasShapeOptions() ? p->m_shrinkType : 0;
  record.antiAlias = p->m_antiAlias;
  const CFloodParam &f = p->m_flood;
  record.expandUse = f.m_expandUse;
  record.expandWidth = f.m_expand;
  record.closeGapUse = f.m_closeGapUse;
  record.closeGapWidth = f.m_closeGap;
  record.referMultiLayer = f.m_referMultiLayer;
  record.referLayerType = f.m_referLayerType;
  record.notReferDraft = f.m_notReferDraft;
  record.vectorCenter = f.m_vectorCenter;
  record.notReferText = f.m_notReferText;
  record.useFrame = f.m_useFrame;
}

// Tests the stored lock rather than m_mode, so held modifier keys make no difference to whether a
// click clears the selection.
void CSelectToolBase::DeselectOnClick(CPageView *view) {
  CSelectToolParamBase *p = GetSelectParam();
  if (p && p->m_selectLock == 0) ApplySelectDeselect(EditViewOf(view));
}

void CSelectToolBase::OnLButtonDown(const TOOL_EVENT &e) {
  if (IsIdle()) TakeMode();
  CTool::OnLButtonDown(e);
  CSelectArea *area = AreaOf(e.view);
  // A move needs mode 0, an existing area and a selected point under the pointer. Derived handlers
  // read m_moving after this call to learn whether the gesture is already taken. Past this line
  // the area is non-null, so e.view and its handler are used unchecked.
  if (m_mode != 0 || m_moving || !area || area->GetState() == 0 || !area->IsSelectedAt(e.view, e.page.x, e.page.y))
    return;
  m_moving = 1;
  // The selection timer rests during the move; EndMove has the handler update it again.
  e.view->KillTimer(PAGEVIEW_TIMER_SELECTION);
  delete m_moveItem;
  m_moveItem = new CDoItemMoveSelectArea(e.view->GetDocHandler());
  m_moveItem->Begin(area);
  area->GetRect(m_moveRect, 0);
  m_lastPoint = e.page;
  e.view->SetCapture(nullptr);
}

void CSelectToolBase::OnLButtonDrag(const TOOL_EVENT &e) {
  CTool::OnLButtonDrag(e);
  if (!m_moving || !m_moveItem) return;
  CSelectArea *area = AreaOf(e.view);
  CPageDocHandler *handler = e.view ? e.view->GetDocHandler() : nullptr;
  QVPageDocument *page = handler ? handler->GetPageDocument() : nullptr;
  QVLayer *mask = area ? area->GetLayer(0) : nullptr;
  if (!area || !page || !mask) return;
  const UCPoint d(e.page.x - m_lastPoint.x, e.page.y - m_lastPoint.y);
  m_moveRect.OffsetRect(d.x, d.y);
  m_lastPoint = e.page;
  // Layer offsets are kept at the page's offset resolution.
  const double base = page->GetBaseResolution(), second = page->GetOffsetResolution();
  // With a base of 600 and an offset resolution of 300, k is 0.5 and a drag of 10 page pixels
  // shifts the area by 5. The test on base avoids a division by zero.
  const double k = base > 0 ? second / base : 1.0;
  const UCPoint step(static_cast<int>(d.x * k), static_cast<int>(d.y * k));
  if (step.x == 0 && step.y == 0) return;
  // The history item is given the very step the area takes, so the two must stay paired.
  m_moveItem->Move(step);
  area->MoveBy(step.x, step.y);
  handler->SetViewsSelectionState(0);
  // Both render settings are switched off for this one update and put back afterwards; leaving out
  // the restore would change the view beyond the move.
  const int progressive = e.view->IsProgressiveRender(), now = e.view->GetRenderNow();
  e.view->SetProgressiveRender(0);
  e.view->SetRenderNow(0);
  e.view->Update(0x10000, nullptr);
  e.view->SetProgressiveRender(progressive);
  e.view->SetRenderNow(now);
}

void CSelectToolBase::OnLButtonUp(const TOOL_EVENT &e) {
  if (m_moving) EndMove(e.view);
  CTool::OnLButtonUp(e);
}

void CSelectToolBase::EndMove(CPageView *view) {
  m_moving = 0;
  CSelectArea *area = AreaOf(view);
  CPageDocHandler *handler = view ? view->GetDocHandler() : nullptr;
  CDoItemMoveSelectArea *item = m_moveItem;
  // The member is cleared before the item is handed on, so neither the destructor nor the next
  // press can delete an item the history holds.
  m_moveItem = nullptr;
  // The manager receives the item only if End accepts it and a manager exists; in the other cases
  // it is deleted here, so it has one owner on each path.
  if (item && area && handler && item->End(area) && handler->GetDoManager())
    handler->GetDoManager()->AddItem(item);
  else
    delete item;
  if (handler) {
    handler->UpdateViewsSelectionTimer();
    // The two bits are independent and may be sent together; with neither set the extra update is
    // skipped.
    uint32_t flags = area && area->SelectVectorStrokes() ? 0x10000u : 0u;
    QVMain *core = QVMain::GetMain();
    if (core && core->m_colorSelectArea) flags |= 0x20000u;
    if (flags) handler->UpdateAllViews(254, static_cast<int>(flags), nullptr);
  }
  if (view) ReleaseCapture(view);
}

int CSelectToolBase::Activate() {
  CPageWindow *window = GetActivePageWindow();
  CPageView *view = window ? window->GetPageView() : nullptr;
  CSelectArea *area = AreaOf(view);
  if (area && area->SelectVectorStrokes()) view->Update(0x10000, nullptr);
  return CTool::Activate();
}

void CSelectToolBase::SetCursor(CPageView *view, int x, int y, UCCursor &cursor) {
  // While idle the mode follows the keys, so the cursor changes before the press. The test below
  // matches the one in OnLButtonDown, which makes the move cursor appear just where a press would
  // start a move.
  if (IsIdle()) TakeMode();
  CSelectArea *area = AreaOf(view);
  if (IsIdle() && m_mode == 0 && view && area && area->GetState() != 0) {
    UCPoint page;
    view->WindowToPagePoint(page, x, y);
    if (area->IsSelectedAt(view, page.x, page.y)) {
      LoadToolCursor(cursor, 282);
      return;
    }
  }
  CAppPreference *pref = prefs();
  int32_t type = 0, direction = 0;
  if (pref) pref->GetToolCursor(m_info.id, type, direction);
  // Rows serve types 2 to 4 and columns the four modes: type 3 with mode 2 picks row 1, column 2,
  // which is 160. Type 0 asks the tool's own GetModeCursor, and other types leave the cursor as it
  // is.
  static const int kTypes[3][4] = {{128, 1111, 1113, 1115}, {126, 127, 160, 161}, {994, 1112, 1114, 1116}};
  const int mode = m_mode & 3;
  switch (type) {
    case 0: LoadToolCursor(cursor, GetModeCursor(mode)); break;
    case 2:
    case 3:
    case 4: LoadToolCursor(cursor, kTypes[type - 2][mode]); break;
    default: break;
  }
}

// ---- rectangle and ellipse

CSelectFaceToolBase::~CSelectFaceToolBase() = default;

int CSelectFaceToolBase::GetHintText(UCString &text) {
  AppendKeyHint1(text, 1, 6425);
  AppendKeyHint3(text, 4, 6423);
  AppendKeyHint3(text, 2, 6422);
  AppendKeyHint3(text, 6, 6424);
  AppendKeyHint2(text, 2, 6416);
  return 1;
}

int CSelectToolBase::GetModeCursor(int mode) {
  static const int kCursors[4] = {126, 127, 160, 161};
  return kCursors[mode & 3];
}

const CShapeOpParam *CSelectFaceToolBase::FaceOptions() const {
  CSelectToolParamBase *p = GetSelectParam();
  return p ? &p->m_shapeOp : nullptr;
}

void CSelectFaceToolBase::OnLButtonDown(const TOOL_EVENT &e) {
  Initialize();
  // A press during the rotation ends it and starts no new box. It goes straight to CTool because
  // the selection base could take a press inside the old selection as a move.
  if (m_rotating) {
    CTool::OnLButtonDown(e);
    if (TakeRotationClick(e.view)) Commit(e.view);
    return;
  }
  CSelectToolBase::OnLButtonDown(e);
  if (m_moving) return;
  CPageView *view = e.view;
  QVLayer *layer = view ? view->GetCurrentLayer() : nullptr;
  CSelectToolParamBase *p = GetSelectParam();
  m_op->Reset();
  // Control forces drawing from the centre; without it the stored option decides.
  m_op->fromCentre = ulGetKeyState(VK_CONTROL) ? 1 : (p ? p->m_shapeOp.m_startCenter : 0);
  UCPoint at = e.page;
  m_op->Begin(view, at, 1, layer, 0, 0);
  view->SetCapture(nullptr);
}

void CSelectFaceToolBase::OnLButtonDrag(const TOOL_EVENT &e) {
  if (m_swallowGesture || m_moving) {
    CSelectToolBase::OnLButtonDrag(e);
    return;
  }
  CTool::OnLButtonDrag(e);
  CPageView *view = e.view;
  if (!view || !view->IsCaptured(nullptr) || !m_op->IsTargetValid(view)) return;
  UCPoint moved;
  // Scrolling has to come before PageToWindowPoint, as window coordinates taken earlier would
  // belong to the old scroll position.
  if (AutoScroll(moved, view, nullptr)) m_op->DrawRubberBand(view, 0, 0, 1);
  UCPoint end;
  EndPointOf(end, e);
  UCPoint w;
  view->PageToWindowPoint(w, end.x, end.y);
  m_op->DrawRubberBand(view, w.x, w.y, 0);
  UCPoint start;
  m_op->GetStartInWindow(start, view);
  UpdateNavigatorInfo(&start, &w);
}

// Tries the cases in a fixed order: a swallowed gesture only gives back the capture, a move goes
// to the base, and what remains is the release of a box.
void CSelectFaceToolBase::OnLButtonUp(const TOOL_EVENT &e) {
  if (m_swallowGesture) {
    m_swallowGesture = 0;
    if (e.view) ReleaseCapture(e.view);
    CTool::OnLButtonUp(e);
    return;
  }
  if (m_moving) {
    CSelectToolBase::OnLButtonUp(e);
    return;
  }
  CTool::OnLButtonUp(e);
  CPageView *view = e.view;
  if (!view || !view->IsCaptured(nullptr) || !m_op->IsTargetValid(view)) return;
  UCPoint end;
  EndPointOf(end, e);
  m_op->SetEndPoint(end, view);
  CSelectToolParamBase *p = GetSelectParam();
  if (m_op->IsBigEnough(view, 3)) {
    if (p && p->m_shapeOp.m_enableRotate) {
      // Returns with the box still in the op and the capture still held; nothing is selected until
      // the rotation ends.
      m_rotating = m_rotationPending = 1;
      return;
    }
    m_op->DrawRubberBand(view, 0, 0, 1);
    ReleaseCapture(view);
    Commit(view);
    return;
  }
  // A box below the size limit counts as a click. Commit is not reached on this path, so the op is
  // reset here.
  m_op->DrawRubberBand(view, 0, 0, 1);
  ReleaseCapture(view);
  m_op->Reset();
  DeselectOnClick(view);
}

void CSelectFaceToolBase::OnPointerMove(const TOOL_EVENT &e) {
  CTool::OnPointerMove(e);
  if (!m_rotating || !m_op) return;
  TrackShapeRotation(*m_op, e, m_rotationPending, FaceOptions());
}

void CSelectFaceToolBase::OnKeyDown(const TOOL_EVENT &e) {
  CTool::OnKeyDown(e);
  if (!m_rotating) return;
  if (e.key != VK_ESCAPE && e.key != VK_BACK && e.key != VK_RETURN) return;
  // Cleared before the target check, so the rotation ends even if the target is no longer valid.
  // Enter then commits, while Escape and Backspace drop the box.
  m_rotating = m_rotationPending = 0;
  if (!m_op->IsTargetValid(e.view)) return;
  m_op->DrawRotated(e.view, m_op->GetRotation(), 1);
  ReleaseCapture(e.view);
  if (e.key == VK_RETURN)
    Commit(e.view);
  else
    m_op->Reset();
}

// The loop order sets the range. 5 drops to about -1.283 and stays, while 2 drops to -4.283 and
// the second loop brings it back to 2. With the loops swapped, 2 would end as -4.283.
double CSelectFaceToolBase::NormaliseAngle(double g) {
  while (g > M_PI / 2) g -= 2 * M_PI;
  while (g < -M_PI / 2) g += 2 * M_PI;
  return g;
}

void CSelectFaceToolBase::FillFaceRecord(CCommandToolSelectFaceData &record, CPageView *view, const CShapeFaceOp &op) {
  QVPageDocument *page = view ? view->GetDocument() : nullptr;
  const double resolution = page ? page->GetBaseResolution() : 600.0;
  double degrees = view ? view->GetRotate() : 0;
  // Mirroring in one axis reverses the sense of rotation; mirroring in both cancels out, hence the
  // comparison for inequality.
  if (view && ((view->GetReverseH() != 0) != (view->GetReverseV() != 0))) degrees = -degrees;
  const double f = degrees * M_PI / 180;
  record.shapeKind = op.kind == 1 ? TOOLSHAPE_ELLIPSE : TOOLSHAPE_RECT;
  record.angle = NormaliseAngle(op.GetRotation() + f) * 57.29577951308232;
  UCPointD s(op.GetStartPoint().x, op.GetStartPoint().y), e(op.GetEndPoint().x, op.GetEndPoint().y);
  // Drawn from the centre, the start point is the middle of the box. With start 60 and end 300 the
  // opposite corner is 2 * 60 - 300 = -180, and the centre below comes out at 60 again.
  if (op.fromCentre) s = UCPointD(2 * s.x - e.x, 2 * s.y - e.y);
  const UCPointD c((s.x + e.x) / 2, (s.y + e.y) / 2);
  // Turns a corner about the box centre by the view's rotation, which is also added to the stored
  // angle. In an unrotated view f is 0 and corners stay put.
  auto turn = [&](const UCPointD &q) {
    return UCPointD(c.x + (q.x - c.x) * std::cos(f) - (q.y - c.y) * std::sin(f),
                    c.y + (q.y - c.y) * std::cos(f) + (q.x - c.x) * std::sin(f));
  };
  const UCPointD ts = turn(s), te = turn(e);
  record.start = UCPointD(millimetres(ts.x, resolution), millimetres(ts.y, resolution));
  record.end = UCPointD(millimetres(te.x, resolution), millimetres(te.y, resolution));
}

// The op is reset last because FillFaceRecord still reads its points, rotation and kind.
void CSelectFaceToolBase::Commit(CPageView *view) {
  CCommandToolSelectFaceData record;
  FillRecord(record);
  FillFaceRecord(record, view, *m_op);
  ApplySelectFace(EditViewOf(view), record);
  m_op->Reset();
}

CSelectRectTool::CSelectRectTool() : CSelectFaceToolBase(ToolFourCC("SLRC"), 6009) { m_iconId = 20100; }

CToolParam *CSelectRectTool::CreateParam() { return new CSelectRectToolParam(FindToolKindInfo(m_info.id)); }

CSelectEllipseTool::CSelectEllipseTool() : CSelectFaceToolBase(ToolFourCC("SLEL"), 6010) {
  m_iconId = 20101;
  // Kind 1 is the value FillFaceRecord turns into the ellipse shape; other kinds become a
  // rectangle.
  m_faceKind = 1;
}

CToolParam *CSelectEllipseTool::CreateParam() { return new CSelectEllipseToolParam(FindToolKindInfo(m_info.id)); }
