#include "app/history/doowner.h"

#include "app/history/standin3dlt.h"

#include "app/shell/appcolorset.h"
#include "app/shell/apppreference.h"
#include "app/shell/baseapp.h"
#include "app/shell/toolmanager.h"
#include "app/shell/userenvironment.h"
#include "app/windows/palettewindow.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvfolderlayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/qvrulerfunction.h"

QVPageDocument *DoOwnerPage(CPageDocHandler *) { return nullptr; }

QVLayerArray *DoOwnerLayers(CPageDocHandler *owner) {
  QVPageDocument *page = DoOwnerPage(owner);
  return page ? page->GetLayerArray() : nullptr;
}

void DoOwnerCommitFloatMove(CPageDocHandler *, CPageView *) {}
void DoOwnerBackupLayer(CPageDocHandler *, QVLayer *, int) {}
void DoOwnerAfterStep(CPageDocHandler *) {}
void DoOwnerUpdateAllViews(CPageDocHandler *, int32_t, const UCRect *) {}
void DoOwnerUpdateOtherViews(CPageDocHandler *, int32_t) {}
void DoOwnerRedrawViewsOfLayer(CPageDocHandler *, QVLayer *) {}
void DoOwnerResetViews(CPageDocHandler *) {}
int DoOwnerSelectVectorStrokes(CPageDocHandler *) { return 0; }

int32_t DoPrefUndoCount() {
  CBaseApp *app = GetApp();
  CAppPreference *prefs = app ? app->GetPreferences() : nullptr;
  return prefs ? prefs->m_undoCount : 30;
}

double DoPrefUndoTime() {
  CBaseApp *app = GetApp();
  CAppPreference *prefs = app ? app->GetPreferences() : nullptr;
  return prefs ? prefs->m_undoTime : 0.2;
}

void DoUpdatePalette(uint32_t kind, int hint) {
  CBaseApp *app = GetApp();
  if (CPaletteWindow *palette = app ? app->FindPalette(kind) : nullptr) palette->Update(hint, nullptr);
}

void DoUpdateColorSlots() {
  CBaseApp *app = GetApp();
  if (CAppColorSet *slots = app ? app->GetColorSlots() : nullptr) slots->UpdateForCurrentLayer();
}

// The stroke-correction tool; its manager comes with the stroke-correction tool itself.
int DoIsTrackingToolCurrent() {
  CBaseApp *app = GetApp();
  CToolManager *tools = app ? app->GetToolManager() : nullptr;
  CTool *tool = tools ? tools->GetCurrentTool() : nullptr;
  return tool && tool->GetKindId() == 0x4252544Bu;  // 'BRTK'
}

void DoRefreshFolderPreview(QVLayer *layer) {
  auto *folder = dynamic_cast<QVFolderLayer *>(layer);
  if (folder && folder->CanUsePreview(0u)) folder->RefreshPreview(0);
}

void DoRefreshFrameFolder(QVLayerArray *layers, QVLayer *layer) {
  if (layer->GetLayerType() != QVKIND_FRAME_FOLDER) return;
  if (layers) layers->RefreshLowerStatus(layer);
  auto *folder = dynamic_cast<QVFolderLayer *>(layer);
  if (folder && folder->CanUsePreview(0u) == 1) {
    folder->RefreshPreview(1);
    folder->PushModify();
  }
}

int DoRefreshRulerImage(QVLayer *layer) {
  auto *rulers = dynamic_cast<QVRulerFunction *>(layer);
  if (!rulers) return 0;
  rulers->RefreshRulerImage();
  return 1;
}

// ---- until the page document handler and the page view arrive

CDoManager *DoOwnerHistory(CPageDocHandler *) { return nullptr; }
UCVOffscreen *DoOwnerBackupImage(CPageDocHandler *) { return nullptr; }
QVLayer *DoOwnerBackupLayerOf(CPageDocHandler *) { return nullptr; }
void DoOwnerBackupUpdate(CPageDocHandler *, QVLayer *, const UCRect &) {}
QVVectorV4Layer *DoOwnerBackupVector(CPageDocHandler *) { return nullptr; }
CPageView *DoOwnerCloseFrameFolderWindows(CPageDocHandler *, QVLayer *, CPageView *view) { return view; }
CPageDocHandler *DoViewOwner(CPageView *) { return nullptr; }
HWND DoViewWindow(CPageView *) { return nullptr; }
UCRect DoViewSelectionLayerRect(CPageView *, QVLayer *layer) { return UCRect(0, 0, layer->GetWidth(), layer->GetHeight()); }

void DoTemporaryFolder(UCFilePath &out) {
  CBaseApp *app = GetApp();
  if (CUserEnvironment *env = app ? app->GetUserEnvironment() : nullptr) out = env->GetTempFolder();
}
C3DLTControl *DoView3DLTControl(CPageView *) { return nullptr; }
