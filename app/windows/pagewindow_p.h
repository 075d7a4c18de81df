#pragma once
// Shared by the page and story halves of the page window.
#include "app/shell/baseapp.h"
#include "app/shell/userenvironment.h"
#include "common/path/ucfilepath.h"

class CWDocSaveAsDlg;

namespace pagewindow_detail {

inline void fire(int type, void *pointer) {
  if (CBaseApp *app = GetApp()) app->FireEvent(type, 0, pointer, nullptr);
}

inline void addRecentPath(const UCFilePath &path) {
  CBaseApp *app = GetApp();
  if (app && app->GetUserEnvironment() && !path.IsEmpty()) app->GetUserEnvironment()->AddRecentPath(path);
}

// Runs the save-as dialog from the kind's initial folder with the remembered (or default) name made
// unique there; on OK remembers the folder and the name for the next time. The dialog's answer.
int runDocSaveAs(CWDocSaveAsDlg &dialog, CUserEnvironment &environment, HWND owner);

}  // namespace pagewindow_detail
