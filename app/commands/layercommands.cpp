/*
 * Runs commands on a page's layers, such as copying, deleting, locking, foldering and colouring,
 * and decides when they are available. GetState reads the selection and answers enabled, disabled
 * or checked; Execute looks up the page through Find and does the work. Copy, delete, lock,
 * reference, folder release and colorize gather undo items in one CDoItemMulti, hand it to the
 * history with commit, then refresh the views and call RecordStep. Type change, rasterize and the
 * two merges supply just their state here. Two free functions at the end give opacity and colour
 * changes an undo item.
 */
#include "app/commands/layercommands.h"


#include <memory>
#include <new>
#include <vector>

#include "app/commands/commandtable.h"
#include "app/commands/layerfolderdata.h"
#include "app/commands/layerrecords.h"
#include "app/fileio/filterplugin.h"
#include "app/palettes/palettes.h"
#include "app/shell/appcolorset.h"
#include "app/shell/apppreference.h"
#include "app/shell/baseapp.h"
#include "app/windows/palettewindow.h"
#include "app/commands/storycommands.h"
#include "app/dialogs/layerfolderdlg.h"
#include "app/history/doitem.h"
#include "app/history/doitembitmap.h"
#include "app/history/doitemlayer.h"
#include "app/history/doitemsetting.h"
#include "app/history/domanager.h"
#include "app/view/pageeditview.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/pagewindow.h"
#include "common/base/ucalert.h"
#include "common/base/ucexception.h"
#include "common/window/uccursor.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvbitmaplayer.h"
#include "core/plugins/qvfilter.h"
#include "core/layers/qvfolderlayer.h"
#include "core/layers/qvgrouplayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/qvunknownlayer.h"
#include "platform/ulw/ulerror.h"
#include "platform/ulw/ulmath.h"
#include "platform/ulw/ulmem.h"

namespace {

void alert(unsigned id) {
  UCAlert a;
  a.SetAlertID(id, 0);
  a.doAlert(StoryAlertOwner());
}

int replaying(const COMMAND_CONTEXT *context) { return context && context->table && context->table->IsReplaying(); }

void systemError(int code) {
  UCAlert a;
  a.SetAlertID(UC_ALERT_SYSTEM_ERROR, code);
  a.doAlert(StoryAlertOwner());
}

// The caller owns the group until commit. If an exception leaves the command earlier, the
// unique_ptr deletes the group and nothing reaches the history.
CDoItemMulti *newGroup(CPageDocHandler *handler, int32_t textId) {
  auto *group = new CDoItemMulti(handler);
  group->SetNameById(textId);
  return group;
}

// The group to the history when it holds anything, else gone: 1 when it was added.
int commit(CPageDocHandler *handler, std::unique_ptr<CDoItemMulti> &group) {
  if (!group || group->GetChildCount() == 0) {
    group.reset();
    return 0;
  }
  // Ownership passes to the history here, so the caller's pointer is null after commit whichever
  // way it went.
  handler->GetDoManager()->AddItem(group.release());
  return 1;
}

int essentiallyUsable(QVLayer *l) { return !l->IsEssentialLocked() && l->IsEssentialVisibility(); }

// The kind is tested first, so ActivateWindowOfFrameFolder is called for frame folders and no
// other layer. Lock leaves such a folder alone, while rasterize and merge are disabled by it.
int frameFolderInEdit(CPageDocHandler *handler, QVLayer *l) {
  return l->GetLayerType() == QVKIND_FRAME_FOLDER && handler->ActivateWindowOfFrameFolder(l, 0) >= 1;
}

int isOneOf(uint32_t kind, std::initializer_list<uint32_t> kinds) {
  for (uint32_t k : kinds)
    if (k == kind) return 1;
  return 0;
}

}  // namespace

// ---- shared

int CCommandLayerListBase::Find(const COMMAND_CONTEXT *context, Target &t) {
  // Each pointer is null when the one it comes from is null. The answer depends on the layer
  // array, so success also proves context, window, handler and page, which callers then use
  // unchecked. It does not prove the view: code that needs t.view has to test it.
  t.window = context ? context->pageWindow : nullptr;
  t.handler = t.window ? t.window->GetPageDocHandler() : nullptr;
  t.page = t.handler ? t.handler->GetPageDocument() : nullptr;
  t.layers = t.page ? t.page->GetLayerArray() : nullptr;
  t.view = t.window ? t.window->GetPageView() : nullptr;
  return t.layers != nullptr;
}

// Find runs first, so the handler is known to exist when its edit mode is read. Mode 1 makes the
// commands that use this for their state unavailable.
int CCommandLayerListBase::Guard(const COMMAND_CONTEXT *context, Target &t) {
  return Find(context, t) && t.handler->GetEditMode() != 1;
}

int CCommandLayerListBase::SelectedCount(const QVLayerArray &layers) {
  int n = 0;
  for (int i = 0; i < layers.GetCount(); ++i) n += layers.GetLayer(i)->IsSelected() ? 1 : 0;
  return n;
}

// ---- copy

CCommandLayerCopy::CCommandLayerCopy(int32_t id) : CCommandLayerListBase(id) { commandCode = 502; }

int32_t CCommandLayerCopy::GetState(const COMMAND_CONTEXT *context) {
  Target t;
  if (!Guard(context, t)) return APPCMD_DISABLED;
  for (int i = 0; i < t.layers->GetCount(); ++i) {
    QVLayer *l = t.layers->GetLayer(i);
    // One selected layer of these kinds is enough to disable the command, even if the others could
    // be copied.
    if (l->IsSelected() &&
        isOneOf(l->GetLayerType(), {QVKIND_TOMBOW, QVKIND_GRID, QVKIND_UNKNOWN, QVKIND_COLOR}))
      return APPCMD_DISABLED;
  }
  return APPCMD_ENABLED;
}

int32_t CCommandLayerCopy::Execute(const COMMAND_CONTEXT *context) {
  Target t;
  if (!Find(context, t)) return COMMAND_FAILED;
  UCWaitCursor wait;
  QVLayerArray &layers = *t.layers;
  QVLayerPtrArray collected;
  // Walks from the highest index down and collects the top layers of the selection. A layer with a
  // selected parent is passed over because copying the parent brings it along; collecting it too
  // would copy it twice.
  for (int i = layers.GetCount() - 1; i >= 0; --i) {
    QVLayer *l = layers.GetLayer(i);
    if (!l->IsSelected()) continue;
    QVLayerPtrArray parents;
    layers.GetUpperIndentLayer(l, parents);
    int parentSelected = 0;
    for (int p = 0; p < parents.GetSize(); ++p) parentSelected |= parents[p]->IsSelected() ? 1 : 0;
    if (parentSelected) continue;
    // Nothing has been inserted yet, so refusing here leaves the page as it was.
    if (l->GetLayerType() == QVKIND_TOMBOW || l->GetLayerType() == QVKIND_GRID) return COMMAND_FAILED;
    collected.Add(l);
  }

  // Twice what the copies take must be there, so that the page is not left half copied.
  uint64_t used = 0;
  for (int i = 0; i < collected.GetSize(); ++i) {
    // A folder's own figure is joined by those of the layers inside it, since they will be copied
    // as well.
    used += collected[i]->GetUsedMemory(0);
    if (collected[i]->IsFolderLayer()) {
      QVLayerPtrArray inside;
      layers.GetLowerIndentLayer(collected[i], 0, inside);
      for (int j = 0; j < inside.GetSize(); ++j) used += inside[j]->GetUsedMemory(0);
    }
  }
  if (used) {
    DWORD error = 0;
    // The block is a probe and is freed at once: for layers using 40 MB it asks for 80 MB. If that
    // fails, the exception leaves before the first copy is inserted. With a total of 0 the probe
    // is skipped.
    ULHANDLE probe = ulAlloc(static_cast<size_t>(used * 2), 0, &error);
    if (!probe) throw UCException(8, 0);
    ulFree(probe);
  }

  std::unique_ptr<CDoItemMulti> group(newGroup(t.handler, 5254));
  QVLayerPtrArray copies, sources, topCopies;
  // Inserts one copy at the given index and returns where it ended up. The copy and its source are
  // added to the two arrays together, so copies[k] was made from sources[k], the pairing handed to
  // CopyLayerFinish. The undo item is made after the insertion because it describes a layer that
  // was added.
  auto copyOne = [&](QVLayer *source, int at) -> int {
    QVLayer *copy = source->CopyLayer(1, t.page, 0, 1);
    if (!copy) throw std::bad_alloc();
    layers.Insert(copy, at);
    copies.Add(copy);
    sources.Add(source);
    // A special attribute of 1 stays with the source and is not carried over to the copy.
    if (copy->GetSpecialAttribute() == 1) copy->SetSpecialAttribute(0);
    group->AddChild(CDoItemRestoreLayer::CreateAdded(t.handler, copy, nullptr));
    return layers.GetIndex(copy);
  };
  for (int i = 0; i < collected.GetSize(); ++i) {
    QVLayer *source = collected[i];
    QVLayerPtrArray inside;
    if (source->IsFolderLayer()) layers.GetLowerIndentLayer(source, 0, inside);
    // The copy goes directly above its source. For a folder at index 5 the copy lands at 6; the
    // first child copy then takes 6 and pushes it to 7, and the second takes 6 and pushes both up,
    // so the new tree stays together above the old one.
    const int top = copyOne(source, layers.GetIndex(source) + 1);
    topCopies.Add(copies[copies.GetSize() - 1]);
    // Each child goes where the previous copy went, which leaves the copied tree in its order below
    // the folder copy.
    int at = top;
    for (int j = 0; j < inside.GetSize(); ++j) at = copyOne(inside[j], at);
  }
  QVFolderLayer::CopyLayerFinish(copies, sources);
  layers.RefreshLowerStatus();

  if (topCopies.GetSize()) {
    // The selection was collected from the top down, so the last entry is the lowest of the copied
    // layers; it becomes the current one.
    QVLayer *last = topCopies[topCopies.GetSize() - 1];
    layers.SetCurrentLayer(last, 0, 0);
    t.handler->BackupLayer(last, 1);
    for (int i = 0; i < topCopies.GetSize(); ++i) {
      topCopies[i]->Select(1);
      if (topCopies[i]->IsFolderLayer()) layers.RefreshLowerStatus(topCopies[i]);
    }
  }
  // With nothing selected the group is empty, commit drops it and the views are not redrawn, yet
  // the step still counts as done.
  if (commit(t.handler, group)) t.handler->UpdateAllViews(0, PAGEVIEW_UPDATE_ALL, nullptr);
  RecordStep(context, nullptr);
  return COMMAND_DONE;
}

// ---- delete

CCommandLayerDelete::CCommandLayerDelete(int32_t id, int32_t variant) : CCommandLayerListBase(id), variant(variant) {
  // The variant sets the command code and both defaults for asking: 0 asks in a direct run and in
  // replay, any other value asks in neither.
  commandCode = variant ? 557 : 503;
  askInReplay = variant ? 0 : 1;
}

int32_t CCommandLayerDelete::GetState(const COMMAND_CONTEXT *context) {
  Target t;
  return Guard(context, t) ? APPCMD_ENABLED : APPCMD_DISABLED;
}

int32_t CCommandLayerDelete::Execute(const COMMAND_CONTEXT *context) {
  Target t;
  if (!Find(context, t)) return COMMAND_FAILED;
  // A replayed step follows askInReplay and a direct run follows variant. The flag is inverted
  // because CanDeleteLayers is told when not to ask. A refusal from it returns before anything has
  // changed.
  const int replaying = context->table && context->table->IsReplaying();
  const int doNotAsk = replaying ? !askInReplay : variant;
  if (!t.handler->CanDeleteLayers(t.layers, doNotAsk)) return COMMAND_CANCELLED;
  UCWaitCursor wait;
  QVLayerArray &layers = *t.layers;
  std::unique_ptr<CDoItemMulti> group(newGroup(t.handler, 5255));
  QVLayerPtrArray collected;
  for (int i = layers.GetCount() - 1; i >= 0; --i) {
    QVLayer *l = layers.GetLayer(i);
    if (l->IsSelected()) {
      // DeleteSelectedLayers goes by the selection, so layers under a selected parent are selected
      // here as well. Collecting them gives each its own undo item; otherwise undo would bring
      // back a folder without its contents.
      collected.Add(l);
    } else if (layers.IsUpperSelected(l)) {
      l->Select(1);
      collected.Add(l);
    }
  }
  // These items have to be made while the layers still exist, so this loop must stay ahead of the
  // deletion.
  for (int i = 0; i < collected.GetSize(); ++i)
    group->AddChild(CDoItemRestoreLayer::CreateDeleted(t.handler, collected[i], nullptr));
  t.handler->DeleteSelectedLayers(t.layers, t.view);

  for (int i = layers.GetCount() - 1; i >= 0; --i) {
    QVLayer *l = layers.GetLayer(i);
    // Looks for bitmap folders that have the layerize-ruler setting at 1 and no layer left inside
    // after the deletion. The setting is cleared, with the old state saved first in the same
    // group, so one undo restores both the layers and the setting.
    if (!l->IsBitmapFolderLayer() || l->GetLayerizeRuler() != 1 || layers.GetLowerIndentLayer(l, 0) > 0) continue;
    group->AddChild(new CDoItemLayerProperty(t.handler, l));
    l->SetLayerizeRuler(0);
  }
  if (commit(t.handler, group)) t.handler->UpdateAllViews(0, PAGEVIEW_UPDATE_ALL, nullptr);
  RecordStep(context, nullptr);
  // When the view shows a target layer that is a frame group, that group is told that layers
  // inside it were deleted. The name group here means that layer and hides the undo group, which
  // commit has already emptied.
  if (t.view && t.view->IsTargetLayer()) {
    QVLayer *target = t.view->GetTargetLayer();
    if (auto *group = dynamic_cast<QVGroupLayer *>(target); group && target->GetLayerType() == QVKIND_FRAME_GROUP)
      group->SetInLayerDelete(1);
  }
  return COMMAND_DONE;
}

// ---- lock

CCommandLayerLock::CCommandLayerLock(int32_t id) : CCommandLayerListBase(id) { commandCode = 513; }

int32_t CCommandLayerLock::GetState(const COMMAND_CONTEXT *context) {
  Target t;
  if (!Guard(context, t)) return APPCMD_DISABLED;
  for (int i = 0; i < t.layers->GetCount(); ++i) {
    QVLayer *l = t.layers->GetLayer(i);
    // A single selected layer that cannot be locked disables the command for the whole selection.
    // The check mark, in contrast, depends on the current layer alone.
    if (l->IsSelected() && !l->CanLock()) return APPCMD_DISABLED;
  }
  QVLayer *current = t.layers->GetCurrentLayer();
  return current && current->CanLock() && current->IsLocked() ? APPCMD_CHECKED : APPCMD_ENABLED;
}

int32_t CCommandLayerLock::Execute(const COMMAND_CONTEXT *context) {
  Target t;
  if (!Find(context, t)) return COMMAND_FAILED;
  QVLayerArray &layers = *t.layers;
  QVLayer *current = layers.GetCurrentLayer();
  // The current layer decides the direction for the whole selection: if it is locked everything
  // selected is unlocked, otherwise everything is locked. Without a current layer the command
  // locks.
  const int lock = current ? !current->IsLocked() : 1;
  std::unique_ptr<CDoItemMulti> group(newGroup(t.handler, 5266));
  int leftAlone = 0;
  for (int i = 0; i < layers.GetCount(); ++i) {
    QVLayer *l = layers.GetLayer(i);
    if (!l->IsSelected()) continue;
    // A frame folder open for editing keeps its state. The loop just notes this, so the user sees
    // one alert at the end however many were skipped.
    if (frameFolderInEdit(t.handler, l)) {
      leftAlone = 1;
      continue;
    }
    // Both sides are 0 or 1 here. Layers already in the wanted state get no undo item, so a run
    // that changes nothing adds nothing to the history.
    if ((l->IsLocked() ? 1 : 0) == lock) continue;
    // The item keeps the layer's state from the moment it is made, so it must come before Lock.
    auto *item = new CDoItemLayerProperty(t.handler, l);
    l->Lock(lock);
    l->PushModify();
    group->AddChild(item);
  }
  t.handler->UpdateOtherViews(nullptr, 1);
  layers.RefreshLowerStatus();
  if (leftAlone) alert(QVALERT_LAYER_LOCK_EDITED_FOLDER);
  if (commit(t.handler, group)) t.handler->UpdateAllViews(2, 0, nullptr);
  RecordStep(context, nullptr);
  return COMMAND_DONE;
}

// ---- reference layers

namespace {
// GetState and Execute share this test, so the command is offered exactly when Execute will find a
// layer to work on.
int canBeReference(uint32_t kind) {
  return isOneOf(kind, {QVKIND_RASTER_V3, QVKIND_FOLDER, QVKIND_TEXT_FOLDER, QVKIND_VECTOR_V4, QVKIND_FRAME_FOLDER});
}
}  // namespace

CCommandLayerSetMainLine::CCommandLayerSetMainLine(int32_t id) : CCommandLayerListBase(id) { commandCode = 564; }

int32_t CCommandLayerSetMainLine::GetState(const COMMAND_CONTEXT *context) {
  Target t;
  if (!Find(context, t)) return APPCMD_DISABLED;
  for (int i = 0; i < t.layers->GetCount(); ++i) {
    QVLayer *l = t.layers->GetLayer(i);
    if (l->IsSelected() && canBeReference(l->GetLayerType())) return APPCMD_ENABLED;
  }
  return APPCMD_DISABLED;
}

int32_t CCommandLayerSetMainLine::Execute(const COMMAND_CONTEXT *context) {
  Target t;
  if (!Find(context, t)) return COMMAND_FAILED;
  QVLayerArray &layers = *t.layers;
  QVLayerPtrArray chosen, others;
  for (int i = 0; i < layers.GetCount(); ++i) {
    QVLayer *l = layers.GetLayer(i);
    // Selected layers of other kinds end up in neither list and keep their setting. The second
    // list takes unselected layers that are reference layers now, which may have to give that up.
    if (l->IsSelected() && canBeReference(l->GetLayerType()))
      chosen.Add(l);
    else if (!l->IsSelected() && l->IsReferLayer())
      others.Add(l);
  }
  if (!chosen.GetSize()) return COMMAND_FAILED;
  // Turns on if at least one chosen layer is not yet a reference layer. With three chosen and two
  // already set, on becomes 1, the third is set and the others are cleared. If all three are set,
  // on stays 0: they are cleared and the unselected layers are left alone.
  int on = 0;
  for (int i = 0; i < chosen.GetSize(); ++i) on |= chosen[i]->IsReferLayer() ? 0 : 1;
  std::unique_ptr<CDoItemMulti> group(newGroup(t.handler, 5249));
  auto set = [&](QVLayer *l, int value) {
    if ((l->IsReferLayer() ? 1 : 0) == value) return;
    auto *item = new CDoItemLayerAttribute(t.handler, l);
    l->SetReferLayer(value);
    l->PushModify();
    group->AddChild(item);
  };
  for (int i = 0; i < chosen.GetSize(); ++i) set(chosen[i], on);
  // Only the chosen layers stay reference layers.
  if (on)
    for (int i = 0; i < others.GetSize(); ++i) set(others[i], 0);
  // The result is not needed: at least one chosen layer differs from the new value, so the group
  // holds an item.
  commit(t.handler, group);
  t.handler->UpdateAllViews(PAGEUPDATE_NOT_FIRST | PAGEUPDATE_NOT_NAVIGATOR | PAGEUPDATE_NOT_PROPERTY, 0, nullptr);
  RecordStep(context, nullptr);
  return COMMAND_DONE;
}

// ---- the property palette

namespace {

CPropertyPalette *propertyPalette() {
  CBaseApp *app = GetApp();
  // Gives null when there is no application object, no such palette, or a palette of another type,
  // so callers make one test.
  return app ? dynamic_cast<CPropertyPalette *>(app->FindPalette(PALETTE_PROPERTY)) : nullptr;
}

int hasKind(const CPropertyPalette &palette, int32_t kind) {
  const UCTArray<int32_t> &kinds = palette.GetViewKinds();
  for (int i = 0; i < kinds.GetSize(); ++i)
    if (kinds[i] == kind) return 1;
  return 0;
}

// Shows the view when it is already on, else brings it up.
void openView(int32_t kind) {
  CPropertyPalette *palette = propertyPalette();
  if (!palette) return;
  if (palette->GetCurrentViewKind() != kind) {
    palette->SelectViewByKind(kind);
    return;
  }
  palette->Update(0, nullptr);
  palette->Show();
}

void runVanishingPoint() {
  if (CBaseApp *app = GetApp()) app->DispatchCommand(40700);
}

}  // namespace

CCommandLayerProperty::CCommandLayerProperty(int32_t id) : CCommandLayerListBase(id) { commandCode = 517; }

int32_t CCommandLayerProperty::GetState(const COMMAND_CONTEXT *context) {
  Target t;
  if (!Find(context, t) || t.layers->GetCount() == 0) return APPCMD_DISABLED;
  QVLayer *only = nullptr;
  // Exactly one selected layer is required. This also guarantees that the loop below sets only,
  // which is used without a null test.
  if (SelectedCount(*t.layers) != 1) return APPCMD_DISABLED;
  for (int i = 0; i < t.layers->GetCount(); ++i)
    if (t.layers->GetLayer(i)->IsSelected()) only = t.layers->GetLayer(i);
  return only->IsEssentialVisibility() ? APPCMD_ENABLED : APPCMD_DISABLED;
}

int32_t CCommandLayerProperty::Execute(const COMMAND_CONTEXT *context) {
  Target t;
  if (!Find(context, t) || !t.view) return COMMAND_FAILED;
  openView(0);
  RecordStep(context, nullptr);
  return COMMAND_DONE;
}

namespace {

// The current layer's filter plug-in runs again with its stored settings, where the Filter menu would
// run one.
int32_t RerunPlugIn(CPageView *view, QVLayer *current) {
  // The cast gives null for a missing layer as well as for one that is not a bitmap, so callers
  // can pass the current layer unchecked.
  auto *bitmap = dynamic_cast<QVBitmapLayer *>(current);
  if (!bitmap || !CanRunFilterPlugIn(view)) return COMMAND_FAILED;
  RunFilterPlugInOnCurrentLayer(bitmap->GetLPIModule(), view);
  return COMMAND_DONE;
}

}  // namespace

CCommandLayerSetting::CCommandLayerSetting(int32_t id) : CCommandLayerListBase(id) { commandCode = 515; }

int32_t CCommandLayerSetting::GetState(const COMMAND_CONTEXT *context) { return SettingState(context); }

int32_t CCommandLayerSetting::Execute(const COMMAND_CONTEXT *context) {
  Target t;
  if (!Find(context, t)) return COMMAND_FAILED;
  UCWaitCursor wait;
  QVLayer *l = t.layers->GetCurrentLayer();
  if (!l) return COMMAND_FAILED;
  // A layer without settings opens the first kind of view, and only if the preference asks for it.
  // This way out does not record a step.
  if (!l->IsUseSetting()) {
    CBaseApp *app = GetApp();
    CAppPreference *prefs = app ? app->GetPreferences() : nullptr;
    if (prefs && prefs->m_layerPaletteShowProperty) openView(0);
    return COMMAND_DONE;
  }
  if (l->GetLayerType() == QVKIND_FRAME_FOLDER) return COMMAND_DONE;
  if (l->IsEssentialLocked()) return COMMAND_FAILED;
  CPropertyPalette *palette = propertyPalette();
  const UCTArray<int32_t> *kinds = palette ? &palette->GetViewKinds() : nullptr;
  // With fewer than two view kinds in the palette no view is opened and no plug-in is run; the
  // step is just recorded.
  if (kinds && kinds->GetSize() >= 2) {
    int32_t kind = 0;
    // With exactly two kinds the second is taken whatever the layer is. With more, the layer's
    // type picks the view, and a layer that matches nothing keeps kind at 0.
    if (kinds->GetSize() == 2) {
      kind = (*kinds)[1];
    } else if (l->IsToneFunction()) {
      kind = 2;
    } else if (l->IsTextFunction()) {
      kind = 3;
    } else if (l->IsNormalFolderLayer()) {
      const uint32_t extra = l->GetExtraDataType();
      // A folder gets view 5 when bit 0x10 is set and bit 0x1 is not: 0x10 gives 5, while 0x11
      // gives 0 and so falls back to the palette's first view.
      kind = (extra & 0x10) && !(extra & 0x1) ? 5 : 0;
    } else if (l->GetLayerType() == QVKIND_TEMPLATE) {
      kind = 13;
    }
    // A derived bitmap with a plug-in module, tones excepted, runs its plug-in again instead of
    // opening a view. This overrides the kind chosen above, and a run that does not succeed
    // returns before the step is recorded.
    if (auto *bitmap = dynamic_cast<QVBitmapLayer *>(l);
        bitmap && bitmap->GetLPIModule() && l->IsDerivedBitmap() && l->GetLayerType() != QVKIND_TONE) {
      const int32_t result = RerunPlugIn(t.view, l);
      if (result != COMMAND_DONE) return result;
      RecordStep(context, nullptr);
      return COMMAND_DONE;
    }
    if (l->IsDerivedBitmap() && l->GetLayerType() != QVKIND_TONE)
      if (auto *bitmap = dynamic_cast<QVBitmapLayer *>(l); bitmap && bitmap->GetFilter()) {
        // A filter on the layer also overrides the kind: focus lines lead to 6 and speed lines to
        // 8. The vanishing point filter dispatches its own command and returns without recording a
        // step here.
        const uint32_t filter = bitmap->GetFilter()->GetType();
        if (filter == QVFILTER_VANISHING_POINT) {
          runVanishingPoint();
          return COMMAND_DONE;
        }
        if (filter == QVFILTER_FOCUS_LINE) kind = 6;
        if (filter == QVFILTER_SPEED_LINE) kind = 8;
      }
    // Kind 0 means that nothing above made a choice, so the palette's first kind is used. That
    // kind, or the second of two, can itself be 7, which stands for a command to dispatch and not
    // a view to open.
    if (kind == 0) kind = (*kinds)[0];
    if (kind == 7)
      runVanishingPoint();
    else
      openView(kind);
  }
  RecordStep(context, nullptr);
  return COMMAND_DONE;
}

CCommandLayerSettingTab::CCommandLayerSettingTab(int32_t id, int32_t tabKind) : CCommandLayerSetting(id), tabKind(tabKind) {
  // The base constructor has already set 515; this replaces it, so the assignment has to stay in
  // the body.
  commandCode = 551;
}

// Shared by the setting command and its tab variant. The count is known to be 1, so the first
// selected layer found is the whole selection and its answer is final.
int32_t CCommandLayerSetting::SettingState(const COMMAND_CONTEXT *context) {
  Target t;
  if (!Guard(context, t) || t.layers->GetCount() == 0 || SelectedCount(*t.layers) != 1) return APPCMD_DISABLED;
  for (int i = 0; i < t.layers->GetCount(); ++i) {
    QVLayer *l = t.layers->GetLayer(i);
    if (l->IsSelected())
      return !l->IsEssentialLocked() && l->IsEssentialVisibility() && l->IsUseSetting() ? APPCMD_ENABLED
                                                                                          : APPCMD_DISABLED;
  }
  return APPCMD_DISABLED;
}

int32_t CCommandLayerSettingTab::GetState(const COMMAND_CONTEXT *context) {
  // The tab command needs everything the plain setting command needs, and a palette that currently
  // offers its tab.
  if (SettingState(context) == APPCMD_DISABLED) return APPCMD_DISABLED;
  CPropertyPalette *palette = propertyPalette();
  return palette && hasKind(*palette, tabKind) ? APPCMD_ENABLED : APPCMD_DISABLED;
}

int32_t CCommandLayerSettingTab::Execute(const COMMAND_CONTEXT *context) {
  Target t;
  if (!Find(context, t)) return COMMAND_FAILED;
  // Kinds 7 and 9 start something instead of opening a view: 7 dispatches the vanishing point
  // command, 9 runs the current layer's plug-in again. For other kinds a palette without that tab
  // opens nothing, and the step is still recorded as done.
  if (tabKind == 7) {
    runVanishingPoint();
  } else if (tabKind == 9) {
    if (const int32_t result = RerunPlugIn(t.view, t.layers->GetCurrentLayer()); result != COMMAND_DONE)
      return result;
  } else if (CPropertyPalette *palette = propertyPalette(); palette && hasKind(*palette, tabKind)) {
    openView(tabKind);
  }
  RecordStep(context, nullptr);
  return COMMAND_DONE;
}

// ---- folder release

CCommandLayerFolderringCancel::CCommandLayerFolderringCancel(int32_t id) : CCommandLayerListBase(id) {
  commandCode = 546;
}

int32_t CCommandLayerFolderringCancel::GetState(const COMMAND_CONTEXT *context) {
  Target t;
  if (!Guard(context, t)) return APPCMD_DISABLED;
  for (int i = 0; i < t.layers->GetCount(); ++i) {
    QVLayer *l = t.layers->GetLayer(i);
    // The selected layers must all be normal folders for the command to be offered. Execute then
    // releases the current layer alone.
    if (l->IsSelected() && !l->IsNormalFolderLayer()) return APPCMD_DISABLED;
  }
  return APPCMD_ENABLED;
}

int32_t CCommandLayerFolderringCancel::Execute(const COMMAND_CONTEXT *context) {
  Target t;
  if (!Find(context, t)) return COMMAND_FAILED;
  const int replaying = context->table && context->table->IsReplaying();
  // A direct run asks; a replayed step asks when askInReplay says so.
  const int ask = replaying ? askInReplay : 1;
  QVLayerArray &layers = *t.layers;
  QVLayer *folder = layers.GetCurrentLayer();
  // A current layer that is not a normal folder leaves nothing to release, which counts as done. A
  // folder in edit or locked counts as a failure.
  if (!folder || !folder->IsNormalFolderLayer()) return COMMAND_DONE;
  if (folder->IsEdit()) return COMMAND_FAILED;
  if (folder->IsEssentialLocked()) {
    alert(QVALERT_LAYER_RELEASE_LOCKED);
    return COMMAND_FAILED;
  }
  if (ask) {
    // If both bits are set the 3DLT question wins; with neither the folder is released without
    // asking. A refusal is reported as cancelled in replay and as failed in a direct run.
    const uint32_t extra = folder->GetExtraDataType();
    const unsigned question = extra & QVFolderLayer::EXTRA_3DLT   ? QVQUESTION_LAYER_RELEASE_3DLT
                              : extra & QVFolderLayer::EXTRA_2DLT ? QVQUESTION_LAYER_RELEASE_2DLT
                                                                  : 0u;
    if (question) {
      UCAlert a;
      a.SetAlertID(question, 0);
      if (a.doAlert(StoryAlertOwner()) != IDYES) return replaying ? COMMAND_CANCELLED : COMMAND_FAILED;
    }
  }

  UCWaitCursor wait;
  // Each change goes into the group as it is made, so that whatever was done before a failure can be
  // undone.
  std::unique_ptr<CDoItemMulti> group(newGroup(t.handler, 5272));
  int32_t result = COMMAND_DONE;
  try {
    QVLayerPtrArray inside;
    layers.GetLowerIndentLayer(folder, 0, inside);
    const UCRect frame = folder->GetFrameArea();
    // The frame belongs to the folder and goes with it, so what lies outside it is first cut from
    // the bitmap layers inside; text layers and layers without a derived bitmap are passed over.
    // The frame is in the folder's coordinates and is converted to the page's once, before the
    // loop.
    if (!frame.IsRectEmpty()) {
      const UCRect area = folder->LayerToPage(frame);
      for (int i = 0; i < inside.GetSize(); ++i) {
        QVLayer *l = inside[i];
        const uint32_t kind = l->GetLayerType();
        if (!l->IsDerivedBitmap() || kind == QVKIND_TEXT || kind == QVKIND_TEXT_FRAME_V4) continue;
        // The item needs the image from both before and after the cut. Until it has both, the
        // unique_ptr owns it, so an exception in between frees it.
        auto item = std::make_unique<CDoItemBitmapImage>(t.handler, l->GetLayerID());
        item->SaveBefore(l);
        l->CutOuterArea(area);
        item->SaveAfter(l);
        group->AddChild(item.release());
      }
    }
    auto order = std::make_unique<CDoItemLayerOrder>(t.handler);
    order->CaptureBefore(t.layers);
    // The folder is the current layer and is about to be deleted, so the current position moves to
    // the first layer inside it, if there is one.
    if (inside.GetSize()) layers.SetCurrentLayer(inside[0], 0, 0);
    for (int i = 0; i < inside.GetSize(); ++i) {
      // Taking one from every layer inside keeps their depths relative to each other: with the
      // folder at indent 1, a child at 2 and a layer below that at 3 become 1 and 2. The order
      // item must be captured on both sides of this loop for undo to put the indents back.
      inside[i]->SetPaletteIndent(inside[i]->GetPaletteIndent() - 1);
      inside[i]->PushModify();
    }
    order->CaptureAfter(t.layers);
    group->AddChild(order.release());
    // The undo item is made from the folder while it still exists, hence before DeleteLayer.
    group->AddChild(CDoItemRestoreLayer::CreateDeleted(t.handler, folder, nullptr));
    t.page->DeleteLayer(folder, 0);
  } catch (const UCException &e) {
    result = COMMAND_FAILED;
    // An error code of 0 fails without a message. An exception that brings no alert of its own is
    // shown as a system error with its code.
    if (e.GetErrorCode()) {
      UCAlert a(e.GetAlert());
      if (!a.GetAlertID()) a.SetAlertID(UC_ALERT_SYSTEM_ERROR, e.GetErrorCode());
      a.doAlert(StoryAlertOwner());
    }
  } catch (const std::bad_alloc &) {
    result = COMMAND_FAILED;
    systemError(8);
  } catch (...) {
    result = COMMAND_FAILED;
    if (const DWORD error = ulGetLastError()) systemError(static_cast<int>(error));
  }
  // From here on the code runs after a failure too, since some layers may already have been cut or
  // moved; the group makes those changes undoable and the views show the list as it now is.
  commit(t.handler, group);
  layers.RefreshLowerStatus();
  if (QVLayer *current = layers.GetCurrentLayer()) t.handler->BackupLayer(current, 1);
  t.handler->UpdateAllViews(0, PAGEVIEW_UPDATE_ALL, nullptr);
  t.page->PushModify();
  RecordStep(context, nullptr);
  return result;
}

// ---- states of the commands that run elsewhere

CCommandLayerTypeChange::CCommandLayerTypeChange(int32_t id) : CCommandLayerListBase(id) { commandCode = 506; }

int32_t CCommandLayerTypeChange::GetState(const COMMAND_CONTEXT *context) {
  Target t;
  if (!Guard(context, t)) return APPCMD_DISABLED;
  int selected = 0;
  for (int i = 0; i < t.layers->GetCount(); ++i) {
    QVLayer *l = t.layers->GetLayer(i);
    if (!l->IsSelected()) continue;
    // The count rises inside the test, so a second selected layer disables the command at once. A
    // locked or hidden layer does so before it is counted.
    if (!essentiallyUsable(l) || ++selected > 1) return APPCMD_DISABLED;
    const uint32_t kind = l->GetLayerType();
    // The cast relies on the kind being tested first. An unknown layer qualifies when it can be
    // converted; the other kinds must be in the list below.
    const int convertible = kind == QVKIND_UNKNOWN && static_cast<QVUnknownLayer *>(l)->IsConvertable();
    if (!convertible &&
        !isOneOf(kind, {QVKIND_BITMAP, QVKIND_RASTER_V3, QVKIND_TONE, QVKIND_TEXT, QVKIND_RULER, QVKIND_FRAME_LINE,
                        QVKIND_VECTOR, QVKIND_VECTOR_V4, QVKIND_MASK, QVKIND_REVERSE, QVKIND_SELECT_AREA,
                        QVKIND_TEMPLATE, QVKIND_TEXT_FRAME_V4}))
      return APPCMD_DISABLED;
  }
  return APPCMD_ENABLED;
}

CCommandLayerRasterize::CCommandLayerRasterize(int32_t id) : CCommandLayerListBase(id) { commandCode = 507; }

int32_t CCommandLayerRasterize::GetState(const COMMAND_CONTEXT *context) {
  Target t;
  if (!Guard(context, t) || t.layers->GetCount() == 0) return APPCMD_DISABLED;
  int selected = 0;
  for (int i = 0; i < t.layers->GetCount(); ++i) {
    QVLayer *l = t.layers->GetLayer(i);
    if (!l->IsSelected()) continue;
    ++selected;
    if (!essentiallyUsable(l) || frameFolderInEdit(t.handler, l)) return APPCMD_DISABLED;
    const uint32_t kind = l->GetLayerType();
    // Each selected layer has to qualify, or the command is disabled. A ruler layer does so only
    // if it holds at least one ruler.
    const int qualifies = isOneOf(kind, {QVKIND_TONE, QVKIND_TEXT, QVKIND_FRAME_LINE, QVKIND_VECTOR,
                                         QVKIND_VECTOR_V4, QVKIND_TEMPLATE, QVKIND_TEXT_FRAME_V4,
                                         QVKIND_FRAME_FOLDER}) ||
                          (kind == QVKIND_RULER && l->GetRulerCount() > 0);
    if (!qualifies) return APPCMD_DISABLED;
  }
  return selected ? APPCMD_ENABLED : APPCMD_DISABLED;
}

CCommandLayerMerge::CCommandLayerMerge(int32_t id) : CCommandLayerListBase(id) { commandCode = 508; }

int32_t CCommandLayerMerge::GetState(const COMMAND_CONTEXT *context) {
  Target t;
  if (!Guard(context, t) || t.layers->GetCount() == 0) return APPCMD_DISABLED;
  int selected = 0;
  QVLayer *only = nullptr;
  for (int i = 0; i < t.layers->GetCount(); ++i) {
    QVLayer *l = t.layers->GetLayer(i);
    if (!l->IsSelected()) continue;
    ++selected;
    only = l;
    if (!essentiallyUsable(l) || frameFolderInEdit(t.handler, l)) return APPCMD_DISABLED;
    // A normal folder is accepted without asking CanMerge; other layers must be able to merge.
    if (!l->IsNormalFolderLayer() && !l->CanMerge()) return APPCMD_DISABLED;
  }
  if (selected >= 2) return APPCMD_ENABLED;
  // Two or more selected layers can be merged with each other. A single one is enough only if it
  // is a folder, whose contents can be merged.
  return selected == 1 && only->IsNormalFolderLayer() ? APPCMD_ENABLED : APPCMD_DISABLED;
}

CCommandLayerMergeLower::CCommandLayerMergeLower(int32_t id) : CCommandLayerMerge(id) { commandCode = 509; }

int32_t CCommandLayerMergeLower::GetState(const COMMAND_CONTEXT *context) {
  Target t;
  if (!Guard(context, t)) return APPCMD_DISABLED;
  QVLayerArray &layers = *t.layers;
  if (layers.GetCount() == 0) return APPCMD_ENABLED;
  int selected = 0, at = -1;
  for (int i = 0; i < layers.GetCount(); ++i) {
    QVLayer *l = layers.GetLayer(i);
    if (!l->IsSelected()) continue;
    if (!essentiallyUsable(l) || ++selected > 1 || !l->CanMerge()) return APPCMD_DISABLED;
    at = i;
  }
  if (at < 0) return APPCMD_DISABLED;
  QVLayer *self = layers.GetLayer(at);
  // Searches downward for the neighbour at the same indent. A smaller indent means the selected
  // layer is the lowest in its folder. Deeper layers are passed over if they are rulers in a layer
  // and end the search otherwise. With the selected layer at indent 1, a ruler at 2 and then a
  // layer at 1, the ruler is skipped and that last layer decides by its category and CanMerge.
  for (int i = at - 1; i >= 0; --i) {
    QVLayer *l = layers.GetLayer(i);
    if (l->GetPaletteIndent() < self->GetPaletteIndent()) return APPCMD_DISABLED;
    if (l->GetPaletteIndent() > self->GetPaletteIndent()) {
      if (l->IsRulerInLayer()) continue;
      return APPCMD_DISABLED;
    }
    return l->GetLayerCategory() == self->GetLayerCategory() && l->CanMerge() ? APPCMD_ENABLED : APPCMD_DISABLED;
  }
  return APPCMD_ENABLED;
}

namespace {

// ValuesOf and Store are a pair that carries the same seven settings between the record and the
// dialog. A setting added to one must be added to the other, or it is lost on the way in or out.
LAYERFOLDERDLG_VALUES ValuesOf(const CCommandLayerFolderringData &r) {
  LAYERFOLDERDLG_VALUES v;
  v.resolution = r.resolution;
  v.bitCount = r.bitCount;
  v.name = r.name;
  v.compress = r.compress;
  v.frame = r.frame;
  v.frameArea = r.frameArea;
  v.space = r.space;
  return v;
}

void Store(const LAYERFOLDERDLG_VALUES &v, CCommandLayerFolderringData &r) {
  r.resolution = v.resolution;
  r.bitCount = v.bitCount;
  r.name = v.name;
  r.compress = v.compress;
  r.frame = v.frame;
  r.frameArea = v.frameArea;
  r.space = v.space;
}

}  // namespace

CCommandLayerFolderring::CCommandLayerFolderring(int32_t id, int32_t variant)
    : CCommandLayerListBase(id), noSettings(variant ? 1 : 0) {
  commandCode = variant ? 558 : 545;
}

CCommandDataBase *CCommandLayerFolderring::CreateData() { return new CCommandLayerFolderringData; }

CCommandDataBase *CCommandLayerFolderring::CloneData(const CCommandDataBase *data) {
  return CloneRecord<CCommandLayerFolderringData>(data);
}

int32_t CCommandLayerFolderring::EditData(CCommandDataBase *data) {
  auto *record = dynamic_cast<CCommandLayerFolderringData *>(data);
  if (!record) return COMMAND_CANCELLED;
  // This variant has no dialog and fills the record with fixed values. Its Execute does not read
  // them back: it works out its own settings, with the page's base resolution in place of the 600
  // used here.
  if (noSettings) {
    record->resolution = 600;
    record->bitCount = 2;
    record->compress = record->frameArea = record->frame = 0;
    record->name = "";
    record->space = UCLength(0, 2, 600);
    return 1;
  }
  // Editing a recorded step has no page at hand, so the dialog gets no view and no real page size.
  // An empty record leaves the dialog's own starting values in place, and the record changes only
  // after OK.
  CWLayerFolderringDlg dialog({nullptr, UCLength(0, 2), UCLength(0, 2), 1, 0});
  if (!record->IsEmpty()) dialog.m_values = ValuesOf(*record);
  if (dialog.DoModal(ucwGetMainWnd()) != IDOK) return COMMAND_CANCELLED;
  Store(dialog.m_values, *record);
  record->edited = 1;
  return COMMAND_DONE;
}

int32_t CCommandLayerFolderring::Execute(const COMMAND_CONTEXT *context) {
  Target t;
  if (!Find(context, t) || !t.view) return COMMAND_FAILED;
  // Clears an error left from earlier work, so that the last handler below reports one raised
  // during this run.
  ulSetLastError(0);
  QVLayerArray &layers = *t.layers;
  int count = 0, first = -1, last = -1, rulersIn = 0;
  uint32_t category = 0;
  int frameAllowed = !t.view->IsTargetLayer();
  for (int i = 0; i < layers.GetCount(); ++i) {
    QVLayer *l = layers.GetLayer(i);
    // Layers inside a selected layer count as part of the selection, since they move into the new
    // folder with it.
    if (!l->IsSelected() && !layers.IsUpperSelected(l)) continue;
    const int rulerIn = l->IsRulerInLayer();
    if ((l->GetLayerCategory() == QVCATEGORY_RULER && !rulerIn) || l->GetLayerType() == QVKIND_UNKNOWN)
      return alert(QVALERT_FOLDER_RULERS), COMMAND_FAILED;
    if (l->IsEssentialLocked()) return alert(QVALERT_FOLDER_LOCKED), COMMAND_FAILED;
    uint32_t c = l->GetLayerCategory();
    // A ruler inside a layer is judged by the category of the layer that holds it, so it does not
    // break the rule that everything going into the folder shares one category. The first layer
    // found sets that category.
    if (rulerIn)
      if (QVLayer *holder = layers.GetUpperIndentLayer(l)) c = holder->GetLayerCategory();
    if (count == 0) category = c;
    if (c != category) return alert(QVALERT_FOLDER_CATEGORIES), COMMAND_FAILED;
    rulersIn += rulerIn;
    // A frame folder or a layer inside a frame rules out the frame option in the dialog, as does a
    // view that shows a target layer.
    if (l->GetLayerType() == QVKIND_FRAME_FOLDER || l->IsFrameChild()) frameAllowed = 0;
    if (first < 0) first = i;
    last = i;
    ++count;
  }
  if (count == 0) return alert(QVALERT_FOLDER_NOTHING), COMMAND_FAILED;
  // The layers must lie next to each other in the list. Indexes 3, 4 and 6 give a count of 3 but a
  // span of 4, so they are refused.
  if (count != last - first + 1) return alert(QVALERT_FOLDER_NOT_A_RUN), COMMAND_FAILED;
  if (rulersIn == count) return alert(QVALERT_FOLDER_RULERS), COMMAND_FAILED;

  CCommandLayerFolderringData used;
  const auto *replayed = context->data ? dynamic_cast<const CCommandLayerFolderringData *>(context->data) : nullptr;
  // The settings come from one of three places: fixed values for the variant without a dialog, the
  // replayed record when it may be used as it stands, or the dialog. A record that asks for a
  // frame cannot be used directly while the view shows a target layer, so that case goes to the
  // dialog.
  if (noSettings) {
    t.view->GetUniqueLayerName(used.name);
    used.bitCount = 2;
    used.resolution = t.page->GetBaseResolution();
    used.compress = used.frameArea = used.frame = 0;
    used.space = UCLength(0, 2, t.page->GetBaseResolution());
  } else if (TakesReplayedData(context) && replayed && (!t.view->IsTargetLayer() || replayed->frame == 0)) {
    used.CopyFrom(*replayed);
    // The name is made anew for this page, because the recorded one may already be taken here.
    t.view->GetUniqueLayerName(used.name);
  } else {
    QVPageInfo *info = t.page->GetPageInfo();
    CWLayerFolderringDlg dialog({t.view, info->GetWidth(), info->GetHeight(), frameAllowed, 0});
    // A replay that has a record starts the dialog from it. Otherwise the saved settings are
    // loaded first and the unique name is set after them, so that loading cannot replace it.
    if (replaying(context) && replayed) {
      dialog.m_values = ValuesOf(*replayed);
    } else {
      dialog.m_values = ValuesOf(used);
      dialog.LoadSettings();
      t.view->GetUniqueLayerName(dialog.m_values.name);
    }
    if (dialog.DoModal(ucwGetMainWnd()) != IDOK) return replaying(context) ? COMMAND_CANCELLED : COMMAND_FAILED;
    Store(dialog.m_values, used);
  }

  QVLayer *folder = nullptr;
  try {
    // Layers are passed by ID because their indexes can shift once the folder is inserted.
    UCTArray<int32_t> ids;
    for (int i = first; i <= last; ++i) ids.Add(layers.GetLayer(i)->GetLayerID());
    // The frame setting wins over compression: frame 1 gives 3 even with compress 1, compress
    // alone gives 2, and neither gives 0.
    const int flags = used.frame == 1 ? 3 : used.compress == 1 ? 2 : 0;
    folder = t.handler->MakeFolderFromLayers(t.view, ids, used.bitCount, used.resolution, used.name, flags,
                                             used.frameArea, used.space);
    // A null folder is turned into an exception so that it is reported by the same handler as
    // other failures.
    if (!folder) throw UCException(8, 0);
  } catch (const UCException &e) {
    if (e.GetErrorCode()) {
      UCAlert a(e.GetAlert());
      if (!a.GetAlertID()) a.SetAlertID(UC_ALERT_SYSTEM_ERROR, e.GetErrorCode());
      a.doAlert(StoryAlertOwner());
    }
    return COMMAND_FAILED;
  } catch (const std::bad_alloc &) {
    systemError(8);
    return COMMAND_FAILED;
  } catch (...) {
    if (const DWORD error = ulGetLastError()) systemError(static_cast<int>(error));
    return COMMAND_FAILED;
  }
  if (!noSettings)
    if (auto *f = dynamic_cast<QVFolderLayer *>(folder)) f->SetBROptimize(0);
  folder->Select(1);
  // The index is looked up now, because first and last describe the list as it was before the
  // folder was made.
  layers.SetCurrentIndex(layers.GetIndex(folder), 0, 0);
  layers.RefreshLowerStatus(folder);
  t.handler->BackupLayer(folder, 1);
  t.handler->UpdateAllViews(2, PAGEVIEW_UPDATE_ALL, nullptr);
  // Records the settings that were really applied, including the new name, and not the ones that
  // came in.
  RecordStep(context, &used);
  return COMMAND_DONE;
}

int32_t CCommandLayerFolderring::GetState(const COMMAND_CONTEXT *context) {
  Target t;
  if (!Guard(context, t) || t.layers->GetCount() == 0) return APPCMD_DISABLED;
  QVLayerArray &layers = *t.layers;
  // Stays 1 when nothing is selected or when the selected layers are all rulers inside layers, so
  // one test after the loop disables both cases.
  int allRulers = 1;
  for (int i = 0; i < layers.GetCount(); ++i) {
    QVLayer *l = layers.GetLayer(i);
    if (!l->IsSelected()) continue;
    if (l->GetLayerType() == QVKIND_UNKNOWN || l->GetLayerCategory() != QVCATEGORY_ORDINARY) return APPCMD_DISABLED;
    allRulers &= l->IsRulerInLayer() ? 1 : 0;
  }
  if (allRulers) return APPCMD_DISABLED;
  int indent = -1;
  for (int i = layers.GetCount() - 1; i >= 0; --i) {
    QVLayer *l = layers.GetLayer(i);
    if (!l->IsSelected()) continue;
    if (indent >= 0 && l->GetPaletteIndent() != indent) return APPCMD_DISABLED;
    indent = l->GetPaletteIndent();
    // The layers inside a selected layer go with it.
    i -= layers.GetLowerIndentLayer(l, 0);
  }
  return APPCMD_ENABLED;
}

// ---- colorize

CCommandLayerColorize::CCommandLayerColorize(int32_t id) : CCommandLayerListBase(id) { commandCode = 512; }

// Prefers the layer itself if it can be colorized and is not locked. For a folder that does not
// fit, the first layer inside that does is used; null means there is nothing to colorize.
QVLayer *CCommandLayerColorize::FindColorizeTarget(QVLayerArray *layers, QVLayer *layer) {
  if (!layers || !layer) return nullptr;
  auto fits = [](QVLayer *l) { return l->CanColorize() && !l->IsLocked(); };
  if (fits(layer)) return layer;
  if (!isOneOf(layer->GetLayerType(), {QVKIND_FOLDER, QVKIND_TEXT_FOLDER, QVKIND_FRAME_FOLDER})) return nullptr;
  QVLayerPtrArray inside;
  layers->GetLowerIndentLayer(layer, 0, inside);
  for (int i = 0; i < inside.GetSize(); ++i)
    if (fits(inside[i])) return inside[i];
  return nullptr;
}

int32_t CCommandLayerColorize::GetState(const COMMAND_CONTEXT *context) {
  Target t;
  if (!Find(context, t)) return APPCMD_DISABLED;
  // The edit mode is taken from the view's own handler where there is a view, which is why this
  // does not go through Guard.
  CPageDocHandler *viewHandler = t.view ? t.view->GetDocHandler() : t.handler;
  if (viewHandler && viewHandler->GetEditMode() == 1) return APPCMD_DISABLED;
  for (int i = 0; i < t.layers->GetCount(); ++i) {
    QVLayer *l = t.layers->GetLayer(i);
    if (!l->IsSelected()) continue;
    // The first selected layer that leads to a target decides the state; the ones after it are not
    // looked at.
    if (QVLayer *target = FindColorizeTarget(t.layers, l)) return target->IsColorize() ? APPCMD_CHECKED : APPCMD_ENABLED;
  }
  return APPCMD_DISABLED;
}

int32_t CCommandLayerColorize::Execute(const COMMAND_CONTEXT *context) {
  Target t;
  if (!Find(context, t)) return COMMAND_DONE;
  QVLayerArray &layers = *t.layers;
  QVLayer *current = layers.GetCurrentLayer();
  std::unique_ptr<CDoItemMulti> group(newGroup(t.handler, 5510));
  // Without a target layer the bottom layer is not this command's.
  const int start = t.view && t.view->IsTargetLayer() ? 0 : 1;
  // Finds the present setting from the first target, and the opposite of it is then applied
  // throughout. In a mixed selection whose first target is colorized, the rest are turned off too.
  int present = 0;
  for (int i = start; i < layers.GetCount(); ++i) {
    QVLayer *l = layers.GetLayer(i);
    if (!l->IsSelected()) continue;
    if (QVLayer *target = FindColorizeTarget(t.layers, l)) {
      present = target->IsColorize();
      break;
    }
  }
  const int value = present ? 0 : 1;
  for (int i = start; i < layers.GetCount(); ++i) {
    QVLayer *l = layers.GetLayer(i);
    // Layers under a selected parent take part as well. Those that are locked, cannot be colorized
    // or already have the new value are skipped and get no undo item.
    if (!l->IsSelected() && !l->GetSelectedParentLayer()) continue;
    if (l->IsLocked() || !l->CanColorize() || (l->IsColorize() ? 1 : 0) == value) continue;
    auto *item = new CDoItemLayerProperty(t.handler, l);
    l->Colorize(value);
    l->PushModify();
    if (t.view) t.view->UpdateToolState(current);
    group->AddChild(item);
  }
  if (commit(t.handler, group)) {
    t.handler->UpdateAllViews(0, PAGEVIEW_UPDATE_ALL, nullptr);
    // The colour slots are refreshed only when a layer really changed.
    if (CBaseApp *app = GetApp())
      if (CAppColorSet *colors = app->GetColorSlots()) colors->UpdateForCurrentLayer();
  }
  RecordStep(context, nullptr);
  return COMMAND_DONE;
}

// ---- for the palettes

int32_t SetLayerOpacityWithUndo(CPageView *view, QVLayer *layer, int32_t oldOpacity, int32_t oldMaskOpacity,
                                int32_t opacity, int32_t maskOpacity) {
  // Expects the layer's earlier opacities from the caller, because the layer may already show
  // other values by now. Without a handler or a layer it returns 0 and changes nothing.
  CPageDocHandler *handler = view ? view->GetDocHandler() : nullptr;
  if (!handler || !layer) return 0;
  CBaseApp *app = GetApp();
  CCommandTable *table = app ? app->GetCommandTable() : nullptr;
  const int recording = table && table->IsRecording() == 1;
  _LAYER_PROP before;
  if (recording) {
    // The recorded step needs the state before the change, so the old opacities replace the ones
    // the layer shows at the moment.
    layer->GetProperty(before);
    before.opacity = oldOpacity;
    before.maskOpacity = oldMaskOpacity;
  }
  // The item keeps the layer's state as it is made: the old opacities go in for that moment.
  const int shown = layer->GetTransparency(), shownMask = layer->GetMaskTransparency();
  layer->SetTransparency(oldOpacity, 1);
  layer->SetMaskTransparency(oldMaskOpacity, 1);
  CDoItemLayerProperty *item = nullptr;
  try {
    item = new CDoItemLayerProperty(handler, layer);
  } catch (...) {
    // If the item cannot be made, the layer must not stay at the old opacities: the shown ones go
    // back before the exception goes on.
    layer->SetTransparency(shown);
    layer->SetMaskTransparency(shownMask);
    throw;
  }
  item->SetNameById(5501);
  // The new opacities are percentages and are scaled to 256: 50 becomes 128 and 100 becomes 256.
  // The old ones went in above without scaling, so they must already be on the layer's scale.
  layer->SetTransparency(ulMulDiv(opacity, 256, 100));
  layer->SetMaskTransparency(ulMulDiv(maskOpacity, 256, 100));
  layer->PushModify();
  handler->GetDoManager()->AddItem(item);
  if (CPaletteWindow *palette = app ? app->FindPalette(PALETTE_PROPERTY) : nullptr) palette->Update(0, nullptr);
  if (recording) {
    _LAYER_PROP after;
    // Read after the new opacities are set, so that SetChanges can compare the two states and note
    // what differs.
    layer->GetProperty(after);
    auto *record = new CCommandExtraLayerPropertyData;
    record->SetProperty(after);
    record->SetChanges(before, after);
    table->RecordStep(45608, record);
  }
  return 1;
}

int32_t SetLayerColorWithUndo(CPageView *view, QVLayer *layer, uint32_t oldMainColor, uint32_t oldSubColor,
                              uint32_t oldMaskColor) {
  CPageDocHandler *handler = view ? view->GetDocHandler() : nullptr;
  if (!handler || !handler->GetPageDocument() || !layer) return 0;
  // The layer already has its new colours. They are kept here while the old ones go in, because
  // the undo item saves whatever the layer holds when it is made.
  const uint32_t main = layer->GetMainColor(), sub = layer->GetSubColor(), mask = layer->GetMaskColor();
  layer->SetMainColor(oldMainColor);
  layer->SetSubColor(oldSubColor);
  layer->SetMaskColor(oldMaskColor);
  CDoItemLayerProperty *item = nullptr;
  try {
    item = new CDoItemLayerProperty(handler, layer);
  } catch (...) {
    // A failure is not passed on as in the opacity function. The new colours are put back on both
    // paths, and the null item then makes the function return 0 with nothing added to the history.
    item = nullptr;
  }
  layer->SetMainColor(main);
  layer->SetSubColor(sub);
  layer->SetMaskColor(mask);
  if (!item) return 0;
  item->SetNameById(5502);
  layer->PushModify();
  handler->GetDoManager()->AddItem(item);
  return 1;
}
