// The layer type change: the current layer becomes a layer of another kind in one undo step.
//   1. the command: records, its dialog, the choice of conversion
//   2. the general conversion
//   3. frame lines into panels or a drawing layer
//   4. rulers into a drawing layer
//   5. placeholder layers
#include <memory>

#include "app/3d/c3dltcontrol.h"
#include "app/commands/commandtable.h"
#include "app/commands/layercommands.h"
#include "app/commands/layermerge.h"
#include "app/commands/layermergecommands.h"
#include "app/commands/layernewcommands.h"
#include "app/commands/layertypechangedata.h"
#include "app/commands/layerundogroup.h"
#include "app/filters/filterdlgdata.h"
#include "app/dialogs/layerchangedialogs.h"
#include "app/dialogs/newlayerctrl.h"
#include "app/history/doitem.h"
#include "app/history/doitemlayer.h"
#include "app/history/doitemvector.h"
#include "app/view/pageeditview.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/pagewindow.h"
#include "common/base/ucexception.h"
#include "common/thread/ucabort.h"
#include "common/window/uccursor.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvbitmaplayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/qvlayerutility.h"
#include "core/layers/qvrulerlayer.h"
#include "core/layers/qvunknownlayer.h"
#include "platform/ulw/ulerror.h"

// ConvertLayer shows this alert when IsChange finds nothing to do, and then fails before an undo
// group exists.
inline constexpr unsigned QVALERT_TYPECHANGE_NO_CHANGE = 0x8080019au;
// Unlike the alert above, this one does not stop the run: the new layer is already in, the source
// simply stays beside it, and the command still ends as done.
inline constexpr unsigned QVALERT_TYPECHANGE_LAST_DRAWING = 0x8080019eu;
inline constexpr unsigned QVQUESTION_TYPECHANGE_TONE = 0xd080003eu;

// ---- 1. the command

namespace {

int Replaying(const COMMAND_CONTEXT *context) { return context && context->table && context->table->IsReplaying(); }
int Recording(const COMMAND_CONTEXT *context) { return context && context->table && context->table->IsRecording(); }

// PageOf fills the three pointers as a chain, so a null at one link leaves the later ones null
// too. A caller that has tested layers may use handler and page without further tests.
struct Page {
  CPageDocHandler *handler = nullptr;
  QVPageDocument *page = nullptr;
  QVLayerArray *layers = nullptr;
};

Page PageOf(CPageView *view) {
  Page t;
  t.handler = view ? view->GetDocHandler() : nullptr;
  t.page = t.handler ? t.handler->GetPageDocument() : nullptr;
  t.layers = t.page ? t.page->GetLayerArray() : nullptr;
  return t;
}

// Null covers three cases alike: no recorded data, data of another command, and a record of
// another mode. The mode test matters because one record type holds the settings of all three
// conversions, and only the part named by mode was filled by the run that recorded it.
const CCommandLayerTypeChangeData *Replayed(const COMMAND_CONTEXT *context, int32_t mode) {
  const auto *r = context && context->data ? dynamic_cast<const CCommandLayerTypeChangeData *>(context->data) : nullptr;
  return r && r->mode == mode ? r : nullptr;
}

NEWLAYERDLG_VALUES ValuesOf(const TypeChangeSettings &g) { return NewLayerValuesOf(g, g.keepLayer); }

// Copies the dialog's answer into the settings that are converted and later recorded.
// pageResolution is not touched here; ConvertLayer writes it when it records.
void Store(const CWNewLayerDlg &dialog, TypeChangeSettings &g) {
  const NEWLAYERDLG_VALUES v = dialog.Values();
  g.resolution = v.resolution;
  g.bitCount = v.bitCount;
  g.layerKind = static_cast<int32_t>(v.layerKind);
  g.kindWord = v.kindWord;
  g.draft = v.draft;
  g.keepLayer = dialog.GetLeaveLayer();
  g.name = v.name;
  g.threshold = v.threshold;
  g.monoTraceType = v.monoTraceType;
  g.vectorize.maxLineWidth = v.maxLineWidth;
  g.vectorize.samplingLevel = v.samplingLevel;
  g.vectorize.vectorizeWhite = v.vectorizeWhite;
  g.vectorize.checkLineEdge = v.checkLineEdge;
  g.useSHD = v.useSHD;
  g.shdResolution = v.shdResolution;
  g.shdThreshold = v.shdThreshold;
  g.shdThresholdSize = v.shdThresholdSize;
  // The dialog's answer always means tone type 1. A source tone of type 7 therefore counts as
  // changed in IsChange, because (7 == 7) differs from (1 == 7).
  g.toneType = 1;
}

// fillWhite is not carried over here or in the Store below. ConvertFrameLineLayer passes it to the
// dialog and reads it back by itself.
FRAMELINECHANGEDLG_VALUES ValuesOf(const FrameLineChangeSettings &f) {
  FRAMELINECHANGEDLG_VALUES v;
  v.leaveLayer = f.leaveLayer;
  v.outputRaster = f.outputRaster;
  v.frameLength = f.frameLength;
  v.layerKind = f.layerKind;
  v.resolution = f.resolution;
  v.bitCount = f.bitCount;
  v.frameBitCount = f.frameBitCount;
  v.frameResolution = f.frameResolution;
  v.rasterLayerName = f.rasterLayerName;
  v.frameLayerName = f.frameLayerName;
  v.frameSeparate = f.frameSeparate;
  v.frameRasterize = f.frameRasterize;
  v.nonOptimize = f.nonOptimize;
  return v;
}

void Store(const FRAMELINECHANGEDLG_VALUES &v, FrameLineChangeSettings &f) {
  f.leaveLayer = v.leaveLayer;
  f.outputRaster = v.outputRaster;
  f.frameLength = v.frameLength;
  f.layerKind = v.layerKind;
  f.resolution = v.resolution;
  f.bitCount = v.bitCount;
  f.frameBitCount = v.frameBitCount;
  f.frameResolution = v.frameResolution;
  f.rasterLayerName = v.rasterLayerName;
  f.frameLayerName = v.frameLayerName;
  f.frameSeparate = v.frameSeparate;
  f.frameRasterize = v.frameRasterize;
  f.nonOptimize = v.nonOptimize;
}

RULERCHANGEDLG_VALUES ValuesOf(const RulerChangeSettings &r) {
  RULERCHANGEDLG_VALUES v;
  v.leaveLayer = r.leaveLayer;
  v.layerKind = r.layerKind;
  v.resolution = r.resolution;
  v.name = r.name;
  v.lineWidth = r.lineWidth;
  return v;
}

void Store(const RULERCHANGEDLG_VALUES &v, RulerChangeSettings &r) {
  r.leaveLayer = v.leaveLayer;
  r.layerKind = v.layerKind;
  r.resolution = v.resolution;
  r.name = v.name;
  r.lineWidth = v.lineWidth;
  // Marks settings that came from a confirmed dialog; both the command's own run and EditData get
  // the mark through this function.
  r.fromDialog = 1;
}

// Puts the layer in at the index, recorded as added; should recording fail it leaves the page again.
int InsertRecorded(Page &t, CDoItemMulti *group, QVLayer *layer, int index) {
  // The layer enters the page before its undo item is made, so the item describes a layer that has
  // its place. From here on the page holds the layer, and a caller must have released its own
  // pointer.
  const int at = t.page->InsertLayer(layer, index, 0);
  try {
    AddUndoItem(group, [&] { return CDoItemRestoreLayer::CreateAdded(t.handler, layer, nullptr); });
  } catch (...) {
    // The 1 frees the layer as well as removing it. Callers must not delete it again, and
    // ConvertPlaceholderLayer counts on this in its clean-up.
    t.page->DeleteLayer(layer, 1);
    throw;
  }
  return at;
}

void DeleteRecorded(Page &t, CDoItemMulti *group, QVLayer *layer) {
  // Recording comes first: if making the item throws, the layer is still in the page and nothing
  // has to be put back.
  AddUndoItem(group, [&] { return CDoItemRestoreLayer::CreateDeleted(t.handler, layer, nullptr); });
  t.page->DeleteLayer(layer, 0);
}

// The source stays, hidden, undoably.
void HideRecorded(Page &t, CDoItemMulti *group, QVLayer *layer) {
  // One item holds both states, so the order inside is fixed: the state before is kept, then the
  // layer is hidden, then the state after is kept. Swapping them would leave undo or redo without
  // a difference to apply.
  AddUndoItem(group, [&] {
    auto *visible = new CDoItemVisible(t.handler);
    visible->KeepBefore(layer);
    layer->SetVisibility(0);
    visible->KeepAfter(layer);
    return visible;
  });
}

// The drawing layer goes on top (with the ruler it holds) and becomes current; the source is hidden or
// deleted.
void ReplaceByDrawing(Page &t, CDoItemMulti *group, QVLayer *drawn, QVLayer *source, int leave) {
  // The ruler goes in at the same index as the drawing layer and pushes it up by one. With two
  // layers in the page, the drawing layer enters at 2, the ruler then takes 2, and the drawing
  // layer ends at 3, directly above its ruler.
  const int at = InsertRecorded(t, group, drawn, -1);
  if (QVLayer *lower = drawn->CreateLowerRuler(QVKIND_RULER)) InsertRecorded(t, group, lower, at);
  // The new layer becomes current before the source goes, since the source is the current layer up
  // to this point and may be deleted below.
  t.layers->SetCurrentLayer(drawn, 0, 0);
  t.handler->BackupLayer(drawn, 1);
  // Exactly 1 keeps the source; any other value deletes it.
  if (leave == 1)
    HideRecorded(t, group, source);
  else
    DeleteRecorded(t, group, source);
}

// Fills the group; an error undoes what it holds before it goes on. Then to the history.
template <class Body>
void FillUndoGroup(Page &t, std::unique_ptr<CDoItemMulti> &group, Body body) {
  // The body adds its items to the same group that the catch undoes. It must record every change
  // it makes to the page, or clean up the unrecorded part before it throws.
  try {
    body();
  } catch (...) {
    // Undoing precedes the redraw so that the views show the restored page. The rethrown error
    // then ends in RunShowingErrors, called by Execute.
    UndoAndDiscard(group);
    t.handler->UpdateAllViews(0, PAGEVIEW_UPDATE_ALL, nullptr);
    throw;
  }
  // Reached only when the body ran to its end, so the history gets the whole conversion as one
  // step or gets nothing.
  AddToHistory(t.handler, group);
  t.handler->UpdateAllViews(0, PAGEVIEW_UPDATE_ALL, nullptr);
}

}  // namespace

CCommandDataBase *CCommandLayerTypeChange::CreateData() { return new CCommandLayerTypeChangeData; }

CCommandDataBase *CCommandLayerTypeChange::CloneData(const CCommandDataBase *data) {
  return CloneRecord<CCommandLayerTypeChangeData>(data);
}

// Edits a record without a page: the dialogs get a null view and the page resolution that was
// saved with the record. The record is written only after IDOK, so a cancelled dialog, answered
// with 2, leaves it as it was.
int32_t CCommandLayerTypeChange::EditData(CCommandDataBase *data) {
  auto *r = dynamic_cast<CCommandLayerTypeChangeData *>(data);
  if (!r) return 2;
  if (r->mode == TYPECHANGEMODE_FRAMELINE) {
    CWFrameLineChangeDlg dialog(nullptr, r->frameLine.pageResolution, 0, 0);
    dialog.m_values = ValuesOf(r->frameLine);
    // The choice is hidden because Store does not copy fillWhite: whatever was set here would be
    // lost.
    dialog.m_showFillWhite = 0;
    if (dialog.DoModal(ucwGetMainWnd()) != IDOK) return 2;
    Store(dialog.m_values, r->frameLine);
  } else if (r->mode == TYPECHANGEMODE_RULER) {
    CWRulerChangeDlg dialog(nullptr, r->ruler.pageResolution, 0);
    dialog.m_values = ValuesOf(r->ruler);
    if (dialog.DoModal(ucwGetMainWnd()) != IDOK) return 2;
    Store(dialog.m_values, r->ruler);
  } else {
    // There is no page to measure, so both lengths are zero and the record supplies the
    // resolution. Preset then puts the recorded values in.
    CWNewLayerDlg dialog(
        {nullptr, UCLength(0, 2), UCLength(0, 2), -1, r->general.pageResolution, NEWLAYER_CONTEXT_CHANGE, 0, 1.0});
    dialog.Preset(ValuesOf(r->general));
    if (dialog.DoModal(ucwGetMainWnd()) != IDOK) return 2;
    Store(dialog, r->general);
  }
  r->edited = 1;
  return 1;
}

// Finds the one layer to convert and picks the converter by its kind. The converters restore the
// page themselves before an error leaves them, so the wrapper around the switch only has to deal
// with the error.
int32_t CCommandLayerTypeChange::Execute(const COMMAND_CONTEXT *context) {
  Target t;
  if (!Find(context, t) || !t.view) return COMMAND_FAILED;
  ulSetLastError(0);
  QVLayerArray &layers = *t.layers;
  int selected = 0;
  // Counting starts at index 1, which leaves out the bottom layer. With layers 0 and 1 selected
  // the count is 1 and the command runs; with 0, 1 and 2 selected it is 2 and the command refuses.
  for (int i = 1; i < layers.GetCount(); ++i) selected += layers.GetLayer(i)->IsSelected() ? 1 : 0;
  if (selected >= 2) return COMMAND_FAILED;
  QVLayer *l = layers.GetCurrentLayer();
  if (!l) return COMMAND_FAILED;
  CPageView *view = t.view;
  return RunShowingErrors([&]() -> int32_t {
    switch (l->GetLayerType()) {
      case QVKIND_SELECT_AREA:
      case QVKIND_TEXT_FRAME_V4:
      case QVKIND_TEMPLATE:
        return ConvertLayer(l, view, context);
      case QVKIND_FRAME_LINE:
        return ConvertFrameLineLayer(l, view, context);
      case QVKIND_RULER:
        return ConvertRulerLayer(l, view, context);
      case QVKIND_UNKNOWN:
        return ConvertPlaceholderLayer(l, view, context);
      default:
        // Kinds not named above are judged by their class. Class 1 and the mask class can be
        // converted; the rest fail without a dialog.
        if (l->GetLayerClass() == 1 || l->GetLayerClass() == QVKIND_MASK) return ConvertLayer(l, view, context);
        return COMMAND_FAILED;
    }
  });
}

// ---- 2. the general conversion

namespace {

// Whether the chosen settings change the layer at all.
int IsChange(QVLayer *s, const TypeChangeSettings &g) {
  const uint32_t t = g.kindWord, k = s->GetLayerType();
  if (t != k) return 1;
  // For these two kinds the same kind means no change, whatever bit count or resolution the dialog
  // returned.
  if (k == QVKIND_MASK || k == QVKIND_REVERSE) return 0;
  // Only the bit count matters for these kinds; a different resolution alone is not a change.
  if (k == QVKIND_VECTOR_V4 || k == QVKIND_SELECT_AREA) return g.bitCount != s->GetBitCount();
  auto *bitmap = dynamic_cast<QVBitmapLayer *>(s);
  // Printability 2 stands for a draft layer. A filter on a bitmap layer counts as a change even
  // when the other settings match, so such a layer can be converted to its own kind.
  if (g.bitCount != s->GetBitCount() || g.resolution != s->GetResolution() ||
      g.draft != (s->GetPrintability() == 2 ? 1 : 0) || (bitmap && bitmap->GetFilter()))
    return 1;
  if (k != QVKIND_TONE) return 0;
  const int tone = s->GetToneType();
  // Two tones differ if just one of them is of type 7. Types 4 and 5 count as changed in any case,
  // which lets ConvertLayer reach its question about them: type 1 to type 1 gives 0, type 4 to
  // type 1 gives 1.
  return ((tone == 7) != (g.toneType == 7)) || tone == 4 || tone == 5;
}

}  // namespace

// Works in a fixed order: settle whether the source must stay, get the settings from the record or
// the dialog, refuse pointless changes, make the new layer outside the page, then change the page
// inside one undo group. All exits before the group leave the page unchanged.
int32_t CCommandLayerTypeChange::ConvertLayer(QVLayer *s, CPageView *view, const COMMAND_CONTEXT *context) {
  Page t = PageOf(view);
  if (!t.layers) return COMMAND_FAILED;
  QVLayerArray &layers = *t.layers;
  const double base = t.page->GetBaseResolution();

  int mustStay = s->IsEssentialLocked();
  // A category 1 source must also stay when the category holds at most one raster, vector or tone
  // layer. On a page with a single raster layer the count is 1, so that layer cannot be dropped.
  if (!mustStay && s->GetLayerCategory() == 1) {
    int drawing = 0;
    for (int i = 0; i < layers.GetCategoryCount(1); ++i) {
      const uint32_t k = layers.GetCategoryLayer(1, i)->GetLayerType();
      drawing += k == QVKIND_RASTER_V3 || k == QVKIND_VECTOR_V4 || k == QVKIND_TONE ? 1 : 0;
    }
    mustStay = drawing <= 1;
  }

  TypeChangeSettings g;
  const CCommandLayerTypeChangeData *replayed = Replaying(context) ? Replayed(context, TYPECHANGEMODE_GENERAL) : nullptr;
  // A record can be used only if its resolution suits this page and it does not ask to drop a
  // source that must stay. The page resolution is cut to a whole number for the check, for example
  // 350.5 to 350.
  const int recordUsable =
      replayed &&
      QVLayerUtility::IsLayerResolutionCheck(t.page, replayed->general.resolution,
                                             static_cast<LayerKind>(replayed->general.layerKind),
                                             static_cast<double>(static_cast<int>(base))) &&
      !(mustStay && replayed->general.keepLayer == 0);
  if (recordUsable && askInReplay == 0) {
    CCommandLayerTypeChangeData copy;
    copy.CopyFrom(*replayed);
    g = copy.general;
    // The recorded name is replaced by the source's own, made unique in this page. A replay on
    // another layer thus does not bring in the name of the layer it was recorded on.
    g.name = s->GetName();
    view->GetUniqueLayerName(g.name);
  } else {
    QVPageInfo *info = t.page->GetPageInfo();
    // Also reached in a replay, when the record is not usable or askInReplay is set. The KEEP
    // context stops the user from choosing to drop a source that must stay.
    CWNewLayerDlg dialog({view, info->GetWidth(), info->GetHeight(), NewLayerInitialBitCount(t.page), base,
                          mustStay ? NEWLAYER_CONTEXT_CHANGE_KEEP : NEWLAYER_CONTEXT_CHANGE, 0, s->GetResolution()});
    dialog.SetInitialName(s->GetName());
    if (recordUsable) {
      NEWLAYERDLG_VALUES v = ValuesOf(replayed->general);
      v.name = s->GetName();
      dialog.Preset(v);
    }
    // A cancelled dialog is reported as a cancel during a replay but as a failure when the command
    // is run by hand.
    if (dialog.DoModal(ucwGetMainWnd()) != IDOK) return Replaying(context) ? COMMAND_CANCELLED : COMMAND_FAILED;
    Store(dialog, g);
  }
  // Enforced again after the dialog, so neither the deletion below nor the stored record can carry
  // a 0 for a source that had to stay.
  if (mustStay) g.keepLayer = 1;

  if (!IsChange(s, g)) return ShowLayerAlert(QVALERT_TYPECHANGE_NO_CHANGE), COMMAND_FAILED;
  // Any answer but yes ends here, while the page is still unchanged.
  if (s->GetLayerType() == QVKIND_TONE && g.kindWord == QVKIND_TONE && (s->GetToneType() == 4 || s->GetToneType() == 5) &&
      ShowLayerAlert(QVQUESTION_TYPECHANGE_TONE) != IDYES)
    return COMMAND_CANCELLED;

  // Filled in every run, but handed to the conversion only when useSHD is 1.
  CFilterSHDDlgData shd;
  shd.resolution = g.shdResolution;
  shd.thresholdMode = g.shdThreshold;
  shd.thresholdSize = g.shdThresholdSize;
  std::unique_ptr<QVLayer> made(ConvertLayerToKind(s, g.kindWord, static_cast<int>(g.toneType), g.bitCount,
                                                   g.resolution, g.draft, g.name, &g.vectorize,
                                                   g.useSHD == 1 ? &shd : nullptr));
  // Nothing has entered the page yet, so no undo is needed. The abort check tells a conversion
  // stopped by the user from one that failed.
  if (!made) {
    UCAbort abort(0, 0);
    return abort.CheckAbort() ? COMMAND_CANCELLED : COMMAND_FAILED;
  }
  QVLayer *n = made.get();
  n->SetPaletteIndent(s->GetPaletteIndent());
  if (n->GetLayerType() == QVKIND_RASTER_V3)
    CCommandLayerNewBase::ApplyMonoTrace(n, static_cast<int32_t>(g.monoTraceType), g.threshold);

  std::unique_ptr<CDoItemMulti> group = NewUndoGroup(t.handler, 5270);
  int32_t answer = COMMAND_DONE;
  try {
    // n is a plain pointer taken earlier, so it stays valid after release(), in whichever order
    // the two arguments are evaluated.
    InsertRecorded(t, group.get(), made.release(), view->GetNewLayerIndex(n, 0, nullptr));
    if (n->IsBitmapFolderLayer()) {
      QVLayerPtrArray inside;
      layers.GetLowerIndentLayer(s, 0, inside);
      // A source that stays keeps its inner layers, so the new folder gets a fresh ruler layer
      // instead. The same happens if there was nothing inside to take over.
      if (g.keepLayer == 1 || inside.GetSize() == 0) {
        if (QVLayer *lower = n->CreateLowerRuler(QVKIND_RULER)) InsertRecorded(t, group.get(), lower, layers.GetIndex(n));
      } else {
        // The first copy goes in at the new folder's index and pushes the folder up. The following
        // copies use the index returned by the insertion before them, so they all end up below the
        // folder.
        int at = layers.GetIndex(n);
        for (int i = 0; i < inside.GetSize(); ++i) {
          QVLayer *copy = inside[i]->CopyLayer(1, t.page, 0, 0);
          if (!copy) continue;
          copy->SetLayerCategory(n->GetLayerCategory());
          // One level deeper than the folder is what places the copy inside it; category follows
          // the folder for the same reason as its place does.
          copy->SetPaletteIndent(n->GetPaletteIndent() + 1);
          at = InsertRecorded(t, group.get(), copy, at);
        }
      }
    }
    if (g.keepLayer != 1) {
      // The count is taken with the new layer already in the page. If the page would be left
      // without a class 1 layer in category 1's place, the source is kept and the user is told.
      if (layers.GetClassCount(1) <= 1 && n->GetLayerCategory() != 1 && s->GetLayerCategory() == 1) {
        ShowLayerAlert(QVALERT_TYPECHANGE_LAST_DRAWING);
      } else {
        QVLayerPtrArray tree;
        // The 1 takes the source itself into the list along with its inner layers; the earlier
        // call with 0 gave the inner layers alone.
        layers.GetLowerIndentLayer(s, 1, tree);
        // Two loops on purpose: the whole tree is recorded while it is still complete, and only
        // then removed. An error while recording finds no layer of the tree missing.
        for (int i = 0; i < tree.GetSize(); ++i)
          AddUndoItem(group.get(), [&] { return CDoItemRestoreLayer::CreateDeleted(t.handler, tree[i], nullptr); });
        for (int i = 0; i < tree.GetSize(); ++i) t.page->DeleteLayer(tree[i], 0);
      }
    }
    layers.SetCurrentLayer(n, 0, 0);
  } catch (...) {
    // Nothing half done stays: the page goes back to how it was before the error is shown.
    UndoAndDiscard(group);
    t.handler->UpdateAllViews(0, PAGEVIEW_UPDATE_ALL, nullptr);
    throw;
  }
  AddToHistory(t.handler, group);
  t.handler->BackupLayer(n, 1);
  // A layer changed inside a 3D layout changes what the layout shows.
  Refresh3DLTLayer(view, layers.GetUpperIndentLayer(n));
  t.handler->UpdateAllViews(0, PAGEVIEW_UPDATE_ALL, nullptr);
  if (answer == COMMAND_DONE && Recording(context)) {
    auto *record = new CCommandLayerTypeChangeData;
    record->mode = TYPECHANGEMODE_GENERAL;
    record->general = g;
    // Saved for EditData, which has no page to ask.
    record->general.pageResolution = base;
    // The record switches this off, so a replay that takes the record as it stands converts
    // without the shd settings, even if this run used them.
    record->general.useSHD = 0;
    context->table->RecordStep(id, record);
  }
  return answer;
}

// ---- 3. frame lines

int32_t CCommandLayerTypeChange::ConvertFrameLineLayer(QVLayer *f, CPageView *view, const COMMAND_CONTEXT *context) {
  Page t = PageOf(view);
  auto *frameLines = dynamic_cast<QVFrameLineLayer *>(f);
  // A layer without rulers has nothing to convert and fails before a dialog opens.
  if (!t.layers || !frameLines || f->GetRulerCount() == 0) return COMMAND_FAILED;
  QVLayerArray &layers = *t.layers;
  const double base = t.page->GetBaseResolution();
  const int inside = view->IsTargetLayer() || f->IsFrameLineInLayer() ? 1 : 0;
  const int locked = f->IsEssentialLocked();

  FrameLineChangeSettings fl;
  // Starts from the layer's own value. A replay without a dialog keeps it, since the record
  // carries no fillWhite.
  int fillWhite = frameLines->GetFillWhite();
  const CCommandLayerTypeChangeData *replayed = Replaying(context) ? Replayed(context, TYPECHANGEMODE_FRAMELINE) : nullptr;
  int usable = replayed != nullptr;
  if (usable) {
    const FrameLineChangeSettings &r = replayed->frameLine;
    // The resolution check depends on the result: a new raster layer (269) is checked with
    // resolution, panel folders with frameResolution as kind 273. Kinds 257 and 263 need no check
    // here.
    if (r.outputRaster == 1 && r.layerKind == 269 &&
        !QVLayerUtility::IsLayerResolutionCheck(t.page, r.resolution, static_cast<LayerKind>(269), base))
      usable = 0;
    if (r.outputRaster == 0 &&
        !QVLayerUtility::IsLayerResolutionCheck(t.page, r.frameResolution, static_cast<LayerKind>(273), base))
      usable = 0;
    if (locked && r.leaveLayer == 0) usable = 0;
  }
  // A usable record runs without a dialog whatever askInReplay says; the ruler conversion differs
  // in this.
  if (usable) {
    fl = replayed->frameLine;
    view->GetUniqueLayerName(fl.rasterLayerName);
    view->GetUniqueLayerName(fl.frameLayerName);
  } else {
    // Frame lines inside a layer cannot become panel folders.
    CWFrameLineChangeDlg dialog(view, base, inside, locked);
    // Here a record that cannot be used still fills the dialog, so the user starts from the
    // recorded choices and corrects what does not fit.
    if (replayed) dialog.m_values = ValuesOf(replayed->frameLine);
    dialog.m_values.fillWhite = fillWhite;
    if (dialog.DoModal(ucwGetMainWnd()) != IDOK) return Replaying(context) ? COMMAND_CANCELLED : COMMAND_FAILED;
    Store(dialog.m_values, fl);
    fillWhite = dialog.m_values.fillWhite;
  }

  if (fl.layerKind == 257 && fl.outputRaster == 1) {
    // The handler records its own step; the command records none.
    QVLayer *holder = layers.GetUpperIndentLayer(f);
    // With no holding layer, or a locked one, nothing is drawn. The command returns the failure
    // code below in either case, so the result does not tell whether the holder was changed.
    if (holder && !holder->IsEssentialLocked())
      t.handler->DrawFrameLinesIntoLayer(f, holder, view, fillWhite, 1);
    t.handler->UpdateAllViews(0, PAGEVIEW_UPDATE_ALL, nullptr);
    return COMMAND_FAILED;
  }

  UCWaitCursor wait(1);
  std::unique_ptr<CDoItemMulti> group = NewUndoGroup(t.handler, 5270);
  if (fl.outputRaster == 0) {
    FillUndoGroup(t, group, [&] {
      QVLayerPtrArray made;
      // The folders come into the page unrecorded and are listed in made. Until the loop below has
      // recorded them, the group knows nothing of them.
      if (!t.handler->CreateFrameFolders(view, fl.frameLength, fl.frameBitCount, fl.frameResolution,
                                         fl.frameLayerName, 0, 1, made, fl.frameSeparate, fl.frameRasterize,
                                         fl.nonOptimize))
        throw UCException(8, 0);
      // Declared outside the try so that the catch knows how far recording got. With three folders
      // and an error at i = 1, the catch deletes made[1] and made[0], and undoing the group
      // removes made[2].
      int i = made.GetSize() - 1;
      try {
        for (; i >= 0; --i)
          AddUndoItem(group.get(), [&] { return CDoItemRestoreLayer::CreateAdded(t.handler, made[i], nullptr); });
      } catch (...) {
        // The group takes back what it recorded; the rest leaves the page here.
        for (int k = i; k >= 0; --k) t.page->DeleteLayer(made[k], 1);
        throw;
      }
      if (fl.leaveLayer == 1)
        HideRecorded(t, group.get(), f);
      else
        DeleteRecorded(t, group.get(), f);
    });
  } else {
    FillUndoGroup(t, group, [&] {
      // Only 263 gives a vector layer; any other value, such as 269, gives a raster layer.
      const uint32_t kind = fl.layerKind == 263 ? QVKIND_VECTOR_V4 : QVKIND_RASTER_V3;
      std::unique_ptr<QVLayer> n(t.page->CreateNewLayer(0, 0, 2, fl.resolution, fl.rasterLayerName, kind, 1));
      // A drawing layer that cannot be made stops the run before the frame lines go.
      if (!n) throw UCException(8, 0);
      // The chosen fill is lent to the source just for drawing. It is put back on both paths, and
      // before ReplaceByDrawing, so a hidden or later restored source keeps its own value.
      const int was = frameLines->GetFillWhite();
      frameLines->SetFillWhite(fillWhite);
      try {
        if (n->IsVectorLayer())
          frameLines->FrameLineRenderForVector(n.get());
        else
          frameLines->FrameLineRenderForRaster(n.get());
      } catch (...) {
        frameLines->SetFillWhite(was);
        throw;
      }
      frameLines->SetFillWhite(was);
      ReplaceByDrawing(t, group.get(), n.release(), f, fl.leaveLayer);
    });
  }
  // An error has already left the function by now, so only a finished conversion is recorded.
  if (Recording(context)) {
    auto *record = new CCommandLayerTypeChangeData;
    record->mode = TYPECHANGEMODE_FRAMELINE;
    record->frameLine = fl;
    record->frameLine.pageResolution = base;
    context->table->RecordStep(id, record);
  }
  return COMMAND_DONE;
}

// ---- 4. rulers

int32_t CCommandLayerTypeChange::ConvertRulerLayer(QVLayer *r, CPageView *view, const COMMAND_CONTEXT *context) {
  Page t = PageOf(view);
  auto *rulers = dynamic_cast<QVRulerLayer *>(r);
  if (!t.layers || !rulers || r->GetRulerCount() == 0) return COMMAND_FAILED;
  const double base = t.page->GetBaseResolution();
  const int locked = r->IsEssentialLocked();
  // Run by hand, the dialog always opens; in a replay askInReplay decides.
  const int ask = Replaying(context) ? askInReplay : 1;

  RulerChangeSettings rl;
  const CCommandLayerTypeChangeData *replayed = Replaying(context) ? Replayed(context, TYPECHANGEMODE_RULER) : nullptr;
  int usable = replayed != nullptr;
  if (usable) {
    const RulerChangeSettings &s = replayed->ruler;
    // Only a raster result depends on the resolution check. A locked source also rules out a
    // record that would delete it.
    if (s.layerKind == 269 &&
        !QVLayerUtility::IsLayerResolutionCheck(t.page, s.resolution, static_cast<LayerKind>(269), base))
      usable = 0;
    if (locked && s.leaveLayer == 0) usable = 0;
  }
  if (!ask && usable) {
    rl = replayed->ruler;
    view->GetUniqueLayerName(rl.name);
  } else {
    CWRulerChangeDlg dialog(view, base, locked);
    // In a replay that asks, the dialog opens with the recorded values; a record that failed the
    // checks is ignored and the defaults stay.
    if (usable) dialog.m_values = ValuesOf(replayed->ruler);
    if (dialog.DoModal(ucwGetMainWnd()) != IDOK) return Replaying(context) ? COMMAND_CANCELLED : COMMAND_FAILED;
    Store(dialog.m_values, rl);
  }

  UCWaitCursor wait(1);
  std::unique_ptr<CDoItemMulti> group = NewUndoGroup(t.handler, 5270);
  FillUndoGroup(t, group, [&] {
    const uint32_t kind = rl.layerKind == 263 ? QVKIND_VECTOR_V4 : QVKIND_RASTER_V3;
    std::unique_ptr<QVLayer> n(t.page->CreateNewLayer(0, 0, 2, rl.resolution, rl.name, kind, 1));
    if (!n) throw UCException(8, 0);
    // Drawing happens while the new layer is still outside the page and owned by n, so an error
    // here frees it and leaves the page unchanged.
    rulers->LayerRender(n.get(), rl.lineWidth, 0);
    ReplaceByDrawing(t, group.get(), n.release(), r, rl.leaveLayer);
  });
  if (Recording(context)) {
    auto *record = new CCommandLayerTypeChangeData;
    record->mode = TYPECHANGEMODE_RULER;
    record->ruler = rl;
    record->ruler.pageResolution = base;
    context->table->RecordStep(id, record);
  }
  return COMMAND_DONE;
}

// ---- 5. placeholders

int32_t CCommandLayerTypeChange::ConvertPlaceholderLayer(QVLayer *p, CPageView *view, const COMMAND_CONTEXT *) {
  Page t = PageOf(view);
  auto *placeholder = dynamic_cast<QVUnknownLayer *>(p);
  if (!t.layers || !placeholder || !placeholder->IsConvertable()) return COMMAND_FAILED;
  QVLayerArray &layers = *t.layers;
  // Asked before anything is converted: yes keeps the placeholder, no deletes it, and any other
  // answer ends the command with the page unchanged. The context is unused, so no step is recorded
  // for a replay.
  const int answer = ShowLayerAlert(QVQUESTION_KEEP_SOURCES);
  if (answer != IDYES && answer != IDNO) return COMMAND_CANCELLED;

  std::unique_ptr<CDoItemMulti> group = NewUndoGroup(t.handler, 5270);
  QVLayerPtrArray converted;
  placeholder->ConvertCurrentlyLayer(converted);
  QVLayer *first = converted.GetSize() ? converted[0] : nullptr;
  // Counts the layers that are safely in. If the second of three fails, it stays at 1: undo takes
  // out the first, InsertRecorded has freed the second, and the catch deletes the third.
  int inserted = 0;
  try {
    if (first) {
      // Read before GetNewLayerIndex, which may move the first layer to another indent. The others
      // are shifted by the same amount to keep their nesting: if the first goes from 0 to 1, d is
      // 1 and a layer at 1 goes to 2.
      const int indent = first->GetPaletteIndent();
      const int at = view->GetNewLayerIndex(first, 0, nullptr);
      const int d = first->GetPaletteIndent() - indent;
      for (int i = 1; i < converted.GetSize(); ++i) converted[i]->SetPaletteIndent(converted[i]->GetPaletteIndent() + d);
      // All go in at the same index, so a later layer pushes the earlier ones up and the first
      // ends on top.
      for (; inserted < converted.GetSize(); ++inserted) InsertRecorded(t, group.get(), converted[inserted], at);
    }
    if (answer == IDNO) DeleteRecorded(t, group.get(), p);
  } catch (...) {
    UndoAndDiscard(group);
    // The layer whose insertion failed left the page freed; the ones after it never came in.
    for (int i = inserted + 1; i < converted.GetSize(); ++i) delete converted[i];
    t.handler->UpdateAllViews(0, PAGEVIEW_UPDATE_ALL, nullptr);
    throw;
  }
  if (first) {
    layers.SetCurrentLayer(first, 0, 0);
    t.handler->BackupLayer(first, 1);
  }
  AddToHistory(t.handler, group);
  t.handler->UpdateAllViews(0, PAGEVIEW_UPDATE_ALL, nullptr);
  return COMMAND_DONE;
}
