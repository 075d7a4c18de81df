// Ruler cut, copy and paste through the ruler clipboard, and the selection from closed rulers.
#include <memory>

#include "app/commands/clipboard.h"
#include "app/commands/rulercommands.h"
#include "app/history/doitem.h"
#include "app/history/doitemruler.h"
#include "app/history/doitemselectarea.h"
#include "app/history/domanager.h"
#include "app/view/pageeditview.h"
#include "app/view/selectarea.h"
#include "app/windows/pagedochandler.h"
#include "common/base/ucexception.h"
#include "common/image/ucvoffscreen.h"
#include "common/vmem/ucvirtualmemory.h"
#include "common/window/uccursor.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "core/frames/qvruler.h"
#include "core/frames/qvrulerfunction.h"
#include "core/layers/qvrulerlayer.h"
#include "core/layers/qvrulerops.h"

namespace {

constexpr int kCutName = 5326, kPasteName = 5328, kSelectName = 5338;
constexpr int kUpdateLayers = 0x10000, kUpdateBoth = 0x30000;
constexpr int kAllButPalettes = 254;

// The editable ruler layers of the current layer, balloons left out.
QVLayerPtrArray rulerTargets(const RULERPAGE &p) {
  QVLayerPtrArray all, out;
  QVLayerArray *layers = p.page->GetLayerArray();
  layers->GetTargetRulerLayer(all, layers->GetCurrentLayer());
  for (int i = 0; i < all.GetSize(); ++i)
    if (all[i]->IsRulerFunction() && all[i]->GetLayerType() != QVKIND_TEXT_FRAME_V4) out.Add(all[i]);
  return out;
}

// Offscreens are released through their own static function, not with delete. With this deleter an
// exception during the fill still frees the large image.
struct ImageDeleter {
  void operator()(UCVOffscreen *image) const {
    if (image) UCVOffscreen::DeleteOffscreen(image);
  }
};

// Where pasted rulers go: the current layer, or the ruler layer just under a current bitmap folder; null
// when neither takes rulers. The state asks a little less of the layer than the paste itself.
QVLayer *pasteTarget(QVPageDocument *page, bool forState) {
  QVLayerArray *layers = page->GetLayerArray();
  QVLayer *l = layers->GetCurrentLayer();
  if (!l) return nullptr;
  // The state decides a current ruler layer here, on its essential flags alone. The paste passes
  // this branch and is judged by the last line, which asks for IsVisibility and IsLocked instead.
  if (forState && l->IsRulerFunction()) {
    const bool ok = l->IsEssentialVisibility() == 1 && !l->IsEssentialLocked() &&
                    l->GetLayerType() != QVKIND_FRAME_FOLDER && l->GetLayerType() != QVKIND_TEXT_FRAME_V4;
    return ok ? l : nullptr;
  }
  if (l->GetLayerClass() != QVKIND_RULER && l->IsBitmapFolderLayer()) {
    QVLayerPtrArray members;
    layers->GetLowerIndentLayer(l, 0, members);
    QVLayer *under = members.GetSize() > 0 ? members[0] : nullptr;
    if (forState)
      return under && under->IsRulerFunction() && under->IsEssentialVisibility() == 1 && !under->IsEssentialLocked()
                 ? under
                 : nullptr;
    // If the layer under the folder does not qualify, l stays the folder and the final test judges
    // the folder itself.
    if (under && under->GetLayerClass() == QVKIND_RULER && under->IsVisibility() == 1 && !under->IsLocked())
      l = under;
  }
  if (forState) return nullptr;
  return l->IsRulerFunction() && l->IsVisibility() == 1 && !l->IsLocked() ? l : nullptr;
}

}  // namespace

CCommandRulerCut::CCommandRulerCut(int32_t i) : CCommandBase(i) { commandCode = 626; }

// Searched from the end of the list, the first visible, unlocked layer with a selected ruler
// decides alone: if it is a frame folder the cut is disabled, even when a layer further on could
// be cut.
int32_t CCommandRulerCut::GetState(const COMMAND_CONTEXT *context) {
  RULERPAGE p(context);
  if (!p.page) return APPCMD_DISABLED;
  QVLayerPtrArray list = rulerTargets(p);
  for (int i = list.GetSize() - 1; i >= 0; --i) {
    QVLayer *l = list[i];
    if (!l->IsEssentialVisibility() || l->IsEssentialLocked() == 1) continue;
    if (QVRulerOps::GetSelectedRulerCount(l) > 0)
      return l->GetLayerType() == QVKIND_FRAME_FOLDER ? APPCMD_DISABLED : APPCMD_ENABLED;
  }
  return APPCMD_DISABLED;
}

int32_t CCommandRulerCut::Execute(const COMMAND_CONTEXT *context) {
  RULERPAGE p(context);
  if (!p.page) return COMMAND_FAILED;
  UCWaitCursor wait;
  CRulerClipboard *clip = CRulerClipboard::GetInstance();
  bool added = false;
  try {
    clip->Clear();
    auto group = std::make_unique<CDoItemMulti>(p.handler);
    group->SetNameById(kCutName);
    QVLayerPtrArray list = rulerTargets(p);
    for (int i = list.GetSize() - 1; i >= 0; --i) {
      QVLayer *l = list[i];
      if (QVRulerOps::GetSelectedRulerCount(l) == 0) continue;
      // Made before the first deletion, because undo has to bring back the rulers as they were at
      // this point.
      auto record = std::make_unique<CDoItemRuler>(p.handler, l);
      bool lost = false;
      // Running from the last index down keeps the indexes still to come valid while rulers are
      // being removed.
      for (int r = QVRulerOps::GetRulerCount(l) - 1; r >= 0; --r) {
        QVRulerObject *ruler = QVRulerOps::GetRulerObject(l, r);
        if (!ruler || !ruler->IsSelected()) continue;
        clip->Add(QVRulerOps::Clone(ruler));
        if (QVRulerOps::DeleteRulerObject(l, ruler)) lost = true;
      }
      // No ruler was removed, so the record is freed here and the layer stays out of the step.
      if (!lost) continue;
      l->PushModify();
      RefreshRulers(l);
      group->AddChild(record.release());
    }
    // A group without children would be an undo step that does nothing, so it never reaches the
    // history.
    if (group->GetChildCount() > 0) {
      p.handler->GetDoManager()->AddItem(group.release());
      added = true;
    }
  } catch (const UCException &) {
    // What reached the clipboard stays there.
  }
  p.handler->UpdateAllViews(kAllButPalettes, kUpdateBoth, nullptr);
  if (!added) return COMMAND_FAILED;
  RecordStep(context, nullptr);
  return COMMAND_DONE;
}

CCommandRulerCopy::CCommandRulerCopy(int32_t i) : CCommandBase(i) { commandCode = 627; }

int32_t CCommandRulerCopy::GetState(const COMMAND_CONTEXT *context) {
  RULERPAGE p(context);
  if (!p.page) return APPCMD_DISABLED;
  QVLayerPtrArray list = rulerTargets(p);
  for (int i = 0; i < list.GetSize(); ++i)
    if (QVRulerOps::GetSelectedRulerCount(list[i]) > 0) return APPCMD_ENABLED;
  return APPCMD_DISABLED;
}

// Walks layers and rulers backwards exactly as the cut does, so both fill the clipboard in the
// same order. With rulers 1 and 2 selected in the first layer and 4 in the second, it ends up
// holding 4, 2, 1.
int32_t CCommandRulerCopy::Execute(const COMMAND_CONTEXT *context) {
  RULERPAGE p(context);
  if (!p.page) return COMMAND_FAILED;
  UCWaitCursor wait;
  CRulerClipboard *clip = CRulerClipboard::GetInstance();
  try {
    // The old contents go first, so a copy that finds no selected ruler leaves the clipboard
    // empty.
    clip->Clear();
    QVLayerPtrArray list = rulerTargets(p);
    for (int i = list.GetSize() - 1; i >= 0; --i)
      for (int r = QVRulerOps::GetRulerCount(list[i]) - 1; r >= 0; --r) {
        QVRulerObject *ruler = QVRulerOps::GetRulerObject(list[i], r);
        if (ruler && ruler->IsSelected()) clip->Add(QVRulerOps::Clone(ruler));
      }
  } catch (const UCException &) {
    return COMMAND_FAILED;
  }
  RecordStep(context, nullptr);
  return COMMAND_DONE;
}

CCommandRulerPaste::CCommandRulerPaste(int32_t i) : CCommandBase(i) { commandCode = 628; }

int32_t CCommandRulerPaste::GetState(const COMMAND_CONTEXT *context) {
  RULERPAGE p(context);
  if (!p.page || !CRulerClipboard::GetInstance()->HasData()) return APPCMD_DISABLED;
  return pasteTarget(p.page, true) ? APPCMD_ENABLED : APPCMD_DISABLED;
}

int32_t CCommandRulerPaste::Execute(const COMMAND_CONTEXT *context) {
  RULERPAGE p(context);
  CRulerClipboard *clip = CRulerClipboard::GetInstance();
  if (!p.page || !clip->HasData()) return COMMAND_FAILED;
  UCWaitCursor wait;
  QVLayer *target = pasteTarget(p.page, false);
  if (!target) return COMMAND_FAILED;
  // Has to exist before rulers are added: IsChanged below tells whether the layer differs from
  // what the record started with.
  auto record = std::make_unique<CDoItemRuler>(p.handler, target);
  record->SetNameById(kPasteName);
  const uint32_t kind = target->GetLayerType();
  for (int i = 0; i < clip->GetCount(); ++i) {
    const auto *held = dynamic_cast<const QVRulerObject *>(clip->GetRuler(i));
    // A frame-line layer holds panels only: open rulers stay behind.
    if (kind == QVKIND_RULER || (kind == QVKIND_FRAME_LINE && held && held->IsClosed())) {
      // The layer gets a clone, so the clipboard keeps its own rulers and can be pasted again.
      QVRulerObject *copy = QVRulerOps::Clone(held);
      QVRulerOps::AddRulerObject(target, copy);
    }
  }
  target->PushModify();
  RefreshRulers(target);
  // With only open rulers on the clipboard a frame-line layer takes none of them; the command then
  // fails and the history stays as it was.
  if (!record->IsChanged()) return COMMAND_FAILED;
  p.handler->GetDoManager()->AddItem(record.release());
  p.handler->UpdateAllViews(kAllButPalettes, kUpdateBoth, nullptr);
  RecordStep(context, nullptr);
  return COMMAND_DONE;
}

CCommandRulerSelectArea::CCommandRulerSelectArea(int32_t i) : CCommandBase(i) { commandCode = 643; }

// One closed selected ruler is enough to enable the command. With nothing selected, any closed
// ruler will do; with only open rulers selected it is disabled, even if closed ones lie beside
// them.
int32_t CCommandRulerSelectArea::GetState(const COMMAND_CONTEXT *context) {
  RULERPAGE p(context);
  if (!p.page) return APPCMD_DISABLED;
  QVLayerPtrArray list = rulerTargets(p);
  bool selected = false, closed = false;
  for (int i = list.GetSize() - 1; i >= 0; --i)
    for (int r = 0; r < QVRulerOps::GetRulerCount(list[i]); ++r) {
      QVRulerObject *ruler = QVRulerOps::GetRulerObject(list[i], r);
      if (!ruler) continue;
      const int isClosed = ruler->IsClosed();
      if (ruler->IsSelected()) {
        if (isClosed) return APPCMD_ENABLED;
        selected = true;
      }
      if (isClosed) closed = true;
    }
  return !selected && closed ? APPCMD_ENABLED : APPCMD_DISABLED;
}

// Fills the closed rulers into an oversized 8-bit image, shrinks that into a new mask layer and
// puts it in place of the old selection, with the areas before and after saved in one history
// step.
int32_t CCommandRulerSelectArea::Execute(const COMMAND_CONTEXT *context) {
  RULERPAGE p(context);
  if (!p.page || !p.handler) return COMMAND_FAILED;
  CSelectArea *area = p.handler->GetSelectArea();
  if (!area) return COMMAND_FAILED;
  UCWaitCursor wait;
  const QVPageInfo *info = p.page->GetPageInfo();
  const int width = info->GetWidthAsPixel(), height = info->GetHeightAsPixel();
  const double resolution = info->GetBaseResolution();
  QVLayer *oldMask = area->GetLayer(0);
  // Taken now because DeleteLayers below removes the old mask, while the offset is still needed
  // for the rectangle saved at the end.
  const UCPoint offset = oldMask ? oldMask->GetRealOffset() : UCPoint();
  std::unique_ptr<UCVOffscreen, ImageDeleter> large(UCVOffscreen::CreateOffscreen(8));
  std::unique_ptr<QVLayer> made;
  std::unique_ptr<CDoItemSelectArea> record;
  try {
    // The resolution grows with the size, so a ruler covers the same share of this image as of the
    // page: 300 by 200 pixels at 600 become 1200 by 800 at 2400.
    large->Create(ucGetVirtualMemory(), width * 4, height * 4, resolution * 4);
    QVLayerPtrArray list = rulerTargets(p);
    // Settled over all layers before filling starts, so a single selected ruler also shuts out the
    // unselected rulers of the other layers.
    int selectedOnly = 0;
    for (int i = 0; i < list.GetSize(); ++i)
      if (QVRulerOps::GetSelectedRulerCount(list[i]) > 0) selectedOnly = 1;
    // Does the filling for a layer whose object is not a QVRulerFunction itself, where the cast
    // below gives null.
    const QVRulerFunction plain;
    for (int i = list.GetSize() - 1; i >= 0; --i) {
      const auto *mixin = dynamic_cast<const QVRulerFunction *>(list[i]);
      for (int r = 0; r < QVRulerOps::GetRulerCount(list[i]); ++r) {
        QVRulerObject *ruler = QVRulerOps::GetRulerObject(list[i], r);
        if (ruler && ruler->IsClosed() && (!selectedOnly || ruler->IsSelected()))
          (mixin ? *mixin : plain).FillRulerObject(p.page, ruler, large.get(), UCPoint(0, 0), 0,
                                                   UCVOffscreen::ccrSelect32Bit);
      }
    }
    record = std::make_unique<CDoItemSelectArea>(p.handler);
    record->SetNameById(kSelectName);
    // Begin and the old rectangle must come before DeleteLayers; afterwards the former selection
    // is gone and could not be saved.
    record->Begin(area);
    UCRect before;
    area->GetRect(before, 0);
    record->SaveArea(before);
    area->DeleteLayers();
    area->CreateMaskLayers(8);
    made.reset(QVLayer::CreateLayer(QVKIND_SELECT_AREA, 3, p.page, 0));
    made->Create(width, height, 8, resolution, UCString(""));
    // Four samples each way make the soft edge.
    made->GetOffscreenImage()->ChangeResolutionQuarterAll(large.get());
  } catch (const UCException &) {
    return COMMAND_FAILED;
  }
  // This image has sixteen times the page's pixels and is no longer needed once the mask is made.
  large.reset();
  delete area->GetLayer(0);
  area->SetLayer(made.release(), 0);
  area->OnMaskChanged(nullptr);
  UCRect after;
  area->GetRect(after, 0);
  // Moves the new rectangle back by the former mask's offset: with an offset of (10, 5), one
  // starting at (30, 30) is saved as starting at (20, 25).
  after.OffsetRect(-offset.x, -offset.y);
  record->SaveArea(after);
  // End decides whether there is a step to keep; if not, the unique_ptr frees the record.
  if (record->End(area)) p.handler->GetDoManager()->AddItem(record.release());
  p.handler->SetViewsSelectionState(0);
  p.handler->UpdateAllViews(8, kUpdateLayers, nullptr);
  p.handler->UpdateViewsSelectionTimer();
  RecordStep(context, nullptr);
  return COMMAND_DONE;
}
