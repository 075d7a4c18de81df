/*
 * Runs the line filters and the vanishing-point set-up on the current layer of a page window. A
 * line command's Execute picks the path by whether replayed data is to be used, and RunLineFilter
 * then either opens an edit on a visible copy of the layer or draws into the layer at once under a
 * single undo group. The vanishing-point command works differently: vanishTarget finds the ruler
 * layer and perhaps a ruler, and Execute runs a modal dialog on them. Menu state, disabled text
 * and Execute of that command share vanishTarget, so they agree on when it can run.
 */
#include "app/commands/filtercommands.h"

#include <memory>

#include "app/commands/commandtable.h"
#include "app/commands/filterdata.h"
#include "app/canvas/vanishcontrol.h"
#include "app/dialogs/vanishsettingdlg.h"
#include "app/history/doitem.h"
#include "app/history/doitembitmap.h"
#include "app/history/doitemsetting.h"
#include "app/history/domanager.h"
#include "app/palettes/palettes.h"
#include "app/shell/appcolorset.h"
#include "app/shell/baseapp.h"
#include "app/view/pageeditview.h"
#include "app/view/selectarea.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/palettewindow.h"
#include "app/windows/pagewindow.h"
#include "common/base/ucexception.h"
#include "common/window/uccursor.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvbitmapfolderlayer.h"
#include "core/layers/qvbitmaplayer.h"
#include "core/plugins/qvfilterlines.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/qvrulerlayer.h"
#include "core/frames/qvruler.h"
#include "core/frames/qvrulerguide.h"
#include "core/frames/qvrulervanish.h"

namespace {

// QVKIND_BITMAP is not in this set. RunLineFilter admits that kind by a test of its own, while
// filterState relies on this set alone, so a new kind added here changes both the menu state and
// the run.
bool filterKind(uint32_t kind) {
  return kind == QVKIND_RASTER_V3 || kind == QVKIND_TONE || kind == QVKIND_REVERSE;
}

// Without an application object or colour set the lines get 0xFF000000, so the caller needs no
// null check of its own.
uint32_t drawingColour() {
  CBaseApp *app = GetApp();
  CAppColorSet *colours = app ? app->GetColorSlots() : nullptr;
  return colours ? colours->GetCurrentDisplayColor() : 0xFF000000u;
}

// The replayed record's parameters go into the filter of its type.
void takeRecord(QVFilter *filter, const COMMAND_CONTEXT *context) {
  // No data leaves the filter with the parameters it already has. The same holds when the record's
  // type does not match the filter's, since both casts have to succeed before anything is
  // assigned.
  const CCommandDataBase *data = context ? context->data : nullptr;
  if (!data) return;
  if (auto *focus = dynamic_cast<QVFilterConcentrateLine *>(filter)) {
    if (const auto *r = dynamic_cast<const CCommandFilterConcentrateLineData *>(data)) focus->m_clData = r->clData;
  } else if (auto *speed = dynamic_cast<QVFilterStreamLine *>(filter)) {
    if (const auto *r = dynamic_cast<const CCommandFilterStreamLineData *>(data)) speed->m_slData = r->slData;
  }
}

// The copy of the current layer that carries the filter while it is edited: the layer hidden, the copy
// shown, current and directly above it.
QVLayer *createFilterWorkLayer(QVFilter *filter, QVPageDocument *page, QVBitmapLayer *layer) {
  // The preview stands for the layer while it is hidden: the copy takes its pixels, which the filter
  // draws over.
  std::unique_ptr<QVLayer> copy(layer->CopyLayer(1, page, 0, 0));
  auto *bitmap = dynamic_cast<QVBitmapLayer *>(copy.get());
  // This is checked before the original layer is hidden, so a copy of the wrong class ends the run
  // with the page's layers as they were.
  if (!bitmap) ucThrowError(3);
  bitmap->SetFilter(filter);
  layer->SetVisibility(0);
  copy->SetVisibility(1);
  copy->SetSettingTemp(1);
  QVLayer *work = copy.release();
  // The page holds the copy from here on, which is why the unique_ptr let go of it above and why
  // the caller's clean-up goes through the page's DeleteLayer.
  page->InsertLayer(work, nullptr, layer);
  page->GetLayerArray()->SetCurrentLayer(work, 1, 1);
  return work;
}

}  // namespace

// The checks come first and change nothing: a missing layer or image gives 0, a lock or an
// unsuitable kind gives a nonzero answer. After them the interactive path works on a copy of the
// layer, and the direct path changes the layer itself and records undo.
int32_t RunLineFilter(CPageView *view, uint32_t type, int interactive, int undoTextId,
                      const COMMAND_CONTEXT *context) {
  QVPageDocument *page = view ? view->GetPageDocument() : nullptr;
  CPageDocHandler *handler = view ? view->GetDocHandler() : nullptr;
  QVLayer *current = page ? page->GetCurrentLayer() : nullptr;
  auto *layer = dynamic_cast<QVBitmapLayer *>(current);
  if (!layer || !layer->GetOffscreenImage()) return 0;
  if (const int locked = layer->IsEssentialLocked()) return locked;
  const uint32_t kind = layer->GetLayerType();
  if (kind != QVKIND_BITMAP && !filterKind(kind)) return static_cast<int32_t>(kind);

  const UCRect pageRect(0, 0, page->GetWidthAsPixel(), page->GetHeightAsPixel());
  UCWaitCursor wait;
  QVFilter *attached = layer->GetFilter();
  // A layer that already carries a filter of this type is edited again with its present settings.
  // With any other filter, or none, a new one is made, and the unique_ptr keeps it until a layer
  // takes it over.
  const bool reused = attached && attached->GetType() == type;
  std::unique_ptr<QVFilter> created;
  if (!reused) {
    created.reset(QVFilter::CreateFilter(type));
    if (!created) return 0;
  }
  QVFilter *filter = reused ? attached : created.get();
  // The parameters go in before the paths part and before Initialize, so the filter is set up with
  // the replayed values. On a reused filter this overwrites the layer's own settings.
  if (context && context->table && context->table->IsReplaying()) takeRecord(filter, context);
  QVSelectArea *selection = handler ? handler->GetSelectArea() : nullptr;

  if (interactive) {
    CBaseApp *app = GetApp();
    auto *palette = app ? dynamic_cast<CPropertyPalette *>(app->FindPalette(PALETTE_PROPERTY)) : nullptr;
    QVLayer *work = nullptr;
    try {
      // The work copy takes a filter of its own; a reused one stays with the layer.
      QVFilter *onCopy = created ? created.release() : QVFilter::CreateFilter(type);
      // The new filter starts from the settings of the one on the layer, so the user goes on from
      // the earlier result while the layer's own filter stays as it was.
      if (onCopy && reused) onCopy->Copy(*attached);
      work = createFilterWorkLayer(onCopy, page, layer);
      // From here the pointer must mean the copy's filter: for a reused one it still pointed at
      // the filter attached to the original layer.
      filter = static_cast<QVBitmapLayer *>(work)->GetFilter();
      filter->Initialize(static_cast<QVBitmapLayer *>(work), layer, reused ? nullptr : filter, pageRect,
                         page->GetBaseResolution(), selection, 0);
      if (reused) {
        // An edit that is taken up again starts from the filter offset stored with the original
        // layer, not from the copy's.
        filter->SetInitOffset(layer->GetFilterOffset().x, layer->GetFilterOffset().y);
        filter->SetInitOpen(0);
      }
    } catch (...) {
      // Once the copy is in the page, a failed set-up must take it out and show the original
      // again, or the page would keep both a stray copy and a hidden layer. The exception then
      // goes on to the caller.
      if (work) {
        page->DeleteLayer(work, 1);
        layer->SetVisibility(1);
      }
      throw;
    }
    // The palette's filter view takes the edit over; the program waits here until it ends.
    if (palette) {
      palette->Update(0, nullptr);
      // Focus lines select view 6, speed lines view 8 and any other filter type view 7.
      palette->SelectViewByKind(type == QVFILTER_FOCUS_LINE ? 6 : type == QVFILTER_SPEED_LINE ? 8 : 7);
      if (auto *view = dynamic_cast<CPropertyFilterView *>(palette->GetCurrentView())) view->EnterNestedLoop();
    }
    // How the edit ended is not passed on: the caller gets 0 whether the user kept the result or
    // not.
    return 0;
  }

  auto group = std::make_unique<CDoItemMulti>(handler);
  group->SetNameById(undoTextId);
  // The undo item for the layer's filter is built while the old filter is still attached, so it
  // has to stay ahead of SetFilter below.
  group->AddChild(new CDoItemLayerFilter(handler, layer));
  filter->Initialize(layer, nullptr, nullptr, pageRect, page->GetBaseResolution(), selection, 0);
  // Ownership moves to the layer only after Initialize has returned. If that throws, the new
  // filter is freed here and the layer keeps the one it had. The raw pointer stays good for the
  // calls that follow.
  if (created) layer->SetFilter(created.release());
  // The current drawing colour is read at the time of the run and is not part of the replayed
  // record, so the same record can draw in another colour later.
  if (auto *lines = dynamic_cast<QVFilterLineBase *>(filter)) lines->SetFullColor(drawingColour());
  filter->DoFilter(0);
  filter->Finalize();
  // The recorded area is the whole layer in its own size, which need not equal the page rectangle
  // given to Initialize.
  CDoItemBitmapLayer::RecordInto(group.get(), layer, UCRect(0, 0, layer->GetWidth(), layer->GetHeight()));
  // Without a handler the filter has still been drawn, but the group is dropped at the end of the
  // function: there is no undo step and no repaint.
  if (handler) {
    handler->GetDoManager()->AddItem(group.release());
    handler->UpdateAllViews(0, PAGEVIEW_UPDATE_IMAGE, nullptr);
  }
  return 0;
}

namespace {

// A null anywhere on the way from the context to the layer gives the disabled state, so the menu
// can ask with no page open.
int32_t filterState(const COMMAND_CONTEXT *context) {
  CPageWindow *window = context ? context->pageWindow : nullptr;
  CPageDocHandler *handler = window ? window->GetPageDocHandler() : nullptr;
  QVPageDocument *page = handler ? handler->GetPageDocument() : nullptr;
  QVLayer *layer = page ? page->GetCurrentLayer() : nullptr;
  return layer && layer->CanDrawing() && filterKind(layer->GetLayerType()) ? APPCMD_ENABLED : APPCMD_DISABLED;
}

}  // namespace

int32_t CCommandFilterLine::GetState(const COMMAND_CONTEXT *context) { return filterState(context); }

int32_t CCommandFilterLine::Execute(const COMMAND_CONTEXT *context) {
  CPageWindow *window = context ? context->pageWindow : nullptr;
  CPageEditView *view = window ? window->GetPageView() : nullptr;
  if (!view) return COMMAND_FAILED;
  QVPageDocument *page = view->GetPageDocument();
  QVLayer *layer = page ? page->GetCurrentLayer() : nullptr;
  // A layer the filter cannot run on is a failed command, not a done one.
  if (!layer || !layer->GetOffscreenImage()) return COMMAND_FAILED;
  // Replayed data means the parameters are known, so the filter runs straight through. Otherwise
  // the user sets them in the palette.
  const int interactive = TakesReplayedData(context) ? 0 : 1;
  // A lock answer or a layer kind comes back nonzero, and both end as a plain failure here; the
  // value itself is not passed on.
  if (RunLineFilter(view, m_type, interactive, m_undoText, context) != 0) return COMMAND_FAILED;
  return COMMAND_DONE;
}

CCommandFilterConcentrateLine::CCommandFilterConcentrateLine(int32_t id)
    : CCommandFilterLine(id, QVFILTER_FOCUS_LINE, 5376) {
  commandCode = 703;
}

CCommandDataBase *CCommandFilterConcentrateLine::CreateData() { return new CCommandFilterConcentrateLineData; }

CCommandDataBase *CCommandFilterConcentrateLine::CloneData(const CCommandDataBase *data) {
  return CloneRecord<CCommandFilterConcentrateLineData>(data);
}

CCommandFilterStreamLine::CCommandFilterStreamLine(int32_t id) : CCommandFilterLine(id, QVFILTER_SPEED_LINE, 5378) {
  commandCode = 716;
}

CCommandDataBase *CCommandFilterStreamLine::CreateData() { return new CCommandFilterStreamLineData; }

CCommandDataBase *CCommandFilterStreamLine::CloneData(const CCommandDataBase *data) {
  return CloneRecord<CCommandFilterStreamLineData>(data);
}

CCommandFilterVanishingPoint::CCommandFilterVanishingPoint(int32_t id) : CCommandBase(id) { commandCode = 704; }

namespace {

// What the person is told when the vanishing point cannot be placed.
enum : int32_t {
  kNeedPage = 55700,
  kNeedRulerLayer = 55710,
  kNeedRulerInRaster = 55711,
  kNeedEditableRulers = 55712,
};

// The ruler layer the dialog places points on, and its perspective ruler to edit (none: a new one is
// made). 0 when the command can run there, else the text of what it needs.
int32_t vanishTarget(const COMMAND_CONTEXT *context, QVRulerLayer *&rulerLayer, QVRulerVanishV3 *&ruler) {
  // Both results are cleared first, so the early returns below never leave a caller with an old
  // pointer.
  rulerLayer = nullptr;
  ruler = nullptr;
  CPageWindow *window = context ? context->pageWindow : nullptr;
  CPageDocHandler *handler = window ? window->GetPageDocHandler() : nullptr;
  QVPageDocument *page = handler ? handler->GetPageDocument() : nullptr;
  // The page view is asked for here because Execute uses it without a check of its own.
  QVLayer *current = page && window->GetPageView() ? page->GetLayerArray()->GetCurrentLayer() : nullptr;
  if (!current) return kNeedPage;
  // With a ruler layer current, no search for an existing perspective ruler is made: the ruler
  // stays null and Execute adds a new one.
  if (current->GetLayerType() == QVKIND_RULER) {
    if (!current->CanDrawing()) return kNeedEditableRulers;
    rulerLayer = dynamic_cast<QVRulerLayer *>(current);
    return rulerLayer ? 0 : kNeedRulerLayer;
  }
  auto *folder = dynamic_cast<QVBitmapFolderLayer *>(current);
  if (current->GetLayerType() != QVKIND_RASTER_V3 || !folder) return kNeedRulerLayer;
  // A hidden or locked ruler layer inside is no candidate; the raster layer may take the drawn guides.
  if (!current->CanDrawing()) return kNeedEditableRulers;
  if (!folder->GetHaveVanishRuler(1, &ruler, &rulerLayer) || !rulerLayer) {
    // The search may have filled one of the two results before it failed, so both are cleared
    // again to keep the failure answer free of half a target.
    ruler = nullptr;
    rulerLayer = nullptr;
    return kNeedRulerInRaster;
  }
  return 0;
}

}  // namespace

int32_t CCommandFilterVanishingPoint::GetState(const COMMAND_CONTEXT *context) {
  QVRulerLayer *rulerLayer = nullptr;
  QVRulerVanishV3 *ruler = nullptr;
  return vanishTarget(context, rulerLayer, ruler) == 0 ? APPCMD_ENABLED : APPCMD_DISABLED;
}

int32_t CCommandFilterVanishingPoint::GetDisabledText(const COMMAND_CONTEXT *context, UCString &text) {
  QVRulerLayer *rulerLayer = nullptr;
  QVRulerVanishV3 *ruler = nullptr;
  const int need = vanishTarget(context, rulerLayer, ruler);
  if (need) text.LoadStringA(static_cast<unsigned>(need));
  return need ? 1 : 0;
}

int32_t CCommandFilterVanishingPoint::Execute(const COMMAND_CONTEXT *context) {
  QVRulerLayer *rulerLayer = nullptr;
  QVRulerVanishV3 *ruler = nullptr;
  // Passing this test also proves that the context, its window and the page view are there, which
  // the next lines rely on.
  if (vanishTarget(context, rulerLayer, ruler) != 0) return COMMAND_FAILED;
  CPageWindow *window = context->pageWindow;
  CPageEditView *view = window->GetPageView();

  const int made = ruler ? 0 : 1;
  if (made) {
    std::unique_ptr<QVRulerObject> object(QVRuler::CreateRulerObject(QVRulerVanishV3::kType));
    auto *fresh = dynamic_cast<QVRulerVanishV3 *>(object.get());
    // The type is checked before the object is added to the layer, so on failure the unique_ptr
    // frees it and the layer is unchanged.
    if (!fresh) return COMMAND_FAILED;
    fresh->ResetPosition(view, 3);
    fresh->SetEyeLevelLock(0);
    // The user places every point in the dialog.
    for (int i = fresh->GetVanishCount() - 1; i >= 0; --i) fresh->DeleteVanishPoint(i);
    rulerLayer->AddRulerObject(object.release());
    // The layer now holds the object, and this pointer refers to that same ruler for the dialog
    // and the control.
    ruler = fresh;
  }

  CBaseApp *app = GetApp();
  // The same request is used to enter and to leave the modal mode, so it has to outlive the
  // dialog's block.
  MODALREQUEST request;
  request.flags = 7;
  request.keepDocument = window;
  request.keepPalette1 = app ? app->FindPalette(PALETTE_NAVIGATOR) : nullptr;
  auto *control = static_cast<CVanishControl *>(view->GetControlLayer(PAGEVIEW_CONTROL_VANISH));
  if (app) app->SetModalMode(1, &request);
  INT_PTR answer = IDCANCEL;
  {
    CWVanishSettingDlg dialog(1);
    dialog.SetTarget(view, rulerLayer, ruler, -1, made);
    if (control) control->SetVanishRuler(rulerLayer, ruler, -1, &dialog);
    view->SetViewFlag(7, 1, 1);
    // This undoes the modal mode and the view flag and makes the control forget the dialog. It
    // must run while the dialog still exists, because the control was given its address.
    auto finish = [&] {
      if (app) app->SetModalMode(0, &request);
      view->SetViewFlag(7, 0, 1);
      if (control) control->SetVanishRuler(nullptr, nullptr, -1, nullptr);
    };
    try {
      // The loop can throw, so the clean-up is called once on either way out; otherwise the
      // application would stay in modal mode.
      answer = dialog.DoModalLoop(1);
    } catch (...) {
      finish();
      throw;
    }
    finish();
  }
  // Only a confirmed dialog is recorded as a step, and without parameters. A cancelled one still
  // counts as a command that was done.
  if (answer == IDOK) RecordStep(context, nullptr);
  return COMMAND_DONE;
}
