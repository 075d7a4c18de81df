// Working a pane's controls as a person would, by the messages they send its pane.
#pragma once

#include <string>

#include "app/controls/basecontrol.h"
#include "app/controls/basecontrolwnd.h"
#include "app/dialogs/testsupport/paneapp.h"
#include "platform/win/windows.h"

namespace panetest {

inline HWND item(HWND pane, int id) { return GetDlgItem(pane, id); }
inline bool shown(HWND pane, int id) {
  HWND w = item(pane, id);
  return w && (GetWindowLongA(w, GWL_STYLE) & WS_VISIBLE);
}
inline bool enabled(HWND pane, int id) { return IsWindowEnabled(item(pane, id)) != 0; }
inline bool checked(HWND pane, int id) { return SendMessageA(item(pane, id), BM_GETCHECK, 0, 0) == BST_CHECKED; }

// The slider button beside a value edit.
template <class Edit>
bool sliderEnabled(const Edit &edit) {
  CBaseControlWndObject *host = edit.GetSliderHost();
  CBaseControl *button = host ? host->GetHostedControl() : nullptr;
  return button && button->IsEnabled();
}

// A click on a button the pane keeps in step itself (flat buttons, plain check boxes).
inline void click(HWND pane, int id) { SendMessageA(pane, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
// A click on a box that checks itself before it tells the pane.
inline void toggle(HWND pane, int id) {
  SendMessageA(item(pane, id), BM_SETCHECK, checked(pane, id) ? BST_UNCHECKED : BST_CHECKED, 0);
  click(pane, id);
}
inline void choose(HWND pane, int id, int index) {
  SendMessageA(item(pane, id), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  SendMessageA(pane, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(item(pane, id)));
}
inline int chosen(HWND pane, int id) { return static_cast<int>(SendMessageA(item(pane, id), CB_GETCURSEL, 0, 0)); }

inline std::string text(HWND pane, int id) {
  char buffer[128] = {};
  GetWindowTextA(item(pane, id), buffer, sizeof buffer);
  return buffer;
}
// The field's text replaced by keys typed one by one; an empty string clears it.
inline void retype(HWND pane, int id, const char *keys) {
  HWND edit = item(pane, id);
  SendMessageA(edit, EM_SETSEL, 0, -1);
  if (*keys)
    typeInto(edit, keys);
  else
    clearField(edit);
}
// Enter in the field, as a key a person pressed.
inline void enter(HWND pane, int id) { SendMessageA(item(pane, id), WM_CHAR, '\r', 0x1C0001); }

}  // namespace panetest
