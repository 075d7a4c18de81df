/*
 * Owns one open page with its undo history, selection and layer backups, and spreads news of
 * changes. Layer array callbacks become application events, while redraws go out by two routes:
 * UpdateAllViews walks the open page windows and three palettes, and the base class's list serves
 * the views registered with the handler. SetDocument is where the page is swapped, so callbacks
 * and backups follow it there. Guide edits and arrow keys on rulers make their change first and
 * ask for a redraw afterwards.
 */
#include "app/windows/pagedochandler.h"

#include <cmath>
#include <memory>

#include "app/canvas/rulercontrol.h"
#include "app/canvas/rulermanipulator.h"
#include "app/history/doitemlayer.h"
#include "app/history/doitemselectarea.h"
#include "app/history/doitemsetting.h"
#include "app/history/domanager.h"
#include "app/palettes/navigator.h"
#include "app/shell/baseapp.h"
#include "app/view/pageeditview.h"
#include "app/view/selectarea.h"
#include "app/windows/pagewindow.h"
#include "app/windows/palettewindow.h"
#include "app/windows/storydochandler.h"
#include "common/base/ucalert.h"
#include "common/geometry/ucpoint.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvstorydocument.h"
#include "core/layers/qvgridlayer.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/qvvectorv4layer.h"

namespace {

constexpr uint32_t kNavigatorPalette = 0x4E564754u;  // 'NVGT'
constexpr uint32_t kLayerPalette = 0x4C594552u;      // 'LYER'
constexpr uint32_t kPropertyPalette = 0x50525054u;   // 'PRPT'
constexpr int kAddGuideName = 4024;

void fire(int type, intptr_t value, void *pointer) {
  if (CBaseApp *app = GetApp()) app->FireEvent(type, value, pointer, nullptr);
}

}  // namespace

CPageDocHandler::CPageDocHandler() : m_selectArea(new CSelectArea(this)) { m_doManager = new CDoManager(this); }

CPageDocHandler::~CPageDocHandler() {
  // The history's records point into the page: they go first.
  delete m_doManager;
  m_doManager = nullptr;
  // The copies belong to the handler only while m_floatMoveOwned is set; otherwise they are left
  // alone.
  if (m_floatMoveOwned)
    for (int i = 0; i < m_floatMoveCopies.GetSize(); ++i) delete m_floatMoveCopies[i];
  delete m_floatSelectionItem;
  delete m_selectArea;
  SetDocument(nullptr);
}

// Takes ownership: the former page is deleted. Passing the page already held returns early, since
// going on would delete the very page being kept.
void CPageDocHandler::SetDocument(QVPageDocument *document) {
  if (document == m_document) return;
  // Detached before the delete below, so tearing down the old page's layers raises no events.
  InstallCallbacks(0);
  // The backups belong to the old page's layers.
  m_layerBackup.Clear();
  delete m_backupVectorLayer;
  m_backupVectorLayer = nullptr;
  delete m_document;
  m_document = document;
  InstallCallbacks(1);
}

void CPageDocHandler::InstallCallbacks(int on) {
  if (!m_document) return;
  QVLayerArray *array = m_document->GetLayerArray();
  array->SetCallback(on ? &OnCurrentLayer : nullptr);
  array->SetChangeLayerArrayCallback(on ? &OnLayerArray : nullptr);
  array->SetAddRulerCallback(on ? &OnAddRuler : nullptr);
  array->SetDelRulerCallback(on ? &OnDelRuler : nullptr);
}

void CPageDocHandler::OnCurrentLayer(QVLayer *previous, QVLayer *current) {
  fire(7, reinterpret_cast<intptr_t>(previous), current);
}

void CPageDocHandler::OnLayerArray(QVLayerArray *array) { fire(8, 0, array); }
void CPageDocHandler::OnAddRuler(QVRulerObject *ruler) { fire(13, 0, ruler); }
void CPageDocHandler::OnDelRuler(QVRulerObject *ruler) { fire(14, 0, ruler); }

void CPageDocHandler::FireChangedEvent() { fire(26, 0, nullptr); }

void CPageDocHandler::GetDisplayName(UCString &out) const {
  out = "";
  if (!m_document) return;
  QVStoryDocument *story = m_storyHandler ? m_storyHandler->GetStoryDocument() : nullptr;
  QVStoryLayer *entry = story ? m_storyHandler->FindOpenEntry(this) : nullptr;
  // first counts from 0 while names count from 1: index 4 reads as page 5, or as pages 5 and 6 for
  // a double entry.
  int first = 0;
  if (entry && story->GetPageNumberFromLayer(first, entry, 1)) {
    const int pair = entry->IsDoubleStructure();
    UCString format;
    format.LoadStringA(pair ? 3031 : 3032);
    const UCString name = m_storyHandler->GetDisplayName();
    if (pair)
      out.Format(format.GetStr(), name.GetStr(), first + 1, first + 2);
    else
      out.Format(format.GetStr(), name.GetStr(), first + 1);
    return;
  }
  if (!m_document->GetDocumentFileName(out)) m_document->GetNewDocumentName(out);
}

// A new page counts as unsaved even before its first change.
int CPageDocHandler::HasUnsavedChanges() const {
  return m_document && (m_document->IsNewDocument() || m_document->IsModified()) ? 1 : 0;
}

int CPageDocHandler::AskSaveChanges() const {
  UCString name;
  GetDisplayName(name);
  UCAlert alert;
  alert.SetAlertID(UCDOC_ALERT_SAVE_CHANGES, 0, name.GetStr());
  return alert.doAlert(nullptr, nullptr);
}

// Only the id is held, 0 for none, and the layer is looked up on each call, so no pointer to a
// deleted layer is kept.
QVLayer *CPageDocHandler::GetEditModeLayer(int) const {
  return m_editModeLayerId && m_document ? m_document->GetLayerArray()->FindLayerID(m_editModeLayerId) : nullptr;
}

int CPageDocHandler::CanAddLayers(int count, int alert) {
  const int have = m_document ? m_document->GetLayerCount() : 0;
  // The total must stay below the limit, so reaching PAGE_MAX_LAYERS itself is refused; the sum is
  // made in 64 bits so a huge count cannot overflow.
  if (static_cast<int64_t>(have) + count < PAGE_MAX_LAYERS) return 1;
  if (alert) {
    UCAlert a;
    a.SetAlertID(PAGE_ALERT_TOO_MANY_LAYERS, 0, "9999");
    a.doAlert(GetApp() ? GetApp()->GetMainWindow() : nullptr);
  }
  return 0;
}

void CPageDocHandler::BackupLayer(QVLayer *layer, int) {
  // Both copies are dropped first, so at most one of them is filled afterwards and a null layer
  // just empties the backup.
  delete m_backupVectorLayer;
  m_backupVectorLayer = nullptr;
  m_layerBackup.Clear();
  if (!layer) return;
  // Vector layers are raster folders too: they are asked first.
  if (layer->IsVectorLayer())
    m_backupVectorLayer = layer->CopyLayer(1, m_document, 0, 0);
  else
    m_layerBackup.Backup(layer);
}

void CPageDocHandler::UpdateAllViews(int flags, int code, void *value, CPageView *given) {
  // With neither code nor value the page views are left alone and only the palettes below are
  // updated.
  if (code || value) {
    int first = 1;
    bool seen = false;
    for (CPageWindow *w = GetActivePageWindow(); w; w = GetNextPageWindow(w)) {
      if (w->GetPageDocHandler() != this) continue;
      // first means the first window met that shows this page, not the first of the program: with
      // windows A and C on this page and B on another, PAGEUPDATE_NOT_FIRST skips A and updates C.
      const int skip = first && (flags & PAGEUPDATE_NOT_FIRST);
      first = 0;
      // Noted also for a skipped window, so the fallback below does not update a view the flag
      // left out.
      seen = seen || w->GetPageView() == given;
      if (!skip) w->GetPageView()->Update(code, value);
    }
    // A view no window holds would keep showing the blocks it rendered before the change.
    if (given && !seen) given->Update(code, value);
  }
  CBaseApp *app = GetApp();
  if (!app) return;
  if (!(flags & PAGEUPDATE_NOT_NAVIGATOR))
    if (CPaletteWindow *p = app->FindPalette(kNavigatorPalette)) {
      p->Update(code, value);
      // The palette's own update only refreshes its readouts and redraws given rectangles; the change
      // itself reaches the small page through its view.
      auto *navigator = dynamic_cast<CNavigator *>(p);
      CPageNavigateView *view = navigator ? navigator->GetNavigateView() : nullptr;
      // The navigator may be showing another page, whose view must not redraw for this change.
      if (view && view->IsValid() && view->GetDocHandler() == this && code != PAGEVIEW_IMMEDIATE) view->Update(code, value);
    }
  if (!(flags & PAGEUPDATE_NOT_LAYER))
    if (CPaletteWindow *p = app->FindPalette(kLayerPalette)) p->Update(code, value);
  if (!(flags & PAGEUPDATE_NOT_PROPERTY))
    if (CPaletteWindow *p = app->FindPalette(kPropertyPalette)) p->Update(0, nullptr);
}

void CPageDocHandler::UpdateOtherViews(CBaseWindow *view, int code) {
  // The qualified call reaches the base's overload, which this class's own UpdateAllViews hides;
  // it goes to registered views rather than through the windows.
  CDocumentHandler::UpdateAllViews(view, code, nullptr);
}

void CPageDocHandler::RedrawViewsOfLayer(QVLayer *layer, int code) {
  // Every view shows the page's current layer until views keep one of their own.
  if (layer && m_document && m_document->GetCurrentLayer() == layer)
    CDocumentHandler::UpdateAllViews(nullptr, code, nullptr);
}

void CPageDocHandler::SetViewsSelectionState(int state) {
  m_viewsSelectionState = state;
  for (int i = 0; i < GetViewCount(); ++i)
    if (auto *view = dynamic_cast<CPageView *>(GetView(i))) view->SetSelectionMaskValid(state);
}

void CPageDocHandler::UpdateViewsSelectionTimer() {
  for (int i = 0; i < GetViewCount(); ++i)
    if (auto *view = dynamic_cast<CPageView *>(GetView(i))) view->UpdateSelectionTimer();
}

void CPageDocHandler::ClearVectorSelection(int refresh) {
  // The walk runs only while m_strokesSelected is set, so code that selects strokes has to set it
  // or they stay selected.
  if (!m_strokesSelected || !m_document) return;
  const QVLayerArray *array = m_document->GetLayerArray();
  for (int i = 0; i < array->GetCount(); ++i)
    if (auto *v4 = dynamic_cast<QVVectorV4Layer *>(array->GetLayer(i))) v4->ClearVectorSelect();
  m_strokesSelected = 0;
  if (refresh) UpdateAllViews(0, PAGEVIEW_UPDATE_OVERLAY, nullptr);
}

void CPageDocHandler::SnapGuide(QVGuideLayer::_tagGUIDEDATA &guide, int snap, const UCLength &interval) const {
  if (snap != 1 || !m_document) return;
  const QVLayerArray *array = m_document->GetLayerArray();
  // Snapping needs exactly one grid layer; with none or several the guide stays where it was put.
  if (array->GetTypeCount(QVKIND_GRID) != 1) return;
  const QVGridLayer *grid = nullptr;
  for (int i = 0; i < array->GetCount() && !grid; ++i) grid = dynamic_cast<const QVGridLayer *>(array->GetLayer(i));
  const double step = interval.GetAs(2);
  if (!grid || !(step > 0)) return;
  const double origin = (guide.orientation ? grid->GetOriginX() : grid->GetOriginY()).GetAs(2);
  const double at = guide.position.GetAs(2);
  // Nearest grid line counted from the origin: with origin 3 and step 10, a guide at 27 gives
  // round(2.4) = 2 and lands on 23.
  guide.position = UCLength(origin + std::round((at - origin) / step) * step, 2);
}

void CPageDocHandler::RefreshAfterGuide() { UpdateAllViews(0, PAGEVIEW_UPDATE_OVERLAY, nullptr); }

QVGuideLayer *CPageDocHandler::AddGuide(const QVGuideLayer::_tagGUIDEDATA &guide, int snap, const UCLength &interval,
                                        int *index) {
  if (!m_document) return nullptr;
  QVGuideLayer::_tagGUIDEDATA snapped = guide;
  SnapGuide(snapped, snap, interval);
  auto *layer = dynamic_cast<QVGuideLayer *>(m_document->GetCurrentLayer());
  std::unique_ptr<CDoItem> step;
  // A locked guide layer is not added to; a new layer is made instead, and the undo step is then
  // for the added layer rather than for its guides.
  if (!layer || layer->IsLocked()) {
    QVLayer *made = m_document->CreateNewLayer(0, 0, 0, 0, nullptr, QVKIND_GUIDE, 1);
    layer = dynamic_cast<QVGuideLayer *>(made);
    if (!layer) {
      delete made;
      return nullptr;
    }
    // Made current, so that the next guide joins it rather than making another layer.
    m_document->InsertLayer(layer, -1, 1);
    step.reset(CDoItemRestoreLayer::CreateAdded(this, layer, nullptr));
  } else {
    // The guides as they were; the step reads them as they are when it is first undone, so that a guide
    // still being dragged out goes back from where it was let go.
    step.reset(new CDoItemGuide(this, layer));
  }
  const int at = layer->AddGuide(snapped);
  // A guide layer is written only when it changed: without this the guide would not be saved.
  layer->PushModify();
  if (index) *index = at;
  step->SetNameById(kAddGuideName);
  m_doManager->AddItem(step.release());
  RefreshAfterGuide();
  return layer;
}

// Adds no undo step of its own; a drag that began with AddGuide on an existing layer stays within
// that step, which reads the guides when first undone.
void CPageDocHandler::MoveGuide(QVGuideLayer *layer, int index, const QVGuideLayer::_tagGUIDEDATA &guide, int snap,
                                const UCLength &interval) {
  if (!layer || layer->IsLocked() || index < 0 || index >= layer->GetGuideCount()) return;
  QVGuideLayer::_tagGUIDEDATA snapped = guide;
  SnapGuide(snapped, snap, interval);
  layer->SetGuideData(snapped, index);
  layer->SetVisibility(1);
  layer->PushModify();
  RefreshAfterGuide();
}

int CPageDocHandler::Save(const UCFilePath &path) {
  if (!m_document) return 0;
  UCFilePath target = path;
  return m_document->OnSaveDocument(&target);
}

// A shown selection takes the keys; else they nudge the targeted rulers in screen directions.
int CPageDocHandler::HandleArrowKey(CPageView *view, int key, int pressed, uint32_t *flags) {
  if (flags) *flags = 0;
  // With a selection up, the key stops here even when MoveByKey did nothing, so the rulers stay
  // put.
  if (m_selectArea && m_selectArea->GetState() != 0) return m_selectArea->MoveByKey(view, key, pressed) ? 1 : 0;
  if (key < VK_LEFT || key > VK_DOWN) return 0;
  // The Windows arrow keys are numbered left, up, right, down without gaps, so they become codes 5
  // to 8; VK_RIGHT gives 7.
  return HandleRulerOperation(view, pressed, 5 + (key - VK_LEFT), flags);
}

// One page pixel a key, ten with shift.
int CPageDocHandler::GetArrowKeyOffset(int key, int shift, int, UCPoint *offset) {
  // y grows downwards, so up is negative; a key other than an arrow writes a zero offset and
  // answers 0.
  UCPoint step(0, 0);
  const int n = shift ? 10 : 1;
  switch (key) {
    case VK_LEFT: step.x = -n; break;
    case VK_RIGHT: step.x = n; break;
    case VK_UP: step.y = -n; break;
    case VK_DOWN: step.y = n; break;
    default: break;
  }
  if (offset) *offset = step;
  return step.x != 0 || step.y != 0;
}

// Phase 1 at the key-down, 0 at the key-up: one undo step a key run.
int CPageDocHandler::HandleRulerOperation(CPageView *view, int pressed, int code, uint32_t *flags) {
  if (flags) *flags = 0;
  auto *m = view ? dynamic_cast<CRulerManipulator *>(view->GetControlLayer(PAGEVIEW_CONTROL_RULER_MANIPULATOR)) : nullptr;
  // Codes 5 to 8 nudge, 10 and 11 rotate, 12 and 13 zoom; 9 has no operation here.
  if (!m || code < 5 || code > 13 || code == 9) return 0;
  const int phase = pressed ? 1 : 0;
  int update = PAGEVIEW_UPDATE_OVERLAY;
  int done;
  if (code <= 8) done = m->NudgeRulers(phase, code, view, &update);
  else if (code <= 11) done = m->RotateRulersByStep(phase, code, view, &update);
  else done = m->ZoomRulersByStep(phase, code, view, &update);
  // Handles follow the rulers before the redraw below, which would otherwise show them at their
  // old places.
  if (auto *rulers = dynamic_cast<CRulerControlMng *>(view->GetControlLayer(PAGEVIEW_CONTROL_RULER_MANAGER)))
    rulers->UpdateAllHandles(view);
  if (done) UpdateAllViews(0x7FFFFFFE, update, nullptr);
  return done;
}

void CPageDocHandler::GetFloatMoveLayers(UCTArray<int32_t> &ids, UCTArray<QVLayer *> &copies) const {
  ids.SetSize(0);
  copies.SetSize(0);
  for (int i = 0; i < m_floatMoveIds.GetSize(); ++i) {
    ids.Add(m_floatMoveIds[i]);
    copies.Add(m_floatMoveCopies[i]);
  }
}

void CPageDocHandler::SetFloatMoveLayers(const UCTArray<int32_t> &ids, const UCTArray<QVLayer *> &copies) {
  m_floatMoveIds.SetSize(0);
  m_floatMoveCopies.SetSize(0);
  // Entry i of one list belongs to entry i of the other, so only pairs are kept: 3 ids with 2
  // copies store 2 pairs. The former copies leave the list without being deleted.
  for (int i = 0; i < ids.GetSize() && i < copies.GetSize(); ++i) {
    m_floatMoveIds.Add(ids[i]);
    m_floatMoveCopies.Add(copies[i]);
  }
}
