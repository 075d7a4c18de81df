// Reading and filling the plain edits and check boxes of the least dialogs.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "app/controls/ucwwindowimpl.h"
#include "common/string/ucstring.h"
#include "platform/win/dialog/windialog.h"
#include "platform/win/winctl.h"
#include "platform/win/windows.h"

inline UCString DlgItemText(HWND dialog, int id) {
  char text[1024] = {};
  GetDlgItemTextA(dialog, id, text, sizeof text);
  return UCString(text);
}

// The item's number, or fallback when it holds none.
inline int32_t DlgItemInt(HWND dialog, int id, int32_t fallback) {
  BOOL ok = FALSE;
  const int v = static_cast<int>(GetDlgItemInt(dialog, id, &ok, TRUE));
  return ok ? v : fallback;
}

inline double DlgItemDouble(HWND dialog, int id) { return std::atof(DlgItemText(dialog, id).GetStr()); }

inline void SetDlgItemDouble(HWND dialog, int id, double v) {
  UCString text;
  text.Format("%g", v);
  SetDlgItemTextA(dialog, id, text);
}

inline int32_t DlgItemChecked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED ? 1 : 0; }

inline void CheckDlgItem(HWND dialog, int id, int32_t on) { CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED); }

// Flat buttons draw from the reflected message, popup sliders report to their buttons, and a click on an
// owner-drawn button reaches the button too (it opens its slider). 1 when the message was taken whole.
inline int ReflectToFlatButtons(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result) {
  BOOL handled = FALSE;
  if (msg == WM_DRAWITEM || msg == UCW_POPUPSLIDER_NOTIFY) {
    result = ucwReflectNotifications(dialog, nullptr, msg, wParam, lParam, handled);
    return handled ? 1 : 0;
  }
  HWND from = reinterpret_cast<HWND>(lParam);
  if (msg == WM_COMMAND && from && HIWORD(wParam) == BN_CLICKED && (GetWindowLongA(from, GWL_STYLE) & 0xF) == BS_OWNERDRAW)
    ucwReflectNotifications(dialog, nullptr, msg, wParam, lParam, handled);
  return 0;
}

// Drawn again at once: not every control repaints itself when its state changes.
inline void EnableDlgItem(HWND dialog, int id, int enable) {
  HWND item = GetDlgItem(dialog, id);
  if (!item || (IsWindowEnabled(item) != 0) == (enable != 0)) return;
  EnableWindow(item, enable ? TRUE : FALSE);
  InvalidateRect(item, nullptr, TRUE);
}

inline void ShowDlgItem(HWND dialog, int id, int show) {
  if (HWND item = GetDlgItem(dialog, id)) ShowWindow(item, show ? SW_SHOWNA : SW_HIDE);
}

// A message a dialog has dealt with.
inline BOOL MessageHandled(LRESULT &result) {
  result = 0;
  return TRUE;
}
