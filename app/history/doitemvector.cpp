/*
 * Records vector strokes by copying those an area covers into a store of their own, along with
 * their positions in the layer's stroke order. An area record is made after the edit: it reads the
 * old strokes from the owner's backup layer, then brings the backup up to the edited layer. A
 * whole-layer record copies the layer itself before the edit. Undo and redo delete the covered
 * strokes and insert the saved ones, in the layer and the backup alike, and then check that the
 * two agree. Visibility records restore kept layer status instead.
 */
#include "app/history/doitemvector.h"

#include "app/history/docheck.h"
#include "app/history/domanager.h"
#include "app/history/doowner_p.h"
#include "app/history/dorecordarea_p.h"
#include "common/base/ucexception.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvvectorv4layer.h"
#include "core/vector/qvvec4database.h"
#include "core/vector/qvvec4operation.h"
#include "core/vector/qvvec4search.h"

namespace {

// Block sizes of the store's six pools, in the order the estimate counts them.
constexpr uint64_t kPenHeadBlock = 9088, kLineScaleBlock = 98304, kCornerBlock = 45056, kCurveBlock = 229376,
                   kStrokeBlock = 114688, kStrokePtrBlock = 65536;

// Counts allocated blocks, not strokes, so a single stroke costs as much as a full block. With one
// block in each pool the sum is 562048 bytes.
uint64_t StoreMemory(QVVec4DataBase *store) {
  return uint64_t(store->GetMemPenHead().GetBlockCount()) * kPenHeadBlock +
         uint64_t(store->GetMemLineScale().GetBlockCount()) * kLineScaleBlock +
         uint64_t(store->GetMemCorner().GetBlockCount()) * kCornerBlock +
         uint64_t(store->GetMemCurve().GetBlockCount()) * kCurveBlock +
         uint64_t(store->GetMemStroke().GetBlockCount()) * kStrokeBlock +
         uint64_t(store->GetMemStrokePtr().GetBlockCount()) * kStrokePtrBlock;
}

// Added and deleted strokes are pending in the search until this call, so each batch of edits has
// to end with it.
void ApplyEdits(QVVectorV4Layer *layer, int sort) {
  UCRect changed;
  layer->GetSearch()->ApplyEditStroke(changed, 0, sort);
}

}  // namespace

CDoItemVector::CDoItemVector(CPageDocHandler *owner, QVVectorV4Layer *layer) : CDoItem(owner), m_vector(layer) {
  m_kind = DOITEM_KIND_VECTOR;
}

CDoItemVector::~CDoItemVector() { DeleteStores(); }

void CDoItemVector::DeleteStores() {
  delete m_beforeStrokes;
  delete m_afterStrokes;
  m_beforeStrokes = m_afterStrokes = nullptr;
  m_beforePositions.SetSize(0);
  m_afterPositions.SetSize(0);
}

// A stroke that crosses the border is not covered. It is neither saved nor deleted, and so keeps
// its place and identity through undo and redo.
int CDoItemVector::Covers(const UCRect &b) const {
  return m_wholeLayer ||
         (b.left >= m_area.left && b.top >= m_area.top && b.right <= m_area.right && b.bottom <= m_area.bottom);
}

void CDoItemVector::CopyStrokes(QVVectorV4Layer *from, QVVec4DataBase *&store, UCTArray<int32_t> &positions) {
  store = new QVVec4DataBase(nullptr);
  store->InitList();
  positions.SetSize(0);
  int32_t position = 0;
  // The position counts all strokes of the layer, covered or not, so it tells where a stroke
  // belongs among those left in place.
  for (QVVStroke *s = from->GetDataBase()->GetStroke().GetHead(); s; s = s->Next(), ++position) {
    if (!Covers(s->GetBound())) continue;
    store->AddStroke(nullptr)->Copy(s, nullptr, 1);
    positions.Add(position);
  }
}

void CDoItemVector::DeleteStrokes(QVVectorV4Layer *layer) {
  if (m_wholeLayer) {
    layer->DeleteAllData(0);
    return;
  }
  QVVec4Search *search = layer->GetSearch();
  QVVStrokeIterator it;
  // Covers is asked again for each stroke found, so that one reaching outside the area stays.
  for (int more = it.BeginSearch(search, m_area); more; more = it.NextStroke())
    if (QVVStroke *s = it.GetStroke(); s && Covers(s->GetBound())) search->DeleteStroke(s);
  ApplyEdits(layer, 0);
}

// Puts saved strokes back at their old positions. The cursor is the stroke to insert before, and
// counter is the position that an insertion there gets. With strokes 1 and 3 in the layer and
// stroke 2 saved at position 1, the cursor moves one step to stroke 3 and stroke 2 goes in before
// it. Positions must ascend, as CopyStrokes writes them, and the covered strokes must already be
// deleted.
void CDoItemVector::InsertStrokes(QVVectorV4Layer *layer, QVVec4DataBase *store, const UCTArray<int32_t> &positions) {
  QVVec4Search *search = layer->GetSearch();
  QVVStroke *cursor = layer->GetDataBase()->GetStroke().GetHead();
  int32_t counter = 0;
  int i = 0;
  for (QVVStroke *s = store ? store->GetStroke().GetHead() : nullptr; s; s = s->Next(), ++i) {
    const int32_t p = positions.GetAt(i);
    if (p > counter) {
      // If the layer has fewer strokes than the position asks for, the cursor ends at null and the
      // stroke goes last.
      for (int32_t n = p - counter; n > 0 && cursor; --n) cursor = cursor->Next();
    } else {
      counter = p;
    }
    search->AddStroke(cursor)->Copy(s, nullptr, 1);
    // The new stroke sits before the cursor, so the cursor's own position has moved up by one.
    counter = p + 1;
  }
  ApplyEdits(layer, 1);
}

int32_t CDoItemVector::SaveAllStrokes() {
  if (!m_vector) return 0;
  // Set before the copy, because CopyStrokes asks Covers, which then accepts every stroke.
  m_wholeLayer = 1;
  DeleteStores();
  try {
    CopyStrokes(m_vector, m_beforeStrokes, m_beforePositions);
  } catch (...) {
    DeleteStores();
    return 0;
  }
  return 1;
}

int32_t CDoItemVector::RecordArea(const UCRect &rect) {
  try {
    return RecordAreaChecked(rect);
  } catch (UCException &e) {
    // A failed backup check passes on to the caller; any other error, such as lack of memory,
    // becomes 0.
    if (e.GetErrorCode() == DO_CHECK_FAILED) throw;
    return 0;
  } catch (...) {
    return 0;
  }
}

int32_t CDoItemVector::RecordAreaChecked(const UCRect &rect) {
  if (!m_vector) return 0;
  // Grows the rectangle by one pixel on each side and converts it to 1/16 pixel: left 5 becomes 5
  // * 16 - 16 = 64, and right 45 becomes 46 * 16 = 736.
  m_area = UCRect(rect.left * 16 - 16, rect.top * 16 - 16, (rect.right + 1) * 16, (rect.bottom + 1) * 16);
  SaveBefore();
  CheckBackup();
  return 1;
}

void CDoItemVector::SaveBefore() {
  DeleteStores();
  QVVectorV4Layer *backup = DoOwnerBackupVector(m_owner);
  try {
    // The edit is already in the layer, so the old strokes are read from the backup. This has to
    // come before UpdateBackup overwrites them.
    CopyStrokes(backup ? backup : m_vector, m_beforeStrokes, m_beforePositions);
  } catch (...) {
    DeleteStores();
    throw;
  }
  if (backup) UpdateBackup(backup);
}

void CDoItemVector::UpdateBackup(QVVectorV4Layer *backup) {
  auto copyAll = [&] {
    backup->DeleteAllData(0);
    QVVEC4OPERATION::CopyAllStroke(m_vector, backup, nullptr, 1, 0);
  };
  if (m_wholeLayer) {
    copyAll();
    return;
  }
  try {
    // The covered strokes are gone from the backup before the walk starts, so the cursor meets
    // just the strokes that both layers share.
    DeleteStrokes(backup);
    QVVec4Search *search = backup->GetSearch();
    QVVStroke *cursor = backup->GetDataBase()->GetStroke().GetHead();
    // Walks the edited layer in order. A covered stroke is copied in before the cursor, and any
    // other moves the cursor past its counterpart, so the backup ends in the layer's order.
    for (QVVStroke *s = m_vector->GetDataBase()->GetStroke().GetHead(); s; s = s->Next()) {
      if (Covers(s->GetBound()))
        search->AddStroke(cursor)->Copy(s, nullptr, 1);
      else if (cursor)
        cursor = cursor->Next();
    }
    ApplyEdits(backup, 0);
  } catch (...) {
    // Half-made edits are dropped before the full copy, which does not depend on what the backup
    // held.
    backup->GetSearch()->CancelEditStroke();
    copyAll();
  }
}

void CDoItemVector::SaveAfter() {
  try {
    CopyStrokes(m_vector, m_afterStrokes, m_afterPositions);
  } catch (...) {
    DeleteStores();
    throw;
  }
}

void CDoItemVector::Restore(UNDO_REPORT &report, QVVec4DataBase *store, const UCTArray<int32_t> &positions) {
  DeleteStrokes(m_vector);
  InsertStrokes(m_vector, store, positions);
  // The backup gets the same change, or the next area record would take its before state from
  // outdated strokes.
  if (QVVectorV4Layer *backup = DoOwnerBackupVector(m_owner)) {
    DeleteStrokes(backup);
    InsertStrokes(backup, store, positions);
  }
  const UCRect whole(0, 0, m_vector->GetWidth(), m_vector->GetHeight());
  // Back to layer pixels, with the extra pixel still included: 64 and 736 give 4 and 46.
  UCRect r = m_wholeLayer ? whole : UCRect(m_area.left / 16, m_area.top / 16, m_area.right / 16, m_area.bottom / 16);
  m_vector->DrawOffscreen(r, nullptr);
  if (!m_vector->IsVisibility()) {
    m_vector->SetVisibility(1);
    r = whole;
  }
  report.AddRect(m_vector->LayerToPage(r));
  report.flags |= UNDO_RECT_CONTENT;
  if (qvVectorCenterLine()) report.flags |= UNDO_LAYER_DISPLAY;
  m_vector->PushModify();
  CheckBackup();
}

// A backup out of step is taken whole again, so that the next edit starts sound, before the check fails.
void CDoItemVector::CheckBackup() {
  // A forced failure takes the same path as a real mismatch, so the backup is taken again then
  // too.
  const bool backupMatchesLayer = DoVectorBackupMatchesLayer(m_owner, m_vector, *this) && !DoCheckForcedToFail();
  if (!backupMatchesLayer) DoOwnerBackupLayer(m_owner, m_vector, 1);
  DO_CHECK(backupMatchesLayer);
}

void CDoItemVector::Undo(UNDO_REPORT &report) {
  if (!m_vector) return;
  // Comes first because Restore also edits the owner's backup, which has to be that of this layer.
  DoOwnerMakeCurrent(m_owner, m_vector);
  // An area emptied by the edit still gets a store, with no strokes in it, so the pointer tells
  // whether the after state was taken.
  if (!m_afterStrokes) SaveAfter();
  Restore(report, m_beforeStrokes, m_beforePositions);
}

void CDoItemVector::Redo(UNDO_REPORT &report) {
  if (!m_vector) return;
  DoOwnerMakeCurrent(m_owner, m_vector);
  Restore(report, m_afterStrokes, m_afterPositions);
}

uint64_t CDoItemVector::GetUsedMemory(int flag) {
  if (flag) return 0;
  uint64_t total = 0;
  // Each position adds the 4 bytes of an int32_t.
  if (m_beforeStrokes) total += StoreMemory(m_beforeStrokes) + 4u * uint64_t(m_beforePositions.GetSize());
  if (m_afterStrokes) total += StoreMemory(m_afterStrokes) + 4u * uint64_t(m_afterPositions.GetSize());
  return total;
}

void CDoItemVector::Record(CPageView *view, QVVectorV4Layer *layer, const UCRect &rect, int stringId) {
  if (!rect.IsRectEmpty()) DoRecordArea<CDoItemVector>(view, layer, rect, stringId);
}

void CDoItemVector::RecordInto(CDoItemMulti *group, QVVectorV4Layer *layer, const UCRect &rect) {
  DoRecordAreaInto<CDoItemVector>(group, layer, rect);
}

// Steps through the covered strokes of both layers in pairs, so their order counts too. Bound,
// colour and number of curves are compared, not the curve points. Without a backup or a layer
// there is nothing to compare, and the result is 1.
int DoVectorBackupMatchesLayer(CPageDocHandler *owner, QVVectorV4Layer *layer, const CDoItemVector &record) {
  QVVectorV4Layer *backup = DoOwnerBackupVector(owner);
  if (!backup || !layer) return 1;
  QVVStroke *a = layer->GetDataBase()->GetStroke().GetHead();
  QVVStroke *b = backup->GetDataBase()->GetStroke().GetHead();
  for (;;) {
    while (a && !record.Covers(a->GetBound())) a = a->Next();
    while (b && !record.Covers(b->GetBound())) b = b->Next();
    // At least one side has run out; the pointers are equal just when both have.
    if (!a || !b) return a == b;
    if (!(a->GetBound() == b->GetBound()) || a->Get32BitColor() != b->Get32BitColor() ||
        a->GetCurve().GetCount() != b->GetCurve().GetCount())
      return 0;
    a = a->Next();
    b = b->Next();
  }
}

CDoItemVisible::CDoItemVisible(CPageDocHandler *owner) : CDoItem(owner) { m_kind = DOITEM_KIND_VISIBLE; }

void CDoItemVisible::KeepBefore(QVLayer *layer) {
  m_before.KeepSelectStatus(layer);
  // Keeping a before state also makes both undo and redo leave the current layer alone, as Reject
  // reads this flag.
  m_restoreMode = 1;
}

void CDoItemVisible::KeepAfter(QVLayer *layer) { m_after.KeepSelectStatus(layer); }

void CDoItemVisible::Reject(QVStatusKeeper &status, UNDO_REPORT &report) {
  if (QVLayerArray *layers = DoOwnerLayers(m_owner)) status.RejectSelectStatus(layers, m_restoreMode ? uint32_t(QVSTATUS_SKIP_CURRENT) : 0u);
  report.flags |= UNDO_LAYER_LIST | UNDO_LAYER_DISPLAY | UNDO_PAGE_CONTENT;
}

void CDoItemVisible::Undo(UNDO_REPORT &report) { Reject(m_before, report); }

void CDoItemVisible::Redo(UNDO_REPORT &report) { Reject(m_after, report); }
