/*
 * Switches what the story window shows, at three levels: flags of one window, the view mode of the
 * story document, and a thumbnail preference shared by the application. GetState turns the current
 * value into a checked, enabled or disabled menu entry, and Execute changes that value. The two
 * document commands check for read-only, ask the user, rebuild through changeViewMode and then
 * record a step. The others take effect at once and record nothing.
 */
#include "app/commands/commandtable.h"
#include "app/commands/storycommands.h"
#include "app/dialogs/storydialogs.h"
#include "app/shell/apppreference.h"
#include "app/shell/baseapp.h"
#include "app/windows/pagewindow.h"
#include "app/windows/storydochandler.h"
#include "app/windows/storyview.h"
#include "common/window/ucwindow.h"
#include "core/documents/qvstorydocument.h"

namespace {

// Never gives the disabled state, so callers return that themselves before they get here.
int checkedIf(int on) { return on ? APPCMD_CHECKED : APPCMD_ENABLED; }

// A view change that rebuilds the entries: the loader rests while it runs.
void changeViewMode(CStoryDocHandler &handler, int32_t mode, int leastPages) {
  // The pause lasts until the function returns, so it also covers the update of the views, which
  // thus see the rebuilt entries before the loader goes on.
  CStoryDocHandler::LoaderPause pause(handler);
  handler.GetStoryDocument()->ChangeViewMode(mode, leastPages);
  handler.UpdateAllViews(nullptr, 0, nullptr);
}

}  // namespace

// ---- the parts of the page window -------------------------------------------------------------------

CCommandStoryViewList::CCommandStoryViewList(int32_t commandId)
    : CCommandStoryBase(commandId, 1015, StoryMenuCode("300I")) {}

int32_t CCommandStoryViewList::GetState(const COMMAND_CONTEXT *context) {
  CPageWindow *w = StoryWindow(context);
  // The list can be switched only outside view mode 0. This test belongs to the state alone;
  // Execute asks for the flip in either mode.
  if (!w || w->GetViewMode() == 0) return APPCMD_DISABLED;
  return checkedIf(w->IsStoryListShown());
}

int32_t CCommandStoryViewList::Execute(const COMMAND_CONTEXT *context) {
  CPageWindow *w = StoryWindow(context);
  if (!w) return COMMAND_FAILED;
  w->SetStoryListShown(!w->IsStoryListShown());
  return COMMAND_DONE;
}

CCommandStoryViewListFit::CCommandStoryViewListFit(int32_t commandId)
    : CCommandStoryBase(commandId, 1022, StoryMenuCode("300J")) {}

int32_t CCommandStoryViewListFit::GetState(const COMMAND_CONTEXT *context) {
  CPageWindow *w = StoryWindow(context);
  if (!w || w->GetViewMode() == 0) return APPCMD_DISABLED;
  return checkedIf(w->IsStoryListFit());
}

int32_t CCommandStoryViewListFit::Execute(const COMMAND_CONTEXT *context) {
  CPageWindow *w = StoryWindow(context);
  if (!w) return COMMAND_FAILED;
  w->SetStoryListFit(!w->IsStoryListFit());
  return COMMAND_DONE;
}

CCommandStoryViewPageInfo::CCommandStoryViewPageInfo(int32_t commandId)
    : CCommandStoryBase(commandId, 1016, StoryMenuCode("300K")) {}

int32_t CCommandStoryViewPageInfo::GetState(const COMMAND_CONTEXT *context) {
  CPageWindow *w = StoryWindow(context);
  // The page info is part of the list, so a hidden list disables the command, and Execute repeats
  // the test for calls that did not ask for the state first.
  if (!w || !w->IsStoryListShown()) return APPCMD_DISABLED;
  return checkedIf(w->IsPageInfoShown());
}

int32_t CCommandStoryViewPageInfo::Execute(const COMMAND_CONTEXT *context) {
  CPageWindow *w = StoryWindow(context);
  if (!w || !w->IsStoryListShown()) return COMMAND_FAILED;
  w->SetPageInfoShown(!w->IsPageInfoShown());
  return COMMAND_DONE;
}

CCommandStoryViewTombow::CCommandStoryViewTombow(int32_t commandId)
    : CCommandStoryBase(commandId, 1017, StoryMenuCode("300L")) {}

int32_t CCommandStoryViewTombow::GetState(const COMMAND_CONTEXT *context) {
  CPageWindow *w = StoryWindow(context);
  if (!w) return APPCMD_DISABLED;
  // A window without a story view counts as not showing the marks: the entry is enabled and
  // unchecked, and Execute then fails.
  return checkedIf(w->GetStoryView() && w->GetStoryView()->IsShowTombow());
}

int32_t CCommandStoryViewTombow::Execute(const COMMAND_CONTEXT *context) {
  CPageWindow *w = StoryWindow(context);
  if (!w || !w->GetStoryView()) return COMMAND_FAILED;
  w->GetStoryView()->SetShowTombow(!w->GetStoryView()->IsShowTombow(), 1);
  return COMMAND_DONE;
}

// ---- normal and imposition view ---------------------------------------------------------------------

CCommandStoryViewNormal::CCommandStoryViewNormal(int32_t commandId)
    : CCommandStoryBase(commandId, 1006, StoryMenuCode("300M")) {}

int32_t CCommandStoryViewNormal::GetState(const COMMAND_CONTEXT *context) {
  QVStoryDocument *story = Story(StoryWindow(context));
  if (!story) return APPCMD_DISABLED;
  return checkedIf(story->GetPageView() == 0);
}

int32_t CCommandStoryViewNormal::Execute(const COMMAND_CONTEXT *context) {
  CPageWindow *w = StoryWindow(context);
  QVStoryDocument *story = Story(w);
  // Being in the normal view already is a failure, decided before any message is shown. The window
  // is not tested separately; its use below relies on a missing window giving no story.
  if (!story || story->GetPageView() == 0) return COMMAND_FAILED;
  if (RefuseReadOnly(*story)) return COMMAND_FAILED;
  const int replaying = context->table && context->table->IsReplaying();
  // A replay skips the question unless askInReplay is set. Without a command table replaying is 0,
  // so the user is asked. With replaying 1 and askInReplay 0 the left side is false and Alert is
  // not called.
  if ((!replaying || askInReplay) && Alert(QVALERT_STORY_TO_NORMAL) != IDYES) return COMMAND_CANCELLED;
  changeViewMode(*w->GetStoryDocHandler(), 0, 0);
  // Recorded only after the change, so a refused or cancelled run leaves no step behind.
  RecordStep(context, nullptr);
  return COMMAND_DONE;
}

CCommandStoryViewForme::CCommandStoryViewForme(int32_t commandId)
    : CCommandStoryBase(commandId, 1007, StoryMenuCode("300N")) {}

int32_t CCommandStoryViewForme::GetState(const COMMAND_CONTEXT *context) {
  QVStoryDocument *story = Story(StoryWindow(context));
  if (!story) return APPCMD_DISABLED;
  return checkedIf(story->GetPageView() == 1);
}

int32_t CCommandStoryViewForme::Execute(const COMMAND_CONTEXT *context) {
  CPageWindow *w = StoryWindow(context);
  QVStoryDocument *story = Story(w);
  if (!story || story->GetPageView() == 1) return COMMAND_FAILED;
  // Refused before the dialog opens, so the user is not asked for a page count that could not be
  // used.
  if (RefuseReadOnly(*story)) return COMMAND_FAILED;
  // The dialog is given the story's own minimum, and the count it returns becomes the least number
  // of pages for the rebuild. Unlike the way back to normal, there is no exception for a replay:
  // the dialog is shown on each run.
  CWStoryPageCountDlg dialog(story->GetFormeMinPageCount());
  if (dialog.DoModal(*w) != IDOK) return COMMAND_CANCELLED;
  changeViewMode(*w->GetStoryDocHandler(), 1, dialog.GetPageCount());
  // No data goes with the step, so the chosen page count is not part of it.
  RecordStep(context, nullptr);
  return COMMAND_DONE;
}

// ---- thumbnail quality ------------------------------------------------------------------------------

CCommandStoryViewMode::CCommandStoryViewMode(int32_t commandId)
    : CCommandStoryBase(commandId, commandId == 40224 ? 1024 : 1025,
                        commandId == 40224 ? StoryMenuCode("300P") : StoryMenuCode("300Q")) {}

int32_t CCommandStoryViewMode::GetState(const COMMAND_CONTEXT *) {
  CBaseApp *app = GetApp();
  // Without an application or its preferences neither mode counts as current: the entry stays
  // enabled and unchecked, and Execute fails.
  CAppPreference *p = app ? app->GetPreferences() : nullptr;
  return checkedIf(p && p->m_storyThumbnailViewMode == Mode());
}

int32_t CCommandStoryViewMode::Execute(const COMMAND_CONTEXT *) {
  CBaseApp *app = GetApp();
  CAppPreference *p = app ? app->GetPreferences() : nullptr;
  if (!p) return COMMAND_FAILED;
  // Choosing the current mode again succeeds without redrawing, where the normal and imposition
  // commands fail in the same situation.
  if (p->m_storyThumbnailViewMode == Mode()) return COMMAND_DONE;
  p->m_storyThumbnailViewMode = Mode();
  // The preference holds for the whole application, so the open document windows are walked and
  // not just the one in the context. Windows that are not story windows, or have no story view
  // yet, are passed over.
  for (CDocWindow *d = app->FindDocWindow(0); d; d = app->FindNextDocWindow(d, 0))
    if (CPageWindow *w = AsStoryPageWindow(d); w && w->GetStoryView()) w->GetStoryView()->Update(0, nullptr);
  return COMMAND_DONE;
}
