/*
 * Gives undo records and the history one narrow way to reach the page document handler, its page,
 * views and layer backup, as well as the application's preferences, palettes and tools. The calls
 * that take an owner accept a null one and then do nothing or give back a neutral value. The layer
 * backup is the shared state behind many of them: a record that changes or moves a layer must
 * bring it up to date here, since the next edit's undo reads it.
 */
#include "app/history/doowner_p.h"


#include "app/shell/appcolorset.h"
#include "app/shell/apppreference.h"
#include "app/shell/baseapp.h"
#include "app/shell/toolmanager.h"
#include "app/shell/userenvironment.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/pagewindow.h"
#include "app/windows/palettewindow.h"
#include "app/view/pageeditview.h"
#include "app/view/pageview.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreencache.h"
#include "core/layers/qvvectorv4layer.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvfolderlayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "core/frames/qvrulerfunction.h"

QVPageDocument *DoOwnerPage(CPageDocHandler *owner) { return owner ? owner->GetPageDocument() : nullptr; }

// Null when there is no owner or the owner has no page, so callers need one test only.
QVLayerArray *DoOwnerLayers(CPageDocHandler *owner) {
  QVPageDocument *page = DoOwnerPage(owner);
  return page ? page->GetLayerArray() : nullptr;
}

void DoOwnerCommitFloatMove(CPageDocHandler *owner, CPageView *view) {
  if (owner) owner->CommitFloatMove(view);
}

void DoOwnerBackupLayer(CPageDocHandler *owner, QVLayer *layer, int full) {
  if (owner) owner->BackupLayer(layer, full);
}

void DoOwnerMakeCurrent(CPageDocHandler *owner, QVLayer *layer) {
  QVPageDocument *page = DoOwnerPage(owner);
  // Without the test for the current layer, each step on it would select it again and take another
  // full backup.
  if (!page || !layer || page->GetCurrentLayer() == layer) return;
  page->GetLayerArray()->SetForceCurrentLayer(layer, 0);
  owner->BackupLayer(layer, 1);
}

// Runs after an undo or redo step, once the layers are in their new state.
void DoOwnerAfterStep(CPageDocHandler *owner) {
  if (!owner) return;
  // A current layer inside a closed folder cannot be edited; its outermost closed folder becomes current.
  if (QVPageDocument *page = owner->GetPageDocument()) {
    QVLayerArray *layers = page->GetLayerArray();
    if (QVLayer *current = layers->GetCurrentLayer()) {
      QVLayerPtrArray folders;
      layers->GetUpperIndentLayer(current, folders);
      QVLayer *shown = nullptr;
      // The loop goes on after a match, so the last closed folder wins: with A open, B closed and
      // C closed, C is chosen. This relies on the array running from the nearest folder outward.
      for (int i = 0; i < folders.GetSize(); ++i)
        if (folders[i]->IsFolderLayer() && !folders[i]->IsOpen()) shown = folders[i];
      // In any other edit mode the current layer stays, even inside a closed folder.
      if (shown && owner->GetEditMode() == 0) {
        layers->SetCurrentLayer(shown, 0, 0);
        owner->BackupLayer(shown, 1);
      }
    }
  }
  // Sent even when the page or its current layer is missing.
  owner->UpdateOtherViews(nullptr, 0);
}

void DoOwnerUpdateAllViews(CPageDocHandler *owner, int32_t code, const UCRect *area) {
  // The handler takes a plain pointer, so the const is cast away for the call.
  if (owner) owner->UpdateAllViews(0, code, const_cast<UCRect *>(area));
}

void DoOwnerUpdateOtherViews(CPageDocHandler *owner, int32_t code) {
  if (owner) owner->UpdateOtherViews(nullptr, code);
}

void DoOwnerRedrawViewsOfLayer(CPageDocHandler *owner, QVLayer *layer) {
  if (owner) owner->RedrawViewsOfLayer(layer, 0);
}

void DoOwnerResetViews(CPageDocHandler *owner) {
  if (!owner) return;
  owner->SetViewsSelectionState(0);
  owner->UpdateViewsSelectionTimer();
  // A page can be open in several windows, so the walk covers them all and picks those of this
  // owner that have a view.
  for (CPageWindow *w = GetActivePageWindow(); w; w = GetNextPageWindow(w))
    if (w->GetPageDocHandler() == owner && w->GetPageView()) w->GetPageView()->Update(0x30000, nullptr);
}

// Vector strokes are re-selected by the selection once it knows them.
int DoOwnerSelectVectorStrokes(CPageDocHandler *) { return 0; }

// Falls back to 30 steps when there is no application or it has no preferences.
int32_t DoPrefUndoCount() {
  CBaseApp *app = GetApp();
  CAppPreference *prefs = app ? app->GetPreferences() : nullptr;
  return prefs ? prefs->m_undoCount : 30;
}

// Falls back to 0.2, on the same terms as DoPrefUndoCount.
double DoPrefUndoTime() {
  CBaseApp *app = GetApp();
  CAppPreference *prefs = app ? app->GetPreferences() : nullptr;
  return prefs ? prefs->m_undoTime : 0.2;
}

void DoUpdatePalette(uint32_t kind, int hint) {
  CBaseApp *app = GetApp();
  // A palette that is not found is passed over.
  if (CPaletteWindow *palette = app ? app->FindPalette(kind) : nullptr) palette->Update(hint, nullptr);
}

void DoUpdateColorSlots() {
  CBaseApp *app = GetApp();
  if (CAppColorSet *slots = app ? app->GetColorSlots() : nullptr) slots->UpdateForCurrentLayer();
}

// Whether the current tool is the stroke-correction tool, told by its kind.
int DoIsTrackingToolCurrent() {
  CBaseApp *app = GetApp();
  CToolManager *tools = app ? app->GetToolManager() : nullptr;
  CTool *tool = tools ? tools->GetCurrentTool() : nullptr;
  return tool && tool->GetKindId() == 0x4252544Bu;  // 'BRTK'
}

void DoRefreshFolderPreview(QVLayer *layer) {
  // The cast gives null for a null layer as well as for one of another class.
  auto *folder = dynamic_cast<QVFolderLayer *>(layer);
  if (folder && folder->CanUsePreview(0u)) folder->RefreshPreview(0);
}

// The layer must not be null; layers may be.
void DoRefreshFrameFolder(QVLayerArray *layers, QVLayer *layer) {
  if (layer->GetLayerType() != QVKIND_FRAME_FOLDER) return;
  if (layers) layers->RefreshLowerStatus(layer);
  auto *folder = dynamic_cast<QVFolderLayer *>(layer);
  // Only the answer 1 counts here, while DoRefreshFolderPreview takes any non-zero one.
  if (folder && folder->CanUsePreview(0u) == 1) {
    folder->RefreshPreview(1);
    folder->PushModify();
  }
}

int DoRefreshRulerImage(QVLayer *layer) {
  // Rulers are a mixin beside the layer class, so only a run-time cast can tell whether this layer
  // has them.
  if (auto *mixin = dynamic_cast<QVRulerFunction *>(layer)) {
    mixin->RefreshRulerImage();
    return 1;
  }
  return 0;
}

// ---- until the page document handler and the page view arrive

CDoManager *DoOwnerHistory(CPageDocHandler *owner) { return owner ? owner->GetDoManager() : nullptr; }

void DoOwnerBackupMovedLayer(CPageDocHandler *owner, QVLayer *layer) {
  QVPageDocument *page = DoOwnerPage(owner);
  if (!page || !layer || page->GetCurrentLayer() != layer) return;
  owner->GetLayerBackup()->SetOffset(POINT{layer->GetOffset().x, layer->GetOffset().y});
  owner->BackupLayer(layer, 1);
}

UCVOffscreen *DoOwnerBackupImage(CPageDocHandler *owner) {
  UCVOffscreenBackup *backup = owner ? owner->GetLayerBackup()->GetImage() : nullptr;
  // The backup object wraps the image, and callers want the plain offscreen inside it.
  return backup ? backup->GetThisOffscreen() : nullptr;
}

QVLayer *DoOwnerBackupLayerOf(CPageDocHandler *owner) { return owner ? owner->GetLayerBackup()->GetLayer() : nullptr; }

void DoOwnerBackupUpdate(CPageDocHandler *owner, QVLayer *layer, const UCRect &rect) {
  if (owner) owner->GetLayerBackup()->UpdateRect(layer, rect);
}

void DoOwnerRefreshBackup(CPageDocHandler *owner, QVLayer *layer, const UCRect &rect) {
  if (!owner) return;
  CBitmapLayerBackup *backup = owner->GetLayerBackup();
  UCVOffscreen *saved = DoOwnerBackupImage(owner);
  UCVOffscreen *image = layer->GetOffscreenImage();
  const UCPoint offset = layer->GetRealOffset();
  const POINT at = backup->GetOffset();
  // UpdateRect comes last, so it runs only on a backup of matching layer, size and offset. If the
  // layer moved from 0,0 to 5,0, the offsets differ and the whole layer is backed up below; the
  // same happens when an image is missing or UpdateRect returns 0.
  if (backup->GetLayer() == layer && saved && image && saved->GetWidth() == image->GetWidth() &&
      saved->GetHeight() == image->GetHeight() && at.x == offset.x && at.y == offset.y &&
      backup->UpdateRect(layer, rect))
    return;
  owner->BackupLayer(layer, 1);
}

QVVectorV4Layer *DoOwnerBackupVector(CPageDocHandler *owner) {
  // Null also when the handler's backup is not a vector layer of this class.
  return owner ? dynamic_cast<QVVectorV4Layer *>(owner->GetBackupVectorLayer()) : nullptr;
}

CPageView *DoOwnerCloseFrameFolderWindows(CPageDocHandler *owner, QVLayer *layer, CPageView *view) {
  // Without an owner no window is closed and the given view stays in charge.
  return owner ? owner->CloseWindowsOfFrameFolder(layer, view) : view;
}
CPageDocHandler *DoViewOwner(CPageView *view) { return view ? view->GetDocHandler() : nullptr; }
HWND DoViewWindow(CPageView *view) { return view ? static_cast<HWND>(*view) : nullptr; }
UCRect DoViewSelectionLayerRect(CPageView *, QVLayer *layer) { return UCRect(0, 0, layer->GetWidth(), layer->GetHeight()); }

void DoTemporaryFolder(UCFilePath &out) {
  CBaseApp *app = GetApp();
  if (CUserEnvironment *env = app ? app->GetUserEnvironment() : nullptr) {
    out = env->GetTempFolder();
    // An empty folder setting falls through to the system's temporary folder.
    if (!out.IsEmpty()) return;
  }
  // Zeroed so that the buffer is still a valid, empty string if GetTempPathA fails.
  char buffer[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, buffer);
  out = UCFilePath(buffer);
}
