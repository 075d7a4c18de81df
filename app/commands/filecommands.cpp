/*
 * Runs the document file commands: new, open, close, save, revert and making a page template.
 * GetState tells whether a command is available, and Execute does the work on the windows in the
 * context and calls RecordStep once it has succeeded. Commands with parameters take them from a
 * replayed record when the context allows it and otherwise from a dialog or the window; EditData
 * changes such a record later. The helpers at the top choose the page, story or entry a command
 * works on and return null when there is none.
 */
#include "app/commands/filecommands.h"

#include <memory>
#include <set>

#include "app/commands/filecommanddata.h"
#include "app/dialogs/docdialogs.h"
#include "app/dialogs/newpagedlg.h"
#include "app/dialogs/pagetemplatedlg.h"
#include "app/dialogs/storydialogs.h"
#include "app/commands/storycommands.h"
#include "app/shell/apppreference.h"
#include "app/shell/baseapp.h"
#include "app/shell/userenvironment.h"
#include "app/commands/commandtable.h"
#include "app/view/pageeditview.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/pagewindow.h"
#include "app/windows/storydochandler.h"
#include "app/windows/storythumbnailloader.h"
#include "common/base/ucalert.h"
#include "common/base/ucexception.h"
#include "common/window/uccursor.h"
#include "core/documents/qvstorydocument.h"
#include "core/documents/qvstorypage.h"
#include "common/image/ucvoffscreen.h"

namespace {

CPageWindow *pageWindowOf(CDocWindow *w) { return w && w->GetKind() == DOC_KIND_PAGE ? dynamic_cast<CPageWindow *>(w) : nullptr; }

int modalActive() {
  CBaseApp *app = GetApp();
  return app && app->GetModalDepth() > 0;
}

// Deletes a window object whose creation failed.
void dropWindow(CPageWindowObject *w) { w->DeleteWindow(); }

QVPageDocument *pageDocument(CPageWindow *w) {
  return w && w->GetPageDocHandler() ? w->GetPageDocHandler()->GetPageDocument() : nullptr;
}

// The numbered "page" folder made in the user's template folder.
UCFilePath newTemplateFolder() {
  // Without a user environment there is no template folder, so this throws rather than returning
  // an empty path. The new folder exists on disk when the function returns.
  CUserEnvironment *env = GetApp() ? GetApp()->GetUserEnvironment() : nullptr;
  if (!env) ucThrowError(3);
  UCFilePath base;
  env->GetUserDataPath(base, 8, 1);
  UCFilePath folder;
  folder.GetSequencialFilePath(base, 4, nullptr, "page");
  folder.CreateFolder();
  return folder;
}

// Gives back COMMAND_FAILED in every case, so a caller can show the alert and leave in one return
// statement.
int alert(unsigned id) {
  UCAlert a;
  a.SetAlertID(id, 0);
  a.doAlert(StoryAlertOwner());
  return COMMAND_FAILED;
}

// 1 when the page window may be reverted.
int canRevert(CPageWindow *w) {
  QVPageDocument *page = pageDocument(w);
  // Reverting needs changes to drop and a saved document to go back to, so unmodified and new
  // pages are refused.
  if (!page || !page->IsModified() || page->IsNewDocument()) return 0;
  // Several windows can show the same document. A target layer being edited in one of them blocks
  // the revert in all, not just in w.
  for (CPageWindow *o = GetActivePageWindow(); o; o = GetNextPageWindow(o))
    if (pageDocument(o) == page && o->GetPageView() && o->GetPageView()->IsTargetLayer()) return 0;
  return 1;
}

// Gives the selected entry when exactly one is selected and it is not blank. With entries 2 and 5
// selected, the second hit returns null at once; a null story ends the loop before it starts.
QVStoryLayer *onlySelectedEntry(QVStoryDocument *story) {
  QVStoryLayer *found = nullptr;
  for (int i = 0; story && i < story->GetLayerCount(0); ++i)
    if (story->GetLayer(i)->IsSelected()) {
      if (found) return nullptr;
      found = story->GetLayer(i);
    }
  return found && !found->IsBlank() ? found : nullptr;
}

QVStoryDocument *storyOf(CPageWindow *w) {
  return w && w->GetStoryDocHandler() ? w->GetStoryDocHandler()->GetStoryDocument() : nullptr;
}

}  // namespace

// ---- new story and page -----------------------------------------------------------------------------

CCommandFileNewStory::CCommandFileNewStory(int32_t commandId) : CCommandFileBase(commandId, 900) {}

int32_t CCommandFileNewStory::GetState(const COMMAND_CONTEXT *) { return APPCMD_ENABLED; }

int32_t CCommandFileNewStory::Execute(const COMMAND_CONTEXT *context) {
  auto *w = new CPageWindowObject;
  const int r = w->NewStory(nullptr, 0);
  // Any result but done, cancelling included, means the window was not set up, so the object is
  // removed and the result passed on.
  if (r != COMMAND_DONE) {
    dropWindow(w);
    return r;
  }
  RecordStep(context, nullptr);
  return COMMAND_DONE;
}

int32_t CCommandFileDialogBase::GetState(const COMMAND_CONTEXT *) { return APPCMD_ENABLED; }

CCommandFileNewPage::CCommandFileNewPage(int32_t commandId) : CCommandFileDialogBase(commandId, 901) {}

int32_t CCommandFileNewPage::Execute(const COMMAND_CONTEXT *context) {
  CBaseApp *app = GetApp();
  // Counts the window about to be made: with kMaxPageWindows already open the sum is one too many.
  // The check throws before the window object is allocated, so there is nothing to clean up.
  if (app && app->CountDocWindows(DOC_KIND_PAGE) + 1 > kMaxPageWindows)
    ucThrowError(QVERROR_FILE_PAGE_WINDOW_LIMIT, QVALERT_FILE_PAGE_WINDOW_LIMIT);
  const auto *replayed = dynamic_cast<const CCommandFileNewPageData *>(context ? context->data : nullptr);
  // The record's values are used if it has the right type and the context takes replayed data;
  // otherwise New receives null.
  const NEWPAGEINFO *info = replayed && TakesReplayedData(context) ? &replayed->info : nullptr;
  auto *w = new CPageWindowObject;
  const int r = w->New(info);
  if (r != COMMAND_DONE) {
    dropWindow(w);
    return r;
  }
  // New returns just a result code, so the step's values come from the remembered dialog data,
  // which has to be read after New.
  CCommandFileNewPageData used;
  used.LoadRemembered();
  RecordStep(context, &used);
  return COMMAND_DONE;
}

int32_t CCommandFileNewPage::EditData(CCommandDataBase *data) {
  auto *record = dynamic_cast<CCommandFileNewPageData *>(data);
  if (!record) return COMMAND_CANCELLED;
  CWNewPageDlg dialog;
  // The dialog works on its own copy, and the record is written back only after OK, so cancelling
  // leaves the recorded step unchanged.
  dialog.m_data.info.pageInfo = record->info.pageInfo;
  dialog.m_data.info.structure = record->info.structure;
  dialog.m_data.info.templatePath = record->info.templatePath;
  if (dialog.DoModal(StoryAlertOwner()) != IDOK) return COMMAND_CANCELLED;
  record->info.pageInfo = dialog.m_data.info.pageInfo;
  record->info.structure = dialog.m_data.info.structure;
  record->info.templatePath = dialog.m_data.info.templatePath;
  return COMMAND_DONE;
}

CCommandDataBase *CCommandFileNewPage::CreateData() {
  auto *record = new CCommandFileNewPageData;
  // A new step starts from the values last used in the dialog instead of from empty ones.
  record->LoadRemembered();
  return record;
}

CCommandDataBase *CCommandFileNewPage::CloneData(const CCommandDataBase *data) {
  return CloneRecord<CCommandFileNewPageData>(data);
}

// ---- open and close ---------------------------------------------------------------------------------

CCommandFileOpen::CCommandFileOpen(int32_t commandId) : CCommandFileDialogBase(commandId, 902) {}

int32_t CCommandFileOpen::Execute(const COMMAND_CONTEXT *context) {
  CBaseApp *app = GetApp();
  if (!app) return COMMAND_FAILED;
  const auto *replayed = dynamic_cast<const CCommandFileOpenData *>(context ? context->data : nullptr);
  UCFilePath path;
  if (replayed && TakesReplayedData(context))
    path = replayed->path;
  else if (app->ShowOpenDialog(path) != 1)
    return COMMAND_CANCELLED;
  // Both sources meet here, so the step recorded below holds the path really opened, whether
  // replayed or chosen. A failed open records nothing.
  const int r = app->OpenDocument(path);
  if (r == COMMAND_DONE) {
    CCommandFileOpenData used;
    used.path = path;
    RecordStep(context, &used);
  }
  return r;
}

int32_t CCommandFileOpen::EditData(CCommandDataBase *data) {
  auto *record = dynamic_cast<CCommandFileOpenData *>(data);
  CBaseApp *app = GetApp();
  if (!record || !app) return COMMAND_CANCELLED;
  // The dialog gets a copy that starts at the recorded path; the record changes only if a document
  // is chosen.
  UCFilePath path = record->path;
  if (app->ShowOpenDialog(path) != 1) return COMMAND_CANCELLED;
  record->path = path;
  return COMMAND_DONE;
}

CCommandDataBase *CCommandFileOpen::CreateData() { return new CCommandFileOpenData; }

CCommandDataBase *CCommandFileOpen::CloneData(const CCommandDataBase *data) {
  return CloneRecord<CCommandFileOpenData>(data);
}

CCommandFileClose::CCommandFileClose(int32_t commandId) : CCommandFileDialogBase(commandId, 903) {}

// Closing is unavailable while a modal dialog is open, and Execute tests the same conditions
// again.
int32_t CCommandFileClose::GetState(const COMMAND_CONTEXT *context) {
  return !modalActive() && context && context->docWindow ? APPCMD_ENABLED : APPCMD_DISABLED;
}

int32_t CCommandFileClose::Execute(const COMMAND_CONTEXT *context) {
  if (modalActive() || !context || !context->docWindow) return COMMAND_FAILED;
  CDocWindow *w = context->docWindow;
  const auto *replayed = dynamic_cast<const CCommandFileCloseData *>(context->data);
  // The recorded answer is set before Close, which would otherwise have to ask. An answer of 6
  // presets 1; 7 and the unset -1 both preset 0.
  if (replayed && TakesReplayedData(context)) w->PresetCloseAnswer(replayed->answer == 6 ? 1 : 0);
  if (!w->Close()) return COMMAND_CANCELLED;
  CCommandFileCloseData used;
  // Anything other than 6 is recorded as 7, so a window that closed without asking also gives a
  // definite answer for replay. The answer is read here because DeleteWindow below ends the
  // window's life.
  used.answer = w->GetCloseAnswer() == 6 ? 6 : 7;
  RecordStep(context, &used);
  w->DeleteWindow();
  return COMMAND_DONE;
}

int32_t CCommandFileClose::EditData(CCommandDataBase *data) {
  auto *record = dynamic_cast<CCommandFileCloseData *>(data);
  if (!record) return COMMAND_CANCELLED;
  CWActionFileCloseDlg dialog;
  // -1 means no answer was recorded; the dialog then keeps its own initial choice.
  if (record->answer != -1) dialog.m_answer = record->answer;
  if (dialog.DoModal(StoryAlertOwner()) != IDOK) return COMMAND_CANCELLED;
  record->answer = dialog.m_answer;
  return COMMAND_DONE;
}

CCommandDataBase *CCommandFileClose::CreateData() { return new CCommandFileCloseData; }

CCommandDataBase *CCommandFileClose::CloneData(const CCommandDataBase *data) {
  return CloneRecord<CCommandFileCloseData>(data);
}

// ---- save -------------------------------------------------------------------------------------------

CCommandFileSave::CCommandFileSave(int32_t commandId) : CCommandFileBase(commandId, 904) {}

int32_t CCommandFileSave::GetState(const COMMAND_CONTEXT *context) {
  return context && context->docWindow && context->docWindow->IsModified() ? APPCMD_ENABLED : APPCMD_DISABLED;
}

int32_t CCommandFileSave::Execute(const COMMAND_CONTEXT *context) {
  // Reuses GetState, which also guarantees that context and docWindow are not null in the next
  // line.
  if (GetState(context) != APPCMD_ENABLED) return COMMAND_FAILED;
  const int r = context->docWindow->Save(0);
  if (r == COMMAND_DONE) RecordStep(context, nullptr);
  return r;
}

CCommandFileSaveAll::CCommandFileSaveAll(int32_t commandId) : CCommandFileBase(commandId, 905) {}

int32_t CCommandFileSaveAll::GetState(const COMMAND_CONTEXT *) {
  CBaseApp *app = GetApp();
  for (CDocWindow *w = app ? app->FindDocWindow(0) : nullptr; w; w = app->FindNextDocWindow(w, 0))
    if (w->IsModified()) return APPCMD_ENABLED;
  return APPCMD_DISABLED;
}

int32_t CCommandFileSaveAll::Execute(const COMMAND_CONTEXT *context) {
  CBaseApp *app = GetApp();
  CDocWindow *w = app ? app->FindDocWindow(0) : nullptr;
  if (!w) return COMMAND_FAILED;
  // A story's modified pages are saved with it as one unit, before the windows are saved one by one.
  std::set<CStoryDocHandler *> stories;
  for (CDocWindow *d = w; d; d = app->FindNextDocWindow(d, 0)) {
    CPageWindow *p = pageWindowOf(d);
    CStoryDocHandler *story = p ? p->GetStoryDocHandler() : nullptr;
    // The order of the tests matters: the story is entered in the set only for a modified window.
    // If its first window is unmodified and its second modified, the first is passed over without
    // marking the story, and the second saves it. Further windows of that story fail the insert
    // and are skipped.
    if (!story || !p->IsModified() || !stories.insert(story).second) continue;
    if (story->SaveWithOpenPages() != 1) return COMMAND_FAILED;
    // The story was saved through its handler and not through the windows, so the titles of all
    // windows showing it are refreshed here.
    for (CDocWindow *o = w; o; o = app->FindNextDocWindow(o, 0))
      if (CPageWindow *shown = pageWindowOf(o); shown && shown->GetStoryDocHandler() == story) shown->UpdateTitle();
  }
  // The second pass starts again at the first window and saves what is still modified. The first
  // failure or cancel stops it: earlier saves stay, later windows are untouched and no step is
  // recorded.
  for (; w; w = app->FindNextDocWindow(w, 0)) {
    if (!w->IsModified()) continue;
    const int r = w->Save(0);
    if (r != COMMAND_DONE) return r;
  }
  RecordStep(context, nullptr);
  return COMMAND_DONE;
}

CCommandFileSaveAs::CCommandFileSaveAs(int32_t commandId) : CCommandFileBase(commandId, 906) {}

int32_t CCommandFileSaveAs::GetState(const COMMAND_CONTEXT *context) {
  CPageWindow *w = pageWindowOf(context ? context->docWindow : nullptr);
  if (!w) return APPCMD_DISABLED;
  // A window with a page document can always be saved under another name; a window with just a
  // story needs one that is no longer new.
  if (w->GetPageDocHandler()) return APPCMD_ENABLED;
  return w->GetStoryDocHandler() && !w->GetStoryDocHandler()->isNewStory ? APPCMD_ENABLED : APPCMD_DISABLED;
}

int32_t CCommandFileSaveAs::Execute(const COMMAND_CONTEXT *context) {
  CPageWindow *w = pageWindowOf(context ? context->docWindow : nullptr);
  if (!w) return COMMAND_FAILED;
  int r;
  // The page is tested first, so a window that has both a page and a story saves the page.
  // SaveStoryAs is reached only without a page.
  if (w->GetPageDocHandler())
    r = w->Save(1);
  else if (w->GetStoryDocHandler() && !w->GetStoryDocHandler()->isNewStory)
    r = w->SaveStoryAs(0);
  else
    return COMMAND_FAILED;
  if (r == COMMAND_DONE) RecordStep(context, nullptr);
  return r;
}

CCommandFileSaveAsStory::CCommandFileSaveAsStory(int32_t commandId) : CCommandFileBase(commandId, 926) {}

int32_t CCommandFileSaveAsStory::GetState(const COMMAND_CONTEXT *context) {
  CPageWindow *w = context ? AsStoryPageWindow(context->docWindow) : nullptr;
  // Here the window's story counts even if a page could be saved, which is how this command
  // differs from the plain save-as.
  return w && w->GetStoryDocHandler() && !w->GetStoryDocHandler()->isNewStory ? APPCMD_ENABLED
                                                                               : APPCMD_DISABLED;
}

int32_t CCommandFileSaveAsStory::Execute(const COMMAND_CONTEXT *context) {
  CPageWindow *w = context ? AsStoryPageWindow(context->docWindow) : nullptr;
  if (!w) return COMMAND_FAILED;
  const int r = w->SaveStoryAs(0);
  if (r == COMMAND_DONE) RecordStep(context, nullptr);
  return r;
}

// ---- revert -----------------------------------------------------------------------------------------

CCommandFileRevert::CCommandFileRevert(int32_t commandId) : CCommandFileBase(commandId, 925) {}

int32_t CCommandFileRevert::GetState(const COMMAND_CONTEXT *context) {
  return context && canRevert(context->pageWindow) ? APPCMD_ENABLED : APPCMD_DISABLED;
}

int32_t CCommandFileRevert::Execute(const COMMAND_CONTEXT *context) {
  if (!context || !canRevert(context->pageWindow)) return COMMAND_FAILED;
  // A replayed step asks only when the command says so.
  const int ask = !(context->table && context->table->IsReplaying()) || askInReplay;
  const int r = context->pageWindow->Revert(ask);
  if (r != COMMAND_DONE) return r;
  RecordStep(context, nullptr);
  return COMMAND_DONE;
}

// ---- page template ----------------------------------------------------------------------------------

CCommandFileTemplate::CCommandFileTemplate(int32_t commandId) : CCommandFileBase(commandId, 907) {}

int32_t CCommandFileTemplate::GetState(const COMMAND_CONTEXT *context) {
  if (!context) return APPCMD_DISABLED;
  // A page window in the context decides alone: if it is in an edit mode other than 0 the command
  // is disabled, and the story's selection is not considered.
  if (CPageWindow *w = context->pageWindow)
    return w->GetPageDocHandler() && w->GetPageDocHandler()->GetEditMode() == 0 ? APPCMD_ENABLED : APPCMD_DISABLED;
  return onlySelectedEntry(storyOf(AsStoryPageWindow(context->docWindow))) ? APPCMD_ENABLED : APPCMD_DISABLED;
}

namespace {

// Saves the open page as a template by lending it the chosen page properties for the length of the
// save, then giving it back its own.
int templateOfPage(CPageWindow *w) {
  CPageDocHandler *handler = w->GetPageDocHandler();
  QVPageDocument *page = handler ? handler->GetPageDocument() : nullptr;
  if (!page) return COMMAND_FAILED;
  // Templates are made from structure 1 alone; a spread gets an alert before any dialog or folder
  // appears.
  if (page->GetPageInfo()->GetStructure() != 1) return alert(QVALERT_FILE_TEMPLATE_SPREAD);
  QVPageInfo chosen = *page->GetPageInfo();
  {
    // The dialog is given a bare pointer to the preview. Declared first, preview is destroyed
    // after the dialog, and the block frees the image before saving starts. Without a view it
    // stays null.
    std::unique_ptr<UCVOffscreen> preview;
    if (CPageEditView *view = w->GetPageView()) {
      QVLayerArray shown(0);  // borrows the page's layers
      view->BuildDisplayLayerArray(shown, *page->GetLayerArray(), 0);
      CAppPreference *prefs = GetApp() ? GetApp()->GetPreferences() : nullptr;
      preview.reset(page->RenderPreview(prefs ? prefs->GetThumbnailDPI() : 75.0, &shown, nullptr, 0));
    }
    CWPageTemplateDlg dialog(chosen, 0, 0);
    dialog.SetThumbnail(preview.get());
    if (dialog.DoModal(StoryAlertOwner()) != IDOK) return COMMAND_CANCELLED;
    chosen = dialog.GetPageInfo();
  }
  UCWaitCursor wait;
  // Copied before the assignment below, because this is the sole copy of the page's own properties
  // once chosen has replaced them.
  const QVPageInfo kept = *page->GetPageInfo();
  *page->GetPageInfo() = chosen;
  // Each push must be matched by one pop. The normal path and the catch block both pop the backup
  // and restore the kept properties, so the open page does not keep the template's values.
  page->PushBackup();
  try {
    UCFilePath file = newTemplateFolder();
    file.CatSubPath("page.qpg");
    handler->Save(file);
  } catch (...) {
    page->PopBackup();
    *page->GetPageInfo() = kept;
    // Rethrown after the page is restored, so the error still reaches the caller and no step is
    // recorded.
    throw;
  }
  page->PopBackup();
  *page->GetPageInfo() = kept;
  return COMMAND_DONE;
}

// Makes the template from the entry's file through a separate document, so the story's entry does
// not receive the chosen properties.
int templateOfEntry(CPageWindow *w) {
  QVStoryLayer *entry = onlySelectedEntry(storyOf(w));
  if (!entry) return COMMAND_FAILED;
  if (entry->GetPageInfo()->GetStructure() != 1) return alert(QVALERT_FILE_TEMPLATE_SPREAD);
  QVPageInfo chosen = *entry->GetPageInfo();
  {
    // The unique_ptr owns the thumbnail copy, which is made with the story's lock, and keeps it
    // alive while the dialog shows it.
    std::unique_ptr<UCVOffscreen> thumbnail(CopyStoryThumbnail(w->GetStoryDocHandler()->GetLock(), entry));
    CWPageTemplateDlg dialog(chosen, 0, 0);
    dialog.SetThumbnail(thumbnail.get());
    if (dialog.DoModal(StoryAlertOwner()) != IDOK) return COMMAND_CANCELLED;
    chosen = dialog.GetPageInfo();
  }
  UCWaitCursor wait;
  UCFilePath folder = newTemplateFolder();
  UCFilePath source;
  entry->GetPageFilePath(source);
  // An entry may have no page file yet. It is created on demand, and the path is asked for and
  // checked again, since the first answer may have been empty.
  if (source.IsEmpty() || !source.IsExistence()) {
    if (!entry->CreatePage()) return COMMAND_FAILED;
    entry->GetPageFilePath(source);
    if (source.IsEmpty() || !source.IsExistence()) return COMMAND_FAILED;
  }
  QVPageDocument page;
  if (!page.OnOpenDocument(source)) return COMMAND_FAILED;
  *page.GetPageInfo() = chosen;
  // The document was opened from source but is saved to page.qpg in the new folder, so the story's
  // own file is not the target.
  UCFilePath file = folder;
  file.CatSubPath("page.qpg");
  if (!page.OnSaveDocument(&file)) return COMMAND_FAILED;
  CAppPreference *prefs = GetApp() ? GetApp()->GetPreferences() : nullptr;
  // Made after the save, for the file just written. Without preferences the resolution index falls
  // back to 0.
  page.CreateThumbnailFile(page.RevisionThumbResolution2(prefs ? prefs->m_otherThumbnailDPIIndex : 0), &file);
  return COMMAND_DONE;
}

}  // namespace

int32_t CCommandFileTemplate::Execute(const COMMAND_CONTEXT *context) {
  if (!context) return COMMAND_FAILED;
  int r;
  // Chooses in the same order as GetState: the page window first, and the story's selected entry
  // only when the context has no page window.
  if (context->pageWindow)
    r = templateOfPage(context->pageWindow);
  else if (CPageWindow *w = AsStoryPageWindow(context->docWindow); w && w->GetStoryDocHandler())
    r = templateOfEntry(w);
  else
    return COMMAND_FAILED;
  if (r == COMMAND_DONE) RecordStep(context, nullptr);
  return r;
}
