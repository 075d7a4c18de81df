// The magic wand's apply operation: the region about the click joins the selection by the mode.
#include <memory>

#include "app/commands/commandfactory.h"
#include "app/commands/commandtable.h"
#include "app/commands/selectcommands.h"
#include "app/commands/toolreplaycommands.h"
#include "app/commands/toolreplaydata.h"
#include "app/history/doitemselectarea.h"
#include "app/tools/brushparam.h"
#include "app/view/pageeditview.h"
#include "app/view/selectarea.h"
#include "app/tools/selectwand.h"
#include "app/windows/pagedochandler.h"
#include "common/image/ucvoffscreen.h"
#include "common/window/uccursor.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvlayer.h"
#include "platform/ulw/ulhooks.h"
#include "platform/win/winmsg.h"

namespace {

constexpr int kNameWand = 6013;

}  // namespace

// Packs the record's switches into the flag word CSelectWand takes. Ctrl inverts one choice alone:
// with referMultiLayer 1 and Ctrl down multi is 0, with referMultiLayer 0 it is 1.
uint32_t WandFillFlags(const CCommandToolSelectMagicWandData &record, int controlDown) {
  // Ctrl turns the refer-to-several-layers choice round for this step.
  const int multi = controlDown ? !record.referMultiLayer : record.referMultiLayer;
  uint32_t flags = MakeFloodFillFlags(multi, record.referLayerType, record.notReferDraft, record.vectorCenter,
                                      record.contiguous, record.notReferText, 0, record.soakIntoNarrow,
                                      record.expandToDark);
  flags |= 2;
  if (record.antiAlias) flags |= 0x1000000;
  return flags;
}

// Answers 0 when there is no page or selection area, when a mask or temporary image can't be made,
// or when something throws. A click that selects nothing still answers 1.
int ApplySelectWand(CPageEditView *view, const CCommandToolSelectMagicWandData &record, const COMMAND_CONTEXT *context) {
  CPageDocHandler *handler = view ? view->GetDocHandler() : nullptr;
  QVPageDocument *page = handler ? handler->GetPageDocument() : nullptr;
  CSelectArea *area = handler ? handler->GetSelectArea() : nullptr;
  if (!page || !area) return 0;
  UCWaitCursor wait;
  if (!area->GetLayer(0) && !area->CreateMaskLayers(1)) return 0;
  QVLayer *mask = area->GetLayer(0);
  const int mode = SelectModeToCombine(record.mode);
  const uint32_t flags = WandFillFlags(record, ulGetKeyState(VK_CONTROL));
  const double r = page->GetBaseResolution();
  // The record holds the click, gap and expansion as lengths, so they become pixels at this page's
  // resolution. A width whose use switch is off counts as 0.
  UCPoint click(record.clickX.GetAsPixel(r), record.clickY.GetAsPixel(r));
  const int gap = record.closeGapUse ? record.closeGapWidth.GetAsPixel(r) : 0;
  const int expand = record.expandUse ? record.expandWidth.GetAsPixel(r) : 0;
  const uint32_t value = mode == SELECT_SUBTRACT ? UCVOffscreen::ccrNotSelect32Bit : UCVOffscreen::ccrSelect32Bit;

  // The deleter releases the image on every way out, the early returns and the exception included.
  std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)> temporary(nullptr, UCVOffscreen::DeleteOffscreen);
  CDoItemSelectArea *undo = nullptr;
  try {
    // An intersection needs the old mask intact while the region is filled, so the fill gets an
    // image of its own with the mask's size, depth and resolution.
    if (mode == SELECT_INTERSECT) {
      UCVOffscreen *m = mask->GetOffscreenImage();
      temporary.reset(UCVOffscreen::CreateOffscreen(m->GetBitCount()));
      if (!temporary) return 0;
      temporary->Create(m->GetVirtualMemory(), m->GetWidth(), m->GetHeight(), m->GetResolution());
    }
    undo = BeginSelectionRecord(handler, area, kNameWand);
    UCRect before;
    // The old extent is saved for undo before anything alters the mask, and kept for the redraw at
    // the end.
    area->GetRect(before, 0);
    if (!before.IsRectEmpty()) undo->SaveArea(before);
    area->SetMaskDepth(mask, mode != SELECT_NEW, record.antiAlias);
    mask = area->GetLayer(0);
    CSelectWand wand(flags);
    if (!wand.Execute(view, page, mask, nullptr, temporary.get(), nullptr)) {
      DropSelectionRecord(area, undo);
      return 1;
    }
    // The old selection is cleared only once Execute has succeeded, so a failed start doesn't lose
    // it.
    if (mode == SELECT_NEW) area->Clear(1, 1, 1);
    const UCPoint at = mask->PageToLayer(click);
    UCRect changed;
    const int found = wand.FillAt(at, value, gap, record.colourMargin, expand, 255, changed, area, undo);
    if (found) {
      if (mode == SELECT_INTERSECT)
        area->IntersectWith(temporary.get());
      else
        area->OnMaskChanged(&changed);
    } else if (mode != SELECT_NEW) {
      // With nothing found the other modes change nothing and leave no undo step. A new selection
      // goes on, because clearing the old one is itself a change to undo.
      DropSelectionRecord(area, undo);
      return 1;
    }
    if (context && context->table && context->table->IsRecording()) {
      std::unique_ptr<CCommandBase> command(CreateCommand(45404));
      CCommandDataBase *copy = command ? command->CreateData() : nullptr;
      if (copy) copy->CopyFrom(record);
      context->table->RecordStep(45404, copy);
    }
    CDoItemSelectArea *ending = undo;
    // Given up before the record is ended, so that a throw from there doesn't make the handler
    // below drop it as well.
    undo = nullptr;
    EndSelectionRecord(handler, area, ending);
    // The cleared area has to be redrawn along with the newly filled one.
    if (mode == SELECT_NEW) changed |= before;
    UCRect shown = mask->LayerToPage(changed);
    RefreshSelectionDisplay(handler);
    handler->UpdateAllViews(10, SelectionUpdateCode(), &shown);
    return 1;
  } catch (...) {
    if (undo) DropSelectionRecord(area, undo);
    return 0;
  }
}
