/*
 * Undo and redo steps for the layer list: a layer added or deleted, a 3DLT folder's preview layer
 * or handle, and the order of the layers. An add or delete is one toggle that moves the layer
 * between page and record, and a flag says which of the two must free it. The 3DLT create step
 * wraps that toggle with a switch of the folder's preview id. The order step keeps ids with
 * indents and ruler values, and looks the layers up by id when it is applied. The steps that
 * change the list end by backing up the current layer again, since raster records take their
 * before pixels from that backup.
 */
#include "app/history/doitemlayer.h"

#include <vector>

#include "app/history/domanager.h"
#include "app/history/doowner_p.h"
#include "app/3d/c3dltcontrol.h"
#include "common/path/ucfilepath.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvbitmapfolderlayer.h"
#include "core/layers/qvfolderlayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerscope.h"

namespace {

// Layers of these three categories may replace one another as the next current layer; a layer of
// another category needs an equal one.
int InSharedGroup(uint32_t category) { return category == 256 || category == 2048 || category == 2049; }

}  // namespace

// The index is read here, so the layer must still be in the page's array, even for a deletion.
CDoItemRestoreLayer::CDoItemRestoreLayer(CPageDocHandler *owner, QVLayer *layer, int32_t removed)
    : CDoItem(owner), m_restore(layer), m_removed(removed) {
  m_kind = DOITEM_KIND_RESTORELAYER;
  if (QVLayerArray *layers = DoOwnerLayers(owner)) m_index = layers->GetIndex(layer);
}

CDoItemRestoreLayer::~CDoItemRestoreLayer() { CDoItemRestoreLayer::ReleaseData(); }

// The layer is in the page and stays the page's; the record owns it only once an undo takes it
// out.
CDoItemRestoreLayer *CDoItemRestoreLayer::CreateAdded(CPageDocHandler *owner, QVLayer *layer, const char *name) {
  auto *record = new CDoItemRestoreLayer(owner, layer, 0);
  if (name) record->SetName(name);
  return record;
}

// Call this before the layer leaves the array; taking it out is left to the caller. The record
// starts with removed 0 so that deleting it after a failure does not delete the layer too. Only
// when the layer's data has been pushed out does the flag turn 1 and ownership pass.
CDoItemRestoreLayer *CDoItemRestoreLayer::CreateDeleted(CPageDocHandler *owner, QVLayer *layer, const char *name) {
  auto *record = new CDoItemRestoreLayer(owner, layer, 0);
  try {
    if (name) record->SetName(name);
    UCFilePath folder;
    DoTemporaryFolder(folder);
    layer->PushTemporary(folder);
  } catch (...) {
    delete record;  // the layer is not the record's yet
    throw;
  }
  record->m_removed = 1;
  return record;
}

// Runs from the end of the list. With A, B, C listed in that order at 3, 4, 5, C is recorded first
// at 5 - 2 = 3, B at 4 - 1 = 3 and A at 3; inserting C, B, A each at 3 gives A, B, C again. Listed
// as C, B, A, the records are A 3, B 4, C 5 with nothing subtracted. Layers not found hold -1 in
// the table and are not counted.
void CDoItemRestoreLayer::RecordAddedLayers(CPageDocHandler *owner, QVLayerPtrArray &layers, CDoItemMulti *group,
                                            int addGroup) {
  CDoManager *history = DoOwnerHistory(owner);
  QVLayerArray *array = DoOwnerLayers(owner);
  const int n = layers.GetSize();
  std::vector<int> at(size_t(n), -1);
  if (array)
    for (int i = 0; i < n; ++i) at[size_t(i)] = array->GetIndex(layers[i]);
  for (int i = n - 1; i >= 0; --i) {
    CDoItemRestoreLayer *record = CreateAdded(owner, layers[i], nullptr);
    // Redo puts the layers back in the order the records are made, each at an index read with all of them
    // in the page: it counts none of those below it that come back after it, whichever way the list runs.
    for (int j = 0; j < i; ++j)
      if (at[size_t(j)] >= 0 && at[size_t(j)] < at[size_t(i)]) --record->m_index;
    record->SetNameById(5250);
    // The group comes before the history as the taker of the record. With neither, the record is
    // dropped, which leaves the layer alone because its removed flag is 0.
    if (group)
      group->AddChild(record);
    else if (history)
      history->AddItem(record);
    else
      delete record;
  }
  // Unless addGroup is 1, the group has its children but is still the caller's to add.
  if (group && addGroup == 1 && history) history->AddItem(group);
}

// A layer that is in the page is not counted here, only one the record holds.
uint64_t CDoItemRestoreLayer::GetUsedMemory(int flag) { return m_removed && m_restore ? m_restore->GetUsedMemory(flag) : 0; }

// Does nothing while the page has the layer. Clearing the pointer makes a second call harmless,
// such as the destructor's after an earlier release, and turns a later toggle into a no-op.
void CDoItemRestoreLayer::ReleaseData() {
  if (!m_removed || !m_restore) return;
  m_restore->DeleteTemporary();
  delete m_restore;
  m_restore = nullptr;
}

// Needs the layer still in the array, as its index and folder are looked up there. Nearest fitting
// layer below first, then above, then the topmost of whatever else is there; null when it was the
// only layer.
QVLayer *CDoItemRestoreLayer::ChooseNextCurrent(QVLayerArray *layers) const {
  const int index = layers->GetIndex(m_restore);
  const uint32_t category = m_restore->GetLayerCategory();
  const int grouped = InSharedGroup(category);
  const int rulers = m_restore->IsRulerInLayer() ? 1 : 0;
  QVLayer *folder = layers->GetUpperIndentLayer(m_restore);
  for (int i = index - 1; i >= 0; --i) {
    QVLayer *l = layers->GetLayer(i);
    if (grouped) {
      if (InSharedGroup(l->GetLayerCategory())) return l;
      continue;
    }
    if (l->GetLayerCategory() != category) continue;
    const int lRulers = l->IsRulerInLayer() ? 1 : 0;
    // Ruler layers pair only with ruler layers of the same folder, plain ones only with plain
    // ones. The search upward has no such condition.
    if ((!lRulers && !rulers) || (lRulers && rulers && layers->GetUpperIndentLayer(l) == folder)) return l;
  }
  for (int i = index + 1; i < layers->GetCount(); ++i) {
    QVLayer *l = layers->GetLayer(i);
    if (grouped) {
      if (InSharedGroup(l->GetLayerCategory())) return l;
      continue;
    }
    if (l->GetLayerCategory() != category) continue;
    // A layer inside a closed folder cannot be shown as current; its outermost closed folder is.
    QVLayerPtrArray folders;
    layers->GetUpperIndentLayer(l, folders);
    QVLayer *chosen = l;
    for (int f = 0; f < folders.GetSize(); ++f) {
      QVLayer *up = folders[f];
      if (up->IsFolderLayer() && !up->IsOpen()) chosen = up;
    }
    return chosen;
  }
  for (int i = layers->GetCount() - 1; i >= 0; --i)
    if (layers->GetLayer(i) != m_restore) return layers->GetLayer(i);
  return nullptr;
}

// Serves both directions: an added layer starts with removed 0, so undo takes it out and redo puts
// it back, while a deleted one starts with 1 and goes the other way.
void CDoItemRestoreLayer::Toggle(UNDO_REPORT &report) {
  QVLayerArray *layers = DoOwnerLayers(m_owner);
  if (!layers || !m_restore) return;
  QVLayer *current = layers->GetCurrentLayer();
  if (m_removed) {
    layers->ForceInsert(m_restore, m_index, -1);
    // The returning layer is deselected as well; the layer that was current before the step stays
    // current and is selected again below.
    for (int i = 0; i < layers->GetCount(); ++i) layers->GetLayer(i)->Select(0);
    m_restore->PopTemporary();
    m_restore->SetDocumentFilePath(UCFilePath());
  } else {
    // Must come before the deletion, because the choice starts from the layer's place in the
    // array.
    if (current == m_restore) current = ChooseNextCurrent(layers);
    report.view = DoOwnerCloseFrameFolderWindows(m_owner, m_restore, report.view);
    UCFilePath folder;
    DoTemporaryFolder(folder);
    // Pushed out before it leaves the array: if this throws, the layer is still in the page and
    // the flag still says so.
    m_restore->PushTemporary(folder);
    layers->ForceDelete(m_restore, 0);
  }
  if (current) {
    layers->SetCurrentLayer(current, 0, 0);
    current->Select(1);
    DoOwnerBackupLayer(m_owner, current, 1);
  }
  // From here the other side owns the layer: with 1, releasing the record deletes it.
  m_removed = !m_removed;
  report.flags |= UNDO_LAYER_LIST | UNDO_LAYER_PROPERTY | UNDO_LAYER_DISPLAY | UNDO_PAGE_CONTENT;
}

void CDoItemRestoreLayer::Undo(UNDO_REPORT &report) {
  Toggle(report);
  if (QVPageDocument *page = DoOwnerPage(m_owner)) page->PopModify();
}

void CDoItemRestoreLayer::Redo(UNDO_REPORT &report) {
  Toggle(report);
  if (QVPageDocument *page = DoOwnerPage(m_owner)) page->PushModify();
}

// The after id is read from the folder now, so the folder must already name the new preview layer;
// the id from before has to come from the caller.
CDoItem3DLTCreateLayer::CDoItem3DLTCreateLayer(CPageDocHandler *owner, QVLayer *layer, QVFolderLayer *folder,
                                               int32_t mode, const QVAliasID &beforeId)
    : CDoItemRestoreLayer(owner, layer, 0), m_folder(folder), m_mode(mode), m_beforeId(beforeId) {
  if (folder) m_afterId = folder->Get3DLTLayerInfo().GetPreviewLayerID();
}

void CDoItem3DLTCreateLayer::RestoreId(UNDO_REPORT &report, const QVAliasID &id) {
  if (!m_folder) return;
  m_folder->Get3DLTLayerInfo().SetPreviewLayerID(id);
  if (QVFolderLayer *layout = QVFolderLayer::LayerTo3DLTLayer(m_folder)) layout->Get3DLTLayerInfo().SetModify(1);
  // The layer the control cached may be the one this step takes out or puts back.
  if (C3DLTControl *control = Find3DLTControl(report.view)) control->link.SelectCurrentLayer(0);
}

// The id and the control's cached layer are settled before the toggle moves the layer; redo keeps
// the same order.
void CDoItem3DLTCreateLayer::Undo(UNDO_REPORT &report) {
  RestoreId(report, m_beforeId);
  CDoItemRestoreLayer::Undo(report);
}

void CDoItem3DLTCreateLayer::Redo(UNDO_REPORT &report) {
  RestoreId(report, m_afterId);
  CDoItemRestoreLayer::Redo(report);
}

// Copies the handle as it is now, so the record has to be made before the change.
CDoItem3DLTHandle::CDoItem3DLTHandle(CPageDocHandler *owner, QVLayer *layer) : CDoItem(owner), m_target(layer) {
  m_kind = DOITEM_KIND_3DLTHANDLE;
  if (QVFolderLayer *folder = QVFolderLayer::LayerTo3DLTLayer(layer)) folder->Get3DLTLayerInfo().GetHandle(m_before);
}

void CDoItem3DLTHandle::ReleaseData() {
  m_before.Free();
  m_after.Free();
}

void CDoItem3DLTHandle::Apply(UNDO_REPORT &report, const UCHandle &handle) {
  QVFolderLayer *folder = QVFolderLayer::LayerTo3DLTLayer(m_target);
  if (folder) folder->Get3DLTLayerInfo().SetHandle(handle);
  if (C3DLTControl *control = Find3DLTControl(report.view); control && folder) control->RestoreFromUndo(folder);
  report.flags |= UNDO_LAYER_PROPERTY | UNDO_LAYER_DISPLAY | UNDO_PAGE_CONTENT;
}

void CDoItem3DLTHandle::Undo(UNDO_REPORT &report) {
  // The changed state is read at the first undo, while the folder still holds it; later undos keep
  // that copy. Redo therefore depends on an undo having run.
  if (!m_after.IsValid())
    if (QVFolderLayer *folder = QVFolderLayer::LayerTo3DLTLayer(m_target)) folder->Get3DLTLayerInfo().GetHandle(m_after);
  Apply(report, m_before);
}

void CDoItem3DLTHandle::Redo(UNDO_REPORT &report) {
  Apply(report, m_after);
  if (QVPageDocument *page = DoOwnerPage(m_owner)) page->PushModify();
}

CDoItemLayerOrder::CDoItemLayerOrder(CPageDocHandler *owner) : CDoItem(owner) {}

// Appends one entry per layer to all three lists, with ruler 0 for layers that have none, so that
// one index means the same layer in each. With clearEmpty 1 it also changes the page: a bitmap
// folder with nothing under it loses its ruler value before it is read.
void CDoItemLayerOrder::CollectLayerOrder(QVLayerArray *layers, int clearEmpty, Values &ids, Values &indents,
                                          Values &rulers) {
  for (int i = 0; i < layers->GetCount(); ++i) {
    QVLayer *l = layers->GetLayer(i);
    int32_t ruler = 0;
    // A layer of a bitmap-folder kind need not be a QVBitmapFolderLayer (a tone layer can be one); the
    // ruler value is the layer's own virtual.
    if (l->IsBitmapFolderLayer()) {
      if (clearEmpty == 1 && layers->GetLowerIndentLayer(l, 0) <= 0) l->SetLayerizeRuler(0);
      ruler = l->GetLayerizeRuler();
    }
    ids.Add(l->GetLayerID());
    indents.Add(l->GetPaletteIndent());
    rulers.Add(ruler);
  }
}

void CDoItemLayerOrder::CaptureBefore(QVLayerArray *layers) {
  // Collecting appends, so entries of an earlier capture must go first.
  m_beforeIds.SetSize(0);
  m_beforeIndents.SetSize(0);
  m_beforeRulers.SetSize(0);
  CollectLayerOrder(layers, 0, m_beforeIds, m_beforeIndents, m_beforeRulers);
}

void CDoItemLayerOrder::CaptureAfter(QVLayerArray *layers) {
  m_afterIds.SetSize(0);
  m_afterIndents.SetSize(0);
  m_afterRulers.SetSize(0);
  CollectLayerOrder(layers, 0, m_afterIds, m_afterIndents, m_afterRulers);
}

void CDoItemLayerOrder::SetBefore(const Values &ids, const Values &indents, const Values &rulers) {
  m_beforeIds = ids;
  m_beforeIndents = indents;
  m_beforeRulers = rulers;
}

void CDoItemLayerOrder::SetAfter(const Values &ids, const Values &indents, const Values &rulers) {
  m_afterIds = ids;
  m_afterIndents = indents;
  m_afterRulers = rulers;
}

// With layers 1, 2, 3, 4 in the page and recorded ids 3, 9, 1, the order becomes 3, 1, 2, 4. Id 9
// finds nothing and is skipped, and layers the record does not name follow in their present order.
void CDoItemLayerOrder::Apply(const Values &ids, const Values &indents, const Values &rulers, UNDO_REPORT &report) {
  QVPageDocument *page = DoOwnerPage(m_owner);
  if (!page) return;
  QVLayerArray *layers = page->GetLayerArray();
  QVCallbackLocker lock(layers);
  QVLayer *current = layers->GetCurrentLayer();
  const int n = layers->GetCount();
  // The new order is built aside and put in whole, so that a failure leaves the page as it was.
  QVLayerPtrArray order;
  // named[j] is the record entry behind order[j]. In the example it holds 0 and 2, so layer 1
  // takes its indent from entry 2, not 1. The taken marks let each layer be placed once, even if
  // an id repeats.
  Values named, taken;
  taken.SetSize(n);
  for (int i = 0; i < n; ++i) taken[i] = 0;
  for (int k = 0; k < ids.GetSize(); ++k)
    for (int i = 0; i < n; ++i)
      if (!taken[i] && layers->GetLayer(i)->GetLayerID() == ids[k]) {
        taken[i] = 1;
        order.Add(layers->GetLayer(i));
        named.Add(k);
        break;
      }
  for (int i = 0; i < n; ++i)
    if (!taken[i]) order.Add(layers->GetLayer(i));
  for (int i = 0; i < n; ++i) layers->Switch(order[i], i);
  // Covers only the layers the record names, which stand first in the order; the others keep their
  // indent and ruler value.
  for (int j = 0; j < named.GetSize(); ++j) {
    QVLayer *l = order[j];
    const int k = named[j];
    l->SetPaletteIndent(indents.GetAt(k));
    if (l->IsBitmapFolderLayer()) {
      const int32_t ruler = rulers.GetAt(k);
      if (l->GetLayerizeRuler() != ruler) {
        l->SetLayerizeRuler(ruler);
        if (ruler == 1)
          if (auto *folder = dynamic_cast<QVFolderLayer *>(l)) folder->FolderClose(0);
      }
    }
  }
  // -1 stands for no folder. The cast gives null for a null layer too, so testing folder first
  // also guards the use of l.
  if (m_folderId != -1) {
    QVLayer *l = layers->FindLayerID(m_folderId);
    auto *folder = dynamic_cast<QVFolderLayer *>(l);
    if (folder && l->IsNormalFolderLayer() && folder->IsUsePreview() && !folder->IsOpen()) {
      folder->OpenClose(0);
      folder->OpenClose(1);
    }
  }
  if (current) {
    layers->SetCurrentLayer(current, 1, 0);
    DoOwnerBackupLayer(m_owner, current, 1);
  }
  // Leaves just the current layer selected; a selection of several layers does not survive the
  // step.
  for (int i = 0; i < n; ++i) layers->GetLayer(i)->Select(0);
  if (QVLayer *now = layers->GetCurrentLayer()) now->Select(1);
  layers->RefreshLowerStatus();
  page->PushModify();
  report.flags |= UNDO_LAYER_LIST | UNDO_LAYER_PROPERTY | UNDO_LAYER_DISPLAY | UNDO_PAGE_CONTENT;
}

void CDoItemLayerOrder::Undo(UNDO_REPORT &report) { Apply(m_beforeIds, m_beforeIndents, m_beforeRulers, report); }

void CDoItemLayerOrder::Redo(UNDO_REPORT &report) { Apply(m_afterIds, m_afterIndents, m_afterRulers, report); }
