#pragma once
// Shared by the page and story halves of the page window.
#include "app/shell/baseapp.h"
#include "app/shell/userenvironment.h"
#include "common/path/ucfilepath.h"

namespace pagewindow_detail {

// The documents' filter text, and the save dialog's flags (explorer, ask before overwriting, no
// read-only box).
constexpr UINT kDocumentFilterText = 1000;
constexpr DWORD kSaveFlags = 0x80006;

inline void fire(int type, void *pointer) {
  if (CBaseApp *app = GetApp()) app->FireEvent(type, 0, pointer, nullptr);
}

inline void addRecentPath(const UCFilePath &path) {
  CBaseApp *app = GetApp();
  if (app && app->GetUserEnvironment() && !path.IsEmpty()) app->GetUserEnvironment()->AddRecentPath(path);
}

}  // namespace pagewindow_detail
