/*
 * Protects a layer list's state around temporary changes. QVStatusKeeper records selection,
 * visibility and the current layer by layer ID and later writes them back, so layers may be moved
 * or removed in between. QVCallbackLocker detaches the list's two callbacks and, on unlocking,
 * reports the net result before reattaching them.
 */
#include "core/layers/qvlayerscope.h"

#include "core/layers/qvlayerarray.h"

void QVStatusKeeper::Clear() {
  m_statuses.SetSize(0);
  m_keptCurrent = nullptr;
}

// Records are appended, not replaced. Without a Clear between snapshots, older records are
// restored first and newer ones for the same ID then overwrite them.
void QVStatusKeeper::KeepSelectStatus(QVLayerArray *list) {
  if (!list) return;
  QVLayer *current = list->GetCurrentLayer();
  for (int i = 0; i < list->GetCount(); ++i) {
    QVLayer *layer = list->GetLayer(i);
    m_statuses.Add(_LAYERSTATUS{layer->GetLayerID(), layer == current ? 1 : 0, layer->IsSelected() == 1 ? 1 : 0,
                                layer->IsVisibility() == 1 ? 1 : 0});
  }
  m_keptCurrent = current;
}

// Such a record never marks a current layer. If only these were kept, restoring without
// QVSTATUS_SKIP_CURRENT moves the current layer to the fallback choice.
void QVStatusKeeper::KeepSelectStatus(QVLayer *layer) {
  if (!layer) return;
  m_statuses.Add(
      _LAYERSTATUS{layer->GetLayerID(), 0, layer->IsSelected() == 1 ? 1 : 0, layer->IsVisibility() == 1 ? 1 : 0});
}

namespace {

QVLayer *ByID(QVLayerArray *list, int32_t id) {
  for (int i = 0; i < list->GetCount(); ++i)
    if (list->GetLayer(i)->GetLayerID() == id) return list->GetLayer(i);
  return nullptr;
}

}  // namespace

void QVStatusKeeper::RejectSelectStatus(QVLayerArray *list, uint32_t skip) {
  // An empty keeper must leave the list alone, or the fallback below would change the current
  // layer.
  if (!list || m_statuses.GetSize() == 0) return;
  const bool selection = !(skip & QVSTATUS_SKIP_SELECTION), visibility = !(skip & QVSTATUS_SKIP_VISIBILITY),
             current = !(skip & QVSTATUS_SKIP_CURRENT);
  bool restored = false;
  for (int i = 0; i < m_statuses.GetSize(); ++i) {
    const _LAYERSTATUS &s = m_statuses[i];
    QVLayer *layer = ByID(list, s.layerId);
    if (!layer) continue;
    if (selection) layer->Select(s.selected);
    if (visibility) layer->SetVisibility(s.visible);
    if (current && s.isCurrent == 1) {
      list->SetCurrentLayer(layer, 0, 0);
      restored = true;
    }
  }
  // Reached when the kept current layer is gone or none was recorded. The choice is the first
  // layer of class 1 from index 0, then the last selection area, then layer 0.
  if (current && !restored && list->GetCount() > 0) {
    QVLayer *replacement = nullptr;
    for (int i = 0; i < list->GetCount() && !replacement; ++i)
      if (list->GetLayer(i)->GetLayerClass() == 1) replacement = list->GetLayer(i);
    for (int i = list->GetCount() - 1; i >= 0 && !replacement; --i)
      if (list->GetLayer(i)->GetLayerClass() == QVCATEGORY_SELECT_AREA) replacement = list->GetLayer(i);
    if (!replacement) replacement = list->GetLayer(0);
    list->SetCurrentLayer(replacement, 0, 0);
  }
  // A second pass, so that the kept flags have the last word over any selection change made by
  // SetCurrentLayer.
  if (selection) {
    for (int i = 0; i < m_statuses.GetSize(); ++i)
      if (QVLayer *layer = ByID(list, m_statuses[i].layerId)) layer->Select(m_statuses[i].selected);
  }
  list->RefreshLowerStatus();
}

// ---- the callback locker --------------------------------------------------------------------------

QVCallbackLocker::~QVCallbackLocker() {
  // Unlocks on scope exit if the caller has not, so the list must outlive a locker that is still
  // locked.
  if (m_locked && m_lockedArray) Unlock(m_lockedArray);
}

void QVCallbackLocker::Lock(QVLayerArray *list) {
  if (!list) return;
  m_lockedArray = list;
  m_savedCallback = list->GetCallback();
  m_savedChangeLayerArrayCallback = list->GetChangeLayerArrayCallback();
  QVLayer *current = list->GetCurrentLayer();
  // -1 stands for no current layer at lock time.
  m_savedCurrentId = current ? current->GetLayerID() : -1;
  list->SetCallback(nullptr);
  list->SetChangeLayerArrayCallback(nullptr);
  m_locked = 1;
}

// Answers 0 if there was no current layer when locking, even if there is one now; Unlock does
// report that case, with a null previous layer.
int QVCallbackLocker::IsCurrentLayerChanged() const {
  if (!m_locked || !m_lockedArray || m_savedCurrentId == -1) return 0;
  QVLayer *current = m_lockedArray->GetCurrentLayer();
  return !current || current->GetLayerID() != m_savedCurrentId ? 1 : 0;
}

void QVCallbackLocker::Unlock(QVLayerArray *list) {
  if (!m_locked || !list) return;
  QVLayer *current = list->GetCurrentLayer();
  const int32_t id = current ? current->GetLayerID() : -1;
  // Only the end state counts: going from layer 7 to 9 and back to 7 calls nothing here.
  if (id != m_savedCurrentId) {
    QVLayer *previous = m_savedCurrentId == -1 ? nullptr : list->FindLayerID(m_savedCurrentId);
    if (m_savedCallback && current) m_savedCallback(previous, current);
  }
  // Runs on every unlock, changed or not, and while the list's own callbacks are still detached.
  if (m_savedChangeLayerArrayCallback) m_savedChangeLayerArrayCallback(list);
  m_lockedArray->SetCallback(m_savedCallback);
  m_lockedArray->SetChangeLayerArrayCallback(m_savedChangeLayerArrayCallback);
  m_savedCurrentId = -1;
  m_savedCallback = nullptr;
  m_savedChangeLayerArrayCallback = nullptr;
  m_locked = 0;
}
