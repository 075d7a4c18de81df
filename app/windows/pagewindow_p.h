// Shared by the page and story halves of the page window.
#pragma once

#include <string>

#include "app/shell/baseapp.h"
#include "app/shell/userenvironment.h"
#include "common/path/ucfilepath.h"

class CPageDocHandler;
class CPageView;
class CWDocSaveAsDlg;

namespace pagewindow_detail {

inline void fire(int type, void *pointer) {
  if (CBaseApp *app = GetApp()) app->FireEvent(type, 0, pointer, nullptr);
}

inline void addRecentPath(const UCFilePath &path) {
  CBaseApp *app = GetApp();
  CUserEnvironment *env = app ? app->GetUserEnvironment() : nullptr;
  if (!env || path.IsEmpty()) return;
  // A document in the program's own temporary folder is none the person opened or saved, and goes with it.
  const std::string temp = static_cast<const char *>(env->GetTempFolder());
  const std::string file = static_cast<const char *>(path);
  if (!temp.empty() && file.size() > temp.size() && file.compare(0, temp.size(), temp) == 0 &&
      (temp.back() == '/' || file[temp.size()] == '/'))
    return;
  env->AddRecentPath(path);
}

// Runs the save-as dialog from the kind's initial folder with the remembered (or default) name made
// unique there; on OK remembers the folder and the name for the next time. The dialog's answer.
int runDocSaveAs(CWDocSaveAsDlg &dialog, CUserEnvironment &environment, HWND owner);

// Cancels a transform or image placement that runs in the view, or in any view when no other window
// keeps the page: the view goes with its window, and a running placement would keep File > Import
// waiting and leave its work layer in a page saved on closing.
void endTransformShownIn(CPageDocHandler *handler, CPageView *view, int othersShow);

}  // namespace pagewindow_detail
