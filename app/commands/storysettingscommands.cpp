/*
 * Commands that change a story's memo, its ending and start, its title and page number
 * information, and the crop marks of its pages. Each Execute finds the story through the window in
 * the context, takes its values from a dialog or, for the ending and the crop marks, from a
 * replayed record, and applies them once nothing can be cancelled any more. Those two rest the
 * thumbnail loader while they change the story, and record the values used so that the step can be
 * replayed. EditData changes such a record without a story at hand.
 */
#include <memory>

#include "app/commands/storycommanddata.h"
#include "app/commands/storycommands.h"
#include "app/dialogs/storydialogs.h"
#include "app/history/doitempageinfo.h"
#include "app/history/domanager.h"
#include "app/shell/baseapp.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/pagewindow.h"
#include "app/windows/storydochandler.h"
#include "app/windows/storythumbnailloader.h"
#include "common/archive/ucarchivefile.h"
#include "common/base/ucexception.h"
#include "common/image/ucvoffscreen.h"
#include "common/window/uccursor.h"
#include "common/window/ucwindow.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvstorydocument.h"
#include "core/documents/qvstorypage.h"
#include "platform/ulw/ulfile.h"

namespace {

constexpr uint32_t kPageFileType = 0x51565047u;  // 'QVPG'

// Returns 1 when the entry has a page file on disk. Callers must not use file after a 0: it may be
// untouched or name a file that doesn't exist.
int fileOf(QVStoryLayer *e, UCFilePath &file) {
  if (e->IsBlank()) return 0;
  e->GetPageFilePath(file);
  return !file.IsEmpty() && file.IsExistence();
}

// Reads the version from the start of the file without loading the page. The archive must use the
// byte order of the documents, where mode 8 means big-endian, or the version would be read with
// its bytes swapped.
uint16_t pageFileVersion(const UCFilePath &file) {
  const uint32_t order = QVDocument::GetEndianModeStatic(1);
  UCArchiveFile ar(UCARCHIVE_LOAD | (order == 8 ? UCARCHIVE_BIGENDIAN : UCARCHIVE_LITTLEENDIAN), 512000);
  ar.FileOpen(file, static_cast<int>(GENERIC_READ), FILE_SHARE_READ, OPEN_EXISTING, 0);
  const uint16_t version = QVDocument::ReadVersionInfoStatic(ar, kPageFileType, 0x500);
  ar.FileClose();
  return version;
}

}  // namespace

// ---- memo -------------------------------------------------------------------------------------------

CCommandStoryMemo::CCommandStoryMemo(int32_t commandId) : CCommandStoryBase(commandId, 1010, StoryMenuCode("300H")) {}

int32_t CCommandStoryMemo::GetState(const COMMAND_CONTEXT *context) {
  return StateWhileSelected(context);
}

// Works on the first selected entry, even when several are selected.
int32_t CCommandStoryMemo::Execute(const COMMAND_CONTEXT *context) {
  CPageWindow *w = StoryWindow(context);
  QVStoryDocument *story = Story(w);
  QVStoryLayer *e = story ? story->GetSelectedLayer(0) : nullptr;
  if (!e) return COMMAND_FAILED;
  // The imposition view has a memo of its own, number 1; the other views use number 0. The same
  // number serves for reading and writing, so one memo can't overwrite the other.
  const int memo = story->GetPageView() == 1 ? 1 : 0;
  CWStoryMemoDlg dialog;
  e->GetMemo(dialog.m_memo, memo);
  if (dialog.DoModal(*w) != IDOK) return COMMAND_CANCELLED;
  e->SetMemo(dialog.m_memo, memo);
  StoryChanged(*w->GetStoryDocHandler());
  // The step is recorded without values. Execute doesn't look at replayed data, so a replay opens
  // the dialog again.
  RecordStep(context, nullptr);
  return COMMAND_DONE;
}

// ---- ending and start -------------------------------------------------------------------------------

CCommandStoryEndingStart::CCommandStoryEndingStart(int32_t commandId)
    : CCommandStoryBase(commandId, 1019, StoryMenuCode("300E")) {}

// Enabled in the imposition view as well; Execute refuses there with a message that gives the
// reason.
int32_t CCommandStoryEndingStart::GetState(const COMMAND_CONTEXT *context) {
  return StoryWindow(context) ? APPCMD_ENABLED : APPCMD_DISABLED;
}

int32_t CCommandStoryEndingStart::Execute(const COMMAND_CONTEXT *context) {
  CPageWindow *w = StoryWindow(context);
  QVStoryDocument *story = Story(w);
  if (!story) return COMMAND_FAILED;
  if (story->GetPageView() == 1) {
    Alert(QVALERT_STORY_ENDING_IMPOSITION);
    return COMMAND_FAILED;
  }
  CCommandStoryEndingStartData used;
  // Null when there is no data or it belongs to another command. The dialog is then used instead.
  const auto *replayed = dynamic_cast<const CCommandStoryEndingStartData *>(context->data);
  if (TakesReplayedData(context) && replayed) {
    // A record may come from another story, so its values have to pass a check against this one
    // before they are used. A refusal leaves the story unchanged.
    CStoryEndingStartDlgData check(story);
    if (!check.SetEndingStart(StoryAlertOwner(), replayed->ending, replayed->start)) return COMMAND_FAILED;
    used.CopyFrom(*replayed);
  } else {
    CWStoryEndingStartDlg dialog(story);
    if (dialog.DoModal(*w) != IDOK) return COMMAND_CANCELLED;
    used.ending = dialog.pageEnding;
    used.start = dialog.pageStart;
  }
  // Unchanged values count as success, but the story isn't marked as changed and no step is
  // recorded.
  if (used.ending == story->GetPageEnding() && used.start == story->GetPageStart()) return COMMAND_DONE;
  CStoryDocHandler &handler = *w->GetStoryDocHandler();
  {
    // Both values are set and the change is announced while the loader rests, so it can't work on
    // a story with the new ending and the old start. It resumes at the end of the block.
    CStoryDocHandler::LoaderPause pause(handler);
    UCWaitCursor wait;
    story->SetPageEnding(used.ending);
    story->SetPageStart(used.start);
    StoryChanged(handler);
  }
  RecordStep(context, &used);
  return COMMAND_DONE;
}

int32_t CCommandStoryEndingStart::EditData(CCommandDataBase *data) {
  auto *record = dynamic_cast<CCommandStoryEndingStartData *>(data);
  if (!record) return COMMAND_CANCELLED;
  // No story is passed, since a record is edited on its own. Whether the values suit a story is
  // checked at replay.
  CWStoryEndingStartDlg dialog(nullptr);
  dialog.pageEnding = record->ending;
  dialog.pageStart = record->start;
  if (dialog.DoModal(StoryAlertOwner()) != IDOK) return COMMAND_CANCELLED;
  record->ending = dialog.pageEnding;
  record->start = dialog.pageStart;
  // Set after OK alone; a cancelled dialog leaves the record as it was.
  record->edited = 1;
  return COMMAND_DONE;
}

CCommandDataBase *CCommandStoryEndingStart::CreateData() { return new CCommandStoryEndingStartData; }

CCommandDataBase *CCommandStoryEndingStart::CloneData(const CCommandDataBase *data) {
  return CloneRecord<CCommandStoryEndingStartData>(data);
}

// ---- story information ------------------------------------------------------------------------------

CCommandStorySettings::CCommandStorySettings(int32_t commandId)
    : CCommandStoryBase(commandId, 1008, StoryMenuCode("300D")) {}

int32_t CCommandStorySettings::GetState(const COMMAND_CONTEXT *context) {
  return StoryWindow(context) ? APPCMD_ENABLED : APPCMD_DISABLED;
}

// Asks and refuses first, then shows the dialog, then writes. Up to the dialog's OK neither the
// story nor a page is changed.
int32_t CCommandStorySettings::Execute(const COMMAND_CONTEXT *context) {
  CPageWindow *w = StoryWindow(context);
  QVStoryDocument *story = Story(w);
  if (!story) return COMMAND_FAILED;
  if (RefuseReadOnly(*story)) return COMMAND_FAILED;
  CBaseApp *app = GetApp();
  // The loop near the end works on page files through documents of its own, so a page open in a
  // window would be changed behind that window's back. One open page refuses the whole command.
  for (int i = 0; i < story->GetLayerCount(0); ++i) {
    UCFilePath file;
    if (fileOf(story->GetLayer(i), file) && app && app->FindDocWindowByPath(file, 0)) {
      Alert(QVALERT_STORY_PAGE_OPEN);
      return COMMAND_FAILED;
    }
  }
  for (int i = 0; i < story->GetLayerCount(0); ++i) {
    UCFilePath file;
    if (!fileOf(story->GetLayer(i), file)) continue;
    // The question is asked once: a yes leaves the loop, so ten old pages don't bring ten
    // questions.
    if (pageFileVersion(file) < 0x500) {
      UCAlert a;
      a.SetAlertID(QVALERT_STORY_OLD_PAGE, 0);
      if (a.doAlert(nullptr) != IDYES) return COMMAND_CANCELLED;
      break;
    }
  }

  // The dialog edits this copy, and the values are read back from it after OK. A field added here
  // needs its counterpart among the setters below, or the edit is lost.
  QVStoryDocument::CREATESTRUCT info;
  story->GetTitle(info.title);
  story->GetSubTitle(info.subTitle);
  story->GetAuthor(info.author);
  info.storyNumber = story->GetStoryNumber();
  info.titlePos = story->GetTitlePos();
  info.authorPos = story->GetAuthorPos();
  info.numberPos = story->GetNumberPos();
  info.viewNombre = story->GetViewNombre();
  info.nombrePos = story->GetNombrePos();
  info.nombreFontSize = story->GetNombreFontSize();
  story->GetNombreFont(info.nombreFont);
  story->GetNombreLeft(info.nombreLeft);
  story->GetNombreRight(info.nombreRight);
  info.startNumber = story->GetStartNumber();
  info.resetNombre = story->GetResetNombre();
  info.resetInfo = story->GetResetInfo();
  info.reset = story->GetReset();
  CWStoryInfoDlg dialog(info, 0);
  if (dialog.DoModal(*w) != IDOK) return COMMAND_CANCELLED;

  UCWaitCursor wait;
  story->SetTitle(info.title);
  story->SetSubTitle(info.subTitle);
  story->SetAuthor(info.author);
  story->SetStoryNumber(info.storyNumber);
  story->SetTitlePos(info.titlePos);
  story->SetAuthorPos(info.authorPos);
  story->SetNumberPos(info.numberPos);
  story->SetViewNombre(info.viewNombre);
  story->SetNombrePos(info.nombrePos);
  story->SetNombreFontSize(info.nombreFontSize);
  story->SetNombreFont(info.nombreFont);
  story->SetNombreLeft(info.nombreLeft);
  story->SetNombreRight(info.nombreRight);
  story->SetStartNumber(info.startNumber);
  story->SetResetNombre(info.resetNombre);
  story->SetResetInfo(info.resetInfo);
  story->SetReset(info.reset);

  // Pages are touched just when a reset is wanted. Value 1 sets the story's information and passes
  // place 0, value 0 does the same with place 1, and value 2 leaves the information alone and
  // resets the positions with place 1.
  if (info.resetInfo && info.reset <= 2) {
    const int place = info.reset == 1 ? 0 : 1;
    for (int i = 0; i < story->GetLayerCount(0); ++i) {
      UCFilePath file;
      if (!fileOf(story->GetLayer(i), file)) continue;
      // One document per page, freed before the next is loaded, so a long story doesn't hold its
      // pages in memory together.
      auto page = std::make_unique<QVPageDocument>();
      page->ShowProgress(0);
      page->OnOpenDocument(file);
      if (page->IsReadOnly()) continue;
      if (info.reset != 2) page->SetStoryInfo(story, 1, 1, 1, 1, 1);
      page->ResetStoryInfoPos(story, 0, place, place, place, place, 1);
      page->ResetStoryInfoPos(story, 1, place, place, place, place, 1);
    }
  }
  // Marked as modified and saved at once, after the pages have been gone through.
  story->PushModify();
  story->OnSaveDocument(nullptr);
  if (app)
    for (CDocWindow *d = app->FindDocWindow(0); d; d = app->FindNextDocWindow(d, 0))
      if (CPageWindow *other = AsStoryPageWindow(d); other && Story(other) == story) other->UpdateTitle();
  return COMMAND_DONE;
}

// ---- crop marks -------------------------------------------------------------------------------------

CCommandStoryChangeTombow::CCommandStoryChangeTombow(int32_t commandId, int32_t all)
    : CCommandStoryBase(commandId, all ? 1009 : 1018, all ? StoryMenuCode("300F") : StoryMenuCode("300G")),
      allPages(all ? 1u : 0u) {}

// The command for all pages needs just a story; the other one also needs a selected page.
int32_t CCommandStoryChangeTombow::GetState(const COMMAND_CONTEXT *context) {
  QVStoryDocument *story = Story(StoryWindow(context));
  if (!story) return APPCMD_DISABLED;
  return allPages || StoryHasSelectedPage(*story) ? APPCMD_ENABLED : APPCMD_DISABLED;
}

int32_t CCommandStoryChangeTombow::Execute(const COMMAND_CONTEXT *context) {
  CPageWindow *w = StoryWindow(context);
  QVStoryDocument *story = Story(w);
  if (!story) return COMMAND_FAILED;
  if (RefuseReadOnly(*story)) return COMMAND_FAILED;
  // Decides for each entry whether the command applies to it. Blank entries are left out in both
  // forms.
  auto concerned = [&](QVStoryLayer *e) { return !e->IsBlank() && (allPages || e->IsSelected()); };
  // Stays null when nothing suitable is selected. That is allowed for all pages, so first may be
  // used in the other form alone, after the check below.
  QVStoryLayer *first = nullptr;
  for (int i = 0; i < story->GetLayerCount(0) && !first; ++i)
    if (!story->GetLayer(i)->IsBlank() && story->GetLayer(i)->IsSelected()) first = story->GetLayer(i);
  if (!allPages && !first) return COMMAND_CANCELLED;
  // A copy, because the page information it comes from is changed later in the run.
  const QVPageInfo start(allPages ? *story->GetPageInfo() : *first->GetPageInfo());

  CCommandStoryChangeTombowData used;
  const auto *replayed = dynamic_cast<const CCommandStoryChangeTombowData *>(context->data);
  if (TakesReplayedData(context) && replayed) {
    // Crop marks may change but not the page size. A record made for another size is refused
    // before a page is touched.
    if (!replayed->pageInfo.IsEqualSize(start)) return COMMAND_FAILED;
    used.pageInfo = replayed->pageInfo;
  } else {
    QVPageInfo shown(start);
    std::unique_ptr<UCVOffscreen> thumbnail;
    if (!allPages) {
      // The preview shows the first selected page, and the side is set to match it. For all pages,
      // the first entry that yields a thumbnail is used.
      thumbnail.reset(CopyStoryThumbnail(w->GetStoryDocHandler()->GetLock(), first));
      if (first->GetPageInfo()->IsLeftPage())
        shown.SetLeftPage();
      else
        shown.SetRightPage();
    } else {
      for (int i = 0; i < story->GetLayerCount(0) && !thumbnail; ++i)
        thumbnail.reset(CopyStoryThumbnail(w->GetStoryDocHandler()->GetLock(), story->GetLayer(i)));
    }
    CWChangeTombowDlg dialog(shown, thumbnail.get());
    if (dialog.DoModal(*w) != IDOK) return COMMAND_CANCELLED;
    used.pageInfo = dialog.m_pageInfo;
  }
  const QVPageInfo &next = used.pageInfo;
  // The base resolution decides how much work an entry needs. If it stays the same, windows may
  // stay open and no backup is made; if it changes, the page's windows are closed and a copy is
  // kept on request.
  const double resolution = next.GetBaseResolution();

  // One question covers the whole run, so the search stops at the first page whose resolution
  // changes. Without such a page nothing is asked.
  int32_t backup = 1;
  for (int i = 0; i < story->GetLayerCount(0); ++i) {
    QVStoryLayer *e = story->GetLayer(i);
    if (concerned(e) && e->IsExistencePage() && e->GetPageInfo()->GetBaseResolution() != resolution) {
      if (AskPageBackup(QVALERT_STORY_BACKUP_TOMBOW, backup) != IDYES) return COMMAND_CANCELLED;
      break;
    }
  }

  CStoryDocHandler &handler = *w->GetStoryDocHandler();
  {
    CStoryDocHandler::LoaderPause pause(handler);
    UCWaitCursor wait;
    try {
      for (int i = 0; i < story->GetLayerCount(0); ++i) {
        QVStoryLayer *e = story->GetLayer(i);
        if (!concerned(e)) continue;
        UCFilePath file;
        e->GetPageFilePath(file);
        if (e->GetPageInfo()->GetBaseResolution() != resolution) {
          // A window that kept its page ends the run: its page is not rewritten under it.
          if (ClosePageWindowsOfFile(file, !backup) != 1) break;
          // A locked folder ends the loop with a message that names it. Entries handled before it
          // keep their new settings, and the change is still stored below.
          if (e->IsPageFolderLocking()) {
            UCFilePath folder;
            e->GetPageFolderPath(folder);
            UCString path;
            folder.GetFullPath(path);
            Alert(QVALERT_STORY_FOLDER_LOCKED, path);
            break;
          }
          // The copy has to be made before ChangePageInfo, or it would hold the page as it is
          // after the change.
          if (backup && e->IsExistencePage()) {
            UCString name;
            MakePageBackupName(name, *story, i, e->IsDoubleStructure());
            StorePageBackup(file, name);
          }
        }
        // Copied anew for each entry, so the side chosen for one page doesn't carry over to the
        // next.
        QVPageInfo info(next);
        if (next.GetStructure() == 1) {
          // The side follows from where the page falls in the book, not from the dialog: 8 means a
          // right page and 4 a left one. Other layouts keep the side that came with the chosen
          // settings.
          const int layout = story->GetBookLayout(story->IndexToPage(i, 1) + 1, 0);
          if (layout == 8)
            info.SetRightPage();
          else if (layout == 4)
            info.SetLeftPage();
        } else {
          // Other structures, such as spreads, have no side of their own and use the left form.
          info.SetLeftPage();
        }
        // A page still open here is changed in memory through its document, so that unsaved work
        // in the window is kept.
        CPageDocHandler *open = handler.FindOpenPage(e);
        if (open && open->GetPageDocument()) {
          // Added before the settings are applied, while the page still has the values an undo
          // must bring back.
          if (CDoManager *history = open->GetDoManager()) history->AddItem(new CDoItemPageInfo(open));
          QVPageDocument *page = open->GetPageDocument();
          CDoItemPageInfo::ApplyTombowSettings(*page->GetPageInfo(), info);
          page->PushModify();
          open->UpdateAllViews(0, 0x10000, nullptr);
          // The entry keeps its own structure: settings chosen for a single page must not turn a
          // spread into one.
          info.SetStructure(e->GetStructure(), 1);
          e->SetPageInfo(info);
        } else {
          e->ChangePageInfo(info);
        }
      }
    } catch (...) {
      // Entries handled before the failure are already changed, so the story is saved to match
      // them before the error goes on to the caller.
      SaveAfterFailure(handler);
      throw;
    }
    if (allPages) {
      // The story's own page information changes just in the form for all pages, and is stored as
      // a left page whatever side the dialog returned.
      QVPageInfo info(next);
      info.SetLeftPage();
      story->SetPageInfo(info);
    }
    StoryChanged(handler);
  }
  RecordStep(context, &used);
  return COMMAND_DONE;
}

int32_t CCommandStoryChangeTombow::EditData(CCommandDataBase *data) {
  auto *record = dynamic_cast<CCommandStoryChangeTombowData *>(data);
  if (!record) return COMMAND_CANCELLED;
  // There is no page to preview when a record is edited, so the dialog gets no thumbnail.
  CWChangeTombowDlg dialog(record->pageInfo, nullptr);
  if (dialog.DoModal(StoryAlertOwner()) != IDOK) return COMMAND_CANCELLED;
  record->pageInfo = dialog.m_pageInfo;
  record->edited = 1;
  return COMMAND_DONE;
}

CCommandDataBase *CCommandStoryChangeTombow::CreateData() { return new CCommandStoryChangeTombowData; }

CCommandDataBase *CCommandStoryChangeTombow::CloneData(const CCommandDataBase *data) {
  return CloneRecord<CCommandStoryChangeTombowData>(data);
}
