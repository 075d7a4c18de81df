// Moving the content of the selection: the selected pixels of each raster layer are lifted into a copy
// shown above the layer, the copy moves, and the commit puts it down over the layer as one undo step.
#include <memory>

#include "app/history/doitem.h"
#include "app/history/doitembitmap.h"
#include "app/history/doitemselectarea.h"
#include "app/history/domanager.h"
#include "app/tools/fillinselectarea.h"
#include "app/view/pageview.h"
#include "app/view/selectarea.h"
#include "app/windows/pagedochandler.h"
#include "common/image/ucvoffscreen.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"

namespace {

constexpr int kMoveTitle = 6018;

bool floats(QVLayer *layer) {
  if (!layer || layer->IsLocked() == 1 || !layer->GetOffscreenImage()) return false;
  const uint32_t kind = layer->GetLayerType();
  return kind == QVKIND_BITMAP || kind == QVKIND_RASTER_V3;
}

// The layer's pixels the copy covers, in layer pixels: the copy's image placed at its offset.
UCRect placedRect(QVLayer *layer, QVLayer *copy, UCPoint &shift) {
  const double ratio = layer->GetResolution() / layer->GetOffsetResolution();
  const UCPoint d = copy->GetOffset() - layer->GetOffset();
  shift = UCPoint(static_cast<int>(d.x * ratio), static_cast<int>(d.y * ratio));
  UCRect r(0, 0, copy->GetWidth(), copy->GetHeight());
  r.OffsetRect(shift.x, shift.y);
  return r;
}

}  // namespace

int CPageDocHandler::BeginFloatMove(CPageView *view, int autoLayers) {
  if (HasFloatMove()) return 1;
  QVPageDocument *page = m_document;
  CSelectArea *area = m_selectArea;
  if (!view || !page || !area || !area->GetState()) return 0;
  QVLayerArray *layers = page->GetLayerArray();
  QVLayerPtrArray targets;
  for (int i = 0; i < layers->GetCount(); ++i) {
    QVLayer *l = layers->GetLayer(i);
    const bool wanted = autoLayers ? l->IsDrawable() == 1 && l->IsVisibility() : l->IsSelected() == 1;
    if (wanted && floats(l)) targets.Add(l);
  }
  if (!targets.GetSize()) return 0;
  UCTArray<int32_t> ids;
  UCTArray<QVLayer *> copies;
  try {
    for (int i = 0; i < targets.GetSize(); ++i) {
      QVLayer *l = targets[i];
      BackupLayer(l, 1);
      std::unique_ptr<QVLayer> copy(l->CopyLayer(1, page, 0, 0));
      if (!copy) continue;
      CFillInSelectArea keep, lift;
      UCRect changed;
      // The copy keeps what is selected, the layer what is not.
      keep.Fill(copy.get(), area, UCVOffscreen::ccrTransmit32Bit, 0, 1, changed, 0);
      lift.Fill(l, area, UCVOffscreen::ccrTransmit32Bit, 0, 0, changed, 0);
      l->PushModify();
      ids.Add(l->GetLayerID());
      copies.Add(copy.release());
    }
  } catch (...) {
    for (int i = 0; i < copies.GetSize(); ++i) delete copies[i];
    throw;
  }
  if (!ids.GetSize()) return 0;
  SetFloatMoveLayers(ids, copies);
  m_floatMoveOwned = 1;
  delete m_floatSelectionItem;
  m_floatSelectionItem = new CDoItemMoveSelectArea(this);
  m_floatSelectionItem->Begin(area);
  UpdateAllViews(0, PAGEVIEW_UPDATE_ALL, nullptr);
  return 1;
}

void CPageDocHandler::MoveFloatSelectionItem(const UCPoint &offset) {
  if (m_floatSelectionItem) m_floatSelectionItem->Move(offset);
}

void CPageDocHandler::CommitFloatMove(CPageView *view) {
  if (!HasFloatMove()) return;
  UCTArray<int32_t> ids;
  UCTArray<QVLayer *> copies;
  GetFloatMoveLayers(ids, copies);
  const int owned = m_floatMoveOwned;
  std::unique_ptr<CDoItemMoveSelectArea> selection(m_floatSelectionItem);
  m_floatSelectionItem = nullptr;
  SetFloatMoveLayers(UCTArray<int32_t>(), UCTArray<QVLayer *>());
  m_floatMoveOwned = 0;
  if (!owned) return;
  auto group = std::make_unique<CDoItemMulti>(this);
  group->SetNameById(kMoveTitle);
  QVLayerArray *layers = m_document ? m_document->GetLayerArray() : nullptr;
  for (int i = 0; i < ids.GetSize(); ++i) {
    std::unique_ptr<QVLayer> copy(copies[i]);
    QVLayer *layer = layers ? layers->FindLayerID(ids[i]) : nullptr;
    UCVOffscreen *to = layer ? layer->GetOffscreenImage() : nullptr;
    UCVOffscreen *from = copy->GetOffscreenImage();
    if (!to || !from) continue;
    UCPoint shift;
    const UCRect placed = placedRect(layer, copy.get(), shift);
    // The lifted pixels go over the layer: the layer is first put under the copy, then the copy written.
    const UCRect inside = placed & UCRect(0, 0, layer->GetWidth(), layer->GetHeight());
    if (inside.IsRectEmpty()) continue;
    from->CommonCopy(inside.left - shift.x, inside.top - shift.y, inside.Width(), inside.Height(), to, inside.left,
                     inside.top, 0, 1, 0);
    to->CommonCopy(inside.left, inside.top, inside.Width(), inside.Height(), from, inside.left - shift.x,
                   inside.top - shift.y, 1, 0, 0);
    // The record spans where the content was and where it went.
    CDoItemBitmapLayer::RecordInto(group.get(), layer, UCRect(0, 0, layer->GetWidth(), layer->GetHeight()));
    layer->PushModify();
    BackupLayer(layer, 1);
  }
  if (selection && selection->End(m_selectArea)) group->AddChild(selection.release());
  if (group->GetChildCount()) m_doManager->AddItem(group.release());
  (void)view;
  UpdateAllViews(0, PAGEVIEW_UPDATE_ALL, nullptr);
}
