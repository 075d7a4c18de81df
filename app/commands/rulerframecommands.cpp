// Panel frames of the Ruler menu: separation into a grid of panels, expansion of chosen sides and the
// merge of two panels, in frame-folder mode (the current layer is a frame folder) or frame-line mode.
#include <algorithm>
#include <memory>
#include <vector>

#include "app/commands/commandtable.h"
#include "app/commands/rulercommanddata.h"
#include "app/commands/rulercommands.h"
#include "app/dialogs/framelinedlg.h"
#include "app/history/doitem.h"
#include "app/history/doitemlayer.h"
#include "app/history/doitemruler.h"
#include "app/history/domanager.h"
#include "app/shell/baseapp.h"
#include "app/view/pageeditview.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/pagewindow.h"
#include "app/windows/storydochandler.h"
#include "common/base/ucalert.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvstorydocument.h"
#include "core/layers/qvfolderlayer.h"
#include "core/layers/qvframefolderlayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/qvlayerscope.h"
#include "core/frames/qvruler.h"
#include "core/frames/qvrulerfunction.h"
#include "core/layers/qvrulerlayer.h"
#include "core/layers/qvrulerops.h"

namespace {

// The 0x808... ids go to alert() as plain notices whose answer is dropped. The 0xD08... ids are
// questions, and their callers carry on only when the answer is IDYES.
constexpr unsigned kNoTargetAlert = 0x8080018Cu, kAllBadAlert = 0x8080018Du, kMergeFailedAlert = 0x808001C7u;
constexpr unsigned kSomeBadQuestion = 0xD0800039u, kSomeNotFitQuestion = 0xD080003Au, kOutsideQuestion = 0xD080003Bu;
constexpr int kSeparateName = 5309, kExpandName = 5310, kMergeName = 5312;
constexpr int kUpdateLayers = 0x10000, kUpdateBoth = 0x30000;
constexpr int kAllButPalettes = 254;

int alert(unsigned id) {
  UCAlert a;
  a.SetAlertID(id, 0);
  return a.doAlert(nullptr);
}

// The document, handler and view are filled together or not at all, so callers test page alone.
// SeparateFrameFolder is the exception: it builds one by hand with no view and folderMode left at
// 0.
struct FramePage {
  QVPageDocument *page = nullptr;
  CPageDocHandler *handler = nullptr;
  CPageEditView *view = nullptr;
  int folderMode = 0;
};

FramePage framePage(CPageEditView *view, CPageDocHandler *handler, QVPageDocument *page) {
  FramePage f;
  if (!view || !handler || !page) return f;
  f.page = page;
  f.handler = handler;
  f.view = view;
  QVLayer *current = page->GetLayerArray()->GetCurrentLayer();
  // The mode follows the type of the current layer alone. With no current layer, folderMode is 0
  // and the commands work on frame lines.
  f.folderMode = current && current->GetLayerType() == QVKIND_FRAME_FOLDER;
  return f;
}

FramePage framePage(const COMMAND_CONTEXT *context) {
  RULERPAGE p(context);
  return framePage(p.view, p.handler, p.page);
}

FramePage framePage(CPageEditView *view) {
  CPageDocHandler *handler = view ? view->GetDocHandler() : nullptr;
  return framePage(view, handler, handler ? handler->GetPageDocument() : nullptr);
}

// The frame folder a settings dialog put into edit mode for its time: its edit mode is the dialog's,
// not a page window's, so it stays a target of the previews.
QVLayer *g_dialogFolder = nullptr;

// The result is used as a number of failing rulers: callers add it up and compare it with the
// rulers counted. A layer without ruler functions gives 0 and so counts as having no bad ones.
int checkForm(QVLayer *l, QVPageDocument *page, int selected, int convex, int four, int inside) {
  const QVRulerFunction *rulers = RulersOf(l);
  return rulers ? rulers->CheckRulerForm(page, selected, convex, four, inside) : 0;
}

bool usable(QVLayer *l) { return l->IsEssentialVisibility() == 1 && !l->IsEssentialLocked(); }

// Frame-folder mode: the page's frame folders the user can change and that no window edits.
std::vector<QVLayer *> folderTargets(const FramePage &f) {
  // The result is a snapshot in layer index order. changeFrames relies on that, because splitting
  // a folder inserts new layers into the array while the snapshot is being walked.
  std::vector<QVLayer *> out;
  QVLayerArray *layers = f.page->GetLayerArray();
  for (int i = 0; i < layers->GetCount(); ++i) {
    QVLayer *l = layers->GetLayer(i);
    if (l->GetLayerType() != QVKIND_FRAME_FOLDER || !usable(l) || !l->IsSelected()) continue;
    // A folder without rulers is dropped here, so every folder returned has at least one, and
    // ruler 0 can be read without another count.
    if (QVRulerOps::GetRulerCount(l) == 0 || l->IsInvisibleFrame()) continue;
    // The test for the dialog's folder comes first, so the window call is not made for it. Without
    // that exemption, a folder that the dialog put into edit mode could drop out of its own
    // preview.
    if (l != g_dialogFolder && f.handler->ActivateWindowOfFrameFolder(l, 0)) continue;
    out.push_back(l);
  }
  return out;
}

// Frame-line mode: the frame-line layers among the current layer's ruler targets.
std::vector<QVLayer *> lineTargets(const FramePage &f, bool frameLineKindOnly) {
  std::vector<QVLayer *> out;
  QVLayerArray *layers = f.page->GetLayerArray();
  QVLayerPtrArray all;
  layers->GetTargetRulerLayer(all, layers->GetCurrentLayer());
  for (int i = 0; i < all.GetSize(); ++i) {
    QVLayer *l = all[i];
    // Frame folders are left out even when they are among the ruler targets, because folderTargets
    // handles them under its own rules.
    if (!l->IsFrameLineLayer() || l->GetLayerType() == QVKIND_FRAME_FOLDER || !usable(l)) continue;
    // The form checks pass false and look at each frame-line layer. Changing and merging pass true
    // and keep to layers of the kind QVKIND_FRAME_LINE.
    if (frameLineKindOnly && l->GetLayerType() != QVKIND_FRAME_LINE) continue;
    out.push_back(l);
  }
  return out;
}

// The shared count of both checks: the rulers looked at, and how many fail each of two form tests.
struct FormCount {
  // total counts the rulers of the target layers, and sum those a command would act on. first and
  // second are filled by the caller's test, so their meaning depends on the check: separation uses
  // first alone, expansion uses both.
  int total = 0, sum = 0, first = 0, second = 0;
};

template <class Test>
FormCount countForms(const FramePage &f, int &any, Test test) {
  FormCount c;
  const std::vector<QVLayer *> targets = f.folderMode ? folderTargets(f) : lineTargets(f, false);
  for (QVLayer *l : targets) {
    const int n = QVRulerOps::GetRulerCount(l);
    // In folder mode a selected folder takes part with all its rulers, so sum equals total. In
    // line mode just the selected rulers count: a layer with 5 rulers and 2 selected adds 5 to
    // total and 2 to sum.
    const int s = f.folderMode ? n : QVRulerOps::GetSelectedRulerCount(l);
    c.total += n;
    c.sum += s;
    // A layer with nothing selected still adds to total, which baseFramesOnly needs, but it
    // neither sets any nor reaches the form test.
    if (s == 0) continue;
    any = 1;
    // The second argument tells the form check whether to keep to the selected rulers: 0 in folder
    // mode, 1 for frame lines.
    test(l, f.folderMode ? 0 : 1, c);
  }
  return c;
}

int baseFramesOnly(const FramePage &f, const FormCount &c, int &any) {
  if (c.sum > 0) return 1;
  // This is the case with no ruler selected in line mode. If the layers hold exactly one ruler per
  // page, for example 2 rulers on a document of 2 pages, they are accepted as targets without a
  // selection. With 3 rulers on 2 pages the user has to select.
  if (c.total != 0 && c.total == f.page->GetPageInfo()->GetPageCount()) {
    any = 1;
    return 1;
  }
  return 0;
}

// after runs once a layer changed, with the group its further records join.
template <class Change, class After>
int changeFrames(CPageEditView *view, int name, Change change, After after) {
  // The mode and the targets are worked out from the view on each call, so the caller passes no
  // layer list and a call from a preview sees the current state.
  FramePage f = framePage(view);
  if (!f.page) return 0;
  auto group = std::make_unique<CDoItemMulti>(f.handler);
  group->SetNameById(name);
  const std::vector<QVLayer *> targets = f.folderMode ? folderTargets(f) : lineTargets(f, true);
  for (QVLayer *l : targets) {
    // The record has to be made before change runs, as it holds the state to go back to. When
    // change does not return 1, the record is destroyed unused and the layer adds nothing to the
    // step.
    auto record = std::make_unique<CDoItemRuler>(f.handler, l);
    if (change(f, l) != 1) continue;
    l->PushModify();
    RefreshRulers(l);
    group->AddChild(record.release());
    // The ruler record is already in the group at this point, so whatever after adds comes behind
    // it. The group still belongs to this function, and after must not keep or delete it.
    after(f, l, group.get());
  }
  // With no layer changed, no step enters the history and the empty group is freed on return. The
  // views are still updated, and 0 tells the caller that nothing happened.
  if (group->GetChildCount() == 0) {
    f.handler->UpdateAllViews(kAllButPalettes, kUpdateLayers, nullptr);
    return 0;
  }
  // The history takes over the group together with its child records, so one undo covers all
  // layers changed by this call.
  f.handler->GetDoManager()->AddItem(group.release());
  f.handler->UpdateAllViews(0, kUpdateBoth, nullptr);
  return 1;
}

// The panels a split folder hands to its copies. The ruler record keeps the live ruler data and the
// frame area, not the panels the folder draws, which would otherwise stay with the copies on undo.
class CDoItemFolderPanels : public CDoItem {
 public:
  // The folder is remembered by its layer id and looked up again on each undo or redo, so the
  // record holds no pointer to a layer that other steps may remove or put back.
  CDoItemFolderPanels(CPageDocHandler *owner, QVFrameFolderLayer *folder)
      : CDoItem(owner), m_id(folder->GetLayerID()) {
    Take(folder, m_before);
  }
  // Must be called after the split and before the record joins a group. Without it m_after stays
  // empty, and a redo would leave the folder with no panels.
  void TakeAfter(QVFrameFolderLayer *folder) { Take(folder, m_after); }
  void Undo(UNDO_REPORT &report) override { Put(m_before, report); }
  void Redo(UNDO_REPORT &report) override { Put(m_after, report); }

 private:
  using Panels = std::vector<std::unique_ptr<QVRulerObject>>;
  static void Take(QVFrameFolderLayer *folder, Panels &out) {
    out.clear();
    // The panels are cloned because the folder goes on to change or delete its own objects. The
    // record owns its copies.
    for (int i = 0; i < folder->GetRulerCount(); ++i) out.emplace_back(folder->GetRulerObject(i)->Clone());
  }
  void Put(const Panels &panels, UNDO_REPORT &report) {
    QVPageDocument *page = m_owner ? m_owner->GetPageDocument() : nullptr;
    auto *folder = page ? dynamic_cast<QVFrameFolderLayer *>(page->GetLayerArray()->FindLayerID(m_id)) : nullptr;
    // If the document is gone or the id no longer leads to a frame folder, the step does nothing
    // and sets no report flags.
    if (!folder) return;
    while (folder->GetRulerCount() > 0) folder->DeleteRulerObject(folder->GetRulerObject(0));
    // The folder is emptied first and then given fresh clones, not the stored panels themselves,
    // so the same record can be undone and redone any number of times.
    for (const auto &p : panels) folder->AddRulerObject2(p->Clone());
    folder->RefreshRulerImage();
    report.flags |= UNDO_LAYER_DISPLAY | UNDO_PAGE_CONTENT;
  }

  int32_t m_id;
  Panels m_before, m_after;
};

}  // namespace

// Cuts one folder by its panels and appends the records to the caller's group, which must not be
// null. A layer that is not a frame folder is left alone. The view is not needed, so the function
// can also be called without one.
void SeparateFrameFolder(CPageDocHandler *handler, QVPageDocument *page, QVLayer *folder, CDoItemMulti *group,
                         int direction) {
  FramePage f;
  f.handler = handler;
  f.page = page;
  auto *frames = dynamic_cast<QVFrameFolderLayer *>(folder);
  if (!frames) return;
  QVLayerPtrArray made, sources;
  QVLayerArray *layers = f.page->GetLayerArray();
  // The story's page ending decides the order the new folders are read in.
  int readingOrder = 1;
  // The order is 1 unless a story document is found whose page ending is 0, so a page without a
  // story is split with order 1.
  if (CStoryDocHandler *story = f.handler->GetStoryDocHandler())
    if (QVStoryDocument *doc = story->GetStoryDocument()) readingOrder = doc->GetPageEnding() == 0 ? 0 : 1;
  // The panels are captured before SeparateFrame, which takes some of them out of the folder. If
  // it makes no new folder, the function returns and this snapshot is dropped unused.
  auto panels = std::make_unique<CDoItemFolderPanels>(f.handler, frames);
  const int above = frames->SeparateFrame(made, sources, readingOrder, direction);
  if (made.GetSize() == 0) return;
  panels->TakeAfter(frames);
  group->AddChild(panels.release());
  // Read before the folders are closed further down, because the last loop needs to know how the
  // folder stood at the start.
  const int open = folder->IsOpen();
  std::vector<QVFolderLayer *> frameFolders;
  {
    // The lock covers the insertions, the closing and CopyLayerFinish, and ends with this block,
    // so the previews below are refreshed after it is released.
    QVCallbackLocker lock(layers);
    // The panel read first keeps the upper place: the new folders go above the cut one or below its
    // contents.
    int at = above == 1 ? layers->GetIndex(folder) + 1
                        : layers->GetIndex(folder) - layers->GetLowerIndentLayer(folder, 0);
    // Each insertion returns the position for the next one. With the cut folder at index 7 and 3
    // layers counted below it, the first new layer goes in at 8 when above is 1, and otherwise at
    // 4, under the folder's contents.
    for (int i = 0; i < made.GetSize(); ++i) {
      at = f.page->InsertLayer(made[i], at, 0);
      group->AddChild(CDoItemRestoreLayer::CreateAdded(f.handler, made[i], ""));
      // made may hold layers other than frame folders. They are inserted and recorded in the same
      // way, but the opening and closing below applies to frame folders alone.
      if (made[i]->GetLayerType() == QVKIND_FRAME_FOLDER) frameFolders.push_back(static_cast<QVFolderLayer *>(made[i]));
    }
    frameFolders.push_back(frames);
    if (!open)
      for (QVFolderLayer *ff : frameFolders) ff->FolderClose(0);
    QVFolderLayer::CopyLayerFinish(made, sources);
  }
  // Separated frames show through an open folder.
  for (QVFolderLayer *ff : frameFolders) {
    // A separated folder ends up open: it is refreshed if the original was open, and opened if
    // not. An unseparated one keeps the original's state, so it is closed when the original was
    // closed and needs nothing when it was open.
    if (ff->IsSeparateFrame()) {
      if (open)
        ff->RefreshPreview(1);
      else
        ff->FolderOpen(0);
    } else if (!open) {
      ff->FolderClose(0);
    }
  }
  f.handler->UpdateOtherViews(nullptr, 1);
}

namespace {

// Splits each separated folder into one folder per new panel, each added as its own step part.
void splitFolder(const FramePage &f, QVLayer *folder, CDoItemMulti *group) {
  SeparateFrameFolder(f.handler, f.page, folder, group, 0);
}

// A dismissed dialog counts as a cancel while the command table is replaying and as a failure
// otherwise. A missing context or table falls under the second case.
int cancelOrFail(const COMMAND_CONTEXT *context) {
  return context && context->table && context->table->IsReplaying() ? COMMAND_CANCELLED : COMMAND_FAILED;
}

// The dialog runs in the application's modal preview state, a current frame folder in edit mode.
template <class Dialog>
INT_PTR runFrameDialog(const COMMAND_CONTEXT *context, Dialog &dialog) {
  // The page must exist. Both Execute methods make sure of it by running their target check first,
  // which returns 0 without a page.
  RULERPAGE p(context);
  CBaseApp *app = GetApp();
  MODALREQUEST request;
  request.flags = MODAL_HIDE_PALETTES | MODAL_DISABLE_DOCUMENTS | MODAL_SWITCH_TOOL;
  request.keepDocument = p.window;
  auto *folder = dynamic_cast<QVFolderLayer *>(p.page->GetLayerArray()->GetCurrentLayer());
  if (folder && folder->GetLayerType() != QVKIND_FRAME_FOLDER) folder = nullptr;
  if (app) app->SetModalMode(1, &request);
  // The former value is kept and put back by leave(), so a dialog run inside another one does not
  // lose the outer dialog's folder.
  QVLayer *const outer = g_dialogFolder;
  // This has to be read before SetEdit(1), which would make the folder look edited in any case. A
  // folder that was already in edit mode is not claimed, so folderTargets goes on asking about its
  // window.
  if (folder && !folder->IsEdit()) g_dialogFolder = folder;
  if (folder) folder->SetEdit(1);
  auto leave = [&] {
    if (folder) folder->SetEdit(0);
    g_dialogFolder = outer;
    if (app) app->SetModalMode(0, &request);
  };
  INT_PTR answer = IDCANCEL;
  // Leaving runs on both ways out. If an exception skipped it, the application would stay modal
  // and the folder would stay in edit mode.
  try {
    answer = dialog.DoModalLoop(1);
  } catch (...) {
    leave();
    throw;
  }
  leave();
  return answer;
}

}  // namespace

int CheckSeparateTarget(const COMMAND_CONTEXT *context, int &any, int &someBad, int &allBad) {
  // The results are cleared before the page test, so the caller gets zeros and not stale values
  // when there is no page.
  any = someBad = allBad = 0;
  FramePage f = framePage(context);
  if (!f.page) return 0;
  FormCount c = countForms(f, any, [&](QVLayer *l, int selected, FormCount &k) {
    const int bad = checkForm(l, f.page, selected, 1, 1, 0);
    k.first += bad;
    if (bad) someBad = 1;
  });
  // Example: layers with 2 and 1 selected rulers give a sum of 3. If the 2 fail, first is 2 and
  // just someBad is set. If all 3 fail, allBad is set as well. The test on sum keeps an empty
  // selection from counting as all bad.
  if (c.sum > 0 && c.first >= c.sum) allBad = 1;
  return baseFramesOnly(f, c, any);
}

int CheckExpandTarget(const COMMAND_CONTEXT *context, int &someNotFit, int &allNotFit, int &someOutside, int &any) {
  someNotFit = allNotFit = someOutside = any = 0;
  FramePage f = framePage(context);
  if (!f.page) return 0;
  if (f.folderMode && f.page->GetLayerArray()->GetCount() == 0) allNotFit = 1;
  // Each layer gets two form tests with the same selection. The first asks for the convex and four
  // flags as well, and the second leaves both at 0. Their counts are kept apart because they lead
  // to different outcomes below.
  FormCount c = countForms(f, any, [&](QVLayer *l, int selected, FormCount &k) {
    const int notFit = checkForm(l, f.page, selected, 1, 1, 1);
    const int outside = checkForm(l, f.page, selected, 0, 0, 1);
    k.first += notFit;
    k.second += outside;
    if (notFit) someNotFit = 1;
    if (outside) someOutside = 1;
  });
  // When each counted ruler fails the second test there is nothing to expand, and the command is
  // disabled. someOutside and any keep the values set by then, so callers must look at the return
  // value first.
  if (c.sum > 0 && c.second >= c.sum) return 0;
  if (c.sum > 0 && c.first >= c.sum) allNotFit = 1;
  return baseFramesOnly(f, c, any);
}

// Works in both modes through changeFrames. Splitting into separate folders happens in folder mode
// with splitFolders at 1, and then just for folders whose rulers were really separated, since the
// second lambda runs after a successful change.
int SeparateFrameLines(CPageEditView *view, int vertCount, int horzCount, int mode, int splitFolders) {
  return changeFrames(
      view, kSeparateName,
      [&](const FramePage &f, QVLayer *l) { QVRulerFunction *rulers = RulersOf(l);
        return rulers ? rulers->SeparateRuler(f.page, vertCount, horzCount, mode) : 0; },
      [&](const FramePage &f, QVLayer *l, CDoItemMulti *group) {
        if (f.folderMode && splitFolders == 1) splitFolder(f, l, group);
      });
}

int ExpandFrameLines(CPageEditView *view, int side1, int side2, int side3, int side4, int mode) {
  return changeFrames(view, kExpandName, [&](const FramePage &f, QVLayer *l) {
    auto *frames = dynamic_cast<QVFrameFolderLayer *>(l);
    int margins[4] = {};
    // The margins have to be read before ExpandRuler and written back after CalcFrameArea. In any
    // other order the recalculated values would replace the user's.
    if (f.folderMode && frames) frames->GetFrameMergin(margins[0], margins[1], margins[2], margins[3]);
    QVRulerFunction *rulers = RulersOf(l);
    const int done = rulers ? rulers->ExpandRuler(f.page, side1, side2, side3, side4, mode) : 0;
    // A changed panel lays its folder's frame area anew; the margins the user set stay.
    if (done == 1 && frames) frames->CalcFrameArea();
    if (done == 1 && f.folderMode && frames) frames->SetFrameMergin(margins[0], margins[1], margins[2], margins[3]);
    return done;
  }, [](const FramePage &, QVLayer *, CDoItemMulti *) {});
}

// The code identifies this command's class. Expansion and merge follow with 618 and 619.
CCommandRulerFrameLineSeparate::CCommandRulerFrameLineSeparate(int32_t i) : CCommandBase(i) { commandCode = 617; }

int32_t CCommandRulerFrameLineSeparate::GetState(const COMMAND_CONTEXT *context) {
  int any = 0, someBad = 0, allBad = 0;
  return CheckSeparateTarget(context, any, someBad, allBad) ? APPCMD_ENABLED : APPCMD_DISABLED;
}

CCommandDataBase *CCommandRulerFrameLineSeparate::CreateData() { return new CCommandRulerFrameLineSeparateData; }

CCommandDataBase *CCommandRulerFrameLineSeparate::CloneData(const CCommandDataBase *data) {
  return CloneRecord<CCommandRulerFrameLineSeparateData>(data);
}

namespace {

void fillSeparate(CWFrameLineSeparateDlg &dialog, const CCommandRulerFrameLineSeparateData &r) {
  dialog.m_values.rightAngle = r.mode == 0;
  dialog.m_values.checkVert = r.vertOn;
  dialog.m_values.checkHorz = r.horzOn;
  // A count below 2 means that direction was off when the record was taken, so the dialog keeps
  // its own number. A record with vertOn 0 and vertCount 1 leaves the vertical field as the dialog
  // set it up.
  if (r.vertCount >= 2) dialog.m_values.vertCount = r.vertCount;
  if (r.horzCount >= 2) dialog.m_values.horzCount = r.horzCount;
}

void takeSeparate(const CWFrameLineSeparateDlg &dialog, CCommandRulerFrameLineSeparateData &r) {
  r.mode = dialog.m_values.rightAngle ? 0 : 1;
  r.vertOn = dialog.m_values.checkVert;
  r.horzOn = dialog.m_values.checkHorz;
  // A direction that is switched off is stored as a count of 1, meaning no cut that way. With
  // vertical on at 3 and horizontal off, the record holds 3 and 1 whatever number the horizontal
  // field shows.
  r.vertCount = r.vertOn ? dialog.m_values.vertCount : 1;
  r.horzCount = r.horzOn ? dialog.m_values.horzCount : 1;
}

}  // namespace

int32_t CCommandRulerFrameLineSeparate::EditData(CCommandDataBase *data) {
  auto *record = dynamic_cast<CCommandRulerFrameLineSeparateData *>(data);
  if (!record) return COMMAND_CANCELLED;
  // Edits recorded settings with no view and no target check, so no page is touched. The record is
  // written after OK alone, and a cancel leaves it as it was.
  CWFrameLineSeparateDlg dialog(nullptr, 0, 0);
  dialog.m_settingsRoot = nullptr;
  fillSeparate(dialog, *record);
  if (dialog.DoModalLoop(1) != IDOK) return COMMAND_CANCELLED;
  takeSeparate(dialog, *record);
  record->edited = 1;
  return COMMAND_DONE;
}

int32_t CCommandRulerFrameLineSeparate::Execute(const COMMAND_CONTEXT *context) {
  int any = 0, someBad = 0, allBad = 0;
  // The check can succeed with any still 0, so both are tested here. A null context also ends
  // here, because the check finds no page, and context can be read freely below.
  if (!CheckSeparateTarget(context, any, someBad, allBad) || !any) {
    alert(kNoTargetAlert);
    return COMMAND_FAILED;
  }
  RULERPAGE p(context);
  CCommandRulerFrameLineSeparateData used;
  const auto *replayed = dynamic_cast<const CCommandRulerFrameLineSeparateData *>(context->data);
  // The dialog is shown unless the context asks for replayed data and the data is of this
  // command's type. Data that is present but not to be taken as it stands still fills in the
  // dialog's fields.
  if (!TakesReplayedData(context) || !replayed) {
    CWFrameLineSeparateDlg dialog(p.view, someBad, allBad);
    if (replayed) fillSeparate(dialog, *replayed);
    if (runFrameDialog(context, dialog) != IDOK) return cancelOrFail(context);
    // On this path the method does not call SeparateFrameLines itself. It takes the accepted
    // values so that they can be recorded.
    takeSeparate(dialog, used);
  } else {
    used.CopyFrom(*replayed);
    // The form results matter for mode 1 alone. In mode 0, the right-angle setting, a replay goes
    // straight to the separation without asking.
    if (allBad && used.mode == 1) {
      alert(kAllBadAlert);
      return COMMAND_FAILED;
    }
    if (someBad && used.mode == 1 && alert(kSomeBadQuestion) != IDYES) return COMMAND_CANCELLED;
    // Nothing separated is a failure, not a done step.
    if (SeparateFrameLines(p.view, used.vertCount, used.horzCount, used.mode, 1) != 1) return COMMAND_FAILED;
  }
  RecordStep(context, &used);
  return COMMAND_DONE;
}

CCommandRulerFrameLineExpand::CCommandRulerFrameLineExpand(int32_t i) : CCommandBase(i) { commandCode = 618; }

int32_t CCommandRulerFrameLineExpand::GetState(const COMMAND_CONTEXT *context) {
  int someNotFit = 0, allNotFit = 0, someOutside = 0, any = 0;
  return CheckExpandTarget(context, someNotFit, allNotFit, someOutside, any) ? APPCMD_ENABLED : APPCMD_DISABLED;
}

CCommandDataBase *CCommandRulerFrameLineExpand::CreateData() { return new CCommandRulerFrameLineExpandData; }

CCommandDataBase *CCommandRulerFrameLineExpand::CloneData(const CCommandDataBase *data) {
  return CloneRecord<CCommandRulerFrameLineExpandData>(data);
}

namespace {

// The record's side1 to side4 match the dialog's sides 0 to 3 in this order. takeExpand uses the
// same order, and the two must be changed together or a replay would expand other sides than the
// user chose.
void fillExpand(CWFrameLineExpandDlg &dialog, const CCommandRulerFrameLineExpandData &r) {
  dialog.m_values.rightAngle = r.mode == 0;
  dialog.m_values.sides[0] = r.side1;
  dialog.m_values.sides[1] = r.side2;
  dialog.m_values.sides[2] = r.side3;
  dialog.m_values.sides[3] = r.side4;
}

void takeExpand(const CWFrameLineExpandDlg &dialog, CCommandRulerFrameLineExpandData &r) {
  r.mode = dialog.m_values.rightAngle ? 0 : 1;
  r.side1 = dialog.m_values.sides[0];
  r.side2 = dialog.m_values.sides[1];
  r.side3 = dialog.m_values.sides[2];
  r.side4 = dialog.m_values.sides[3];
}

}  // namespace

int32_t CCommandRulerFrameLineExpand::EditData(CCommandDataBase *data) {
  auto *record = dynamic_cast<CCommandRulerFrameLineExpandData *>(data);
  if (!record) return COMMAND_CANCELLED;
  CWFrameLineExpandDlg dialog(nullptr, 0, 0, 0);
  fillExpand(dialog, *record);
  if (dialog.DoModalLoop(1) != IDOK) return COMMAND_CANCELLED;
  takeExpand(dialog, *record);
  record->edited = 1;
  return COMMAND_DONE;
}

int32_t CCommandRulerFrameLineExpand::Execute(const COMMAND_CONTEXT *context) {
  int someNotFit = 0, allNotFit = 0, someOutside = 0, any = 0;
  // A selection whose rulers all fail the second form test also ends here, since the check returns
  // 0 for it although any is set.
  if (!CheckExpandTarget(context, someNotFit, allNotFit, someOutside, any) || !any) {
    alert(kNoTargetAlert);
    return COMMAND_FAILED;
  }
  RULERPAGE p(context);
  CCommandRulerFrameLineExpandData used;
  const auto *replayed = dynamic_cast<const CCommandRulerFrameLineExpandData *>(context->data);
  if (!TakesReplayedData(context) || !replayed) {
    CWFrameLineExpandDlg dialog(p.view, someNotFit, allNotFit, someOutside);
    if (replayed) fillExpand(dialog, *replayed);
    if (runFrameDialog(context, dialog) != IDOK) return cancelOrFail(context);
    takeExpand(dialog, used);
  } else {
    used.CopyFrom(*replayed);
    if (someNotFit && used.mode == 1 && alert(kSomeNotFitQuestion) != IDYES) return COMMAND_CANCELLED;
    if (allNotFit && used.mode == 1) {
      alert(kAllBadAlert);
      return COMMAND_FAILED;
    }
    // This question belongs to mode 0 and the ones above to mode 1, so a replay runs into one
    // group or the other, depending on the recorded mode.
    if (someOutside && used.mode == 0 && alert(kOutsideQuestion) != IDYES) return COMMAND_CANCELLED;
    ExpandFrameLines(p.view, used.side1, used.side2, used.side3, used.side4, used.mode);
    p.handler->UpdateOtherViews(nullptr, 0);
  }
  RecordStep(context, &used);
  return COMMAND_DONE;
}

CCommandRulerFrameLineMerge::CCommandRulerFrameLineMerge(int32_t i) : CCommandBase(i) { commandCode = 619; }

namespace {

std::vector<QVLayer *> singleRulerFolders(const FramePage &f) {
  std::vector<QVLayer *> out;
  // Merging joins exactly one panel from each folder, so folders with several rulers are passed
  // over and do not spoil the count of two.
  for (QVLayer *l : folderTargets(f))
    if (QVRulerOps::GetRulerCount(l) == 1) out.push_back(l);
  return out;
}

}  // namespace

int32_t CCommandRulerFrameLineMerge::GetState(const COMMAND_CONTEXT *context) {
  FramePage f = framePage(context);
  if (!f.page) return APPCMD_DISABLED;
  if (f.folderMode) return singleRulerFolders(f).size() == 2 ? APPCMD_ENABLED : APPCMD_DISABLED;
  // One layer must hold exactly two selected rulers. One selected ruler on each of two layers does
  // not enable the command.
  for (QVLayer *l : lineTargets(f, true))
    if (QVRulerOps::GetSelectedRulerCount(l) == 2) return APPCMD_ENABLED;
  return APPCMD_DISABLED;
}

namespace {

bool holds(const QVLayerPtrArray &layers, const QVLayer *l) {
  for (int i = 0; i < layers.GetSize(); ++i)
    if (layers[i] == l) return true;
  return false;
}

// Joins the two single-ruler folders into a new one after the later of them that takes both folders'
// contents, the first folder's on top, and removes the two.
int mergeFolders(const FramePage &f, CDoItemMulti *group) {
  const std::vector<QVLayer *> two = singleRulerFolders(f);
  // GetState asks for the same two folders, but the list is built afresh here, so the result does
  // not depend on when the state was last read. Up to the insertion below, each return leaves the
  // page unchanged.
  if (two.size() != 2) return 0;
  QVLayer *a = two[0], *b = two[1];
  QVLayerArray *layers = f.page->GetLayerArray();
  QVLayerPtrArray aContents, bContents;
  layers->GetLowerIndentLayer(a, 0, aContents);
  layers->GetLowerIndentLayer(b, 0, bContents);
  // A folder inside the other would be moved twice.
  if (holds(aContents, b) || holds(bContents, a)) return 0;
  // Both panels must be closed shapes before they are merged. An open one ends the merge.
  for (QVLayer *l : {a, b})
    if (!QVRulerOps::GetRulerObject(l, 0)->IsClosed()) return 0;
  std::unique_ptr<QVRulerObject> merged(
      QVRulerFunction::FrameLineMergeMain(QVRulerOps::GetRulerObject(a, 0), QVRulerOps::GetRulerObject(b, 0)));
  if (!merged) return 0;
  // Each folder has its own layer coordinates, so both frame areas are turned into page
  // coordinates before they are united. The union is turned back into the new folder's coordinates
  // further down.
  UCRect area = a->LayerToPage(a->GetFrameArea());
  const UCRect bArea = b->LayerToPage(b->GetFrameArea());
  area.UnionRect(&bArea);
  // The new folder starts as a copy of the first one and so takes over its settings. Until it is
  // inserted, made owns it, and a failed cast frees it.
  std::unique_ptr<QVLayer> made(a->CopyLayer(0, f.page, 0, 0));
  auto *folder = dynamic_cast<QVFrameFolderLayer *>(made.get());
  if (!folder) return 0;
  folder->AddRulerObject(merged.release());
  RefreshRulers(folder);
  folder->SetFrameArea(folder->PageToLayer(area));

  QVCallbackLocker lock(layers);
  // Taking the larger index puts the new folder above both: with the two at 3 and 8 it goes in at
  // 9. From here the page holds the folder, so made gives it up.
  f.page->InsertLayer(folder, std::max(layers->GetIndex(a), layers->GetIndex(b)) + 1, 1);
  made.release();
  group->AddChild(CDoItemRestoreLayer::CreateAdded(f.handler, folder, nullptr));
  auto order = std::make_unique<CDoItemLayerOrder>(f.handler);
  // Captured after the new folder is in and before anything moves, so this record covers just the
  // reordering. The added folder and the two removed ones have records of their own.
  order->CaptureBefore(layers);
  // The contents are taken out of the array but not destroyed, since the same pointers are
  // inserted again below. Both groups go out before either is put back.
  for (const QVLayerPtrArray *contents : {&aContents, &bContents})
    for (int i = contents->GetSize() - 1; i >= 0; --i) layers->SimpleDelete((*contents)[i], 0);
  // B's contents keep their depth below the new folder, which stands where A stood.
  const int shift = a->GetPaletteIndent() - b->GetPaletteIndent();
  for (int i = 0; i < bContents.GetSize(); ++i) bContents[i]->SetPaletteIndent(bContents[i]->GetPaletteIndent() + shift);
  // The index is read again because taking out the contents may have moved the folder. Each
  // insertion returns the position for the next, which keeps B's contents following on from A's.
  int at = layers->GetIndex(folder);
  for (const QVLayerPtrArray *contents : {&aContents, &bContents})
    for (int i = 0; i < contents->GetSize(); ++i) at = layers->SimpleInsert((*contents)[i], at);
  order->CaptureAfter(layers);
  if (QVLayer *target = f.view->GetTargetLayer()) order->SetFolderId(target->GetLayerID());
  group->AddChild(order.release());
  // The old folders go last, once their contents have moved out. Each deletion record is made
  // while the folder is still in the array.
  for (QVLayer *old : {a, b}) {
    group->AddChild(CDoItemRestoreLayer::CreateDeleted(f.handler, old, nullptr));
    layers->SimpleDelete(old, 0);
  }
  layers->SetCurrentLayer(folder, 0, 0);
  folder->RefreshPreview(1);
  f.handler->BackupLayer(folder, 1);
  return 1;
}

}  // namespace

int32_t CCommandRulerFrameLineMerge::Execute(const COMMAND_CONTEXT *context) {
  FramePage f = framePage(context);
  if (!f.page) return COMMAND_FAILED;
  // If nothing merges, the group and any records in it are freed on return and the history is left
  // alone.
  auto group = std::make_unique<CDoItemMulti>(f.handler);
  group->SetNameById(kMergeName);
  bool merged = false;
  if (f.folderMode) {
    merged = mergeFolders(f, group.get()) == 1;
  } else {
    for (QVLayer *l : lineTargets(f, true)) {
      if (QVRulerOps::GetSelectedRulerCount(l) != 2) continue;
      auto record = std::make_unique<CDoItemRuler>(f.handler, l);
      QVRulerFunction *rulers = RulersOf(l);
      // Success needs both the return value and a real change in the record. If either is missing,
      // the record is dropped and the next layer is tried.
      if (rulers && rulers->FrameLineMerge() == 1 && record->IsChanged()) {
        l->PushModify();
        group->AddChild(record.release());
        merged = true;
        // One command merges one pair: the first layer that succeeds ends the search, even if
        // another layer also has two selected rulers.
        break;
      }
    }
  }
  if (!merged) {
    alert(kMergeFailedAlert);
    return COMMAND_FAILED;
  }
  if (group->GetChildCount() > 0) f.handler->GetDoManager()->AddItem(group.release());
  f.handler->UpdateAllViews(0, kUpdateBoth, nullptr);
  // A merge has no settings, so the step is recorded without data.
  RecordStep(context, nullptr);
  return COMMAND_DONE;
}
