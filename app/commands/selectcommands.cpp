/*
 * Runs the selection commands on the page that the command context resolves to, and gives other
 * code the helpers that wrap a selection change in an undo record. GetState tests whether a
 * command can run; Execute repeats the checks it depends on, changes the page, then notes the
 * step. Select all, deselect and invert pass their change to RecordSelectionChange, which begins a
 * record, runs the change, and then stores the record in the history or deletes it. The commands
 * that create layers gather their records in one group, so a single undo takes them all back. The
 * vector commands change a program-wide setting and then apply it to the selections of the open
 * page windows.
 */
#include "app/commands/selectcommands.h"

#include <memory>

#include "app/commands/commandtable.h"
#include "app/commands/editsupport.h"
#include "app/tools/fillinselectarea.h"
#include "app/controls/menumap.h"
#include "app/history/doitem.h"
#include "app/history/doitemlayer.h"
#include "app/history/doitemselectarea.h"
#include "app/history/domanager.h"
#include "app/view/pageeditview.h"
#include "app/view/selectarea.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/pagewindow.h"
#include "common/base/ucalert.h"
#include "common/image/ucvoffscreen.h"
#include "common/length/uclength.h"
#include "common/window/uccursor.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvvectorsetting.h"
#include "core/layers/qvfolderlayer.h"
#include "core/layers/qvbitmaplayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/qvlayerproperty.h"

namespace {

enum : int {
  kNameSelectAll = 5200,
  kNameDeselect = 5201,
  kNameInvert = 5202,
  kNameToLayer = 5208,
  kNameToFrame = 5212,
  kMenuToFrame = 30414,
};

constexpr unsigned kAlertNothingInside = 0x82800138u;
// The preset of a new frame folder.
constexpr int kFramePreset = 0x111;
constexpr double kLeastFrameMillimetres = 10.0;

// A missing selection area counts as state 0, the same as an empty selection, so the GetState
// methods need no null test of their own.
uint32_t selectionState(const EDITPAGE &p) { return p.area ? p.area->GetState() : 0; }

int hasVisibleSelectionLayer(const EDITPAGE &p) {
  const QVLayerArray *layers = p.page ? p.page->GetLayerArray() : nullptr;
  if (!layers) return 0;
  for (int i = 0; i < layers->GetCount(); ++i) {
    QVLayer *l = layers->GetLayer(i);
    if (l && l->GetLayerType() == QVKIND_SELECT_AREA && l->IsVisibility()) return 1;
  }
  return 0;
}

int32_t enabledIf(bool on) { return on ? APPCMD_ENABLED : APPCMD_DISABLED; }

}  // namespace

// ---- shared

int SelectionUpdateCode() {
  // Without a QVMain the overlay update is used, as it is when the selection is not shown in
  // colour.
  const QVMain *main = QVMain::GetMain();
  return main && main->m_colorSelectArea ? PAGEVIEW_UPDATE_ALL : PAGEVIEW_UPDATE_OVERLAY;
}

// Begin has to run before the selection changes, since the record compares against that start. The
// caller owns the result until it passes it to EndSelectionRecord or DropSelectionRecord.
CDoItemSelectArea *BeginSelectionRecord(CPageDocHandler *handler, CSelectArea *area, int nameId) {
  auto *record = new CDoItemSelectArea(handler);
  record->SetNameById(nameId);
  record->Begin(area);
  return record;
}

// Takes over the record in both outcomes: the history gets it when End answers 1, otherwise it is
// deleted. Callers must not use the pointer afterwards.
int EndSelectionRecord(CPageDocHandler *handler, CSelectArea *area, CDoItemSelectArea *record) {
  if (record->End(area) == 1) {
    handler->GetDoManager()->AddItem(record);
    return 1;
  }
  delete record;
  return 0;
}

// The area is detached from the record before the delete, or it would keep a pointer to freed
// memory. The comparison leaves the area alone when it holds a different record or none.
void DropSelectionRecord(CSelectArea *area, CDoItemSelectArea *record) {
  if (area && area->GetRecord() == record) area->EndRecord();
  delete record;
}

void RefreshSelectionDisplay(CPageDocHandler *handler) {
  handler->SetViewsSelectionState(0);
  handler->UpdateViewsSelectionTimer();
}

// The output is emptied first, so a null area gives an empty rectangle. The area's rectangle is
// relative to its mask layer, whose offset moves it onto the page: 10..50 across with an x offset
// of 5 becomes 15..55.
void SelectionPageBounds(CSelectArea *area, UCRect &out) {
  out = UCRect();
  if (!area) return;
  area->GetRect(out, 0);
  if (QVLayer *mask = area->GetLayer(0)) {
    const UCPoint o = mask->GetRealOffset();
    out.OffsetRect(o.x, o.y);
  }
}

// ---- select all, deselect, invert

CCommandSelectAll::CCommandSelectAll(int32_t i) : CCommandBase(i) { commandCode = 201; }

int32_t CCommandSelectAll::GetState(const COMMAND_CONTEXT *context) { return enabledIf(EDITPAGE(context).window); }

int32_t CCommandSelectAll::Execute(const COMMAND_CONTEXT *context) {
  EDITPAGE p(context);
  if (!p.window || !p.area) return COMMAND_FAILED;
  // A selection that already covers everything is left alone, so no history item arises, yet the
  // command still counts as done.
  if (p.area->GetState() != SELECTAREA_ALL) {
    const int added =
        RecordSelectionChange(p.handler, p.area, kNameSelectAll, [&](CDoItemSelectArea *) { p.area->SelectAll(p.view); });
    if (added) {
      if (p.view) {
        p.view->SetHideSelectArea(0);
        p.view->UpdateSelectionTimer();
      }
      p.handler->UpdateAllViews(0x7FFFFFFE, SelectionUpdateCode(), nullptr);
    }
  }
  RecordStep(context, nullptr);
  return COMMAND_DONE;
}

CCommandSelectClear::CCommandSelectClear(int32_t i) : CCommandBase(i) { commandCode = 202; }

int32_t CCommandSelectClear::GetState(const COMMAND_CONTEXT *context) {
  EDITPAGE p(context);
  return enabledIf(p.window && selectionState(p) != 0);
}

int32_t CCommandSelectClear::Execute(const COMMAND_CONTEXT *context) {
  EDITPAGE p(context);
  if (!p.window || !p.area) return COMMAND_FAILED;
  UCRect bounds;
  // The bounds are read before Clear, because afterwards the area no longer knows where it was.
  // The view update below uses them to repaint the place the selection has left.
  SelectionPageBounds(p.area, bounds);
  const int added =
      RecordSelectionChange(p.handler, p.area, kNameDeselect, [&](CDoItemSelectArea *) { p.area->Clear(1, 1, 1); });
  if (p.view) p.view->UpdateSelectionTimer();
  p.handler->UpdateAllViews(10, SelectionUpdateCode(), &bounds);
  RecordStep(context, nullptr);
  // Deselecting nothing still updates the views and notes the step; just the answer differs,
  // COMMAND_CANCELLED in place of COMMAND_DONE.
  return added ? COMMAND_DONE : COMMAND_CANCELLED;
}

CCommandSelectInvert::CCommandSelectInvert(int32_t i) : CCommandBase(i) { commandCode = 203; }

int32_t CCommandSelectInvert::GetState(const COMMAND_CONTEXT *context) {
  EDITPAGE p(context);
  return enabledIf(p.window && selectionState(p) != 0);
}

int32_t CCommandSelectInvert::Execute(const COMMAND_CONTEXT *context) {
  EDITPAGE p(context);
  if (!p.window || !p.area) return COMMAND_FAILED;
  UCWaitCursor wait;
  const int added =
      RecordSelectionChange(p.handler, p.area, kNameInvert, [&](CDoItemSelectArea *) { p.area->Invert(p.view, 0); });
  RefreshSelectionDisplay(p.handler);
  // Inverting can change pixels anywhere on the page, so no bounds are passed, unlike in deselect.
  p.handler->UpdateAllViews(0x7FFFFFFE, SelectionUpdateCode(), nullptr);
  RecordStep(context, nullptr);
  return added ? COMMAND_DONE : COMMAND_CANCELLED;
}

// ---- selection layers

CCommandSelectToLayer::CCommandSelectToLayer(int32_t i) : CCommandBase(i) { commandCode = 207; }

int32_t CCommandSelectToLayer::GetState(const COMMAND_CONTEXT *context) {
  EDITPAGE p(context);
  return enabledIf(p.window && selectionState(p) != 0 && p.handler->GetEditMode() != 1);
}

int32_t CCommandSelectToLayer::Execute(const COMMAND_CONTEXT *context) {
  EDITPAGE p(context);
  if (!p.window) return COMMAND_FAILED;
  QVLayer *layer = p.handler->SelectionToLayer(0);
  // No layer means nothing has to be undone, so the command leaves before the backup and the group
  // are made.
  if (!layer) return COMMAND_CANCELLED;
  UCWaitCursor wait;
  p.handler->BackupLayer(layer, 1);
  auto *group = new CDoItemMulti(p.handler);
  group->SetNameById(kNameToLayer);
  try {
    QVLayerPtrArray added;
    // The new layer and what is nested below it are recorded together, so one undo removes them
    // all.
    p.page->GetLayerArray()->GetLowerIndentLayer(layer, 1, added);
    CDoItemRestoreLayer::RecordAddedLayers(p.handler, added, group, 1);
  } catch (...) {
    delete group;
    throw;
  }
  RecordStep(context, nullptr);
  return COMMAND_DONE;
}

CCommandSelectFromLayers::CCommandSelectFromLayers(int32_t i, int32_t h, int32_t stepId) : CCommandBase(i), how(h) {
  commandCode = stepId;
}

int32_t CCommandSelectFromLayers::GetState(const COMMAND_CONTEXT *context) {
  EDITPAGE p(context);
  if (!p.window || p.handler->GetEditMode() == 1 || !hasVisibleSelectionLayer(p)) return APPCMD_DISABLED;
  // Replacing (0) can start without a selection. Adding (1) and subtracting (2) work on an
  // existing one, so they also need a non-zero selection state.
  return enabledIf(how == 0 || selectionState(p) != 0);
}

int32_t CCommandSelectFromLayers::Execute(const COMMAND_CONTEXT *context) {
  EDITPAGE p(context);
  if (!p.window) return COMMAND_FAILED;
  // Subtraction has its own handler call; 0 and 1 are passed on unchanged as the mode of
  // SelectFromLayers.
  const int done = how == 2 ? p.handler->SubtractLayersFromSelection(1, 1) : p.handler->SelectFromLayers(how, 1, 1);
  if (done != 1) return COMMAND_CANCELLED;
  RecordStep(context, nullptr);
  return COMMAND_DONE;
}

// ---- the selection as a panel frame

CCommandSelectCreateFrameFolder::CCommandSelectCreateFrameFolder(int32_t i) : CCommandBase(i) { commandCode = 211; }

int32_t CCommandSelectCreateFrameFolder::GetState(const COMMAND_CONTEXT *context) {
  EDITPAGE p(context);
  // The window is tested first, which lets the later tests use the handler and the page without
  // null checks.
  if (!p.window || selectionState(p) == 0 || p.handler->GetEditMode() == 1 || !p.view) return APPCMD_DISABLED;
  if (p.view->HasFocusLayer() == 1) return APPCMD_DISABLED;
  QVLayer *current = p.page->GetCurrentLayer();
  return enabledIf(current && !current->IsFrameChild() && current->GetLayerType() == QVKIND_RASTER_V3);
}

int32_t CCommandSelectCreateFrameFolder::Execute(const COMMAND_CONTEXT *context) {
  EDITPAGE p(context);
  if (!p.window || !p.view || !p.area) return COMMAND_CANCELLED;
  QVLayerArray *layers = p.page->GetLayerArray();
  QVLayer *current = p.page->GetCurrentLayer();
  // Execute asks for more than GetState does: exactly one selected layer, and a current layer that
  // is essentially visible. An enabled menu item can therefore still end as cancelled.
  if (p.view->HasFocusLayer() == 1 || layers->GetSelectedLayerCount(0) != 1 || !current ||
      !current->IsEssentialVisibility())
    return COMMAND_CANCELLED;
  UCWaitCursor wait;
  // The work is done on a copy, so the current layer keeps its pixels. The unique_ptr frees the
  // copy on each early return below.
  std::unique_ptr<QVLayer> copy(current->CopyLayer(1, p.page, 0, 1));
  if (!copy || !copy->GetOffscreenImage()) return COMMAND_FAILED;
  uint32_t clear = 0;
  copy->GetOffscreenImage()->GetClearColor(&clear);
  UCRect changed;
  // The copy is filled with its own clear colour outside the selection, which leaves the selected
  // pixels. Optimize runs just when the fill reports success.
  if (CFillInSelectArea().Fill(copy.get(), p.area, clear, 0, 1, changed, 0)) copy->GetOffscreenImage()->Optimize();
  RECT extent{0, 0, 0, 0};
  copy->GetExtentRect(extent);
  // An extent without width or height means the selection held no drawn pixels. This is tested
  // before the folder is created, so the page needs no rollback.
  if (extent.right <= extent.left || extent.bottom <= extent.top) {
    UCString menu;
    menu.LoadStringA(kMenuToFrame);
    StripMenuText(menu, true);
    UCAlert alert;
    alert.SetAlertID(kAlertNothingInside, 0, menu.GetStr());
    alert.doAlert(p.window->IsCreated() ? static_cast<HWND>(*p.window) : nullptr);
    return COMMAND_FAILED;
  }

  _LAYER_PROP preset;
  if (const QVMain *main = QVMain::GetMain()) main->GetLayerProperty(preset, kFramePreset);
  QVLayer *folder = p.page->CreateNewLayer(0, 0, preset.bitCount, preset.resolution, preset.name.GetStr(),
                                           QVKIND_FRAME_FOLDER, 0xFFFFFFFFu);
  if (!folder) return COMMAND_FAILED;
  auto *group = new CDoItemMulti(p.handler);
  group->SetNameById(kNameToFrame);
  // Tells the catch block who owns the folder: before insertion it is deleted directly, afterwards
  // it must be removed through the page.
  bool inserted = false;
  try {
    // The frame never gets smaller than the least size, widened about the selection's centre.
    UCRect frame;
    p.area->GetRect(frame, 0);
    frame = p.area->GetLayer(0)->LayerToPage(frame);
    // The least size depends on the page's resolution: 10 mm at 600 dpi is 10 / 25.4 * 600, about
    // 236 pixels.
    const int least = UCLength(kLeastFrameMillimetres, 2, p.page->GetBaseResolution()).GetAsPixel(p.page->GetBaseResolution());
    // Each axis is widened separately. A selection from 100 to 103 has its centre at 203 / 2 =
    // 101, so with a least size of 236 the frame runs from -17 to 219. It is not clipped to the
    // page and may start left of it.
    if (frame.Width() < least) {
      const int centre = (frame.left + frame.right) / 2;
      frame.left = centre - least / 2;
      frame.right = centre + least / 2;
    }
    if (frame.Height() < least) {
      const int centre = (frame.top + frame.bottom) / 2;
      frame.top = centre - least / 2;
      frame.bottom = centre + least / 2;
    }
    if (auto *bitmapFolder = dynamic_cast<QVBitmapLayer *>(folder)) bitmapFolder->SetFrameArea(folder->PageToLayer(frame));

    // Each insertion goes to the index the previous one returned and pushes that layer up. With
    // the current layer at 0, folder, copy and ruler each go in at 1, giving from the bottom:
    // current, ruler, copy, folder.
    const int index = layers->GetIndex(current);
    const int indent = current->GetPaletteIndent();
    folder->SetPaletteIndent(indent);
    const int j = p.page->InsertLayer(folder, index + 1, 0);
    inserted = true;
    group->AddChild(CDoItemRestoreLayer::CreateAdded(p.handler, folder, nullptr));
    // Nesting follows from the indents: with the current layer at 2, the folder gets 2, the copy 3
    // and the ruler 4.
    copy->SetPaletteIndent(indent + 1);
    // Ownership leaves the unique_ptr here because the page takes the layer over; keeping both
    // would free it twice.
    QVLayer *cut = copy.release();
    const int k = p.page->InsertLayer(cut, j, 0);
    group->AddChild(CDoItemRestoreLayer::CreateAdded(p.handler, cut, nullptr));
    if (QVLayer *ruler = cut->CreateLowerRuler(QVKIND_RULER)) {
      ruler->SetPaletteIndent(indent + 2);
      p.page->InsertLayer(ruler, k, 0);
      group->AddChild(CDoItemRestoreLayer::CreateAdded(p.handler, ruler, nullptr));
    }
    if (auto *f = dynamic_cast<QVFolderLayer *>(folder)) f->FolderClose(0);
  } catch (...) {
    if (inserted)
      p.page->DeleteLayer(folder, 1);
    else
      delete folder;
    delete group;
    throw;
  }
  if (group->GetChildCount())
    p.handler->GetDoManager()->AddItem(group);
  else
    delete group;
  p.handler->UpdateAllViews(0, PAGEVIEW_UPDATE_ALL, nullptr);
  RecordStep(context, nullptr);
  return COMMAND_DONE;
}

// ---- vector selection

CCommandSelectVectorType::CCommandSelectVectorType(int32_t i, uint32_t t, int32_t stepId) : CCommandBase(i), type(t) {
  commandCode = stepId;
}

int32_t CCommandSelectVectorType::GetState(const COMMAND_CONTEXT *) {
  const QVMain *main = QVMain::GetMain();
  const QVVectorSetting *setting = main ? main->m_vectorSetting : nullptr;
  // Without a QVMain or a vector setting the item stays enabled but unchecked.
  return setting && setting->GetSelectType() == type ? APPCMD_CHECKED : APPCMD_ENABLED;
}

int32_t CCommandSelectVectorType::Execute(const COMMAND_CONTEXT *context) {
  QVMain *main = QVMain::GetMain();
  // The type is stored before the loop, so the selections updated below are worked out with the
  // new value.
  if (main && main->m_vectorSetting) main->m_vectorSetting->SetVecSelectType(type);
  for (CPageWindow *w = GetActivePageWindow(); w; w = GetNextPageWindow(w)) {
    CPageDocHandler *h = w->GetPageDocHandler();
    CSelectArea *area = h ? h->GetSelectArea() : nullptr;
    // Windows without a selection are skipped, and a view is redrawn just when SelectVectorStrokes
    // answers non-zero.
    if (area && area->GetState() != 0 && area->SelectVectorStrokes() && w->GetPageView())
      w->GetPageView()->Update(PAGEVIEW_UPDATE_OVERLAY, nullptr);
  }
  RecordStep(context, nullptr);
  return COMMAND_DONE;
}
