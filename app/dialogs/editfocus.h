// The application's note of the edit field that holds the keyboard.
#pragma once

#include <strings.h>

#include "app/shell/baseapp.h"
#include "platform/win/windows.h"

// While an edit field (or a combo box's edit) has the keyboard, the keys typed are its text, not the
// program's shortcuts. Given a dialog's WM_COMMAND code and control; other codes change nothing.
inline void NoteEditFocus(WORD code, HWND control) {
  CBaseApp *app = GetApp();
  char name[16] = {0};
  if (!app || !control || ::GetClassNameA(control, name, sizeof name) <= 0) return;
  const bool combo = strcasecmp(name, "ComboBox") == 0 || strcasecmp(name, "ComboBoxEx32") == 0;
  if (!combo && strcasecmp(name, "Edit") != 0) return;
  const int gained = combo ? int(CBN_SETFOCUS) : int(EN_SETFOCUS), lost = combo ? int(CBN_KILLFOCUS) : int(EN_KILLFOCUS);
  if (code == gained)
    app->SetFocusedEdit(control);
  else if (code == lost && app->GetFocusedEdit() == control)
    app->SetFocusedEdit(nullptr);
}
