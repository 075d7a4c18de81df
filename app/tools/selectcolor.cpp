/*
 * Runs a colour picking phase on a page's selection mask. Begin copies the mask with its bounds
 * and state, opens an undo record and links the engine to the colour pick tool. Picks and setting
 * changes then go through Reselect, which puts the copy back before selecting with the whole
 * colour list, so results do not pile up from one pick to the next. End either hands the record to
 * the history or restores the copy, then forgets the page. The colours and settings outlive the
 * phase, and so does the copy until the next Begin or the destructor.
 */
#include "app/tools/selectcolor.h"

#include <cmath>
#include <memory>

#include "app/history/doitemselectarea.h"
#include "app/commands/layermerge.h"
#include "app/commands/selectcommands.h"
#include "app/history/domanager.h"
#include "app/shell/baseapp.h"
#include "app/shell/toolmanager.h"
#include "app/tools/spuittool.h"
#include "app/shell/userenvironment.h"
#include "app/view/pageview.h"
#include "app/view/selectarea.h"
#include "app/view/selectmaskops.h"
#include "app/windows/pagedochandler.h"
#include "common/image/ucvoffscreen.h"
#include "common/pref/ucregkey.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvbitmaplayer.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"

namespace {

constexpr int kName = 5207;

// Null when the application, its tool manager or a pick tool of the expected type is missing, so
// callers have to check.
CSpuitTool *pickTool() {
  CBaseApp *app = GetApp();
  CToolManager *tools = app ? app->GetToolManager() : nullptr;
  return tools ? dynamic_cast<CSpuitTool *>(tools->FindTool(ToolFourCC("SPUI"))) : nullptr;
}

// Gives 0 without an application or user environment; loading then keeps the fields as they are
// and saving writes nothing.
int openKey(UCRegKey &key, uint16_t mode) {
  CBaseApp *app = GetApp();
  return app && app->GetUserEnvironment() &&
         key.Open(app->GetUserEnvironment()->GetPreferenceFolder(), MakeRegKeyPath("Data", "SelectColorLevel"), mode);
}

}  // namespace

// The order matters: End(0) restores from m_kept, so the copy is deleted after it. The remaining
// calls may repeat what End did, which has no further effect.
CSelectColor::~CSelectColor() {
  // An engine dropped without End leaves the selection as it found it.
  if (m_record) End(0);
  if (m_kept) UCVOffscreen::DeleteOffscreen(m_kept);
  DropMergedLayer();
  LinkPickTool(0);
}

// Unlinking clears the target only while it is still this engine, so ending one engine does not
// cut the link of another that has taken over the tool.
void CSelectColor::LinkPickTool(int on) {
  CSpuitTool *tool = pickTool();
  if (!tool) return;
  if (on)
    tool->SetPickTarget(this);
  else if (tool->GetPickTarget() == this)
    tool->SetPickTarget(nullptr);
}

void CSelectColor::DropMergedLayer() {
  delete m_merged;
  m_merged = nullptr;
}

// Starts by dropping the old layer, so whenever a step fails m_merged stays null and
// GetReferenceLayer falls back to the current layer. The unique_ptr frees the half-made layer on
// those paths.
void CSelectColor::BuildMergedLayer() {
  DropMergedLayer();
  QVPageDocument *page = m_handler ? m_handler->GetPageDocument() : nullptr;
  if (!m_view || !page) return;
  QVLayerArray shown(0);  // borrows the page's layers
  m_view->BuildDisplayLayerArray(shown, *page->GetLayerArray(), 0);
  QVLayerPtrArray layers;
  // The display array is handed over in reverse, last layer first.
  for (int i = shown.GetCount() - 1; i >= 0; --i) layers.Add(shown.GetLayer(i));
  std::unique_ptr<QVLayer> merged(QVLayer::CreateLayer(QVKIND_BITMAP, 0, page, 0));
  auto *bitmap = dynamic_cast<QVBitmapLayer *>(merged.get());
  if (!bitmap) return;
  try {
    MergeLayersToBitmap(bitmap, layers, 32, page->GetBaseResolution(), UCString(""), 0, 0, 0);
  } catch (...) {
    return;
  }
  if (merged->GetOffscreenImage()) m_merged = merged.release();
}

void CSelectColor::LoadSettings() {
  UCRegKey key;
  if (!openKey(key, UCRegKey::kRead)) return;
  key.GetValue(dialogPos, "SelectColorDialogPos");
  double margin = colourMargin;
  // The finite test is needed because a NaN fails both comparisons of the clamp and would get
  // through. Finite values are limited: -3 becomes 0 and 250 becomes 100.
  if (key.GetValue(margin, "SelectColorColorMargin") && std::isfinite(margin))
    colourMargin = margin < 0 ? 0 : margin > 100 ? 100 : margin;
  int32_t type = createType;
  // An out-of-range type is ignored and the present one stays, whereas SetCreateType turns it into
  // 0.
  if (key.GetValue(type, "SelectColorCreateType") && type >= 0 && type <= 3) createType = type;
  int32_t all = allLayer;
  if (key.GetValue(all, "SelectColorAllLayer")) allLayer = all ? 1 : 0;
}

void CSelectColor::SaveSettings(int all) {
  UCRegKey key;
  if (!openKey(key, UCRegKey::kWrite)) return;
  key.SetValue(dialogPos, "SelectColorDialogPos");
  if (!all) return;
  key.SetValue(colourMargin, "SelectColorColorMargin");
  key.SetValue(createType, "SelectColorCreateType");
  key.SetValue(allLayer, "SelectColorAllLayer");
}

int CSelectColor::Begin(CPageView *view) {
  CPageDocHandler *handler = view ? view->GetDocHandler() : nullptr;
  CSelectArea *area = handler ? handler->GetSelectArea() : nullptr;
  if (!area) return 0;
  // An area that has no mask yet gets one here, since the copy below is taken from it.
  if (!area->GetLayer(0) && !area->CreateMaskLayers(1)) return 0;
  UCVOffscreen *mask = area->GetOffscreen(0);
  UCVOffscreen *kept = UCVOffscreen::CreateOffscreen(8);
  if (!kept) return 0;
  // The copy is finished before any member changes, so a failure here frees it and leaves m_kept
  // and the page pointers as they were.
  try {
    kept->Create(mask->GetVirtualMemory(), mask->GetWidth(), mask->GetHeight(), mask->GetResolution());
    copySelectMask(kept, mask, mask->GetRect());
  } catch (...) {
    UCVOffscreen::DeleteOffscreen(kept);
    throw;
  }
  if (m_kept) UCVOffscreen::DeleteOffscreen(m_kept);
  m_kept = kept;
  area->GetRect(m_keptBounds, 0);
  m_keptState = static_cast<int32_t>(area->GetState());
  m_view = view;
  m_handler = handler;
  m_area = area;
  delete m_record;
  m_record = new CDoItemSelectArea(handler);
  m_record->SetNameById(kName);
  // Recording starts before the first pick can touch the mask.
  m_record->Begin(area);
  LinkPickTool(1);
  // Comes after m_view and m_handler are set, because building the merged layer reads both.
  if (allLayer) BuildMergedLayer();
  return 1;
}

void CSelectColor::RestoreKept() {
  if (!m_area || !m_kept) return;
  UCVOffscreen *mask = m_area->GetOffscreen(0);
  if (!mask) return;
  // While the phase runs, the whole mask area is saved to the record before it is overwritten. End
  // clears m_record before it calls here, so the restore on cancel is not recorded.
  if (m_record) m_record->SaveArea(mask->GetRect());
  mask->DestroyAllBlock();
  copySelectMask(mask, m_kept, mask->GetRect());
  m_area->SetRect(m_keptBounds, 0);
  m_area->SetState(m_keptState, 1);
}

// A second call finds no record and no area and changes nothing more.
void CSelectColor::End(int ok) {
  LinkPickTool(0);
  DropMergedLayer();
  if (m_area && m_record) {
    CDoItemSelectArea *record = m_record;
    // Cleared first so that RestoreKept below cannot write to the record just deleted.
    m_record = nullptr;
    if (!ok) {
      // The kept mask goes back without a step.
      m_area->EndRecord();
      delete record;
      RestoreKept();
    } else if (record->End(m_area) == 1) {
      m_handler->GetDoManager()->AddItem(record);
    } else {
      // The record reported no change, so no undo step is made.
      delete record;
    }
  }
  // The picking phase is over: no page to compare against any more.
  m_view = nullptr;
  m_handler = nullptr;
  m_area = nullptr;
}

QVLayer *CSelectColor::GetReferenceLayer() const {
  if (allLayer && m_merged) return m_merged;
  QVPageDocument *page = m_handler ? m_handler->GetPageDocument() : nullptr;
  QVLayer *layer = page ? page->GetCurrentLayer() : nullptr;
  return layer && layer->GetOffscreenImage() ? layer : nullptr;
}

// Restoring first lets a selection shrink as well as grow: going from margin 30 to 10 starts again
// from the kept mask. With no colours or no raster layer, the kept selection is what remains.
void CSelectColor::Reselect() {
  if (!m_area) return;
  RestoreKept();
  QVLayer *target = GetReferenceLayer();
  if (target && colours.GetSize())
    m_area->SelectColors(m_view, target, colours.GetData(), colours.GetSize(), colourMargin, createType);
  ShowSelection();
}

// The outline follows every pick while the page stays live under the dialog.
void CSelectColor::ShowSelection() {
  if (m_view) m_view->UpdateSelectionTimer();
  if (m_handler) m_handler->UpdateAllViews(0x7FFFFFFE, SelectionUpdateCode(), nullptr);
}

// Appends the list as given, without looking for duplicates, and selects once at the end instead
// of once per colour.
void CSelectColor::AddColors(const UCTArray<uint32_t> &list) {
  for (int i = 0; i < list.GetSize(); ++i) colours.Add(list[i]);
  Reselect();
}

// The search comes before the type 0 reset. With red listed under type 0, picking red again
// returns 0 and recomputes nothing, while picking blue empties the list, adds blue and returns -1.
int CSelectColor::AddColor(uint32_t colour) {
  for (int i = 0; i < colours.GetSize(); ++i)
    if (colours[i] == colour) return i;
  // A new selection follows only the latest pick.
  if (createType == 0) colours.SetSize(0);
  colours.Add(colour);
  Reselect();
  return -1;
}

// Switching to type 0 does not shorten the list; several colours stay in use until a new one is
// picked.
void CSelectColor::SetCreateType(int32_t type) {
  createType = type >= 0 && type <= 3 ? type : 0;
  if (colours.GetSize()) Reselect();
}

void CSelectColor::SetColorMargin(double margin) {
  colourMargin = margin < 0 ? 0 : margin > 100 ? 100 : margin;
  if (colours.GetSize()) Reselect();
}

void CSelectColor::SetAllLayer(int32_t on) {
  allLayer = on ? 1 : 0;
  // Built when first needed in a phase and kept when the option goes off, so turning it on again
  // reuses it. Outside a phase there is no view, and Begin does the building.
  if (allLayer && !m_merged && m_view) BuildMergedLayer();
  if (colours.GetSize()) Reselect();
}

// The kept copy is not touched, so the next pick combines with the selection from before the phase
// again.
void CSelectColor::ClearColors() {
  colours.SetSize(0);
  if (m_area) m_area->Clear(1, 1, 1);
  ShowSelection();
}
