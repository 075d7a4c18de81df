/*
 * Carries out the commands that open, close and step through the pages of a story. GetState tells
 * whether a command is available, and Execute checks again what it needs, does the work and calls
 * RecordStep only after success. Next and previous work in two ways: a window showing a page moves
 * to the neighbouring page, otherwise the selection moves among the story's entries. The base
 * class holds the lookups, refusals and save steps that story commands share.
 */
#include "app/commands/storycommands.h"

#include <memory>

#include "app/commands/storycommanddata.h"
#include "app/dialogs/docdialogs.h"
#include "app/dialogs/storydialogs.h"
#include "app/shell/apppreference.h"
#include "app/shell/baseapp.h"
#include "app/windows/pagewindow.h"
#include "app/windows/storydochandler.h"
#include "app/windows/storyrecords.h"
#include "common/base/ucalert.h"
#include "common/base/ucexception.h"
#include "common/window/ucwindow.h"
#include "core/documents/qvstorydocument.h"
#include "core/documents/qvstorypage.h"

namespace {

CAppPreference *prefs() {
  CBaseApp *app = GetApp();
  return app ? app->GetPreferences() : nullptr;
}

// Without an application or preferences both switches read as 0, which for page creation means
// that the user is asked.
int autoSave() { return prefs() ? prefs()->m_storyAutoSave : 0; }
int autoCreate() { return prefs() ? prefs()->m_storyAutoCreateNewPage : 0; }

// The chosen entry becomes the only selected one and the current one.
void selectOnly(CStoryDocHandler &handler, int index) {
  QVStoryDocument *story = handler.GetStoryDocument();
  // Clears every selection before setting the new one, so exactly one entry ends up selected.
  // index must be a valid entry, as it is used without a check.
  for (int i = 0; i < story->GetLayerCount(0); ++i) story->GetLayer(i)->Select(0);
  QVStoryLayer *e = story->GetLayer(index);
  e->Select(1);
  e->SetCurrent();
  handler.UpdateAllViews(nullptr, 0, nullptr);
}

// Past the last page: asks (unless the preference says not to) and appends one. 1 appended, 2 No, 3
// failed after the handler's alert.
int appendPage(CStoryDocHandler &handler) {
  // The results double as command results: Next hands anything but COMMAND_DONE straight back, so
  // 1 has to equal COMMAND_DONE.
  if (!autoCreate()) {
    UCAlert a;
    a.SetAlertID(QVALERT_STORY_APPEND_PAGE, 0);
    if (a.doAlert(StoryAlertOwner()) != IDYES) return 2;
  }
  // The layer count is one past the last index, so the new page lands at the end.
  if (handler.InsertNewPage(handler.GetStoryDocument()->GetLayerCount(0)) != 1) return 3;
  handler.GetStoryDocument()->PushModify();
  handler.GetStoryDocument()->OnSaveDocument(nullptr);
  return 1;
}

// The view mode alone is not enough; an entry must be shown as well, or Next and Previous work on
// the selection instead.
int showsPage(CPageWindow *w) { return w->GetViewMode() == 1 && w->GetShownEntry() ? 1 : 0; }

}  // namespace

// ---- the family -------------------------------------------------------------------------------------

HWND StoryAlertOwner() {
  CBaseApp *app = GetApp();
  UCWindow *frame = app ? app->GetMainFrame() : nullptr;
  return frame ? frame->operator HWND() : nullptr;
}

// Selected entries that are blank do not count as pages.
int StoryHasSelectedPage(const QVStoryDocument &story) {
  for (int i = 0; i < story.GetLayerCount(0); ++i)
    if (story.GetLayer(i)->IsSelected() && !story.GetLayer(i)->IsBlank()) return 1;
  return 0;
}

CCommandStoryBase::CCommandStoryBase(int32_t commandId, int32_t step, int32_t menuCode)
    : CCommandBase(commandId), stepText(step) {
  commandCode = menuCode;
}

CPageWindow *CCommandStoryBase::StoryWindow(const COMMAND_CONTEXT *context) {
  return context ? AsStoryPageWindow(context->docWindow) : nullptr;
}

// Accepts a null window, so it can be wrapped directly around StoryWindow.
QVStoryDocument *CCommandStoryBase::Story(CPageWindow *window) {
  return window && window->GetStoryDocHandler() ? window->GetStoryDocHandler()->GetStoryDocument() : nullptr;
}

int32_t CCommandStoryBase::StateWhileSelected(const COMMAND_CONTEXT *context) {
  QVStoryDocument *story = Story(StoryWindow(context));
  return story && story->GetFirstSelectedIndex() >= 0 ? APPCMD_ENABLED : APPCMD_DISABLED;
}

int CCommandStoryBase::Alert(unsigned alertId, const char *a1, const char *a2) {
  UCAlert a;
  a.SetAlertID(alertId, 0, a1, a2);
  return a.doAlert(StoryAlertOwner());
}

// Like the other refusals, answers 1 after showing its alert and 0 when the command may go on. A
// story without a file name is named by its new-document name.
int CCommandStoryBase::RefuseReadOnly(QVStoryDocument &story) {
  if (!story.IsReadOnly()) return 0;
  UCString name;
  if (!story.GetDocumentFileName(name) || name.GetLength() == 0) story.GetNewDocumentName(name);
  Alert(QVALERT_STORY_READ_ONLY, name);
  return 1;
}

int CCommandStoryBase::RefuseImposition(QVStoryDocument &story) {
  if (story.GetPageView() != 1) return 0;
  Alert(QVALERT_STORY_IMPOSITION);
  return 1;
}

// Meant to be asked before pages are added: present and added pages together may reach the limit
// but not pass it.
int CCommandStoryBase::RefusePageLimit(QVStoryDocument &story, int addedPages) {
  if (story.GetPageCount() + addedPages <= QV_STORY_MAX_PAGES) return 0;
  Alert(QVALERT_STORY_PAGE_LIMIT, CBaseApp::GetAppName(), "99");
  return 1;
}

// The story is marked as changed before it is saved, and the views are refreshed last so that they
// show the final state.
void CCommandStoryBase::StoryChanged(CStoryDocHandler &handler) {
  QVStoryDocument *story = handler.GetStoryDocument();
  story->PushModify();
  story->OnSaveDocument(nullptr);
  handler.UpdateAllViews(nullptr, 0, nullptr);
}

// Swallows every exception, so a caller already handling one failure is not interrupted by a
// second from the saving.
void CCommandStoryBase::SaveAfterFailure(CStoryDocHandler &handler) {
  try {
    StoryChanged(handler);
  } catch (...) {
  }
}

// ---- open -------------------------------------------------------------------------------------------

CCommandStoryOpenPage::CCommandStoryOpenPage(int32_t commandId)
    : CCommandStoryBase(commandId, 1000, StoryMenuCode("3001")) {}

int32_t CCommandStoryOpenPage::GetState(const COMMAND_CONTEXT *context) {
  QVStoryDocument *story = Story(StoryWindow(context));
  QVStoryLayer *e = story ? story->GetSelectedLayer(0) : nullptr;
  return e && !e->IsBlank() ? APPCMD_ENABLED : APPCMD_DISABLED;
}

int32_t CCommandStoryOpenPage::Execute(const COMMAND_CONTEXT *context) {
  CPageWindow *w = StoryWindow(context);
  QVStoryDocument *story = Story(w);
  QVStoryLayer *e = story ? story->GetSelectedLayer(0) : nullptr;
  if (!e || e->IsBlank()) return COMMAND_FAILED;
  const int r = w->OpenStoryPage(e, autoSave(), 0);
  if (r == COMMAND_DONE) RecordStep(context, nullptr);
  return r;
}

CCommandStoryOpenPageNewWnd::CCommandStoryOpenPageNewWnd(int32_t commandId) : CCommandStoryOpenPage(commandId) {
  // Set after the base constructor has stored the values of the plain open command, which these
  // replace; GetState is inherited as it is.
  stepText = 1021;
  commandCode = StoryMenuCode("3002");
}

int32_t CCommandStoryOpenPageNewWnd::Execute(const COMMAND_CONTEXT *context) {
  CPageWindow *w = StoryWindow(context);
  QVStoryDocument *story = Story(w);
  QVStoryLayer *e = story ? story->GetSelectedLayer(0) : nullptr;
  if (!e || e->IsBlank()) return COMMAND_FAILED;
  CBaseApp *app = GetApp();
  // The window about to open is counted in: with 29 open the command goes on, with 30 it throws.
  // Without an application the limit is not tested.
  if (app && app->CountDocWindows(DOC_KIND_PAGE) + 1 > 30) ucThrowError(493, QVALERT_STORY_WINDOW_LIMIT);
  const int r = w->OpenStoryPageInNewWindow(e);
  if (r == COMMAND_DONE) RecordStep(context, nullptr);
  return r;
}

// ---- close ------------------------------------------------------------------------------------------

CCommandStoryClosePage::CCommandStoryClosePage(int32_t commandId)
    : CCommandStoryBase(commandId, 1011, StoryMenuCode("3003")) {}

namespace {

// Does not ask for a story, so closing also works in a page window that has none.
CPageWindow *pageWindowShowingPage(const COMMAND_CONTEXT *context) {
  CDocWindow *d = context ? context->docWindow : nullptr;
  if (!d || d->GetKind() != DOC_KIND_PAGE) return nullptr;
  auto *w = dynamic_cast<CPageWindow *>(d);
  return w && w->GetPageDocHandler() ? w : nullptr;
}

}  // namespace

int32_t CCommandStoryClosePage::GetState(const COMMAND_CONTEXT *context) {
  return pageWindowShowingPage(context) ? APPCMD_ENABLED : APPCMD_DISABLED;
}

int32_t CCommandStoryClosePage::Execute(const COMMAND_CONTEXT *context) {
  CPageWindow *w = pageWindowShowingPage(context);
  if (!w) return COMMAND_FAILED;
  const auto *replayed = dynamic_cast<const CCommandStoryClosePageData *>(context->data);
  // A recorded answer counts only if the context takes replayed data and the data is of this
  // command's type; otherwise the user is asked.
  const int ask = !(TakesReplayedData(context) && replayed);
  CCommandStoryClosePageData used;
  if (w->GetStoryDocHandler()) {
    // Mode 2 asks, 0 stands for a replayed answer of 6 and 1 for any other replayed answer.
    const int mode = ask ? 2 : (replayed->answer == 6 ? 0 : 1);
    int answer = -1;
    const int r = w->ClosePage(mode, &answer);
    // Leaves before RecordStep, so a page that was not closed adds no step.
    if (r != COMMAND_DONE) return r;
    // Reduced to 6 or 7, so a recorded step never carries the unanswered -1.
    used.answer = answer == 6 ? 6 : 7;
  } else {
    // The answer has to be in place before Close runs.
    if (!ask) w->PresetCloseAnswer(replayed->answer == 6 ? 1 : 0);
    if (!w->Close()) return COMMAND_CANCELLED;
    used.answer = w->GetCloseAnswer() == 6 ? 6 : 7;
    // Comes last, because the close answer is still read from the window above.
    w->DeleteWindow();
  }
  RecordStep(context, &used);
  return COMMAND_DONE;
}

int32_t CCommandStoryClosePage::EditData(CCommandDataBase *data) {
  auto *record = dynamic_cast<CCommandStoryClosePageData *>(data);
  if (!record) return COMMAND_CANCELLED;
  CWActionFileCloseDlg dialog;
  // An unanswered record leaves the dialog's own starting choice alone. The record itself changes
  // only after OK.
  if (record->answer != -1) dialog.m_answer = record->answer;
  if (dialog.DoModal(StoryAlertOwner()) != IDOK) return COMMAND_CANCELLED;
  record->answer = dialog.m_answer;
  record->edited = 1;
  return COMMAND_DONE;
}

CCommandDataBase *CCommandStoryClosePage::CreateData() { return new CCommandStoryClosePageData; }

CCommandDataBase *CCommandStoryClosePage::CloneData(const CCommandDataBase *data) {
  return CloneRecord<CCommandStoryClosePageData>(data);
}

// ---- next and previous ------------------------------------------------------------------------------

CCommandStoryNextPage::CCommandStoryNextPage(int32_t commandId)
    : CCommandStoryBase(commandId, 1012, StoryMenuCode("3004")) {}

// Stays enabled on the last page too, because Execute can append a new one there.
int32_t CCommandStoryNextPage::GetState(const COMMAND_CONTEXT *context) {
  return StoryWindow(context) ? APPCMD_ENABLED : APPCMD_DISABLED;
}

int32_t CCommandStoryNextPage::Execute(const COMMAND_CONTEXT *context) {
  CPageWindow *w = StoryWindow(context);
  if (!w) return COMMAND_FAILED;
  CStoryDocHandler &handler = *w->GetStoryDocHandler();
  QVStoryDocument &story = *handler.GetStoryDocument();
  if (showsPage(w)) {
    // The page is appended first, so that the move below has a neighbour to go to. If the user
    // declines or the insertion fails, the window keeps its page.
    if (!w->GetNeighbourPage(1)) {
      const int r = appendPage(handler);
      if (r != COMMAND_DONE) return r;
    }
    const int r = w->GoToNeighbourPage(1, autoSave(), 1);
    if (r != COMMAND_DONE) return r;
    RecordStep(context, nullptr);
    return COMMAND_DONE;
  }
  int index = story.GetFirstSelectedIndex();
  if (index < 0) {
    index = 0;
  } else {
    const int normal = story.GetPageView() == 0;
    // Always moves at least one entry on. In page view 0 blanks are skipped: from entry 1 with
    // entry 2 blank it stops at 3. The bound is tested first, so GetLayer is not called past the
    // end.
    do {
      ++index;
    } while (index < story.GetLayerCount(0) && normal && story.GetLayer(index)->IsBlank());
    if (index >= story.GetLayerCount(0)) {
      const int r = appendPage(handler);
      if (r != COMMAND_DONE) return r;
      // The appended page is now the last entry.
      index = story.GetLayerCount(0) - 1;
    }
  }
  // Catches a story without entries, where index 0 from the empty selection is already too far.
  if (index >= story.GetLayerCount(0)) return COMMAND_FAILED;
  selectOnly(handler, index);
  RecordStep(context, nullptr);
  return COMMAND_DONE;
}

CCommandStoryPrevPage::CCommandStoryPrevPage(int32_t commandId)
    : CCommandStoryBase(commandId, 1013, StoryMenuCode("3005")) {}

int32_t CCommandStoryPrevPage::GetState(const COMMAND_CONTEXT *context) {
  CPageWindow *w = StoryWindow(context);
  if (!w) return APPCMD_DISABLED;
  // Argument 0 asks for the previous page, as 1 asks for the next.
  if (showsPage(w)) return w->GetNeighbourPage(0) ? APPCMD_ENABLED : APPCMD_DISABLED;
  return Story(w)->GetFirstSelectedIndex() == 0 ? APPCMD_DISABLED : APPCMD_ENABLED;
}

int32_t CCommandStoryPrevPage::Execute(const COMMAND_CONTEXT *context) {
  CPageWindow *w = StoryWindow(context);
  if (!w) return COMMAND_FAILED;
  if (showsPage(w)) {
    // Unlike Next, this never creates a page; any result but COMMAND_DONE is returned without
    // recording.
    const int r = w->GoToNeighbourPage(0, autoSave(), 1);
    if (r == COMMAND_DONE) RecordStep(context, nullptr);
    return r;
  }
  CStoryDocHandler &handler = *w->GetStoryDocHandler();
  QVStoryDocument &story = *handler.GetStoryDocument();
  int index = story.GetFirstSelectedIndex();
  if (index < 0) index = 0;
  const int normal = story.GetPageView() == 0;
  // Mirrors the search in Next: from entry 3 with entry 2 blank it stops at 1. Running below 0
  // means that no page lies before, and the command then fails with the selection unchanged.
  do {
    --index;
  } while (index >= 0 && normal && story.GetLayer(index)->IsBlank());
  if (index < 0) return COMMAND_FAILED;
  selectOnly(handler, index);
  RecordStep(context, nullptr);
  return COMMAND_DONE;
}
