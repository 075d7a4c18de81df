// The combining layer commands:
//   1. shared: finding the page, showing failures, undo groups that are undone when they cannot be kept
//   2. merge and merge lower: choosing the range
//   3. the merge range: settings, composition, rulers and frame lines, guides, the undo group
//   4. the merge record's dialog
//   5. rasterize
#include "app/commands/layermergecommands.h"

#include <memory>
#include <new>
#include <vector>

#include "app/commands/commandtable.h"
#include "app/commands/layercommands.h"
#include "app/commands/layerundogroup.h"
#include "app/commands/layermerge.h"
#include "app/commands/layermergedata.h"
#include "app/commands/layernewcommands.h"
#include "app/commands/storycommands.h"
#include "app/dialogs/layerchangedialogs.h"
#include "app/dialogs/rulerdrawdlgs.h"
#include "app/dialogs/newlayerctrl.h"
#include "app/history/doitem.h"
#include "app/history/doitemlayer.h"
#include "app/history/doitemvector.h"
#include "app/history/domanager.h"
#include "app/shell/apppreference.h"
#include "app/shell/baseapp.h"
#include "app/view/pageeditview.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/pagewindow.h"
#include "common/base/ucalert.h"
#include "common/base/ucexception.h"
#include "common/window/uccursor.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvbitmaplayer.h"
#include "core/layers/qvguidelayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/qvlayerutility.h"
#include "core/layers/qvlocklayersettings.h"
#include "core/layers/qvrulerlayer.h"
#include "core/layers/qvvectorv4layer.h"
#include "platform/ulw/ulerror.h"

// ---- 1. shared

namespace {

// Borrowed pointers that FindPage fills for one command run; nothing here owns or frees them.
struct Page {
  CPageWindow *window = nullptr;
  CPageDocHandler *handler = nullptr;
  QVPageDocument *page = nullptr;
  QVLayerArray *layers = nullptr;
  CPageView *view = nullptr;
};

// Each pointer is taken from the one before it, so the first missing link leaves those that depend
// on it null. Success means that layers, and so context, window, handler and page, are set. The
// view is not part of that test and may still be null, which is why callers check t.view before
// using it.
int FindPage(const COMMAND_CONTEXT *context, Page &t) {
  t.window = context ? context->pageWindow : nullptr;
  t.handler = t.window ? t.window->GetPageDocHandler() : nullptr;
  t.page = t.handler ? t.handler->GetPageDocument() : nullptr;
  t.layers = t.page ? t.page->GetLayerArray() : nullptr;
  t.view = t.window ? t.window->GetPageView() : nullptr;
  return t.layers != nullptr;
}

// A missing context or command table counts as not replaying, so callers need no check of their
// own.
int Replaying(const COMMAND_CONTEXT *context) { return context && context->table && context->table->IsReplaying(); }
int Recording(const COMMAND_CONTEXT *context) { return context && context->table && context->table->IsRecording(); }

void SystemError(int code) {
  UCAlert a;
  a.SetAlertID(UC_ALERT_SYSTEM_ERROR, code);
  a.doAlert(StoryAlertOwner());
}

NEWLAYERDLG_VALUES ValuesOf(const CCommandLayerMergeData &r) { return NewLayerValuesOf(r, r.keepLayers); }

// The counterpart of ValuesOf. It leaves mode, pageResolution and edited alone, so the caller has
// to set those it needs.
void Store(const CWNewLayerDlg &dialog, CCommandLayerMergeData &r) {
  const NEWLAYERDLG_VALUES v = dialog.Values();
  r.resolution = v.resolution;
  r.bitCount = v.bitCount;
  r.name = v.name;
  r.keepLayers = dialog.GetLeaveLayer();
  r.kindWord = v.kindWord;
  r.layerKind = static_cast<int32_t>(v.layerKind);
  r.draft = v.draft;
  r.monoTraceType = v.monoTraceType;
  r.threshold = v.threshold;
  r.vectorize.maxLineWidth = v.maxLineWidth;
  r.vectorize.samplingLevel = v.samplingLevel;
  r.vectorize.vectorizeWhite = v.vectorizeWhite;
  r.vectorize.checkLineEdge = v.checkLineEdge;
}

}  // namespace

// Gives -1 unless the preference equals 1, and also when the application or its preferences are
// missing. EditMergeData passes the same -1 to the dialog, as it has no page to ask.
int32_t NewLayerInitialBitCount(QVPageDocument *page) {
  const CBaseApp *app = GetApp();
  const CAppPreference *prefs = app ? app->GetPreferences() : nullptr;
  return prefs && prefs->m_layerPaletteUseDocBitCount == 1 ? CCommandLayerNewBase::PageModeBitCount(page) : -1;
}

// The result is the button pressed; the question alerts compare it with IDYES and IDNO.
int ShowLayerAlert(unsigned alertId) {
  UCAlert a;
  a.SetAlertID(alertId, 0);
  return a.doAlert(StoryAlertOwner());
}

// Every exception from the body ends here as COMMAND_FAILED, with at most one alert. The last
// branch reads the thread's last error, so the commands call ulSetLastError(0) first; without that
// an old error could be shown for a new failure.
int32_t RunShowingErrors(const std::function<int32_t()> &body) {
  try {
    return body();
  } catch (const UCException &e) {
    // An exception with code 0 ends the command without an alert. Otherwise the exception's own
    // alert is used, and the system error alert with the code stands in when it carries none.
    if (e.GetErrorCode()) {
      UCAlert a(e.GetAlert());
      if (!a.GetAlertID()) a.SetAlertID(UC_ALERT_SYSTEM_ERROR, e.GetErrorCode());
      a.doAlert(StoryAlertOwner());
    }
  } catch (const std::bad_alloc &) {
    SystemError(8);
  } catch (...) {
    if (const DWORD error = ulGetLastError()) SystemError(static_cast<int>(error));
  }
  return COMMAND_FAILED;
}

LAYERUNDO_FAULTS &LayerUndoFaultsForTest() {
  static LAYERUNDO_FAULTS faults;
  return faults;
}

// While failItemAt is negative nothing is counted. With items at 0 and failItemAt at 2, the first
// two calls pass and the third throws; the fourth passes again, because the counter has moved on
// to 3.
void CheckUndoFault() {
  LAYERUNDO_FAULTS &f = LayerUndoFaultsForTest();
  if (f.failItemAt >= 0 && f.items++ == f.failItemAt) throw UCException(8, 0);
}

// Takes back what the group has recorded so far and then destroys it. A null group is accepted,
// which matters when creating the group was itself the step that threw.
void UndoAndDiscard(std::unique_ptr<CDoItemMulti> &group) {
  if (!group) return;
  UNDO_REPORT report;
  group->Undo(report);
  group.reset();
}

// The group pointer is null afterwards in both cases: an empty group is destroyed so that no step
// without content enters the history, and a filled one passes to the undo manager.
int AddToHistory(CPageDocHandler *handler, std::unique_ptr<CDoItemMulti> &group) {
  if (!group || group->GetChildCount() == 0) {
    group.reset();
    return 0;
  }
  handler->GetDoManager()->AddItem(group.release());
  return 1;
}

// The caller owns the returned layer. Null is returned only for kinds other than
// QVKIND_FRAME_LINE, so callers still have to test it.
QVLayer *NewRulerKindLayer(uint32_t kind, QVPageDocument *page) {
  if (QVLayer *made = QVLayer::CreateLayer(kind, static_cast<uint32_t>(-1), page, 0)) return made;
  if (kind != QVKIND_FRAME_LINE) return nullptr;
  // Until the panel classes register the frame-line kind, its layers are made here.
  auto *made = new QVFrameLineLayer;
  made->SetPageDocument(page);
  made->SetLayerID(QVLayer::NextLayerID());
  return made;
}

std::unique_ptr<CDoItemMulti> NewUndoGroup(CPageDocHandler *handler, int32_t textId) {
  std::unique_ptr<CDoItemMulti> group(new CDoItemMulti(handler));
  group->SetNameById(textId);
  return group;
}

// ---- 2. merge and merge lower

CCommandDataBase *CCommandLayerMerge::CreateData() { return new CCommandLayerMergeData; }

CCommandDataBase *CCommandLayerMerge::CloneData(const CCommandDataBase *data) {
  return CloneRecord<CCommandLayerMergeData>(data);
}

int32_t CCommandLayerMerge::EditData(CCommandDataBase *data) { return EditMergeData(data); }

// Finds the lowest and highest index among the selected layers and those whose upper layer is
// selected, checks that they form one unbroken run, and hands the range to MergeLayerRange. Each
// refusal shows its own alert and comes before any change to the page.
int32_t CCommandLayerMerge::Execute(const COMMAND_CONTEXT *context) {
  Page t;
  if (!FindPage(context, t)) return COMMAND_FAILED;
  ulSetLastError(0);
  return RunShowingErrors([&]() -> int32_t {
    QVLayerArray &layers = *t.layers;
    int count = 0, first = -1, last = -1;
    for (int i = 0; i < layers.GetCount(); ++i) {
      QVLayer *l = layers.GetLayer(i);
      // A layer inside a selected folder counts as chosen even when it is not selected itself;
      // otherwise a folder's contents would look like gaps in the run.
      if (!l->IsSelected() && !layers.IsUpperSelected(l)) continue;
      if (l->IsEssentialLocked()) return ShowLayerAlert(QVALERT_MERGE_LOCKED), COMMAND_FAILED;
      if (first < 0) first = i;
      last = i;
      ++count;
    }
    // With nothing chosen both indices are still -1, so this one test covers an empty choice as
    // well as a single layer.
    if (first == last) return ShowLayerAlert(QVALERT_MERGE_TOO_FEW), COMMAND_FAILED;
    // Layers 3, 4 and 6 give a count of 3 but a span of 6 - 3 + 1 = 4, so the gap at 5 is caught
    // here.
    if (count != last - first + 1) return ShowLayerAlert(QVALERT_MERGE_NOT_A_RUN), COMMAND_FAILED;
    return MergeLayerRange(this, context, 1, first, last);
  });
}

// Merges the current layer with the nearest lower one at the same indent. Unlike the merge
// command, it refuses unsuitable layers here without an alert.
int32_t CCommandLayerMergeLower::Execute(const COMMAND_CONTEXT *context) {
  Page t;
  if (!FindPage(context, t)) return COMMAND_FAILED;
  ulSetLastError(0);
  return RunShowingErrors([&]() -> int32_t {
    QVLayerArray &layers = *t.layers;
    if (SelectedCount(layers) != 1) return COMMAND_FAILED;
    const int current = layers.GetCurrentIndex();
    // The search below stops at index 1 and never takes index 0 as a partner, so the current layer
    // must be at 2 or higher to have one.
    if (current < 2 || current >= layers.GetCount()) return COMMAND_FAILED;
    QVLayer *self = layers.GetLayer(current);
    int lower = -1;
    // The loop ends at the first match, so the nearest candidate wins; layers at other indents are
    // passed over.
    for (int i = current - 1; i >= 1 && lower < 0; --i)
      if (layers.GetLayer(i)->GetPaletteIndent() == self->GetPaletteIndent()) lower = i;
    if (lower < 0) return COMMAND_FAILED;
    QVLayer *below = layers.GetLayer(lower);
    if (below->GetLayerCategory() != self->GetLayerCategory() || self->IsEssentialLocked() ||
        below->IsEssentialLocked())
      return COMMAND_FAILED;
    // A lower folder brings its contents.
    const int start = lower - layers.GetLowerIndentLayer(below, 0);
    // Contents lie at lower indices than their folder: a lower folder at index 5 with three layers
    // inside gives a start of 2. The 0 tells MergeLayerRange that it may take the settings from
    // the layers themselves instead of asking.
    return MergeLayerRange(this, context, 0, start, current);
  });
}

// ---- 3. the merge range

namespace {

// Display settings read from a source layer before composing starts and put on the new layer
// afterwards. They have to be read early because ComposeRaster changes the opacity of the sources
// for some kinds.
struct Noted {
  uint32_t mainColor = 0, subColor = 0, maskColor = 0, paletteColor = 0;
  int colorize = 0, opacity = 256;
  int rulerDisplay = 0, layerizeRuler = 0, invisibleRuler = 0;
  int copyColors = 1;

  // Leaves paletteColor and copyColors alone; MergeLayerRange sets those itself. The ruler display
  // settings are read from l, but only when the top layer of the range is a bitmap folder layer.
  void From(QVLayer *l, QVLayer *top) {
    mainColor = l->GetMainColor();
    subColor = l->GetSubColor();
    maskColor = l->GetMaskColor();
    colorize = l->IsMaskLayer() ? 0 : l->IsColorize();
    opacity = l->GetTransparency();
    if (top->IsBitmapFolderLayer()) {
      rulerDisplay = 1;
      layerizeRuler = l->GetLayerizeRuler();
      invisibleRuler = l->GetInvisibleRuler();
    }
  }
  // The palette colour is set even when copyColors is 0, as it is for normal folders; everything
  // else is then left as the new layer was created.
  void ApplyColors(QVLayer *n, int withOpacity) const {
    if (copyColors) {
      n->SetMainColor(mainColor);
      n->SetSubColor(subColor);
      n->SetMaskColor(maskColor);
      n->Colorize(colorize);
      if (withOpacity) n->SetTransparency(opacity);
      ApplyRulerDisplay(n);
    }
    n->SetPaletteColor(paletteColor);
  }
  void ApplyRulerDisplay(QVLayer *n) const {
    if (!rulerDisplay) return;
    n->SetLayerizeRuler(layerizeRuler);
    n->SetInvisibleRuler(invisibleRuler);
  }
};

// What a run puts into the page, for the undo group or for taking out again.
struct Built {
  // Also listed in inserted. When a range holds only rulers or frame lines, this is the first of
  // the gathered child layers.
  QVLayer *merged = nullptr;
  QVLayerPtrArray inserted;  // in insertion order
};

// Goes backwards so that the layers inserted last leave first. Layers the page no longer holds are
// skipped, because an undo that ran before may already have taken them out. The lists are emptied
// at the end, so a second call does nothing.
void TakeOut(QVPageDocument *page, Built &built) {
  for (int i = built.inserted.GetSize() - 1; i >= 0; --i) {
    QVLayer *l = built.inserted[i];
    if (page->GetLayerArray()->IsContainLayer(l)) page->DeleteLayer(l, 1);
  }
  built.inserted.SetSize(0);
  built.merged = nullptr;
}

// The kinds of the composition; any other kind word draws into a raster layer.
uint32_t ComposedKind(uint32_t kindWord) {
  switch (kindWord) {
    case QVKIND_VECTOR_V4:
    case QVKIND_MASK:
    case QVKIND_SELECT_AREA:
    case QVKIND_REVERSE:
      return kindWord;
    default:
      return QVKIND_RASTER_V3;
  }
}

// Steps 6 and 7 of a raster or selection merge: the new layer (with its ruler and frame-line children)
// in the page. 2 when the tracing was cancelled.
int32_t ComposeRaster(Page &t, int first, int last, const CCommandLayerMergeData &used, int fromDialog,
                      int haveTrace, const Noted &noted, Built &built) {
  QVLayerArray &layers = *t.layers;
  QVLayer *top = layers.GetLayer(last);
  // The loop runs from the top down, so index 0 of each list is its topmost layer. Rulers and
  // frame lines are kept out of others, as they stay objects in layers of their own instead of
  // being drawn into pixels.
  QVLayerPtrArray rulers, frameLines, others;
  for (int i = last; i >= first; --i) {
    QVLayer *l = layers.GetLayer(i);
    if (l->GetLayerType() == QVKIND_RULER)
      rulers.Add(l);
    else if (l->GetLayerType() == QVKIND_FRAME_LINE)
      frameLines.Add(l);
    else
      others.Add(l);
  }
  // Index of the latest insertion, or -1 while nothing has been inserted.
  int at = -1;
  if (others.GetSize()) {
    const uint32_t kind = ComposedKind(used.kindWord);
    std::unique_ptr<QVLayer> made;
    if (kind == QVKIND_RASTER_V3) {
      // Grey layers merged into fewer bits come out dithered; their own settings come back after.
      UCTArray<QVLockLayerSettings *> locks;
      // Deletes the locks when the block is left, also by an exception from the merge, so the
      // source layers do not stay on the temporary trace setting.
      struct Release {
        UCTArray<QVLockLayerSettings *> &locks;
        ~Release() {
          for (int i = 0; i < locks.GetSize(); ++i) delete locks[i];
        }
      } release{locks};
      if (used.bitCount < 8)
        for (int i = 0; i < others.GetSize(); ++i) {
          QVLayer *l = others[i];
          int type = 0, threshold = 0;
          l->GetMonoTraceType(type, threshold);
          if (l->GetLayerType() != QVKIND_RASTER_V3 || l->GetBitCount() != 8 || type != 0) continue;
          // The lock must be made before the trace type changes, or it would hold the temporary
          // setting instead of the layer's own.
          locks.Add(new QVLockLayerSettings(l, 0, 0, 0));
          l->SetMonoTraceType(2, 127);
        }
      made.reset(QVLayer::CreateLayer(QVKIND_RASTER_V3, used.draft ? 2 : 1, t.page, 0));
      auto *bitmap = dynamic_cast<QVBitmapLayer *>(made.get());
      if (!bitmap) throw UCException(8, 0);
      MergeLayersToBitmap(bitmap, others, used.bitCount, used.resolution, used.name, 0, 1, 1);
      // haveTrace is 0 when no dialog, record or raster source supplied trace values; the new
      // layer then keeps its own setting instead of taking the defaults in used.
      if (made->GetBitCount() == 8 && haveTrace)
        CCommandLayerNewBase::ApplyMonoTrace(made.get(), static_cast<int32_t>(used.monoTraceType), used.threshold);
      noted.ApplyColors(made.get(), 0);
    } else if (kind == QVKIND_VECTOR_V4) {
      made.reset(QVLayer::CreateLayer(QVKIND_VECTOR_V4, static_cast<uint32_t>(-1), t.page, 0));
      auto *vector = dynamic_cast<QVVectorV4Layer *>(made.get());
      if (!vector) throw UCException(8, 0);
      // A cancel returns before the insertion, so the unique_ptr frees the unfinished layer and
      // the page has nothing to take out.
      if (!VectorizeLayersInto(vector, others, used.bitCount, used.name, &used.vectorize, 1)) return COMMAND_CANCELLED;
      noted.ApplyColors(made.get(), 0);
    } else if (kind == QVKIND_REVERSE) {
      made.reset(QVLayer::CreateLayer(kind, static_cast<uint32_t>(-1), t.page, 0));
      auto *bitmap = dynamic_cast<QVBitmapLayer *>(made.get());
      if (!bitmap) throw UCException(8, 0);
      MergeLayersToBitmap(bitmap, others, used.bitCount, used.resolution, used.name, 0, 0, 1);
      made->SetPaletteColor(noted.paletteColor);
      noted.ApplyRulerDisplay(made.get());
    } else {
      QVLayerPtrArray range;
      for (int i = last; i >= first; --i) range.Add(layers.GetLayer(i));
      // The locks hold the layers' settings while their opacity is raised for composing. The
      // opacity noted earlier goes onto the new layer through ApplyColors instead of into its
      // pixels, so the locks must cover the merge call and the noting must come before this point.
      QVLockLayerSettingsArray locks(range, 0, 0, 0);
      for (int i = 0; i < range.GetSize(); ++i) range[i]->SetTransparency(256);
      made.reset(QVLayer::CreateLayer(kind, static_cast<uint32_t>(-1), t.page, 0));
      auto *bitmap = dynamic_cast<QVBitmapLayer *>(made.get());
      if (!bitmap) throw UCException(8, 0);
      // Selection and mask layers are composed at the page's base resolution; used.resolution
      // applies only to the raster and reverse branches.
      const double base = t.page->GetBaseResolution();
      if (kind == QVKIND_SELECT_AREA)
        MergeLayersFullOpacity(bitmap, others, used.bitCount, base, used.name, 0, 1);
      else
        MergeLayersWithMaskPixels(bitmap, others, used.bitCount, base, used.name, 0, 1);
      noted.ApplyColors(made.get(), 1);
    }
    if (!made->IsCommonLayer()) made->SetPaletteIndent(top->GetPaletteIndent());
    // The unique_ptr keeps the layer until the insertion has succeeded, so a throw from
    // InsertLayer frees it. Releasing it earlier would leak it.
    at = t.page->InsertLayer(made.get(), layers.GetIndex(top) + 1, 1);
    built.merged = made.get();
    built.inserted.Add(made.release());
  }
  // Rulers and frame lines gather in one child each, inside the merged layer.
  for (int pass = 0; pass < 2; ++pass) {
    QVLayerPtrArray &list = pass == 0 ? rulers : frameLines;
    if (!list.GetSize()) continue;
    const uint32_t kind = pass == 0 ? QVKIND_RULER : QVKIND_FRAME_LINE;
    std::unique_ptr<QVLayer> made(NewRulerKindLayer(kind, t.page));
    if (!made) throw UCException(8, 0);
    // The lists run from top to bottom, so settings from a dialog or record take name and opacity
    // from the lowest source, and settings from the layers take them from the topmost.
    QVLayer *nameFrom = fromDialog ? list[list.GetSize() - 1] : list[0];
    made->SetMainColor(QVMain::GetMain() ? QVMain::GetMain()->m_currentRulerColor : 0x8000);
    made->SetName(nameFrom->GetName());
    made->SetTransparency(nameFrom->GetTransparency());
    if (pass == 0)
      MergeRulersInto(dynamic_cast<QVRulerLayer *>(made.get()), list, nameFrom->GetName());
    else
      MergeFrameLinesInto(dynamic_cast<QVFrameLineLayer *>(made.get()), list, nameFrom->GetName());
    made->SetPaletteIndent((built.merged ? built.merged->GetPaletteIndent() : top->GetPaletteIndent()) + 1);
    // Children go in at the merged layer's index and push it up, which places them below it. If
    // the merged layer went in at 6, a ruler child goes to 6 and the merged layer moves to 7; a
    // frame-line child then also goes to 6, below the ruler. Without a merged layer the first
    // child goes just above the top source.
    at = t.page->InsertLayer(made.get(), at >= 0 ? at : layers.GetIndex(top) + 1, 0);
    if (!built.merged) built.merged = made.get();
    built.inserted.Add(made.release());
  }
  return COMMAND_DONE;
}

// Step 9: rulers of the range into one ruler or frame-line layer.
int32_t ComposeRulers(Page &t, const COMMAND_CONTEXT *context, int first, int last, const CCommandLayerMergeData &used,
                      QVLayer *current, Built &built) {
  QVLayerArray &layers = *t.layers;
  std::unique_ptr<QVLayer> made(NewRulerKindLayer(used.kindWord, t.page));
  // This check is what makes the static_cast to QVRulerLayer further down valid, for the
  // frame-line kind as well.
  if (!made || !dynamic_cast<QVRulerLayer *>(made.get())) throw UCException(8, 0);
  QVLayerPtrArray list;
  // Counts the rulers that are not closed over all source layers; the count matters only when the
  // target is a frame-line layer, where the user is asked before going on.
  int open = 0;
  for (int i = last; i >= first; --i) {
    QVLayer *l = layers.GetLayer(i);
    if (!l->IsRulerFunction()) continue;
    list.Add(l);
    for (int r = 0; r < l->GetRulerCount(); ++r) open += l->GetRulerObject(r)->IsClosed() ? 0 : 1;
  }
  if (used.kindWord == QVKIND_FRAME_LINE && open > 0 && ShowLayerAlert(QVQUESTION_MERGE_OPEN_RULERS) != IDYES)
    return Replaying(context) ? COMMAND_CANCELLED : COMMAND_FAILED;
  MergeRulersInto(static_cast<QVRulerLayer *>(made.get()), list, used.name);
  // Merging may leave a frame-line layer with no ruler at all. Nothing has been inserted yet, so
  // returning here frees the new layer and leaves the page unchanged.
  if (used.kindWord == QVKIND_FRAME_LINE && made->GetRulerCount() == 0) {
    ShowLayerAlert(QVALERT_MERGE_NO_FRAME_RULER);
    return COMMAND_FAILED;
  }
  made->SetMainColor(current->GetMainColor());
  made->SetSubColor(current->GetSubColor());
  made->SetTransparency(current->GetTransparency());
  if (t.view) t.view->GetNewLayerIndex(made.get(), 0, nullptr);
  t.page->InsertLayer(made.get(), last + 1, 1);
  built.merged = made.get();
  built.inserted.Add(made.release());
  return COMMAND_DONE;
}

// Keeps settings recorded for one class of merge from being used for another, such as a raster
// record for a range of rulers.
int FitsClass(const CCommandLayerMergeData &r, int32_t mode) { return r.mode == mode; }

}  // namespace

// Works in a fixed order: check the range, settle the settings, compose the new layer, fill the
// undo group, then update history, views and recording. Refusals and cancelled dialogs come before
// the page changes; later failures are rolled back and thrown again, so callers must run this
// inside RunShowingErrors.
int32_t MergeLayerRange(CCommandBase *command, const COMMAND_CONTEXT *context, int fromMergeCommand, int first,
                        int last) {
  Page t;
  if (!FindPage(context, t) || first < 0 || last >= t.layers->GetCount() || first >= last) return COMMAND_FAILED;
  QVLayerArray &layers = *t.layers;
  QVLayer *top = layers.GetLayer(last);
  QVLayer *current = layers.GetCurrentLayer() ? layers.GetCurrentLayer() : top;
  const double base = t.page->GetBaseResolution();

  // Mergeability; ruler-in layers count only when nothing else is in the range.
  int allRulerIn = 1;
  // Stays 1 only if every layer of the range is a ruler-in layer. In a mixed range those layers
  // are skipped by the check below and cannot block the merge.
  for (int i = first; i <= last; ++i) allRulerIn &= layers.GetLayer(i)->IsRulerInLayer() ? 1 : 0;
  int canMerge = 1, needsSettings = 0;
  for (int i = first; i <= last; ++i) {
    QVLayer *l = layers.GetLayer(i);
    if (!allRulerIn && l->IsRulerInLayer()) continue;
    int can = 0, needs = 0;
    // Each layer is judged against the top layer. One that cannot merge blocks the whole range,
    // and one that needs settings makes the dialog or a record necessary even for merge lower.
    l->IsLayerMerge(top, can, needs);
    canMerge &= can ? 1 : 0;
    needsSettings |= needs ? 1 : 0;
  }
  // The top layer alone decides which of the three branches runs: raster or selection, ruler, or
  // guide. A text frame on top is treated as class 1.
  const uint32_t cls = top->GetLayerType() == QVKIND_TEXT_FRAME_V4 ? 1 : top->GetLayerClass();
  // A top layer of another class would make nothing: refused before anything changes.
  const int known = cls == 1 || cls == QVKIND_SELECT_AREA || cls == QVKIND_GUIDE || cls == QVCATEGORY_RULER;
  if (!canMerge || !known) return ShowLayerAlert(QVALERT_MERGE_CANNOT), COMMAND_FAILED;

  Noted noted;
  noted.From(top, top);
  noted.paletteColor = top->GetPaletteColor();
  noted.copyColors = top->IsNormalFolderLayer() ? 0 : 1;

  const auto *replayed = context->data ? dynamic_cast<const CCommandLayerMergeData *>(context->data) : nullptr;
  const int replaying = Replaying(context);
  // A record replaces the dialog only during replay, with asking switched off, and when it holds
  // settings. Each branch still checks that it belongs to the same class of merge.
  const int recordFits = replaying && replayed && command->askInReplay == 0 && !replayed->IsEmpty();
  CCommandLayerMergeData used;
  int fromDialog = 0, haveTrace = 0;
  Built built;
  int32_t result = COMMAND_DONE;
  const int raster = cls == 1 || cls == QVKIND_SELECT_AREA;

  if (raster) {
    const int32_t mode = cls == 1 ? MERGEMODE_RASTER : MERGEMODE_SELECT;
    // The path without a dialog: the range is described by its own layers, and the sources are
    // always removed.
    if (!fromMergeCommand && !needsSettings) {
      used.resolution = top->GetResolution();
      used.bitCount = top->GetBitCount();
      QVLayer *source = current;
      // Takes the lowest layer below the top that has the current layer's type, or the current
      // layer if there is none. In a range 2 to 5 with a vector layer at 2 and rasters at 3 and 5,
      // and 5 current, the source is 3.
      for (int i = first; i < last; ++i)
        if (layers.GetLayer(i)->GetLayerType() == current->GetLayerType()) {
          source = layers.GetLayer(i);
          break;
        }
      used.name = source->GetName();
      // The palette colour stays that of the top layer, while the other noted settings now come
      // from the source.
      const uint32_t palette = noted.paletteColor;
      noted.From(source, top);
      noted.paletteColor = palette;
      if (source->GetLayerType() == QVKIND_RASTER_V3) {
        int type = 0, threshold = 0;
        source->GetMonoTraceType(type, threshold);
        used.monoTraceType = static_cast<uint32_t>(type);
        used.threshold = threshold;
        haveTrace = 1;
      }
      if (source->IsNormalFolderLayer()) noted.copyColors = 0;
      used.kindWord = top->GetLayerType();
      used.draft = top->GetPrintability() == 2 ? 1 : 0;
      used.layerKind = cls == 1 ? 269 : 513;
      used.keepLayers = 0;
    } else if (recordFits && FitsClass(*replayed, mode) &&
               QVLayerUtility::IsLayerResolutionCheck(t.page, replayed->resolution,
                                                      static_cast<LayerKind>(replayed->layerKind), base)) {
      used.CopyFrom(*replayed);
      // The recorded name may already be in use on this page, so it is made unique before the
      // layer is created.
      if (t.view) t.view->GetUniqueLayerName(used.name);
      fromDialog = haveTrace = 1;
    } else {
      QVPageInfo *info = t.page->GetPageInfo();
      CWNewLayerDlg dialog({t.view, info->GetWidth(), info->GetHeight(), NewLayerInitialBitCount(t.page), base,
                            cls == 1 ? NEWLAYER_CONTEXT_MERGE_RASTER : NEWLAYER_CONTEXT_MERGE_SELECT, 0, 0});
      dialog.SetInitialName(current->GetName());
      // Reached in replay when asking is switched on or the recorded resolution did not pass the
      // check for this page; the recorded values then serve as the starting point.
      if (replaying && replayed && FitsClass(*replayed, mode)) dialog.Preset(ValuesOf(*replayed));
      if (dialog.DoModal(ucwGetMainWnd()) != IDOK) return replaying ? COMMAND_CANCELLED : COMMAND_FAILED;
      Store(dialog, used);
      fromDialog = haveTrace = 1;
    }
    used.mode = mode;
  } else if (cls == QVCATEGORY_RULER) {
    // fromDialog stays 0 in this branch, so neither threshold nor trace type is written into a
    // ruler merge's record.
    if (fromMergeCommand || needsSettings) {
      if (recordFits && FitsClass(*replayed, MERGEMODE_RULER)) {
        used.CopyFrom(*replayed);
        if (t.view) t.view->GetUniqueLayerName(used.name);
      } else {
        QVPageInfo *info = t.page->GetPageInfo();
        CWNewLayerDlg dialog({t.view, info->GetWidth(), info->GetHeight(), NewLayerInitialBitCount(t.page), base,
                              NEWLAYER_CONTEXT_MERGE_RULER, 0, 0});
        dialog.SetInitialName(current->GetName());
        if (replaying && replayed && FitsClass(*replayed, MERGEMODE_RULER)) dialog.Preset(ValuesOf(*replayed));
        if (dialog.DoModal(ucwGetMainWnd()) != IDOK) return replaying ? COMMAND_CANCELLED : COMMAND_FAILED;
        Store(dialog, used);
      }
    } else {
      used.name = current->GetName();
      used.kindWord = current->GetLayerType();
      used.layerKind = 769;
      used.keepLayers = 0;
    }
    used.mode = MERGEMODE_RULER;
  } else {
    // Guides have no settings to ask for, and their source layers are always removed.
    used.mode = MERGEMODE_GUIDE;
    used.keepLayers = 0;
  }
  used.pageResolution = base;

  // The new layer: a failure here leaves the page as it was.
  try {
    if (raster) {
      result = ComposeRaster(t, first, last, used, fromDialog, haveTrace, noted, built);
    } else if (cls == QVCATEGORY_RULER) {
      result = ComposeRulers(t, context, first, last, used, current, built);
    } else {
      // The guide list is built from the top down like the others; name, colours and opacity come
      // from the current layer rather than the top one.
      std::unique_ptr<QVLayer> made(QVLayer::CreateLayer(current->GetLayerType(), static_cast<uint32_t>(-1), t.page, 0));
      auto *guides = dynamic_cast<QVGuideLayer *>(made.get());
      if (!guides) throw UCException(8, 0);
      QVLayerPtrArray list;
      for (int i = last; i >= first; --i) list.Add(layers.GetLayer(i));
      MergeGuidesInto(guides, list, current->GetName());
      made->SetMainColor(current->GetMainColor());
      made->SetSubColor(current->GetSubColor());
      made->SetTransparency(current->GetTransparency());
      t.page->InsertLayer(made.get(), last + 1, 1);
      built.merged = made.get();
      built.inserted.Add(made.release());
    }
  } catch (...) {
    // Removes whatever was inserted before the throw; RunShowingErrors in the calling command then
    // reports the error.
    TakeOut(t.page, built);
    throw;
  }
  // Refusals and cancels arrive as result codes, not exceptions. A success code without a merged
  // layer is turned into a failure, as there would be nothing to record.
  if (result != COMMAND_DONE || !built.merged) {
    TakeOut(t.page, built);
    return result == COMMAND_DONE ? COMMAND_FAILED : result;
  }

  // One undo group; should it not fill, the page goes back to how it was.
  std::unique_ptr<CDoItemMulti> group;
  QVLayerPtrArray sources;
  // The new layers went in above last, so first to last still index the sources. Pointers are
  // collected now because each deletion below shifts the indices.
  for (int i = last; i >= first; --i) sources.Add(layers.GetLayer(i));
  try {
    group = NewUndoGroup(t.handler, 5269);
    QVLayerPtrArray tree;
    layers.GetLowerIndentLayer(built.merged, 1, tree);
    for (int i = tree.GetSize() - 1; i >= 0; --i)
      AddUndoItem(group.get(), [&] { return CDoItemRestoreLayer::CreateAdded(t.handler, tree[i], nullptr); });
    // From here on a rollback works from the merged layer's tree as the page now holds it, not
    // from the list of insertions.
    built.inserted.SetSize(0);
    for (int i = 0; i < tree.GetSize(); ++i) built.inserted.Add(tree[i]);
    if (used.keepLayers != 1)
      for (int i = 0; i < sources.GetSize(); ++i) {
        // The undo item is made while the layer is still in the page, and only then is the layer
        // deleted. If making the item throws, the layer has not been touched.
        AddUndoItem(group.get(), [&] { return CDoItemRestoreLayer::CreateDeleted(t.handler, sources[i], nullptr); });
        t.page->DeleteLayer(sources[i], 0);
      }
  } catch (...) {
    // The recorded changes go back, then what was never recorded leaves the page.
    UndoAndDiscard(group);
    TakeOut(t.page, built);
    throw;
  }
  // Reached only with a completely filled group, so a merge that failed halfway never appears in
  // the history.
  AddToHistory(t.handler, group);
  layers.SetCurrentLayer(built.merged, 0, 1);
  t.handler->BackupLayer(built.merged, 1);
  t.handler->UpdateAllViews(0, cls == QVKIND_GUIDE ? PAGEVIEW_UPDATE_OVERLAY : PAGEVIEW_UPDATE_ALL, nullptr);

  if (Recording(context)) {
    // The fields are copied one by one, so a setting added to the data class must be added here
    // too or replay will not see it. Recording comes last, so a failed merge leaves no step.
    auto *record = new CCommandLayerMergeData;
    record->mode = used.mode;
    record->resolution = used.resolution;
    record->bitCount = used.bitCount;
    record->layerKind = used.layerKind;
    record->kindWord = used.kindWord;
    record->draft = used.draft;
    record->keepLayers = used.keepLayers;
    record->name = used.name;
    record->pageResolution = base;
    record->vectorize = used.vectorize;
    if (fromDialog) {
      record->threshold = used.threshold;
      record->monoTraceType = used.monoTraceType;
    }
    context->table->RecordStep(command->id, record);
  }
  return COMMAND_DONE;
}

// ---- 4. the merge record's dialog

int32_t EditMergeData(CCommandDataBase *data) {
  auto *r = dynamic_cast<CCommandLayerMergeData *>(data);
  if (!r) return COMMAND_CANCELLED;
  // A guide merge has no settings to edit, so its record counts as accepted without a dialog.
  if (r->mode == MERGEMODE_GUIDE) return 1;
  const int16_t context = r->mode == MERGEMODE_SELECT  ? NEWLAYER_CONTEXT_MERGE_SELECT
                         : r->mode == MERGEMODE_RULER ? NEWLAYER_CONTEXT_MERGE_RULER
                                                      : NEWLAYER_CONTEXT_MERGE_RASTER;
  // Editing a record happens without a page, so there is no view or page size to pass, and the
  // resolution comes from the page the step was recorded on.
  CWNewLayerDlg dialog({nullptr, UCLength(0, 2), UCLength(0, 2), -1, r->pageResolution, context, 0, 0});
  if (!r->IsEmpty()) dialog.Preset(ValuesOf(*r));
  // Nothing is stored before this point, so cancelling leaves the record as it was.
  if (dialog.DoModal(ucwGetMainWnd()) != IDOK) return 2;
  Store(dialog, *r);
  r->edited = 1;
  return 1;
}

// ---- 5. rasterize

int32_t CCommandLayerRasterize::EditData(CCommandDataBase *data) {
  auto *r = dynamic_cast<CCommandLayerRasterizeData *>(data);
  if (!r) return 2;
  const int answer = ShowLayerAlert(QVQUESTION_KEEP_SOURCES);
  // Closing the question without choosing yes or no leaves the record unchanged.
  if (answer != IDYES && answer != IDNO) return 2;
  r->answer = answer;
  r->edited = 1;
  return 1;
}

namespace {

// The rulers drawn as the drawing dialog chose, for the conversion only: the layer draws its rulers by
// their drawing modes, which come back, with the flags reset, however the conversion ends.
struct RulerFlagsReset {
  QVLayer *layer;
  std::vector<uint32_t> modes;
  // Each ruler's old drawing mode is saved before it is overwritten. With both line and fill
  // chosen, a closed ruler gets flags 1 | 2 = 3 and an open one only 1, since fill is given to
  // closed rulers alone. The image is refreshed last so that it is rebuilt with the new flags.
  void Draw(int line, int fill) {
    for (int i = 0; i < layer->GetRulerCount(); ++i) {
      QVRulerObject *r = layer->GetRulerObject(i);
      uint32_t flags = line ? 1 : 0;
      if (fill && r->IsClosed()) flags |= 2;
      modes.push_back(r->GetDrawMode());
      r->SetRenderFlags(flags);
      r->SetDrawMode(flags);
    }
    if (auto *rulers = dynamic_cast<QVRulerLayer *>(layer)) rulers->RefreshRulerImage();
  }
  // The saved modes match the rulers by position, so rulers must not be added, removed or
  // reordered while this object lives. The size check covers a Draw that stopped partway, where
  // the later rulers still have their own mode.
  ~RulerFlagsReset() {
    for (int i = 0; i < layer->GetRulerCount(); ++i) {
      QVRulerObject *r = layer->GetRulerObject(i);
      r->SetRenderFlags(0);
      if (i < static_cast<int>(modes.size())) r->SetDrawMode(modes[static_cast<size_t>(i)]);
    }
    if (auto *rulers = dynamic_cast<QVRulerLayer *>(layer)) rulers->RefreshRulerImage();
  }
};

}  // namespace

// Collects the selected layers, settles whether the sources stay, then converts them one by one
// into raster layers within a single undo group. Unlike a merge, a failure partway keeps the
// layers already converted.
int32_t CCommandLayerRasterize::Execute(const COMMAND_CONTEXT *context) {
  Page t;
  if (!FindPage(context, t)) return COMMAND_FAILED;
  QVLayerArray &layers = *t.layers;
  QVLayerPtrArray list;
  for (int i = layers.GetCount() - 1; i >= 0; --i) {
    QVLayer *l = layers.GetLayer(i);
    if (!l->IsSelected()) continue;
    // One locked or hidden layer refuses the whole command, before anything has changed.
    if (l->IsEssentialLocked() || !l->IsEssentialVisibility()) return COMMAND_FAILED;
    list.Add(l);
    // Skips the contents of a selected layer, which are handled with it. For a folder at 7 with
    // three layers inside, i becomes 4 and the loop goes on at 3.
    i -= layers.GetLowerIndentLayer(l, 0);
  }
  if (!list.GetSize()) return COMMAND_FAILED;

  int32_t answer = 2;
  int keep = 1;
  const int replaying = Replaying(context);
  // A single ruler layer is not asked about here. A plain ruler gets its keep choice from the
  // drawing dialog later; a ruler-in layer is kept.
  if (list.GetSize() == 1 && (list[0]->IsRulerInLayer() || list[0]->GetLayerType() == QVKIND_RULER)) {
    keep = 1;
  } else {
    const auto *replayed = context->data ? dynamic_cast<const CCommandLayerRasterizeData *>(context->data) : nullptr;
    if (replaying && replayed && !replayed->IsEmpty() && askInReplay == 0) {
      answer = replayed->answer;
    } else {
      answer = ShowLayerAlert(QVQUESTION_KEEP_SOURCES);
      if (answer != IDYES && answer != IDNO) return replaying ? COMMAND_CANCELLED : COMMAND_FAILED;
    }
    keep = answer == IDYES ? 1 : 0;
  }

  ulSetLastError(0);
  const double base = t.page->GetBaseResolution();
  std::unique_ptr<CDoItemMulti> group = NewUndoGroup(t.handler, 5270);
  QVLayer *lastResult = nullptr;
  int32_t result = COMMAND_DONE;
  const int32_t failed = RunShowingErrors([&]() -> int32_t {
    // The list was filled from the top down, so this converts the lowest layer first and the
    // topmost result becomes the current layer. Positions are looked up again for each layer,
    // because every insertion shifts the indices above it.
    for (int n = list.GetSize() - 1; n >= 0; --n) {
      QVLayer *l = list[n];
      const uint32_t kind = l->GetLayerType();
      UCString name = l->GetName();
      double resolution = base;
      int bits = 2;
      if (kind == QVKIND_TEMPLATE || kind == QVKIND_FRAME_FOLDER || kind == QVKIND_FRAME_LINE) {
        resolution = l->GetResolution();
        // A source of 16 bits is converted at 32; other depths are taken over, so 8 stays 8.
        bits = l->GetBitCount() == 16 ? 32 : l->GetBitCount();
      } else if (kind == QVKIND_VECTOR_V4) {
        bits = l->GetBitCount();
      }
      std::unique_ptr<QVLayer> made;
      // A frame folder is drawn with everything in its tree into one raster layer instead of being
      // converted alone.
      if (kind == QVKIND_FRAME_FOLDER) {
        made.reset(QVLayer::CreateLayer(QVKIND_RASTER_V3, 1, t.page, 0));
        auto *bitmap = dynamic_cast<QVBitmapLayer *>(made.get());
        if (!bitmap) throw UCException(8, 0);
        QVLayerPtrArray tree;
        layers.GetLowerIndentLayer(l, 1, tree);
        MergeLayersToBitmap(bitmap, tree, bits, resolution, name, 0, 1, 1);
      } else if (kind == QVKIND_RULER && !l->IsRulerInLayer()) {
        CWChangeRulerDlg dialog(l);
        if (dialog.DoModal(ucwGetMainWnd()) != IDOK) {
          // Cancelling sets the outer result but leaves the body with COMMAND_DONE, so no error is
          // shown, the remaining layers are skipped, and what was already converted stays.
          result = COMMAND_FAILED;
          return COMMAND_DONE;
        }
        {
          // The block ends right after the conversion so that the rulers get their drawing modes
          // back before the layer is hidden or recorded for undo.
          RulerFlagsReset reset{l, {}};
          reset.Draw(dialog.drawLine, dialog.drawFill);
          made.reset(ConvertLayerToKind(l, QVKIND_RASTER_V3, 0, bits, resolution, 0, name, nullptr, nullptr));
        }
        keep = dialog.leaveLayer;
      } else {
        made.reset(ConvertLayerToKind(l, QVKIND_RASTER_V3, 0, bits, resolution, 0, name, nullptr, nullptr));
      }
      // ConvertLayerToKind reports failure with null. The last error, cleared before the loop,
      // supplies the code, and 8 stands in when there is none.
      if (!made) throw UCException(ulGetLastError() ? static_cast<int>(ulGetLastError()) : 8, 0);

      // A ruler-in layer belongs to the layer holding it, so its raster result goes above that
      // holder and takes the holder's indent.
      QVLayer *above = l;
      if (l->IsRulerInLayer())
        if (QVLayer *holder = layers.GetUpperIndentLayer(l)) above = holder;
      made->SetPaletteIndent(above->GetPaletteIndent());
      const int at = t.page->InsertLayer(made.get(), layers.GetIndex(above) + 1, 0);
      // This name hides the status variable result until the end of the loop body. The page holds
      // the layer from here on, so a failure to record it must delete it from the page by hand.
      QVLayer *result = made.release();
      try {
        AddUndoItem(group.get(), [&] { return CDoItemRestoreLayer::CreateAdded(t.handler, result, nullptr); });
      } catch (...) {
        t.page->DeleteLayer(result, 1);
        throw;
      }
      lastResult = result;
      if (QVLayer *lower = result->CreateLowerRuler(QVKIND_RULER)) {
        // The lower ruler goes in at the index the raster layer had, which pushes that layer up by
        // one and leaves the ruler directly below it. It needs its own undo item.
        t.page->InsertLayer(lower, at, 0);
        try {
          AddUndoItem(group.get(), [&] { return CDoItemRestoreLayer::CreateAdded(t.handler, lower, nullptr); });
        } catch (...) {
          t.page->DeleteLayer(lower, 1);
          throw;
        }
      }
      if (keep) {
        // The order matters: the state before, the change, then the state after. Hiding the layer
        // inside the callback keeps the change and its undo item together.
        AddUndoItem(group.get(), [&] {
          auto *visible = new CDoItemVisible(t.handler);
          visible->KeepBefore(l);
          l->SetVisibility(0);
          visible->KeepAfter(l);
          return visible;
        });
      } else {
        QVLayerPtrArray tree;
        // Deleting a frame folder takes its whole tree, since the raster layer already shows all
        // of it; any other kind removes just the layer itself.
        if (kind == QVKIND_FRAME_FOLDER)
          layers.GetLowerIndentLayer(l, 1, tree);
        else
          tree.Add(l);
        for (int i = tree.GetSize() - 1; i >= 0; --i) {
          AddUndoItem(group.get(), [&] { return CDoItemRestoreLayer::CreateDeleted(t.handler, tree[i], nullptr); });
          t.page->DeleteLayer(tree[i], 0);
        }
      }
    }
    return COMMAND_DONE;
  });
  // Whatever was converted before a failure or a cancel stays undoable as one step.
  AddToHistory(t.handler, group);
  // An exception overrides the status here; after a cancelled ruler dialog, result already holds
  // the failure.
  if (failed != COMMAND_DONE) result = COMMAND_FAILED;
  // After a failure the last result may no longer be in the page, so it is looked up before it
  // becomes the current layer.
  if (lastResult && layers.IsContainLayer(lastResult)) {
    layers.SetCurrentLayer(lastResult, 0, 0);
    t.handler->BackupLayer(lastResult, 1);
  }
  t.handler->UpdateAllViews(0, PAGEVIEW_UPDATE_ALL, nullptr);
  // A run that was cancelled or failed partway is not recorded, although its finished part can be
  // undone. If the question was never asked, answer is recorded with its initial value 2.
  if (result == COMMAND_DONE && Recording(context)) {
    auto *record = new CCommandLayerRasterizeData;
    record->answer = answer;
    context->table->RecordStep(id, record);
  }
  return result;
}
