// The page handler's services over the selected layers of the layer list.
#include <memory>

#include "app/history/doitem.h"
#include "app/history/doitemlayer.h"
#include "app/history/domanager.h"
#include "app/shell/baseapp.h"
#include "app/windows/pagedochandler.h"
#include "common/base/ucalert.h"
#include "common/window/ucwindow.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvfolderlayer.h"
#include "core/layers/qvframefolderlayer.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/qvselectarealayer.h"
#include "platform/win/dialog/windialog.h"

namespace {

inline constexpr unsigned ALERT_DELETE_FIXED = 0x8080019bu;
inline constexpr unsigned ALERT_DELETE_LOCKED = 0x8080019cu;
inline constexpr unsigned ALERT_DELETE_ALL_DRAWING = 0x8080019du;
inline constexpr unsigned ALERT_DELETE_EDIT_LAYER = 0x808001a9u;
inline constexpr unsigned QUESTION_DELETE = 0xd080003fu;

// Gives the main frame's window as owner for the alerts, or null while there is no application or
// frame, in which case the alert has no owner.
HWND alertOwner() {
  CBaseApp *app = GetApp();
  UCWindow *frame = app ? app->GetMainFrame() : nullptr;
  return frame ? frame->operator HWND() : nullptr;
}

int alert(unsigned id) {
  UCAlert a;
  a.SetAlertID(id, 0);
  return a.doAlert(alertOwner());
}

// A selected layer goes with the selection, and so does every layer inside a selected folder.
int goes(const QVLayerArray &layers, QVLayer *layer) { return layer->IsSelected() || layers.IsUpperSelected(layer); }

}  // namespace

// Answers 1 when the selected layers may be deleted. A refusal shows its own alert and gives 0,
// and the first selected layer that fails a test ends the search.
int CPageDocHandler::CanDeleteLayers(QVLayerArray *layers, int doNotAsk) {
  if (!layers) return 0;
  QVLayer *editLayer = GetEditModeLayer(0);
  int drawingKept = 0, drawingAny = 0;
  for (int i = 0; i < layers->GetCount(); ++i) {
    QVLayer *l = layers->GetLayer(i);
    // Contents of a selected folder count as going too. Otherwise a folder holding the last
    // drawing layers would look as if it left them behind.
    const int going = goes(*layers, l);
    if (l->GetLayerCategory() == QVCATEGORY_ORDINARY) {
      drawingAny = 1;
      if (!going) drawingKept = 1;
    }
    // The tests below concern layers selected in their own right; the count above has already
    // taken in those inside a selected folder.
    if (!l->IsSelected()) continue;
    const uint32_t kind = l->GetLayerType();
    if (kind == QVKIND_TOMBOW || kind == QVKIND_GRID ||
        (kind == QVKIND_FRAME_FOLDER && ActivateWindowOfFrameFolder(l, 0) > 0))
      return alert(ALERT_DELETE_FIXED), 0;
    // The comma shows the alert, drops its answer and returns 0.
    if (l->IsLocked()) return alert(ALERT_DELETE_LOCKED), 0;
    if (editLayer && l == editLayer) return alert(ALERT_DELETE_EDIT_LAYER), 0;
  }
  // Can be decided only after the whole list has been counted. With two ordinary layers, both
  // going, drawingAny is 1 and drawingKept 0, and the deletion is refused. A list without ordinary
  // layers passes.
  if (drawingAny && !drawingKept) return alert(ALERT_DELETE_ALL_DRAWING), 0;
  // Suppresses only the final question; the refusals above have been applied by now.
  if (doNotAsk) return 1;
  return alert(QUESTION_DELETE) == IDYES;
}

// Deletes without asking or testing, since those decisions are made in CanDeleteLayers. The next
// current layer is chosen first, while the positions and folder relations are still intact.
void CPageDocHandler::DeleteSelectedLayers(QVLayerArray *layers, CPageView *) {
  if (!layers || !m_document) return;
  QVLayer *current = layers->GetCurrentLayer();
  // The nearest survivor: below the current layer at its indent or shallower, else above; the current
  // layer's category first.
  QVLayer *next = current && !goes(*layers, current) ? current : nullptr;
  if (current && !next) {
    const int at = layers->GetIndex(current);
    const int indent = current->GetPaletteIndent();
    // Pass 0 searches below and then above for a layer of the same category, and pass 1 repeats
    // this for any category. So a layer of the same category further up wins over another kind
    // directly below. With the current layer at indent 1, a survivor at indent 2 is skipped and
    // one at 0 or 1 fits.
    for (int pass = 0; pass < 2 && !next; ++pass) {
      auto fits = [&](QVLayer *l) {
        return !goes(*layers, l) && l->GetPaletteIndent() <= indent &&
               (pass == 1 || l->GetLayerCategory() == current->GetLayerCategory());
      };
      for (int i = at - 1; i >= 0 && !next; --i)
        if (fits(layers->GetLayer(i))) next = layers->GetLayer(i);
      for (int i = at + 1; i < layers->GetCount() && !next; ++i)
        if (fits(layers->GetLayer(i))) next = layers->GetLayer(i);
    }
    // Reached when the survivors all lie deeper than the current layer: the lowest one is taken,
    // whatever its indent. If nothing survives, next stays null and no current layer is set.
    if (!next)
      for (int i = 0; i < layers->GetCount() && !next; ++i)
        if (!goes(*layers, layers->GetLayer(i))) next = layers->GetLayer(i);
  }
  // Gathered first: a child stops counting as inside a selected folder once the folder is out.
  QVLayerPtrArray going;
  for (int i = layers->GetCount() - 1; i >= 0; --i)
    if (goes(*layers, layers->GetLayer(i))) going.Add(layers->GetLayer(i));
  for (int i = 0; i < going.GetSize(); ++i) m_document->DeleteLayer(going[i], 0);
  if (next && next != current) layers->SetCurrentLayer(next, 0, 0);
  layers->RefreshLowerStatus();
}

// Wraps a run of layers in a new folder as one undo step. The run goes from the lowest to the
// highest layer named in ids and takes in whatever lies between: ids found at 2 and 4 move layers
// 2, 3 and 4 inside, with the folder at 5. Null comes back when no id matches or no folder can be
// made.
QVLayer *CPageDocHandler::MakeFolderFromLayers(CPageView *, const UCTArray<int32_t> &ids, int bitCount,
                                               double resolution, const UCString &name, int flags, int frameArea,
                                               const UCLength &space) {
  if (!m_document || ids.GetSize() == 0) return nullptr;
  QVLayerArray *layers = m_document->GetLayerArray();
  int bottom = -1, top = -1;
  for (int i = 0; i < layers->GetCount(); ++i)
    for (int k = 0; k < ids.GetSize(); ++k)
      if (layers->GetLayer(i)->GetLayerID() == ids[k]) {
        if (bottom < 0) bottom = i;
        top = i;
      }
  if (bottom < 0) return nullptr;
  const uint32_t kind = flags == 3 ? QVKIND_FRAME_FOLDER : QVKIND_FOLDER;
  // Held by the pointer until the layer list has it, so an early return or an exception before
  // then frees the layer.
  std::unique_ptr<QVLayer> made(m_document->CreateNewLayer(0, 0, bitCount, resolution, name, kind, 1));
  auto *folder = dynamic_cast<QVFolderLayer *>(made.get());
  if (!folder) return nullptr;
  folder->SetUsePreview(flags == 2 || flags == 3);
  const int indent = layers->GetLayer(top)->GetPaletteIndent();
  folder->SetPaletteIndent(indent);
  if (auto *frame = dynamic_cast<QVFrameFolderLayer *>(folder)) {
    // The frame starts as the whole page. With frameArea 1 it shrinks to the union of the layers'
    // rectangles plus the margin, cut at the page edge: a left side at 5 with margin 10 becomes -5
    // and then 0. If the layers have no extent, the whole page stays.
    UCRect area(0, 0, m_document->GetWidthAsPixel(), m_document->GetHeightAsPixel());
    if (frameArea == 1) {
      UCRect extent;
      for (int i = bottom; i <= top; ++i) {
        QVLayer *l = layers->GetLayer(i);
        const UCRect r = l->LayerToPage(UCRect(0, 0, l->GetWidth(), l->GetHeight()));
        if (!r.IsRectEmpty()) extent.UnionRect(&r);
      }
      if (!extent.IsRectEmpty()) {
        const int margin = space.GetAsPixel(m_document->GetBaseResolution());
        UCRect widened(extent.left - margin, extent.top - margin, extent.right + margin, extent.bottom + margin);
        area.IntersectRect(&widened);
      }
    }
    frame->SetFrameAreaAndClip(area);
  }

  auto group = std::make_unique<CDoItemMulti>(this);
  group->SetNameById(5271);
  auto order = std::make_unique<CDoItemLayerOrder>(this);
  // Must come before the indents are raised, or the undo step would record the changed nesting as
  // the old state.
  order->CaptureBefore(layers);
  // Raising each indent by the same 1 keeps nested folders inside the run as they are relative to
  // one another.
  for (int i = bottom; i <= top; ++i) layers->GetLayer(i)->SetPaletteIndent(layers->GetLayer(i)->GetPaletteIndent() + 1);
  layers->Insert(made.get(), top + 1);
  QVLayer *result = made.release();
  try {
    order->CaptureAfter(layers);
    group->AddChild(CDoItemRestoreLayer::CreateAdded(this, result, nullptr));
    group->AddChild(order.release());
    m_doManager->AddItem(group.release());
  } catch (...) {
    // The page goes back to how it was: no folder without its undo step.
    layers->Delete(result, 1);
    // The same indexes still hold, because the folder stood above top and its removal shifts
    // nothing in this range.
    for (int i = bottom; i <= top; ++i) layers->GetLayer(i)->SetPaletteIndent(layers->GetLayer(i)->GetPaletteIndent() - 1);
    throw;
  }
  layers->RefreshLowerStatus();
  return result;
}

namespace {

// An exclusion selection is a selection layer whose mode is 2. Null and layers of other kinds give
// 0.
int isExclusionSelection(const QVLayer *layer) {
  return layer && layer->GetLayerType() == QVKIND_SELECT_AREA &&
         static_cast<const QVSelectAreaLayer *>(layer)->GetSelectMode() == 2;
}

}  // namespace

// Tells whether the page has selection layers and each of them is an exclusion selection. A page
// with none gives 0.
int CPageDocHandler::IsExclusionSelectionOnly() const {
  if (!m_document) return 0;
  QVLayerPtrArray selections;
  m_document->GetLayerArray()->GetTypeLayer(selections, QVKIND_SELECT_AREA);
  if (selections.GetSize() == 0) return 0;
  for (int i = 0; i < selections.GetSize(); ++i)
    if (!isExclusionSelection(selections[i])) return 0;
  return 1;
}

// Keeps one exclusion selection visible at a time: when the given layer is shown exclusively, the
// others are hidden. Hiding a layer, or a call without exclusive, changes nothing.
void CPageDocHandler::UpdateExclusionSelections(QVLayer *layer, int visible, int exclusive, int) {
  if (!m_document || !isExclusionSelection(layer) || !exclusive || !visible) return;
  QVLayerPtrArray selections;
  m_document->GetLayerArray()->GetTypeLayer(selections, QVKIND_SELECT_AREA);
  for (int i = 0; i < selections.GetSize(); ++i) {
    QVLayer *other = selections[i];
    // Layers already hidden are passed over, so only those that really change are marked as
    // modified.
    if (other == layer || !isExclusionSelection(other) || !other->IsVisibility()) continue;
    other->SetVisibility(0);
    other->PushModify();
  }
}
