#include "app/commands/importcommands.h"

#include "app/shell/baseapp.h"
#include "app/shell/sprigapp.h"
#include "app/shell/userenvironment.h"
#include "app/windows/pagewindow.h"
#include "app/windows/storydochandler.h"
#include "core/documents/qvstorydocument.h"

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
