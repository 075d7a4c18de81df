/*
 * Binds a page view to a document handler and lets it go again, builds the parts of its window,
 * and carries size, activation and application events to its layers and controls. Attaching takes
 * a reference on the handler, drops what was cached for the former page and fills the control
 * slots; detaching empties them and gives the reference back. Presses, moves, arrow keys and
 * drawing let the controls release vanished layers first, then pass one common gate, and then go
 * through the slots in index order. A press that a control takes is remembered in capturedControl,
 * and later moves go to that control alone.
 */
#include <algorithm>
#include <cstdint>
#include <memory>

#include "app/3d/c3dltcontrol.h"
#include "app/canvas/bitmapcontrol.h"
#include "app/canvas/filtercontrol.h"
#include "app/canvas/launchercontrol.h"
#include "app/canvas/pageresizecontrol.h"
#include "app/canvas/printcontrol.h"
#include "app/canvas/rulercontrol.h"
#include "app/canvas/rulermanipulator.h"
#include "app/canvas/textframecontrol.h"
#include "app/canvas/vanishcontrol.h"
#include "app/controls/resourceid.h"
#include "app/history/domanager.h"
#include "app/shell/baseapp.h"
#include "app/shell/toolmanager.h"
#include "app/tools/gdidrawmng.h"
#include "app/view/pageview.h"
#include "app/windows/pagedochandler.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreencache.h"
#include "core/documents/qvpagedocument.h"
#include "core/render/qvbitmap.h"
#include "core/render/qvrender.h"

namespace {

constexpr UINT_PTR kRenderTimer = 16000;
constexpr UINT_PTR kOutlineTimer = 16001;
// In milliseconds, so the outline timer ticks about three times a second.
constexpr UINT kOutlineStep = 333;
constexpr UINT_PTR kGatherTimer = 16003;
constexpr UINT_PTR kBrushTrackTimer = 16009;

constexpr int kEventToolChanged = 4;
constexpr int kEventLayerList = 7;
constexpr int kEventLayerArray = 8;
constexpr int kEventViewChanged = 9;
constexpr int kEventRulerAdded = 13;
constexpr int kEventRulerDeleted = 14;
constexpr int kEventPageChanged = 26;

constexpr uint32_t kObjectSelectTool = 0x534C4F42u;  // 'SLOB'
constexpr uint32_t kLayerMoveTool = 0x4C594D56u;     // 'LYMV'

// The pointer is borrowed from the tool manager's special tool. It is null while there is no
// application or no tool manager, as in a test that makes only a view.
CSpecialOp *SpecialOperation() {
  CBaseApp *app = GetApp();
  CToolManager *tools = app ? app->GetToolManager() : nullptr;
  return tools ? &tools->GetSpecialTool().op : nullptr;
}

// 1 when a running special operation was ended.
int AbortSpecialOperation() {
  CSpecialOp *op = SpecialOperation();
  // Mode 0 means that nothing runs; the 0 returned then lets the caller skip a redraw.
  if (!op || op->mode == 0) return 0;
  op->Abort();
  return 1;
}

}  // namespace

// ---- binding

void CPageView::AttachDocHandler(CPageDocHandler *handler) {
  // Has to come before the detach: with the same handler, the view might hold the last reference,
  // and detaching would delete the handler that is about to be bound.
  if (handler == docHandler) return;
  if (docHandler) DetachDocHandler();
  // So a null handler unbinds the view and binds nothing.
  if (!handler) return;
  docHandler = handler;
  // Held for as long as the view is bound; DetachDocHandler gives it back.
  handler->AddRef();
  handler->AddView(this);

  delete baseImage;
  baseImage = nullptr;
  delete overlayImage;
  overlayImage = nullptr;
  // The keys are zeroed together with the images they describe, so that a key of the former page
  // cannot match later.
  std::fill(std::begin(baseImageKey), std::end(baseImageKey), 0);
  std::fill(std::begin(overlayImageKey), std::end(overlayImageKey), 0);
  // The render cache is kept while the size stays, and a story's pages are of one size: nothing in it
  // belongs to the new page, not even as a stand-in while a block renders, or the page shown before
  // would show through the new one.
  if (render && render->m_pageCache) render->m_pageCache->ClearAllFlag(nullptr);
  InvalidateAll();
  // Done before the navigator test, so a navigator's view ends up with empty slots.
  for (int i = 0; i < PAGEVIEW_CONTROL_COUNT; ++i) SetControlLayer(i, nullptr);
  if (isNavigator) return;

  QVPageDocument *page = handler->GetPageDocument();
  // The controls are made with the page, which is why a new binding needs new ones. The slots were
  // emptied just above, so plain assignment loses no control.
  controlLayers[PAGEVIEW_CONTROL_FILTER] = new CFilterControl(page);
  controlLayers[PAGEVIEW_CONTROL_PRINT] = new CPrintControl(page);
  controlLayers[PAGEVIEW_CONTROL_RULER_MANIPULATOR] = new CRulerManipulator(page);
  controlLayers[PAGEVIEW_CONTROL_TEXT_FRAME] = new CTextFrameControl(page, this);
  controlLayers[PAGEVIEW_CONTROL_PAGE_RESIZE] = new CPageResizeControl(page);
  controlLayers[PAGEVIEW_CONTROL_BITMAP] = new C3DLTControl(page, this);
  controlLayers[PAGEVIEW_CONTROL_RULER_MANAGER] = new CRulerControlMng(page);
  controlLayers[PAGEVIEW_CONTROL_VANISH] = new CVanishControl(page);
  auto *launcher = new CLauncherControl(page);
  controlLayers[PAGEVIEW_CONTROL_LAUNCHER] = launcher;
  controlLayers[PAGEVIEW_CONTROL_LIGHTNING] = new CLightningControl(page);
  // Runs last because it is handed the view, whose ten slots are filled by now.
  launcher->BuildItems(this);
}

// Returns 1 when a handler was let go and 0 when none was bound, so a second call does nothing.
int CPageView::DetachDocHandler() {
  if (!docHandler) return 0;
  pendingBlocks.SetSize(0);
  // A view can be bound without having a window, and then it has no timers to stop.
  if (IsValid()) {
    ::KillTimer(m_hWnd, kRenderTimer);
    ::KillTimer(m_hWnd, kOutlineTimer);
  }
  delete displayLayers;
  displayLayers = nullptr;
  delete currentDisplayLayers;
  currentDisplayLayers = nullptr;
  // The controls were made with the page, so they are deleted while the handler still keeps it
  // alive.
  for (int i = 0; i < PAGEVIEW_CONTROL_COUNT; ++i) SetControlLayer(i, nullptr);
  statusKeeper.Clear();
  CPageDocHandler *handler = docHandler;
  handler->RemoveView(this);
  // The target is a layer of the page, which may go with the handler.
  targetLayer.Clear();
  docHandler = nullptr;
  // The last step, since this may be the final reference and delete the handler with its page. By
  // now the target, the controls, the display arrays and docHandler are cleared; the local copy is
  // needed because the member is already null.
  handler->Release();
  return 1;
}

void CPageView::SetDocHandler(CPageDocHandler *handler, HWND parent) {
  // Unlike AttachDocHandler, a null handler leaves the present binding as it is.
  if (handler) AttachDocHandler(handler);
  // An existing window is kept, and the parent passed in is then ignored. A new one fills the
  // parent's client area, or starts with an empty rectangle when there is no parent.
  if (IsValid()) return;
  RECT client{0, 0, 0, 0};
  if (parent) ::GetClientRect(parent, &client);
  Create(parent, &client);
}

// The slot owns its control and deletes the one it replaces. Passing the same pointer again must
// return early, or the control would be deleted and then stored. Replacing the captured control
// ends the capture, so a drag cannot go on with a control that never got the press. The slot must
// lie between 0 and PAGEVIEW_CONTROL_COUNT - 1.
void CPageView::SetControlLayer(int slot, CBitmapControl *control) {
  if (controlLayers[slot] == control) return;
  delete controlLayers[slot];
  controlLayers[slot] = control;
  if (capturedControl == slot) capturedControl = -1;
}

// An index out of range gives null like an empty slot. The control lets go of vanished layers
// before it is handed out.
CBitmapControl *CPageView::GetControlLayer(int i) {
  CBitmapControl *c = i >= 0 && i < PAGEVIEW_CONTROL_COUNT ? controlLayers[i] : nullptr;
  if (c) c->ReleaseGoneLayers(this);
  return c;
}

// Asks each control without stopping at the first that released something, because they hold their
// layers separately. The result is 1 if at least one let go.
int CPageView::ReleaseGoneControlLayers(int refresh) {
  int released = 0;
  for (CBitmapControl *c : controlLayers)
    if (c && c->ReleaseGoneLayers(this)) released = 1;
  // The marks of what was let go vanish.
  if (released && refresh) Update(PAGEVIEW_OVERLAY, nullptr);
  return released;
}

// Pointers are set to null as they are deleted, so calling this twice does no harm. The handler's
// reference is not given back here; that is DetachDocHandler's part.
void CPageView::DeleteLifeObjects() {
  for (int i = 0; i < PAGEVIEW_CONTROL_COUNT; ++i) SetControlLayer(i, nullptr);
  delete displayLayers;
  displayLayers = nullptr;
  delete currentDisplayLayers;
  currentDisplayLayers = nullptr;
  delete baseImage;
  baseImage = nullptr;
  delete overlayImage;
  overlayImage = nullptr;
  delete selectionMask;
  selectionMask = nullptr;
  delete render;
  render = nullptr;
  delete gdiDrawMng;
  gdiDrawMng = nullptr;
}

// ---- the window

void CPageView::ResetControls() {
  RECT client{0, 0, 0, 0};
  ::GetClientRect(m_hWnd, &client);
  const int cx = GetSystemMetrics(SM_CXVSCROLL), cy = GetSystemMetrics(SM_CYHSCROLL);
  // Each bar stops short of the corner they share: with a client area of 320 x 240 and bars 17
  // wide, the horizontal one covers 0 to 303 and the vertical one 0 to 223. The lower limit keeps
  // a bar's size from going negative in a window smaller than the bars.
  const int right = std::max<int>(client.left, client.right - cx);
  const int bottom = std::max<int>(client.top, client.bottom - cy);
  HWND h = CreateScrollBar(RECT{client.left, bottom, right, client.bottom}, 0, 0);
  HWND v = CreateScrollBar(RECT{right, client.top, client.right, bottom}, 1, 1);
  // A navigator has both bars too, only hidden, and gets no corner piece.
  if (isNavigator) {
    ::ShowWindow(h, SW_HIDE);
    ::ShowWindow(v, SW_HIDE);
  } else {
    // Fills the square between the two bars. Its id 2 follows the bars' ids 0 and 1.
    CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, right, bottom, client.right - right,
                    client.bottom - bottom, m_hWnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(2)), nullptr,
                    nullptr);
  }

  // Each new object is complete before the old one is deleted, so an exception while making it
  // leaves the view with the old one.
  auto cache = std::make_unique<QVRender>();
  cache->Initialize(0);
  delete render;
  render = cache.release();
  auto mask = std::make_unique<QVBitmap>();
  delete selectionMask;
  selectionMask = mask.release();
  auto drawers = std::make_unique<CGdiDrawMng>();
  delete gdiDrawMng;
  gdiDrawMng = drawers.release();

  ApplyLayout();
  if (GetPageDocument() && !isNavigator) UpdateLayerControls(1);
  CBaseWindow::ResetControls();
}

void CPageView::OnSize(int width, int height) {
  ::KillTimer(m_hWnd, kOutlineTimer);
  RecalcLayout();
  UpdateScrollBars(0);
  ResizeRenderCache(0);
  // The navigator's view stays silent, and there may be no application at all.
  if (!isNavigator)
    if (CBaseApp *app = GetApp()) app->FireEvent(kEventViewChanged, 0, this, this);
  CBaseWindow::OnSize(width, height);
  // The timer was stopped at the start so that it cannot tick on through the resize; it starts
  // again only for a bound view with a selection that is not a navigator's.
  if (docHandler && HasSelection() && !isNavigator) ::SetTimer(m_hWnd, kOutlineTimer, kOutlineStep, nullptr);
}

// ---- activation

void CPageView::OnActivate(int active) {
  CBaseWindow::OnActivate(active);
  if (!docHandler) return;
  if (HasSelection() && !isNavigator && IsValid()) {
    if (active)
      ::SetTimer(m_hWnd, kOutlineTimer, kOutlineStep, nullptr);
    else
      ::KillTimer(m_hWnd, kOutlineTimer);
  }
  if (C3DLTControl *layout = Find3DLTControl(this)) layout->OnViewActivate(active);
  QVLayerArray *layers = GetLayerArray();
  if (active) {
    // A target hidden in the meantime is shown again when its view becomes active. The layer array
    // is refreshed before the views are told, so that they draw from the new state.
    if (QVLayer *target = Target(); target && !target->IsVisibility()) {
      target->SetVisibility(1);
      if (layers) layers->RefreshLowerStatus();
      docHandler->UpdateAllViews(0, PAGEVIEW_UPDATE_ALL, nullptr);
    }
    // Both have to be read before the kept selection is put back, because that may change the
    // page's current layer.
    QVLayer *viewCurrent = GetCurrentLayer();
    QVLayer *pageCurrent = layers ? layers->GetCurrentLayer() : nullptr;
    // Views share the page's layer array, so the selection this view kept when it was left is put
    // back now. An editing mode forbids that. The keeper is emptied afterwards, so the same status
    // is not applied twice.
    if (docHandler->GetEditMode() == 0 && statusKeeper.GetCount() > 0 && layers) {
      statusKeeper.RejectSelectStatus(layers, 1);
      statusKeeper.Clear();
    }
    QVLayer *now = layers ? layers->GetCurrentLayer() : nullptr;
    // Putting the selection back can make another layer current, and then the backup has to be
    // taken of that one.
    if (now != pageCurrent && now) docHandler->BackupLayer(now, 1);
    // What this view showed as current while inactive against what the page had meanwhile.
    if (viewCurrent && pageCurrent && viewCurrent != pageCurrent) {
      // Between two rasters an overlay update is enough, while a change between a raster and a
      // mask redraws the page.
      if (QVLayer::NeedRenderWithCurrentChange(viewCurrent, pageCurrent) == 1) {
        docHandler->UpdateAllViews(0, PAGEVIEW_UPDATE_ALL, nullptr);
        Update(PAGEVIEW_UPDATE_ALL, nullptr);
      } else {
        Update(PAGEVIEW_OVERLAY, nullptr);
      }
      UpdateLayerControls(1);
    }
    if (now) UpdateToolState(now);
    return;
  }
  if (IsValid()) {
    ::KillTimer(m_hWnd, kGatherTimer);
    ::KillTimer(m_hWnd, kBrushTrackTimer);
  }
  // A change still waiting to be recorded goes into the history now, before work goes on in
  // another view.
  if (CDoManager *history = docHandler->GetDoManager()) history->FlushDelayed();
  if (docHandler->GetEditMode() == 0 && layers) {
    // Cleared first, so that entries of an earlier deactivation do not mix with the new ones.
    statusKeeper.Clear();
    statusKeeper.KeepSelectStatus(layers);
  }
  AbortSpecialOperation();
  lastButtonValue = 0;
}

// ---- application events

void CPageView::OnEvent(int type, intptr_t value, void *sender) {
  if (isNavigator || !docHandler) return;
  QVPageDocument *page = GetPageDocument();
  switch (type) {
    // All three tell the ruler controls, but only a changed layer list goes on to rebuild the
    // display arrays and refresh the layer controls. The arrays are rebuilt first.
    case kEventLayerList:
    case kEventRulerAdded:
    case kEventRulerDeleted:
      NotifyRulerControls();
      if (type == kEventLayerList) {
        RebuildLayerArray();
        RebuildCurrentLayerArray();
        UpdateLayerControls(1);
        if (C3DLTControl *layout = Find3DLTControl(this)) layout->FollowCurrentLayer();
      }
      break;
    case kEventLayerArray:
      RebuildLayerArray();
      RebuildCurrentLayerArray();
      break;
    case kEventToolChanged: {
      docHandler->CommitFloatMove(this);
      // A pick left by the selection tool is cleared instead of anything else: the break skips the
      // rest, so a running special operation goes on.
      if (page && page->IsSLToolSelect()) {
        page->ClearSLToolSelect();
        docHandler->UpdateAllViews(254, PAGEVIEW_UPDATE_ALL, nullptr);
        break;
      }
      // The value is the new tool's id, and the sender is the old tool or null when there was
      // none.
      const auto newTool = static_cast<uint32_t>(value);
      const CTool *oldTool = static_cast<const CTool *>(sender);
      const uint32_t oldId = oldTool ? oldTool->GetKindId() : 0;
      const bool moving = newTool == kObjectSelectTool || newTool == kLayerMoveTool || oldId == kObjectSelectTool ||
                          oldId == kLayerMoveTool;
      // Aborted only if the object selection or the layer move tool is entered or left; going from
      // the hand to the eraser leaves it running. The overlay is redrawn only if something really
      // ended.
      if (moving && AbortSpecialOperation()) Update(PAGEVIEW_OVERLAY, nullptr);
      break;
    }
    case kEventPageChanged:
      if (page && page->IsSLToolSelect()) {
        page->ClearSLToolSelect();
        docHandler->UpdateAllViews(254, PAGEVIEW_UPDATE_ALL, nullptr);
      }
      break;
    default:
      break;
  }
}

// ---- the control layers

namespace {

// The gate every offer passes first: with all option bits off only a ruler manipulator showing rulers
// opens it, and a busy view is left alone.
bool ControlsOpen(CPageView *view, uint32_t flags, CBitmapControl *manipulator, int navigator) {
  if (navigator || view->IsBusy()) return false;
  if (flags != 0) return true;
  // An empty slot or another class of control gives null here and keeps the gate shut.
  auto *m = dynamic_cast<CRulerManipulator *>(manipulator);
  return m && m->HasShownRulers(view) != 0;
}

}  // namespace

UCPoint CPageView::ControlPoint(const UCPoint &window) {
  UCPoint page;
  WindowToPagePoint(page, window.x, window.y);
  return page;
}

int CPageView::ControlsPress(const UCPoint &pt) {
  // Dropped before the gate is tried, so a press that is refused or that no control takes leaves
  // -1 behind.
  capturedControl = -1;
  ReleaseGoneControlLayers(1);
  if (!ControlsOpen(this, viewFlags, controlLayers[PAGEVIEW_CONTROL_RULER_MANIPULATOR], isNavigator)) return 0;
  const UCPoint page = ControlPoint(pt);
  for (int i = 0; i < PAGEVIEW_CONTROL_COUNT; ++i) {
    CBitmapControl *c = controlLayers[i];
    // Presses skip inactive controls, whereas hovers and keys are offered to them too. The first
    // one that answers 1 wins, so a lower slot goes before a higher one.
    if (!c || !c->IsActive(this)) continue;
    if (c->OnPress(page, this) == 1) {
      capturedControl = i;
      return 1;
    }
  }
  return 0;
}

int CPageView::ControlsSecondPress(const UCPoint &pt) {
  // A second press chooses afresh and may capture another control than the first press did.
  capturedControl = -1;
  ReleaseGoneControlLayers(1);
  if (!ControlsOpen(this, viewFlags, controlLayers[PAGEVIEW_CONTROL_RULER_MANIPULATOR], isNavigator)) return 0;
  const UCPoint page = ControlPoint(pt);
  for (int i = 0; i < PAGEVIEW_CONTROL_COUNT; ++i) {
    CBitmapControl *c = controlLayers[i];
    if (!c || !c->IsActive(this)) continue;
    if (c->OnDoublePress(page, this) == 1) {
      capturedControl = i;
      return 1;
    }
  }
  return 0;
}

int CPageView::ControlsMove(const UCPoint &pt, int gesture, CResourceID &cursor) {
  ReleaseGoneControlLayers(1);
  if (!ControlsOpen(this, viewFlags, controlLayers[PAGEVIEW_CONTROL_RULER_MANIPULATOR], isNavigator)) return 0;
  const UCPoint page = ControlPoint(pt);
  const int busyFlag = gesture ? 1 : 0;
  // While a control holds the press, its own answer is final, even a 0, and the others are not
  // asked.
  if (capturedControl >= 0) {
    CBitmapControl *c = controlLayers[capturedControl];
    return c ? c->OnHover(page, busyFlag, &cursor, this) : 0;
  }
  // The window has the mouse but no control holds the press, so the drag belongs to something else
  // and hovering is left out.
  if (m_hWnd && ::GetCapture() == m_hWnd) return 0;
  for (CBitmapControl *c : controlLayers)
    if (c && c->OnHover(page, busyFlag, &cursor, this) == 1) return 1;
  return 0;
}

int CPageView::ControlsKey(int key, int flags) {
  ReleaseGoneControlLayers(1);
  if (!ControlsOpen(this, viewFlags, controlLayers[PAGEVIEW_CONTROL_RULER_MANIPULATOR], isNavigator)) return 0;
  // The arrow keys are the consecutive codes 37 to 40: left, up, right, down. Other keys never
  // reach a control.
  if (key < VK_LEFT || key > VK_DOWN) return 0;
  for (CBitmapControl *c : controlLayers)
    if (c && c->OnKey(static_cast<unsigned>(key), flags ? 1 : 0, this) == 1) return 1;
  return 0;
}

int CPageView::RenderControls(QVBitmap *overlay, const UCRect &rect) {
  // Drawing already: what was let go is simply not drawn.
  ReleaseGoneControlLayers(0);
  if (!ControlsOpen(this, viewFlags, controlLayers[PAGEVIEW_CONTROL_RULER_MANIPULATOR], isNavigator)) return 0;
  // Without an overlay nothing is drawn, and the result only tells that the gate is open.
  if (!overlay) return 1;
  // Blending works against the base image and is chosen only when that has exactly the overlay's
  // size; otherwise the controls draw plainly.
  const bool blend = baseImage && baseImage->GetWidth() == overlay->GetWidth() &&
                     baseImage->GetHeight() == overlay->GetHeight();
  // Each control present draws, without a look at IsActive and without stopping, so a later slot
  // draws over an earlier one.
  for (CBitmapControl *c : controlLayers) {
    if (!c) continue;
    if (blend) c->BitmapBlendRender(*overlay, this, rect, *baseImage);
    else c->BitmapRender(overlay, this, rect);
  }
  return 1;
}
