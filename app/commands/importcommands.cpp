#include "app/commands/importcommands.h"

#include "app/shell/baseapp.h"
#include "app/shell/sprigapp.h"
#include "app/shell/userenvironment.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/pagewindow.h"
#include "app/windows/storydochandler.h"
#include "common/window/ucwindow.h"
#include "core/documents/qvstorydocument.h"
#include "core/documents/qvstorypage.h"

namespace {

// The document filter, showing page files first.
constexpr UINT kDocumentFilterText = 1000;
constexpr int kPageFilterIndex = 3;

}  // namespace

CCommandFileImportPageFile::CCommandFileImportPageFile(int32_t commandId) : CCommandStoryBase(commandId, 0, 912) {}

int32_t CCommandFileImportPageFile::GetState(const COMMAND_CONTEXT *context) {
  return StoryWindow(context) ? APPCMD_ENABLED : APPCMD_DISABLED;
}

int32_t CCommandFileImportPageFile::Execute(const COMMAND_CONTEXT *context) {
  CPageWindow *w = StoryWindow(context);
  QVStoryDocument *story = Story(w);
  CBaseApp *app = GetApp();
  if (!story || !app || !app->GetUserEnvironment()) return COMMAND_FAILED;
  if (RefuseReadOnly(*story) || RefuseImposition(*story) || RefusePageLimit(*story, 1)) return COMMAND_FAILED;
  CInitialFolder initial(CInitialFolder::OPEN_DOCUMENT, *app->GetUserEnvironment());
  initial.Load();
  UCString start;
  initial.GetPath().GetFullPath(start);
  CWOpenDocDlg dialog(start.GetStr(), kPageFilterIndex, kDocumentFilterText, StoryAlertOwner());
  if (dialog.DoModal() != 1) return COMMAND_CANCELLED;
  UCFilePath path, folder;
  dialog.GetFilePath(path, 0);
  path.GetFolderPath(folder);
  initial.SetPath(folder);
  initial.Save();
  const int r = w->GetStoryDocHandler()->ImportPageFile(path);
  if (r == COMMAND_DONE) RecordStep(context, nullptr);
  return r;
}

// ---- scanning ---------------------------------------------------------------------------------------

namespace {

// Starts the scan for the window; a scan that does not start leaves no import waiting.
int32_t acquire(CBaseApp &app, HWND target) {
  CWTwain *twain = app.GetTwain();
  int started = 0;
  try {
    started = twain ? twain->Acquire(target, 1, 1, 1) : 0;
  } catch (...) {
    app.twainImport = 0;
    throw;
  }
  if (started) return COMMAND_DONE;
  app.twainImport = 0;
  return COMMAND_FAILED;
}

}  // namespace

CCommandFileImportTWAIN::CCommandFileImportTWAIN(int32_t commandId) : CCommandBase(commandId) { commandCode = 917; }

int32_t CCommandFileImportTWAIN::GetState(const COMMAND_CONTEXT *context) {
  CPageWindow *w = context ? context->pageWindow : nullptr;
  if (!w) return APPCMD_DISABLED;
  return !w->GetPageDocHandler() || w->GetPageDocHandler()->GetEditMode() != 1 ? APPCMD_ENABLED : APPCMD_DISABLED;
}

int32_t CCommandFileImportTWAIN::Execute(const COMMAND_CONTEXT *context) {
  CBaseApp *app = GetApp();
  if (!app || !context) return COMMAND_FAILED;
  app->twainImport = 1;
  CPageWindow *target = context->pageWindow;
  CPageWindow *story = AsStoryPageWindow(context->docWindow);
  CStoryDocHandler *handler = story ? story->GetStoryDocHandler() : nullptr;
  // A story with all its pages closed first opens one to scan into.
  if (handler && !handler->IsAnyPageOpen()) {
    QVStoryDocument *doc = handler->GetStoryDocument();
    QVStoryLayer *entry = nullptr;
    for (int i = 0; doc && i < doc->GetLayerCount(0) && !entry; ++i)
      if (doc->GetLayer(i)->IsSelected()) entry = doc->GetLayer(i);
    if (!entry && doc && doc->GetLayerCount(0) > 0) entry = doc->GetLayer(0);
    if (entry) story->OpenStoryPage(entry, 0, 1);
    target = story;
  } else if (!target) {
    auto *w = new CPageWindowObject;
    const int r = w->New(nullptr);
    if (r != COMMAND_DONE) {
      w->DeleteWindow();
      app->twainImport = 0;
      return r;
    }
    target = w;
  }
  const int32_t r = acquire(*app, *target);
  if (r == COMMAND_DONE) RecordStep(context, nullptr);
  return r;
}

CCommandFileImportTWAINNew::CCommandFileImportTWAINNew(int32_t commandId) : CCommandBase(commandId) {
  commandCode = 939;
}

int32_t CCommandFileImportTWAINNew::Execute(const COMMAND_CONTEXT *context) {
  CBaseApp *app = GetApp();
  if (!app) return COMMAND_FAILED;
  app->twainImport = 1;
  UCWindow *frame = app->GetMainFrame();
  const int32_t r = acquire(*app, frame ? static_cast<HWND>(*frame) : nullptr);
  if (r == COMMAND_DONE) RecordStep(context, nullptr);
  return r;
}
