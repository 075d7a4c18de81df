/*
 * Changes the set of pages in a story, working from the entries selected in the context's window.
 * A command first makes the refusals that hold for the whole story, then changes entries and page
 * folders, and finally calls StoryChanged and RecordStep in that order. Clear and delete put more
 * in front of the change: one backup question for the whole selection, then for a page with a file
 * the closing of its windows and the storing of the copy. Positions are counted in entries but
 * limits in pages, and the two differ for blanks and spreads. Copy, clear and delete save what was
 * reached when an exception stops them, and pass it on.
 */
#include <algorithm>
#include <vector>

#include "app/commands/commandtable.h"
#include "app/commands/storycommanddata.h"
#include "app/commands/storycommands.h"
#include "app/dialogs/insertpagedlg.h"
#include "app/dialogs/storydialogs.h"
#include "app/palettes/palettes.h"
#include "app/shell/baseapp.h"
#include "app/view/pageeditview.h"
#include "app/windows/pagewindow.h"
#include "app/windows/storydochandler.h"
#include "app/windows/storyrecords.h"
#include "common/base/ucalert.h"
#include "common/window/uccursor.h"
#include "common/window/ucwindow.h"
#include "core/documents/qvstorydocument.h"
#include "core/documents/qvstorypage.h"

namespace {

// The pages an entry adds to the page count. A selection of one page, one blank entry and one
// spread counts as 1 + 0 + 2 = 3.
int pagesOf(const QVStoryLayer *e) {
  if (e->IsBlank()) return 0;
  return e->IsDoubleStructure() ? 2 : 1;
}

// A selected blank entry counts here too, unlike in StoryHasSelectedPage.
int anySelected(const QVStoryDocument &story) { return story.GetFirstSelectedIndex() >= 0; }

// The backup question for the first selected entry with a page: 1 go on (choice set), 2 not Yes.
int askBackupForSelection(QVStoryDocument &story, unsigned alertId, int32_t &backup) {
  backup = 1;
  // The loop returns at the first selected entry that has a page, so one answer covers the whole
  // selection.
  for (int i = 0; i < story.GetLayerCount(0); ++i) {
    QVStoryLayer *e = story.GetLayer(i);
    if (e->IsSelected() && !e->IsBlank() && e->IsExistencePage())
      return AskPageBackup(alertId, backup) == IDYES ? 1 : 2;
  }
  // Nothing selected has a page to lose, so the run goes on without a question and backup keeps
  // its 1.
  return 1;
}

// 1 after the alert naming the entry's locked page folder.
int refuseLocked(QVStoryLayer &entry) {
  // The callers leave their loop on 1, so entries handled before the locked one stay changed.
  if (!entry.IsPageFolderLocking()) return 0;
  UCFilePath folder;
  entry.GetPageFolderPath(folder);
  UCString path;
  folder.GetFullPath(path);
  UCAlert a;
  a.SetAlertID(QVALERT_STORY_FOLDER_LOCKED, 0, path);
  a.doAlert(StoryAlertOwner());
  return 1;
}

// Has to run after the windows of the page are closed and before the page is cleared or deleted,
// because it reads the page file in place. The index is needed for the page number in the name.
void backUp(QVStoryDocument &story, int index) {
  QVStoryLayer *e = story.GetLayer(index);
  UCFilePath file;
  e->GetPageFilePath(file);
  UCString name;
  MakePageBackupName(name, story, index, e->IsDoubleStructure());
  StorePageBackup(file, name);
}

}  // namespace

// ---- shared -----------------------------------------------------------------------------------------

int ClosePageWindowsOfFile(const UCFilePath &pageFile, int discard) {
  CBaseApp *app = GetApp();
  // Without an application or a file there is no window to look for, which counts as done.
  if (!app || !pageFile.IsExistence()) return 1;
  CDocWindow *previous = nullptr;
  while (CDocWindow *d = app->FindDocWindowByPath(pageFile, DOC_KIND_PAGE)) {
    // A window that kept its page would be found for ever.
    if (d == previous) return 2;
    previous = d;
    auto *w = dynamic_cast<CPageWindow *>(d);
    if (!w) return 2;
    SetActiveWindow(*w);
    // A page with a focus layer is closed together with its window. previous is then reset,
    // because it would point to a deleted window and a later one could have the same address.
    if (w->GetPageView() && w->GetPageView()->HasFocusLayer()) {
      if (!w->Close()) return 2;
      w->DeleteWindow();
      previous = nullptr;
      continue;
    }
    int answer = -1;
    // Any answer but 1 is handed to the caller unchanged, and windows closed before it stay
    // closed.
    const int r = w->ClosePage(discard ? 1 : 0, &answer);
    if (r != 1) return r;
  }
  return 1;
}

void MakePageBackupName(UCString &out, const QVStoryDocument &story, int index, int isDouble) {
  UCString base;
  story.GetTitle(base);
  // An untitled story is named after its file, or after the new-document name if it has none. Only
  // these fallbacks lose a .qst ending, in any case: "Tale.QST" has 8 characters and becomes
  // "Tale". The test for more than 4 keeps a bare ".qst" from becoming empty.
  if (base.IsEmpty()) {
    if (!story.GetDocumentFileName(base) || base.GetLength() == 0) story.GetNewDocumentName(base);
    const int n = base.GetLength();
    if (n > 4 && UCString(base.GetStr() + n - 4).CompareNoCase(".qst") == 0) base.SetLength(n - 4);
  }
  // IndexToPage counts from 0 and the name from 1: a result of 3 gives page 4, and a spread there
  // is named with 4 and 5.
  const int page = story.IndexToPage(index, 0) + 1;
  UCString format;
  // The format and the argument list below must change together: text 3031 is filled with two page
  // numbers, 3032 with one.
  format.LoadStringA(isDouble ? 3031 : 3032);
  UCString name;
  if (isDouble)
    name.Format(format.GetStr(), base.GetStr(), page, page + 1);
  else
    name.Format(format.GetStr(), base.GetStr(), page);
  out = name;
}

int AskPageBackup(unsigned alertId, int32_t &keepCopy) {
  CWStoryPageBackupDlg dialog(alertId);
  const int answer = dialog.Run(StoryAlertOwner());
  // keepCopy is written for Yes alone; with another answer the caller's value stands.
  if (answer == IDYES) keepCopy = dialog.backup;
  return answer;
}

void StorePageBackup(const UCFilePath &pageFile, const UCString &name) {
  CBaseApp *app = GetApp();
  // The palette stays null when there is no application or the palette is not found, and the call
  // below is made either way.
  auto *palette = app ? dynamic_cast<CMaterialPalette *>(app->FindPalette(PALETTE_MATERIAL)) : nullptr;
  CMaterialPalette::AddPageBackupTo(palette, pageFile, name.GetStr());
}

// ---- insert -----------------------------------------------------------------------------------------

CCommandStoryInsertNewPage::CCommandStoryInsertNewPage(int32_t commandId)
    : CCommandStoryBase(commandId, 1014, StoryMenuCode("3009")) {}

int32_t CCommandStoryInsertNewPage::GetState(const COMMAND_CONTEXT *context) {
  return StateWhileSelected(context);
}

int32_t CCommandStoryInsertNewPage::Execute(const COMMAND_CONTEXT *context) {
  CPageWindow *w = StoryWindow(context);
  QVStoryDocument *story = Story(w);
  if (!story || !anySelected(*story)) return COMMAND_FAILED;
  // The new page goes behind the first selected entry, not the last: with entries 2 and 4 selected
  // it is inserted at 3. Refusals are left to the handler, and any answer but 1 ends here with
  // nothing recorded.
  if (w->GetStoryDocHandler()->InsertNewPage(story->GetFirstSelectedIndex() + 1) != 1) return COMMAND_FAILED;
  StoryChanged(*w->GetStoryDocHandler());
  // No record goes with the step, so a replay works from the selection of that moment.
  RecordStep(context, nullptr);
  return COMMAND_DONE;
}

CCommandStoryInsertSelect::CCommandStoryInsertSelect(int32_t commandId)
    : CCommandStoryBase(commandId, 1001, StoryMenuCode("300A")) {}

int32_t CCommandStoryInsertSelect::GetState(const COMMAND_CONTEXT *context) {
  return StateWhileSelected(context);
}

int32_t CCommandStoryInsertSelect::Execute(const COMMAND_CONTEXT *context) {
  CPageWindow *w = StoryWindow(context);
  QVStoryDocument *story = Story(w);
  if (!story) return COMMAND_FAILED;
  const int f = story->GetFirstSelectedIndex();
  if (f < 0) return COMMAND_FAILED;
  // The tests stop at the first refusal, so one alert is shown at most. The limit is tried with a
  // single page here because the real count is not known yet.
  if (RefuseReadOnly(*story) || RefuseImposition(*story) || RefusePageLimit(*story, 1)) return COMMAND_FAILED;

  // Collects the values from either the replay or the dialog, so that the step records what was
  // really inserted.
  CCommandStoryInsertSelectData used;
  const auto *replayed = dynamic_cast<const CCommandStoryInsertSelectData *>(context->data);
  if (TakesReplayedData(context) && replayed) {
    // The dialog's own checks: the page limit for the whole count, and an odd count before a spread.
    CInsertPageDlgData check(story);
    if (!check.SetInsertPages(StoryAlertOwner(), replayed->count, replayed->before, replayed->pageInfo,
                              replayed->templatePath))
      return COMMAND_FAILED;
    used.CopyFrom(*replayed);
  } else {
    CWInsertPageDlg dialog(story, 0);
    dialog.m_data.pageInfo = *story->GetPageInfo();
    if (dialog.DoModal(*w) != IDOK) return COMMAND_CANCELLED;
    used.pageInfo = dialog.m_data.pageInfo;
    used.count = dialog.m_data.pageCount;
    used.before = dialog.m_data.insertFront;
    used.templatePath = dialog.m_data.templatePath;
  }

  CStoryDocHandler &handler = *w->GetStoryDocHandler();
  {
    // Held until the block ends, so the loader stays paused through the insertion and the saving.
    CStoryDocHandler::LoaderPause pause(handler);
    UCWaitCursor wait;
    // With entry 2 as the first selected, before inserts at 2 and moves that entry back, and after
    // inserts at 3.
    const int index = used.before ? f : f + 1;
    // The template is used only while its file still exists; otherwise the page settings of the
    // same record are used. The path names a file, but the insertion wants its folder.
    if (!used.templatePath.IsEmpty() && used.templatePath.IsExistence()) {
      UCFilePath folder;
      used.templatePath.GetFolderPath(folder);
      story->InsertPageFromFile(used.count, index, &folder);
    } else {
      story->InsertPageFromInfo(used.count, index, used.pageInfo);
    }
    StoryChanged(handler);
  }
  RecordStep(context, &used);
  return COMMAND_DONE;
}

int32_t CCommandStoryInsertSelect::EditData(CCommandDataBase *data) {
  auto *record = dynamic_cast<CCommandStoryInsertSelectData *>(data);
  if (!record) return COMMAND_CANCELLED;
  // Edits a recorded step without a story, so the dialog gets a null one. The record is written
  // only after OK, and a cancel leaves it as it was.
  CWInsertPageDlg dialog(nullptr, 1);
  dialog.m_data.pageInfo = record->pageInfo;
  dialog.m_data.pageCount = record->count;
  dialog.m_data.insertFront = record->before;
  dialog.m_data.templatePath = record->templatePath;
  // The template option starts off when the recorded file is gone, though its path is still passed
  // to the dialog.
  dialog.m_useTemplate = !record->templatePath.IsEmpty() && record->templatePath.IsExistence();
  if (dialog.DoModal(StoryAlertOwner()) != IDOK) return COMMAND_CANCELLED;
  record->pageInfo = dialog.m_data.pageInfo;
  record->count = dialog.m_data.pageCount;
  record->before = dialog.m_data.insertFront;
  record->templatePath = dialog.m_data.templatePath;
  record->edited = 1;
  return COMMAND_DONE;
}

CCommandDataBase *CCommandStoryInsertSelect::CreateData() { return new CCommandStoryInsertSelectData; }

CCommandDataBase *CCommandStoryInsertSelect::CloneData(const CCommandDataBase *data) {
  return CloneRecord<CCommandStoryInsertSelectData>(data);
}

// ---- copy -------------------------------------------------------------------------------------------

CCommandStoryCopyPage::CCommandStoryCopyPage(int32_t commandId)
    : CCommandStoryBase(commandId, 1023, StoryMenuCode("3006")) {}

int32_t CCommandStoryCopyPage::GetState(const COMMAND_CONTEXT *context) {
  return StateWhileSelected(context);
}

int32_t CCommandStoryCopyPage::Execute(const COMMAND_CONTEXT *context) {
  CPageWindow *w = StoryWindow(context);
  QVStoryDocument *story = Story(w);
  if (!story) return COMMAND_FAILED;
  // The positions are gathered before anything is inserted, along with the pages to add for the
  // limit and the number of copies for the progress bar. Blank entries are listed but add to
  // neither count.
  std::vector<int> selected;
  int added = 0, pageEntries = 0;
  for (int i = 0; i < story->GetLayerCount(0); ++i)
    if (story->GetLayer(i)->IsSelected()) {
      selected.push_back(i);
      added += pagesOf(story->GetLayer(i));
      pageEntries += !story->GetLayer(i)->IsBlank();
    }
  if (selected.empty()) return COMMAND_FAILED;
  if (RefuseReadOnly(*story) || RefuseImposition(*story)) return COMMAND_FAILED;
  // The copies count as the pages they add: a spread is two.
  if (RefusePageLimit(*story, added)) return COMMAND_FAILED;

  CStoryDocHandler &handler = *w->GetStoryDocHandler();
  // Copies go behind the last selected entry, so the positions in selected stay valid while the
  // story grows. A blank entry can set this place as well: with a page at 1 and a blank at 3
  // selected, the copy lands at 4.
  const int t = selected.back() + 1;
  const int entriesAtStart = story->GetLayerCount(0);
  UCWaitCursor wait;
  CStoryDocHandler::LoaderPause pause(handler);
  UCFilePath storyFolder;
  story->GetFolderPath(storyFolder);
  CBaseApp *app = GetApp();
  UCString title;
  title.LoadStringA(2005);
  // A single page runs without a progress bar. Where BeginProgress succeeded, both the normal and
  // the failing way out must call EndProgress.
  const int progress = pageEntries > 1 && app && app->BeginProgress(pageEntries, title.GetStr());
  int pages = story->GetPageCount();
  int inserted = 0;
  try {
    for (size_t j = 0; j < selected.size(); ++j) {
      QVStoryLayer *source = story->GetLayer(selected[j]);
      if (source->IsBlank()) continue;
      if (progress) {
        // Only paint and erase messages are fetched and dispatched, so windows redraw while queued
        // mouse and key input waits and cannot start another command on the half-changed story.
        MSG m;
        while (PeekMessageA(&m, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) DispatchMessageA(&m);
        while (PeekMessageA(&m, nullptr, WM_ERASEBKGND, WM_ERASEBKGND, PM_REMOVE)) DispatchMessageA(&m);
      }
      auto *copy = new QVStoryLayer(storyFolder, 1);
      // The settings are copied, so the source entry stays untouched. The structure is set on both
      // the settings and the new entry, which keeps the copy of a spread a spread.
      QVPageInfo info(*source->GetPageInfo());
      info.SetStructure(source->GetStructure(), 1);
      copy->SetStructure(source->GetStructure());
      copy->SetPageInfo(info);
      if (t == entriesAtStart)
        story->GetLayerArray().Add(copy);
      else
        story->GetLayerArray().InsertAt(t + inserted, copy);
      // The counters move before the folder is copied. If that copying throws, the entry is
      // already in the story and the page count saved below includes it. With five entries and 1
      // and 3 selected, the copies go to 4 and 5 and the old entry 4 ends at 6.
      ++inserted;
      pages += pagesOf(source);
      UCFilePath sourceFolder;
      source->GetPageFolderPath(sourceFolder);
      // A source without a folder still yields an entry, with its settings alone.
      if (sourceFolder.IsExistence()) copy->CopyPageTemplateFolder(sourceFolder);
      if (progress) app->StepProgress();
    }
  } catch (...) {
    if (progress) app->EndProgress();
    // The count covers the copies inserted so far and has to be set before the story is saved.
    story->SetPageCount(pages);
    SaveAfterFailure(handler);
    throw;
  }
  if (progress) app->EndProgress();
  story->SetPageCount(pages);
  story->AlignPageLeftRight();
  StoryChanged(handler);
  RecordStep(context, nullptr);
  return COMMAND_DONE;
}

// ---- clear ------------------------------------------------------------------------------------------

CCommandStoryClearPage::CCommandStoryClearPage(int32_t commandId)
    : CCommandStoryBase(commandId, 1003, StoryMenuCode("3007")) {}

int32_t CCommandStoryClearPage::GetState(const COMMAND_CONTEXT *context) {
  QVStoryDocument *story = Story(StoryWindow(context));
  // A selection of blank entries alone leaves the command off, as there is no page to clear.
  return story && StoryHasSelectedPage(*story) ? APPCMD_ENABLED : APPCMD_DISABLED;
}

int32_t CCommandStoryClearPage::Execute(const COMMAND_CONTEXT *context) {
  CPageWindow *w = StoryWindow(context);
  QVStoryDocument *story = Story(w);
  if (!story || !anySelected(*story)) return COMMAND_FAILED;
  if (RefuseReadOnly(*story)) return COMMAND_FAILED;
  int32_t backup = 1;
  if (askBackupForSelection(*story, QVALERT_STORY_BACKUP_CLEAR, backup) != 1) return COMMAND_CANCELLED;

  CStoryDocHandler &handler = *w->GetStoryDocHandler();
  {
    CStoryDocHandler::LoaderPause pause(handler);
    UCWaitCursor wait;
    try {
      for (int i = 0; i < story->GetLayerCount(0); ++i) {
        QVStoryLayer *e = story->GetLayer(i);
        if (!e->IsSelected() || e->IsBlank() || !e->IsExistencePage()) continue;
        UCFilePath file;
        e->GetPageFilePath(file);
        // A window that kept its page ends the run: the page under it is left alone.
        if (ClosePageWindowsOfFile(file, !backup) != 1) break;
        if (refuseLocked(*e)) break;
        // The copy has to be stored before the page is cleared, since it is made from the page
        // file.
        if (backup) backUp(*story, i);
        if (e->ClearPage(!backup) == -1) break;
        // The cleared page takes the story's settings but keeps its own structure, so a spread
        // still takes up two pages.
        QVPageInfo info(*story->GetPageInfo());
        info.SetStructure(e->GetStructure(), 1);
        e->SetPageInfo(info);
      }
    } catch (...) {
      SaveAfterFailure(handler);
      throw;
    }
    // Also reached when the loop stopped early: the pages cleared up to then are saved and the
    // step counts as done.
    StoryChanged(handler);
  }
  RecordStep(context, nullptr);
  return COMMAND_DONE;
}

// ---- delete -----------------------------------------------------------------------------------------

CCommandStoryDeletePage::CCommandStoryDeletePage(int32_t commandId)
    : CCommandStoryBase(commandId, 1002, StoryMenuCode("3008")) {}

int32_t CCommandStoryDeletePage::GetState(const COMMAND_CONTEXT *context) {
  QVStoryDocument *story = Story(StoryWindow(context));
  // A story keeps at least one entry, so the command is off for a story of one.
  return story && story->GetLayerCount(0) > 1 && anySelected(*story) ? APPCMD_ENABLED : APPCMD_DISABLED;
}

int32_t CCommandStoryDeletePage::Execute(const COMMAND_CONTEXT *context) {
  CPageWindow *w = StoryWindow(context);
  QVStoryDocument *story = Story(w);
  if (!story || !anySelected(*story)) return COMMAND_FAILED;
  if (RefuseReadOnly(*story)) return COMMAND_CANCELLED;
  if (RefuseImposition(*story)) return COMMAND_FAILED;
  int32_t backup = 1;
  if (askBackupForSelection(*story, QVALERT_STORY_BACKUP_DELETE, backup) != 1) return COMMAND_CANCELLED;

  CStoryDocHandler &handler = *w->GetStoryDocHandler();
  {
    CStoryDocHandler::LoaderPause pause(handler);
    UCWaitCursor wait;
    // Tested before the first page goes, so a refusal leaves the story whole. Leaving from inside
    // the block still ends the pause and the wait cursor.
    if (story->IsIncludeStructure() && !qvStorySpreadsFit(*story, story->GetPageEnding(), story->GetPageStart(), 1)) {
      Alert(QVALERT_STORY_DELETE_SPREAD);
      return COMMAND_FAILED;
    }
    try {
      // The index advances only past entries that are not selected, because DeleteLayer moves the
      // next entry into the same place. With three entries all selected, two go from place 0 and
      // the count of 1 ends the loop, leaving the old third entry.
      for (int i = 0; i < story->GetLayerCount(0) && story->GetLayerCount(0) > 1;) {
        QVStoryLayer *e = story->GetLayer(i);
        if (!e->IsSelected()) {
          ++i;
          continue;
        }
        UCFilePath file;
        e->GetPageFilePath(file);
        // An entry that is blank or has no page file skips the closing and the backup but is still
        // deleted.
        const int exists = !e->IsBlank() && file.IsExistence();
        if (exists && ClosePageWindowsOfFile(file, !backup) != 1) break;
        if (refuseLocked(*e)) break;
        if (exists && backup) backUp(*story, i);
        if (e->DeletePage(!backup) == -1) break;
        // The entry leaves the story only after DeletePage has succeeded; on failure it stays
        // listed.
        story->DeleteLayer(i);
      }
    } catch (...) {
      // The sides are set again before the save on this way out too, since entries may already be
      // gone.
      story->AlignPageLeftRight();
      SaveAfterFailure(handler);
      throw;
    }
    story->AlignPageLeftRight();
    StoryChanged(handler);
  }
  RecordStep(context, nullptr);
  return COMMAND_DONE;
}
