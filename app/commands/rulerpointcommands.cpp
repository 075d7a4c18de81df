// Point deletion and the two alignments of the Ruler menu.
#include <memory>

#include "app/commands/rulercommands.h"
#include "app/history/doitem.h"
#include "app/history/doitemruler.h"
#include "app/history/doitemsetting.h"
#include "app/history/domanager.h"
#include "app/view/pageeditview.h"
#include "app/windows/pagedochandler.h"
#include "common/base/ucalert.h"
#include "common/base/ucexception.h"
#include "common/window/uccursor.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvguidelayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/qvrulerops.h"
#include "core/frames/qvruler.h"
#include "core/frames/qvrulerfunction.h"
#include "core/frames/qvrulerguide.h"
#include "core/frames/qvrulervanish.h"
#include "core/layers/qvrulerlayer.h"

namespace {

constexpr unsigned kNothingToDeleteAlert = 0x808001AAu;
constexpr int kDeletePointName = 5311, kAlignHorzName = 5315, kAlignVertName = 5316;
// The two update bits can be combined: 0x10000 | 0x20000 gives the 0x30000 of kUpdateBoth.
constexpr int kUpdateLayers = 0x10000, kUpdateContent = 0x20000, kUpdateBoth = 0x30000;

void alert(unsigned id) {
  UCAlert a;
  a.SetAlertID(id, 0);
  a.doAlert(nullptr);
}

// Both halves must hold: the layer is of a kind that carries rulers, and IsRulerFunction() answers
// non-zero. The ruler kind is compared with the layer's class, the frame folder with its type.
int rulerCarrying(const QVLayer *l) {
  return (l->GetLayerClass() == QVKIND_RULER || l->GetLayerType() == QVKIND_FRAME_FOLDER) && l->IsRulerFunction();
}

// The type is compared before the cast, so layers of other kinds give null at once. Callers rely
// on that null to fall through their else-if chains.
QVGuideLayer *asGuide(QVLayer *l) {
  return l->GetLayerType() == QVKIND_GUIDE ? dynamic_cast<QVGuideLayer *>(l) : nullptr;
}

// Built afresh on each call from the layer that is current at that moment. p.page is dereferenced
// unchecked, so callers test it first.
QVLayerPtrArray targets(const RULERPAGE &p) {
  QVLayerPtrArray out;
  QVLayerArray *layers = p.page->GetLayerArray();
  layers->GetTargetRulerLayer(out, layers->GetCurrentLayer());
  return out;
}

// The routine behind both the state and the execution: -1 when the state is disabled, else the answer.
int deletePoints(const RULERPAGE &p, bool execute) {
  if (!p.page) return -1;
  QVLayerPtrArray list = targets(p);
  QVLayerPtrArray guides;
  // The page's guide layers are appended after the ruler targets, so selected guides are deleted
  // along with ruler points, whichever layer is current.
  p.page->GetLayerArray()->GetTypeLayer(guides, QVKIND_GUIDE);
  for (int i = 0; i < guides.GetSize(); ++i) list.Add(guides[i]);
  bool enabled = false;
  // The search stops at the first visible layer with something selected. Locked layers count here,
  // unlike in the later passes: a visible but locked layer with a selected point keeps the menu
  // item enabled, and executing then ends in the alert.
  for (int i = 0; i < list.GetSize() && !enabled; ++i) {
    QVLayer *l = list[i];
    if (l->IsVisibility() != 1) continue;
    if (QVRulerFunction *rulers = rulerCarrying(l) ? RulersOf(l) : nullptr)
      enabled = rulers->GetSelectedVertexCount(1, 1) > 0 || rulers->IsExistAllSelectedBoundHandle();
    else if (QVGuideLayer *g = asGuide(l))
      enabled = g->GetSelectedGuideCount() > 0;
  }
  if (!enabled) return -1;
  if (!execute) return COMMAND_DONE;
  // Stricter than the enabling test above: the layer must be visible and also not essentially
  // locked. The candidate search and the deletion share this rule, so they agree on which layers
  // may change.
  auto usable = [](QVLayer *l) { return l->IsVisibility() == 1 && !l->IsEssentialLocked(); };
  bool candidate = false;
  for (int i = 0; i < list.GetSize() && !candidate; ++i) {
    QVLayer *l = list[i];
    if (!usable(l)) continue;
    if (QVRulerFunction *rulers = rulerCarrying(l) ? RulersOf(l) : nullptr)
      candidate = rulers->CanDeleteRulerPoint() == 1;
    else if (QVGuideLayer *g = asGuide(l))
      candidate = g->GetSelectedGuideCount() > 0;
  }
  // Nothing has been touched yet, so there is no history item. The answer is still COMMAND_DONE,
  // which makes the caller record a step as after a real deletion.
  if (!candidate) {
    alert(kNothingToDeleteAlert);
    return COMMAND_DONE;
  }
  // The unique_ptr owns the group and the children added to it until release() hands it to the
  // history, so an exception on the way frees it.
  auto group = std::make_unique<CDoItemMulti>(p.handler);
  group->SetNameById(kDeletePointName);
  bool failed = false, changed = false;
  for (int i = 0; i < list.GetSize(); ++i) {
    QVLayer *l = list[i];
    if (!usable(l)) continue;
    CDoItem *record = nullptr;
    if (QVRulerFunction *rulers = rulerCarrying(l) ? RulersOf(l) : nullptr) {
      // The record is created while the points still exist. Made after the deletion, it could not
      // see the state that undo has to bring back.
      record = new CDoItemRuler(p.handler, l);
      // A refusal by one layer does not end the loop. Its record is kept, the remaining layers are
      // handled, and one alert follows after the views are updated, however many layers refused.
      if (rulers->DeleteRulerPoint(p.view) == 0) failed = true;
    } else if (QVGuideLayer *g = asGuide(l)) {
      record = new CDoItemGuide(p.handler, g);
      g->DeleteGuide();
    } else {
      continue;
    }
    l->PushModify();
    group->AddChild(record);
    changed = true;
  }
  p.handler->GetDoManager()->AddItem(group.release());
  p.handler->UpdateAllViews(0, changed ? kUpdateContent : kUpdateLayers, nullptr);
  if (failed) alert(kNothingToDeleteAlert);
  return COMMAND_DONE;
}

// Tries three sources in turn: selected ruler lines on usable target layers, selected parts of
// vanishing point rulers, then the presence of a parallel or symmetry ruler. The first hit answers
// 1. p.page must not be null.
int alignEnabled(const RULERPAGE &p, bool horizontal) {
  QVLayerPtrArray list = targets(p);
  for (int i = 0; i < list.GetSize(); ++i) {
    QVLayer *l = list[i];
    if (l->IsVisibility() == 1 && !l->IsEssentialLocked() && l->IsRulerFunction() && RulersOf(l) &&
        RulersOf(l)->GetSelectedLineCount() > 0)
      return 1;
  }
  QVLayerArray *layers = p.page->GetLayerArray();
  UCTArray<QVRulerObject *> vanishRulers;
  layers->GetRulerObject(vanishRulers, QVRulerVanishV3::kType, 0, 0);
  for (int r = 0; r < vanishRulers.GetSize(); ++r) {
    QVVANISHPOINTINFO points[3];
    for (int i = 0; i < 3; ++i) QVRulerOps::GetVanishPointInfo(vanishRulers[r], points[i], i);
    // This test is for the horizontal command alone. With points 1 and 2 selected, neither of type
    // 1 and no guide selected, horizontal is enabled here while vertical goes on searching.
    if (horizontal && points[1].selected && points[2].selected) return 1;
    for (const QVVANISHPOINTINFO &v : points)
      if ((v.type == 1 && v.selected) || v.guideFirstSelected) return 1;
  }
  return layers->GetRulerObject(QVRulerParallelV3::kType, 0, 0, 0, 0) ||
         layers->GetRulerObject(QVRulerSymmetry::kType, 0, 0, 0, 0);
}

int align(const RULERPAGE &p, bool horizontal, bool execute) {
  // The page is tested first because alignEnabled dereferences it. The -1 becomes a disabled state
  // or a failed execution in guarded.
  if (!p.page || !alignEnabled(p, horizontal)) return -1;
  if (!execute) return COMMAND_DONE;
  auto group = std::make_unique<CDoItemMulti>(p.handler);
  group->SetNameById(horizontal ? kAlignHorzName : kAlignVertName);
  bool full = false;
  QVLayerPtrArray list = targets(p);
  for (int i = 0; i < list.GetSize(); ++i) {
    QVLayer *l = list[i];
    QVRulerFunction *rulers = l->IsRulerFunction() ? RulersOf(l) : nullptr;
    if (l->IsVisibility() != 1 || l->IsEssentialLocked() || !rulers) continue;
    // The record is made before the alignment. If the layer answers anything but 1, the continue
    // destroys it, so the group holds just the layers that were aligned.
    auto record = std::make_unique<CDoItemRuler>(p.handler, l);
    const int aligned = horizontal ? rulers->HorzRulerLine(p.view) : rulers->VertRulerLine(p.view);
    if (aligned != 1) continue;
    l->PushModify();
    // One layer answering 1 is enough to widen the final view update from layers to layers and
    // content.
    if (RefreshRulers(l) == 1) full = true;
    group->AddChild(record.release());
  }
  // An empty vertical alignment leaves no step; the horizontal one keeps it.
  if (horizontal || group->GetChildCount() > 0) p.handler->GetDoManager()->AddItem(group.release());
  p.handler->UpdateAllViews(0, full ? kUpdateBoth : kUpdateLayers, nullptr);
  return COMMAND_DONE;
}

// Errors end the routine with their alert: the state disabled, the execution failed.
template <class Routine>
int guarded(Routine routine, bool execute) {
  int answer = -1;
  try {
    answer = routine();
  } catch (const UCException &e) {
    // An error code of 0 ends the routine silently; other codes show their alert first. Exceptions
    // of types other than UCException pass through to the caller.
    UCException shown(e);
    if (shown.GetErrorCode() != 0) shown.doAlert(nullptr);
    answer = -1;
  }
  // Routines answer with one convention, negative for no, and it is translated here. A -1 from
  // deletePoints becomes COMMAND_FAILED when executing and APPCMD_DISABLED when asked for the
  // state, while COMMAND_DONE becomes APPCMD_ENABLED in the latter case.
  if (execute) return answer < 0 ? int32_t{COMMAND_FAILED} : answer;
  return answer < 0 ? int32_t{APPCMD_DISABLED} : int32_t{APPCMD_ENABLED};
}

}  // namespace

CCommandRulerDeletePoint::CCommandRulerDeletePoint(int32_t i) : CCommandBase(i) { commandCode = 613; }

int32_t CCommandRulerDeletePoint::GetState(const COMMAND_CONTEXT *context) {
  RULERPAGE p(context);
  return guarded([&] { return deletePoints(p, false); }, false);
}

int32_t CCommandRulerDeletePoint::Execute(const COMMAND_CONTEXT *context) {
  RULERPAGE p(context);
  const int answer = guarded([&] { return deletePoints(p, true); }, true);
  // A failed run leaves no step, but the run that ended in the nothing-to-delete alert also
  // answers COMMAND_DONE and is recorded.
  if (answer == COMMAND_DONE) RecordStep(context, nullptr);
  return answer;
}

CCommandRulerVertical::CCommandRulerVertical(int32_t i) : CCommandBase(i) { commandCode = 607; }

int32_t CCommandRulerVertical::GetState(const COMMAND_CONTEXT *context) {
  RULERPAGE p(context);
  return guarded([&] { return align(p, false, false); }, false);
}

int32_t CCommandRulerVertical::Execute(const COMMAND_CONTEXT *context) {
  RULERPAGE p(context);
  // The cursor object lives until the function returns, so it spans the alignment and the
  // recording of the step.
  UCWaitCursor wait;
  const int answer = guarded([&] { return align(p, false, true); }, true);
  if (answer == COMMAND_DONE) RecordStep(context, nullptr);
  return answer;
}

CCommandRulerHorizonal::CCommandRulerHorizonal(int32_t i) : CCommandBase(i) { commandCode = 606; }

int32_t CCommandRulerHorizonal::GetState(const COMMAND_CONTEXT *context) {
  RULERPAGE p(context);
  // The first flag picks horizontal, the second execution. With false for the second, align
  // returns before it creates a group or touches a layer.
  return guarded([&] { return align(p, true, false); }, false);
}

int32_t CCommandRulerHorizonal::Execute(const COMMAND_CONTEXT *context) {
  RULERPAGE p(context);
  UCWaitCursor wait;
  const int answer = guarded([&] { return align(p, true, true); }, true);
  if (answer == COMMAND_DONE) RecordStep(context, nullptr);
  return answer;
}
