/*
 * Keeps a page's undo records in one array split by m_position: entries below it are done and can
 * be undone, entries from it on are undone and can be redone. Records enter through AddItem,
 * directly or from FlushDelayed when a gathered change is complete, and are merged, counted and
 * trimmed there. Undo, Redo and JumpTo flush the pending change, run records against one
 * UNDO_REPORT and hand it to Finish, which turns its flags and rectangle into view and palette
 * updates. Refreshes queued through AddDelayedRefresh while the records run are worked off in
 * Finish.
 */
#include "app/history/domanager.h"

#include "app/history/doowner_p.h"
#include "app/shell/baseapp.h"
#include "common/base/ucexception.h"
#include "common/window/uccursor.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerscope.h"

namespace {

constexpr uint32_t kHistoryPalette = 0x48535452u;   // 'HSTR'
constexpr uint32_t kLayerPalette = 0x4C594552u;     // 'LYER'
constexpr uint32_t kPropertyPalette = 0x50525054u;  // 'PRPT'

}  // namespace

// Turns a gathered change into its record; defined beside the raster and vector records.
CDoItem *DoRecordGathered(CPageDocHandler *owner, QVLayer *layer, const UCRect &rect, int stringId);

CDoManager::CDoManager(CPageDocHandler *owner) : m_owner(owner), m_limit(DoPrefUndoCount()) {
  if (CBaseApp *app = GetApp()) app->AddEventHandler(this);
}

// The handler is removed before Clear, so no event reaches a history that is being torn down.
CDoManager::~CDoManager() {
  if (CBaseApp *app = GetApp()) app->RemoveEventHandler(this);
  Clear();
}

// Leaves m_position alone: a caller that removes an entry below the position must lower it too,
// unless a new entry makes up for the loss as in AddItem.
void CDoManager::DeleteEntry(int i) {
  delete m_entries[i].record;
  m_entries.RemoveAt(i);
}

void CDoManager::CutRedoTail() {
  for (int i = m_position; i < m_entries.GetSize(); ++i) delete m_entries[i].record;
  m_entries.SetSize(m_position);
}

void CDoManager::DropUndone() {
  if (m_position >= m_entries.GetSize()) return;
  CutRedoTail();
  UpdateHistoryPalette(1);
}

// The pending change happened before this record, so it is flushed first to keep the records in
// order. The flush calls AddItem again, which ends there because m_pending is already null.
void CDoManager::AddItem(CDoItem *record) {
  FlushDelayed();
  CutRedoTail();
  if (m_position >= 1 && m_entries[m_position - 1].record &&
      m_entries[m_position - 1].record->GetKind() == DOITEM_KIND_DUMMY) {
    delete m_entries[m_position - 1].record;
    // The slot stays in the array with a null record until a SetSize below cuts it off or the new
    // record overwrites it.
    m_entries[m_position - 1].record = nullptr;
    --m_position;
  }
  CDoItem *newest = m_position >= 1 ? m_entries[m_position - 1].record : nullptr;
  // Taken after the dummy is gone, so a record can merge with the one before the dummy.
  if (newest && newest->CanMerge(record) == 1) {
    if (newest->GetKind() == DOITEM_KIND_MERGER) {
      static_cast<CDoItemMerger *>(newest)->AddChild(record);
      m_entries.SetSize(m_position);
      UpdateHistoryPalette(1);
      return;
    }
    CDoItemMerger *merger = nullptr;
    try {
      merger = new CDoItemMerger(m_owner);
    } catch (const std::bad_alloc &) {
    }
    if (merger) {
      merger->SetName(record->GetName());
      merger->AddChild(newest);
      merger->AddChild(record);
      // The merger now owns newest, so the entry is removed without deleting its record;
      // DeleteEntry here would free a child of the merger.
      m_entries.SetSize(m_position);
      m_entries.RemoveAt(m_position - 1);
      --m_position;
      // Adding the merger like any record fills the freed place, so a merge at the limit drops
      // nothing: 30 entries become 29, then 30 again.
      AddItem(merger);
      return;
    }
  }
  m_entries.SetSize(m_position + 1);
  m_entries[m_position] = {record, record->GetLayer()};
  // At the limit the position stays and the oldest entry goes: with limit 30, the 31st record
  // makes 31 entries, then 30. With limit 0 the oldest is the new record itself, so only its name
  // remains.
  if (m_position < m_limit) {
    ++m_position;
  } else {
    m_baseName = m_entries[0].record->GetName();
    DeleteEntry(0);
  }
  TrimToBudget();
  UpdateHistoryPalette(1);
}

// Drops entries from the oldest end until the reported sum fits, but keeps the last one even if it
// alone is over the budget. Each entry dropped below the position lowers it by one, so it still
// points at the same record.
void CDoManager::TrimToBudget() {
  if (m_entries.GetSize() < 2) return;
  uint64_t total = 0;
  for (int i = 0; i < m_entries.GetSize(); ++i) total += m_entries[i].record->GetUsedMemory(0);
  while (total > DOMANAGER_MEMORY_BUDGET && m_entries.GetSize() > 1) {
    CDoItem *oldest = m_entries[0].record;
    m_baseName = oldest->GetName();
    total -= oldest->GetUsedMemory(0);
    DeleteEntry(0);
    if (m_position > 0) --m_position;
  }
}

// With nothing done it returns before the flush, so a pending change stays pending. Otherwise the
// flush makes that change the newest record, and it is the one undone.
void CDoManager::Undo(CPageView *view, int refresh) {
  if (m_position == 0) return;
  UCWaitCursor wait;
  FlushDelayed();
  QVLayer *current = nullptr;
  if (m_owner) {
    DoOwnerCommitFloatMove(m_owner, view);
    if (QVPageDocument *page = DoOwnerPage(m_owner)) current = page->GetCurrentLayer();
  }
  m_refreshes.SetSize(0);
  UNDO_REPORT report;
  report.view = view;
  if (m_position > 0 && m_entries.GetSize() > 0) {
    // The position passes the record only once it is undone, so a failed step can be tried again.
    try {
      m_entries[m_position - 1].record->Undo(report);
    } catch (...) {
      Finish(report, view, current, refresh);
      throw;
    }
    --m_position;
  }
  Finish(report, view, current, refresh);
}

void CDoManager::Redo(CPageView *view, int refresh) {
  if (m_position >= m_entries.GetSize()) return;
  UCWaitCursor wait;
  FlushDelayed();
  // A flushed change goes through AddItem, which cuts the redo tail; without this second test the
  // index below could lie past the end.
  if (m_position >= m_entries.GetSize()) return;
  QVLayer *current = nullptr;
  if (m_owner) {
    DoOwnerCommitFloatMove(m_owner, view);
    if (m_position >= m_entries.GetSize()) return;
    if (QVPageDocument *page = DoOwnerPage(m_owner)) current = page->GetCurrentLayer();
  }
  m_refreshes.SetSize(0);
  UNDO_REPORT report;
  report.view = view;
  try {
    m_entries[m_position].record->Redo(report);
  } catch (...) {
    Finish(report, view, current, refresh);
    throw;
  }
  ++m_position;
  Finish(report, view, current, refresh);
}

void CDoManager::JumpTo(CPageView *view, int target, int refresh) {
  if (target == m_position || target < 0 || target > m_entries.GetSize()) return;
  // Remembers the target by its record, since indexes can shift in the flush or the commit. The
  // pointer is only compared afterwards, never followed, as the record may be deleted by then.
  CDoItem *below = target > 0 ? m_entries[target - 1].record : nullptr;
  const int countBefore = m_entries.GetSize();
  UCWaitCursor wait;
  UNDO_REPORT report;
  report.view = view;
  FlushDelayed();
  if (m_owner) DoOwnerCommitFloatMove(m_owner, view);
  if (m_entries.GetSize() < countBefore && below) {
    target = 0;
    for (int i = 0; i < m_entries.GetSize(); ++i)
      if (m_entries[i].record == below) target = i + 1;
  }
  if (target > m_entries.GetSize()) target = m_entries.GetSize();
  QVCallbackLocker lock(DoOwnerLayers(m_owner));
  QVPageDocument *page = DoOwnerPage(m_owner);
  QVLayer *current = page ? page->GetCurrentLayer() : nullptr;
  m_refreshes.SetSize(0);
  try {
    // The position moves after each finished step, so a throw halfway leaves it at the last record
    // that succeeded. All steps share one report, and the views are updated once.
    while (m_position > target) {
      m_entries[m_position - 1].record->Undo(report);
      --m_position;
    }
    while (m_position < target) {
      m_entries[m_position].record->Redo(report);
      ++m_position;
    }
  } catch (...) {
    Finish(report, view, current, refresh);
    throw;
  }
  Finish(report, view, current, refresh);
}

// Also runs when a step threw, so the views show whatever part was done. The queued refreshes come
// before the update code is worked out because they add flags to the report.
void CDoManager::Finish(UNDO_REPORT &report, CPageView *, QVLayer *currentBefore, int refresh) {
  if (m_owner) DoOwnerAfterStep(m_owner);
  if (refresh) WorkOffRefreshes(report);
  m_refreshes.SetSize(0);
  QVPageDocument *page = DoOwnerPage(m_owner);
  // The step may have removed the layer that was current before it, so the pointer is looked up in
  // the page before use. Emptying the rectangle turns the update into one of the whole view.
  if (page && !report.rect.IsRectEmpty() && currentBefore && page->GetLayerArray()->IsContainLayer(currentBefore)) {
    // The layer model answers for the whole page, never for an area.
    if (QVLayer::NeedRenderWithCurrentChange(currentBefore, page->GetCurrentLayer())) report.rect.SetRectEmpty();
  }
  if (page) {
    QVLayerArray *layers = page->GetLayerArray();
    for (int i = 0; i < layers->GetCount(); ++i) {
      QVLayer *layer = layers->GetLayer(i);
      if (layer->IsNormalFolderLayer()) DoRefreshFolderPreview(layer);
    }
  }
  const int selected = m_owner ? DoOwnerSelectVectorStrokes(m_owner) : 0;
  int whole = 0;
  const int32_t code = UndoReportUpdateCode(report, selected, whole);
  if (code && m_owner) DoOwnerUpdateAllViews(m_owner, code, whole ? nullptr : &report.rect);
  if ((report.flags & UNDO_RESET_VIEWS) && m_owner) DoOwnerResetViews(m_owner);
  if (report.flags & UNDO_LAYER_LIST) DoUpdatePalette(kLayerPalette, 0);
  if (report.flags & UNDO_LAYER_PROPERTY) DoUpdatePalette(kPropertyPalette, 0);
  if (report.flags & UNDO_LAYER_COLOR) DoUpdateColorSlots();
  UpdateHistoryPalette(1);
}

// Entries of any other kind are passed over, and Finish empties the list whether or not this ran.
void CDoManager::WorkOffRefreshes(UNDO_REPORT &report) {
  for (int i = 0; i < m_refreshes.GetSize(); ++i) {
    const _DELAYREFRESH r = m_refreshes[i];
    if (!r.layer) continue;
    if (r.kind == DOITEM_KIND_LAYERFRAMEAREA) {
      DoRefreshFrameFolder(DoOwnerLayers(m_owner), r.layer);
      if (m_owner) {
        DoOwnerRedrawViewsOfLayer(m_owner, r.layer);
        DoOwnerUpdateOtherViews(m_owner, 1);
      }
      report.flags |= UNDO_LAYER_DISPLAY | UNDO_PAGE_CONTENT;
    } else if (r.kind == DOITEM_KIND_MOVELAYER || r.kind == DOITEM_KIND_RULER || r.kind == DOITEM_KIND_TEXTFRAME) {
      if (!DoRefreshRulerImage(r.layer)) continue;
      // The redrawn image replaces the layer's pixels; the next edit's record reads the backup.
      DoOwnerBackupMovedLayer(m_owner, r.layer);
      DoRefreshFrameFolder(DoOwnerLayers(m_owner), r.layer);
      report.flags |= UNDO_LAYER_DISPLAY | UNDO_PAGE_CONTENT;
    }
  }
}

// Changes of one layer grow a single rectangle, and each restarts the timer; the step keeps the
// string id of the first. With a null window no timer runs and the change waits for the next
// flush. The layer pointer is kept until then, so the layer must live that long.
void CDoManager::DelayRecord(HWND window, QVLayer *layer, const UCRect &rect, int stringId) {
  const UINT period = static_cast<UINT>(DoPrefUndoTime() * 1000.0);
  if (m_pending) {
    if (m_pending->layer->GetLayerID() == layer->GetLayerID()) {
      m_pending->rect.UnionRect(&rect);
      if (window) SetTimer(window, DOMANAGER_GATHER_TIMER, period, nullptr);
      return;
    }
    FlushDelayed();
  }
  if (DoIsTrackingToolCurrent()) {
    if (window) SetTimer(window, DOMANAGER_TRACKING_TIMER, 3000, nullptr);
    return;
  }
  m_pending = new Pending{layer, stringId, rect};
  if (window) SetTimer(window, DOMANAGER_GATHER_TIMER, period, nullptr);
}

void CDoManager::FlushDelayed() {
  if (!m_pending) return;
  // m_pending is copied and cleared first because AddItem flushes again and would otherwise record
  // the same change twice.
  const Pending pending = *m_pending;
  delete m_pending;
  m_pending = nullptr;
  if (pending.rect.IsRectEmpty()) return;
  CDoItem *record = nullptr;
  try {
    record = DoRecordGathered(m_owner, pending.layer, pending.rect, pending.stringId);
    if (!record) return;
    // AddItem takes ownership, so record is nulled before the call and the handlers below cannot
    // delete a record the history already holds.
    CDoItem *adding = record;
    record = nullptr;
    AddItem(adding);
    pending.layer->PushModify();
  } catch (UCException &e) {
    delete record;
    // The change stays on the page, but the user must know it cannot be undone.
    e.doAlert(GetApp() ? GetApp()->GetMainWindow() : nullptr);
  } catch (const std::bad_alloc &) {
    delete record;
    UCException e(8, UCAlert());
    e.doAlert(GetApp() ? GetApp()->GetMainWindow() : nullptr);
  }
}

// Discards a pending change without recording it. The base name comes from the last entry even if
// that one was undone, and becomes empty when there are no entries.
void CDoManager::Clear() {
  delete m_pending;
  m_pending = nullptr;
  const int n = m_entries.GetSize();
  m_baseName = n > 0 && m_entries[n - 1].record ? m_entries[n - 1].record->GetName() : UCString();
  for (int i = n - 1; i >= 0; --i) delete m_entries[i].record;
  m_entries.SetSize(0);
  m_position = 0;
}

void CDoManager::AddDelayedRefresh(QVLayer *layer, int32_t kind) {
  for (int i = 0; i < m_refreshes.GetSize(); ++i)
    if (m_refreshes[i].layer == layer && m_refreshes[i].kind == kind) return;
  m_refreshes.Add({layer, kind});
}

int CDoManager::GetRedoEntry(_DOITEMENTRY &entry) const {
  if (m_entries.GetSize() == 0 || m_position >= m_entries.GetSize()) return 0;
  entry = m_entries[m_position];
  return 1;
}

// A changed limit empties the history instead of trimming it; an unchanged one leaves it alone.
void CDoManager::OnEvent(int type, intptr_t, void *) {
  if (type != 2) return;
  const int32_t limit = DoPrefUndoCount();
  if (limit == m_limit) return;
  m_limit = limit;
  Clear();
  UpdateHistoryPalette(0);
}

void CDoManager::UpdateHistoryPalette(int hint) { DoUpdatePalette(kHistoryPalette, hint); }

// The two bits combine, so content plus layer display gives 0x30000. wholeView is set even when
// the code is 0, and an empty rectangle counts as the whole view.
int32_t UndoReportUpdateCode(const UNDO_REPORT &report, int strokesSelected, int &wholeView) {
  int32_t code = 0;
  if ((report.flags & (UNDO_PAGE_CONTENT | UNDO_RECT_CONTENT)) || strokesSelected) code = 0x20000;
  if (report.flags & UNDO_LAYER_DISPLAY) code |= 0x10000;
  wholeView = (report.flags & UNDO_PAGE_CONTENT) || report.rect.IsRectEmpty();
  return code;
}

// A window timer repeats until killed, so it is killed before the flush. Other ids return 0 and
// are left running.
int DoHandleHistoryTimer(CDoManager *history, HWND window, unsigned id) {
  if (id != DOMANAGER_GATHER_TIMER && id != DOMANAGER_TRACKING_TIMER) return 0;
  KillTimer(window, id);
  // 16009 only ends: the page view hands its own timer to the stroke-correction manager.
  if (id == DOMANAGER_GATHER_TIMER && history) history->FlushDelayed();
  return 1;
}
