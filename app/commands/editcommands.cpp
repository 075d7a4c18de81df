/*
 * Moves layer content between the page and the clipboard singleton and removes it from the page.
 * Each command resolves its context through EDITPAGE, tests the selected layers in GetState, and
 * in Execute works on the handler, page and selection area found there. Copy and cut first make
 * detached layer copies, then let EraseSelectedArea crop them to the selection, and replace the
 * clipboard content only once that has succeeded. Changes to the page collect in a CDoItemMulti,
 * which is added to the history when something changed and is undone and deleted on an exception.
 */
#include "app/commands/editcommands.h"

#include <algorithm>
#include <cmath>

#include "app/commands/clipboard.h"
#include "app/commands/commandtable.h"
#include "app/commands/editerase.h"
#include "app/commands/editsupport.h"
#include "app/history/doitem.h"
#include "app/history/doitemlayer.h"
#include "app/history/doitemsetting.h"
#include "app/history/domanager.h"
#include "app/view/pageeditview.h"
#include "app/view/pageviewrefresh.h"
#include "app/view/selectarea.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/pagewindow.h"
#include "common/base/ucexception.h"
#include "app/shell/baseapp.h"
#include "app/windows/palettewindow.h"
#include "common/vmem/ucswap.h"
#include "common/vmem/ucvirtualmemory.h"
#include "common/window/uccursor.h"
#include "platform/ulw/ulmem.h"
#include "platform/win/winuser.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvfolderlayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/qvvectorv4layer.h"

namespace {

// Text ids passed to SetNameById; they name the steps that cut, clear and clear-out leave in the
// history.
constexpr int kCutName = 5150, kClearName = 5155, kClearOutName = 5164;

// Layer kinds that cut, clear and clear-out refuse outright, whatever the selection is. One such
// layer among the selected ones disables the whole command.
bool failsEraseKind(uint32_t kind) {
  switch (kind) {
    case QVKIND_GUIDE:
    case QVKIND_GRID:
    case QVKIND_TOMBOW:
    case QVKIND_TEXT:
    case QVKIND_ALIAS:
    case QVKIND_UNKNOWN:
    case QVKIND_COLOR:
    case QVKIND_TEMPLATE:
      return true;
    default:
      return false;
  }
}

// Decides for cut, clear and clear-out together: one unsuitable selected layer fails the test, and
// so does having no selected layer at all. A ruler inside a layer is excused from the lock,
// visibility and drawable tests, but passes only when its parent and IsUpperSelected agree that it
// goes along with that parent.
bool eraseTestPasses(QVLayerArray *layers) {
  if (!layers) return false;
  int considered = 0;
  for (int i = 0; i < layers->GetCount(); ++i) {
    QVLayer *l = layers->GetLayer(i);
    if (!l || !l->IsEssentialSelected()) continue;
    ++considered;
    const int rulerIn = l->IsRulerInLayer();
    if (failsEraseKind(l->GetLayerType())) return false;
    if (l->IsRulerLayer()) {
      QVLayer *parent = layers->GetUpperIndentLayer(l);
      if (!rulerIn || !parent || !layers->IsUpperSelected(parent)) return false;
    }
    if (l->IsGroupLayer() || l->IsBalloonLayer()) return false;
    if ((l->IsEssentialLocked() || !l->IsEssentialVisibility()) && !rulerIn) return false;
    if (!l->IsDrawable() && !rulerIn && !l->IsNormalFolderLayer()) return false;
  }
  return considered > 0;
}

// The indent of the topmost selected ancestor, so that every copied tree starts at indent 0.
int treeIndent(QVLayerArray *layers, QVLayer *layer) {
  // Stops at the first ancestor that is not selected. For a selected folder at indent 1 inside an
  // unselected one, a selected child at indent 2 gets 1 as its tree's indent.
  QVLayer *top = layer;
  for (QVLayer *up = layers->GetUpperIndentLayer(top); up && up->IsEssentialSelected();
       up = layers->GetUpperIndentLayer(top))
    top = up;
  return top->GetPaletteIndent();
}

void deleteLayers(QVLayerPtrArray &layers) {
  for (int i = layers.GetSize() - 1; i >= 0; --i) delete layers[i];
  layers.SetSize(0);
}

// Any error but 8 is shown here; 8 passes on.
void showOrPass(const UCException &e) {
  // This may throw, so callers must free their copies and undo their group before they call it.
  if (e.GetErrorCode() == 8) throw e;
  UCException shown(e);
  shown.doAlert(nullptr);
}

UCRect selectionRect(CSelectArea *area, int withOffset, QVPageDocument *page) {
  UCRect r;
  if (!area) return r;
  area->GetRect(r, 0);
  if (!withOffset || !page) return r;
  UCPoint offset;
  area->GetOffset(offset);
  const QVPageInfo *info = page->GetPageInfo();
  // The offset is kept at another resolution than the page. With base 1200 and offset resolution
  // 600, k is 2 and an offset of (10, -3) moves the rectangle by (20, -6); the casts drop
  // fractions toward zero.
  const double k = info->GetBaseResolution() / info->GetOffsetResolution();
  r.OffsetRect(static_cast<int>(offset.x * k), static_cast<int>(offset.y * k));
  return r;
}

// Copies of the selected layers from the top down to lowest, with their indents corrected.
void copySelected(QVPageDocument *page, int lowest, bool drawableOnly, bool correctIndent, QVLayerPtrArray &copies,
                  QVLayerPtrArray &sources) {
  QVLayerArray *layers = page->GetLayerArray();
  for (int i = layers->GetCount() - 1; i >= lowest; --i) {
    QVLayer *l = layers->GetLayer(i);
    if (!l || !l->IsEssentialSelected()) continue;
    if (drawableOnly && !l->IsDrawable() && !l->IsNormalFolderLayer()) continue;
    QVLayer *copy = l->CopyLayer(1, page, 0, 1);
    if (!copy) ucThrowError(3);
    // Copies and sources stay parallel, index for index, as CopyLayerFinish gets both. Each copy
    // is stored before the next one is made, so a caller that catches a failure can still delete
    // the earlier ones.
    copies.Add(copy);
    sources.Add(l);
    if (correctIndent) copy->SetPaletteIndent(l->GetPaletteIndent() - treeIndent(layers, l));
  }
}

uint64_t selectedMemory(QVLayerArray *layers, int lowest, bool drawableOnly) {
  uint64_t sum = 0;
  for (int i = layers->GetCount() - 1; i >= lowest; --i) {
    QVLayer *l = layers->GetLayer(i);
    if (!l || !l->IsEssentialSelected()) continue;
    // This filter and the one in copySelected must stay the same, or the memory probe measures
    // other layers than those copied.
    if (drawableOnly && !l->IsDrawable() && !l->IsNormalFolderLayer()) continue;
    sum += l->GetUsedMemory(0);
  }
  return sum;
}

// The copy state's rule; system 1 for the system copy's variant.
int32_t copyState(const COMMAND_CONTEXT *context, int system) {
  EDITPAGE p(context);
  if (!p.page || p.Blocked()) return APPCMD_DISABLED;
  QVLayerArray *layers = p.page->GetLayerArray();
  if (layers->GetCount() == 0) return APPCMD_DISABLED;
  int selected = 0, guides = 0, rulers = 0, others = 0;
  for (int i = 0; i < layers->GetCount(); ++i) {
    QVLayer *l = layers->GetLayer(i);
    if (!l || !l->IsEssentialSelected()) continue;
    ++selected;
    if (!l->IsEssentialVisibility()) {
      QVLayer *parent = layers->GetUpperIndentLayer(l);
      // A hidden layer stops the copy unless it comes along with a selected parent.
      if (!parent || !layers->IsUpperSelected(parent)) return APPCMD_DISABLED;
    }
    if (system && l->GetLayerCategory() != 1) return APPCMD_DISABLED;
    const uint32_t kind = l->GetLayerType();
    if (kind == QVKIND_COLOR || kind == QVKIND_ALIAS || kind == QVKIND_UNKNOWN) return APPCMD_DISABLED;
    if (!system && (kind == QVKIND_TOMBOW || kind == QVKIND_GRID)) return APPCMD_DISABLED;
    if (!system && kind == QVKIND_GUIDE) ++guides;
    if (!system && l->IsRulerLayer()) ++rulers;
    if (kind == QVKIND_TEXT || l->IsGroupLayer() || kind == QVKIND_TEMPLATE) ++others;
  }
  if (selected == 0) return APPCMD_DISABLED;
  // Layers that are copied whole need no selected area, but only when the selection is all of one
  // group: guides, rulers, or text, group and template layers. A ruler and a text selected
  // together give rulers 1 and others 1 against selected 2, so the last line asks for an area.
  if (!system && (guides == selected || rulers == selected)) return APPCMD_ENABLED;
  if (others == selected) return APPCMD_ENABLED;
  return p.area && p.area->GetState() != 0 ? APPCMD_ENABLED : APPCMD_DISABLED;
}

// Copy and system copy; the copies reach the clipboard only when every one of them exists.
int32_t runCopy(const COMMAND_CONTEXT *context, int system) {
  EDITPAGE p(context);
  if (!p.page) return COMMAND_FAILED;
  UCWaitCursor wait;
  if (!system && p.area) p.area->SelectVectorStrokes();
  const UCRect bounds = selectionRect(p.area, 1, p.page);
  QVLayerPtrArray copies, sources;
  try {
    if (!system) EditMemoryProbe(selectedMemory(p.page->GetLayerArray(), 1, false));
    copySelected(p.page, 1, false, !system, copies, sources);
    if (!system) QVFolderLayer::CopyLayerFinish(copies, sources);
    if (copies.GetSize() > 0) {
      UCRect ignored;
      // Erases outside the selection, which crops the copies to it. They are not part of the page,
      // so no history group is passed.
      EraseSelectedArea(p.handler, copies, GetVectorSelectPreference(), 1, nullptr, ignored, nullptr);
    }
  } catch (const UCException &e) {
    deleteLayers(copies);
    showOrPass(e);
    return COMMAND_FAILED;
  }
  CClipboard *clipboard = CClipboard::GetInstance();
  // The old clipboard content is given up only here, after the last step that can throw into the
  // handler above. From here on the copies are no longer deleted in this function.
  clipboard->Reset(p.page);
  clipboard->bounds = bounds;
  clipboard->AddLayers(copies);
  clipboard->EndCopy(p.area, system);
  return COMMAND_DONE;
}

}  // namespace

EDITPAGE::EDITPAGE(const COMMAND_CONTEXT *context) {
  window = context ? context->pageWindow : nullptr;
  if (!window) return;
  handler = window->GetPageDocHandler();
  view = window->GetPageView();
  page = handler ? handler->GetPageDocument() : nullptr;
  area = handler ? handler->GetSelectArea() : nullptr;
  // A window without a page document counts as no window, so callers need to test only page.
  if (!page) window = nullptr;
}

void EditNotifyNavigator(const UCRect &rect) {
  CBaseApp *app = GetApp();
  CPaletteWindow *nav = app ? app->FindPalette(kNavigatorPalette) : nullptr;
  if (!nav || !IsWindowVisible(*nav)) return;
  // Update gets a local copy, so the caller's rectangle stays as it is.
  UCRect r = rect;
  nav->Update(0x20000000, &r);
}

int EDITPAGE::Blocked() const { return handler && handler->GetEditMode() == 1; }

// Raises error 8 before any work starts when twice the given amount is not to be had; 100 MB of
// layers ask for 200 MB. Nothing stays allocated. Error 8 is the one showOrPass hands on to the
// caller.
void EditMemoryProbe(uint64_t used) {
  if (used == 0) return;
  const uint64_t want = used * 2;
  DWORD error = 0;
  // On a 32-bit build want can exceed size_t; the cast would then cut it down to a small request
  // that succeeds.
  ULHANDLE block = want > SIZE_MAX ? nullptr : ulAlloc(static_cast<size_t>(want), 0, &error);
  if (!block) ucThrowError(8);
  ulFree(block);
  // The system commits lazily, so the store's own room is asked as well.
  if (UCVirtualMemory *vm = ucGetVirtualMemory(); vm && vm->GetPhysicalMemorySize() > 0) {
    uint64_t left = vm->GetFreePhysicalMemorySize();
    // The subtraction is unsigned, so a swap used beyond its size must count as 0 and not wrap to
    // a huge number.
    if (const UCSwap *swap = vm->GetSwap())
      left += swap->GetSwapSize() > swap->GetUsedTotalSize() ? swap->GetSwapSize() - swap->GetUsedTotalSize() : 0;
    if (want > left) ucThrowError(8);
  }
}

CCommandEditCut::CCommandEditCut(int32_t i) : CCommandBase(i) { commandCode = 101; }

int32_t CCommandEditCut::GetState(const COMMAND_CONTEXT *context) {
  EDITPAGE p(context);
  if (!p.page || !p.area || p.area->GetState() == 0) return APPCMD_DISABLED;
  return eraseTestPasses(p.page->GetLayerArray()) ? APPCMD_ENABLED : APPCMD_DISABLED;
}

int32_t CCommandEditCut::Execute(const COMMAND_CONTEXT *context) {
  EDITPAGE p(context);
  if (!p.page) return COMMAND_FAILED;
  UCWaitCursor wait;
  if (p.area) p.area->SelectVectorStrokes();
  const UCRect bounds = selectionRect(p.area, 0, p.page);
  QVLayerPtrArray copies, sources;
  CDoItemMulti *group = nullptr;
  int32_t result = COMMAND_DONE;
  try {
    EditMemoryProbe(selectedMemory(p.page->GetLayerArray(), 0, true));
    // Created inside the try, after the probe, so the handler below must expect a null group when
    // the probe itself throws.
    group = new CDoItemMulti(p.handler);
    group->SetNameById(kCutName);
    copySelected(p.page, 0, true, true, copies, sources);
    QVFolderLayer::CopyLayerFinish(copies, sources);
    const int mark = GetVectorSelectPreference();
    UCRect changed;
    // The copies exist by now, so erasing the page cannot lose content that was still to be
    // copied. This erase is recorded in group; the next one only crops the copies and is not.
    if (sources.GetSize() > 0) EraseSelectedArea(p.handler, sources, mark, 0, group, changed, nullptr);
    if (copies.GetSize() > 0) {
      UCRect ignored;
      EraseSelectedArea(p.handler, copies, mark, 1, nullptr, ignored, nullptr);
    }
    QVFolderLayer::ClearLayerFinish(sources);
  } catch (const UCException &e) {
    deleteLayers(copies);
    if (group) {
      UNDO_REPORT report;
      // Puts back the layers erased so far before the group and its records are deleted.
      group->Undo(report);
      delete group;
    }
    showOrPass(e);
    return COMMAND_FAILED;
  }
  // No child means the erase changed nothing, as on an empty layer: no history step is added and
  // the command answers failure.
  if (group->GetChildCount() == 0) {
    delete group;
    result = COMMAND_FAILED;
  } else {
    p.handler->GetDoManager()->AddItem(group);
    p.handler->UpdateAllViews(0, 0x30000, nullptr);
    p.handler->BackupLayer(p.page->GetCurrentLayer(), 1);
  }
  CClipboard *clipboard = CClipboard::GetInstance();
  clipboard->Reset(p.page);
  clipboard->bounds = bounds;
  clipboard->AddLayers(copies);
  clipboard->EndCopy(p.area, 0);
  return result;
}

CCommandEditCopy::CCommandEditCopy(int32_t i) : CCommandBase(i) { commandCode = 102; }
int32_t CCommandEditCopy::GetState(const COMMAND_CONTEXT *context) { return copyState(context, 0); }
int32_t CCommandEditCopy::Execute(const COMMAND_CONTEXT *context) { return runCopy(context, 0); }

CCommandEditSystemCopy::CCommandEditSystemCopy(int32_t i) : CCommandBase(i) { commandCode = 115; }
int32_t CCommandEditSystemCopy::GetState(const COMMAND_CONTEXT *context) { return copyState(context, 1); }
int32_t CCommandEditSystemCopy::Execute(const COMMAND_CONTEXT *context) { return runCopy(context, 1); }

// Plain paste needs only a clipboard that can paste. The other modes also look at each layer:
// folders alone are not enough, one unsuitable kind or depth refuses the lot, and a vector layer
// leaves only mode 1.
int32_t EditPasteTest(const COMMAND_CONTEXT *context, int mode) {
  EDITPAGE p(context);
  if (!p.page) return 0;
  if (p.Blocked()) return 2;
  CClipboard *clipboard = CClipboard::GetInstance();
  if (!clipboard->CanPaste()) return 0;
  if (mode == 0) return 1;
  if (const int format = clipboard->GetSystemFormat()) return format == 1 ? 0 : 1;
  CClipboardLock lock(clipboard);
  bool other = false, drawing = false, vector = false;
  for (int i = clipboard->GetLayerCount() - 1; i >= 0; --i) {
    QVLayer *l = clipboard->GetLayer(i);
    if (!l || l->IsRulerInLayer()) continue;
    other = true;
    if (l->IsNormalFolderLayer()) continue;
    drawing = true;
    const uint32_t kind = l->GetLayerType();
    if (kind != QVKIND_BITMAP && kind != QVKIND_RASTER_V3 && kind != QVKIND_VECTOR_V4) return 0;
    if (kind == QVKIND_VECTOR_V4) vector = true;
    const int bits = l->GetBitCount();
    // Depths of 2 bits or from 16 up pass; an 8-bit or 1-bit layer is refused for modes 1 and 2.
    if (bits != 2 && bits < 16) return 0;
  }
  if (!other || !drawing) return 0;
  if (vector) return mode == 1 ? 1 : 0;
  return 1;
}

CCommandEditPasteBase::CCommandEditPasteBase(int32_t i, int m) : CCommandBase(i), mode(m) { commandCode = 103; }

int32_t CCommandEditPasteBase::GetState(const COMMAND_CONTEXT *context) {
  return EditPasteTest(context, mode) == 1 ? APPCMD_ENABLED : APPCMD_DISABLED;
}

int32_t CCommandEditPasteBase::Execute(const COMMAND_CONTEXT *context) {
  EDITPAGE p(context);
  if (!p.page || !p.view) return COMMAND_FAILED;
  return EditPasteLayers(p, mode, context->table && context->table->IsReplaying());
}

CCommandEditDelete::CCommandEditDelete(int32_t i, int32_t out) : CCommandBase(i), clearOut(out) {
  commandCode = out ? 118 : 105;
}

int32_t CCommandEditDelete::GetState(const COMMAND_CONTEXT *context) {
  EDITPAGE p(context);
  if (!p.page) return APPCMD_DISABLED;
  // Clear without a selected area erases the whole layer, but clear-out has no outside without
  // one.
  if (clearOut && (!p.area || p.area->GetState() == 0)) return APPCMD_DISABLED;
  return eraseTestPasses(p.page->GetLayerArray()) ? APPCMD_ENABLED : APPCMD_DISABLED;
}

int32_t CCommandEditDelete::Execute(const COMMAND_CONTEXT *context) {
  EDITPAGE p(context);
  if (!p.page) return COMMAND_FAILED;
  UCWaitCursor wait;
  if (p.area) p.area->SelectVectorStrokes();
  auto *group = new CDoItemMulti(p.handler);
  group->SetNameById(clearOut ? kClearOutName : kClearName);
  QVLayerPtrArray layers;
  // The view's own layer array is preferred; the page's array stands in when there is no view or
  // the view has none.
  QVLayerArray *array = p.view ? p.view->GetLayerArray() : p.page->GetLayerArray();
  if (!array) array = p.page->GetLayerArray();
  array->GetSelectedLayer(layers, 1, 1, 1, 1);
  if (layers.GetSize() == 0) {
    delete group;
    return COMMAND_FAILED;
  }
  UCRect changed;
  int vectorTouched = 0;
  int32_t erased = 0;
  try {
    erased = EraseSelectedArea(p.handler, layers, GetVectorSelectPreference(), clearOut, group, changed,
                               &vectorTouched);
  } catch (...) {
    // Unlike cut, no alert is shown here: the page is restored and the exception goes on to the
    // caller.
    UNDO_REPORT report;
    group->Undo(report);
    delete group;
    throw;
  }
  // Only an erase that answers 1 becomes a history step. Otherwise the unused group is deleted,
  // and the command still answers done, as when clear-out meets a selection of the whole page.
  if (erased == 1) {
    QVFolderLayer::ClearLayerFinish(layers);
    p.handler->GetDoManager()->AddItem(group);
    if (vectorTouched && !clearOut) p.handler->ClearVectorSelection(0);
    if (p.view) {
      CPageViewRefresh refresh(p.view);
      refresh.SetRect(changed);
      refresh.redrawOverlay = vectorTouched;
      refresh.BeginMode(1, 0);
    }
    EditNotifyNavigator(changed);
  } else {
    delete group;
  }
  p.handler->BackupLayer(p.page->GetCurrentLayer(), 0);
  return COMMAND_DONE;
}
