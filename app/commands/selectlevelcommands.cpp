/*
 * Runs the selection commands that ask for parameters, either through a dialog or from the record
 * of a replayed step. Execute picks the source of the values, applies them to the page's selection
 * and hands the values used to RecordStep. The colour command leaves the work to a CSelectColor
 * engine between Begin and End, while expand and reduce share one base class that grows the
 * selection by a positive or negative pixel count. EditData changes a stored record through the
 * same dialogs without touching the page.
 */
#include "app/commands/selectlevelcommands.h"

#include <memory>

#include "app/commands/commandtable.h"
#include "app/commands/editsupport.h"
#include "app/commands/selectcommands.h"
#include "app/commands/selectdata.h"
#include "app/dialogs/selectdialogs.h"
#include "app/history/doitemselectarea.h"
#include "app/shell/baseapp.h"
#include "app/view/pageeditview.h"
#include "app/view/selectarea.h"
#include "app/tools/selectcolor.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/pagewindow.h"
#include "common/window/uccursor.h"
#include "core/documents/qvpagedocument.h"

namespace {

enum : int { kNameExpand = 5203, kNameReduce = 5204 };
// The colour-pick tool that hands clicked colours to the engine while the dialog is open.
constexpr uint32_t kPickTool = 0x53505549u;  // 'SPUI'
constexpr uint32_t kPickModeFlags = 7;

// The record of a replayed step, when it stands in for the dialog or seeds it.
template <class Record>
const Record *replayedRecord(const COMMAND_CONTEXT *context) {
  // The result points into the context and is not owned by the caller. Null covers a normal run, a
  // record of another class and an empty record.
  if (!context || !context->table || !context->table->IsReplaying()) return nullptr;
  const auto *r = dynamic_cast<const Record *>(context->data);
  return r && !r->IsEmpty() ? r : nullptr;
}

}  // namespace

// ---- colour level

CCommandSelectColorLevel::CCommandSelectColorLevel(int32_t i) : CCommandBase(i) { commandCode = 206; }

// An open window is enough here, whereas expand and reduce also need an existing selection.
int32_t CCommandSelectColorLevel::GetState(const COMMAND_CONTEXT *context) {
  return EDITPAGE(context).window ? APPCMD_ENABLED : APPCMD_DISABLED;
}

CCommandDataBase *CCommandSelectColorLevel::CreateData() { return new CCommandSelectColorData; }

CCommandDataBase *CCommandSelectColorLevel::CloneData(const CCommandDataBase *data) {
  return CloneRecord<CCommandSelectColorData>(data);
}

int32_t CCommandSelectColorLevel::EditData(CCommandDataBase *data) {
  auto *record = dynamic_cast<CCommandSelectColorData *>(data);
  if (!record) return COMMAND_CANCELLED;
  CSelectColor engine;
  // The saved settings come first so that the record's three values override them. Begin is not
  // called, so the dialog edits values without a page selection behind it.
  engine.LoadSettings();
  engine.createType = record->createType;
  engine.colourMargin = record->colourMargin;
  engine.allLayer = record->allLayers;
  CWSelectColorDlg dialog(engine);
  if (dialog.DoModalLoop(1) != IDOK) {
    engine.SaveSettings(0);
    return COMMAND_CANCELLED;
  }
  record->createType = engine.createType;
  record->colourMargin = engine.colourMargin;
  record->allLayers = engine.allLayer;
  engine.SaveSettings(1);
  return COMMAND_DONE;
}

int32_t CCommandSelectColorLevel::Execute(const COMMAND_CONTEXT *context) {
  EDITPAGE p(context);
  if (!p.window || !p.view) return COMMAND_FAILED;
  const auto *recorded = replayedRecord<CCommandSelectColorData>(context);
  // A replay can still show the dialog; the recorded values then seed it instead of replacing it.
  const bool withDialog = !TakesReplayedData(context) || !recorded;
  CSelectColor engine;
  engine.LoadSettings();
  if (recorded) {
    engine.colourMargin = recorded->colourMargin;
    engine.createType = recorded->createType;
    engine.allLayer = recorded->allLayers;
  }
  if (withDialog) {
    CWSelectColorDlg dialog(engine);
    CBaseApp *app = GetApp();
    MODALREQUEST request;
    request.flags = kPickModeFlags;
    request.toolKind = kPickTool;
    request.keepDocument = p.window;
    // Modal mode has to be switched off again on every way out, which is why the catch block
    // repeats that call before rethrowing.
    if (app) app->SetModalMode(1, &request);
    int ok = 0;
    try {
      // If Begin fails, the dialog is skipped and ok stays 0, so End and SaveSettings both get the
      // cancelled result.
      if (engine.Begin(p.view)) ok = dialog.DoModalLoop(1) == IDOK ? 1 : 0;
      engine.End(ok);
    } catch (...) {
      engine.End(0);
      if (app) app->SetModalMode(0, nullptr);
      throw;
    }
    engine.SaveSettings(ok);
    if (app) app->SetModalMode(0, nullptr);
    p.handler->UpdateAllViews(0x7FFFFFFE, PAGEVIEW_UPDATE_OVERLAY, nullptr);
  } else {
    UCTArray<uint32_t> list;
    for (int i = 0; i < recorded->colours.GetSize(); ++i) list.Add(recorded->colours[i]);
    if (engine.Begin(p.view)) {
      engine.AddColors(list);
      engine.End(1);
    }
    p.handler->UpdateAllViews(0x7FFFFFFE, PAGEVIEW_UPDATE_OVERLAY, nullptr);
  }
  // The step is built from the engine, not from the incoming record, so it holds what the dialog
  // changed and the colours picked there. A cancelled dialog also passes through here and returns
  // COMMAND_DONE.
  if (context->table && context->table->IsRecording()) {
    CCommandSelectColorData used;
    used.createType = engine.createType;
    used.colourMargin = engine.colourMargin;
    used.allLayers = engine.allLayer;
    for (int i = 0; i < engine.colours.GetSize(); ++i) used.colours.Add(engine.colours[i]);
    RecordStep(context, &used);
  }
  return COMMAND_DONE;
}

// ---- expand and reduce

int SelectReduceAmount(const UCRect &bounds, int pixels) {
  // A shrink beyond half the larger side empties the selection anyway.
  const int w = bounds.Width(), h = bounds.Height();
  // Equal sides take this branch, and the half rounds down: 41 by 41 with 30 pixels gives 20,
  // while 100 by 40 with 80 gives 50.
  if (w >= h && w / 2 < pixels) return w / 2;
  if (w < h && h / 2 < pixels) return h / 2;
  return pixels;
}

CCommandSelectExpandBase::CCommandSelectExpandBase(int32_t i, int32_t r) : CCommandBase(i), reduce(r) {
  commandCode = r ? 205 : 204;
}

CCommandSelectExpandData &CCommandSelectExpandBase::LastValues(int32_t reduce) {
  // Both records are created on the first call and live until the program ends. Callers get a
  // reference, so a write through it changes what the next dialog starts with.
  static CCommandSelectExpandData expand(0), shrink(1);
  return reduce ? shrink : expand;
}

int32_t CCommandSelectExpandBase::GetState(const COMMAND_CONTEXT *context) {
  EDITPAGE p(context);
  return p.window && p.area && p.area->GetState() != 0 ? APPCMD_ENABLED : APPCMD_DISABLED;
}

CCommandDataBase *CCommandSelectExpandBase::CreateData() { return new CCommandSelectExpandData(reduce); }

CCommandDataBase *CCommandSelectExpandBase::CloneData(const CCommandDataBase *data) {
  auto *copy = new CCommandSelectExpandData(reduce);
  // Without data, or with a record of another class, the copy keeps the defaults. The caller owns
  // the result.
  if (data) copy->CopyFrom(*data);
  return copy;
}

int32_t CCommandSelectExpandBase::RunDialog(CCommandSelectExpandData &record) {
  std::unique_ptr<CWSelectExpandBaseDlg> dialog;
  if (reduce)
    dialog = std::make_unique<CWSelectReduceDlg>();
  else
    dialog = std::make_unique<CWSelectExpandDlg>();
  // The dialog works on its own copy, so a cancel leaves the caller's record unchanged. The
  // direction is set after the copy because CopyFrom brings along the one from the record.
  dialog->m_data.CopyFrom(record);
  dialog->m_data.reduce = reduce;
  CBaseApp *app = GetApp();
  if (dialog->DoModal(app ? app->GetMainWindow() : nullptr) != IDOK) return COMMAND_CANCELLED;
  record.CopyFrom(dialog->m_data);
  return COMMAND_DONE;
}

int32_t CCommandSelectExpandBase::EditData(CCommandDataBase *data) {
  auto *record = dynamic_cast<CCommandSelectExpandData *>(data);
  if (!record) return COMMAND_CANCELLED;
  // Edits go to a scratch record and reach the stored one after OK. LastValues is not updated
  // here, unlike in Execute.
  CCommandSelectExpandData edited(reduce);
  edited.CopyFrom(record->IsEmpty() ? LastValues(reduce) : *record);
  if (RunDialog(edited) != COMMAND_DONE) return COMMAND_CANCELLED;
  record->CopyFrom(edited);
  return COMMAND_DONE;
}

int32_t CCommandSelectExpandBase::Execute(const COMMAND_CONTEXT *context) {
  EDITPAGE p(context);
  if (!p.window || !p.area || p.area->GetState() == 0) return COMMAND_FAILED;
  const auto *recorded = replayedRecord<CCommandSelectExpandData>(context);
  CCommandSelectExpandData used(reduce);
  if (TakesReplayedData(context) && recorded) {
    used.CopyFrom(*recorded);
  } else {
    used.CopyFrom(recorded ? *recorded : LastValues(reduce));
    if (RunDialog(used) != COMMAND_DONE) return COMMAND_CANCELLED;
    // Only a confirmed dialog updates the remembered values, and it does so before the pixel
    // check, so a width too small to act on is remembered too.
    LastValues(reduce).width = used.width;
    LastValues(reduce).shape = used.shape;
  }
  // A recorded step may carry the other direction; the command's own one decides.
  used.reduce = reduce;
  const int pixels = used.width.GetAsPixel(p.page->GetBaseResolution());
  // The width depends on the page's resolution and can come to zero pixels. Stopping here avoids a
  // history entry for a change that does nothing.
  if (pixels <= 0) return COMMAND_CANCELLED;

  UCWaitCursor wait;
  UCRect refresh;
  // The refresh area must cover the larger outline. Expand therefore measures after growing and
  // reduce before shrinking, where the bounds also limit the amount: 100 by 40 with 80 pixels
  // calls Grow with -50.
  RecordSelectionChange(p.handler, p.area, reduce ? kNameReduce : kNameExpand, [&](CDoItemSelectArea *) {
    if (!reduce) {
      p.area->Grow(pixels, used.shape, 0);
      SelectionPageBounds(p.area, refresh);
      return;
    }
    SelectionPageBounds(p.area, refresh);
    p.area->Grow(-SelectReduceAmount(refresh, pixels), used.shape, 0);
  });
  RefreshSelectionDisplay(p.handler);
  p.handler->UpdateAllViews(0x7FFFFFFE, SelectionUpdateCode(), &refresh);
  // The record keeps the width as entered, not the limited amount, so a replay on a larger
  // selection can use more of it.
  RecordStep(context, &used);
  return COMMAND_DONE;
}
